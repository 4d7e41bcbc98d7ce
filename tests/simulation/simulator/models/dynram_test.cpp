// DYNRAM: writes and reads, nibble stepping, unwritten cells reading X, CAS-before-RAS refresh
// over all 256 rows, and the refresh warning of a row that was not refreshed in time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "model_bench.h"
#include "simulation/simulator/component_type.h"
#include "simulation/simulator/models/dynram.h"

namespace {

using modeltest::ModelBench;

constexpr int L0 = LEVEL_LOW, L1 = LEVEL_HIGH, X = LEVEL_X, Z = LEVEL_Z;
constexpr int D = 1, RAS = 2, CAS = 3, W = 4;   // source pins, on inputs -1 ... -4

class DynramTest : public ModelBench {
protected:
    void SetUp() override {
        ModelBench::SetUp();
        run_of(3);
        m_ = device("DYNRAM", 1, 13, 1, "U5", "DRAM");
        Element* s = source(2, 13);
        for (int k = 1; k <= 13; ++k) simtest::link(s, k, m_, -k);
        simtest::link(m_, 1, sink(3, 1), -1);
        read_model_group(m_, " 1 2 3 4 5 6 7 8");
        m_->cls->initial_evaluation(m_);
        set(RAS, L1);
        set(CAS, L1);
        set(W, L1);
    }
    void set(int pin, int level) {
        simtest::drive(sim_element(2), pin, level, 1.0, 0.0);
        simtest::run_until(sqs_now() + 2.0);
    }
    // A0 ... A7 and A8 (source pins 5 ... 13).
    void address(int value, int a8) {
        for (int i = 0; i < 8; ++i) set(5 + i, (value >> i) & 1);
        set(13, a8);
    }
    void write(int row, int column, int bit, int data) {
        address(row, bit & 1);
        set(RAS, L0);
        address(column, bit >> 1);
        set(D, data);
        set(W, L0);
        set(CAS, L0);
        set(CAS, L1);
        set(W, L1);
        set(RAS, L1);
    }
    int read(int row, int column, int bit) {
        address(row, bit & 1);
        set(RAS, L0);
        address(column, bit >> 1);
        set(CAS, L0);
        int out = output();
        set(CAS, L1);
        EXPECT_EQ(output(), Z);
        set(RAS, L1);
        return out;
    }
    void refresh_cycle() {
        set(CAS, L0);
        set(RAS, L0);
        set(RAS, L1);
        set(CAS, L1);
    }
    int output() { return newest_level(m_, 1) < 0 ? X : newest_level(m_, 1); }
    Element* m_ = nullptr;
};

TEST_F(DynramTest, WrittenBitsReadBackAndUnwrittenCellsReadX) {
    write(5, 7, 1, L1);
    write(5, 7, 2, L0);
    write(255, 255, 3, L1);
    struct Case {
        int row, column, bit, out;
    };
    const Case cases[] = {
        {5, 7, 1, L1}, {5, 7, 2, L0}, {5, 7, 0, X}, {5, 6, 1, X}, {6, 7, 1, X}, {255, 255, 3, L1},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.row, c.column, c.bit), c.out) << c.row << " " << c.column << " " << c.bit;
}

// Within one RAS cycle every further CAS cycle takes the next bit of the nibble, modulo 4.
TEST_F(DynramTest, NibbleModeStepsThroughTheFourBits) {
    address(9, 0);
    set(RAS, L0);
    address(3, 1);                    // starts at bit 2
    set(W, L0);
    for (int data : {L1, L0, L0, L1}) {   // bits 2, 3, 0, 1
        set(D, data);
        set(CAS, L0);
        set(CAS, L1);
    }
    set(W, L1);
    set(RAS, L1);
    address(9, 0);
    set(RAS, L0);
    address(3, 0);                    // reads from bit 0
    std::string seen;
    for (int k = 0; k < 5; ++k) {
        set(CAS, L0);
        seen += "01XZ"[output()];
        set(CAS, L1);
    }
    set(RAS, L1);
    EXPECT_EQ(seen, "01100");         // bits 0 1 2 3, then 0 again
}

