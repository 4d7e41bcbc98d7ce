// DPDRAM: random-access writes and reads through the write-per-bit mask, a read transfer then
// serial clocking (wrapping at 512), write and pseudo-write transfers with serial writing, the
// CAS-before-RAS refresh counter over all 512 rows, and a model timing value standing in for
// the type's in the check of TR against RAS.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>

#include "model_bench.h"
#include "simulation/simulator/component_type.h"
#include "simulation/simulator/models/dpdram.h"

namespace {

using modeltest::ModelBench;

constexpr int L0 = LEVEL_LOW, L1 = LEVEL_HIGH, X = LEVEL_X, Z = LEVEL_Z;
// Source pins, on inputs -1 ... -23.
constexpr int D1 = 1, SD1 = 5, RAS = 9, CAS = 10, W = 11, TR = 12, SC = 13, SE = 14, A0 = 15;

class DpdramTest : public ModelBench {
protected:
    void SetUp() override {
        ModelBench::SetUp();
        run_of(3);
        m_ = device("DPDRAM", 1, 23, 8, "U7", "VRAM");
        Element* s = source(2, 23);
        for (int k = 1; k <= 23; ++k) simtest::link(s, k, m_, -k);
        Element* k = sink(3, 8);
        for (int p = 1; p <= 8; ++p) simtest::link(m_, p, k, -p);
        read_model_group(m_, " 10 20 30");
        m_->cls->initial_evaluation(m_);
        for (int pin : {RAS, CAS, W, TR, SE}) set(pin, L1);
        set(SC, L0);
    }
    void set(int pin, int level) {
        simtest::drive(sim_element(2), pin, level, 1.0, 0.0);
        simtest::run_until(sqs_now() + 2.0);
    }
    // A0 ... A8; UNDEFINED_A8 puts A8 at X (and the others at 0).
    static constexpr int UNDEFINED_A8 = -1;
    void address(int value) {
        for (int i = 0; i < 9; ++i) set(A0 + i, value == UNDEFINED_A8 ? (i == 8 ? X : L0) : (value >> i) & 1);
    }
    // Four levels from a text such as "1010", bit 0 first, onto pins first ... first + 3.
    void word_in(int first, const char* bits) {
        for (int k = 0; k < 4; ++k) set(first + k, bits[k] == '1' ? L1 : bits[k] == '0' ? L0 : X);
    }
    std::string word_out(int first) {
        std::string s;
        for (int k = 0; k < 4; ++k) {
            int level = newest_level(m_, first + k);
            s += "01XZ"[level < 0 ? X : level];
        }
        return s;
    }
    // A random-access write; with a mask the write enable is 0 at RAS and the mask comes from
    // the data inputs.
    void write(int row, int column, const char* bits, const char* mask = nullptr) {
        address(row);
        if (mask) {
            word_in(D1, mask);
            set(W, L0);
        }
        set(RAS, L0);
        address(column);
        word_in(D1, bits);
        set(W, L0);
        set(CAS, L0);
        set(CAS, L1);
        set(W, L1);
        set(RAS, L1);
    }
    std::string read(int row, int column) {
        address(row);
        set(RAS, L0);
        address(column);
        set(CAS, L0);
        std::string out = word_out(1);
        set(CAS, L1);
        EXPECT_EQ(word_out(1), "ZZZZ");
        set(RAS, L1);
        return out;
    }
    // A transfer: TR 0 at RAS with W and SE as given, the start address at CAS, TR back to 1
    // while RAS is 0.
    void transfer(int row, int start, int w, int se) {
        address(row);
        set(TR, L0);
        set(W, w);
        set(SE, se);
        set(RAS, L0);
        address(start);
        set(CAS, L0);
        set(TR, L1);
        set(CAS, L1);
        set(RAS, L1);
        set(W, L1);
        set(SE, L1);
    }
    std::string clock() {
        set(SC, L1);
        std::string out = word_out(5);
        set(SC, L0);
        return out;
    }
    void refresh_cycle() {
        set(CAS, L0);
        set(RAS, L0);
        set(RAS, L1);
        set(CAS, L1);
    }
    Element* m_ = nullptr;
};

// Nine-bit rows and columns; bit k is data input -(k + 1) and output k + 1; a word never
// written reads X.
TEST_F(DpdramTest, WordsWrittenReadBackAndUnwrittenWordsReadX) {
    write(300, 400, "1010");
    write(511, 0, "0011");
    write(300, 401, "1100");
    struct Case {
        int row, column;
        const char* out;
    };
    const Case cases[] = {
        {300, 400, "1010"}, {300, 401, "1100"}, {511, 0, "0011"}, {300, 402, "XXXX"}, {44, 400, "XXXX"},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.row, c.column), c.out) << c.row << " " << c.column;
}

