// The simulator program run on a 2:1 multiplexer Y = /S.A + S.B, made once as a MUDEM (its
// terms in the model group) and once as a PLA loading the same terms from a content file in
// each of the three data types. The output's transitions are worked out by hand below.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simulation/common/result_file.h"
#include "simulation/common/sif_codec.h"
#include "simulation/common/sysblock.h"
#include "simulation/simulator/element.h"
#include "run_fixture.h"
#include "testutil/testutil.h"

namespace {

using testutil::read_file;
using testutil::write_file;

std::string record(const std::string& text) { return text + std::string(80 - text.size(), ' ') + "\r\n"; }

std::string lines(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& t : texts) out += record(t);
    return out;
}

// The type's timing: one row, rise 10.0 and fall 12.0 (deviation 1.0 each), minimum pulse
// width 1.0, race margin 1.0, no derating or load terms.
const std::vector<std::string> kTiming = {" 3 1 0 1 2 0 0", " 0 0 0 10.0 1.0 0 0 0 12.0 1.0", " 0 0 0 0 0 0 0 0",
                                          " 0 0 0 0", " 1 0 0 0 1 0 0 1 0 1", " 0 0 0 1.0 0.0", " 0 0 0 1.0 0.0"};

// MUX (MUDEM): one array of 3 inputs and 1 output in a work vector of 4, terms /S.A (36 =
// 10 01 00) and S.B (17 = 01 00 01), both rows into the output (0x80800000). PLAX (PLA):
// the same array without terms; its AND list gives array 1 two terms from the file.
std::string library() {
    std::vector<std::string> par = {"LAST ACCESS: 1991-10-08,13:53:39 TEST 1.0", " 5 28", "!!!!!\" 6 14",
                                    "!!!!!# 16 24", "!!!!!$ 26 0", "%!!!!!\"     MUX"};
    par.insert(par.end(), kTiming.begin(), kTiming.end());
    par.push_back("&MUDEM");
    par.push_back(" 1 4 0 2 1  2 36 17  1 2155872256  0  3 1");
    par.push_back("%!!!!!#     PLAX");
    par.insert(par.end(), kTiming.begin(), kTiming.end());
    par.push_back("&PLA");
    par.push_back(" 1 4 0 2 1  0  1 2155872256  0  3 1  1 0  1 2");
    par.push_back("%!!!!!$");
    par.push_back(" 1 1 MUX.CNT %TYPE%");
    par.push_back("%&");
    return lines(par);
}

std::string pins() {
    std::string entry = " 3 1 0 0 0 3 1 # TTL  -1 0 S # # # # #, # # # # #; -2 0 A # # # # #, # # # # #;";
    std::string rest = " -3 0 B # # # # #, # # # # #; 1 0 Y # # # # #, # # # # #;";
    return lines({"LAST ACCESS: 1991-10-08,13:53:39 TEST 1.0", " 4 11", "!!!!!\" 5", "!!!!!# 8", "%!!!!!\"", entry,
                  rest, "%!!!!!#", entry, rest, "%&"});
}

// U1 (1) with S (2), A (3) and B (4) on its inputs -1 .. -3 and Y (5) on its output; the
// stimuli element is 6.
std::string network(const std::string& type, const std::string& model, const std::string& key, bool user) {
    return lines({"LAST ACCESS: 1991-10-08,13:50:00", "%COMPONENT MODULES", " 2 mux zttl", "%STIMULI CONNECTIONS",
                  "S 1 0", "A 1 0", "B 1 0", "%NETWORK DEFINITION", " 5 4  U1 " + type + " " + model + " 3 1",
                  " S CONNECTION ZTTL 1 1", " A CONNECTION ZTTL 1 1", " B CONNECTION ZTTL 1 1",
                  " Y CONNECTION ZTTL 1 0", " 2 0 0 1 -1", " 3 0 0 1 -2", " 4 0 0 1 -3", " 5 1 1",
                  "%SYSTEM DEFINED PARAMETERS", " 1 " + key + "  1 1", "%MODEL DEFINED PARAMETERS",
                  " 1 " + key + "  1 1", "%USER DEFINED PARAMETERS", user ? " 1 !!!!!$ 1" : " 0", "%&"});
}

// S: 0 at 0, 1 at 100, X at 200; A: 1 at 0; B: 0 at 0, 1 at 150 (deviation 0.5 each).
const std::vector<SifSignal> kStimuli = {
    {"S", 0.5f, {{0, 0.0f, 0.5f}, {1, 100.0f, 0.5f}, {2, 200.0f, 0.5f}}},
    {"A", 0.5f, {{1, 0.0f, 0.5f}}},
    {"B", 0.5f, {{0, 0.0f, 0.5f}, {1, 150.0f, 0.5f}}},
};

struct Change {
    int level;
    int previous;
    double time;
};

