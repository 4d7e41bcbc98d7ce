// The simcontrol program run headless from input scripts on the demo design: the form
// filled by picks and typed answers, RUN with every file compared with hand-worked bytes,
// refusals, hand-over, help, QUIT, and the road through the launcher.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/endian.h"
#include "base/text.h"
#include "design.h"
#include "platform/raster/raster.h"
#include "example.h"
#include "simulation/common/sif_codec.h"
#include "simulation/simcontrol/scform.h"
#include "testutil/testutil.h"

namespace fs = std::filesystem;
using testutil::file_exists;
using testutil::read_file;
using testutil::write_file;

namespace {

// A world point of the form as a device pixel: the form's 3200 x 2400 units fill the
// 1024 x 768 screen (NDC x * 1023, y * 767 / 0.75).
std::string at(double x, double y) {
    return std::to_string(std::lround(x * 1023.0 / 3200.0)) + " " + std::to_string(std::lround(y * 767.0 / 2400.0));
}
// A pick in the middle of a field's box, or at x on its row.
std::string pick(int item) {
    const float* b = sc_field_layout(item).box;
    return "pick " + at((b[0] + b[2]) / 2, (b[1] + b[3]) / 2) + "\n";
}
std::string pick_at_x(int item, double x) {
    const float* b = sc_field_layout(item).box;
    return "pick " + at(x, (b[1] + b[3]) / 2) + "\n";
}
std::string help(int item) {
    const ScFieldLayout& l = sc_field_layout(item);
    return "pick " + at(l.strip_x + 10, l.strip_y + 20) + "\n";
}
std::string answer(int item, const std::string& text) { return pick(item) + "type " + text + "\n"; }

const char* const kLocalNames =
    "%LOGICAL NAMES\r\ncad cadmenu\r\n%PROGRAMS\r\ncadmenu M\r\nsimcontrol E\r\nsimulator B\r\n%&\r\n";
const char* const kResults[] = {"demo.mes", "demo.sta", "demo.log", "demo.sir", "demo.que", "demo.rpt"};

std::string lines(const std::vector<std::string>& l) {
    std::string out;
    for (const std::string& s : l) out += s + "\n";
    return out;
}

class ScProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ndesign::start();
        ASSERT_EQ(ndesign::demo_design(), 1);
        ndesign::finish();
        write_file(dir.file("cae.lgn"), kLocalNames);
    }
    testutil::RunResult run(const std::string& script, const std::string& program = "simcontrol",
                            const std::vector<std::string>& args = {}) {
        write_file(dir.file("script.txt"), script);
        testutil::RunOptions o;
        o.cwd = dir.path();
        o.env["CAE_CLOCK"] = testutil::kFixedClock;
        o.env["FG_DISPLAY"] = "headless";
        o.env["CAE_INPUT"] = dir.file("script.txt");
        o.env["CAE_DIALOGUE_LOG"] = dir.file("dialogue.log");
        std::vector<std::string> a = args;
        if (program == "cae") a.insert(a.begin(), "simcontrol");
        return testutil::run_program(program, a, o);
    }
    bool exists(const std::string& name) const { return file_exists(dir.file(name)); }
    std::string file(const std::string& name) const { return read_file(dir.file(name)); }
    std::string dialogue() const { return exists("dialogue.log") ? file("dialogue.log") : std::string(); }
    testutil::TempDir dir{true};
};

TEST_F(ScProgramTest, AFilledFormRunsWithFilesWorkedOutByHand) {
    for (const char* r : kResults) write_file(dir.file(r), "old\r\n");
    std::string script = answer(SC_DESIGN, "demo.lib") + answer(SC_SIM_TIME, "2500") + answer(SC_QUALITY, "95") +
                         answer(SC_QUEUE, "120") + pick(SC_RACE) + pick(SC_CHIP) + pick(SC_NOTES) +
                         answer(SC_X_LIMIT, "-5") + pick(SC_COMPRESSED) + pick_at_x(SC_TEMPERATURE, 2150) +
                         pick_at_x(SC_SUPPLY, 1580) + answer(SC_WIRE, "10") + pick(SC_RUN);
    auto r = run(script);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(exists("cae.err")) << file("cae.err");

    std::string sys = file("demo.sys");
    ASSERT_EQ(sys.size(), 164u);
    EXPECT_EQ(sys.substr(0, 8), std::string(screxample::kSysTime, 8));
    EXPECT_NEAR(le_get_double(reinterpret_cast<const unsigned char*>(sys.data()) + 8), screxample::kQuantile, 2e-5);
    EXPECT_EQ(sys.substr(16, 8), std::string(screxample::kSysWire, 8));
    EXPECT_EQ(sys.substr(24), screxample::sys_tail());
    EXPECT_EQ(file("demo.ex"), screxample::ex_text());

    EXPECT_EQ(file("NXTPRG2.BAT"), "ECHO OFF\r\nsimulator demo NO\r\nECHO OFF\r\ncadmenu\r\n");
    EXPECT_EQ(file("def1.tmp"), "%DESIGN\r\ndemo\r\n%&\r\n");
    for (const char* res : kResults) EXPECT_FALSE(exists(res)) << res;
    EXPECT_TRUE(file("demo.xr").rfind("LAST ACCESS: 1991-10-08,13:53:39", 0) == 0);
}