// W at 0 at the falling RAS loads the mask from the data inputs: only bits whose mask bit is
// 1 take the data.
TEST_F(DpdramTest, AWriteStoresOnlyTheBitsTheMaskAllows) {
    write(3, 5, "0000");
    write(3, 5, "1111", "1010");   // bits 0 and 2 written
    EXPECT_EQ(read(3, 5), "1010");
    write(3, 5, "0000", "01X0");   // bit 1 written, bit 2 undefined
    EXPECT_EQ(read(3, 5), "10X0");
}

// A read transfer copies the row; each rising serial clock shows the word at the pointer,
// which starts at the address at CAS and wraps from 511 to 0.
TEST_F(DpdramTest, AReadTransferThenSerialClockingShowsTheRowFromTheStart) {
    write(7, 511, "1001");
    write(7, 0, "0110");
    write(7, 10, "1110");
    transfer(7, 511, L1, L1);
    EXPECT_EQ(clock(), "1001");
    EXPECT_EQ(clock(), "0110");
    EXPECT_EQ(clock(), "XXXX");   // column 1 never written
    transfer(7, 10, L1, L1);
    EXPECT_EQ(clock(), "1110");
    // A start address with A8 at X leaves the pointer undefined.
    transfer(7, UNDEFINED_A8, L1, L1);
    EXPECT_EQ(clock(), "XXXX");
}

// A write transfer copies the serial register into the row at CAS and leaves the serial port
// writing from the start address; a pseudo-write transfer only sets the pointer.
TEST_F(DpdramTest, WriteTransfersCopyTheSerialRegisterIntoTheRow) {
    write(7, 0, "1100");
    transfer(7, 0, L1, L1);          // serial register: row 7
    transfer(20, 1, L0, L0);         // row 20 := row 7, pointer 1, serial write
    set(SE, L0);
    word_in(SD1, "0011");
    EXPECT_EQ(clock(), "XXXX");      // serial outputs X while writing
    set(SE, L1);
    transfer(21, 0, L0, L1);         // pseudo-write: row 21 untouched
    transfer(22, 0, L0, L0);         // row 22 := the register with word 1 written
    struct Case {
        int row, column;
        const char* out;
    };
    const Case cases[] = {
        {20, 0, "1100"}, {20, 1, "XXXX"}, {21, 0, "XXXX"}, {21, 1, "XXXX"}, {22, 0, "1100"}, {22, 1, "0011"},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.row, c.column), c.out) << c.row << " " << c.column;
}

// An undefined transfer (SE at X) makes the serial register X.
TEST_F(DpdramTest, AnUndefinedTransferSpoilsTheSerialRegister) {
    write(7, 0, "1100");
    transfer(7, 0, L1, L1);
    transfer(9, 0, L0, X);
    transfer(9, 0, L0, L0);          // copies the register into row 9
    EXPECT_EQ(read(9, 0), "XXXX");
    EXPECT_EQ(read(7, 0), "1100");
}

