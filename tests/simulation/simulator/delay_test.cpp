// The delay model: transition kinds, delay tables, condition rows, load delays, timing values.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "harness.h"

namespace {

using namespace simtest;

// Each test starts from fresh_run(4, 1). Tests with several cases call SetUp() again for each
// case, so every case gets a run of its own and levels, links or types from one case never reach
// the next.
class Delays : public RunTest {
protected:
    void SetUp() override { fresh_run(4, 1); }
};

// Changes between levels 0, 1, X and Z are numbered 0 to 11, row by row, with the diagonal (no
// change) left out: kind = 3 from + to, less 1 when to > from. For example, 1 to Z is 3 + 3 - 1 =
// 5, and X to 1 is 6 + 1 = 7.
TEST(TransitionKinds, NumberTheChangesOfLevel) {
    // Row and column indices are the from and to levels; -1 on the diagonal marks "no change of
    // level".
    const int expected[4][4] = {
        {-1, 0, 1, 2},
        {3, -1, 4, 5},
        {6, 7, -1, 8},
        {9, 10, 11, -1},
    };
    for (int from = 0; from < 4; ++from) {
        for (int to = 0; to < 4; ++to) {
            EXPECT_EQ(tim_transition_kind(from, to), expected[from][to]) << from << "->" << to;
        }
    }
    EXPECT_EQ(tim_transition_kind(5, 0), 6);   // a model's own code counts as X
    // Rising means every change out of 0 (kinds 0 to 2) and X to 1 or X to Z (kinds 7 and 8).
    // Every change out of 1 or Z, and X to 0, counts as falling.
    const bool rising[12] = {true, true, true, false, false, false, false, true, true, false, false, false};
    for (int kind = 0; kind < 12; ++kind) EXPECT_EQ(tim_kind_is_rising(kind), rising[kind]) << kind;
}

// The trigger is an input given as a negative pin number (-1 CLK, -2 D, -3 CLR in the flip-flop
// cases). Row and column are where delay_mean is expected to leave tim_last_row and
// tim_last_column. Deviation is the table entry at that row and column.
struct MeanCase {
    const char* what;
    int pin;
    int from;
    int to;
    int trigger;
    int trigger_level;
    double mean;
    int row;
    int column;
    double deviation;
};

// The example of the layout note: rows by the triggering input, columns by output and kind.
TEST_F(Delays, DelayMeanReadsTheTablesOfTheFlipFlopExample) {
    // ctype_check returns null for a type it accepts and a message otherwise. The test at 673
    // relies on the same convention.
    ComponentType* t = read_group_fixture("dff.group");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(ctype_check(t), nullptr);
    Element* ff = make_element("FLIPFLOP", 1, 3, 2, true, nullptr);
    ff->component_type = t;
    const MeanCase cases[] = {
        {"Q rises from CLK", 1, 0, 1, -1, 1, 12.0, 0, 0, 1.5},
        {"Q falls from CLK", 1, 1, 0, -1, 1, 10.0, 0, 1, 1.0},
        {"QN rises from CLK", 2, 0, 1, -1, 1, 13.0, 0, 2, 1.5},
        {"QN falls from CLK", 2, 1, 0, -1, 1, 11.0, 0, 3, 1.0},
        {"Q falls from CLR", 1, 1, 0, -3, 0, 8.0, 1, 1, 1.0},
        {"Q rises from CLR", 1, 0, 1, -3, 0, 9.0, 1, 0, 1.25},
        {"QN falls from CLR", 2, 1, 0, -3, 0, 8.5, 1, 3, 1.0},
        {"Z to 0 uses the fall column", 1, 3, 0, -1, 1, 10.0, 0, 1, 1.0},
        {"Z to 1 uses the rise column", 1, 3, 1, -1, 1, 12.0, 0, 0, 1.5},
        {"Z to X uses the fall column", 1, 3, 2, -1, 1, 10.0, 0, 1, 1.0},
        {"X to 1", 1, 2, 1, -1, 1, 12.0, 0, 0, 1.5},
        {"1 to X", 1, 1, 2, -1, 1, 10.0, 0, 1, 1.0},
        {"D has band 0", 1, 0, 1, -2, 1, 12.0, 0, 0, 1.5},
        {"no triggering input: row 0", 1, 0, 1, 0, LEVEL_X, 12.0, 0, 0, 1.5},
    };
    // Each case asks the mean first and then the deviation at the row and column the mean left
    // behind. This is the two-step order the delay slots are used in.
    for (const MeanCase& c : cases) {
        EXPECT_EQ(ff->cls->delay_mean(ff, c.pin, c.from, c.to, c.trigger, c.trigger_level), c.mean) << c.what;
        EXPECT_EQ(tim_last_row(), c.row) << c.what;
        EXPECT_EQ(tim_last_column(), c.column) << c.what;
        EXPECT_EQ(ff->cls->delay_deviation(ff, c.row, c.column), c.deviation) << c.what;
    }
}

struct ConditionCase {
    const char* what;
    // A level below 0 means put_level is not called for that input, so the input never had a
    // transition.
    int a, b, s;          // levels of inputs A, B, S; -1: no transition yet
    int from, to;
    int trigger;
    int trigger_level;
    double mean;
    int row;
};

// mux.group: A (-1) has the condition S and band 9; B (-2) the conditions S then A and
// band 0; S (-3) the condition S itself and band 12. Entry (row, column) = 10 row + column + 1.
TEST_F(Delays, ConditionInputsPickTheRowWithinTheBand) {
    ComponentType* t = read_group_fixture("mux.group");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(ctype_check(t), nullptr);
    // Band plus row within the band gives the row. A with S low: 9 + 0 = row 9, entry 10·9 + 0 + 1
    // = 91. X, Z and an undriven S all read as X (2), giving row 11. For B, the first condition S
    // is the low base-3 digit and A the high one. S low, A high gives 3·1 + 0 = 3, and falling
    // uses column 1, so the entry is 32. S and A at X give 3·2 + 2 = 8.
    const ConditionCase cases[] = {
        {"A with S low", 1, 0, 0, 0, 1, -1, 1, 91.0, 9},
        {"A with S high", 1, 0, 1, 0, 1, -1, 1, 101.0, 10},
        {"A with S at X", 1, 0, LEVEL_X, 0, 1, -1, 1, 111.0, 11},
        {"A with S at Z reads X", 1, 0, LEVEL_Z, 0, 1, -1, 1, 111.0, 11},
        {"A with S never driven", 1, 0, -1, 0, 1, -1, 1, 111.0, 11},
        {"B falling, S low, A high", 1, 0, 0, 1, 0, -2, 0, 32.0, 3},
        {"B falling, S and A at X", LEVEL_X, 0, LEVEL_X, 1, 0, -2, 0, 82.0, 8},
        {"B rising, S high, A low", 0, 1, 1, 0, 1, -2, 1, 11.0, 1},
        {"S uses its new level", 0, 0, 0, 0, 1, -3, 1, 131.0, 13},
    };
    // The group is read again for every case because SetUp() starts a fresh run.
    for (const ConditionCase& c : cases) {
        SetUp();
        ComponentType* type = read_group_fixture("mux.group");
        Element* mux = make_element("MUX", 1, 3, 1, true, nullptr);
        mux->component_type = type;
        if (c.a >= 0) put_level(mux, -1, c.a, 1.0);
        if (c.b >= 0) put_level(mux, -2, c.b, 1.0);
        if (c.s >= 0) put_level(mux, -3, c.s, 1.0);
        EXPECT_EQ(mux->cls->delay_mean(mux, 1, c.from, c.to, c.trigger, c.trigger_level), c.mean) << c.what;
        EXPECT_EQ(tim_last_row(), c.row) << c.what;
    }
}

// The column is the one expected for the output pin and change of level when the type has no
// condition or output tables.
struct PlainCase {
    int columns;
    int pin;
    int from;
    int to;
    int column;
};

TEST_F(Delays, WithoutTablesEachOutputHasARiseAndAFallColumn) {
    // With 4 columns, output p rises in column 2(p - 1) and falls in the next one. With 2 columns
    // both outputs share columns 0 and 1. With 1 column every change reads column 0.
    const PlainCase cases[] = {
        {4, 1, 0, 1, 0}, {4, 1, 1, 0, 1}, {4, 2, 0, 1, 2}, {4, 2, 1, 0, 3},
        {4, 1, 0, LEVEL_Z, 0},   // kind 2 is rising
        {4, 2, LEVEL_Z, 1, 3},   // kind 10 is not
        {2, 1, 0, 1, 0}, {2, 2, 0, 1, 0}, {2, 2, 1, 0, 1},
        {1, 2, 1, 0, 0},
    };
    for (const PlainCase& c : cases) {
        SetUp();
        ComponentType* t = ctype_new(2, 2, 0, 1, c.columns, 0, 0);
        // Each entry holds its column number plus 1, so the mean returned shows which column was
        // read.
        for (int k = 0; k < c.columns; ++k) t->mean_table[k] = static_cast<float>(k + 1);
        Element* g = make_element("GATE", 1, 2, 2, true, nullptr);
        g->component_type = t;
        EXPECT_EQ(g->cls->delay_mean(g, c.pin, c.from, c.to, -1, 1), c.column + 1.0)
            << c.columns << " columns, pin " << c.pin << " " << c.from << "->" << c.to;
        EXPECT_EQ(tim_last_column(), c.column);
        EXPECT_EQ(tim_last_row(), 0);
    }
}

TEST_F(Delays, TheCheckRefusesWordsThatPointOutsideTheTable) {
    ComponentType* t = read_group_fixture("dff.group");
    ASSERT_NE(t, nullptr);
    t->condition_words[3] = 2u << 24;   // band 2 of 2 rows
    EXPECT_NE(ctype_check(t), nullptr);
    t->condition_words[3] = 4u;         // input 4 of 3
    EXPECT_NE(ctype_check(t), nullptr);
    t->condition_words[3] = 1u << 24;
    t->output_words[3] = 3u << 16;      // base 3, kind 9 offset 1: column 4 of 4
    t->output_words[3] |= 0x10u;
    EXPECT_NE(ctype_check(t), nullptr);
    t->output_words[3] = 135184u;
    EXPECT_EQ(ctype_check(t), nullptr);
    std::swap(t->constraint_table[0], t->constraint_table[1]);
    EXPECT_NE(ctype_check(t), nullptr);
    // ctype_new returns null for 129 in its fourth count and for 65 in its fifth, the place that
    // gives the column count at 662.
    EXPECT_EQ(ctype_new(1, 1, 0, 129, 1, 0, 0), nullptr);
    EXPECT_EQ(ctype_new(1, 1, 0, 1, 65, 0, 0), nullptr);
}

struct LoadCase {
    const char* what;
    int kind;
    bool connected;
    int total_load;
    float spread;
    // The output's own load, in the same units as the net's total load. It is subtracted from the
    // total before the steps of 5 are counted.
    int own_load;
    double mean;
    double expected;
    double term;
};

// Rising: factor 1.25, c0 0.5, c1 0.125. Falling: factor 1, c0 0.25, c1 0.
TEST_F(Delays, LoadDelayByHand) {
    const LoadCase cases[] = {
        // n = (45 - 15) / 5 = 6: 10 * 1.25 + 6 * ((6 + 6) * 0.125 + 0.5) = 24.5;
        // term 45 * 0.25 / 3 * (0.5 / 5 + 0.125 / 25) = 3.75 * 0.105.
        {"rising", 0, true, 45, 0.25f, 15, 10.0, 24.5, 0.39375},
        // 10 + 6 * (12 * 0 + 0.25) = 11.5; term 3.75 * 0.05.
        {"falling", 3, true, 45, 0.25f, 15, 10.0, 11.5, 0.1875},
        // n = (5 - 15) / 5 = -2: 12.5 - 2 * (4 * 0.125 + 0.5) = 10.5.
        {"light load", 7, true, 5, 0.0f, 15, 10.0, 10.5, 0.0},
        // n = (47 - 12) / 5 = 7, 12 * 2 / 5 = 4: 12.5 + 7 * (11 * 0.125 + 0.5) = 25.625.
        {"integer steps", 8, true, 47, 0.0f, 12, 10.0, 25.625, 0.0},
        {"a mean of 0 stays 0", 0, true, 45, 0.25f, 15, 0.0, 0.0, 0.0},
        {"no connection", 1, false, 0, 0.0f, 15, 10.0, 12.5, 0.0},
    };
    for (const LoadCase& c : cases) {
        SetUp();
        ComponentType* t = ctype_new(1, 1, 0, 1, 1, 0, 0);
        t->rising_factor = 1.25f;
        t->rising_c0 = 0.5f;
        t->rising_c1 = 0.125f;
        t->falling_factor = 1.0f;
        t->falling_c0 = 0.25f;
        t->falling_c1 = 0.0f;
        // Output loads are indexed by pin, so the slot used is the one for output 1.
        t->output_loads[1] = static_cast<int16_t>(c.own_load);
        Element* g = make_element("GATE", 1, 1, 1, true, nullptr);
        g->component_type = t;
        // The stale 99.0 shows that every call rewrites the term. It becomes 0 when the net has no
        // spread or there is no connection at all.
        g->load_delay_term = 99.0f;
        if (c.connected) {
            Element* net = make_element("TTL", 4, 1, 1, true, nullptr, "N", "CONNECTION");
            net->total_load = c.total_load;
            net->load_spread = c.spread;
            // Output 1 of the gate drives pin -1 of the connection element. load_delay finds the
            // net's load and spread through this link.
            link(g, 1, net, -1);
        }
        // Without a connection, only the factor applies: 10 · 1.25 = 12.5.
        EXPECT_DOUBLE_EQ(g->cls->load_delay(g, c.mean, 1, c.kind), c.expected) << c.what;
        EXPECT_NEAR(g->load_delay_term, c.term, 1e-7) << c.what;
    }
}

TEST_F(Delays, DelayMeanAndDeviationCarryTheLoad) {
    ComponentType* t = read_group_fixture("dff.group");
    Element* ff = make_element("FLIPFLOP", 1, 3, 2, true, nullptr);
    ff->component_type = t;
    Element* net = make_element("TTL", 4, 1, 1, true, nullptr, "N", "CONNECTION");
    net->total_load = 45;
    net->load_spread = 0.25f;
    link(ff, 1, net, -1);
    // Q rises from CLK: 12 + 6 * ((6 + 6) * 0.125 + 0.5) = 24; the load term 0.39375 joins
    // the table deviation 1.5.
    EXPECT_DOUBLE_EQ(ff->cls->delay_mean(ff, 1, 0, 1, -1, 1), 24.0);
    // The load term and the table deviation combine as the root of the sum of their squares:
    // √(1.5² + 0.39375²).
    EXPECT_NEAR(ff->cls->delay_deviation(ff, 0, 0), std::sqrt(1.5 * 1.5 + 0.39375 * 0.39375), 1e-6);
    // QN has no connection: no load term, the table entry as it is.
    EXPECT_DOUBLE_EQ(ff->cls->delay_mean(ff, 2, 0, 1, -1, 1), 13.0);
    // The mean just asked for QN had no connection, so no load term is left to join the entry.
    EXPECT_EQ(ff->cls->delay_deviation(ff, 0, 2), 1.5);
    // A term of at most 0.0001 is left out.
    ff->load_delay_term = 0.0001f;
    EXPECT_EQ(ff->cls->delay_deviation(ff, 0, 1), 1.0);
}

// What the output propagation asks in one call must be what the two slots answer one after
// the other: the same mean and deviation to the bit, the same last row and column and the
// same load term left behind, whichever way the row and column are chosen or the pin or the
// type are missing.
TEST_F(Delays, MeanAndDeviationTogetherAreTheTwoSlotsAnswers) {
    // Every case compares the combined call with the two slots called one after the other,
    // starting from the same state.
    struct Case {
        const char* what;
        const char* fixture;   // the type's group; null: a type made here, "" for none
        int pin;
        int from;
        int to;
        int trigger;
        int trigger_level;
        int s_level;           // the mux's select input, -1: not driven
        bool connected;        // output 1 drives a net with a load and a spread
        float old_term;        // the load term left by the delay before
    };
    const Case cases[] = {
        {"flip-flop: Q rises from CLK with the load", "dff.group", 1, 0, 1, -1, 1, -1, true, 0.0f},
        {"flip-flop: Q falls from CLR with the load", "dff.group", 1, 1, 0, -3, 0, -1, true, 0.0f},
        {"flip-flop: QN has no connection", "dff.group", 2, 0, 1, -1, 1, -1, true, 0.5f},
        {"flip-flop: a pin that is no output keeps the last term", "dff.group", 3, 0, 1, -1, 1, -1, true, 0.5f},
        {"flip-flop: pin 0", "dff.group", 0, 0, 1, -1, 1, -1, false, 0.5f},
        {"mux: the row by the select input", "mux.group", 1, 0, 1, -1, 1, 1, false, 0.0f},
        {"mux: the select input at X", "mux.group", 1, 1, 0, -1, 0, LEVEL_X, true, 0.0f},
        {"mux: the band lies below the table", "mux-short", 1, 0, 1, -1, 1, 1, true, 0.0f},
        {"no tables: the fall column", nullptr, 2, 1, 0, -1, 1, -1, false, 0.0f},
        {"no tables: rising with the load", nullptr, 1, 0, 1, -2, 0, -1, true, 0.0f},
        {"no tables: X to Z", nullptr, 1, LEVEL_X, LEVEL_Z, -1, 1, -1, true, 0.0f},
        {"no type", "", 1, 0, 1, -1, 1, -1, true, 0.25f},
    };
    for (const Case& c : cases) {
        SetUp();
        ComponentType* t = nullptr;
        // "mux-short" is the mux group with its rows cut to 9. A's band then starts at the first
        // row past the table.
        if (c.fixture && std::string(c.fixture) == "mux-short") {
            t = read_group_fixture("mux.group");
            t->delay_rows = 9;   // A's band begins at row 9: its rows are outside
        } else if (c.fixture && *c.fixture) {
            t = read_group_fixture(c.fixture);
        } else if (!c.fixture) {
            // The hand-made type has 4 columns of distinct means and deviations and only rising
            // load coefficients. The falling factor and coefficients keep whatever values
            // ctype_new gives them.
            t = ctype_new(3, 2, 0, 1, 4, 0, 0);
            for (int k = 0; k < 4; ++k) {
                t->mean_table[k] = 10.0f + static_cast<float>(k);
                t->deviation_table[k] = 0.5f + 0.25f * static_cast<float>(k);
            }
            t->rising_factor = 1.25f;
            t->rising_c0 = 0.5f;
            t->rising_c1 = 0.125f;
        }
        // Only a type read from a group is asserted here. The no-type case leaves t null on
        // purpose.
        if (c.fixture && *c.fixture) {
            ASSERT_NE(t, nullptr) << c.what;
        }
        Element* e = make_element("GATE", 1, 3, 2, true, nullptr);
        e->component_type = t;
        if (c.s_level >= 0) put_level(e, -3, c.s_level, 1.0);
        if (c.connected) {
            Element* net = make_element("TTL", 4, 1, 1, true, nullptr, "N", "CONNECTION");
            net->total_load = 45;
            net->load_spread = 0.25f;
            link(e, 1, net, -1);
        }
        // Both slots must be the ones the combined call stands for; otherwise the comparison would
        // not test that pairing.
        ASSERT_EQ(e->cls->delay_mean, ic_delay_mean) << c.what;
        ASSERT_EQ(e->cls->delay_deviation, ic_delay_deviation) << c.what;

        // The load term and the last row and column are reset to the same values (7, 7) before
        // each half. A value one path leaves untouched then compares equal only if the other path
        // also leaves it untouched.
        e->load_delay_term = c.old_term;
        tim_set_last_row_column(7, 7);
        double deviation = -1.0;
        double mean = ic_delay_mean_and_deviation(e, c.pin, c.from, c.to, c.trigger, c.trigger_level, &deviation);
        int row = tim_last_row();
        int column = tim_last_column();
        float term = e->load_delay_term;

        e->load_delay_term = c.old_term;
        tim_set_last_row_column(7, 7);
        double slot_mean = e->cls->delay_mean(e, c.pin, c.from, c.to, c.trigger, c.trigger_level);
        // The deviation is asked at whatever row and column the mean left, as the output
        // propagation does.
        double slot_deviation = e->cls->delay_deviation(e, tim_last_row(), tim_last_column());
        EXPECT_EQ(mean, slot_mean) << c.what;
        EXPECT_EQ(deviation, slot_deviation) << c.what;
        EXPECT_EQ(row, tim_last_row()) << c.what;
        EXPECT_EQ(column, tim_last_column()) << c.what;
        EXPECT_EQ(term, e->load_delay_term) << c.what;
    }
}

TEST_F(Delays, TimingValuesFormASymmetricMatrix) {
    ComponentType* t = read_group_fixture("dff.group");
    // The matrix is stored row by row, 4 to a row. Both mirror entries are written so that either
    // argument order reads 0.5.
    t->timing_matrix[0 * 4 + 1] = t->timing_matrix[1 * 4 + 0] = 0.5f;
    Element* ff = make_element("FLIPFLOP", 1, 3, 2, true, nullptr);
    ff->component_type = t;
    EXPECT_EQ(ff->cls->timing_value(ff, 0, 0), 1.0);
    EXPECT_EQ(ff->cls->timing_value(ff, 1, 0), 0.5);
    EXPECT_EQ(ff->cls->timing_value(ff, 0, 1), 0.5);
    EXPECT_EQ(ff->cls->timing_value(ff, 2, 2), 1.0);
    // Both (0, 3) and (4, 0) are expected to give 0.
    EXPECT_EQ(ff->cls->timing_value(ff, 0, 3), 0.0);
    EXPECT_EQ(ff->cls->timing_value(ff, 4, 0), 0.0);
}

}  // namespace