TEST_F(ScProgramTest, RefusedAnswersKeepTheValuesBefore) {
    std::string script = answer(SC_DESIGN, "a b") + answer(SC_DESIGN, "../demo") + answer(SC_DESIGN, "demo") +
                         answer(SC_DESIGN, std::string(47, 'x')) + answer(SC_SIM_TIME, "700") +
                         answer(SC_SIM_TIME, "-5") + answer(SC_SIM_TIME, "7.5") + answer(SC_QUALITY, "101") +
                         answer(SC_QUALITY, "-1") + answer(SC_QUEUE, "0") + answer(SC_QUEUE, "32768") +
                         answer(SC_QUEUE, "") + answer(SC_X_LIMIT, "x") + answer(SC_WIRE, "-3") + pick(SC_RUN);
    auto r = run(script);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> l = text_split_lines(file("demo.ex"));
    ASSERT_EQ(l.size(), 62u);
    EXPECT_EQ(l[2], "DEMO");
    EXPECT_EQ(l[3], "700 ns");
    EXPECT_EQ(l[4], "98 %");
    EXPECT_EQ(l[15], "50");
    EXPECT_EQ(l[22], "<unspec>");
    EXPECT_EQ(l[28], "<unspec>");
    EXPECT_EQ(l[50], "50");
    EXPECT_EQ(file("NXTPRG2.BAT"), "ECHO OFF\r\nsimulator demo YES\r\nECHO OFF\r\ncadmenu\r\n");
}

TEST_F(ScProgramTest, AnOldResultThatCannotBeDeletedGivesTVK220AndNoBatchFile) {
    fs::create_directory(dir.file("demo.sir"));
    write_file(dir.file("demo.rpt"), "old\r\n");
    auto r = run(answer(SC_DESIGN, "demo") + answer(SC_SIM_TIME, "100") + pick(SC_RUN));
    EXPECT_EQ(r.exit_code, 3) << r.err;   // still in the form when the script ends
    // The log's lines: the date-time, then the message with its own line feeds, then its end.
    EXPECT_EQ(file("cae.err"),
              "1991-10-08,13:53:39\r\n\r\nTVK220 The old file demo.sir could not be deleted!\r\n\r\n");
    EXPECT_FALSE(exists("NXTPRG2.BAT"));
    EXPECT_TRUE(exists("demo.sys"));
    EXPECT_TRUE(exists("demo.rpt"));
}

TEST_F(ScProgramTest, TheHandedOverDesignComesWithItsDefaults) {
    write_file(dir.file("def1.tmp"), "%DESIGN\r\ndemo\r\n%&\r\n");
    std::vector<std::string> ex(62);
    ex[0] = "DEFAULT VALUES 1";
    ex[37] = "900";
    ex[38] = "90";
    ex[49] = "300";
    ex[50] = "77";
    for (size_t i = 51; i < 62; ++i) ex[i] = "0";
    write_file(dir.file("demo.ex"), lines(ex));
    auto r = run(pick(SC_RUN));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string sys = file("demo.sys");
    ASSERT_EQ(sys.size(), 164u);
    const auto* p = reinterpret_cast<const unsigned char*>(sys.data());
    EXPECT_EQ(le_get_double(p), 900.0);
    EXPECT_NEAR(le_get_double(p + 8), 1.2815516, 2e-5);
    EXPECT_EQ(le_get16(p + 32), 77);
    EXPECT_EQ(file("NXTPRG2.BAT"), "ECHO OFF\r\nsimulator demo YES\r\nECHO OFF\r\ncadmenu\r\n");
}