// The CAS-before-RAS counter runs over all 512 rows: 301 cycles refresh row 300, written
// before them; row 400, written first and not refreshed, is reported once and reads X.
TEST_F(DpdramTest, TheRefreshCounterReachesHighRowsAndAnOverdueRowIsReportedOnce) {
    sim_run().params.warnings = 1;
    sim_run().start_time = sqs_now();
    simtest::run_until(sqs_now() + 1.0);
    write(400, 2, "1111");
    write(300, 1, "0101");
    double written = sqs_now();
    for (int k = 0; k <= 300; ++k) refresh_cycle();
    simtest::run_until(written + 4000000.0 + 100.0);
    EXPECT_EQ(read(300, 1), "0101");
    EXPECT_EQ(read(400, 2), "XXXX");
    EXPECT_EQ(read(400, 2), "XXXX");
    EXPECT_EQ(sim_run().counters.warnings, 1);
    EXPECT_THAT(simtest::messages(),
                ::testing::HasSubstr("\n**WARNING**  missing refresh for row:   400\n             detected at time="));
    EXPECT_THAT(simtest::messages(), ::testing::HasSubstr(" IC=U7 pin= "));
}

// TR against RAS when the cycle is decoded uses the group's third value for the type's fourth
// timing value (1000): TR falls 40 before RAS, so only a third value above 40 refuses the cycle
// (undefined: no transfer, no serial mode). One constraint, TR (-12) against RAS (-9), more
// than the first limit of pair 4: (12 << 23) + (9 << 15) + (4 << 8) + (2 << 5) + (2 << 2).
class DpdramSwapTest : public DpdramTest,
                       public ::testing::WithParamInterface<std::tuple<const char*, bool, const char*>> {};

TEST_P(DpdramSwapTest, TheThirdValueStandsForTheFourthTimingValueWhenACycleIsDecoded) {
    auto [group, violation, serial] = GetParam();
    read_model_group(m_, group);
    write(7, 3, "1001");
    ComponentType* t = ctype_new(23, 8, 1, 1, 1, 4, 1);
    ASSERT_NE(t, nullptr);
    t->constraint_table[0] = (12u << 23) + (9u << 15) + (4u << 8) + (2u << 5) + (2u << 2);
    t->extra[0][4] = 1000.0f;
    m_->component_type = t;
    sim_run().start_time = sqs_now();
    simtest::run_until(sqs_now() + 1.0);
    address(7);
    set(TR, L0);
    for (int k = 0; k < 19; ++k) simtest::run_until(sqs_now() + 2.0);   // 40 in all
    set(RAS, L0);
    address(3);
    set(CAS, L0);
    set(TR, L1);
    set(CAS, L1);
    set(RAS, L1);
    EXPECT_EQ(t->extra[0][4], 1000.0f);
    EXPECT_EQ(simtest::messages().find("More than:") != std::string::npos, violation) << simtest::messages();
    EXPECT_EQ(clock(), serial);
}

INSTANTIATE_TEST_SUITE_P(Values, DpdramSwapTest,
                         ::testing::Values(std::make_tuple(" 10 20 30", false, "1001"),
                                           std::make_tuple(" 10 20 2000", true, "XXXX")));


// A type whose constraint words (already sorted) are all "more than 5" (pair 1), whatever
// the levels: (a << 23) + (b << 15) + (1 << 8) + (2 << 5) + (2 << 2) with the pins' numbers.
ComponentType* more_than_five(std::initializer_list<std::pair<int, int>> pins) {
    ComponentType* t = ctype_new(23, 8, static_cast<int>(pins.size()), 1, 1, 1, 1);
    if (!t) return nullptr;
    int k = 0;
    for (auto [a, b] : pins)
        t->constraint_table[k++] = (static_cast<uint32_t>(a) << 23) + (static_cast<uint32_t>(b) << 15) +
                                   (1u << 8) + (2u << 5) + (2u << 2);
    t->extra[0][1] = 5.0f;
    return t;
}

// A late write: W falls while RAS and CAS are low, after the read at CAS. The data is taken
// at that edge and tested against W; W leading CAS is an early write's rule, not a late
// one's. The type wants D1 to lead W by more than 5 and W to lead CAS by more than 5. The
// data "1010" goes onto D1 ... D4 one every 2, then W falls after `wait` more: with no wait
// D4 (2 before W) and D3 (4 before) fail, D2 (6) and D1 (8) hold. W at X with both strobes
// low makes the word X.
struct LateWriteCase {
    double wait;
    int w;
    const char* stored;
};