class MuxRun : public ::testing::Test {
protected:
    void write_design(const std::string& xr, const std::string& type, const std::string& content) {
        std::string at = dir_.path() + "/mux";
        std::string par = library();
        par.replace(par.find("%TYPE%"), 6, type + std::string(6 - type.size(), ' '));
        write_file(at + ".par", par);
        write_file(at + ".pin", pins());
        write_file(at + ".xr", xr);
        write_file(at + ".et", lines({"1991-10-08,13:45:00", "%STIMULI DATA", "STIMULI STIMULI 0 3 0 100 0.001 1 1",
                                      "%STIMULI CONNECTIONS", "0 3", "1 1 S", "2 2 A", "3 3 B"}));
        SifWriter w;
        ASSERT_TRUE(sif_compile_stimuli(&w, "mux.sif", kStimuli, 1000.0f));
        write_file(at + ".sif", std::string(w.bytes.begin(), w.bytes.end()));
        SystemParameters b = simrun::run_block();
        b.sim_time = 400.0;
        write_file(at + ".sys", sys_block_encode(b));
        write_file(dir_.path() + "/cae.lgn", "%PROGRAMS\r\nsimulator B\r\n%&\r\n");
        if (!content.empty()) write_file(dir_.path() + "/mux.cnt", content);
    }

    testutil::RunResult run() {
        testutil::RunOptions o;
        o.cwd = dir_.path();
        o.env["CAE_CLOCK"] = testutil::kFixedClock;
        return testutil::run_program("simulator", {"mux", "YES"}, o);
    }

    // The transitions of U1's output, in file order.
    std::vector<Change> output_changes() {
        ResultFile f;
        std::vector<Change> out;
        std::string name = dir_.file("mux.sir");
        EXPECT_EQ(res_file_open(f, name.c_str()), RES_OPENED);
        ResultHeader h;
        EXPECT_TRUE(res_file_header(f, &h));
        for (int32_t n = RES_TEXT_FIRST_TRANSITION; n <= h.records; ++n) {
            QueueRecord q{};
            EXPECT_EQ(res_file_read(f, n, &q), RES_DECODED) << n;
            if (q.element == 1) out.push_back(Change{q.level, q.previous_level, q.time});
        }
        res_file_close(f);
        return out;
    }

    testutil::TempDir dir_;
};

// The run starts at 500. S = 0, A = 1 and B = 0 reach U1 at 501: /S.A is true, Y rises
// (X -> 1) at 501 + 10 = 511. S's 1 reaches it at 601 with B still 0: no term is true, Y
// falls at 601 + 12 = 613. B's 1 at 651 makes S.B true: Y rises at 661. S's X at 701, with
// A and B both 1, makes both terms X; the array has no consensus term A.B, so Y goes to X
// (a falling kind, column 1) at 701 + 12 = 713.
const std::vector<Change> kExpected = {
    {LEVEL_HIGH, LEVEL_X, 511.0}, {LEVEL_LOW, LEVEL_HIGH, 613.0}, {LEVEL_HIGH, LEVEL_LOW, 661.0},
    {LEVEL_X, LEVEL_HIGH, 713.0}};

void expect_changes(const std::vector<Change>& got, const std::string& what) {
    ASSERT_EQ(got.size(), kExpected.size()) << what;
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].level, kExpected[k].level) << what << " " << k;
        EXPECT_EQ(got[k].previous, kExpected[k].previous) << what << " " << k;
        EXPECT_DOUBLE_EQ(got[k].time, kExpected[k].time) << what << " " << k;
    }
}

TEST_F(MuxRun, AMudemSelectsItsInputAndGivesXForAnUndefinedSelect) {
    write_design(network("MUX", "MUDEM", "!!!!!\"", false), "TALVEK", "");
    auto r = run();
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    expect_changes(output_changes(), "MUDEM");
}

// The PLA's content: /S.A and S.B as native lines, PALASM fuse pairs and a JEDEC map (per
// term S, A, B, true column then complement, 0 intact: 100111 and 011101).
TEST_F(MuxRun, APlaDoesTheSameFromEachContentForm) {
    struct Case {
        const char* type;
        const char* content;
    };
    const Case cases[] = {
        {"TALVEK", "01-\r\n1-1\r\n"},
        {"PALASM", "-XX---\nX---X-\n"},
        {"JEDEC", "\x02" "MUX*\r\nQF12*F0*\r\nL0 100111\r\n011101*\r\nC0000*\r\n\x03" "0000"},
    };
    for (const Case& c : cases) {
        write_design(network("PLAX", "PLA", "!!!!!#", true), c.type, c.content);
        auto r = run();
        ASSERT_EQ(r.exit_code, 0) << c.type << r.out << r.err;
        expect_changes(output_changes(), c.type);
    }
}

// A PLA whose content file is bad never starts its run.
TEST_F(MuxRun, BadContentIsRefusedBeforeTheRun) {
    write_design(network("PLAX", "PLA", "!!!!!#", true), "JEDEC", "*L0 1001");
    auto r = run();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("Message: TVK617  PLA/PAL content error, in file for: U1"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Simulating"), std::string::npos) << r.out;
}

}  // namespace