TEST_F(ScProgramTest, AHandedOverNameOutsideTheRuleIsRefused) {
    write_file(dir.file("def1.tmp"), "%DESIGN\r\n../demo\r\n%&\r\n");
    auto r = run(answer(SC_SIM_TIME, "100") + pick(SC_RUN));
    EXPECT_EQ(r.exit_code, 3) << r.err;
    for (const char* f : {"demo.sys", "demo.xr", "NXTPRG2.BAT", "demo.ex"}) EXPECT_FALSE(exists(f)) << f;
    EXPECT_EQ(file("def1.tmp"), "%DESIGN\r\n../demo\r\n%&\r\n");
}

TEST_F(ScProgramTest, QuitHandsTheDesignOnWithoutKeepingTheForm) {
    auto r = run(answer(SC_DESIGN, "demo") + answer(SC_SIM_TIME, "100") + pick(SC_QUIT));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(file("def1.tmp"), "%DESIGN\r\nDEMO\r\n%&\r\n");
    // The main menu program is next: no batch file for it, and no defaults saved.
    for (const char* f : {"NXTPRG.BAT", "NXTPRG2.BAT", "demo.ex", "demo.sys"}) EXPECT_FALSE(exists(f)) << f;
}

TEST_F(ScProgramTest, HelpPagesComeOneByOneAndTheFormTakesThePicksAgain) {
    // Design's help has two pages: YES shows the second, YES after the last ends; the
    // one page of QUIT's help ends with NO. Then the form is filled and run.
    std::string script = help(SC_DESIGN) + "key Y\nkey Y\n" + help(SC_QUIT) + "key N\n" + answer(SC_DESIGN, "demo") +
                         answer(SC_SIM_TIME, "100") + pick(SC_RUN);
    auto r = run(script);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(exists("cae.err")) << file("cae.err");
    EXPECT_TRUE(exists("NXTPRG2.BAT"));
}

TEST_F(ScProgramTest, AMissingHelpPageIsLogged) {
    write_file(dir.file("cae.lgn"), std::string(kLocalNames).insert(16, "simcontrol_doc nohelp/\r\n"));
    auto r = run(help(SC_WIRE) + answer(SC_DESIGN, "demo") + answer(SC_SIM_TIME, "100") + pick(SC_RUN));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(file("cae.err"), "1991-10-08,13:53:39\r\n\r\nCan't open nohelp/exe27.p1\r\n");
}

// The compile goes on past a missing parameter file, to report every fault, but the run
// cannot start: it ends with a line that says so instead of stopping without a word.
TEST_F(ScProgramTest, AMissingParameterFileEndsTheRunWithItsReason) {
    fs::remove(dir.file("demo.par"));
    auto r = run(answer(SC_DESIGN, "demo") + answer(SC_SIM_TIME, "100") + pick(SC_RUN));
    EXPECT_EQ(r.exit_code, 3) << r.err;   // still in the form when the script ends
    std::string said = dialogue();
    size_t missing = said.find("\nTVK230  Can't find DEMO.par");
    size_t prepared = said.find("\nPreparing simulator input (OK)\n");
    size_t closing = said.find("\nSimulation not started: DEMO.par is missing.\n");
    ASSERT_NE(missing, std::string::npos) << said;
    ASSERT_NE(prepared, std::string::npos) << said;
    ASSERT_NE(closing, std::string::npos) << said;
    EXPECT_LT(missing, prepared);
    EXPECT_LT(prepared, closing);
    for (const char* f : {"demo.sys", "NXTPRG2.BAT", "demo.ex"}) EXPECT_FALSE(exists(f)) << f;
    EXPECT_EQ(file("cae.err"), "1991-10-08,13:53:39\r\n\r\nTVK230  Can't find DEMO.par\r\n");
}

