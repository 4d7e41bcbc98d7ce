// Whole sessions of the test program dlgtest: journalled, killed and restored; texts, a
// form, a list and a help page shown headless and in an SDL2 window under Xvfb.

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "platform/raster/raster.h"
#include "testutil/testutil.h"

namespace {

// Device points of the program's screen (1024 x 768, origin lower left).
const char* kYes = "pick 630 420\nwait 300\n";
const char* kFile = "pick 660 378\nwait 300\n";
const char* kText = "pick 930 600\nwait 300\n";
const char* kList = "pick 930 520\nwait 300\n";
const char* kHelp = "pick 930 440\nwait 300\n";
const char* kNote = "pick 930 360\nwait 300\n";
const char* kKey = "pick 930 275\nwait 300\n";
const char* kExit = "pick 930 110\nwait 300\n";
const char* kListRow2 = "pick 600 523\nwait 300\n";        // "Entry 03"
const char* kHelpPage2 = "pick 785 692\nwait 300\n";
const char* kHelpQuit = "pick 800 740\nwait 300\n";

testutil::RunResult run(const testutil::TempDir& dir, const std::string& script,
                        std::vector<std::string> args = {}, const std::string& display = "headless") {
    testutil::write_file(dir.file("script"), script);
    testutil::RunOptions o;
    o.cwd = dir.path();
    o.env = {{"FG_DISPLAY", display}, {"CAE_INPUT", dir.file("script")}, {"CAE_CLOCK", testutil::kFixedClock}};
    return testutil::run_program(DLGTEST_PROGRAM, args, o);
}

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;   // rows from the top
    explicit Image(const std::string& path) {
        png_image img{};
        img.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&img, path.c_str())) return;
        img.format = PNG_FORMAT_RGB;
        rgb.resize(PNG_IMAGE_SIZE(img));
        if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) rgb.clear();
        width = static_cast<int>(img.width);
        height = static_cast<int>(img.height);
    }
    // The rows from top_row down (the dialogue window takes the rows above 100).
    std::vector<uint8_t> below(int top_row) const {
        if (rgb.empty()) return {};
        return std::vector<uint8_t>(rgb.begin() + static_cast<long>(top_row) * width * 3, rgb.end());
    }
    bool inked(int x, int y_up) const {
        size_t i = (static_cast<size_t>(height - 1 - y_up) * width + x) * 3;
        return rgb[i] || rgb[i + 1] || rgb[i + 2];
    }
};

// A session that touches every kind of input: picks in the drawing area and on forms, a
// typed line, keys at the dialogue and at the locator (Enter, k, x), a list, the help.
std::string working_session() {
    std::string s = kYes;
    s += "pick 100 100\nwait 300\npick 300 200\nwait 300\n";
    s += kNote;
    s += "type hello world\n";
    s += kKey;
    s += "key ENTER\n";
    s += kList;
    s += kListRow2;
    s += "key k\nkey x\n";
    s += kHelp;
    s += kHelpPage2;
    s += kHelpQuit;
    s += kText;
    s += "pick 500 150\nwait 300\n";
    return s;
}

TEST(Session, RestoreAfterAKillRebuildsTheWork) {
    testutil::TempDir dir;
    // The first run ends in the middle of the work: the script runs out and the program is
    // ended at once, as a crash would end it.
    auto first = run(dir, working_session() + "snap first.png\n");
    ASSERT_EQ(first.exit_code, 3) << first.err;
    ASSERT_TRUE(testutil::file_exists(dir.file("bku1.tmp")));
    std::string data = testutil::read_file(dir.file("dlgtest.dat"));
    EXPECT_NE(data.find("NOTE hello world"), std::string::npos) << data;
    EXPECT_NE(data.find("PICKED Entry 03"), std::string::npos) << data;
    EXPECT_NE(data.find("KEY 13\r\nKEY 120\r\n"), std::string::npos) << data;
    std::string journal = testutil::read_file(dir.file("bku1.tmp"));

    // The second run restores from the journal and is then left waiting.
    auto second = run(dir, std::string(kFile) + "type bku1.tmp\nsnap second.png\n");
    ASSERT_EQ(second.exit_code, 3) << second.err;
    EXPECT_EQ(testutil::read_file(dir.file("dlgtest.dat")), data);
    Image a(dir.file("first.png")), b(dir.file("second.png"));
    ASSERT_FALSE(a.rgb.empty());
    ASSERT_EQ(a.width, b.width);
    // Everything below the dialogue lines (which hold the restore question in the second
    // run) is the same.
    EXPECT_TRUE(a.below(100) == b.below(100));
    EXPECT_EQ(testutil::read_file(dir.file("bku1.tmp")), journal);
}

