// The laser plotter's one-bit bitmap and the scales of a picture onto it.
//
// Bitmap: rows of ceil(width / 8) bytes, the leftmost dot of a byte in its top bit; row 0 is
// printed first, at the top of the page. In landscape the picture's up is the page's up:
// dot (x, y) is bit x of row height - 1 - y. In portrait the axes are exchanged first (x
// becomes y, y becomes height - 1 - x), so dot (x, y) is bit y of row x.
#pragma once

#include <cstdint>

// The largest pen, in dots, that a picture's line width sets.
constexpr int LP_PEN_MAX = 50;

struct LpBitmap {
    uint8_t* bits;             // height x row_bytes bytes (one heap block)
    int32_t width;             // dots in a row
    int32_t height;            // rows
    int32_t row_bytes;         // ceil(width / 8)
    bool portrait;
    int64_t set;               // dots that were clear and were set
    int64_t lost;              // dots outside the bitmap
};

// Allocates a cleared bitmap. False when memory ran out (bits stays null).
bool lp_bitmap_alloc(LpBitmap* b, int32_t width, int32_t height, bool portrait);
void lp_bitmap_free(LpBitmap* b);
// Sets dot (x, y) (picture orientation, y upwards), counting it as set or lost.
void lp_set_dot(LpBitmap* b, int64_t x, int64_t y);
// Sets the dots x0..x1 of dot row y (picture orientation), counting those outside as lost.
void lp_fill_span(LpBitmap* b, int64_t y, int64_t x0, int64_t x1);
// Bit of row r, column c (0 or 1; 0 outside the bitmap).
int lp_bit(const LpBitmap* b, int32_t row, int32_t column);

// Scales of a picture: dots per picture unit in x and y, and the size of a dot in picture
// units.
struct LpScale {
    double sx;
    double sy;
    double d;
};