// A message that comes while a progress line is open starts on a line of its own; its text
// and the error log stay as they are. Shown (fatal) and logged messages alike.
TEST_F(ScProgramTest, AMessageAfterAnOpenProgressLineStartsOnANewLine) {
    // The stimuli connection count is no number: TVK208 after "Preparing simulator input".
    write_file(dir.file("demo.et"), "1991-10-08,13:50:00\n%STIMULI DATA\nSTIMULI STIMULI 0 2 0 100 0.001 1 1\n"
                                    "%STIMULI CONNECTIONS\nx 2\n");
    auto r = run(answer(SC_DESIGN, "demo") + answer(SC_SIM_TIME, "100") + pick(SC_RUN));
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_NE(dialogue().find("\nPreparing simulator input\nTVK208 Error in demo.et. Bad stimuli connection count "
                              "or entry.\n"),
              std::string::npos)
        << dialogue();
    EXPECT_FALSE(exists("NXTPRG2.BAT"));

    // A pin that the simulator's model cannot number: TVK228 is logged while the network
    // file is written, after "Preparing simulator input"; the design has no parameter file
    // either, which is what the closing line names.
    fs::remove(dir.file("dialogue.log"));
    ndesign::start();
    CompType* odd = ndesign::own_type("ODD", {{-1, "A"}, {2, "Y"}}, false);
    odd->pin_texts[1] = "TTL";
    odd->parts[0]->pins[0]->value = 1;
    Level* root = sdb_state().root_level;
    Component* u1 = ndesign::add(root, odd, "U1");
    ndesign::net(root, "IN", {{u1, 1, -1}});
    ndesign::net(root, "OUT", {{u1, 1, 2}});
    ASSERT_EQ(ndesign::save("odd"), 1);
    ndesign::stimuli("odd", {{1, "IN"}});
    ndesign::finish();
    fs::remove(dir.file("cae.err"));
    auto odd_run = run(answer(SC_DESIGN, "odd") + answer(SC_SIM_TIME, "100") + pick(SC_RUN));
    EXPECT_EQ(odd_run.exit_code, 3) << odd_run.err;
    std::string said = dialogue();
    EXPECT_NE(said.find("\nPreparing simulator input\nTVK228 Model index = 0 for ODD. Can't simulate it."),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("\nSimulation not started: ODD.par is missing.\n"), std::string::npos) << said;
    EXPECT_EQ(file("cae.err"),
              "1991-10-08,13:53:39\r\n\r\nTVK230  Can't find ODD.par\r\n"
              "1991-10-08,13:53:39\r\nTVK228 Model index = 0 for ODD. Can't simulate it.\r\n");
    EXPECT_FALSE(exists("NXTPRG2.BAT"));
}

// The instance names the hand-over file "def<instance>.tmp": one that could name a path
// (folders "def.." and "defsub" exist, so "../x" would reach a file beside the working
// directory's parent) is refused at once with exit code 1, and nothing is written.
TEST_F(ScProgramTest, AnInstanceOutsideTheRuleIsRefusedBeforeAnythingIsWritten) {
    for (const char* folder : {"def..", "defsub"}) fs::create_directory(dir.file(folder));
    for (const char* bad : {"../../x", "../x", "sub/2", "123456789", "a.b"}) {
        auto r = run(answer(SC_DESIGN, "demo") + pick(SC_QUIT), "simcontrol", {"device.ini", bad});
        EXPECT_EQ(r.exit_code, 1) << bad;
        EXPECT_NE(r.err.find("Illegal instance"), std::string::npos) << bad << ": " << r.err;
        EXPECT_EQ(dialogue(), "") << bad;
    }
    for (const char* written : {"def1.tmp", "x.tmp", "def../x.tmp", "defsub/2.tmp", "defa.b.tmp"})
        EXPECT_FALSE(exists(written)) << written;
    auto good = run(answer(SC_DESIGN, "demo") + pick(SC_QUIT), "simcontrol", {"device.ini", "Run-2_b"});
    EXPECT_EQ(good.exit_code, 0) << good.err;
    EXPECT_EQ(file("defRun-2_b.tmp"), "%DESIGN\r\nDEMO\r\n%&\r\n");
}

