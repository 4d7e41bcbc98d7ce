// Typed values of the layout editor: a length in the display unit within limits given in
// mils (inches or millimetres, the limits themselves accepted, NaN and infinities refused),
// and whole numbers within limits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "editor_test_util.h"
#include "graphics/tw.h"
#include "pcb/editor/pinput.h"
#include "screen_util.h"

using namespace edtest;

namespace {

class TypedValue : public EditorTest {
protected:
    void TearDown() override {
        delete screen_;
        EditorTest::TearDown();
    }
    void open(const std::string& script, int unit) {
        screen_ = new Screen(script);
        ASSERT_TRUE(screen_->ok);
        pcb_editor().defaults.unit = unit;
    }
    Screen* screen_ = nullptr;
};

TEST_F(TypedValue, LengthsInTheDisplayUnitWithinTheirLimits) {
    const struct {
        int unit;
        double minimum, maximum;
        const char* answers;
        int result;
        double mils;
        const char* message;   // the last message shown ("" for none)
    } cases[] = {
        // Grid pitch 9..250 mils: 0.2286 .. 6.35 in millimetres, the limits accepted.
        {1, 9, 250, "type 0.2286\n", 1, 9.0, ""},
        {1, 9, 250, "type 6.35\n", 1, 250.0, ""},
        {1, 9, 250, "type 0.228600\n", 1, 9.0, ""},
        {1, 9, 250, "type 0.2285\ntype 1\n", 1, 1000.0 / 25.4, "Sorry, must be between 0.228600 and 6.350000"},
        // Track width 1..250: 0 refused in inches with the limits 0.001 and 0.25.
        {0, 1, 250, "type 0\ntype 0.001\n", 1, 1.0, "Sorry, must be between 0.001000 and 0.250000"},
        {0, 1, 250, "type 0.25\n", 1, 250.0, ""},
        {0, 1, 250, "type 2.5e-1\n", 1, 250.0, ""},
        {0, 1, 250, "type .1\n", 1, 100.0, ""},
        {0, 1, 250, "type -0.1\ntype 0.1\n", 1, 100.0, "Sorry, must be between 0.001000 and 0.250000"},
        // Not one finite number: asked again.
        {0, 1, 250, "type nan\ntype 0.1\n", 1, 100.0, "Illegal value."},
        {0, 1, 250, "type inf\ntype 0.1\n", 1, 100.0, "Illegal value."},
        {0, 1, 250, "type 0.1x\ntype 0.1\n", 1, 100.0, "Illegal value."},
        {0, 1, 250, "type 0.1 0.2\ntype 0.1\n", 1, 100.0, "Illegal value."},
        // An empty answer (or blanks) leaves the value.
        {0, 1, 250, "key ENTER\n", 0, -7.0, ""},
        {0, 1, 250, "type    \n", 0, -7.0, ""},
    };
    for (const auto& k : cases) {
        open(k.answers, k.unit);
        double value = -7.0;
        EXPECT_EQ(pui_edit_value(&value, k.minimum, k.maximum, "\nValue = "), k.result) << k.answers;
        EXPECT_NEAR(value, k.mils, 1e-9) << k.answers;
        if (k.message[0]) {
            EXPECT_TRUE(dialogue_has(k.message)) << k.answers;
        }
        delete screen_;
        screen_ = nullptr;
    }
}

TEST_F(TypedValue, WholeNumbersWithinLimits) {
    open("type 4.5\ntype 40000\ntype -32768\n", 0);
    int32_t v = 3;
    EXPECT_EQ(pui_edit_integer(&v, -32768, 32767, "\nRev. No. = ", "\nIt must be an integer."), 1);
    EXPECT_EQ(v, -32768);
    EXPECT_TRUE(dialogue_has("It must be an integer."));
    EXPECT_TRUE(dialogue_has("Sorry, must be between -32768 and 32767"));
    delete screen_;
    open("type x\nkey ENTER\n", 0);
    EXPECT_EQ(pui_edit_integer(&v, 0, 9, "\nN = ", nullptr), 0);
    EXPECT_EQ(v, -32768);
    EXPECT_TRUE(dialogue_has("Illegal value."));
}

}  // namespace
