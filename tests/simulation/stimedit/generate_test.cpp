// The waveform generators: clock, counter and shift register outputs and the clock's
// frequency, worked out by hand.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ring_text.h"
#include "simulation/stimedit/generate.h"

namespace {

using ringtext::Owned;
using ringtext::text;

// Signals owned by the test, each "0@0" unless given.
struct Signals {
    std::vector<StimuliSignal*> all;
    explicit Signals(int n, const std::string& first = "0@0") {
        for (int i = 0; i < n; ++i) all.push_back(ringtext::signal(i == 0 ? first : "0@0"));
    }
    ~Signals() {
        for (StimuliSignal*& s : all) se_signal_free(s);
    }
};

TEST(Generators, Clock) {
    struct Case {
        const char* before;
        long periods;
        double start;
        int level;
        double h1, h2;
        SeEdit result;
        const char* after;
    } cases[] = {
        // Three periods from low at 0: the old transitions up to 600 ns go, 1@650 stays.
        {"0@0 1@50 0@550 1@650", 3, 0, 0, 100, 100, SE_EDIT_CHANGED, "0@0 1@100 0@200 1@300 0@400 1@500 1@650"},
        {"0@0", 2, 250, 1, 30, 70, SE_EDIT_CHANGED, "0@0 1@250 0@280 1@350 0@380"},
        // A transition of the other level at the start is replaced.
        {"1@0", 1, 0, 0, 100, 100, SE_EDIT_CHANGED, "0@0 1@100"},
        {"0@0 X@120", 1, 100, 1, 10, 10, SE_EDIT_CHANGED, "0@0 1@100 0@110"},
        {"0@0", 0, 0, 0, 100, 100, SE_EDIT_NONE, "0@0"},
        // Ending beyond single precision: refused, nothing changed.
        {"0@0", 5000, 0, 0, 1e37, 1e37, SE_EDIT_REFUSED, "0@0"},
    };
    for (const Case& c : cases) {
        Owned o(c.before);
        EXPECT_EQ(se_generate_clock(o.s, c.periods, c.start, c.level, c.h1, c.h2), c.result) << c.before;
        EXPECT_EQ(text(o.s), c.after) << c.before;
    }
}

TEST(Generators, ClockFrequency) {
    struct Case {
        double h1, h2;
        double value;
        const char* unit;
    } cases[] = {
        {100, 100, 5, "MHz"},
        {500, 500, 1, "MHz"},
        {5e8, 5e8, 1, "Hz"},
        {0.25, 0.25, 2, "GHz"},
        {0.0005, 0.0005, 1000, "GHz"},   // 10^12 Hz: the unit table ends at GHz
        {5e11, 5e11, 0.001, "Hz"},       // below 1 Hz: the first unit
    };
    for (const Case& c : cases) {
        SeFrequency f = se_clock_frequency(c.h1, c.h2);
        EXPECT_NEAR(f.value, c.value, c.value * 1e-12) << c.h1;
        EXPECT_STREQ(se_frequency_unit(f.unit), c.unit) << c.h1;
    }
    double h1 = 100, h2 = 100;
    se_set_clock_frequency(10, 2, &h1, &h2);
    EXPECT_NEAR(h1, 50, 1e-9);
    EXPECT_NEAR(h2, 50, 1e-9);
    h1 = 60;
    h2 = 140;
    se_set_clock_frequency(10, 2, &h1, &h2);
    EXPECT_NEAR(h1, 30, 1e-9) << "the ratio 30:70 is kept";
    EXPECT_NEAR(h2, 70, 1e-9);
    se_set_clock_frequency(1, 3, &h1, &h2);
    EXPECT_NEAR(h1, 0.3, 1e-12);
    EXPECT_NEAR(h2, 0.7, 1e-12);
}

TEST(Generators, CountPatterns) {
    // Two signals in GRAY from 0 (bit 1, bit 0): 00, 01, 11, 10.
    std::vector<uint32_t> gray;
    for (uint32_t c = 0; c < 4; ++c) gray.push_back(se_counter_pattern(c, 2, SE_COUNT_GRAY));
    EXPECT_EQ(gray, (std::vector<uint32_t>{0, 1, 3, 2}));
    // Three signals in PING-PONG: 000, 111, 001, 110, 010, 101, 011, 100.
    std::vector<uint32_t> ping;
    for (uint32_t c = 0; c < 8; ++c) ping.push_back(se_counter_pattern(c, 3, SE_COUNT_PING_PONG));
    EXPECT_EQ(ping, (std::vector<uint32_t>{0, 7, 1, 6, 2, 5, 3, 4}));
    EXPECT_EQ(se_counter_pattern(6, 3, SE_COUNT_BINARY), 6u);
    // 32 signals use bit 31.
    EXPECT_EQ(se_counter_pattern(0x80000000u, 32, SE_COUNT_GRAY), 0xC0000000u);
    EXPECT_EQ(se_counter_pattern(1u, 32, SE_COUNT_PING_PONG), 0xFFFFFFFFu);
    EXPECT_EQ(se_counter_pattern(0x80000001u, 32, SE_COUNT_PING_PONG), 0xBFFFFFFFu);
    EXPECT_EQ(se_counter_next(5, 0), 6u);
    EXPECT_EQ(se_counter_next(3, 3), 0u) << "the maximum count starts again at 0";
    EXPECT_EQ(se_counter_next(0xFFFFFFFFu, 0), 0u);
}

TEST(Generators, Counter) {
    // GRAY over A (bit 0) and B from 0 with maximum 3: 00, 01, 11, 10, 00 at 0, 100, ... 400.
    // A's old 1@450 lies before the end (500) and goes; 0@520 lies after it and stays.
    Signals s(2, "0@0 1@450 0@520");
    EXPECT_EQ(se_generate_counter(s.all, 0, 100, 4, 0, 3, SE_COUNT_GRAY), SE_EDIT_CHANGED);
    EXPECT_EQ(text(s.all[0]), "0@0 1@100 0@300 0@520");
    EXPECT_EQ(text(s.all[1]), "0@0 1@200 0@400");

    Signals b(3);
    EXPECT_EQ(se_generate_counter(b.all, 10, 10, 3, 5, 0, SE_COUNT_BINARY), SE_EDIT_CHANGED);
    // Counts 5, 6, 7, 8 (101, 110, 111, 000) at 10, 20, 30, 40.
    EXPECT_EQ(text(b.all[0]), "0@0 1@10 0@20 1@30 0@40");
    EXPECT_EQ(text(b.all[1]), "0@0 1@20 0@40");
    EXPECT_EQ(text(b.all[2]), "0@0 1@10 0@40");

    // A count of 2^31 over 32 signals sets the last one.
    Signals w(32);
    EXPECT_EQ(se_generate_counter(w.all, 0, 10, 1, 0x80000000u, 0, SE_COUNT_BINARY), SE_EDIT_CHANGED);
    EXPECT_EQ(text(w.all[31]), "1@0");
    EXPECT_EQ(text(w.all[0]), "0@0 1@10");

    Signals many(33);
    EXPECT_EQ(se_generate_counter(many.all, 0, 10, 1, 0, 0, SE_COUNT_BINARY), SE_EDIT_REFUSED);
    EXPECT_EQ(text(many.all[0]), "0@0");
}

TEST(Generators, Shift) {
    // Four signals, initial value 1, shift-in 0: the 1 moves from the first to the last, then
    // all stay at 0.
    Signals s(4);
    EXPECT_EQ(se_generate_shift(s.all, 0, 10, 4, 1, SE_SHIFT_IN_0), SE_EDIT_CHANGED);
    EXPECT_EQ(text(s.all[0]), "1@0 0@10");
    EXPECT_EQ(text(s.all[1]), "0@0 1@10 0@20");
    EXPECT_EQ(text(s.all[2]), "0@0 1@20 0@30");
    EXPECT_EQ(text(s.all[3]), "0@0 1@30 0@40");

    // With FEEDBACK the 1 comes back to the first signal.
    Signals f(4);
    EXPECT_EQ(se_generate_shift(f.all, 0, 10, 5, 1, SE_SHIFT_IN_FEEDBACK), SE_EDIT_CHANGED);
    EXPECT_EQ(text(f.all[0]), "1@0 0@10 1@40 0@50");
    EXPECT_EQ(text(f.all[1]), "0@0 1@10 0@20 1@50");
    EXPECT_EQ(text(f.all[3]), "0@0 1@30 0@40");

    // X shifted in.
    Signals x(2);
    EXPECT_EQ(se_generate_shift(x.all, 0, 10, 2, 0, SE_SHIFT_IN_X), SE_EDIT_CHANGED);
    EXPECT_EQ(text(x.all[0]), "0@0 X@10");
    EXPECT_EQ(text(x.all[1]), "0@0 X@20");
}

}  // namespace
