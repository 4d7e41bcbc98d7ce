// Whole sessions of the stimuli editor, headless with input scripts and the clock fixed:
// loading, showing and saving stimuli, the questions of saving and EXIT.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "simulation/stimedit/stimfiles.h"
#include "simulation/stimedit/stimuli.h"
#include "testutil/png_read.h"
#include "testutil/testutil.h"
#include "testutil/write_sweep.h"

namespace {

using testutil::read_file;
using testutil::write_file;

// ---- Device pixels of the screen (1024 x 768, origin lower left) -------------------------

// The backup question at start-up (its form in NDC 0.25..0.75 x 0.30..0.45, 40 x 9 units).
const char* kBackupNo = "pick 706 421\n";
const char* kBackupYes = "pick 630 421\n";

// A menu item by its row, picked on its label: the menu view maps world 2700..3200 x
// 0..2400 onto NDC 0.84375..1 x 0..0.75.
std::string menu(double row, double x = 2800) {
    long px = std::lround((0.84375 + (x - 2700) / 500 * 0.15625) * 1023);
    long py = std::lround((row + 25) / 2400 * 0.75 * 1022.67);
    return "pick " + std::to_string(px) + " " + std::to_string(py) + "\n";
}
const double kRedraw = 2300, kWorking = 2250, kExit = 2200, kStimuli = 2050, kLoad = 1650, kSaveCurrent = 1400,
             kSaveAll = 1350;

// The waveform area of a time window 0..500 ns and rows 0..25: NDC x 0.13125..0.825,
// y 0.11333..0.68.
int wave_x(double t) { return static_cast<int>(std::lround((0.13125 + t / 500 * 0.69375) * 1023)); }
int wave_y(double y) { return static_cast<int>(std::lround((0.11333 + y / 25 * 0.56667) * 1022.67)); }

// The working defaults form (NDC 0.27..0.57 x 0.30..0.45, 100 x 50 units): the
// "Transition values" field and OK.
const char* kModeField = "pick 514 410\n";
const char* kDefaultsOk = "pick 506 327\n";

// A screen shot of the 1024 x 768 screen.
struct Screen {
    static constexpr int width = 1024, height = 768;
    std::vector<uint8_t> rgb;
    explicit Screen(const std::string& path) : rgb(testutil::read_png_rgb(path)) {
        if (rgb.size() != static_cast<size_t>(width) * height * 3) rgb.clear();
    }
    bool lit(int x, int y) const {
        size_t i = (static_cast<size_t>(height - 1 - y) * width + x) * 3;
        return rgb[i] || rgb[i + 1] || rgb[i + 2];
    }
    // Lit anywhere within one pixel of (x, y).
    bool inked(int x, int y) const {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (lit(x + dx, y + dy)) return true;
        return false;
    }
    // The rows from top_row down: below the dialogue lines.
    std::vector<uint8_t> below(int top_row) const {
        return std::vector<uint8_t>(rgb.begin() + static_cast<long>(top_row) * width * 3, rgb.end());
    }
};

std::string fixture(const char* name) { return read_file(testutil::fixture(std::string("simulation/stimedit/") + name)); }

class StimeditSession : public ::testing::Test {
protected:
    StimeditSession() { write_file(dir_.file("cae.lgn"), "%LOGICAL NAMES\n%PROGRAMS\nmenu M\nstimedit G\n%&\n"); }

    testutil::RunResult run(const std::string& script, const std::map<std::string, std::string>& env = {}) {
        write_file(dir_.file("script"), script);
        testutil::RunOptions o;
        o.cwd = dir_.path();
        o.env = {{"FG_DISPLAY", "headless"}, {"CAE_INPUT", dir_.file("script")}, {"CAE_CLOCK", "1991-10-08,13:53:39"}};
        o.env.insert(env.begin(), env.end());
        o.timeout_seconds = 120;
        return testutil::run_program("stimedit", {}, o);
    }
    std::string file(const std::string& name) const { return read_file(dir_.file(name)); }
    bool exists(const std::string& name) const { return testutil::file_exists(dir_.file(name)); }

