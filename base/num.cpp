// Number helpers: rounding, guarded arithmetic, angles, signs, ordering, real fields.
#include "base/num.h"

#include <cmath>

// The nearer of floor and ceiling wins; a tie goes to the ceiling, and for a whole number both are
// the same value.
double num_round(double x) {
    double f = std::floor(x), c = std::ceil(x);
    return (x - f < c - x) ? f : c;
}

// Rounds with num_round, then clamps: NaN gives 0, and anything outside the 32-bit range gives
// INT32_MAX or INT32_MIN, so the cast never sees an out-of-range value.
int32_t num_round_to_long(double x) {
    double r = num_round(x);
    if (std::isnan(r)) return 0;
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(r);
}

double num_lerp(double a, double b, double t) { return a + (b - a) * t; }

double num_safe_multiply(double a, double b) {
    if (a == 0.0 || b == 0.0) return 0.0;
    // The sum of the decimal logarithms is the product's size as a power of ten; past 37 the
    // result is held at ±1e37 by the signs, e.g. 1e20 * -1e18 gives -1e37.
    if (std::log10(std::fabs(a)) + std::log10(std::fabs(b)) > 37.0) return ((a > 0) == (b > 0)) ? 1.0e37 : -1.0e37;
    return a * b;
}

double num_safe_divide(double a, double b) {
    // A zero divisor gives ±1e37 by the sign of a (a zero a counts as positive); a zero dividend
    // gives 0 for a positive divisor and -1e-37 for a negative one.
    if (b == 0.0) return a < 0 ? -1.0e37 : 1.0e37;
    if (a == 0.0) return b > 0 ? 0.0 : -1.0e-37;
    if (std::log10(std::fabs(a)) - std::log10(std::fabs(b)) > 37.0) return ((a > 0) == (b > 0)) ? 1.0e37 : -1.0e37;
    return a / b;
}

double num_normalise_angle(double degrees) {
    if (!std::isfinite(degrees)) return 0.0;
    // std::fmod keeps the dividend's sign, so -30 comes back as -30 and is lifted to 330.
    double a = std::fmod(degrees, 360.0);
    if (a < 0) a += 360.0;
    // A tiny negative remainder plus 360 can round to exactly 360; this keeps the result below
    // 360.
    if (a >= 360.0) a -= 360.0;
    return a;
}

double num_direction(double dx, double dy) {
    // A nearly vertical vector counts as vertical, so rounding does not tilt it.
    if (std::fabs(dx) <= 0.001) return dy < 0 ? 270.0 : 90.0;
    constexpr double kDegrees = 180.0 / 3.14159265358979323846;
    return num_normalise_angle(std::atan2(dy, dx) * kDegrees);
}

double num_vertex_angle(NumPoint p1, NumPoint p2, NumPoint p3) {
    double d23 = num_direction(p3.x - p2.x, p3.y - p2.y);
    // With p1 on p2 there is no first leg, so the direction of the second leg is returned as it
    // stands.
    if (p1.x == p2.x && p1.y == p2.y) return num_normalise_angle(d23);
    double d12 = num_direction(p2.x - p1.x, p2.y - p1.y);
    // Difference between the second leg and the reversed first leg; above 180 the other side is
    // taken, e.g. p1 (0,0), p2 (1,0), p3 (1,1): 90 + 180 - 0 = 270, then 360 - 270 = 90.
    double a = num_normalise_angle(d23 + 180.0 - d12);
    return a > 180.0 ? num_normalise_angle(-a) : a;
}

int num_sign_int(int v) { return (v > 0) - (v < 0); }
int num_sign_float(float v) { return (v > 0.0f) - (v < 0.0f); }
int num_sign_real(double v) { return (v > 0.0) - (v < 0.0); }

// Example: "1.5e3x" stops at 'x', returning 5 with *digits 2; an 'e' before any digit ends the
// scan at once.
size_t num_scan_real(const char* text, size_t n, int* digits) {
    size_t i = 0;
    int mantissa = 0;
    bool point = false, exponent = false;
    for (; i < n; ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            if (!exponent) ++mantissa;
        } else if (c == '.' && !point && !exponent) {
            point = true;
        } else if ((c == 'e' || c == 'E') && !exponent && mantissa > 0) {
            exponent = true;
        } else {
            break;
        }
    }
    *digits = mantissa;
    return i;
}

// Afterwards *a <= *b; a null pointer leaves both untouched.
void num_order_longs(int32_t* a, int32_t* b) {
    if (a && b && *a > *b) num_swap_longs(a, b);
}

void num_swap_longs(int32_t* a, int32_t* b) {
    if (!a || !b) return;
    int32_t t = *a;
    *a = *b;
    *b = t;
}
