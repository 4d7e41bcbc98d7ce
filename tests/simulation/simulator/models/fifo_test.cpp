// FIFO: a depth-4 queue filled, emptied and falling through, master reset with its undo and
// its warning, and groups that do not fit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

#include "device_bench.h"
#include "simulation/simulator/models/fifo.h"

namespace {

constexpr int X = LEVEL_X;
constexpr int MR = -1, SI = -2, SO = -3, SIC = -4, SOC = -5, D1 = -6, D2 = -7;

class FifoTest : public modeltest::DeviceBench {
protected:
    // Depth 4, two bits, outputs cleared at reset; the companions held at 1, both shifts 0,
    // then a master reset pulse.
    Element* build_reset() {
        Element* f = build_device("FIFO", 7, 4, "4 2 1");
        set_all({{SIC, 1}, {SOC, 1}, {SI, 0}, {SO, 0}, {D1, 0}, {D2, 0}, {MR, 0}, {MR, 1}});
        return f;
    }
    // Outputs: input ready, output ready, the two data bits.
    static std::vector<int> state(Element* f) { return outputs(f, 1, 4); }
};

TEST_F(FifoTest, ADepthFourQueueFillsEmptiesAndFallsThrough) {
    Element* f = build_reset();
    EXPECT_EQ(state(f), (std::vector<int>{1, 0, 0, 0}));
    struct Step {
        int pin, level;
        std::vector<int> state;   // input ready, output ready, data out 1, 2
    };
    const Step steps[] = {
        {D1, 1, {1, 0, 0, 0}},
        {SI, 1, {0, 1, 1, 0}},   // the first word falls through
        {SI, 0, {1, 1, 1, 0}},
        {D1, 0, {1, 1, 1, 0}}, {D2, 1, {1, 1, 1, 0}},
        {SI, 1, {0, 1, 1, 0}},   // the second word waits behind the first
        {SI, 0, {1, 1, 1, 0}},
        {D1, 1, {1, 1, 1, 0}},
        {SI, 1, {0, 1, 1, 0}}, {SI, 0, {1, 1, 1, 0}},   // word 3: 1 1
        {D1, 0, {1, 1, 1, 0}}, {D2, 0, {1, 1, 1, 0}},
        {SI, 1, {0, 1, 1, 0}}, {SI, 0, {0, 1, 1, 0}},   // word 4: full, input ready stays 0
        {D1, 1, {0, 1, 1, 0}},
        {SI, 1, {0, 1, 1, 0}}, {SI, 0, {0, 1, 1, 0}},   // a fifth word is not taken
        {SO, 1, {0, 0, 1, 0}},   // a shift out takes output ready down
        {SO, 0, {1, 1, 0, 1}},   // the second word shows; room again
        {SO, 1, {1, 0, 0, 1}}, {SO, 0, {1, 1, 1, 1}},
        {SO, 1, {1, 0, 1, 1}}, {SO, 0, {1, 1, 0, 0}},
        {SO, 1, {1, 0, 0, 0}}, {SO, 0, {1, 0, 0, 0}},   // empty: output ready stays 0
        {SO, 1, {1, 0, 0, 0}}, {SO, 0, {1, 0, 0, 0}},   // nothing to shift out
        {SI, 1, {0, 1, 1, 0}},   // into the empty queue: falls through again (D = 1 0)
    };
    int n = 0;
    for (const Step& s : steps) {
        set(s.pin, s.level);
        EXPECT_EQ(state(f), s.state) << "step " << n;
        ++n;
    }
}

// The shift-in strobe is the AND of -2 and -4: the second of them to reach 1 begins it.
TEST_F(FifoTest, TheCompanionInputGatesTheShift) {
    Element* f = build_reset();
    set_all({{SIC, 0}, {D1, 1}, {SI, 1}});
    EXPECT_EQ(state(f), (std::vector<int>{1, 0, 0, 0}));
    set(SIC, 1);
    EXPECT_EQ(state(f), (std::vector<int>{0, 1, 1, 0}));
    set(SI, 0);
    EXPECT_EQ(state(f), (std::vector<int>{1, 1, 1, 0}));
}

TEST_F(FifoTest, AResetEndingWhileBothShiftInputsAreHighStoresAWord) {
    Element* f = build_reset();
    set_all({{D2, 1}, {MR, 0}, {SI, 1}});
    EXPECT_EQ(state(f), (std::vector<int>{1, 0, 0, 0}));   // nothing moves during reset
    set(MR, 1);
    EXPECT_EQ(state(f), (std::vector<int>{0, 1, 0, 1}));
}

// An undefined shift in stores a word of X and leaves input ready X.
TEST_F(FifoTest, AShiftInAtXStoresAnUndefinedWord) {
    Element* f = build_reset();
    set_all({{D1, 1}, {SI, X}});
    EXPECT_EQ(state(f), (std::vector<int>{X, 1, X, X}));
}

TEST_F(FifoTest, AMasterResetAtXWarnsAndTakesBothReadyOutputsToX) {
    Element* f = build_reset();
    sim_run().params.warnings = 1;
    simtest::run_until(60.0);
    sim_run().start_time = 50.0;
    int warnings = sim_run().counters.warnings;
    set(MR, X);
    EXPECT_EQ(newest_level(f, 1), X);
    EXPECT_EQ(newest_level(f, 2), X);
    EXPECT_EQ(sim_run().counters.warnings, warnings + 1);
    EXPECT_NE(simtest::messages().find("**WARNING**  MASTER RESET to undefined time=,      11.0 IC=U1 pin= -1\n"),
              std::string::npos)
        << simtest::messages();
}

// An IC that no model entry names has no shape: it must stay still rather than read one.
TEST_F(FifoTest, AFifoWithoutItsGroupIgnoresItsInputs) {
    Element* f = build_device("FIFO", 7, 4, "");
    set_all({{SIC, 1}, {SOC, 1}, {D1, 1}, {MR, 0}, {MR, 1}, {SI, 1}, {SO, 1}});
    EXPECT_EQ(state(f), (std::vector<int>{-1, -1, -1, -1}));
}

void stdout_to_stderr() { dup2(2, 1); }

TEST_F(FifoTest, GroupsThatDoNotFitAreRefused) {
    struct Case {
        const char* group;
        int inputs, outputs;
        const char* message;
    };
    const Case cases[] = {
        {"0 2 1", 7, 4, "FIFO depth: 0 is outside 1..65535"},
        {"4 0 1", 7, 4, "FIFO width: 0 is outside 1..4096"},
        {"4 3 1", 7, 4, "the IC has 7 inputs and 4 outputs, the model needs 8 and 5"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT((stdout_to_stderr(), build_device("FIFO", c.inputs, c.outputs, c.group)),
                    ::testing::ExitedWithCode(1),
                    ::testing::HasSubstr(std::string("TVK626  Bad model group !!!!!\" for: U1. ") + c.message))
            << c.group;
    }
}

}  // namespace