    testutil::TempDir dir_;
};

TEST_F(StimeditSession, LoadsShowsAndSavesTheHandWorkedFiles) {
    write_file(dir_.file("demo.gsd"), fixture("demo.gsd"));
    std::string s = std::string(kBackupNo) + menu(kStimuli) + menu(kLoad) + "type demo\nsnap shown.png\n";
    s += menu(kWorking) + kModeField + kDefaultsOk + "snap colour.png\n";
    s += menu(kSaveCurrent) + menu(kExit);
    auto r = run(s);
    ASSERT_EQ(r.exit_code, 0) << r.err;

    Screen shown(dir_.file("shown.png"));
    ASSERT_FALSE(shown.rgb.empty());
    // CLK (row 2, band 23..24): 0 until 100, 1 until 200, with its edge at 100.
    EXPECT_TRUE(shown.inked(wave_x(50), wave_y(23)));
    EXPECT_TRUE(shown.inked(wave_x(150), wave_y(24)));
    EXPECT_FALSE(shown.inked(wave_x(150), wave_y(23)));
    EXPECT_TRUE(shown.inked(wave_x(100), wave_y(23.5)));
    // EN (row 4, band 21..22): X until 100 as a box with lines at 21.25, 21.5 and 21.75,
    // 1 until 250, then Z as a dashed middle line.
    EXPECT_TRUE(shown.inked(wave_x(50), wave_y(21.5)));
    EXPECT_FALSE(shown.lit(wave_x(50), wave_y(21.125)));
    EXPECT_TRUE(shown.inked(wave_x(175), wave_y(22)));
    int dashes = 0, span = wave_x(490) - wave_x(260);
    for (int x = wave_x(260); x < wave_x(490); ++x) dashes += shown.lit(x, wave_y(21.5)) ? 1 : 0;
    EXPECT_GT(dashes, span / 5);
    EXPECT_LT(dashes, span * 4 / 5);

    // In COLOR the X span is a filled box.
    Screen colour(dir_.file("colour.png"));
    ASSERT_FALSE(colour.rgb.empty());
    EXPECT_TRUE(colour.lit(wave_x(50), wave_y(21.125)));

    // Saved under the name it was loaded with, at the fixed clock: the hand-worked bytes.
    EXPECT_EQ(file("demo.gsd"), fixture("demo.gsd"));
    EXPECT_EQ(file("demo.et"), fixture("demo.et"));
    EXPECT_EQ(file("demo.sif"), fixture("demo.sif"));
    EXPECT_FALSE(exists("NXTPRG.BAT")) << "the hand-over goes to the main menu program";
}

TEST_F(StimeditSession, ExitAsksForModifiedStimuliAndRemovesTheJournal) {
    write_file(dir_.file("demo.gsd"), fixture("demo.gsd"));
    // A new maximum time (the overview labels at the bottom) modifies the loaded stimuli.
    std::string s = std::string(kBackupYes) + menu(kStimuli) + menu(kLoad) + "type demo\n" + "pick 500 12\ntype 2000\n";
    // EXIT: no to saving, no to leaving with one modified buffer: the editor goes on.
    s += menu(kExit) + "key N\nkey N\nsnap still.png\n";
    // EXIT again: yes saves it, and the editor ends without the last question.
    s += menu(kExit) + "key Y\n";
    auto r = run(s);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(exists("still.png")) << "the first EXIT went back to the editor";
    std::string gsd = file("demo.gsd");
    ASSERT_EQ(gsd.size(), 321u);
    float max_time;
    std::memcpy(&max_time, gsd.data() + 198, 4);
    EXPECT_EQ(max_time, 2000.0f);
    EXPECT_TRUE(exists("demo.et"));
    EXPECT_TRUE(exists("demo.sif"));
    EXPECT_FALSE(exists("bku1.tmp")) << "a normal EXIT deletes the journal";
}

TEST_F(StimeditSession, ExitWithoutModifiedStimuliAsksNothing) {
    auto r = run(std::string(kBackupYes) + "snap started.png\n" + menu(kExit));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(exists("started.png"));
    EXPECT_FALSE(exists("bku1.tmp"));
    EXPECT_FALSE(exists("NXTPRG.BAT"));
}

TEST_F(StimeditSession, RestoringTheBackupRebuildsTheWork) {
    write_file(dir_.file("demo.gsd"), fixture("demo.gsd"));
    // The first run ends in the middle of the work, as a crash would end it: a stimuli
    // loaded, a maximum time typed, the grid turned on.
    auto first = run(std::string(kBackupYes) + menu(kStimuli) + menu(kLoad) + "type demo\npick 500 12\ntype 2000\n" +
                     "pick 172 754\nsnap first.png\n");
    ASSERT_EQ(first.exit_code, 3) << first.err;
    std::string journal = file("bku1.tmp");
    ASSERT_EQ(journal.substr(0, 8), "BACKUP\r\n");
    // The second restores from the journal (FILE on the backup question) and shows the same.
    auto second = run("pick 660 378\ntype bku1.tmp\nsnap second.png\n");
    ASSERT_EQ(second.exit_code, 3) << second.err;
    Screen a(dir_.file("first.png")), b(dir_.file("second.png"));
    ASSERT_FALSE(a.rgb.empty());
    // Everything below the dialogue lines, which hold the restore question, is the same.
    EXPECT_TRUE(a.below(100) == b.below(100));
    EXPECT_EQ(file("bku1.tmp"), journal);
}

TEST_F(StimeditSession, AFailedSaveCountsAtExit) {
    write_file(dir_.file("demo.gsd"), fixture("demo.gsd"));
    // A folder in the way of demo.sif: the save cannot complete.
    ASSERT_TRUE(std::filesystem::create_directory(dir_.file("demo.sif")));
    std::string s = std::string(kBackupNo) + menu(kStimuli) + menu(kLoad) + "type demo\n" + "pick 500 12\ntype 2000\n";
    // Yes to saving, which fails: the last question comes, and no returns to the editor.
    s += menu(kExit) + "key Y\nkey N\nsnap still.png\n";
    // The stimuli is still modified: EXIT asks again; no, then yes to leaving.
    s += menu(kExit) + "key N\nsnap asked.png\nkey Y\n";
    auto r = run(s);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(exists("still.png"));
    EXPECT_TRUE(exists("asked.png")) << "the failed save left the stimuli marked as modified";
    EXPECT_TRUE(std::filesystem::is_directory(dir_.file("demo.sif"))) << "the folder is left alone";
}

// The disk refuses each write of a session that saves at EXIT, in turn. The stimuli's three
// files are then all old or all new (none half written, no temporary left), a save that
// failed is told, and the editor goes on: the next EXIT leaves without saving.
TEST_F(StimeditSession, EveryFailedWriteOfASaveKeepsTheOldFilesAndTheEditorGoesOn) {
    const char* const kFiles[] = {"demo.gsd", "demo.et", "demo.sif"};
    std::string s = std::string(kBackupNo) + menu(kStimuli) + menu(kLoad) + "type demo\n" + "pick 500 12\ntype 2000\n";
    // Yes to saving; should it fail, no to leaving, then EXIT without saving.
    s += menu(kExit) + "key Y\nkey N\n" + menu(kExit) + "key N\nkey Y\n";
    auto run_failing = [&](int n) {
        write_file(dir_.file("demo.gsd"), fixture("demo.gsd"));
        write_file(dir_.file("demo.et"), fixture("demo.et"));
        write_file(dir_.file("demo.sif"), fixture("demo.sif"));
        std::filesystem::remove(dir_.file("dialogue.log"));
        std::map<std::string, std::string> env = {{"CAE_DIALOGUE_LOG", dir_.file("dialogue.log")}};
        if (n > 0) env["CAE_WRITE_FAIL_AFTER"] = std::to_string(n);
        return run(s, env);
    };
    ASSERT_EQ(run_failing(0).exit_code, 0);
    std::vector<std::string> saved;
    for (const char* f : kFiles) saved.push_back(file(f));
    ASSERT_NE(saved[0], fixture("demo.gsd"));
    const std::vector<std::string> names = testutil::directory_names(dir_.path());
    int failed_saves = 0;
    testutil::sweep_program_write_failures([&](int n) {
        auto r = run_failing(n);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(testutil::directory_names(dir_.path()), names) << "no temporary file is left";
        if (file("demo.gsd") == saved[0]) {
            for (size_t i = 0; i < 3; ++i) EXPECT_EQ(file(kFiles[i]), saved[i]) << kFiles[i];
            return r;
        }
        ++failed_saves;
        for (const char* f : kFiles) EXPECT_EQ(file(f), fixture(f)) << f << " is the old file";
        const std::string dialogue = file("dialogue.log");
        EXPECT_NE(dialogue.find("Can't write to demo."), std::string::npos) << dialogue;
        return r;
    });
    EXPECT_GE(failed_saves, 3);
}

// The bytes of the program of a stimuli without signals, worked out from the layout:
// marker 1, "demo.sif", no declarations, one statement: procedure STIMULI with no
// declarations and an empty body; no linked item; the end of the blocks.
std::string empty_program() {
    std::string b = std::string("\x01\x00\x09\x00", 4) + std::string("demo.sif\0", 9) + std::string("\x00\x00\x01\x00\x07\x00", 6);
    std::string image(30, '\0');
    image[12] = 7;
    b += image;
    b += std::string("\x08\x00", 2) + std::string("STIMULI\0", 8) + std::string(8, '\0');
    return b;
}

TEST_F(StimeditSession, SavingOverAnotherStimuliAsksFirstAndZeroSignalsWriteEmptyFiles) {
    write_file(dir_.file("demo.gsd"), fixture("demo.gsd"));
    write_file(dir_.file("demo.et"), "old\n");
    // The start-up stimuli "<1>" saved as "demo": no to superseding keeps every file.
    std::string s = std::string(kBackupNo) + menu(kStimuli) + menu(kSaveCurrent) + "type demo\nkey N\nsnap kept.png\n";
    // Again, and yes: the three files of a stimuli without signals.
    s += menu(kSaveCurrent) + "type Demo.gsd\nkey Y\n" + menu(kExit);
    auto r = run(s);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(exists("kept.png"));
    EXPECT_EQ(file("demo.et"),
              "1991-10-08,13:53:39\n%STIMULI DATA\nSTIMULI STIMULI 0 0 0 100 0.001 1 1\n%STIMULI CONNECTIONS\n0 0\n");
    EXPECT_EQ(file("demo.sif"), empty_program());
    std::string gsd = file("demo.gsd");
    ASSERT_EQ(gsd.size(), 208u);
    EXPECT_EQ(gsd[170], 0) << "no signals";
}

TEST_F(StimeditSession, SupersedingRefusedKeepsTheOldFiles) {
    write_file(dir_.file("demo.gsd"), fixture("demo.gsd"));
    write_file(dir_.file("demo.et"), "old\n");
    // "<1>" was never changed: EXIT asks nothing.
    auto r = run(std::string(kBackupNo) + menu(kStimuli) + menu(kSaveCurrent) + "type demo\nkey N\n" + menu(kExit));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(file("demo.gsd"), fixture("demo.gsd"));
    EXPECT_EQ(file("demo.et"), "old\n");
    EXPECT_FALSE(exists("demo.sif"));
}

TEST_F(StimeditSession, ProgramsBeyondSixteenBitCountsAreRefusedAndTheOldFilesKept) {
    // 20000 transitions on each of two signals compile to more than 32767 statements.
    Stimuli* s = se_stimuli_new("big", 1.0, 0);
    s->header.max_time = 1e6f;
    for (const char* name : {"A", "B"}) {
        StimuliSignal* g = se_signal_new(name, 1.0, 0);
        for (int i = 1; i < 20000; ++i) se_transition_append(g, i % 2, i * 10.0, 1.0);
        ring_insert_before(g, s->signals);
    }
    std::string bytes;
    ASSERT_EQ(se_gsd_encode(s, "1991-10-08,13:53:39", &bytes), SE_FILE_OK);
    se_stimuli_free(s);
    write_file(dir_.file("big.gsd"), bytes);
    write_file(dir_.file("big.et"), "old et\n");
    write_file(dir_.file("big.sif"), "old sif\n");
    // Saving is refused before anything is written; the loaded stimuli stays unmodified.
    auto r = run(std::string(kBackupNo) + menu(kStimuli) + menu(kLoad) + "type big\n" + menu(kSaveCurrent) +
                 menu(kExit));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(file("big.gsd"), bytes);
    EXPECT_EQ(file("big.et"), "old et\n");
    EXPECT_EQ(file("big.sif"), "old sif\n");
}

TEST_F(StimeditSession, LoadRefusesNamesItCannotTakeAndDamagedFiles) {
    write_file(dir_.file("demo.gsd"), fixture("demo.gsd"));
    std::string bad = fixture("demo.gsd");
    bad[0] = 's';
    write_file(dir_.file("bad.gsd"), bad);
    write_file(dir_.file("list"), "bad\n\n-x\ndemo\n");
    // The loaded stimuli gets a maximum time of 2000 ns, which a second copy of demo.gsd,
    // loaded and made current, would show as 1000 again.
    std::string s = std::string(kBackupNo) + menu(kStimuli) + menu(kLoad) + "type demo\npick 500 12\ntype 2000\n";
    s += "snap first.png\n";
    // The same name again, a damaged file, names outside the rule, a missing file, and a
    // list of such names: none of them is loaded.
    for (const char* answer : {"demo", "bad", "../demo", "a/b", "missing", "@list"})
        s += menu(kLoad) + "type " + answer + "\n";
    s += "snap after.png\n" + menu(kExit) + "key N\nkey Y\n";
    auto r = run(s);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Screen first(dir_.file("first.png")), after(dir_.file("after.png"));
    ASSERT_FALSE(first.rgb.empty());
    EXPECT_TRUE(first.below(100) == after.below(100));
    EXPECT_EQ(file("demo.gsd"), fixture("demo.gsd"));
    EXPECT_FALSE(exists("bad.et"));
}

// Pixels of times on the overview axis (window 0..1000 ns widened, height 2.5 of 7) and on
// the time-window scale (window 0..500 ns widened, height 4 of 8).
std::string on_overview(double t) {
    return "pick " + std::to_string(std::lround((0.13125 + t / 1000 * 0.69375) * 1023)) + " 35\n";
}
std::string on_scale(double t) { return "pick " + std::to_string(wave_x(t)) + " 74\n"; }

float header_real(const std::string& gsd, size_t offset) {
    float v = 0;
    if (gsd.size() >= offset + 4) std::memcpy(&v, gsd.data() + offset, 4);
    return v;
}

TEST_F(StimeditSession, TheInputRoutineChangesTheWindows) {
    // Each session loads demo (window 0 to 500 ns of 1000), changes the windows through the
    // input routine and saves: the saved header holds the windows. The control panel's
    // fields lie at y 754: zoom at x 218, whole time at 257.
    struct Case {
        const char* what;
        std::string input;
        float start, end, max;
    } cases[] = {
        {"both ends typed", "pick 200 104\ntype 100 300\n", 100, 300, 1000},
        {"the stop typed", "pick 700 104\ntype 50\n", 0, 50, 1000},
        {"a text, then an empty answer", "pick 200 104\ntype abc\nkey ENTER\n", 0, 500, 1000},
        {"whole time", "pick 257 754\n", 0, 1000, 1000},
        {"a zoom on the overview", "pick 218 754\n" + on_overview(200) + on_overview(400), 200, 400, 1000},
        {"a zoom on the scale", on_scale(100) + on_scale(300), 100, 300, 1000},
        {"the window mark dragged", on_overview(250) + on_overview(450), 200, 700, 1000},
        {"centred by the middle button", "pick " + std::to_string(wave_x(400)) + " 300 middle\n", 150, 650, 1000},
        {"a new maximum time", "pick 500 12\ntype 1500\n", 0, 500, 1500},
        {"a maximum time below EN's last transition (1200)", "pick 500 12\ntype 100\n", 0, 500, 1210},
    };
    for (const Case& c : cases) {
        write_file(dir_.file("demo.gsd"), fixture("demo.gsd"));
        auto r = run(std::string(kBackupNo) + menu(kStimuli) + menu(kLoad) + "type demo\n" + c.input +
                     menu(kStimuli) + menu(kSaveCurrent) + menu(kExit));
        ASSERT_EQ(r.exit_code, 0) << c.what << r.err;
        std::string gsd = file("demo.gsd");
        EXPECT_NEAR(header_real(gsd, 174), c.start, 0.75) << c.what;
        EXPECT_NEAR(header_real(gsd, 182), c.end, 0.75) << c.what;
        EXPECT_EQ(header_real(gsd, 198), c.max) << c.what;
    }
}

TEST_F(StimeditSession, HelpPagesCoverTheDrawingWhichComesBackAfterwards) {
    // The help strip beside REDRAW (x 2700..2750), then "<- QUIT ->" of the page list at
    // the top right of the drawing area.
    auto r = run(std::string(kBackupNo) + "snap before.png\n" + menu(kRedraw, 2720) + "snap help.png\npick 790 665\n" +
                 "snap after.png\n" + menu(kExit));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Screen before(dir_.file("before.png")), help(dir_.file("help.png")), after(dir_.file("after.png"));
    ASSERT_FALSE(help.rgb.empty());
    // The page's title "REDRAW, Redraw" at (0.04, 0.74) of the drawing area (window 1 x
    // 0.805926 on NDC 0.84375 x 0.68): from pixel (35, 638) up and right.
    int title = 0;
    for (int x = 35; x < 300; ++x)
        for (int y = 638; y < 668; ++y) title += help.lit(x, y) ? 1 : 0;
    EXPECT_GT(title, 100);
    EXPECT_FALSE(before.below(100) == help.below(100));
    EXPECT_TRUE(before.below(100) == after.below(100));
}

}  // namespace
