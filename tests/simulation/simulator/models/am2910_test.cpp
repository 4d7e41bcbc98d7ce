// AM2910: a short microprogram worked by hand through jumps, a subroutine, the counter and
// the stack, the map and vector selects, the full stack, and inputs at X.
#include <gtest/gtest.h>

#include <vector>

#include "device_bench.h"
#include "simulation/simulator/models/am2910.h"

namespace {

constexpr int X = LEVEL_X, Z = LEVEL_Z;
constexpr int CLK = -1, CC = -6, CCEN = -7, CI = -8, RLD = -9, OE = -10;
constexpr int FULL = 13, PL = 14, MAP = 15, VECT = 16;
constexpr int32_t U = AM2910_UNDEFINED;

class Am2910Test : public modeltest::DeviceBench {
protected:
    Am2910* build() {
        auto* a = static_cast<Am2910*>(build_device("AM2910", 22, 16, ""));
        set_all({{CLK, 0}, {CI, 1}, {RLD, 1}, {OE, 0}, {CCEN, 0}, {CC, 0}});
        return a;
    }
    static void op(int code) {
        for (int b = 0; b < 4; ++b) set(-(2 + b), (code >> b) & 1);
    }
    static void d(int value) {
        for (int b = 0; b < 12; ++b) set(-(11 + b), (value >> b) & 1);
    }
    static void clock() { set_all({{CLK, 1}, {CLK, 0}}); }
    // Y as a number; -1 when a bit is X, -2 when one is Z.
    static int y(Element* a) {
        int v = 0;
        for (int b = 0; b < 12; ++b) {
            int l = newest_level(a, b + 1);
            if (l == X) return -1;
            if (l == Z) return -2;
            v |= (l == 1) << b;
        }
        return v;
    }
};

TEST_F(Am2910Test, AHandWorkedMicroprogram) {
    Am2910* a = build();
    struct Step {
        const char* name;
        int op, cc, data;
        int y;                  // before the clock
        int32_t upc, reg, sp;   // after it
    };
    const Step steps[] = {
        {"JZ", 0, 0, 0, 0, 1, U, 0},
        {"CONT", 14, 0, 0, 1, 2, U, 0},
        {"LDCT 3", 12, 0, 3, 2, 3, 3, 0},
        {"CJS 100, passing", 1, 0, 100, 100, 101, 3, 1},
        {"PUSH, passing: loads 5", 4, 0, 5, 101, 102, 5, 2},
        {"RFCT, counter 5: top of stack", 8, 0, 0, 101, 102, 4, 2},
        {"CRTN, passing", 10, 0, 0, 101, 102, 4, 1},
        {"CRTN, failing", 10, 1, 0, 102, 103, 4, 1},
        {"CRTN, passing: back behind the CJS", 10, 0, 0, 3, 4, 4, 0},
        {"CJP 50, failing", 3, 1, 50, 4, 5, 4, 0},
        {"CJP 50, passing", 3, 0, 50, 50, 51, 4, 0},
        {"RPCT 50, counter 4", 9, 0, 50, 50, 51, 3, 0},
        {"JMAP 4095: the counter wraps to 0", 2, 0, 4095, 4095, 0, 3, 0},
        {"JRP, failing: the register", 7, 1, 9, 3, 4, 3, 0},
    };
    for (const Step& s : steps) {
        op(s.op);
        set(CC, s.cc);
        d(s.data);
        EXPECT_EQ(y(a), s.y) << s.name;
        clock();
        EXPECT_EQ(a->s.upc, s.upc) << s.name;
        EXPECT_EQ(a->s.reg, s.reg) << s.name;
        EXPECT_EQ(a->s.sp, s.sp) << s.name;
    }
}

// PL, MAP and VECT name the source that drives D: MAP for JMAP, VECT for CJV, PL otherwise.
TEST_F(Am2910Test, TheSourceSelects) {
    Element* a = build();
    struct Case {
        int op;
        std::vector<int> selects;   // PL, MAP, VECT
    };
    const Case cases[] = {{2, {1, 0, 1}}, {6, {1, 1, 0}}, {3, {0, 1, 1}}, {14, {0, 1, 1}}};
    for (const Case& c : cases) {
        op(c.op);
        EXPECT_EQ(outputs(a, PL, VECT), c.selects) << c.op;
    }
}

TEST_F(Am2910Test, FiveWordsFillTheStack) {
    Am2910* a = build();
    op(0);
    clock();
    op(4);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(newest_level(a, FULL), 1) << i;
        clock();
    }
    EXPECT_EQ(a->s.sp, 5);
    EXPECT_EQ(newest_level(a, FULL), 0);
    clock();   // a sixth push overwrites the top
    EXPECT_EQ(a->s.sp, 5);
    EXPECT_EQ(a->s.stack[4], 6);
}

TEST_F(Am2910Test, InputsAtXMakeWhatDependsOnThemUndefined) {
    Am2910* a = build();
    op(0);
    clock();
    op(3);   // CJP 50 with the condition at X: 50 or the counter's 1
    d(50);
    set(CC, X);
    EXPECT_EQ(y(a), -1);
    clock();
    EXPECT_EQ(a->s.upc, U);
    EXPECT_EQ(a->s.sp, 0);   // CJP leaves the stack alone either way
    set(CC, 0);
    EXPECT_EQ(y(a), 50);
    set(-2, X);   // I0 at X: an undefined instruction
    EXPECT_EQ(y(a), -1);
    EXPECT_EQ(outputs(a, PL, VECT), (std::vector<int>{X, X, X}));
    set(-2, 1);
    set(OE, 1);
    EXPECT_EQ(y(a), -2);
}

}  // namespace
