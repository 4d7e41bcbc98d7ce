// Shared set-up of the laser plotter tests: the build's installation on PATH, a scratch
// directory, fresh settings and fonts, and bitmaps drawn as text.
#pragma once

#include <functional>
#include <string>

#include "base/bfile.h"
#include "manufacturing/laserplot/lp_raster.h"
#include "testutil/testutil.h"

namespace lptest {

// A scratch directory entered, the installation on PATH, the clock fixed, the settings
// built in, the fonts loaded; everything forgotten again at the end.
struct Env {
    testutil::ScopedEnv vars;          // the environment of the test, given back at its end
    testutil::TempDir dir{true};
    BufferedFile* console = nullptr;   // what the plotter says, written to console.txt
    Env();
    ~Env();
    std::string said();                // console.txt so far
};

// The bitmap as lines of '#' (set) and '.' (clear), row 0 first.
std::string art(const LpBitmap& b);
// Lines joined with line feeds (each line ended).
std::string lines(std::initializer_list<const char*> rows);

// Checks every dot of a bitmap against a rule on its centre (x + 0.5, y + 0.5) in dot
// units, y upwards: 1 the dot must be set, 0 it must be clear, -1 either. Returns the dots
// that break the rule, described.
std::string check_dots(const LpBitmap& b, const std::function<int(double, double)>& rule);

// A picture file: the lines written with CR LF.
void write_picture(const std::string& name, std::initializer_list<const char*> records);

}  // namespace lptest
