// Shared set-up of the laser plotter tests (see lp_support.h).
#include "lp_support.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "base/lgn.h"
#include "graphics/gk.h"
#include "manufacturing/laserplot/lp_settings.h"
#include "platform/console.h"
#include "platform/ports.h"
#include "utilities/console/text_dialogue.h"

namespace lptest {

namespace {

// Puts the build's bin directory ahead of the inherited PATH, or ahead of /usr/bin:/bin when PATH
// is unset, and fixes the clock; the ScopedEnv gives both back.
void use_installation(testutil::ScopedEnv& vars) {
    const char* original = std::getenv("PATH");
    vars.set("PATH", testutil::bin_dir() + ":" + (original ? original : "/usr/bin:/bin"));
    vars.set("CAE_CLOCK", testutil::kFixedClock);
}

// Puts the settings, graphics kernel, logical names, text dialogue and ports back to their start,
// so no test sees another's state.
void forget_all() {
    lp_settings_restore_defaults();
    gk_reset_for_tests();
    lgn_reset_for_tests();
    txt_reset_for_tests();
    plat_ports_reset_for_tests();
}

}  // namespace

Env::Env() {
    use_installation(vars);
    forget_all();
    EXPECT_TRUE(lp_open_fonts());
    // Opened by a relative name, so console.txt lands in the scratch directory that dir has
    // entered.
    console = bf_open("console.txt", BF_WRITE | BF_BINARY, 128);
}

Env::~Env() {
    // Closed only when the open succeeded.
    if (console) bf_close(console);
    forget_all();
}

std::string Env::said() {
    // Flushes the buffered console first, so the file holds everything written so far.
    bf_flush(console, BF_FLUSH_ALL);
    return testutil::read_file(dir.file("console.txt"));
}

std::string art(const LpBitmap& b) {
    std::string s;
    for (int32_t r = 0; r < b.height; ++r) {
        for (int32_t c = 0; c < b.width; ++c) s += lp_bit(&b, r, c) ? '#' : '.';
        s += '\n';
    }
    return s;
}

std::string lines(std::initializer_list<const char*> rows) {
    std::string s;
    for (const char* r : rows) s += std::string(r) + "\n";
    return s;
}

std::string check_dots(const LpBitmap& b, const std::function<int(double, double)>& rule) {
    std::string wrong;
    int reported = 0;
    // A portrait bitmap is stored turned, so x walks its rows and y its columns and the bounds
    // swap.
    for (int32_t y = 0; y < (b.portrait ? b.width : b.height); ++y) {
        for (int32_t x = 0; x < (b.portrait ? b.height : b.width); ++x) {
            int want = rule(x + 0.5, y + 0.5);
            if (want < 0) continue;
            // Landscape rows count down from the top: with height 3, y = 0 is row 2.
            int row = b.portrait ? x : b.height - 1 - y;
            int column = b.portrait ? y : x;
            // Only the first ten wrong dots are described.
            if (lp_bit(&b, row, column) != want && reported++ < 10)
                wrong += "dot (" + std::to_string(x) + ", " + std::to_string(y) + ") should be " +
                         (want ? "set" : "clear") + "\n";
        }
    }
    return wrong;
}

void write_picture(const std::string& name, std::initializer_list<const char*> records) {
    std::string s;
    for (const char* r : records) s += std::string(r) + "\r\n";
    testutil::write_file(name, s);
}

}  // namespace lptest
