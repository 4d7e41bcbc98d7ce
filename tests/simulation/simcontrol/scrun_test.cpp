// RUN SIMULATOR in-process on the demo design: the parameter block worked out by hand,
// the old results deleted in order (a stale ".que" too), the batch file and hand-over
// file, and every step that fails stopping the run with its message.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/endian.h"
#include "base/lgn.h"
#include "design.h"
#include "example.h"
#include "simulation/simcontrol/netc.h"
#include "simulation/simcontrol/scdefaults.h"
#include "simulation/simcontrol/scrun.h"
#include "simulation/simcontrol/scvalues.h"
#include "simulation/simcontrol/simctl.h"
#include "simulation/simcontrol/sysparams.h"
#include "testutil/testutil.h"
#include "testutil/write_sweep.h"

namespace fs = std::filesystem;
using testutil::file_exists;
using testutil::read_file;
using testutil::write_file;

namespace {

std::string g_shown, g_fatal;
std::vector<std::string> g_reports;
int g_begun = 0;
void on_show(const char* t) { g_shown += t; }
void on_report(const char* t) { g_reports.push_back(t); }
void on_fatal(const char* t) { g_fatal += t; }
void on_begin() { ++g_begun; }

const char* const kResults[] = {"demo.mes", "demo.sta", "demo.log", "demo.sir", "demo.que", "demo.rpt"};

class ScRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        lgn_reset_for_tests();
        write_file(dir.file("cae.lgn"), "%LOGICAL NAMES\r\ncad /korvin/bin/cadmenu\r\n%&\r\n");
        ndesign::start();
        ASSERT_EQ(ndesign::demo_design(), 1);
        simctl_reset();
        SimControlState& s = simctl_state();
        s.hooks = SimControlHooks{on_show, on_report, on_fatal, on_begin};
        s.simulator = "/korvin/bin/simulator";
        g_shown.clear();
        g_fatal.clear();
        g_reports.clear();
        g_begun = 0;
    }
    void TearDown() override {
        netc_reset();
        simctl_reset();
        ndesign::finish();
        lgn_reset_for_tests();
    }
    void fill(const std::string& design = "DEMO") {
        ASSERT_EQ(sc_set_design(design), SC_ACCEPTED);
        ASSERT_EQ(sc_set_sim_time("2500"), SC_ACCEPTED);
    }
    void old_results() {
        for (const char* r : kResults) write_file(dir.file(r), "old\r\n");
    }
    testutil::TempDir dir{true};
};

// The three doubles of a block.
struct Sys {
    double time, quantile, wire;
};
Sys decode(const std::string& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    return {le_get_double(p), le_get_double(p + 8), le_get_double(p + 16)};
}

