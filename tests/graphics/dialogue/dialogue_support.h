// Shared set-up of the dialogue tests: the build's installation on PATH, and a headless
// display session in a scratch directory.
#pragma once

#include <string>

#include "testutil/testutil.h"

namespace dlgtest {

// Puts the build's installation on PATH (so "/korvin/cae.lgn" and the fonts are found) and
// fixes the clock, through env, and forgets the logical names read so far.
void use_installation(testutil::ScopedEnv& env);

// Resets the kernel and every dialogue module, as a fresh program would find them.
void reset_all();

// A picture-file session: the kernel open, no display; the scratch directory entered.
struct Kernel {
    testutil::ScopedEnv env;
    testutil::TempDir dir{true};
    Kernel();
    ~Kernel();
};

// A headless display session in a scratch directory: script lines go to the input script
// (the session must not wait for more input than the script holds).
struct Display {
    testutil::ScopedEnv env;
    testutil::TempDir dir{true};
    explicit Display(const std::string& script = "");
    ~Display();
    // Palette entry of a device pixel (origin lower left).
    int pixel(int x, int y) const;
    // Device point of a world point of transformation t.
    void device(int t, double x, double y, int* dx, int* dy) const;
};

}  // namespace dlgtest
