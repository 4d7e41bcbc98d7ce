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
using family::Outcome;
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
    Outcome run;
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

// A PROM file made by the PROM generator, answered as a user types: the file's name, the
// number of words, decimal addresses, binary data, the bits of a word, the words, "exit".
void promgen(FamilyRun& f, const std::string& answers) {
    testutil::RunOptions o;
    o.cwd = f.dir.path();
    o.env["CAE_CLOCK"] = testutil::kFixedClock;
    o.input = answers;
    testutil::write_file("device.ini", "%TERMINAL\nVGA\n%&\n");
    auto r = testutil::run_program("promgen", {}, o);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
}

// ---- 74S288: PROM from a file made by the PROM generator ----------------------------------
// promgen writes words 0 .. 3 (the other 28 stay all ones); the address runs 0, 1, 3, 2 (one
// input changing at a time) with G at 0. Output k shows bit k - 1 of the word, the last
// character of its record for output 1; every change after 25.
void prom_288(FamilyRun& f) {
    ASSERT_NO_FATAL_FAILURE(promgen(f, "rom.prm\n32\nn\nn\n8\n10100101\n01011010\n11110000\n00001111\nexit\n"));
    Component* u = f.part(f.type("74S288"), "U1");
    f.values(u, {"rom.prm"});
    f.net("A0", {{u, -10}});
    f.net("A1", {{u, -11}});
    f.net("GND", {{u, -12}, {u, -13}, {u, -14}, {u, -15}});
    for (int k = 1; k <= 8; ++k) f.net("O" + std::to_string(k), {{u, k < 8 ? k : 9}});
    Outcome run;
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
    Outcome run;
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

// ---- PAL22V10 from the JEDEC file the library names -----------------------------------
// pal22v10.jed: Q0 .. Q3 (pins 23 .. 20, outputs 1 .. 4) a registered counter, EN on pin 2,
// CLR on pin 3 (synchronous, at 1), RST on pin 4 through the asynchronous-reset term; pin 19
// (output 5) combinational, EN and a count of 15. RST clears the registers at once at 0;
// the clock rises at 100 .. 1700. A register changed by the clock or the reset term takes
// row 3 (10), the combinational output row 1 (15).
void pal_22v10(FamilyRun& f) {
    ASSERT_NO_FATAL_FAILURE(f.install_content("pal22v10.jed"));
    Component* u = f.part(f.type("PAL22V10"), "U1");
    f.values(u, {"pal22v10.jed", "jedec"});
    EXPECT_EQ(u->placements[0]->parameter_text, "PAL22V10.JED,JEDEC");
    f.net("CLK", {{u, -1}});
    f.net("EN", {{u, -2}});
    f.net("CLR", {{u, -3}});
    f.net("RST", {{u, -4}});
    f.net("GND", {{u, -5}, {u, -6}, {u, -7}, {u, -8}, {u, -9}, {u, -10}, {u, -11}, {u, -13}});
    for (int k = 0; k < 5; ++k) f.net("Q" + std::to_string(k), {{u, -(23 - k)}, {u, 23 - k}});
    Outcome run;
    ASSERT_NO_FATAL_FAILURE(f.simulate("pal", {family::clock("CLK", 100, 100, 17), family::level("EN", 1),
                                              family::level("CLR", 0), family::steps("RST", {{0, 1}, {50, 0}})},
                                       1900, "U1", &run));
    std::vector<Change> expected = {{1, 0, 2, 10.0}, {2, 0, 2, 10.0}, {3, 0, 2, 10.0}, {4, 0, 2, 10.0}, {5, 0, 2, 15.0}};
    for (int k = 1; k <= 17; ++k) {
        int from = (k - 1) % 16, to = k % 16;
        count_step(expected, 4, from, to, 100.0 * k, 10.0, 10.0);
        if (to == 15) expected.push_back({5, 1, 0, 100.0 * k + 15.0});
        if (from == 15) expected.push_back({5, 0, 1, 100.0 * k + 15.0});
    }
    std::sort(expected.begin(), expected.end());
    family::expect_changes(run.changes, expected);
}

// ---- GAL16V8 from the JEDEC file the library names ------------------------------------
// gal16v8.jed: registered mode, Q0 .. Q3 on pins 19 .. 16 (outputs 1 .. 4) a counter with EN
// on pin 2 and a synchronous clear CLR on pin 3; the output enable (pin 11) at 0. The
// registers are X until the first edge (100) loads the clear; from 200 they count. Every
// change comes by the clock: row 3 (10).
void gal_16v8(FamilyRun& f) {
    ASSERT_NO_FATAL_FAILURE(f.install_content("gal16v8.jed"));
    Component* u = f.part(f.type("GAL16V8"), "U1");
    f.values(u, {"gal16v8.jed", "JEDEC"});
    f.net("CLK", {{u, -1}});
    f.net("EN", {{u, -2}});
    f.net("CLR", {{u, -3}});
    f.net("GND", {{u, -4}, {u, -5}, {u, -6}, {u, -7}, {u, -8}, {u, -9}, {u, -11}});
    for (int k = 0; k < 4; ++k) f.net("Q" + std::to_string(k), {{u, -(19 - k)}, {u, 19 - k}});
    Outcome run;
    ASSERT_NO_FATAL_FAILURE(f.simulate("gal", {family::clock("CLK", 100, 100, 17), family::level("EN", 1),
                                              family::steps("CLR", {{0, 1}, {150, 0}})},
                                       1900, "U1", &run));
    std::vector<Change> expected = {{1, 0, 2, 110.0}, {2, 0, 2, 110.0}, {3, 0, 2, 110.0}, {4, 0, 2, 110.0}};
    for (int k = 2; k <= 17; ++k) count_step(expected, 4, (k - 2) % 16, (k - 1) % 16, 100.0 * k, 10.0, 10.0);
    std::sort(expected.begin(), expected.end());
    family::expect_changes(run.changes, expected);
}

// ---- 74F74: MCEFLIPFLOP with its load coefficients ------------------------------------
// Stage 1: CLR1 holds Q1 at 0 until 50 (PR1 at 1), D1 is 1 until 250, the clock rises at
// 100 .. 400. Q1 drives four inputs of a 74LS04 (load 20), QN1 one (load 5); each output's
// own load is 15 and its coefficients are 0.2 rising and 0.3 falling, so a change of Q1
// adds (20 - 15) / 5 = 1 coefficient and its partner QN1's 5 / 5 = 1 more, and QN1 adds
// (5 - 15) / 5 = -2 and 20 / 5 = 4 of them: 2 coefficients each. From the clock (row 0)
// rises take 5.0 + 0.4, falls 6.0 + 0.6; from CLR (row 1) 5.5 + 0.4 and 6.5 + 0.6.
void mce_74f74(FamilyRun& f) {
    Component* u = f.part(f.type("74F74"), "U1");
    Component* g = f.part(f.type("74LS04"), "U2");
    f.net("D1", {{u, -2}});
    f.net("CLK1", {{u, -3}});
    f.net("HIGH", {{u, -4}});
    f.net("CLR1", {{u, -1}});
    f.net("Q1", {{u, 5}, {g, -1}, {g, -3}, {g, -5}, {g, -9}});
    f.net("QN1", {{u, 6}, {g, -11}});
    Outcome run;
    ASSERT_NO_FATAL_FAILURE(f.simulate("mce", {family::clock("CLK1", 100, 100, 4), family::level("HIGH", 1),
                                              family::steps("CLR1", {{0, 0}, {50, 1}}), family::steps("D1", {{0, 1}, {250, 0}})},
                                       500, "U1", &run));
    const std::vector<Change> expected = {
        {3, 1, 2, 5.9}, {1, 0, 2, 7.1},         // cleared
        {1, 1, 0, 105.4}, {3, 0, 1, 106.6},     // D 1 at the edge of 100
        {3, 1, 0, 305.4}, {1, 0, 1, 306.6},     // D 0 at the edge of 300
    };
    family::expect_changes(run.changes, expected);
}

// ---- 74LS123 timed by a CAPACITOR the user chose --------------------------------------
// Unit 1: R1 (10K) from VCC to Rext/Cext (pin 15), C1 (100 pF) from there to Cext (pin 14).
// The pulse is (K1 R + K2) C with K1 = 0.45 / 1000 and K2 = 0 of the 74LS123's group, R =
// 10000 and C the load of the Cext net: the capacitor's 100 pF and the 74LS123's own pin, 5:
// 0.00045 x 10000 x 105 = 472.5. A falls at 100 with B and CLR at 1: Q1 rises after 23,
// QN1 falls after 25, and both return 472.5 after the trigger. Q1 and QN1 each drive three
// inputs (load 15, their own), so no load term is added.
void mono_74ls123(FamilyRun& f) {
    Component* u = f.part(f.type("74LS123"), "U1");
    Component* r = f.part(f.type("RESISTOR"), "R1");
    Component* c = f.part(f.type("CAPACITOR"), "C1");
    Component* g = f.part(f.type("74LS04"), "U2");
    f.values(r, {"10K", "5%"});
    f.values(c, {"100P", "10%"});
    EXPECT_EQ(c->placements[0]->parameter_text, "100,10%");
    f.net("A", {{u, -1}});
    f.net("HIGH", {{u, -2}, {u, -3}});
    f.net("VCC", {{r, -1}, {r, 1}});
    f.net("RC", {{u, -15}, {r, -2}, {r, 2}, {c, -2}, {c, 2}});
    f.net("CX", {{u, -14}, {c, -1}, {c, 1}});
    f.net("Q", {{u, 13}, {g, -1}, {g, -3}, {g, -5}});
    f.net("QN", {{u, 4}, {g, -9}, {g, -11}, {g, -13}});
    Outcome run;
    ASSERT_NO_FATAL_FAILURE(f.simulate("mono", {family::steps("A", {{0, 1}, {100, 0}, {300, 1}}), family::level("HIGH", 1)},
                                       800, "U1", &run));
    std::vector<Change> unit1;
    for (const Change& ch : run.changes)
        if (ch.pin <= 2) unit1.push_back(ch);
    const std::vector<Change> expected = {{1, 1, 0, 123.0}, {2, 0, 1, 125.0}, {1, 0, 1, 572.5}, {2, 1, 0, 572.5}};
    family::expect_changes(unit1, expected);
}

// ---- TGATE ---------------------------------------------------------------------------
// Off (CN 1, C 0) until 100 and from 300; A steps 0, 1 at 200. Output 1 stands on side B
// and carries A's level while the switch is on, Z while it is off; every change after 10.
void tgate(FamilyRun& f) {
    Component* u = f.part(f.type("TGATE"), "S1");
    f.net("A", {{u, -1}, {u, 1}});
    f.net("B", {{u, -2}, {u, 2}});
    f.net("CN", {{u, -3}});
    f.net("C", {{u, -4}});
    Outcome run;
    ASSERT_NO_FATAL_FAILURE(f.simulate("tgate", {family::steps("A", {{0, 0}, {200, 1}}),
                                                family::steps("CN", {{0, 1}, {100, 0}, {300, 1}}),
                                                family::steps("C", {{0, 0}, {100, 1}, {300, 0}})},
                                       500, "S1", &run));
    const std::vector<Change> expected = {{1, 3, 2, 10.0}, {1, 0, 3, 110.0}, {1, 1, 0, 210.0}, {1, 3, 1, 310.0}};
    family::expect_changes(family::of_pin(run.changes, 1), expected);
}

// ---- 74LS245: TRANSCEIVER ---------------------------------------------------------------
// A1 and B1 (outputs 9 and 1) on nets of their own, each with a stimulus. G disables the part
// until 100 and from 400 to 600; DIR is 1 (A to B) until 450. Changes ending high, X or Z
// from low or X take 8, the others 12.
void transceiver_245(FamilyRun& f) {
    Component* u = f.part(f.type("74LS245"), "U1");
    f.net("A1", {{u, -2}, {u, 2}});
    f.net("B1", {{u, -18}, {u, 18}});
    f.net("DIR", {{u, -1}});
    f.net("G", {{u, -19}});
    Outcome run;
    ASSERT_NO_FATAL_FAILURE(f.simulate("xcvr", {family::steps("A1", {{0, 0}, {200, 1}, {300, 0}, {450, 3}}),
                                               family::steps("B1", {{0, 3}, {500, 1}, {700, 0}}),
                                               family::steps("DIR", {{0, 1}, {450, 0}}),
                                               family::steps("G", {{0, 1}, {100, 0}, {400, 1}, {600, 0}})},
                                       800, "U1", &run));
    const std::vector<Change> b1 = {{1, 3, 2, 8.0}, {1, 0, 3, 112.0}, {1, 1, 0, 208.0}, {1, 0, 1, 312.0}, {1, 3, 0, 408.0}};
    family::expect_changes(family::of_pin(run.changes, 1), b1);
    const std::vector<Change> a1 = {{9, 3, 2, 8.0}, {9, 1, 3, 612.0}, {9, 0, 1, 712.0}};
    family::expect_changes(family::of_pin(run.changes, 9), a1);
}

// Bits of a byte as the steps of eight stimuli named prefix0 .. prefix7: (time, value) pairs.
std::vector<Wave> byte_waves(const std::string& prefix, const std::vector<std::pair<double, int>>& values) {
    std::vector<Wave> out;
    for (int b = 0; b < 8; ++b) {
        Wave w{prefix + std::to_string(b), {}};
        for (const auto& [t, v] : values) w.steps.push_back({t, (v >> b) & 1});
        out.push_back(w);
    }
    return out;
}

// ---- AM27S25: RPROM from a file made by the PROM generator --------------------------------
// promgen writes words 0 and 1 and the preset word 512 (the rest stay all ones). The clock
// rises at 100, 200, 400 and 500; A0 is 1 from 150; INIT loads the preset word at once at
// 300; ES (latched at the clock) goes to 1 at 450 and E2 to 0 at 600, which turns the
// outputs off. Output k shows register bit k - 1; every change after 15.
void rprom_27s25(FamilyRun& f) {
    ASSERT_NO_FATAL_FAILURE(promgen(f, "rp.prm\n513\nn\nn\n8\n10000001\n01000010\nj 512\n11100111\nexit\n"));
    Component* u = f.part(f.type("AM27S25"), "U1");
    f.values(u, {"rp.prm"});
    f.net("A0", {{u, -1}});
    f.net("GND", {{u, -2}, {u, -3}, {u, -4}, {u, -5}, {u, -6}, {u, -7}, {u, -8}, {u, -9}, {u, -11}});
    f.net("ES", {{u, -10}});
    f.net("E2", {{u, -13}});
    f.net("CP", {{u, -14}});
    f.net("INIT", {{u, -15}});
    for (int k = 0; k < 8; ++k) f.net("Q" + std::to_string(k), {{u, 16 + k}});
    Outcome run;
    ASSERT_NO_FATAL_FAILURE(f.simulate("rprom", {family::steps("A0", {{0, 0}, {150, 1}}), family::steps("ES", {{0, 0}, {450, 1}}),
                                                family::steps("E2", {{0, 1}, {600, 0}}),
                                                family::steps("CP", {{0, 0}, {100, 1}, {150, 0}, {200, 1}, {250, 0}, {400, 1},
                                                                     {450, 0}, {500, 1}, {550, 0}}),
                                                family::steps("INIT", {{0, 1}, {300, 0}, {350, 1}})},
                                       700, "U1", &run));
    const int w0 = 0x81, w1 = 0x42, preset = 0xE7;
    // E1 tied to GND enables the outputs while the run settles: they show the register, X.
    std::vector<Change> expected;
    for (int b = 0; b < 8; ++b) expected.push_back({b + 1, (w0 >> b) & 1, 2, 115.0});   // word 0
    count_step(expected, 8, w0, w1, 200.0, 15.0, 15.0);                                  // word 1
    count_step(expected, 8, w1, preset, 300.0, 15.0, 15.0);                              // the preset word
    count_step(expected, 8, preset, w1, 400.0, 15.0, 15.0);                              // word 1 again
    for (int b = 0; b < 8; ++b) expected.push_back({b + 1, 3, (w1 >> b) & 1, 615.0});   // off
    std::sort(expected.begin(), expected.end());
    family::expect_changes(run.changes, expected);
}

// ---- 41256: DYNRAM written and read back ---------------------------------------------
// A write cycle stores D (1) at row 5, column 3 (early write: W falls before CAS), a read
// cycle reads it back. Q goes to Z when CAS returns to 1; every change after 75.
void dram_41256(FamilyRun& f) {
    Component* u = f.part(f.type("41256"), "U1");
    f.net("D", {{u, -2}});
    f.net("RAS", {{u, -4}});
    f.net("CAS", {{u, -15}});
    f.net("W", {{u, -3}});
    f.net("A0", {{u, -5}});
    f.net("A1", {{u, -7}});
    f.net("A2", {{u, -6}});
    f.net("GND", {{u, -12}, {u, -11}, {u, -10}, {u, -13}, {u, -9}, {u, -1}});
    f.net("Q", {{u, 14}});
    Outcome run;
    ASSERT_NO_FATAL_FAILURE(f.simulate("dram", {family::level("D", 1), family::steps("RAS", {{0, 1}, {100, 0}, {350, 1}, {450, 0}, {700, 1}}),
                                               family::steps("CAS", {{0, 1}, {250, 0}, {300, 1}, {550, 0}, {650, 1}}),
                                               family::steps("W", {{0, 1}, {200, 0}, {320, 1}}),
                                               family::level("A0", 1), family::steps("A1", {{0, 0}, {150, 1}, {400, 0}, {500, 1}}),
                                               family::steps("A2", {{0, 1}, {150, 0}, {400, 1}, {500, 0}})},
                                       800, "U1", &run));
    const std::vector<Change> expected = {{1, 3, 2, 375.0}, {1, 1, 3, 625.0}, {1, 3, 1, 725.0}};
    family::expect_changes(run.changes, expected);
}

// ---- TMS44C251: DPDRAM's random-access port written and read back ---------------------
// A CAS pulse without RAS floats DQ0 .. DQ3 (outputs 1 .. 4) first. Then a random-access
// cycle (TR at 1) with W at 0 at CAS writes 1 0 1 1 to row 1, column 0, and a read cycle
// reads it back while the stimuli of the data pads are at Z. Every change after 60.
void vram_44c251(FamilyRun& f) {
    Component* u = f.part(f.type("TMS44C251"), "U1");
    for (int k = 0; k < 4; ++k) f.net("DQ" + std::to_string(k), {{u, -(1 + k)}, {u, 1 + k}});
    f.net("RAS", {{u, -9}});
    f.net("CAS", {{u, -10}});
    f.net("W", {{u, -11}});
    f.net("HIGH", {{u, -12}, {u, -15}});
    f.net("GND", {{u, -13}, {u, -17}, {u, -18}, {u, -19}, {u, -20}, {u, -21}, {u, -22}, {u, -23}, {u, -24}});
    f.net("A0", {{u, -16}});
    Outcome run;
    std::vector<Wave> waves = {family::steps("RAS", {{0, 1}, {150, 0}, {350, 1}, {450, 0}, {700, 1}}),
                               family::steps("CAS", {{0, 1}, {20, 0}, {40, 1}, {250, 0}, {300, 1}, {550, 0}, {650, 1}}),
                               family::steps("W", {{0, 1}, {220, 0}, {320, 1}}), family::level("HIGH", 1),
                               family::steps("A0", {{0, 1}, {200, 0}, {400, 1}, {500, 0}})};
    const int data[4] = {1, 0, 1, 1};
    for (int k = 0; k < 4; ++k) waves.push_back(family::steps("DQ" + std::to_string(k), {{0, data[k]}, {360, 3}}));
    ASSERT_NO_FATAL_FAILURE(f.simulate("vram", waves, 800, "U1", &run));
    std::vector<Change> expected;
    for (int k = 0; k < 4; ++k) {
        expected.push_back({k + 1, 3, 2, 100.0});
        expected.push_back({k + 1, data[k], 3, 610.0});
        expected.push_back({k + 1, 3, data[k], 710.0});
    }
    std::sort(expected.begin(), expected.end());
    std::vector<Change> port;
    for (const Change& c : run.changes)
        if (c.pin <= 4) port.push_back(c);
    family::expect_changes(port, expected);
}

// ---- 74LS593: LS593 counting and loading ------------------------------------------------
// The clear holds the counter at 0 until 50; the counter clock rises at 100 .. 500 (counts
// 1 .. 5). The register clock takes F0 at 600 and CLOAD copies it into the counter at 650;
// the clock at 800 counts on to F1. Rises after 20, falls after 22.
void counter_593(FamilyRun& f) {
    Component* u = f.part(f.type("74LS593"), "U1");
    for (int b = 0; b < 8; ++b) f.net("D" + std::to_string(b), {{u, -(1 + b)}});
    f.net("CLOAD", {{u, -9}});
    f.net("CCLR", {{u, -10}});
    f.net("CCK", {{u, -11}});
    f.net("GND", {{u, -12}, {u, -13}, {u, -16}});
    f.net("RCK", {{u, -15}});
    for (int b = 0; b < 8; ++b) f.net("Q" + std::to_string(b), {{u, 17 + b}});
    Outcome run;
    std::vector<Wave> waves = byte_waves("D", {{0, 0xF0}});
    waves.push_back(family::steps("CLOAD", {{0, 1}, {650, 0}, {700, 1}}));
    waves.push_back(family::steps("CCLR", {{0, 0}, {50, 1}}));
    waves.push_back(family::steps("CCK", {{0, 0}, {100, 1}, {150, 0}, {200, 1}, {250, 0}, {300, 1}, {350, 0}, {400, 1},
                                          {450, 0}, {500, 1}, {550, 0}, {800, 1}, {850, 0}}));
    waves.push_back(family::steps("RCK", {{0, 0}, {600, 1}, {620, 0}}));
    ASSERT_NO_FATAL_FAILURE(f.simulate("ls593", waves, 900, "U1", &run));
    std::vector<Change> expected;
    for (int b = 1; b <= 8; ++b) expected.push_back({b, 0, 2, 22.0});
    for (int k = 1; k <= 5; ++k) count_step(expected, 8, k - 1, k, 100.0 * k, 20.0, 22.0);
    count_step(expected, 8, 5, 0xF0, 650.0, 20.0, 22.0);
    count_step(expected, 8, 0xF0, 0xF1, 800.0, 20.0, 22.0);
    std::sort(expected.begin(), expected.end());
    family::expect_changes(run.changes, expected);
}

// ---- FIFO16X4: filled and emptied ---------------------------------------------------------
// Master reset until 50 (output ready and the data 0, input ready 1). Sixteen words i = 0 ..
// 15 are shifted in (SI high from 100 + 100 i for 50); input ready falls at each shift and
// comes back at its end while there is room, and stays 0 once the sixteenth is in; a
// seventeenth shift at 1700 is refused. The first word falls through to the outputs at once.
// Then sixteen shifts out from 1800: output ready falls at each, and at its end the next word
// is shown with output ready back at 1; the first shift out gives input ready back. The
// table gives rises 28 and falls 32; the outputs drive no input, so each has (0 - 15) / 5 =
// -3 load steps of the type's coefficients (rising 0.4 and 0.02, falling 0.2 and 0.01):
// rises take 28 - 3 x ((-3 + 6) x 0.02 + 0.4) = 26.62, falls 32 - 3 x (3 x 0.01 + 0.2) = 31.31.
void fifo_16x4(FamilyRun& f) {
    const double rise = 26.62, fall = 31.31;
    Component* u = f.part(f.type("FIFO16X4"), "U1");
    f.net("MR", {{u, -1}});
    f.net("SI", {{u, -2}});
    f.net("HIGH", {{u, -3}, {u, -10}});
    for (int b = 0; b < 4; ++b) f.net("D" + std::to_string(b), {{u, -(4 + b)}});
    f.net("SO", {{u, -8}});
    f.net("IR", {{u, 16}});
    f.net("OR", {{u, 15}});
    for (int b = 0; b < 4; ++b) f.net("Q" + std::to_string(b), {{u, 14 - b}});
    std::vector<Wave> waves = {family::steps("MR", {{0, 0}, {50, 1}}), family::clock("SI", 100, 100, 17),
                               family::clock("SO", 1800, 100, 16), family::level("HIGH", 1)};
    for (int b = 0; b < 4; ++b) {
        Wave w{"D" + std::to_string(b), {{0, 0}}};
        for (int i = 1; i < 16; ++i) w.steps.push_back({70.0 + 100 * i, (i >> b) & 1});
        waves.push_back(w);
    }
    Outcome run;
    ASSERT_NO_FATAL_FAILURE(f.simulate("fifo", waves, 3500, "U1", &run));
    std::vector<Change> expected = {{1, 1, 2, rise}, {2, 0, 2, fall}};
    for (int b = 3; b <= 6; ++b) expected.push_back({b, 0, 2, fall});
    for (int i = 0; i < 16; ++i) {
        double t = 100.0 + 100 * i;
        expected.push_back({1, 0, 1, t + fall});
        if (i < 15) expected.push_back({1, 1, 0, t + 50.0 + rise});
    }
    expected.push_back({2, 1, 0, 100.0 + rise});
    for (int j = 0; j < 16; ++j) {
        double t = 1800.0 + 100 * j;
        expected.push_back({2, 0, 1, t + fall});
        if (j == 0) expected.push_back({1, 1, 0, t + 50.0 + rise});
        if (j < 15) {
            expected.push_back({2, 1, 0, t + 50.0 + rise});
            std::vector<Change> word;
            count_step(word, 4, j, j + 1, t + 50.0, rise, fall);
            for (Change c : word) {
                c.pin += 2;
                expected.push_back(c);
            }
        }
    }
    std::sort(expected.begin(), expected.end());
    family::expect_changes(run.changes, expected);
}

// ---- 82284: reset released three phases late ------------------------------------------
// The phase clock (-12) falls at 150, 250, ..., 650; RES (-1) is 0 until 320. No ready
// input qualifies (-13 at 0, the enables -10 and -11 at 1), so only the reset logic drives
// READY. At 150 RESET goes to 1 and the counter to 0; at 250 READY goes to 0; after the
// release the counter steps at 350, at 450 RESET goes to 0 and at 550 READY to 1. Every
// change after 10.
void clock_82284(FamilyRun& f) {
    Component* u = f.part(f.type("82284"), "U1");
    f.net("RES", {{u, -1}});
    f.net("PH", {{u, -13}});
    f.net("HIGH", {{u, -11}, {u, -12}});
    f.net("GND", {{u, -2}, {u, -3}, {u, -4}, {u, -5}, {u, -6}, {u, -7}, {u, -8}, {u, -10}, {u, -14}});
    f.net("RESET", {{u, 15}});
    f.net("CLK", {{u, 16}});
    f.net("READY", {{u, 17}});
    f.net("PCLK", {{u, 18}});
    Outcome run;
    ASSERT_NO_FATAL_FAILURE(f.simulate("clk284", {family::clock("PH", 100, 100, 6), family::steps("RES", {{0, 0}, {320, 1}}),
                                                 family::level("HIGH", 1)},
                                       800, "U1", &run));
    family::expect_changes(family::of_pin(run.changes, 1), {{1, 1, 2, 160.0}, {1, 0, 1, 460.0}});
    family::expect_changes(family::of_pin(run.changes, 3), {{3, 0, 2, 260.0}, {3, 1, 0, 560.0}});
}

// ---- 82288: a memory read cycle -----------------------------------------------------------
// The state machine steps at the clock's falling edges (150, 250, ...). S1 at 0 from 160 to
// 260 announces a memory read (S0 1, M/IO 1: kind 4): at 250 ALE (1) rises and DT/R (2)
// goes to 0; at 350 ALE falls, DEN (4) and MRDC (8) go to 0; at 450 the end state's first
// phase; READY at 0 from 500 to 560 ends the command at 550: the command outputs 5 .. 9 go
// to 1 and output 3 to 0. The mode inputs stand where the model wants them. Every change
// after 15.
void busctl_82288(FamilyRun& f) {
    Component* u = f.part(f.type("82288"), "U1");
    f.net("CLK", {{u, -1}});
    f.net("S1", {{u, -3}});
    f.net("READY", {{u, -8}});
    f.net("HIGH", {{u, -2}, {u, -4}, {u, -6}, {u, -9}, {u, -10}, {u, -11}});
    f.net("GND", {{u, -5}, {u, -7}});
    for (int k = 1; k <= 9; ++k) f.net("OUT" + std::to_string(k), {{u, 12 + k}});
    Outcome run;
    ASSERT_NO_FATAL_FAILURE(f.simulate("bus288", {family::clock("CLK", 100, 100, 7), family::steps("S1", {{0, 1}, {160, 0}, {260, 1}}),
                                                 family::steps("READY", {{0, 1}, {500, 0}, {560, 1}}), family::level("HIGH", 1)},
                                       800, "U1", &run));
    const std::vector<Change> expected = {
        {1, 1, 2, 265.0}, {2, 0, 2, 265.0},                                        // command, first phase
        {1, 0, 1, 365.0}, {4, 0, 2, 365.0}, {8, 0, 2, 365.0},                      // second phase
        {3, 0, 2, 565.0}, {5, 1, 2, 565.0}, {6, 1, 2, 565.0}, {7, 1, 2, 565.0},    // READY ends it
        {8, 1, 0, 565.0}, {9, 1, 2, 565.0},
    };
    family::expect_changes(run.changes, expected);
}

// ---- 8254: counter 0 in mode 0 -----------------------------------------------------------
// A control word 10 (counter 0, low byte only, mode 0) at address 3, then the count 3 at
// address 0; the end of that write drives OUT0 to 0. Counter 0 counts at the falling edges
// of CLK0 (650, 750, 850, ...) and OUT0 rises when the count reaches 0. Every change after 100.
void timer_8254(FamilyRun& f) {
    Component* u = f.part(f.type("8254"), "U1");
    for (int b = 0; b < 8; ++b) f.net("D" + std::to_string(b), {{u, -(8 - b)}, {u, 8 - b}});
    f.net("CLK0", {{u, -9}});
    f.net("HIGH", {{u, -11}, {u, -22}});
    f.net("WR", {{u, -23}});
    f.net("A0", {{u, -19}});
    f.net("A1", {{u, -20}});
    f.net("CS", {{u, -21}});
    f.net("OUT0", {{u, 10}});
    std::vector<Wave> waves = byte_waves("D", {{0, 0x10}, {300, 0x03}});
    waves.push_back(family::clock("CLK0", 600, 100, 6));
    waves.push_back(family::level("HIGH", 1));
    waves.push_back(family::steps("WR", {{0, 1}, {210, 0}, {250, 1}, {410, 0}, {450, 1}}));
    waves.push_back(family::steps("A0", {{0, 1}, {300, 0}}));
    waves.push_back(family::steps("A1", {{0, 1}, {300, 0}}));
    waves.push_back(family::steps("CS", {{0, 1}, {200, 0}, {260, 1}, {400, 0}, {460, 1}}));
    Outcome run;
    ASSERT_NO_FATAL_FAILURE(f.simulate("pit", waves, 1200, "U1", &run));
    family::expect_changes(family::of_pin(run.changes, 9), {{9, 0, 2, 550.0}, {9, 1, 0, 950.0}});
    for (int b = 1; b <= 8; ++b) EXPECT_TRUE(family::of_pin(run.changes, b).empty()) << "data output " << b;
}

// ---- 8259A: initialised, a request and its acknowledge --------------------------------------
// ICW1 (12: single, no ICW4) at A0 0, ICW2 (40) and OCW1 (no mask) at A0 1, each taking
// effect at the end of its write (150, 350, 550): ICW1 drives INT (13) to 0. IR2 rises at
// 700: INT goes to 1. The first INTA falling edge (900) puts level 2 in service, the second
// (1000) shows the vector 40 + 2 on the data bus, the second rising edge (1050) floats the
// bus and drops INT. Every change after 120.
void pic_8259a(FamilyRun& f) {
    Component* u = f.part(f.type("8259A"), "U1");
    for (int b = 0; b < 8; ++b) f.net("D" + std::to_string(b), {{u, -(11 - b)}, {u, 11 - b}});
    f.net("CS", {{u, -1}});
    f.net("WR", {{u, -2}});
    f.net("HIGH", {{u, -3}});
    f.net("A0", {{u, -27}});
    f.net("SPEN", {{u, -16}, {u, 16}});
    f.net("INTA", {{u, -26}});
    f.net("IR2", {{u, -20}});
    f.net("GND", {{u, -18}, {u, -19}, {u, -21}, {u, -22}, {u, -23}, {u, -24}, {u, -25}});
    f.net("INT", {{u, 17}});
    std::vector<Wave> waves = byte_waves("D", {{0, 0x12}, {200, 0x40}, {400, 0x00}, {600, 3}});
    for (Wave& w : waves) w.steps.back().second = 3;   // the bus left to the part from 600
    waves.push_back(family::steps("CS", {{0, 1}, {100, 0}, {160, 1}, {300, 0}, {360, 1}, {500, 0}, {560, 1}}));
    waves.push_back(family::steps("WR", {{0, 1}, {110, 0}, {150, 1}, {310, 0}, {350, 1}, {510, 0}, {550, 1}}));
    waves.push_back(family::level("HIGH", 1));
    waves.push_back(family::steps("A0", {{0, 0}, {200, 1}}));
    waves.push_back(family::level("SPEN", 1));
    waves.push_back(family::steps("INTA", {{0, 1}, {900, 0}, {950, 1}, {1000, 0}, {1050, 1}}));
    waves.push_back(family::steps("IR2", {{0, 0}, {700, 1}}));
    Outcome run;
    ASSERT_NO_FATAL_FAILURE(f.simulate("pic", waves, 1300, "U1", &run));
    family::expect_changes(family::of_pin(run.changes, 13), {{13, 0, 2, 270.0}, {13, 1, 0, 820.0}, {13, 0, 1, 1170.0}});
    std::vector<Change> bus, expected;
    for (const Change& c : run.changes)
        if (c.pin <= 8 && c.time > 1000.0) bus.push_back(c);
    for (int b = 0; b < 8; ++b) {
        int v = (0x42 >> b) & 1;
        expected.push_back({b + 1, v, 3, 1120.0});
        expected.push_back({b + 1, 3, v, 1170.0});
    }
    std::sort(expected.begin(), expected.end());
    family::expect_changes(bus, expected);
}

// ---- 8251A: a character sent ---------------------------------------------------------------
// Reset until 50; the mode 4D (asynchronous, factor 1, 8 bits, no parity, one stop bit) and
// the command 23 (transmit enable, DTR, RTS) written with C/D at 1, then the character 55
// with C/D at 0; CTS at 0. DTR (9) and RTS (10) go to 0 and TxRDY (12) to 1 after the
// command; the character empties the buffer (TxRDY 0) and starts at the next falling edge of
// TxC (650): the start bit, the bits 1 0 1 0 1 0 1 0 at the following edges, the stop bit at
// 1550, whose two halves are counted at 1600 and 1650; then TxEMPTY (13) returns to 1. Every
// change after 120.
void usart_8251a(FamilyRun& f) {
    Component* u = f.part(f.type("8251A"), "U1");
    const int pads[8] = {27, 28, 1, 2, 5, 6, 7, 8};
    for (int b = 0; b < 8; ++b) f.net("D" + std::to_string(b), {{u, -pads[b]}, {u, pads[b]}});
    f.net("RESET", {{u, -21}});
    f.net("CS", {{u, -11}});
    f.net("CD", {{u, -12}});
    f.net("WR", {{u, -10}});
    f.net("TXC", {{u, -9}});
    f.net("HIGH", {{u, -13}, {u, -3}});
    f.net("GND", {{u, -17}, {u, -22}, {u, -20}, {u, -25}});
    f.net("DTR", {{u, 24}});
    f.net("RTS", {{u, 23}});
    f.net("TXD", {{u, 19}});
    f.net("TXRDY", {{u, 15}});
    f.net("TXEMPTY", {{u, 18}});
    std::vector<Wave> waves = byte_waves("D", {{0, 0x4D}, {200, 0x23}, {400, 0x55}, {600, 3}});
    for (Wave& w : waves) w.steps.back().second = 3;
    waves.push_back(family::steps("RESET", {{0, 1}, {50, 0}}));
    waves.push_back(family::steps("CS", {{0, 1}, {100, 0}, {160, 1}, {300, 0}, {360, 1}, {500, 0}, {560, 1}}));
    waves.push_back(family::steps("WR", {{0, 1}, {110, 0}, {150, 1}, {310, 0}, {350, 1}, {510, 0}, {550, 1}}));
    waves.push_back(family::steps("CD", {{0, 1}, {400, 0}}));
    waves.push_back(family::clock("TXC", 600, 100, 12));
    waves.push_back(family::level("HIGH", 1));
    Outcome run;
    ASSERT_NO_FATAL_FAILURE(f.simulate("usart", waves, 1900, "U1", &run));
    family::expect_changes(family::of_pin(run.changes, 9), {{9, 0, 1, 470.0}});
    family::expect_changes(family::of_pin(run.changes, 10), {{10, 0, 1, 470.0}});
    family::expect_changes(family::of_pin(run.changes, 12), {{12, 1, 0, 470.0}, {12, 0, 1, 670.0}, {12, 1, 0, 770.0}});
    family::expect_changes(family::of_pin(run.changes, 13), {{13, 0, 1, 770.0}, {13, 1, 0, 1770.0}});
    std::vector<Change> txd = {{11, 0, 1, 770.0}};
    int level = 0;
    for (int b = 0; b < 8; ++b) {
        int v = (0x55 >> b) & 1;
        if (v != level) txd.push_back({11, v, level, 870.0 + 100 * b});
        level = v;
    }
    txd.push_back({11, 1, 0, 1670.0});   // the stop bit
    family::expect_changes(family::of_pin(run.changes, 11), txd);
}

// ---- PLA8X4 with the content file its special data name by default ------------------------
// pla8x4.cnt: a 2-to-4 decoder of I1 and I2 enabled by I3, O1 .. O4 for the codes 0 .. 3. The
// code runs 0, 1, 3, 2 (one input changing at a time) with I3 at 1, then I3 falls. The table
// gives rises 15 and falls 18; the outputs drive no input, so each has (0 - 15) / 5 = -3
// load steps of the type's coefficients: rises take 15 - 3 x ((-3 + 6) x 0.02 + 0.4) = 13.62,
// falls 18 - 3 x (3 x 0.01 + 0.2) = 17.31.
void pla_default_content(FamilyRun& f) {
    const double rise = 13.62, fall = 17.31;
    ASSERT_NO_FATAL_FAILURE(f.install_content("pla8x4.cnt"));
    Component* u = f.part(f.type("PLA8X4"), "U1");
    f.values(u, {"pla8x4.cnt", "TALVEK"});
    f.net("I1", {{u, -1}});
    f.net("I2", {{u, -2}});
    f.net("I3", {{u, -3}});
    f.net("GND", {{u, -4}, {u, -5}, {u, -6}, {u, -8}, {u, -9}});
    for (int k = 1; k <= 4; ++k) f.net("O" + std::to_string(k), {{u, 9 + k}});
    Outcome run;
    ASSERT_NO_FATAL_FAILURE(f.simulate("pla", {family::steps("I1", {{0, 0}, {100, 1}, {300, 0}}),
                                              family::steps("I2", {{0, 0}, {200, 1}}),
                                              family::steps("I3", {{0, 1}, {400, 0}})},
                                       500, "U1", &run));
    const std::vector<Change> expected = {
        {2, 0, 2, fall}, {3, 0, 2, fall}, {4, 0, 2, fall}, {1, 1, 2, rise},
        {2, 1, 0, 100 + rise}, {1, 0, 1, 100 + fall},
        {4, 1, 0, 200 + rise}, {2, 0, 1, 200 + fall},
        {3, 1, 0, 300 + rise}, {4, 0, 1, 300 + fall},
        {3, 0, 1, 400 + fall},
    };
    std::vector<Change> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    family::expect_changes(run.changes, sorted);
}

// ---- RFIFO512X8: RAMFIFO in single-device mode, two words written and read -----------------
// XI at 0, FL/RT at 1; RS resets until 50 (EF 0, FF 1, HF 1, the data outputs Z). A5 is
// written by W from 100 to 150 and 3C from 200 to 250; the first write clears EF, whose pad
// gives the part its read token. R reads A5 from 400 to 450 and 3C from 500 to 550, the
// second read finding the buffer empty (EF back to 0); between reads the data outputs float.
// The table gives rises 35 and falls 40; outputs that drive no input have (0 - 15) / 5 = -3
// load steps (rises 35 - 3 x 0.46 = 33.62, falls 40 - 3 x 0.23 = 39.31), EF and FF, which
// drive the part's own read and write enables (load 5), -2 (rises 35 - 2 x 0.48 = 34.04,
// falls 40 - 2 x 0.24 = 39.52).
void ramfifo_512x8(FamilyRun& f) {
    const double rise = 33.62, fall = 39.31, flag_rise = 34.04, flag_fall = 39.52;
    Component* u = f.part(f.type("RFIFO512X8"), "U1");
    for (int b = 0; b < 8; ++b) f.net("D" + std::to_string(b), {{u, -(2 + b)}});
    f.net("W", {{u, -1}});
    f.net("R", {{u, -25}});
    f.net("RS", {{u, -23}});
    f.net("GND", {{u, -10}});
    f.net("FLRT", {{u, -24}});
    f.net("EF", {{u, -21}, {u, 21}});
    f.net("FF", {{u, -11}, {u, 11}});
    f.net("HF", {{u, 22}});
    const int qpads[8] = {12, 13, 15, 16, 17, 18, 19, 20};
    for (int b = 0; b < 8; ++b) f.net("Q" + std::to_string(b), {{u, qpads[b]}});
    std::vector<Wave> waves = byte_waves("D", {{0, 0xA5}, {180, 0x3C}});
    waves.push_back(family::steps("W", {{0, 1}, {100, 0}, {150, 1}, {200, 0}, {250, 1}}));
    waves.push_back(family::steps("R", {{0, 1}, {400, 0}, {450, 1}, {500, 0}, {550, 1}}));
    waves.push_back(family::steps("RS", {{0, 0}, {50, 1}}));
    waves.push_back(family::level("FLRT", 1));
    Outcome run;
    ASSERT_NO_FATAL_FAILURE(f.simulate("ramfifo", waves, 700, "U1", &run));
    std::vector<Change> expected = {{9, 0, 2, flag_fall}, {10, 1, 2, flag_rise}, {11, 1, 2, rise}, {9, 1, 0, 150 + flag_rise},
                                    {9, 0, 1, 500 + flag_fall}};
    const int words[2] = {0xA5, 0x3C};
    for (int b = 0; b < 8; ++b) {
        expected.push_back({b + 1, 3, 2, rise});
        for (int k = 0; k < 2; ++k) {
            int v = (words[k] >> b) & 1;
            expected.push_back({b + 1, v, 3, 400 + 100 * k + fall});
            expected.push_back({b + 1, 3, v, 450 + 100 * k + (v ? fall : rise)});
        }
    }
    std::sort(expected.begin(), expected.end());
    family::expect_changes(run.changes, expected);
}

// ---- MUX4X2: MUDEM selecting ------------------------------------------------------------
// 1D0 .. 1D3 = 0 1 1 0 (1D2 falls at 400), 2D0 .. 2D3 = 1 0 0 1; the select code S1 S0 runs
// 0, 1 (100), 3 (200), 2 (300), then S0 goes to X at 500 and back to 0 at 600. With S0 at X
// a half whose two candidate inputs are both 0 stays 0 (no term is true), and one whose
// candidates differ gives X. Each output drives three inputs of a 74LS04 (load 15, its own),
// so a change takes the table's mean: 12 to 1 or X from 0 or X, 14 otherwise.
void mux_4x2(FamilyRun& f) {
    Component* u = f.part(f.type("MUX4X2"), "U1");
    Component* g = f.part(f.type("74LS04"), "U2");
    f.net("S0", {{u, -1}});
    f.net("S1", {{u, -2}});
    f.net("D12", {{u, -5}});
    f.net("HIGH", {{u, -4}, {u, -10}, {u, -13}});
    f.net("GND", {{u, -3}, {u, -6}, {u, -11}, {u, -12}});
    f.net("Y1", {{u, 8}, {g, -1}, {g, -3}, {g, -5}});
    f.net("Y2", {{u, 9}, {g, -9}, {g, -11}, {g, -13}});
    Outcome run;
    ASSERT_NO_FATAL_FAILURE(f.simulate("mux", {family::steps("S0", {{0, 0}, {100, 1}, {300, 0}, {500, 2}, {600, 0}}),
                                              family::steps("S1", {{0, 0}, {200, 1}}), family::steps("D12", {{0, 1}, {400, 0}}),
                                              family::level("HIGH", 1)},
                                       800, "U1", &run));
    const std::vector<Change> expected = {
        {2, 1, 2, 12.0}, {1, 0, 2, 14.0},       // code 0: 1D0, 2D0
        {1, 1, 0, 112.0}, {2, 0, 1, 114.0},     // code 1
        {2, 1, 0, 212.0}, {1, 0, 1, 214.0},     // code 3
        {1, 1, 0, 312.0}, {2, 0, 1, 314.0},     // code 2
        {1, 0, 1, 414.0},                       // 1D2 falls
        {2, 2, 0, 512.0},                       // S0 at X: 2D2 0, 2D3 1
        {2, 0, 2, 614.0},                       // code 2 again
    };
    family::expect_changes(run.changes, expected);
}

const family::Family kFamilies[] = {
    {"ShiftcountCounts", counter_161},
    {"PromFromPromgen", prom_288},
    {"StatramWrittenAndRead", ram_7489},
    {"Pal22v10FromJedec", pal_22v10},
    {"GalFromJedec", gal_16v8},
    {"MceflipflopWithLoads", mce_74f74},
    {"MonoflipflopTimedByCapacitor", mono_74ls123},
    {"TgateSwitches", tgate},
    {"TransceiverBothWays", transceiver_245},
    {"RpromFromPromgen", rprom_27s25},
    {"DynramWrittenAndRead", dram_41256},
    {"DpdramWrittenAndRead", vram_44c251},
    {"Ls593CountsAndLoads", counter_593},
    {"FifoFilledAndEmptied", fifo_16x4},
    {"RamfifoWrittenAndRead", ramfifo_512x8},
    {"Clock82284ReleasesReset", clock_82284},
    {"Busctl82288MemoryRead", busctl_82288},
    {"Timer8254CountsInModeZero", timer_8254},
    {"Pic8259aAcknowledgesARequest", pic_8259a},
    {"Usart8251aSendsACharacter", usart_8251a},
    {"PlaFromItsDefaultContent", pla_default_content},
    {"MudemSelects", mux_4x2},
};

TEST_P(FamilyRun, RunsAsWorkedByHand) { GetParam().run(*this); }

INSTANTIATE_TEST_SUITE_P(Caestd, FamilyRun, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<family::Family>& i) { return std::string(i.param.name); });

}  // namespace
