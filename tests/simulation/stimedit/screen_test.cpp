// The stimuli editor's screen as commands leave it, read from snapshots of the program run
// headless: the message area and the control panel's frame, the edges of the waveform area
// against its neighbours, and the help marks of the menu.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pixels.h"
#include "testutil/png_read.h"
#include "testutil/testutil.h"

namespace {

using namespace sepx;
using testutil::read_file;
using testutil::write_file;

// Device pixels of the screen worked out from the viewports: the control panel's frame
// (NDC 0.01 .. 0.83375 at y 0.72465), the dialogue strip (y 0.68216 .. 0.7246, left of the
// menu at 0.84375), and the signal areas (y 0.11333 .. 0.68): the scroll strip one pixel
// right of the waveform area's edge at 0.825 (844).
constexpr int kPanelLeft = 10, kPanelRight = 853, kPanelBottom = 741;
constexpr int kMessageBottom = 698, kMessageTop = 740, kMessageRight = 862;
constexpr int kSignalsBottom = 116, kSignalsTop = 695;
constexpr int kWavesRight = 844, kScrollLeft = 845, kScrollRight = 863;
constexpr int kMarksLeft = 115, kMarksRight = 133;

struct Screen {
    std::vector<uint8_t> rgb;
    explicit Screen(const std::string& path) : rgb(testutil::read_png_rgb(path)) {}
    bool ok() const { return rgb.size() == 1024u * 768u * 3u; }
    std::vector<int> at(int x, int y) const { return testutil::screen_rgb(rgb, x, y); }
    bool lit(int x, int y) const {
        std::vector<int> c = at(x, y);
        return c[0] || c[1] || c[2];
    }
    // Lit pixels in a box (inclusive).
    int lit_in(int x1, int y1, int x2, int y2) const {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += lit(x, y) ? 1 : 0;
        return n;
    }
};

class StimeditScreen : public ::testing::Test {
protected:
    StimeditScreen() {
        write_file(dir_.file("cae.lgn"), "%LOGICAL NAMES\n%PROGRAMS\nmenu M\nstimedit G\n%&\n");
        write_file(dir_.file("demo.gsd"), read_file(testutil::fixture("simulation/stimedit/demo.gsd")));
    }
    // The demo loaded, then the script; the session ends with the script.
    Screen run(const std::string& script, const std::string& snap = "shown.png") {
        write_file(dir_.file("script"), backup_no() + menu(kStimuli) + menu(kLoad) + "type demo\n" + script +
                                            "snap " + snap + "\n");
        testutil::RunOptions o;
        o.cwd = dir_.path();
        o.env = {{"FG_DISPLAY", "headless"}, {"CAE_INPUT", dir_.file("script")}, {"CAE_CLOCK", testutil::kFixedClock}};
        o.timeout_seconds = 120;
        testutil::RunResult r = testutil::run_program("stimedit", {}, o);
        EXPECT_EQ(r.exit_code, 3) << r.err;
        return Screen(dir_.file(snap));
    }
    testutil::TempDir dir_;
};

// A command left by a pick in the menu clears the message area; when the next command says
// nothing (Save current of a loaded stimuli asks no name) the area stays empty: no frame
// around nothing, and the control panel's frame above it whole. While a message stands,
// its frame keeps below the panel's.
TEST_F(StimeditScreen, TheMessageAreaEmptiesWithoutTouchingTheControlPanel) {
    struct Case {
        const char* what;
        std::string command;    // a command that prompts, left by the STIMULI pick
    };
    const Case cases[] = {
        {"SIGNAL Add", menu(kSignal) + menu(kAdd)},
        {"TRANSITION High", menu(kTransition) + menu(kHigh)},
        {"UTILITIES Measure time", menu(kUtilities) + menu(kMeasure)},
    };
    for (const Case& c : cases) {
        Screen asking = run(c.command);
        ASSERT_TRUE(asking.ok()) << c.what;
        EXPECT_GT(asking.lit_in(0, kMessageBottom, kMessageRight, kMessageTop), 0) << c.what << ": a message stands";
        EXPECT_EQ(asking.lit_in(kPanelLeft, kPanelBottom, kPanelRight, kPanelBottom), kPanelRight - kPanelLeft + 1)
            << c.what << ": the panel's frame under a message";

        Screen saved = run(c.command + menu(kStimuli) + menu(kSaveCurrent));
        ASSERT_TRUE(saved.ok()) << c.what;
        EXPECT_EQ(saved.lit_in(0, kMessageBottom, kMessageRight, kMessageTop), 0) << c.what << ": the area is empty";
        EXPECT_EQ(saved.lit_in(kPanelLeft, kPanelBottom, kPanelRight, kPanelBottom), kPanelRight - kPanelLeft + 1)
            << c.what << ": the panel's frame after the save";
    }
}

// A command that draws the waveforms again (High on CLK, whose high line reaches the end of
// the window) leaves the outlines of its neighbours whole: the scroll strip's left edge and
// the signal marks' both edges over the height of the signal areas, and nothing of a
// waveform inside the scroll strip.
TEST_F(StimeditScreen, WaveformsStayInsideTheirArea) {
    struct Case {
        const char* what;
        std::string command;
    };
    const Case cases[] = {
        {"High near the end", menu(kTransition) + menu(kHigh) + wave(450, band(2), kDemo)},
        {"Low, then Redraw", menu(kTransition) + menu(kLow) + wave(300, band(4), kDemo) + menu(2300, 2990)},
        {"the whole time shown (the control panel's field at x 257)", "pick 257 754\n"},
    };
    const int high = static_cast<int>(std::lround(0.11333 * 1022.67 + (25 - 2 + 1) / 25.0 * 0.56667 * 1022.67));
    for (const Case& c : cases) {
        Screen s = run(c.command);
        ASSERT_TRUE(s.ok()) << c.what;
        const int height = kSignalsTop - kSignalsBottom + 1;
        EXPECT_EQ(s.lit_in(kScrollLeft, kSignalsBottom, kScrollLeft, kSignalsTop), height) << c.what;
        EXPECT_EQ(s.lit_in(kMarksLeft, kSignalsBottom, kMarksLeft, kSignalsTop), height) << c.what;
        EXPECT_EQ(s.lit_in(kMarksRight, kSignalsBottom, kMarksRight, kSignalsTop), height) << c.what;
        // CLK's high line runs to the waveform area's last column and stops there.
        EXPECT_TRUE(s.lit(kWavesRight, high)) << c.what;
        EXPECT_EQ(s.lit_in(kScrollLeft + 1, high - 1, kScrollRight - 1, high + 1), 0) << c.what;
    }
}

// WCAG's contrast ratio of two colours: 1 for equal ones, 21 for black on white.
double luminance(const std::vector<int>& c) {
    double l[3];
    for (int k = 0; k < 3; ++k) {
        double v = c[k] / 255.0;
        l[k] = v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
}
double contrast(const std::vector<int>& a, const std::vector<int>& b) {
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every item of the main column has a "?" on a box in its help strip (menu x 2712 ..
// 2729.18: pixels 867 .. 872), the glyph standing out from the box as the other editors'
// white on dark blue does (a contrast of 7 or more); the title row above REDRAW (2350 ..
// 2385) has none.
TEST_F(StimeditScreen, HelpMarksAreLegibleAndOnlyBesideItems) {
    Screen s = run("");
    ASSERT_TRUE(s.ok());
    auto y_of = [](double row) { return static_cast<int>(std::lround(row / 2400 * 0.75 * 1022.67)); };
    for (double row : {2300.0, 2250.0, 2200.0, 2050.0, 1850.0, 1650.0, 1350.0}) {
        // The box's colour is the one of its corner, the glyph's the brightest other one.
        std::vector<int> box = s.at(867, y_of(row) + 1);
        std::vector<int> glyph = box;
        for (int y = y_of(row); y <= y_of(row + 35); ++y)
            for (int x = 867; x <= 872; ++x) {
                std::vector<int> c = s.at(x, y);
                if (c != box && luminance(c) > luminance(glyph)) glyph = c;
            }
        EXPECT_NE(glyph, box) << row << ": a glyph on the box";
        EXPECT_GE(contrast(glyph, box), 7.0) << row;
    }
    EXPECT_EQ(s.lit_in(860, y_of(2350), 900, y_of(2385)), 0) << "a mark beside the title row";
}

}  // namespace