// A write with the row's A8 at X writes no single bit: the four bits of the column read X.
TEST_F(DynramTest, AnUndefinedBitIndexSpoilsTheColumn) {
    write(4, 4, 0, L1);
    write(4, 4, 3, L1);
    address(4, X);
    set(RAS, L0);
    address(4, 0);
    set(D, L0);
    set(W, L0);
    set(CAS, L0);
    set(CAS, L1);
    set(W, L1);
    set(RAS, L1);
    EXPECT_EQ(read(4, 4, 0), X);
    EXPECT_EQ(read(4, 4, 3), X);
}

// The return of W after a late write is tested against RAS outside nibble mode only. One
// constraint, RAS (-2) against W (-4), more than 1000 required, limit pair 9 (beyond the eight
// that nibble cycles replace): (2 << 23) + (4 << 15) + (9 << 8) + (2 << 5) + (2 << 2).
TEST_F(DynramTest, ALateWriteIsTestedAgainstRasOutsideNibbleModeOnly) {
    ComponentType* t = ctype_new(13, 1, 1, 1, 1, 9, 1);
    ASSERT_NE(t, nullptr);
    t->constraint_table[0] = 16910664u;
    t->extra[0][9] = 1000.0f;
    m_->component_type = t;
    sim_run().start_time = sqs_now();
    simtest::run_until(sqs_now() + 1.0);
    // First CAS cycle: W rises within 1000 of RAS falling, the bit written becomes X.
    address(9, 0);
    set(RAS, L0);
    address(3, 0);
    set(D, L1);
    set(CAS, L0);
    set(W, L0);
    set(W, L1);
    set(CAS, L1);
    set(RAS, L1);
    EXPECT_EQ(read(9, 3, 0), X);
    EXPECT_THAT(simtest::messages(), ::testing::HasSubstr("More than:  1000.00 required"));
    // Second CAS cycle of the RAS cycle (bit 1): no test against RAS, the bit keeps its level.
    address(9, 0);
    set(RAS, L0);
    address(3, 0);
    set(CAS, L0);
    set(CAS, L1);
    set(CAS, L0);
    set(W, L0);
    set(W, L1);
    set(CAS, L1);
    set(RAS, L1);
    EXPECT_EQ(read(9, 3, 1), L1);
}

// Row 130 is written; 131 CAS-before-RAS cycles later the counter has refreshed it (rows
// count to 255), so its data outlives its first deadline. Left alone past the deadline its read
// gave it,
// the row is reported once at the next access and reads X.
TEST_F(DynramTest, ARefreshedHighRowKeepsItsDataAndAnOverdueRowIsReportedOnce) {
    sim_run().params.warnings = 1;
    sim_run().start_time = sqs_now();
    simtest::run_until(sqs_now() + 1.0);
    write(130, 1, 0, L1);
    double written = sqs_now();
    for (int k = 0; k <= 130; ++k) refresh_cycle();
    simtest::run_until(written + 4000000.0 + 100.0);
    EXPECT_EQ(read(130, 1, 0), L1);   // its RAS cycle refreshes the row again
    EXPECT_EQ(sim_run().counters.warnings, 0);
    simtest::run_until(sqs_now() + 4000000.0 + 100.0);
    EXPECT_EQ(read(130, 1, 0), X);
    EXPECT_EQ(read(130, 1, 0), X);
    EXPECT_EQ(sim_run().counters.warnings, 1);
    EXPECT_THAT(simtest::messages(),
                ::testing::HasSubstr("\n**WARNING**  missing refresh for row:   130\n             detected at time="));
    EXPECT_THAT(simtest::messages(), ::testing::HasSubstr(" IC=U5 pin= "));
}

}  // namespace
