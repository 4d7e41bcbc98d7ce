// The peripheral chips in the model factory, with the pin counts that their pin lists give.
#include <gtest/gtest.h>

#include "model_bench.h"
#include "simulation/simulator/model_factory.h"

namespace {

using modeltest::ModelBench;

TEST_F(ModelBench, PeripheralChipsAreInstalledWithTheirPinCounts) {
    struct Case {
        const char* model;
        int inputs, outputs;
    };
    const Case cases[] = {
        {"8251A", 19, 14},   // D0-D7, RESET, CS, C/D, RD, WR, DSR, CTS, one unused, TxC, RxC, RxD
        {"8254", 19, 11},    // D0-D7, CLK0-2, GATE0-2, RD, WR, A0, A1, CS
        {"82284", 13, 4},
        {"I8259A", 22, 13},  // D0-D7, IR0-7, RD, WR, A0, CS, SP/EN, INTA
        {"I82288", 11, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        EXPECT_EQ(nbld_model_kind(c.model), MODEL_DEVICE);
        ModelPins pins = nbld_model_pins(c.model);
        EXPECT_EQ(pins.inputs, c.inputs);
        EXPECT_EQ(pins.outputs, c.outputs);
        run_of(1);
        Element* e = device(c.model, 1, c.inputs, c.outputs, "U1");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->inputs, c.inputs);
        EXPECT_EQ(e->outputs, c.outputs);
        EXPECT_NE(e->cls->evaluate, nullptr);
        EXPECT_STREQ(e->cls->model_name, c.model);
    }
}

}  // namespace
