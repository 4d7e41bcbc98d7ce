// Every model family of the simulator reached from the installed library: for each, a small
// design of caestd's types runs through simulation control and the simulator program (see
// family_run.h), and the outputs of its part are checked against changes worked out by hand
// from the part's function and the delays of its parameter group.
#include <algorithm>
#include <string>
#include <vector>

#include "family_run.h"

namespace {

using family::Change;
using family::FamilyRun;
using family::Run;
using family::Wave;

// Binary counting: the changes of output bits 1 .. width when a counter steps from `from` to
// `to` at time t, rising after `rise` and falling after `fall`.
void count_step(std::vector<Change>& out, int width, int from, int to, double t, double rise, double fall) {
    for (int b = 0; b < width; ++b) {
        int was = (from >> b) & 1, now = (to >> b) & 1;
        if (was != now) out.push_back({b + 1, now, was, t + (now ? rise : fall)});
    }
}

// ---- 74LS161: SHIFTCOUNT counting --------------------------------------------------------
// The clear holds the counter at 0 until 50; LOAD, ENP and ENT stay 1 and the clock rises at
// 100, 200, ... 1700: the count runs 1 .. 15, 0, 1. Delays: rise 13, fall 15 (every output,
// one row). RCO (output 5) is ENT and the count at 15.
void counter_161(FamilyRun& f) {
    Component* u = f.part(f.type("74LS161"), "U1");
    f.net("CLK", {{u, -2}});
    f.net("CLR", {{u, -1}});
    f.net("HIGH", {{u, -9}, {u, -7}, {u, -10}});
    f.net("GND", {{u, -3}, {u, -4}, {u, -5}, {u, -6}});
    f.net("QA", {{u, 14}});
    f.net("QB", {{u, 13}});
    f.net("QC", {{u, 12}});
    f.net("QD", {{u, 11}});
    f.net("RCO", {{u, 15}});
    Run run;
    ASSERT_NO_FATAL_FAILURE(f.simulate("ctr161", {family::clock("CLK", 100, 100, 17), family::steps("CLR", {{0, 0}, {50, 1}}),
                                                  family::level("HIGH", 1)},
                                       1900, "U1", &run));
    std::vector<Change> expected;
    for (int pin = 1; pin <= 5; ++pin) expected.push_back({pin, 0, 2, 15.0});
    for (int k = 1; k <= 17; ++k) {
        int from = (k - 1) % 16, to = k % 16;
        double t = 100.0 * k;
        count_step(expected, 4, from, to, t, 13.0, 15.0);
        if (to == 15) expected.push_back({5, 1, 0, t + 13.0});
        if (from == 15) expected.push_back({5, 0, 1, t + 15.0});
    }
    std::sort(expected.begin(), expected.end());
    family::expect_changes(run.changes, expected);
}

// ---- 74S288: PROM from a file made by the PROM generator ----------------------------------
// promgen writes words 0 .. 3 (the other 28 stay all ones); the address runs 0, 1, 3, 2 (one
// input changing at a time) with G at 0. Output k shows bit k - 1 of the word, the last
// character of its record for output 1; every change after 25.
void prom_288(FamilyRun& f) {
    testutil::RunOptions o;
    o.cwd = f.dir.path();
    o.env["CAE_CLOCK"] = testutil::kFixedClock;
    o.input = "rom.prm\n32\nn\nn\n8\n10100101\n01011010\n11110000\n00001111\nexit\n";
    testutil::write_file("device.ini", "%TERMINAL\nVGA\n%&\n");
    auto r = testutil::run_program("promgen", {}, o);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    Component* u = f.part(f.type("74S288"), "U1");
    f.values(u, {"rom.prm"});
    f.net("A0", {{u, -10}});
    f.net("A1", {{u, -11}});
    f.net("GND", {{u, -12}, {u, -13}, {u, -14}, {u, -15}});
    for (int k = 1; k <= 8; ++k) f.net("O" + std::to_string(k), {{u, k < 8 ? k : 9}});
    Run run;
    ASSERT_NO_FATAL_FAILURE(f.simulate("prom", {family::steps("A0", {{0, 0}, {100, 1}, {300, 0}}),
                                               family::steps("A1", {{0, 0}, {200, 1}})},
                                       500, "U1", &run));
    const int words[] = {0xA5, 0x5A, 0xF0, 0x0F};
    std::vector<Change> expected;
    for (int b = 0; b < 8; ++b) expected.push_back({b + 1, (words[0] >> b) & 1, 2, 25.0});
    int address[] = {0, 1, 3, 2};
    for (int s = 1; s < 4; ++s) count_step(expected, 8, words[address[s - 1]], words[address[s]], 100.0 * s, 25.0, 25.0);
    std::sort(expected.begin(), expected.end());
    family::expect_changes(run.changes, expected);
}

// ---- 7489: STATRAM written and read back --------------------------------------------------
// ME at 0 throughout; D1 .. D4 = 1 0 1 1 until 300, then 0 1 0 0. Word 0 is written by WE at
// 0 from 100 to 150 and word 1 from 500 to 550 (address A at 1 from 400 to 700). The open-
// collector outputs S1 .. S4 show the complement of the data written while WE is 0 and of
// the word read otherwise (X for a word never written); every change after 33.
void ram_7489(FamilyRun& f) {
    Component* u = f.part(f.type("7489"), "U1");
    f.net("A", {{u, -1}});
    f.net("ME", {{u, -2}});
    f.net("WE", {{u, -3}});
    f.net("GND", {{u, -15}, {u, -14}, {u, -13}});
    f.net("D1", {{u, -4}});
    f.net("D2", {{u, -6}});
    f.net("D3", {{u, -10}});
    f.net("D4", {{u, -12}});
    f.net("S1", {{u, 5}});
    f.net("S2", {{u, 7}});
    f.net("S3", {{u, 9}});
    f.net("S4", {{u, 11}});
    Run run;
    ASSERT_NO_FATAL_FAILURE(f.simulate("ram", {family::steps("A", {{0, 0}, {400, 1}, {700, 0}}), family::level("ME", 0),
                                              family::steps("WE", {{0, 1}, {100, 0}, {150, 1}, {500, 0}, {550, 1}}),
                                              family::steps("D1", {{0, 1}, {300, 0}}), family::steps("D2", {{0, 0}, {300, 1}}),
                                              family::steps("D3", {{0, 1}, {300, 0}}), family::steps("D4", {{0, 1}, {300, 0}})},
                                       900, "U1", &run));
    // Word 0 = 1 0 1 1 shows 0 1 0 0; word 1 = 0 1 0 0 shows 1 0 1 1.
    const std::vector<Change> expected = {
        {1, 0, 2, 133.0}, {2, 1, 2, 133.0}, {3, 0, 2, 133.0}, {4, 0, 2, 133.0},     // writing word 0
        {1, 2, 0, 433.0}, {2, 2, 1, 433.0}, {3, 2, 0, 433.0}, {4, 2, 0, 433.0},     // word 1 unwritten
        {1, 1, 2, 533.0}, {2, 0, 2, 533.0}, {3, 1, 2, 533.0}, {4, 1, 2, 533.0},     // writing word 1
        {1, 0, 1, 733.0}, {2, 1, 0, 733.0}, {3, 0, 1, 733.0}, {4, 0, 1, 733.0},     // word 0 read back
    };
    family::expect_changes(run.changes, expected);
}

const family::Family kFamilies[] = {
    {"ShiftcountCounts", counter_161},
    {"PromFromPromgen", prom_288},
    {"StatramWrittenAndRead", ram_7489},
};

TEST_P(FamilyRun, RunsAsWorkedByHand) { GetParam().run(*this); }

INSTANTIATE_TEST_SUITE_P(Caestd, FamilyRun, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<family::Family>& i) { return std::string(i.param.name); });

}  // namespace