TEST_F(ScRunTest, ARunWritesEveryFileAndDeletesTheOldResults) {
    ASSERT_EQ(sc_set_design("DEMO"), SC_ACCEPTED);
    screxample::set_values();
    old_results();

    EXPECT_EQ(sc_run_simulator(SC_RUN_SIMULATOR), SC_RUN_STARTED) << g_fatal;
    EXPECT_EQ(simctl_state().error, 0);
    EXPECT_EQ(g_begun, 1);

    std::string sys = read_file(dir.file("demo.sys"));
    ASSERT_EQ(sys.size(), 164u);
    EXPECT_EQ(sys.substr(0, 8), std::string(screxample::kSysTime, 8));
    EXPECT_NEAR(decode(sys).quantile, screxample::kQuantile, 2e-5);
    EXPECT_EQ(sys.substr(16, 8), std::string(screxample::kSysWire, 8));
    EXPECT_EQ(sys.substr(24), screxample::sys_tail());

    for (const char* r : kResults) EXPECT_FALSE(file_exists(dir.file(r))) << r;
    EXPECT_TRUE(file_exists(dir.file("demo.xr")));
    EXPECT_EQ(read_file(dir.file("NXTPRG2.BAT")),
              "ECHO OFF\r\n\\korvin\\bin\\simulator demo NO\r\nECHO OFF\r\n\\korvin\\bin\\cadmenu\r\n");
    EXPECT_EQ(read_file(dir.file("def1.tmp")), "%DESIGN\r\ndemo\r\n%&\r\n");
    EXPECT_EQ(read_file(dir.file("demo.ex")), screxample::ex_text());
    EXPECT_NE(g_shown.find("Producing demo.sys (OK)\n"), std::string::npos) << g_shown;
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(ScRunTest, QualityFactorsGiveTheirNormalQuantiles) {
    struct Case {
        std::string quality;
        double low, high;   // the quantile lies between
    };
    const std::vector<Case> cases = {
        {"50", 0, 0},
        {"98", 2.0537489 - 2e-5, 2.0537489 + 2e-5},
        {"", 2.0537489 - 2e-5, 2.0537489 + 2e-5},   // empty: the default 98 %
        {"90", 1.2815516 - 2e-5, 1.2815516 + 2e-5},
        {"99", 2.3263479 - 2e-5, 2.3263479 + 2e-5},
        {"99.5", 2.5758293 - 2e-5, 2.5758293 + 2e-5},
        {"100", 5, 6},
        {"0", -6, -5.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        simctl_reset();
        ASSERT_EQ(sc_set_quality(c.quality), SC_ACCEPTED);
        // Written twice, as after a run that stopped later: the text decides both times.
        for (int write = 0; write < 2; ++write) {
            sc_write_system_parameters("Q.SYS");
            ASSERT_EQ(simctl_state().error, 0);
            double q = decode(read_file(dir.file("q.sys"))).quantile;
            EXPECT_GE(q, c.low);
            EXPECT_LE(q, c.high);
        }
    }
}

TEST_F(ScRunTest, ChecksStopTheRunBeforeAnythingIsWritten) {
    struct Case {
        std::string design, time, message;
    };
    const std::vector<Case> cases = {
        {"", "100", "Design name is unspecified.\n"},
        {"DEMO", "", "Simulation time is unspecified.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        simctl_reset();
        simctl_state().hooks = SimControlHooks{on_show, on_report, on_fatal, on_begin};
        g_fatal.clear();
        if (!c.design.empty()) {
            ASSERT_EQ(sc_set_design(c.design), SC_ACCEPTED);
        }
        ASSERT_EQ(sc_set_sim_time(c.time), SC_ACCEPTED);
        EXPECT_EQ(sc_run_simulator(SC_SUBMIT_SIMULATION), SC_RUN_STOPPED);
        EXPECT_EQ(g_fatal, c.message);
        for (const char* f : {"demo.xr", "demo.sys", "demo.ex", "NXTPRG2.BAT", "def1.tmp"})
            EXPECT_FALSE(file_exists(dir.file(f))) << f;
    }
}

TEST_F(ScRunTest, AFailedCompileKeepsTheOldParameterBlock) {
    fill();
    write_file(dir.file("demo.sys"), "old block");
    fs::remove(dir.file("demo.et"));
    EXPECT_EQ(sc_run_simulator(SC_RUN_SIMULATOR), SC_RUN_STOPPED);
    EXPECT_EQ(simctl_state().error, 1);
    EXPECT_NE(g_fatal.find("TVK203"), std::string::npos) << g_fatal;
    EXPECT_EQ(read_file(dir.file("demo.sys")), "old block");
    EXPECT_FALSE(file_exists(dir.file("NXTPRG2.BAT")));

    // The flag of the failed run does not stop the next one.
    ndesign::stimuli("demo", {{1, "A"}, {2, "B"}});
    EXPECT_EQ(sc_run_simulator(SC_RUN_SIMULATOR), SC_RUN_STARTED) << g_fatal;
}

TEST_F(ScRunTest, AParameterBlockThatCannotBeWrittenStopsTheRun) {
    fill();
    old_results();
    fs::create_directory(dir.file("demo.sys"));
    EXPECT_EQ(sc_run_simulator(SC_RUN_SIMULATOR), SC_RUN_STOPPED);
    EXPECT_EQ(g_fatal, "\nTVK215 Can't write: demo.sys\n");
    // The file could not be made, so it is not said to be in the making.
    EXPECT_EQ(g_shown.find("Producing demo.sys"), std::string::npos) << g_shown;
    EXPECT_EQ(simctl_state().error, 1);
    for (const char* r : kResults) EXPECT_TRUE(file_exists(dir.file(r))) << r;
    EXPECT_FALSE(file_exists(dir.file("NXTPRG2.BAT")));
}

TEST_F(ScRunTest, AnOldResultThatCannotBeDeletedStopsTheRunAtItsPlace) {
    // Each result in turn cannot be deleted (a directory of its name); the ones before it
    // are gone, the ones after it stay, and only the report file lets the run go on.
    for (size_t bad = 0; bad < std::size(kResults); ++bad) {
        SCOPED_TRACE(kResults[bad]);
        simctl_reset();
        simctl_state().hooks = SimControlHooks{on_show, on_report, on_fatal, on_begin};
        simctl_state().simulator = "simulator";
        g_reports.clear();
        fs::remove(dir.file("NXTPRG2.BAT"));
        fill();
        old_results();
        fs::remove(dir.file(kResults[bad]));
        fs::create_directory(dir.file(kResults[bad]));
        bool report = bad == std::size(kResults) - 1;
        EXPECT_EQ(sc_run_simulator(SC_RUN_SIMULATOR), report ? SC_RUN_STARTED : SC_RUN_STOPPED);
        ASSERT_EQ(g_reports.size(), 1u);
        EXPECT_EQ(g_reports[0], std::string("\nTVK220 The old file ") + kResults[bad] + " could not be deleted!\n");
        for (size_t i = 0; i < std::size(kResults); ++i) {
            if (i != bad) {
                EXPECT_EQ(file_exists(dir.file(kResults[i])), i > bad && !report) << kResults[i];
            }
        }
        EXPECT_TRUE(file_exists(dir.file("demo.sys")));
        EXPECT_EQ(file_exists(dir.file("NXTPRG2.BAT")), report);
        fs::remove_all(dir.file(kResults[bad]));
    }
}

TEST_F(ScRunTest, AWriteProtectedOldResultIsKeptAndStopsTheRun) {
    // Write-protected (the owner may not write it): the user keeps it, so it is not deleted,
    // even by a user whom the file system would let delete it.
    fill();
    old_results();
    fs::permissions(dir.file("demo.sir"), fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(sc_run_simulator(SC_RUN_SIMULATOR), SC_RUN_STOPPED);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "\nTVK220 The old file demo.sir could not be deleted!\n");
    EXPECT_EQ(read_file(dir.file("demo.sir")), "old\r\n");
    EXPECT_TRUE(file_exists(dir.file("demo.sys")));
    EXPECT_TRUE(file_exists(dir.file("demo.xr")));
    EXPECT_FALSE(file_exists(dir.file("NXTPRG2.BAT")));

    // A write-protected report file is kept too, and the run goes on.
    fs::permissions(dir.file("demo.sir"), fs::perms::owner_write, fs::perm_options::add);
    old_results();
    fs::permissions(dir.file("demo.rpt"), fs::perms::owner_read);
    g_reports.clear();
    EXPECT_EQ(sc_run_simulator(SC_RUN_SIMULATOR), SC_RUN_STARTED) << g_fatal;
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "\nTVK220 The old file demo.rpt could not be deleted!\n");
    EXPECT_TRUE(file_exists(dir.file("demo.rpt")));
    EXPECT_FALSE(file_exists(dir.file("demo.sir")));
    fs::permissions(dir.file("demo.rpt"), fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(ScRunTest, ABatchFileThatCannotBeWrittenIsLoggedAndTheRunStops) {
    fill();
    fs::create_directory(dir.file("NXTPRG2.BAT"));
    write_file(dir.file("NXTPRG2.BAT/keep"), "x");
    EXPECT_EQ(sc_run_simulator(SC_RUN_SIMULATOR), SC_RUN_STOPPED);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "\nTVK215 Can't write: NXTPRG2.BAT\n");
    EXPECT_EQ(simctl_state().error, 1);
    // No half-written file is left beside it.
    for (const auto& e : fs::directory_iterator(dir.path())) {
        std::string name = e.path().filename().string();
        if (name != "NXTPRG2.BAT") {
            EXPECT_EQ(name.find("NXTPRG2"), std::string::npos) << name;
        }
    }
}

// The disk refuses each write of a run in turn. Every file the run writes is then its old
// self or the whole new file, no temporary file is left beside them, and what was not
// written is told: a file the run needs stops it, the defaults file and the hand-over file
// are told and the run goes on.
TEST_F(ScRunTest, EveryFailedWriteKeepsTheOldFileAndIsTold) {
    const char* const kWritten[] = {"demo.sys", "demo.ex", "def1.tmp", "NXTPRG2.BAT", "demo.xr"};
    auto prepare = [&] {
        netc_reset();
        simctl_reset();
        SimControlState& s = simctl_state();
        s.hooks = SimControlHooks{on_show, on_report, on_fatal, on_begin};
        s.simulator = "/korvin/bin/simulator";
        ASSERT_EQ(sc_set_design("DEMO"), SC_ACCEPTED);
        screxample::set_values();
        for (const char* f : kWritten) write_file(dir.file(f), std::string("old ") + f);
        g_shown.clear();
        g_fatal.clear();
        g_reports.clear();
    };
    std::map<std::string, std::string> fresh;
    std::vector<std::string> names;
    int stopped = 0;
    const int64_t writes = testutil::sweep_write_failures(prepare, [&](int64_t n) {
        const ScRunResult result = sc_run_simulator(SC_RUN_SIMULATOR);
        if (n == 0) {
            ASSERT_EQ(result, SC_RUN_STARTED) << g_fatal;
            for (const char* f : kWritten) fresh[f] = read_file(dir.file(f));
            names = testutil::directory_names(dir.path());
            return;
        }
        std::string told = g_fatal;
        for (const std::string& r : g_reports) told += r;
        int changed = 0;
        for (const char* f : kWritten) {
            const std::string now = read_file(dir.file(f));
            EXPECT_TRUE(now == fresh[f] || now == std::string("old ") + f) << f << " is neither old nor new: " << now;
            // A file kept old is named in what the run said.
            if (now != fresh[f]) {
                ++changed;
                EXPECT_NE(told.find(std::string("Can't write")), std::string::npos) << f << ": " << told;
            }
        }
        EXPECT_FALSE(told.empty()) << "the failed write is told";
        EXPECT_EQ(testutil::directory_names(dir.path()), names) << "no temporary file is left";
        if (result == SC_RUN_STOPPED) ++stopped;
    });
    EXPECT_GT(writes, 4);
    EXPECT_GT(stopped, 0);
}

TEST_F(ScRunTest, WithoutASimulatorProgramTheRunStopsBeforeAnythingIsWritten) {
    // The batch file would start whatever its first word names: the design, here.
    fill();
    old_results();
    simctl_state().simulator = "";
    EXPECT_EQ(sc_run_simulator(SC_RUN_SIMULATOR), SC_RUN_STOPPED);
    EXPECT_EQ(simctl_state().error, 1);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "\nCan't find entry for the simulator (key B).\n");
    for (const char* f : {"demo.xr", "demo.sys", "demo.ex", "NXTPRG2.BAT", "def1.tmp"})
        EXPECT_FALSE(file_exists(dir.file(f))) << f;
    for (const char* r : kResults) EXPECT_TRUE(file_exists(dir.file(r))) << r;
}

TEST_F(ScRunTest, TheDesignIsLowerCasedAndACompressedResultAsksForTheBinaryForm) {
    fill("DEMO");
    old_results();
    for (const char* r : kResults) {
        std::string upper = r;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        fs::rename(dir.file(r), dir.file(upper));
    }
    sc_toggle(SC_COMPRESSED);
    EXPECT_EQ(sc_run_simulator(SC_RUN_SIMULATOR), SC_RUN_STARTED) << g_fatal;
    EXPECT_EQ(simctl_state().design, "demo");
    EXPECT_EQ(read_file(dir.file("NXTPRG2.BAT")),
              "ECHO OFF\r\n\\korvin\\bin\\simulator demo NO\r\nECHO OFF\r\n\\korvin\\bin\\cadmenu\r\n");
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().extension() == ".MES" || e.path().extension() == ".SIR", false) << e.path();
}

TEST(ScBatchText, BothPathsTakeBackslashes) {
    EXPECT_EQ(sc_batch_text("/korvin/bin/sim", "d-1", "YES", "c:/menu/cad"),
              "ECHO OFF\r\n\\korvin\\bin\\sim d-1 YES\r\nECHO OFF\r\nc:\\menu\\cad\r\n");
}

}  // namespace
