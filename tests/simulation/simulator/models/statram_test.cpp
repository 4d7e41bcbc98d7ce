// STATRAM: writes and reads through the logic-array output stage, a write with an X address
// wiping every word, X write enables spoiling differing bits, and the refused groups.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "model_bench.h"
#include "simulation/simulator/models/statram.h"

namespace {

using modeltest::ModelBench;

constexpr int L0 = LEVEL_LOW, L1 = LEVEL_HIGH, X = LEVEL_X;

void stdout_to_stderr() { dup2(2, 1); }

// a = 2, w = 2, one enable (disabling level 1, mode 4: on at 0), checks off. Output logic:
// output k = value k AND /enable, over inputs enable, WE, value 1, value 2, data 1, data 2 (a
// last word of 6 inputs: the first at bits 11-10): terms 0x840 and 0x810, OR rows 0x80 and
// 0x40 (0x80400000). Pins: -1 -2 address, -3 enable, -4 WE, -5 -6 data.
const char* const kGroup = " 2 2 8\n 1 8 0 2 1\n 2 2112 2064 1 2151677952 0 6 2\n 1 4 1 0 1\n 4";

class StatramTest : public ModelBench {
protected:
    Element* build(const std::string& group = kGroup, int inputs = 6, int outputs = 2) {
        run_of(3);
        Element* m = device("STATRAM", 1, inputs, outputs, "U4", "RAM");
        Element* s = source(2, inputs);
        for (int k = 1; k <= inputs; ++k) simtest::link(s, k, m, -k);
        Element* k = sink(3, outputs);
        for (int p = 1; p <= outputs; ++p) simtest::link(m, p, k, -p);
        read_model_group(m, group);
        m->cls->initial_evaluation(m);
        return m;
    }
    void set(int pin, int level) {
        simtest::drive(sim_element(2), pin, level, 1.0, 0.0);
        simtest::run_until(sqs_now() + 2.0);
    }
    void address(int a) {
        set(1, a < 0 ? X : a & 1);
        set(2, a < 0 ? X : (a >> 1) & 1);
    }
    static std::string outputs(Element* m) {
        std::string out;
        for (int p = m->outputs; p >= 1; --p) out += "01XZ"[newest_level(m, p) < 0 ? X : newest_level(m, p)];
        return out;
    }
};

TEST_F(StatramTest, WordsWrittenAreReadBackAndAnXAddressWipesEveryWord) {
    Element* m = build();
    set(3, L0);
    set(4, L1);
    address(0);
    EXPECT_EQ(outputs(m), "XX");   // nothing written yet
    struct Step {
        int address, d2, d1;
    };
    const Step writes[] = {{0, 0, 1}, {1, 1, 0}, {3, 1, 1}};
    for (const Step& w : writes) {
        address(w.address);
        set(5, w.d1);
        set(6, w.d2);
        set(4, L0);
        set(4, L1);
    }
    const char* reads[] = {"01", "10", "XX", "11"};
    for (int a = 0; a < 4; ++a) {
        address(a);
        EXPECT_EQ(outputs(m), reads[a]) << a;
    }
    set(3, L1);                      // disabled: the output logic gives 0
    EXPECT_EQ(outputs(m), "00");
    set(3, L0);
    EXPECT_EQ(outputs(m), "11");
    // A write enable at X makes X the bits that differ from the data inputs (data 01 at 3).
    set(6, L0);
    set(4, X);
    set(4, L1);
    EXPECT_EQ(outputs(m), "X1");
    // A write with an X address makes every word X.
    set(4, L0);
    address(-1);
    set(4, L1);
    for (int a = 0; a < 4; ++a) {
        address(a);
        EXPECT_EQ(outputs(m), "XX") << a;
    }
}

TEST_F(StatramTest, GroupsThatDoNotFitAreRefused) {
    struct Case {
        std::string group;
        int inputs;
        const char* message;
    };
    const Case cases[] = {
        {" 2 2 8\n 1 8 0 2 1\n 2 2112 2064 1 2151677952 0 6 2\n 1 4 1 0 1\n 3", 6,
         "3 storage words, 2^2 words of 2 levels take 4"},
        {" 23 2 8\n 1 8 0 2 1\n 2 2112 2064 1 2151677952 0 6 2\n 1 4 1 0 1\n 99999999", 27,
         "2^23 words of 2 levels take 8388608 storage words, at most 4194304"},
        {" 31 2 8\n", 6, "address inputs: 31 is outside 0..30"},
        {" 2 3 8\n 1 8 0 2 1\n 2 2112 2064 1 2151677952 0 6 2\n 1 4 1 0 1\n 4", 7,
         "the output logic has 6 inputs and 2 outputs, the model needs 8 and at least 3"},
        {kGroup, 7, "the IC has 7 inputs and 2 outputs, the model needs 6 and 2"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT((stdout_to_stderr(), build(c.group, c.inputs, c.group == kGroup || c.inputs != 7 ? 2 : 3)),
                    ::testing::ExitedWithCode(1),
                    ::testing::HasSubstr(std::string("TVK626  Bad model group !!!!!\" for: U4. ") + c.message))
            << c.group;
    }
}

}  // namespace
