// The simresult program run as a user runs it, headless from input scripts on the demo's
// hand-built results: loading and statistics, QUIT with the hand-over and defaults files,
// the refusals at the design prompt, the event trace, a command still to come, help pages,
// the display defaults kept, and the same program in an SDL2 window under Xvfb.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/text.h"
#include "graphics/fonts.h"
#include "platform/raster/raster.h"
#include "resscript.h"
#include "ressupport.h"
#include "testutil/png_read.h"
#include "testutil/walk.h"
#include "testutil/write_sweep.h"

namespace {

using restest::Scratch;
using testutil::file_exists;

using namespace restest;

// A screen coordinate as a picture file writes it.
std::string ndc(double v) { return text_format("%.6f", v / 4095.0); }

const std::string kTextStatistics = std::string(restest::kDemoStatistics) + " \nPress ENTER to continue";

const char* const kFreshDefaults =
    "DEFAULT VALUES 1\n0.000000 1000.000000 0.000000 1000.000000 0.000000 1000.000000 0 600 3\n";

class SimresultProgram : public ::testing::Test {
protected:
    void SetUp() override { s.write("cae.lgn", kLocalNames); }
    testutil::RunResult run(const std::string& script, const std::vector<std::string>& args = {},
                            const std::map<std::string, std::string>& env = {}) {
        return restest::run_headless(s, script, args, env);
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

// The window's close box ends the analysis as QUIT does wherever the user is: a command
// waiting for a pick or a typed line ends, nothing more is asked (the script has nothing
// left to answer with), and the hand-over and defaults files are written. A close at the
// design prompt writes nothing.
TEST_F(SimresultProgram, TheCloseBoxEndsTheAnalysisAsQuitDoes) {
    s.write("demo.ntp", "TESTPOINTS\r\n0 A\r\n0 Y\r\n");
    // A directory of a result's name is a result still to come.
    ASSERT_TRUE(std::filesystem::create_directory(s.dir.file("late.sir")));
    // A at 100.5 ns and Y at 170.8 ns, on the rows of the design's two testpoints.
    const std::string two = pick(340 + 100.5 * 3.655, 2800) + pick(340 + 170.8 * 3.655, 2640);
    const std::string kAfterCommand =
        "DEFAULT VALUES 1\n0.000000 1000.000000 0.000000 1000.000000 0.000000 1000.000000 1 942 5\n0 A\n0 Y\n";
    struct Case {
        const char* where;
        std::string script;
        const char* defaults;   // null: no result loaded, nothing written
    };
    const Case cases[] = {
        {"at the design prompt", "close\n", nullptr},
        // late.sir cannot be read yet: the close ends the question "Try again" and the analysis.
        {"at the question of a result not ready", "type late\n", nullptr},
        {"in the command loop, a list open",
         "type demo\ntype\n" + kLogicTiming,
         "DEFAULT VALUES 1\n0.000000 1000.000000 0.000000 1000.000000 0.000000 1000.000000 0 600 3\n0 A\n0 Y\n"},
        {"at Show time's first pick", "type demo\ntype\n" + kLogicTiming + kShowTime, kAfterCommand.c_str()},
        {"at Measure time's second pick", "type demo\ntype\n" + kLogicTiming + item(kCommandX[1]) + two.substr(0, two.find('\n') + 1),
         kAfterCommand.c_str()},
        {"at Zoom's second pick", "type demo\ntype\n" + kEditScreen + kZoom + pick(340 + 100 * 3.655, 400),
         kAfterCommand.c_str()},
        {"at Delete signal's second row", "type demo\ntype\n" + kSelectSignals + kDeleteSignal + pick(100, 2800),
         kAfterCommand.c_str()},
        {"at the question of Time margin", "type demo\ntype\n" + kCalculations + kTimeMargin + two,
         kAfterCommand.c_str()},
    };
    for (const Case& c : cases) {
        s.remove("def1.tmp");
        s.remove("demo.tx");
        auto r = run(c.script + "close\n");
        EXPECT_EQ(r.exit_code, 0) << c.where << ": " << r.err;
        EXPECT_EQ(r.err.find("input script ended"), std::string::npos) << c.where << ": " << r.err;
        EXPECT_FALSE(exists("NXTPRG.BAT")) << c.where;
        EXPECT_FALSE(exists("cae.err")) << c.where << ": " << s.read("cae.err");
        if (!c.defaults) {
            EXPECT_FALSE(exists("def1.tmp")) << c.where;
            EXPECT_FALSE(exists("demo.tx")) << c.where;
            continue;
        }
        EXPECT_EQ(s.read("def1.tmp"), "%DESIGN\r\ndemo\r\n%&\r\n") << c.where;
        EXPECT_EQ(s.read("demo.tx"), c.defaults) << c.where;
    }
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

// A network file that is not whole or holds a field of the wrong kind is refused with the
// message naming the field, and the design prompt comes back; a fault past the parameter
// references is none of the analysis's concern.
TEST_F(SimresultProgram, AMalformedNetworkFileIsRefusedWithItsMessage) {
    struct Case {
        const char* what;
        const char* from;       // in demo.xr; to null: the file is cut where from begins
        const char* to;
        const char* said;       // null: the result loads
    };
    const Case cases[] = {
        {"no network definition", "%NETWORK DEFINITION", "%NETWORK", "TVK314 Missing network definition in demo.xr\n"},
        {"a file that ends with the network heading", " 6 4  U1", nullptr,
         "TVK314 Missing network definition in demo.xr\n"},
        {"a signed pin count beyond its range", "GATE 8 4", "GATE +40000 4", "\nBad pin count in demo.xr: \"+40000\"\n"},
        {"the file cut in the pin connections", " 6 2 1", nullptr, "TVK316 Attempt to read past end-of-file in demo.xr\n"},
        {"a word for a model pin", " 6 2 1", " 6 2 x", "\nBad model pin in demo.xr: \"x\"\n"},
        {"no parameter references", "%SYSTEM DEFINED PARAMETERS", "%SYSTEM", "TVK313 No parameter references in demo.xr\n"},
        {"a file that ends with the parameter references' heading", " 2 !I]<BE", nullptr,
         "TVK313 No parameter references in demo.xr\n"},
        {"more parameter references than components", " 2 !I]<BE  1 1", " 9 !I]<BE  1 1",
         "\nBad count of parameter references in demo.xr: \"9\"\n"},
        {"a word for a usage count", "!I]<BF  1 2\r\n%MODEL", "!I]<BF  one 2\r\n%MODEL",
         "\nBad usage count in demo.xr: \"one\"\n"},
        {"a word for the model entries' count", "%MODEL DEFINED PARAMETERS\r\n 2", "%MODEL DEFINED PARAMETERS\r\n two",
         nullptr},
    };
    const std::string whole = testutil::read_file(testutil::fixture("simresult/demo.xr"));
    for (const Case& c : cases) {
        std::string text = whole;
        ASSERT_TRUE(testutil::replace_or_cut(text, c.from, c.to)) << c.what;
        s.write("demo.xr", text);
        s.remove("dialogue.log");   // the log grows over runs: each case reads its own
        auto r = run(c.said ? "type demo\ntype quit\n" : "type demo\ntype\n" + kQuit);
        EXPECT_EQ(r.exit_code, 0) << c.what << r.err;
        std::string said = dialogue();
        if (c.said) {
            EXPECT_NE(said.find(std::string("Design file (or QUIT to abort) = \n") + c.said +
                                "Design file (or QUIT to abort) /demo/ = "),
                      std::string::npos)
                << c.what << "\n" << said;
        } else {
            EXPECT_NE(said.find(kTextStatistics), std::string::npos) << c.what << "\n" << said;
        }
    }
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

// The timing diagram of A and Y over the whole run (0 .. 1000 ns). The first command gave
// the dialogue window 5 lines and put the diagram's lower edge above them: (5 x 0.0200244 +
// 0.13) x 4095 = 942; the rows keep the pitch 80, A's base at 2760, Y's at 2600. Show time
// on A's rise (100.5 ns, variance 0.0625) prints the quantile of 98 % (2.0537) times 0.25;
// Trace event on Y's rise walks back from U2's record 19.
TEST_F(SimresultProgram, SignalsAreShownMeasuredAndTraced) {
    auto r = run("type demo\ntype\n" + kSelectSignals + kInsertSignal + "type a, y\nsnap diagram.png\n" + kLogicTiming +
                 kShowTime + pick(340 + 100.5 * 3.655, 2800) + kTraceEvent + pick(340 + 170.8 * 3.655, 2640) + kQuit);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::string said = dialogue();
    EXPECT_NE(said.find("Signal name(s):\n\n100.0 % of total simulated time displayed.\n"
                        "\nPick position inside Timing Diagram where you want to add new signal(s),\n"
                        "or select new command!\n"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Mean time: 100.50    +/- : 0.51   (St.dev: 0.25)\n"), std::string::npos) << said;
    EXPECT_NE(said.find("\n      The transition 0 -> 1  at U2 pin Y signal Y                Time: 170.3 ns\n"
                        "caused by transition 1 -> 0  at U1 pin Y signal N1               Time: 160.5 ns\n"
                        "caused by transition 0 -> 1  from stimuli signal B               Time: 150.0 ns\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(s.read("demo.tx"),
              "DEFAULT VALUES 1\n0.000000 1000.000000 0.000000 1000.000000 0.000000 1000.000000 1 942 5\n0 A\n0 Y\n");

    // The waveforms: A low (y 2760) until 100.5 ns (x 707), then high (2840); Y low (2600)
    // until 170.8 ns (x 964), then high (2680).
    std::vector<uint8_t> rgb = testutil::read_png_rgb(s.dir.file("diagram.png"));
    ASSERT_EQ(rgb.size(), 1024u * 768 * 3);
    auto lit = [&rgb](double x, double y) {
        for (long dy = -1; dy <= 1; ++dy)
            for (long dx = -1; dx <= 1; ++dx)
                if (testutil::screen_rgb(rgb, static_cast<int>(px(x) + dx), static_cast<int>(py(y) + dy))[0] > 128)
                    return true;
        return false;
    };
    struct Point {
        double x, y;
        bool lit;
    };
    const Point points[] = {
        {500, 2760, true},  {500, 2840, false},  {2000, 2840, true},  {2000, 2760, false},
        {707.3, 2800, true},                                                 // A's rising edge
        {800, 2600, true},  {800, 2680, false},  {2000, 2680, true},  {2000, 2600, false},
        {964.3, 2640, true},                                                 // Y's rising edge
        {2000, 2920, true}, {2000, 942, true},   {2000, 1500, false},        // the frame, empty rows
    };
    for (const Point& p : points) EXPECT_EQ(lit(p.x, p.y), p.lit) << p.x << " " << p.y;
}

// Zoom to a typed window, export the shown signals, save the diagram, store and read
// testpoints; Pan and Diagram bottom in a second run that reads the defaults back.
TEST_F(SimresultProgram, ZoomExportSaveAndTestpointFiles) {
    s.write("more.tp", "TESTPOINTS\r\n0 U1.Y\r\n0 NOPE\r\n0 A\r\n");
    auto r = run("type demo\ntype\n" + kSelectSignals + kInsertSignal + "type a, y\n" + kEditScreen + kZoom +
                 pick(2000, 700) + "type x\ntype 1,1\ntype 500, 100\n" + kSpecial + kSaveDiagram + "type Diag.PIC\n" +
                 kMakeStimuli + "type  Out.X \n" + kStoreTestpoint + "type tp.lst\n" + kReadTestpoint +
                 "type more.tp\n" + kQuit);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::string said = dialogue();
    EXPECT_NE(said.find("Time window (Start time, Stop time) = \n\nIllegal start or stop time\n"
                        "Time window (Start time, Stop time) = \n\nNot a zero window, please\n"
                        "Time window (Start time, Stop time) = \n"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("\nFile name = \n\nProducing: diag.pic (OK)\n"), std::string::npos) << said;
    EXPECT_NE(said.find("Stimuli file = \n\nProducing out.sti (OK)\n"), std::string::npos) << said;
    EXPECT_NE(said.find("Testpoint file = \n\nProducing tp.lst (OK)\n"), std::string::npos) << said;
    EXPECT_NE(said.find("Testpoint file = \nNOPE not found\nA is already a testpoint\n"), std::string::npos) << said;
    // 100 .. 500 ns: A is low at the start (its fall at 0.5 ns) and rises at 100.5; Y is low
    // (its fall at 19.5) and rises at 170.8.
    EXPECT_EQ(s.read("out.sti"),
              "/* LAST ACCESS: 1991-10-08,13:53:39       Kelvaroun 1.1\r\nCVT\r\n/*\r\n/*\r\n/*\r\n"
              "/* 1 = A\r\n/* 2 = Y\r\n/*         00\r\n/* Time    12\r\n\r\n"
              "      101: 10\r\n      171: 11\r\nCVT END\r\n");
    EXPECT_EQ(s.read("tp.lst"), "TESTPOINTS\n0 A\n0 Y\n");
    EXPECT_EQ(s.read("demo.tx"),
              "DEFAULT VALUES 1\n100.000000 500.000000 0.000000 1000.000000 100.000000 500.000000 1 942 5\n"
              "0 A\n0 Y\n0 U1.Y\n");
    // The picture: the header of the picture file, the plotter's record, then the screen in
    // normalised coordinates (screen units / 4095): the texts beside the strip, the overview
    // axis, the title, and each row's name and waveform (A low to 100.5 ns, its edge, high).
    std::vector<std::string> pic = text_split_lines(s.read("diag.pic"));
    ASSERT_GE(pic.size(), 12u);
    pic[0].replace(pic[0].size() - 19, 19, "<date>");
    const std::vector<std::string> head = {
        "GKSM TALVEK-GKS 3.2 <date>",
        "GKSM 72 0.000000 1.000000 0.000000 1.000000",
        "GKSM 61 0 1 0 1",
        "GKSM 500 A4 292 198 1.0 0.75",
        "GKSM 61 0 1 0 1",
        "GKSM 61 0 1 0 1",
        "GKSM 30 1 1",
        // Size factor 1.33 of the character height 40: the height, the glyph's width, and the
        // spacing that makes 24 units a character.
        "GKSM 34 0.000000 " + ndc(40 * 1.33) + " " + ndc(40 * 1.33 * FONT_WIDTH_RATIO) + " 0.000000",
        "GKSM 32 " + ndc(24 * 1.33 - 40 * 1.33 * FONT_WIDTH_RATIO),
    };
    for (size_t k = 0; k < head.size(); ++k) EXPECT_EQ(pic[k], head[k]) << k;
    auto line = [](double x1, double y1, double x2, double y2) {
        return "GKSM 11 2 " + ndc(x1) + " " + ndc(y1) + " " + ndc(x2) + " " + ndc(y2);
    };
    const double x_rise = 340 + (100.5 - 100) * 3655.0 / 400;
    const std::vector<std::string> in_order = {
        "GKSM 13 " + ndc(5) + " " + ndc(300) + " 9 Simulated",
        "GKSM 13 " + ndc(5) + " " + ndc(234) + " 5 time:",
        line(340, 300, 3995, 300),
        "GKSM 13 " + ndc(1487) + " " + ndc(2965) + " 24 Timing diagram for: demo",
        "GKSM 13 " + ndc(340) + " " + ndc(2965) + " 3 100",
        "GKSM 13 " + ndc(340 - 2 * 24 * 1.33) + " " + ndc(2760) + " 1 A",
        line(340, 2760, x_rise, 2760),
        line(x_rise, 2760, x_rise, 2840),
        line(x_rise, 2840, 3995, 2840),
        "GKSM 13 " + ndc(340 - 2 * 24 * 1.33) + " " + ndc(2600) + " 1 Y",
    };
    size_t at = 0;
    for (const std::string& want : in_order) {
        size_t k = at;
        while (k < pic.size() && pic[k] != want) ++k;
        EXPECT_LT(k, pic.size()) << want;
        if (k < pic.size()) at = k + 1;
    }
    EXPECT_EQ(pic.back(), "GKSM 0");

    // Pan to 800 ns keeps the width of 400 and ends at the span; the bottom picked at pixel
    // row 300 (y 1201.3) leaves (1201 / 4095 - 0.15) / 0.0200244 = 7.2 dialogue lines, 7.
    r = run("type demo\ntype\n" + kEditScreen + kPan + pick(340 + 800 * 3.655, 1000) + pick(340 + 800 * 3.655, 300) +
            kDiagramBottom + pick(2000, 1200) + kQuit);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(s.read("demo.tx"),
              "DEFAULT VALUES 1\n600.000000 1000.000000 0.000000 1000.000000 600.000000 1000.000000 1 1201 7\n"
              "0 A\n0 Y\n0 U1.Y\n");
}

// A picture that cannot be written whole leaves the file it was to supersede as it was, and no
// file at all under a new name, with nothing left beside them; the dialogue and the error log
// say so, naming the file asked for. The session's earlier writes (its dialogue log) are
// counted first, so that the failing writes are the picture's first, second, a middle and
// its last (a new name asks one question less: its cases stay clear of the ends).
TEST_F(SimresultProgram, APictureNotWrittenWholeLeavesTheOldFileAsItWas) {
    const std::string old = "an earlier picture\r\n";
    auto session = [](const std::string& name, bool existing) {
        return "type demo\ntype\n" + kSpecial + kSaveDiagram + "type " + name + "\n" + (existing ? "type y\n" : "") +
               kQuit;
    };
    auto failing = [&](int n, const std::string& name, bool existing) {
        s.remove("cae.err");
        s.remove("dialogue.log");
        s.remove("fresh.pic");
        s.write("diag.pic", old);
        return run(session(name, existing), {}, {{"CAE_WRITE_FAIL_AFTER", std::to_string(n)}});
    };
    auto picture_failed = [&]() { return dialogue().find("\nCan't write diag.pic") != std::string::npos; };
    // A clean run leaves every file a run makes, and the whole picture.
    ASSERT_EQ(run(session("diag.pic", true)).exit_code, 0);
    const std::string whole = s.read("diag.pic");
    ASSERT_GT(whole.size(), 1000u);
    // The first write of the picture, then its last.
    int first = 1;
    while (first < 40 && (failing(first, "diag.pic", true), !picture_failed())) ++first;
    ASSERT_LT(first, 40) << dialogue();
    int last = first;  // the picture fails at last and not at high
    int high = first + 2000;
    while (high - last > 1) {
        int mid = (last + high) / 2;
        failing(mid, "diag.pic", true);
        (picture_failed() ? last : high) = mid;
    }
    ASSERT_GT(last, first + 10);
    const std::vector<std::string> before = testutil::directory_names(s.dir.path());
    const struct {
        int failing_write;
        const char* name;
        bool existing;
    } cases[] = {
        {first, "diag.pic", true},     {first + 1, "diag.pic", true}, {(first + last) / 2, "diag.pic", true},
        {last, "diag.pic", true},      {first, "fresh.pic", false},   {(first + last) / 2, "fresh.pic", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", failing write " + std::to_string(c.failing_write));
        auto r = failing(c.failing_write, c.name, c.existing);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_NE(r.err.find("injected write failure"), std::string::npos) << r.err;
        const std::string name = c.name;
        EXPECT_NE(dialogue().find("\nProducing: " + name + "\nCXE006 - Can't write complete record for " + name +
                                  "\n\nCan't write " + name),
                  std::string::npos)
            << dialogue();
        EXPECT_EQ(dialogue().find("(OK)"), std::string::npos) << dialogue();
        EXPECT_NE(s.read("cae.err").find(std::string("CXE006 - Can't write complete record for ") + c.name + "\r\n"),
                  std::string::npos)
            << s.read("cae.err");
        EXPECT_TRUE(s.read("diag.pic") == old) << s.read("diag.pic").substr(0, 80);
        EXPECT_FALSE(exists("fresh.pic"));
        std::vector<std::string> after = testutil::directory_names(s.dir.path());
        after.erase(std::remove(after.begin(), after.end(), "cae.err"), after.end());
        EXPECT_EQ(after, before);
    }
    // A write failing past the picture (the dialogue log's) leaves it superseded whole.
    failing(last + 1, "diag.pic", true);
    EXPECT_EQ(dialogue().find("Can't write"), std::string::npos) << dialogue();
    EXPECT_TRUE(s.read("diag.pic") == whole);
}

// A picture superseding a named pipe goes into the pipe, to whoever reads it, and the pipe
// stays a pipe: only a regular file is replaced by a new one. The test holds both ends open
// so that the program neither waits for a reader nor leaves one waiting (the picture fits the
// pipe's buffer).
TEST_F(SimresultProgram, APictureIntoANamedPipeReachesItsReader) {
    auto session = [](const std::string& name) {
        return "type demo\ntype\n" + kSpecial + kSaveDiagram + "type " + name + "\ntype y\n" + kQuit;
    };
    s.write("diag.pic", "an earlier picture\r\n");
    ASSERT_EQ(run(session("diag.pic")).exit_code, 0);
    const std::string whole = s.read("diag.pic");
    ASSERT_GT(whole.size(), 1000u);
    const std::string pipe = s.dir.file("pipe.pic");
    testutil::RunResult r;
    const std::string received = testutil::through_named_pipe(pipe, [&] { r = run(session("pipe.pic")); });
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(dialogue().find("\npipe.pic already exists. Supersede it?\n\nProducing: pipe.pic (OK)\n"), std::string::npos)
        << dialogue();
    EXPECT_TRUE(received == whole) << received.size() << " bytes";
    struct stat st {};
    ASSERT_EQ(::lstat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A name that an old file cannot give up (a directory holds it) is refused as soon as the
// supersede is answered, before anything is produced, and what holds the name stays.
TEST_F(SimresultProgram, ASupersedeThatCannotMakeRoomIsToldBeforeProducing) {
    ASSERT_TRUE(std::filesystem::create_directory(s.dir.file("diag.pic")));
    s.write("diag.pic/inside.txt", "kept");
    auto r = run("type demo\ntype\n" + kSpecial + kSaveDiagram + "type diag.pic\ntype y\n" + kQuit);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(dialogue().find("\ndiag.pic already exists. Supersede it?\n\nCan't delete the old diag.pic"),
              std::string::npos)
        << dialogue();
    EXPECT_EQ(dialogue().find("Producing:"), std::string::npos) << dialogue();
    EXPECT_EQ(s.read("diag.pic/inside.txt"), "kept");
    EXPECT_EQ(testutil::directory_names(s.dir.file("diag.pic")), (std::vector<std::string>{"inside.txt"}));
}

// The design's testpoint file is read at the start; a row deleted by a pick in the diagram
// comes back when the first pick of a command is cancelled (ESC), which reads the file again.
TEST_F(SimresultProgram, ACancelledFirstPickReadsTheDesignsTestpointsAgain) {
    s.write("demo.ntp", "TESTPOINTS\r\n0 A\r\n");
    auto r = run("type demo\ntype\n" + kSelectSignals + item(3100) + pick(2000, 2800) + kLogicTiming + kShowTime +
                 "key ESC\n" + kQuit);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(s.read("demo.tx"),
              "DEFAULT VALUES 1\n0.000000 1000.000000 0.000000 1000.000000 0.000000 1000.000000 1 942 5\n0 A\n");
    r = run("type demo\ntype\n" + kSelectSignals + item(3100) + pick(2000, 2800) + kQuit);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(s.read("demo.tx"),
              "DEFAULT VALUES 1\n0.000000 1000.000000 0.000000 1000.000000 0.000000 1000.000000 1 942 5\n");
}

// The first command item after start-up moves the diagram's lower edge to 942 and gives
// the dialogue window 5 lines: the screen shows the new layout at once, as Redraw screen
// draws it, whatever the command does next.
TEST_F(SimresultProgram, TheFirstCommandShowsTheNewLayoutAtOnce) {
    s.write("demo.ntp", "TESTPOINTS\r\n0 A\r\n0 Y\r\n");
    struct Case {
        const char* what;
        std::string command;
    };
    const Case cases[] = {
        {"Pan, waiting for its pick", kEditScreen + kPan},
        {"Store testpoint, ended by an empty name", kSpecial + kStoreTestpoint + "type\n"},
        {"Insert bus, ended by an empty name", kSelectSignals + kInsertBus + pick(2000, 2800) + "type\n"},
    };
    for (const Case& c : cases) {
        auto r = run("type demo\ntype\n" + c.command + kEditScreen + "snap command.png\n" + kRedrawScreen +
                     "snap redrawn.png\n");
        ASSERT_EQ(r.exit_code, 3) << c.what << r.err;
        std::vector<uint8_t> command = testutil::read_png_rgb(s.dir.file("command.png"));
        std::vector<uint8_t> redrawn = testutil::read_png_rgb(s.dir.file("redrawn.png"));
        testutil::ScreenDiff d = testutil::screen_diff(command, redrawn, {0, static_cast<int>(py(942)) + 1, 1023, 767});
        EXPECT_EQ(d.count, 0) << c.what << ": first difference at " << d.x << ", " << d.y;
    }
}

// Time margin refuses a margin that is no number and ends on an empty one.
TEST_F(SimresultProgram, TimeMarginRefusals) {
    const std::string two = pick(340 + 100.5 * 3.655, 2800) + pick(340 + 170.8 * 3.655, 2640);
    auto r = run("type demo\ntype\n" + kSelectSignals + kInsertSignal + "type a, y\n" + kCalculations + kTimeMargin +
                 two + "type 1x\n" + two + "type\n" + kQuit);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::string said = dialogue();
    EXPECT_NE(said.find("Time margin = \n\nIllegal time interval.\nTime margin = \n"
                        "No action......select new command.\n"),
              std::string::npos)
        << said;
}

// Insert bus asks the width again while it is no whole number or not 1 to the network's
// signals (the demo's four), and ends on an empty answer.
TEST_F(SimresultProgram, BusWidthRefusals) {
    auto r = run("type demo\ntype\n" + kSelectSignals + kInsertBus + pick(2000, 2800) +
                 "type B\ntype 1x\ntype 2.0\ntype 0\ntype 5\ntype 99999999999999999999\ntype\n" + kQuit);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::string said = dialogue();
    EXPECT_NE(said.find("Bus width (bits): \nIt must be an integer!\nBus width (bits): \nIt must be an integer!\n"
                        "Bus width (bits): \nA bus has 1 to 4 bits!\nBus width (bits): \nA bus has 1 to 4 bits!\n"
                        "Bus width (bits): \nA bus has 1 to 4 bits!\n"
                        "Bus width (bits): \nNo action......select new command.\n"),
              std::string::npos)
        << said;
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

// A '?' typed while a command waits for a pick shows the help topic TIMTRA; its title
// stands where the screen of the analysis has nothing.
TEST_F(SimresultProgram, AQuestionMarkAtAPickShowsTheDiagramsHelp) {
    auto r = run("type demo\ntype\n" + kLogicTiming + kShowTime + "key ?\nsnap help.png\nkey N\n" + kQuit);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(exists("cae.err")) << s.read("cae.err");
    std::vector<uint8_t> help = testutil::read_png_rgb(s.dir.file("help.png"));
    ASSERT_EQ(help.size(), 1024u * 768 * 3);
    int n = 0;
    for (int y = 691; y < 725; ++y)
        for (int x = 300; x < 700; ++x) n += testutil::screen_rgb(help, x, y)[0] > 128;
    EXPECT_GT(n, 100);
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
// the statistics are typed into the window, then QUIT is clicked. Each input goes once the
// program asks for it (its dialogue transcript shows the prompt, its loop log the command
// loop); the window's title names the program, and the design once its result is loaded.
TEST_F(SimresultProgram, InAWindowUnderXvfbTheResultLoadsAndAClickOnQuitEndsIt) {
    if (!ras_have_sdl()) GTEST_SKIP() << "built without SDL2: no window driver to try";
    if (!file_exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    if (!file_exists("/usr/bin/xdotool")) GTEST_SKIP() << "xdotool is not installed: nothing can type or click in the window";
    s.write("window.sh",
            ". \"" + testutil::window_test_library() + "\"\n\"$1\" & pid=$!\n"
            "wait_window '^simresult'\n"
            "wait_text dialogue.log 'Design file (or QUIT to abort)'\n"
            "xdotool getwindowname \"$win\" > title-asking.txt\n"
            "xdotool mousemove --window \"$win\" 20 20\n"
            "typed demo\npress Return\n"
            "wait_text dialogue.log 'Press ENTER to continue'\n"
            "press Return\n"
            "wait_lines loop.log 1\n"
            "xdotool getwindowname \"$win\" > title-loaded.txt\n"
            "click " + std::to_string(px(450)) + " " + std::to_string(py(85)) + "\n"
            "wait_end\n");
    testutil::RunOptions o;
    o.cwd = s.dir.path();
    // The X libraries under SDL keep a few blocks to the end: not ours to check.
    o.env = {{"FG_DISPLAY", "sdl"},
             {"CAE_CLOCK", testutil::kFixedClock},
             {"ASAN_OPTIONS", "detect_leaks=0"},
             {"CAE_DIALOGUE_LOG", s.dir.file("dialogue.log")},
             {"CAE_LOOP_LOG", s.dir.file("loop.log")}};
    o.unset_env = {"CAE_INPUT"};
    o.timeout_seconds = 600;
    auto r = testutil::run_program(testutil::xvfb_run(),
                                   {"-a", "/bin/sh", s.dir.file("window.sh"), testutil::bin_dir() + "/simresult"}, o);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.err.find("headless"), std::string::npos) << r.err;
    EXPECT_NE(dialogue().find(kTextStatistics), std::string::npos) << dialogue();
    EXPECT_EQ(s.read("title-asking.txt"), "simresult\n");
    EXPECT_EQ(s.read("title-loaded.txt"), "simresult - demo\n");
    EXPECT_EQ(s.read("def1.tmp"), "%DESIGN\r\ndemo\r\n%&\r\n");
    EXPECT_EQ(s.read("demo.tx"), kFreshDefaults);
}

}  // namespace
