// The simresult program run as a user runs it, headless from input scripts on the demo's
// hand-built results: loading and statistics, QUIT with the hand-over and defaults files,
// the refusals at the design prompt, the event trace, a command still to come, help pages,
// the display defaults kept, and the same program in an SDL2 window under Xvfb.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/raster/raster.h"
#include "ressupport.h"
#include "testutil/png_read.h"

namespace {

using restest::Scratch;
using testutil::file_exists;

// A point of the screen (4095 units across, 3071.25 high) as a device pixel of the 1024 x
// 768 screen.
long px(double x) { return std::lround(x * 1023.0 / 4095.0); }
long py(double y) { return std::lround(y * 767.0 / 3071.25); }
std::string pick(double x, double y) { return "pick " + std::to_string(px(x)) + " " + std::to_string(py(y)) + "\n"; }
// The middle of an item whose box starts at x, and its help strip.
std::string item(double x) { return pick(x + 150, 85); }
std::string help_strip(double x) { return pick(x - 20, 130); }

const std::string kQuit = item(300);
const std::string kLogicTiming = item(1320);
const std::string kShowTime = item(2440);
const std::string kTraceEvent = item(3100);

const char* const kLocalNames =
    "%LOGICAL NAMES\r\ncad cadmenu\r\n%PROGRAMS\r\ncadmenu M\r\nsimresult T\r\n%&\r\n";

const std::string kTextStatistics = std::string(restest::kDemoStatistics) + " \nPress ENTER to continue";

const char* const kFreshDefaults =
    "DEFAULT VALUES 1\n0.000000 1000.000000 0.000000 1000.000000 0.000000 1000.000000 0 600 3\n";

class SimresultProgram : public ::testing::Test {
protected:
    void SetUp() override { s.write("cae.lgn", kLocalNames); }
    testutil::RunResult run(const std::string& script, const std::vector<std::string>& args = {}) {
        s.write("script.txt", script);
        testutil::RunOptions o;
        o.cwd = s.dir.path();
        o.env = {{"FG_DISPLAY", "headless"},
                 {"CAE_INPUT", s.dir.file("script.txt")},
                 {"CAE_CLOCK", testutil::kFixedClock},
                 {"CAE_DIALOGUE_LOG", s.dir.file("dialogue.log")}};
        return testutil::run_program("simresult", args, o);
    }
    std::string dialogue() const { return s.read("dialogue.log"); }
    bool exists(const std::string& name) const { return file_exists(s.dir.file(name)); }
    Scratch s;
};

TEST_F(SimresultProgram, ACompleteResultShowsItsStatisticsAndQuitKeepsDesignAndDefaults) {
    auto r = run("type demo\ntype\n" + kQuit);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::string said = dialogue();
    EXPECT_EQ(said.find("simresult 2.2.3\nDesign file (or QUIT to abort) = "), 0u) << said;
    EXPECT_NE(said.find(kTextStatistics), std::string::npos) << said;
    EXPECT_NE(said.find("\nSelect signals for the timing diagram!\n"), std::string::npos) << said;
    EXPECT_EQ(s.read("def1.tmp"), "%DESIGN\r\ndemo\r\n%&\r\n");
    EXPECT_EQ(s.read("demo.tx"), kFreshDefaults);
    EXPECT_FALSE(exists("cae.err")) << s.read("cae.err");
    EXPECT_FALSE(exists("NXTPRG.BAT"));
}

TEST_F(SimresultProgram, TheBinaryResultLoadsWhenNoTextResultExists) {
    s.remove("demo.sir");
    auto r = run("type demo\ntype\n" + kQuit);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(dialogue().find("Simulated time: 500.0 ns, Quality factor: 95.0 %\n2 components, 4 connections\n"
                              "2 connections not initialized: B Y \nTotal number of transitions: 2\n"
                              "and of these 1 went to an undefined X-state.\nTotal number of error messages: 3\n"),
              std::string::npos)
        << dialogue();
    EXPECT_EQ(s.read("demo.tx"),
              "DEFAULT VALUES 1\n0.000000 500.000000 0.000000 500.000000 0.000000 500.000000 0 600 3\n");
}

// Nothing was loaded: neither the hand-over file nor a defaults file is written.
TEST_F(SimresultProgram, QuitAtTheDesignPromptWritesNothing) {
    for (const char* answer : {"QUIT", "exit"}) {
        auto r = run(std::string("type ") + answer + "\n");
        EXPECT_EQ(r.exit_code, 0) << answer << r.err;
        EXPECT_FALSE(exists("def1.tmp")) << answer;
        EXPECT_FALSE(exists("<unspec>.tx")) << answer;
        EXPECT_FALSE(exists("demo.tx")) << answer;
    }
    s.write("def1.tmp", "%DESIGN\r\nDEMO\r\n%&\r\n");
    auto r = run("type quit\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(s.read("def1.tmp"), "%DESIGN\r\nDEMO\r\n%&\r\n");
    EXPECT_NE(dialogue().find("Design file (or QUIT to abort) /DEMO/ = "), std::string::npos);
}

// Each refusal brings the design prompt back with the name kept; numbered messages are
// also logged.
TEST_F(SimresultProgram, RefusalsComeBackToTheDesignPrompt) {
    s.write("other.sir", s.read("demo.sir"));
    s.replace("demo.xr", "LAST ACCESS: 1991-10-08,13:53:39", "LAST ACCESS: 1991-10-09,08:00:00");
    auto r = run("type a;b\ntype nothere\ntype other\ntype demo.sir\ntype quit\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string said = dialogue();
    EXPECT_NE(said.find("Design file (or QUIT to abort) = \nIllegal file name!\n"
                        "Design file (or QUIT to abort) = \n"
                        "No result file found. (Probably simulation not yet running)\n"
                        "Design file (or QUIT to abort) /nothere/ = \n"
                        "TVK315 Can't open other.xr\n"
                        "Design file (or QUIT to abort) /other/ = \n"
                        "Sorry, can't analyze this simulation result.\n"
                        "The network has been modified after the simulation run.\n"
                        "Design file (or QUIT to abort) /demo/ = "),
              std::string::npos)
        << said;
    EXPECT_EQ(s.read("cae.err"), "1991-10-08,13:53:39\r\nTVK315 Can't open other.xr\r\n");
    EXPECT_FALSE(exists("def1.tmp"));
}

TEST_F(SimresultProgram, AChangedStimuliWarnsAndTheResultLoads) {
    s.replace("demo.et", "1991-10-08,13:50:00", "1991-10-08,14:00:00");
    auto r = run("type demo\ntype\n" + kQuit);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string said = dialogue();
    EXPECT_NE(said.find("The stimuli has been modified after the simulation run.\n"), std::string::npos) << said;
    EXPECT_NE(said.find(kTextStatistics), std::string::npos) << said;
}

TEST_F(SimresultProgram, AnImproperTerminationIsReadWhenTheUserSaysSo) {
    std::string sir = s.read("demo.sir");
    sir[79] = '1';
    s.write("demo.sir", sir);
    auto r = run("type demo\ntype yes\ntype\n" + kQuit);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string said = dialogue();
    EXPECT_NE(said.find("TVK304 Improper termination of simulation result file.\n"
                        "Do you want me to try to read it anyhow? /NO/ \n"
                        "OK, I'll do my very best, but I may crash.\n"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Simulated time: 170.8 ns, Quality factor: 98.0 %\n"), std::string::npos) << said;
    // The message's own line feed is written to the log as a line end.
    EXPECT_EQ(s.read("cae.err"),
              "1991-10-08,13:53:39\r\nTVK304 Improper termination of simulation result file.\r\n\r\n");
}

TEST_F(SimresultProgram, TheEventTraceOfATypedRecord) {
    auto r = run("type demo\ntype\n" + kLogicTiming + kTraceEvent + "type 19\ntype x\ntype\n" + kQuit);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::string said = dialogue();
    EXPECT_NE(said.find("Record number = \n"
                        "\n      The transition 0 -> 1  at U2 pin Y signal Y                Time: 170.3 ns\n"
                        "caused by transition 1 -> 0  at U1 pin Y signal N1               Time: 160.5 ns\n"
                        "caused by transition 0 -> 1  from stimuli signal B               Time: 150.0 ns\n"
                        "Record number = \nIt must be an integer!\n"
                        "Record number = \nNo action......select new command.\n"),
              std::string::npos)
        << said;
    // The first command gave the dialogue window 5 lines and put the diagram's lower edge
    // above them: (5 x 0.0200244 + 0.13) x 4095 = 942.
    EXPECT_EQ(s.read("demo.tx"),
              "DEFAULT VALUES 1\n0.000000 1000.000000 0.000000 1000.000000 0.000000 1000.000000 1 942 5\n");
}

TEST_F(SimresultProgram, ACommandStillToComeSaysSo) {
    auto r = run("type demo\ntype\n" + kLogicTiming + kShowTime + item(640) + item(2770) + kQuit);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::string said = dialogue();
    // Special in/out opens its list in place of the one of Logic & timing: its second item
    // is Make stimuli.
    EXPECT_NE(said.find("\nShow time: not available yet.\nMake stimuli: not available yet."), std::string::npos)
        << said;
    EXPECT_EQ(said.find("Special in/out: not available"), std::string::npos) << said;
}

// The help of Trace event has two pages: YES after the first shows the second, NO ends.
// The page's title stands where the screen of the analysis has nothing.
TEST_F(SimresultProgram, HelpPagesComePageByPageAndTheScreenComesBack) {
    auto r = run("type demo\ntype\n" + kLogicTiming + help_strip(3100) + "snap help.png\nkey Y\nkey N\nsnap after.png\n" +
                 kQuit);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(exists("cae.err")) << s.read("cae.err");
    auto lit = [](const std::vector<uint8_t>& rgb) {
        int n = 0;
        // The title "Trace event" of the page at (0.06, 0.9) of the help square (0.25, 0) -
        // (1, 0.75): from pixel (302, 691) up and right.
        for (int y = 691; y < 725; ++y)
            for (int x = 300; x < 600; ++x) n += testutil::screen_rgb(rgb, x, y)[0] > 128;
        return n;
    };
    std::vector<uint8_t> help = testutil::read_png_rgb(s.dir.file("help.png"));
    std::vector<uint8_t> after = testutil::read_png_rgb(s.dir.file("after.png"));
    ASSERT_EQ(help.size(), 1024u * 768 * 3);
    ASSERT_EQ(after.size(), 1024u * 768 * 3);
    EXPECT_GT(lit(help), 100);
    EXPECT_EQ(lit(after), 0);
    // "Logic & timing" is highlighted again: its box filled white behind its labels, at
    // world (1320 .. 1610, 30 .. 140).
    EXPECT_EQ(testutil::screen_rgb(after, static_cast<int>(px(1600)), static_cast<int>(py(60))),
              (std::vector<int>{255, 255, 255}));
}

// The testpoints of the defaults file that the network has are kept and written back;
// one it no longer has is dropped without a message.
TEST_F(SimresultProgram, TheDisplayDefaultsAreReadAndWrittenBack) {
    s.write("demo.tx", "DEFAULT VALUES 1\n0.0 250.0 0.0 5000.0 100.0 200.0 1 1200 8\n0 A\n0 GONE\n1 AB\nB\nA\n");
    auto r = run("type demo\ntype\n" + kQuit);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(dialogue().find("\n\n\n***  25 % of total simulated time displayed ***\n"), std::string::npos)
        << dialogue();
    EXPECT_EQ(s.read("demo.tx"),
              "DEFAULT VALUES 1\n0.000000 250.000000 0.000000 1000.000000 100.000000 200.000000 1 1200 8\n"
              "0 A\n1 AB\nB\nA\n");
}

TEST_F(SimresultProgram, TheHandedOverDesignIsTheDefaultAnswer) {
    s.write("def1.tmp", "%DESIGN\r\nDEMO\r\n%&\r\n");
    auto r = run("type\ntype\n" + kQuit, {"", "1"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(dialogue().find("Design file (or QUIT to abort) /DEMO/ = \n \nSTATISTICS"), std::string::npos)
        << dialogue();
    EXPECT_EQ(s.read("def1.tmp"), "%DESIGN\r\ndemo\r\n%&\r\n");
}

TEST_F(SimresultProgram, ADesignLibraryOfAnotherKindEndsTheProgram) {
    s.replace("demo.pin", "LAST ACCESS:", "LAST CHANGE:");
    auto r = run("type demo\n");
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(dialogue().find("This is not a TALVEK3 network, can't read it.\n"), std::string::npos) << dialogue();
    EXPECT_FALSE(exists("def1.tmp"));
}

TEST_F(SimresultProgram, AMissingDeviceFileEndsTheProgram) {
    auto r = run("", {"nodevice.ini"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "TVK021 Can't find the initialization file, nodevice.ini.\n");
}

// The program in an SDL2 window on an X server of its own: the design and the ENTER after
// the statistics are typed into the window, then QUIT is clicked until the program ends
// (a click that comes before the menu is up is no pick on it).
TEST_F(SimresultProgram, InAWindowUnderXvfbTheResultLoadsAndAClickOnQuitEndsIt) {
    if (!ras_have_sdl()) GTEST_SKIP() << "built without SDL2: no window driver to try";
    if (!file_exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    if (!file_exists("/usr/bin/xdotool")) GTEST_SKIP() << "xdotool is not installed: nothing can type or click in the window";
    // Window pixels count from the top left; the device's from the bottom left.
    long x = px(450), y = 767 - py(85);
    s.write("window.sh",
            "#!/bin/sh\n\"$1\" & pid=$!\ni=0\nwid=''\n"
            "while [ $i -lt 100 ] && [ -z \"$wid\" ]; do\n"
            "  wid=$(xdotool search --onlyvisible --name '^CAE$' 2>/dev/null | head -1)\n"
            "  sleep 0.2\n  i=$((i+1))\ndone\n"
            "sleep 0.5\n"
            "xdotool type --window \"$wid\" demo\nxdotool key --window \"$wid\" Return\nsleep 0.5\n"
            "xdotool key --window \"$wid\" Return\n"
            "i=0\nwhile [ $i -lt 100 ] && kill -0 $pid 2>/dev/null; do\n"
            "  xdotool mousemove --window \"$wid\" " + std::to_string(x) + " " + std::to_string(y) +
                " click 1 2>/dev/null\n"
            "  sleep 0.2\n  i=$((i+1))\ndone\n"
            "kill $pid 2>/dev/null\nwait $pid\n");
    testutil::RunOptions o;
    o.cwd = s.dir.path();
    // The X libraries under SDL keep a few blocks to the end: not ours to check.
    o.env = {{"FG_DISPLAY", "sdl"}, {"CAE_CLOCK", testutil::kFixedClock}, {"ASAN_OPTIONS", "detect_leaks=0"},
             {"CAE_DIALOGUE_LOG", s.dir.file("dialogue.log")}};
    o.unset_env = {"CAE_INPUT"};
    auto r = testutil::run_program("/usr/bin/xvfb-run",
                                   {"-a", "/bin/sh", s.dir.file("window.sh"), testutil::bin_dir() + "/simresult"}, o);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.err.find("headless"), std::string::npos) << r.err;
    EXPECT_NE(dialogue().find(kTextStatistics), std::string::npos) << dialogue();
    EXPECT_EQ(s.read("def1.tmp"), "%DESIGN\r\ndemo\r\n%&\r\n");
    EXPECT_EQ(s.read("demo.tx"), kFreshDefaults);
}

}  // namespace
