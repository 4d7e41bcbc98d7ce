// The simulator program on hand-built designs where the end of a run, a supply net and a
// PROM's missing content show in the files a user reads: a run cut off by its total time or
// by the X-transition limit while an output edge is still queued (the statistics and the
// result analysis name the same connections as never initiated), a supply net with a
// driver that goes to Z at once, a PROM whose user group is missing, and a run whose writes
// fail one by one.
//
// The library of tests/fixtures/simulation/simulator: INV rises in 10.0 and falls in 12.0.
// The run: connection delay 1.0, k = 2.0, race calculations and correlation on; a network
// without initial transitions settles at once and its stimuli start at 500.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "run_fixture.h"
#include "schematic/library/libfiles.h"
#include "simulation/common/result_file.h"
#include "testutil/testutil.h"
#include "testutil/write_sweep.h"

namespace {

using testutil::file_exists;
using testutil::read_file;
using testutil::write_file;

class SimulatorRuns : public ::testing::Test {
protected:
    testutil::RunResult run(const std::string& program, const std::vector<std::string>& args,
                            const std::string& script = "") {
        testutil::RunOptions o;
        o.cwd = dir_.path();
        o.env["CAE_CLOCK"] = testutil::kFixedClock;
        if (!script.empty()) {
            write_file(dir_.file("script.txt"), script);
            o.env["FG_DISPLAY"] = "headless";
            o.env["CAE_INPUT"] = dir_.file("script.txt");
            o.env["CAE_DIALOGUE_LOG"] = dir_.file("dialogue.log");
        }
        return testutil::run_program(program, args, o);
    }
    std::string file(const std::string& name) const { return read_file(dir_.file(name)); }

    // Every transition record of a text result, in record order.
    std::vector<QueueRecord> records(const std::string& design) {
        std::vector<QueueRecord> out;
        ResultFile f;
        if (res_file_open(f, dir_.file(design + ".sir").c_str()) != RES_OPENED) {
            ADD_FAILURE() << "no result of " << design;
            return out;
        }
        ResultHeader h;
        EXPECT_TRUE(res_file_header(f, &h));
        for (int32_t n = RES_TEXT_FIRST_TRANSITION; n <= h.records; ++n) {
            QueueRecord q{};
            if (res_file_read(f, n, &q) != RES_DECODED) break;
            out.push_back(q);
        }
        res_file_close(f);
        return out;
    }
    // The transitions of one output of a result as (level, time), in record order.
    using Changes = std::vector<std::pair<int, double>>;
    static Changes changes(const std::vector<QueueRecord>& all, int element, int pin) {
        Changes out;
        for (const QueueRecord& q : all)
            if (q.element == element && q.output_pin == pin) out.emplace_back(q.level, q.time);
        return out;
    }