TEST_F(ScProgramTest, AMissingDeviceFileEndsTheProgram) {
    auto r = run("", "simcontrol", {"nodevice.ini"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("TVK223 Can't find the initialization file, nodevice.ini."), std::string::npos) << r.out;
}

TEST_F(ScProgramTest, TheLauncherRunsTheBatchFileThatStartsTheSimulator) {
    // Stimuli for A and B: A rises at 20, so the NAND's output N1 falls and Y rises.
    SifWriter w;
    ASSERT_TRUE(sif_compile_stimuli(&w, "demo.sif",
                                    {{"A", 0.5f, {{0, 0.0f, 0.5f}, {1, 20.0f, 0.5f}}}, {"B", 0.5f, {{1, 0.0f, 0.5f}}}},
                                    1000.0f));
    write_file(dir.file("demo.sif"), std::string(w.bytes.begin(), w.bytes.end()));
    auto r = run(answer(SC_DESIGN, "demo") + answer(SC_SIM_TIME, "100") + pick(SC_RUN), "cae");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(exists("NXTPRG2.BAT"));   // the launcher took it
    // The simulator ran the design: it read the parameter block and deleted it, and left a
    // complete result of the form asked for and its statistics.
    EXPECT_FALSE(exists("demo.sys"));
    ASSERT_TRUE(exists("demo.sir")) << r.out << r.err;
    std::string sir = file("demo.sir");
    EXPECT_EQ(sir.rfind("Simulation done:     1991-10-08,13:53:39", 0), 0u) << r.out << r.err << file("cae.err") << file("demo.mes");
    EXPECT_EQ(sir[79], ' ');   // column 80 blank: the run is complete
    EXPECT_NE(file("demo.sta").find("Statistics about this simulation run\r\nNumber of IC = 2\r\n"
                                    "Number of connections = 4\r\nAll connections initiated.\r\n"),
              std::string::npos)
        << file("demo.sta");
}

// The simulator started through the batch file fails (its stimuli program is empty: a
// fatal stop): the launcher ends with its exit code, not with simcontrol's 0.
TEST_F(ScProgramTest, TheLauncherEndsWithTheCodeOfAFailingSimulator) {
    ASSERT_EQ(file("demo.sif"), "");
    auto r = run(answer(SC_DESIGN, "demo") + answer(SC_SIM_TIME, "100") + pick(SC_RUN), "cae");
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("Execution terminated due to call of error procedure"), std::string::npos) << r.out;
    EXPECT_FALSE(exists("NXTPRG2.BAT"));
}

// The same program in an SDL2 window on an X server of its own (Xvfb): it opens the
// window, titled with the program and the design of the hand-over file, draws the form and
// takes a real mouse click on RUN SIMULATOR, with the simulated time from the design's
// defaults file. The click goes once the form waits for it (its loop log has a line).
TEST_F(ScProgramTest, InAWindowUnderXvfbAClickOnRunStartsTheSimulation) {
    if (!ras_have_sdl()) GTEST_SKIP() << "built without SDL2: no window driver to try";
    if (!file_exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    if (!file_exists("/usr/bin/xdotool")) GTEST_SKIP() << "xdotool is not installed: nothing can click in the window";
    write_file(dir.file("def1.tmp"), "%DESIGN\r\ndemo\r\n%&\r\n");
    std::vector<std::string> ex(62);
    ex[0] = "DEFAULT VALUES 1";
    ex[37] = "100";
    write_file(dir.file("demo.ex"), lines(ex));
    // The field's centre in device pixels (origin lower left).
    const float* b = sc_field_layout(SC_RUN).box;
    long x = std::lround((b[0] + b[2]) / 2 * 1023.0 / 3200.0);
    long y = std::lround((b[1] + b[3]) / 2 * 767.0 / 2400.0);
    write_file(dir.file("window.sh"),
               ". \"" + testutil::window_test_library() + "\"\n\"$1\" & pid=$!\n"
               "wait_window '^simcontrol'\nwait_lines loop.log 1\n"
               "xdotool getwindowname \"$win\" > title.txt\n"
               "click " + std::to_string(x) + " " + std::to_string(y) + "\nwait_end\n");
    testutil::RunOptions o;
    o.cwd = dir.path();
    // The X libraries under SDL keep a few blocks to the end: not ours to check.
    o.env = {{"FG_DISPLAY", "sdl"},
             {"CAE_CLOCK", testutil::kFixedClock},
             {"ASAN_OPTIONS", "detect_leaks=0"},
             {"CAE_LOOP_LOG", dir.file("loop.log")}};
    o.unset_env = {"CAE_INPUT"};
    o.timeout_seconds = 600;
    auto r = testutil::run_program(testutil::xvfb_run(),
                                   {"-a", "/bin/sh", dir.file("window.sh"), testutil::bin_dir() + "/simcontrol"}, o);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.err.find("headless"), std::string::npos) << r.err;
    EXPECT_EQ(file("title.txt"), "simcontrol - demo\n");
    EXPECT_EQ(file("NXTPRG2.BAT"), "ECHO OFF\r\nsimulator demo YES\r\nECHO OFF\r\ncadmenu\r\n");
    std::string sys = file("demo.sys");
    ASSERT_EQ(sys.size(), 164u);
    EXPECT_EQ(le_get_double(reinterpret_cast<const unsigned char*>(sys.data())), 100.0);
}

}  // namespace
