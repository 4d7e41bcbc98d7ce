// Shared set-up of the fuzz harnesses: a scratch working directory, the fixed clock, the
// headless display, limits on what an input may make the code write, and the trap that
// turns an intended end of the program (plat_exit) back into a return to the harness.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Enters the harness's scratch directory (made once per process under $TMPDIR and removed
// when the process ends), empties it and sets the environment every harness shares:
// CAE_CLOCK, FG_DISPLAY=headless, no CAE_INPUT, the build's installation on PATH, files
// written limited to a few megabytes, logged messages not shown. Call it at the start of
// every input.
void enter_scratch();

// The build's installation root (korvin/ of the build tree).
std::string korvin_dir();

// Writes bytes to a file of the scratch directory.
void write_file(const char* name, const uint8_t* data, size_t size);
void write_file(const char* name, const std::string& bytes);

// Runs body with plat_exit trapped. Returns the exit code when the body ended the program,
// else -1.
int run_trapped(void (*body)(void*), void* context);
template <class Body>
int run_trapped(Body& body) {
    return run_trapped([](void* c) { (*static_cast<Body*>(c))(); }, &body);
}

// A fresh graphics session on the headless display with the installation's device set-up:
// every graphics module reset, the dialogue hooks installed, the kernel open and the
// "FLASH" workstation open and active for the program "fuzz", the dialogue window shaped
// as a program leaves it. script is the display's input script. False when it cannot open.
bool open_display(const std::string& script);
// The display of a harness that keeps one session for every input: opened without a script
// on the first call and left open; each later call deletes the segments that the inputs
// before made. False when it cannot open.
bool open_display_once();
// Resets every graphics module (closing the display).
void close_display();

// Splits an input at the first occurrence of separator (the separator dropped): the part
// before and the part after. Without one, the whole input is the first part.
void split(const uint8_t* data, size_t size, const std::string& separator, std::string* first,
           std::string* second);

}  // namespace fuzz
