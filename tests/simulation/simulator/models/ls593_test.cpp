// LS593: clear, load from the input register, counting with its enables, the X rules of the
// increment, stimuli_set, and the pin counts the model needs.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "model_bench.h"
#include "simulation/simulator/model_factory.h"
#include "simulation/simulator/models/ls593.h"

namespace {

using modeltest::ModelBench;

constexpr int X = LEVEL_X;
constexpr int LOAD = -9, CLEAR = -10, CLOCK = -11, ENABLE_LOW = -12, ENABLE_HIGH = -13, REG_CLOCK = -14,
              REG_ENABLE = -15;

class Ls593Test : public ModelBench {
protected:
    Element* build() {
        run_of(LS593_INPUTS + 2);
        Element* c = device("LS593", 1, LS593_INPUTS, LS593_OUTPUTS, "C");
        for (int k = 1; k <= LS593_INPUTS; ++k) simtest::link(source(k + 1, 1), 1, c, -k);
        Element* k = sink(LS593_INPUTS + 2, LS593_OUTPUTS);
        for (int p = 1; p <= LS593_OUTPUTS; ++p) simtest::link(c, p, k, -p);
        c->cls->initial_evaluation(c);
        sim_run().start_time = 0.5;
        return c;
    }
    void apply(const std::vector<std::pair<int, int>>& changes) {
        for (const auto& [pin, level] : changes) {
            simtest::drive(sim_element(1 - pin), 1, level, 1.0, 0.25);
            simtest::run_until(sqs_now() + 20.0);
        }
    }
    // The data inputs set to a byte.
    void data(int value) {
        for (int i = 0; i < 8; ++i) apply({{-(i + 1), (value >> i) & 1}});
    }
    static std::vector<int> outputs(Element* c) {
        std::vector<int> v;
        for (int p = 1; p <= 8; ++p) v.push_back(newest_level(c, p));
        return v;
    }
    static std::vector<int> byte(int value) {
        std::vector<int> v;
        for (int i = 0; i < 8; ++i) v.push_back((value >> i) & 1);
        return v;
    }
};

TEST_F(Ls593Test, ClearLoadCountAndEnables) {
    Element* c = build();
    apply({{LOAD, 1}, {CLEAR, 1}, {CLOCK, 0}, {ENABLE_LOW, 1}, {ENABLE_HIGH, 0}, {REG_CLOCK, 0}, {REG_ENABLE, 0}});
    apply({{CLEAR, 0}, {CLEAR, 1}});
    EXPECT_EQ(outputs(c), byte(0));
    // The register takes 0xFE at its rising clock; the load copies it.
    data(0xFE);
    apply({{REG_CLOCK, 1}, {REG_CLOCK, 0}});
    EXPECT_EQ(outputs(c), byte(0));
    apply({{LOAD, 0}, {LOAD, 1}});
    EXPECT_EQ(outputs(c), byte(0xFE));
    // Both enables off: no count.
    apply({{CLOCK, 1}, {CLOCK, 0}});
    EXPECT_EQ(outputs(c), byte(0xFE));
    // -13 high enables: 0xFF; -12 low as well: wraps to 0.
    apply({{ENABLE_HIGH, 1}, {CLOCK, 1}, {CLOCK, 0}});
    EXPECT_EQ(outputs(c), byte(0xFF));
    apply({{ENABLE_HIGH, 0}, {ENABLE_LOW, 0}, {CLOCK, 1}, {CLOCK, 0}});
    EXPECT_EQ(outputs(c), byte(0));
    apply({{CLOCK, 1}, {CLOCK, 0}, {CLOCK, 1}});
    EXPECT_EQ(outputs(c), byte(2));
    // The register disabled: a clock edge keeps 0xFE.
    data(0x11);
    apply({{REG_ENABLE, 1}, {REG_CLOCK, 1}, {REG_CLOCK, 0}, {LOAD, 0}});
    EXPECT_EQ(outputs(c), byte(0xFE));
    // Clear wins over load and count.
    apply({{CLEAR, 0}, {CLOCK, 0}, {CLOCK, 1}});
    EXPECT_EQ(outputs(c), byte(0));
}

TEST_F(Ls593Test, UndefinedInputs) {
    Element* c = build();
    apply({{LOAD, 1}, {CLEAR, 1}, {CLOCK, 0}, {ENABLE_LOW, 1}, {ENABLE_HIGH, 0}});
    EXPECT_EQ(c->cls->stimuli_set(c, 1, 6), 1);
    // An enable at X: bits 1 of 6 and 7 differ, so bit 1 is X.
    apply({{ENABLE_HIGH, X}, {CLOCK, 1}, {CLOCK, 0}});
    EXPECT_EQ(outputs(c), (std::vector<int>{X, 1, 1, 0, 0, 0, 0, 0}));
    // A clear at X: the bits that are not 0 become X.
    EXPECT_EQ(c->cls->stimuli_set(c, 1, 5), 1);
    apply({{CLEAR, X}});
    EXPECT_EQ(outputs(c), (std::vector<int>{X, 0, X, 0, 0, 0, 0, 0}));
}

// Bit 1 first. A bit is X when it or the carry into it is X.
TEST(Ls593Increment, XOnlyWhereTheBitOrItsCarryIsX) {
    struct Case {
        std::vector<uint8_t> from, to;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0}},
        {{1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {{1, 1, 0, 1, 0, 0, 0, 0}, {0, 0, 1, 1, 0, 0, 0, 0}},
        // Bit 8 X leaves bit 1 known (it once took the former bit 8).
        {{1, 0, 0, 0, 0, 0, 0, X}, {0, 1, 0, 0, 0, 0, 0, X}},
        {{1, 1, X, 0, 0, 0, 0, 0}, {0, 0, X, X, 0, 0, 0, 0}},
        {{0, X, 1, 1, 0, 0, 0, 0}, {1, X, 1, 1, 0, 0, 0, 0}},
        {{X, 1, 0, 0, 0, 0, 0, 0}, {X, X, X, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        uint8_t to[8];
        ls593_increment(c.from.data(), to);
        EXPECT_EQ(std::vector<uint8_t>(to, to + 8), c.to);
    }
}

TEST_F(Ls593Test, StimuliSetSelectors) {
    Element* c = build();
    auto* l = static_cast<Ls593*>(c);
    const std::pair<int, uint8_t*> selectors[] = {{0, l->reg}, {1, l->count}, {2, l->at_clear}, {3, l->at_load}};
    for (const auto& [selector, bits] : selectors) {
        EXPECT_EQ(c->cls->stimuli_set(c, selector, 0x81), 1);
        EXPECT_EQ(std::vector<int>(bits, bits + 8), (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 1})) << selector;
    }
    EXPECT_EQ(c->cls->stimuli_set(c, 4, 1), 0);
    EXPECT_EQ(nbld_model_pins("LS593").inputs, 15);
    EXPECT_EQ(nbld_model_pins("LS593").outputs, 8);
}

}  // namespace