void PrintTo(const LateWriteCase& c, std::ostream* os) {
    *os << "wait " << c.wait << " W " << c.w << " stores " << c.stored;
}

class DpdramLateWriteTest : public DpdramTest, public ::testing::WithParamInterface<LateWriteCase> {};

TEST_P(DpdramLateWriteTest, TheDataIsTakenAndTestedAtTheFallingWriteEnable) {
    const LateWriteCase& c = GetParam();
    write(3, 5, "0101");
    ComponentType* t = more_than_five({{1, 11}, {2, 11}, {3, 11}, {4, 11}, {11, 10}});
    ASSERT_NE(t, nullptr);
    ComponentType* own = m_->component_type;
    m_->component_type = t;
    sim_run().start_time = sqs_now();
    simtest::run_until(sqs_now() + 1.0);
    address(3);
    set(RAS, L0);
    address(5);
    set(CAS, L0);
    EXPECT_EQ(word_out(1), "0101");
    word_in(D1, "1010");
    simtest::run_until(sqs_now() + c.wait);
    set(W, c.w);
    set(CAS, L1);
    set(W, L1);
    set(RAS, L1);
    m_->component_type = own;
    EXPECT_EQ(read(3, 5), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, DpdramLateWriteTest,
                         ::testing::Values(LateWriteCase{10.0, L0, "1010"}, LateWriteCase{0.0, L0, "10XX"},
                                           LateWriteCase{10.0, X, "XXXX"}));

// The serial start address is latched at CAS like the column: a hold violation while CAS is
// low makes it X, and so the pointer it gave. A0 changes 2 after CAS falls in a pseudo-write
// transfer from 0; the type wants more than 5 from CAS to an address change. The serial
// register holds row 7 (word 0 "1100", word 1 "0110"); one serial write of "0011" then goes
// to word 0, or with the pointer undefined spoils the whole register; a write transfer puts
// the register into row 22.
struct StartHoldCase {
    bool change_while_cas_low;
    const char* word0;
    const char* word1;
};

void PrintTo(const StartHoldCase& c, std::ostream* os) {
    *os << (c.change_while_cas_low ? "A0 changing while CAS is low" : "A0 changing after CAS");
}

class DpdramStartHoldTest : public DpdramTest, public ::testing::WithParamInterface<StartHoldCase> {};

TEST_P(DpdramStartHoldTest, AHoldViolationOfTheSerialStartLeavesThePointerUndefined) {
    const StartHoldCase& c = GetParam();
    write(7, 0, "1100");
    write(7, 1, "0110");
    transfer(7, 0, L1, L1);
    ComponentType* t = more_than_five({{10, 15}});
    ASSERT_NE(t, nullptr);
    ComponentType* own = m_->component_type;
    m_->component_type = t;
    sim_run().start_time = sqs_now();
    simtest::run_until(sqs_now() + 1.0);
    address(21);
    set(TR, L0);
    set(W, L0);
    set(RAS, L0);
    address(0);
    set(CAS, L0);
    if (c.change_while_cas_low) set(A0, L1);
    set(TR, L1);
    set(CAS, L1);
    if (!c.change_while_cas_low) set(A0, L1);
    set(RAS, L1);
    set(W, L1);
    m_->component_type = own;
    set(SE, L0);
    word_in(SD1, "0011");
    clock();
    set(SE, L1);
    transfer(22, 0, L0, L0);
    EXPECT_EQ(read(22, 0), c.word0);
    EXPECT_EQ(read(22, 1), c.word1);
}

INSTANTIATE_TEST_SUITE_P(Cases, DpdramStartHoldTest,
                         ::testing::Values(StartHoldCase{false, "0011", "0110"},
                                           StartHoldCase{true, "XXXX", "XXXX"}));

}  // namespace