    testutil::TempDir dir_;
};

// "cut": U1 (1) inverts IN (3) onto OUT (4); U2 (2) inverts IN2 (5), which the stimuli never
// change, onto OUT2 (6). IN goes 0 at 500 and 1 at 600 (relative 0 and 100): U1 rises at
// 501 + 10 = 511 and OUT follows at 512; U1 falls at 601 + 12 = 613 and OUT would follow at
// 614. Both runs end at 613.5: the first by its total time 113.5, the second when IN's
// transition to X at 613.5 reaches the limit of one X transition. OUT's second edge is still
// queued then, but its first has taken place: only IN2 and OUT2 were never initiated, and
// the result analysis of the same result names the same two.
TEST_F(SimulatorRuns, AConnectionWithItsLastEdgeStillQueuedIsInitiated) {
    struct Case {
        const char* what;
        double total_time;
        int16_t x_limit;
        std::vector<SifTransition> in;
        const char* to_x;
    };
    const std::vector<Case> cases = {
        {"total time", 113.5, 0, {{0, 0.0f, 0.5f}, {1, 100.0f, 0.5f}}, "None of these "},
        {"X limit", 200.0, 1, {{0, 0.0f, 0.5f}, {1, 100.0f, 0.5f}, {2, 113.5f, 0.5f}}, "and of these 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SystemParameters block = simrun::run_block();
        block.sim_time = c.total_time;
        block.x_limit = c.x_limit;
        ASSERT_TRUE(simrun::write_design(dir_.path(), "cut", {{"IN", 0.5f, c.in}, {"IN2", 0.5f, {}}}, block));
        auto r = run("simulator", {"cut", "YES"});
        ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("\r113.500000\n"), std::string::npos) << r.out;

        std::vector<QueueRecord> all = records("cut");
        EXPECT_EQ(changes(all, 1, 1), (Changes{{1, 511.0}, {0, 613.0}}));
        EXPECT_EQ(changes(all, 4, 1), (Changes{{1, 512.0}}));

        std::string sta = file("cut.sta");
        EXPECT_NE(sta.find("Number of connections = 4\r\nTotal of 2 were never initiated: IN2  OUT2  \r\n"),
                  std::string::npos)
            << sta;
        EXPECT_NE(sta.find(std::string(c.to_x) + " went to an undefined X-state."), std::string::npos) << sta;

        // The analysis of the result: its statistics, ENTER, QUIT.
        auto a = run("simresult", {}, "type cut\ntype\npick 112 21\n");
        ASSERT_EQ(a.exit_code, 0) << a.err;
        std::string said = file("dialogue.log");
        EXPECT_NE(said.find("2 components, 4 connections\n2 connections not initialized: IN2 OUT2 \n"),
                  std::string::npos)
            << said;
    }
}

// "supply": the connector J1 (2, model EDGE) drives its pin 1 on VCC (3) to Z at once, at
// 0.0, in its initial evaluation; VCC's own level 1 comes on its pin 0 at 0.01. VCC keeps
// its level whatever its drivers do: its one transition is that 1, one connection delay
// later at 1.01, and nothing of J1's Z reaches U1 (1) before it.
TEST_F(SimulatorRuns, ASupplyNetSendsOnlyItsOwnLevel) {
    ASSERT_TRUE(simrun::write_design(dir_.path(), "supply", {{"IN", 0.5f, {{1, 0.0f, 0.5f}}}}));
    auto r = run("simulator", {"supply", "YES"});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    std::vector<QueueRecord> all = records("supply");
    EXPECT_EQ(changes(all, 2, 1), (Changes{{3, 0.0}}));
    EXPECT_EQ(changes(all, 3, 1), (Changes{{1, 1.01}}));
}

// A PROM U1 (1) of one address input A (2) and one data output D (3), never disabled, over
// the content file "rom.dat" (words 0 and 1), with the delays of the fixture's INV (rise
// 10.0, fall 12.0). With its user group the run reads the words: A at 0 from 501 gives D 0 at
// 513, A at 1 from 601 gives D 1 at 611. Without its user group it names no content file,
// which stops the run before it starts, as a file that cannot be opened does.
TEST_F(SimulatorRuns, APromWithoutItsUserGroupStopsBeforeTheRun) {
    const std::string key = "!!!!!\"";
    const std::string user_key = "!!!!!&";
    auto padded = [](std::string text) {
        text.resize(LIB_RECORD_LENGTH, ' ');
        return text;
    };
    LibFileBuilder par;
    par.with_amp = true;
    LibBuiltEntry type;
    type.key = key;
    for (const char* r : {" 1 1 0 1 2 0 0", " 0 0 0 10.0 1.0 0 0 0 12.0 1.0", " 0 0 0 0 0 0 0 0", " 0 0 0 0",
                          " 1 0 0 0 1 0 0 1 0 1", " 0 0 0 5.0 0.0", " 0 0 0 1.0 0.0"})
        type.records.push_back(padded(r));
    type.records.insert(type.records.begin(), padded(lib_entry_first_record(key, "PROM1")));
    type.amp = static_cast<int32_t>(type.records.size());
    type.records.push_back(padded("&PROM"));
    type.records.push_back(padded(" 1 1 0 1 0 8"));   // a = 1, d = 1, no enables, never off
    par.entries.push_back(type);
    LibBuiltEntry user;
    user.key = user_key;
    user.records = {padded(lib_entry_first_record(user_key, "CONTENT")), padded(" 0 0 rom.dat")};
    par.entries.push_back(user);
    LibImage image;
    ASSERT_TRUE(lib_build_file(par, "LAST ACCESS: 1991-10-08,13:53:39 TEST", image));
    write_file(dir_.file("rom.par"), lib_image_bytes(image));

    // The pins are those of the fixture library's INV, whose key the PROM type takes: A
    // (input -1) and Y (output 1).
    write_file(dir_.file("rom.pin"), read_file(testutil::fixture("simulation/simulator/gates.pin")));

    write_file(dir_.file("rom.dat"), "0\r\n1\r\n%&\r\n");
    write_file(dir_.file("rom.et"),
               "1991-10-08,13:45:00\r\n%STIMULI DATA\r\nSTIMULI STIMULI 0 1 0 100 0.001 1 1\r\n"
               "%STIMULI CONNECTIONS\r\n0 1\r\n1 1 A\r\n");
    SifWriter w;
    ASSERT_TRUE(sif_compile_stimuli(&w, "rom.sif", {{"A", 0.5f, {{0, 0.0f, 0.5f}, {1, 100.0f, 0.5f}}}}, 1000.0f));
    const std::string sif(w.bytes.begin(), w.bytes.end());
    write_file(dir_.file("cae.lgn"), "%PROGRAMS\r\nsimulator B\r\n%&\r\n");
    auto network = [&](bool with_user_group) {
        return "LAST ACCESS: 1991-10-08,13:50:00\r\n%COMPONENT MODULES\r\n 2 prom zttl\r\n%STIMULI CONNECTIONS\r\n"
               "A 1 0\r\n%NETWORK DEFINITION\r\n 3 2  U1 PROM1 PROM 1 1\r\n A CONNECTION ZTTL 1 1\r\n"
               " D CONNECTION ZTTL 1 0\r\n 2 0 0 1 -1\r\n 3 1 1\r\n%SYSTEM DEFINED PARAMETERS\r\n 1 " +
               key + "  1 1\r\n%MODEL DEFINED PARAMETERS\r\n 1 " + key + "  1 1\r\n%USER DEFINED PARAMETERS\r\n" +
               (with_user_group ? " 1 " + user_key + " 1\r\n" : " 0\r\n") + "%&\r\n";
    };

    write_file(dir_.file("rom.xr"), network(true));
    write_file(dir_.file("rom.sif"), sif);
    write_file(dir_.file("rom.sys"), sys_block_encode(simrun::run_block()));
    auto with = run("simulator", {"rom", "YES"});
    ASSERT_EQ(with.exit_code, 0) << with.out << with.err;
    EXPECT_EQ(changes(records("rom"), 1, 1), (Changes{{0, 513.0}, {1, 611.0}}));
    EXPECT_FALSE(file_exists(dir_.file("rom.mes"))) << file("rom.mes");

    write_file(dir_.file("rom.xr"), network(false));
    write_file(dir_.file("rom.sys"), sys_block_encode(simrun::run_block()));
    auto without = run("simulator", {"rom", "YES"});
    EXPECT_EQ(without.exit_code, 1) << without.out << without.err;
    EXPECT_NE(without.out.find("Message: TVK615  Prom content file can't be found for: U1\n"), std::string::npos)
        << without.out;
    // The result holds its five blank header records and no transition.
    std::string blank;
    for (int k = 0; k < 5; ++k) blank += std::string(80, ' ') + "\r\n";
    EXPECT_EQ(file("rom.sir"), blank);
    EXPECT_FALSE(file_exists(dir_.file("rom.mes"))) << file("rom.mes");
}

// Every write of a run fails once, as on a full disk: the result file's first blank header,
// its gathered records, its header rewrites and its trailer, and the statistics file, among
// them. A run whose write fails stops with CXE006 for the file it could not write, or, if it
// ends as a complete run, leaves the result and statistics files exactly as a run without a
// failure does: a record never goes missing unsaid.
TEST_F(SimulatorRuns, AFailedWriteOfTheResultFileStopsTheRunAndIsTold) {
    for (const char* form : {"YES", "NO"}) {
        SCOPED_TRACE(std::string("text answer ") + form);
        ASSERT_TRUE(simrun::write_design(dir_.path(), "supply", {{"IN", 0.5f, {{1, 0.0f, 0.5f}}}}));
        auto clean = run("simulator", {"supply", form});
        ASSERT_EQ(clean.exit_code, 0) << clean.out << clean.err;
        const std::string whole = file("supply.sir");
        const std::string statistics = file("supply.sta");
        ASSERT_FALSE(whole.empty());
        ASSERT_FALSE(statistics.empty());
        int told = 0, told_statistics = 0;
        testutil::sweep_program_write_failures([&](int n) {
            std::remove(dir_.file("supply.sir").c_str());   // what the run leaves, and nothing older
            std::remove(dir_.file("supply.sta").c_str());
            EXPECT_TRUE(simrun::write_design(dir_.path(), "supply", {{"IN", 0.5f, {{1, 0.0f, 0.5f}}}}));
            testutil::RunOptions o;
            o.cwd = dir_.path();
            o.env["CAE_CLOCK"] = testutil::kFixedClock;
            o.env["CAE_WRITE_FAIL_AFTER"] = std::to_string(n);
            auto r = testutil::run_program("simulator", {"supply", form}, o);
            if (r.out.find("CXE006 - Can't write complete record for supply.sir") != std::string::npos) {
                EXPECT_EQ(r.exit_code, 1) << r.out;
                ++told;
            } else if (r.out.find("CXE006 - Can't write complete record for supply.sta") != std::string::npos) {
                EXPECT_EQ(r.exit_code, 1) << r.out;
                EXPECT_EQ(file("supply.sir"), whole) << "write " << n;
                ++told_statistics;
            } else {
                // The failing write was another file's: the result and the statistics are whole.
                EXPECT_EQ(file("supply.sir"), whole) << "write " << n << " failed unsaid";
                EXPECT_EQ(file("supply.sta"), statistics) << "write " << n << " failed unsaid: " << r.out << r.err;
            }
            return r;
        });
        EXPECT_GT(told, 0);
        EXPECT_GT(told_statistics, 0);
    }
}

}  // namespace
