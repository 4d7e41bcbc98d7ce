// Numbers: rounding, guarded arithmetic, angles, and the real-number field scanner.
#include "base/num.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Numbers, RoundingAndSafeArithmetic) {
    struct {
        double x, expected;
    } rounds[] = {{2.5, 3}, {-2.5, -2}, {2.4, 2}, {-2.6, -3}, {0.49999999999999994, 0}, {7, 7}};
    for (const auto& c : rounds) EXPECT_EQ(num_round(c.x), c.expected) << c.x;
    EXPECT_EQ(num_round_to_long(2.5), 3);
    EXPECT_EQ(num_round_to_long(-1e12), INT32_MIN);

    EXPECT_EQ(num_safe_divide(0, -2), -1.0e-37);
    EXPECT_EQ(num_safe_divide(0, 2), 0.0);
    EXPECT_EQ(num_safe_divide(1, 0), 1.0e37);
    EXPECT_EQ(num_safe_divide(-1, 0), -1.0e37);
    EXPECT_EQ(num_safe_divide(1e30, -1e-10), -1.0e37);
    EXPECT_EQ(num_safe_divide(6, 3), 2.0);
    EXPECT_EQ(num_safe_multiply(1e20, 1e20), 1.0e37);
    EXPECT_EQ(num_safe_multiply(1e20, -1e20), -1.0e37);
    EXPECT_EQ(num_safe_multiply(0, 1e300), 0.0);
    EXPECT_EQ(num_safe_multiply(-3, 4), -12.0);
    EXPECT_EQ(num_lerp(2, 6, 0.25), 3.0);
}

TEST(Numbers, Angles) {
    EXPECT_DOUBLE_EQ(num_vertex_angle({0, 0}, {1, 0}, {2, 0}), 180.0);   // collinear, in order
    EXPECT_DOUBLE_EQ(num_vertex_angle({0, 0}, {1, 0}, {1, 1}), 90.0);    // right angle
    EXPECT_DOUBLE_EQ(num_vertex_angle({0, 0}, {1, 0}, {1, -1}), 90.0);   // the other turn
    EXPECT_DOUBLE_EQ(num_vertex_angle({1, 1}, {1, 1}, {1, 3}), 90.0);    // p1 = p2: direction p2-p3
    EXPECT_DOUBLE_EQ(num_direction(0.0005, -5), 270.0);
    EXPECT_DOUBLE_EQ(num_direction(-1, 0), 180.0);
    EXPECT_DOUBLE_EQ(num_normalise_angle(-90), 270.0);
    EXPECT_DOUBLE_EQ(num_normalise_angle(720), 0.0);

    EXPECT_EQ(num_sign_int(-4), -1);
    EXPECT_EQ(num_sign_float(0.0f), 0);
    EXPECT_EQ(num_sign_real(3.5), 1);
    int32_t a = 9, b = 2;
    num_order_longs(&a, &b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 9);
    num_order_longs(&a, &b);
    EXPECT_EQ(a, 2);
    num_swap_longs(&a, &b);
    EXPECT_EQ(a, 9);
}

// The real-number field of a record: the extent and the digits before the exponent.
TEST(Numbers, RealFieldScanner) {
    struct Case {
        const char* text;
        size_t n;
        size_t taken;
        int digits;
    } cases[] = {
        {"12.5e3x", 7, 6, 3},
        {".5", 2, 2, 1},
        {".", 1, 1, 0},      // a point alone is no number
        {"e5", 2, 0, 0},     // no exponent before a digit
        {"1.2.3", 5, 3, 2},  // one point only
        {"1e5e6", 5, 3, 1},  // one exponent only
        {"12E", 3, 3, 2},
        {"-1", 2, 0, 0},     // the sign is the caller's
        {"7 8", 3, 1, 1},
        {"123", 2, 2, 2},    // no further than n
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        int digits = -1;
        EXPECT_EQ(num_scan_real(c.text, c.n, &digits), c.taken) << c.text;
        EXPECT_EQ(digits, c.digits) << c.text;
    }
}

}  // namespace