TEST(Session, RestoreFromANamedFileLeavesThatFileAlone) {
    testutil::TempDir dir;
    auto first = run(dir, std::string(kYes) + "pick 100 100\nwait 300\npick 300 200\nwait 300\n");
    ASSERT_EQ(first.exit_code, 3) << first.err;
    std::string saved = testutil::read_file(dir.file("bku1.tmp"));
    testutil::write_file(dir.file("saved.bak"), saved);
    auto second = run(dir, std::string(kFile) + "type saved.bak\npick 500 150\nwait 300\n" + kExit);
    ASSERT_EQ(second.exit_code, 0) << second.err;
    EXPECT_EQ(testutil::read_file(dir.file("saved.bak")), saved);
    EXPECT_FALSE(testutil::file_exists(dir.file("bku1.tmp"))) << "a normal end deletes the journal";
    // Two points replayed, one new. The drawing area maps world 0..100 by 0..75 on NDC
    // 0.01..0.82 by 0.06..0.64: device (100, 100) is world ((100 / 1023 - 0.01) / 0.81 x 100,
    // (100 / 1022.67 - 0.06) / 0.58 x 75) = (10.834, 4.886).
    EXPECT_EQ(testutil::read_file(dir.file("dlgtest.dat")).substr(0, 49),
              "SKETCH 10.834,4.886 34.970,17.530 59.106,11.208\r\n");
}

TEST(Session, TwoInstancesKeepTheirOwnJournals) {
    testutil::TempDir dir;
    auto one = run(dir, std::string(kYes) + "pick 100 100\nwait 300\n", {"", "1"});
    auto two = run(dir, std::string(kYes) + "pick 300 200\nwait 300\n", {"", "2"});
    ASSERT_EQ(one.exit_code, 3) << one.err;
    ASSERT_EQ(two.exit_code, 3) << two.err;
    std::string j1 = testutil::read_file(dir.file("bku1.tmp")), j2 = testutil::read_file(dir.file("bku2.tmp"));
    EXPECT_EQ(j1.substr(0, 8), "BACKUP\r\n");
    EXPECT_EQ(j2.substr(0, 8), "BACKUP\r\n");
    EXPECT_NE(j1, j2);
    // Each restores its own work.
    auto again = run(dir, std::string(kFile) + "type bku2.tmp\n" + kExit, {"", "2"});
    ASSERT_EQ(again.exit_code, 0) << again.err;
    EXPECT_NE(testutil::read_file(dir.file("dlgtest.dat")).find("SKETCH 34.970,17.530\r\n"), std::string::npos);
    EXPECT_EQ(testutil::read_file(dir.file("bku1.tmp")), j1);
}

TEST(Session, ShowsTextFormListAndHelpHeadlessAndInAWindow) {
    testutil::TempDir dir;
    auto shown = run(dir, "", {"--show", dir.file("headless.png")});
    ASSERT_EQ(shown.exit_code, 0) << shown.err;
    Image h(dir.file("headless.png"));
    ASSERT_EQ(h.width, 1024);
    ASSERT_EQ(h.height, 768);
    // The help page's ring pad (page point (0.15, 0.17) on NDC 0.02..0.40 square: device
    // (0.077 x 1023, (0.07 + 0.0646) x 1022.67) = (79, 138)) is filled around its hole.
    EXPECT_FALSE(h.inked(79, 138)) << "hole";
    EXPECT_TRUE(h.inked(79 + 11, 138)) << "ring";
    // The menu form's TEXT button is filled (dark blue), the list's frame is drawn.
    EXPECT_TRUE(h.inked(880, 600));

    if (!ras_have_sdl() || !testutil::file_exists("/usr/bin/Xvfb"))
        GTEST_SKIP() << "no SDL2 in this build or no Xvfb on this machine: the window is not tried";
    testutil::RunOptions o;
    o.cwd = dir.path();
    // The X and D-Bus libraries under SDL keep a few blocks to the end: not ours to check.
    o.env = {{"FG_DISPLAY", "sdl"}, {"CAE_CLOCK", testutil::kFixedClock}, {"ASAN_OPTIONS", "detect_leaks=0"}};
    o.unset_env = {"CAE_INPUT"};
    o.timeout_seconds = 600;   // the X server's start waits for a loaded machine
    auto window = testutil::run_program(testutil::xvfb_run(), {"-a", DLGTEST_PROGRAM, "--show", dir.file("sdl.png")}, o);
    ASSERT_EQ(window.exit_code, 0) << window.err;
    EXPECT_EQ(testutil::read_file(dir.file("sdl.png")), testutil::read_file(dir.file("headless.png")));
}

}  // namespace
