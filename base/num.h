// Number helpers: rounding, guarded arithmetic, angles and directions, signs, ordering,
// and the real-number scanner of record fields.
#pragma once

#include <cstddef>
#include <cstdint>

struct NumPoint {
    double x;
    double y;
};

double num_round(double x);            // exact halves go up: 2.5 -> 3, -2.5 -> -2
int32_t num_round_to_long(double x);
double num_lerp(double a, double b, double t);
double num_safe_multiply(double a, double b);
double num_safe_divide(double a, double b);
// Angle at p2 between the legs to p1 and p3, 0..180 degrees.
double num_vertex_angle(NumPoint p1, NumPoint p2, NumPoint p3);
// Direction of the vector (dx, dy) in degrees, 0..360, and an angle normalised to 0..360;
// the board geometry uses the same two functions.
double num_direction(double dx, double dy);
double num_normalise_angle(double degrees);
int num_sign_int(int v);
int num_sign_float(float v);
int num_sign_real(double v);
void num_order_longs(int32_t* a, int32_t* b);
// The real number at the start of text (n characters, no sign): digits with at most one
// '.', then, once a digit has come, an 'e' or 'E' and the exponent's digits. Returns the
// characters that belong to it; *digits receives the digits before the exponent (0: the
// text holds no number).
size_t num_scan_real(const char* text, size_t n, int* digits);
void num_swap_longs(int32_t* a, int32_t* b);
