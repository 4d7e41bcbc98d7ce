// The laser plotter's rasteriser: a picture file drawn into a one-bit bitmap at the
// printer's resolution.
//
// Dots: dot (x, y) covers the picture square [x, x + 1) x [y, y + 1) in dot units, y upwards;
// a picture point (px, py) lies at (px x sx, py x sy) in dot units, sx being the dots per
// picture unit in x and sy = sx x the y correction factor. Lines are drawn from dot to dot,
// fills set the dots whose centres lie between the crossings of the outlines.
//
// Bitmap: rows of ceil(width / 8) bytes, the leftmost dot of a byte in its top bit; row 0 is
// printed first, at the top of the page. In landscape the picture's up is the page's up:
// dot (x, y) is bit x of row height - 1 - y. In portrait the axes are exchanged first (x
// becomes y, y becomes height - 1 - x), so dot (x, y) is bit y of row x.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/bfile.h"
#include "manufacturing/laserplot/lp_settings.h"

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

// The picture header item 500: sheet format name, sheet size in millimetres and the
// picture's extents.
struct LpPictureHeader {
    std::string format;
    double width_mm;
    double height_mm;
    double extent_x;
    double extent_y;
};

enum LpHeaderResult {
    LP_HEADER_OK,
    LP_HEADER_CANT_OPEN,       // the file cannot be opened
    LP_HEADER_MISSING,         // no "GKSM 500" within the first ten records
    LP_HEADER_BAD,             // sizes or extents missing, 0 or below
};

// Finds "GKSM 500" in the first ten records and reads it: the last four numbers of the
// record are the sheet width and height and the extents; the words before them, joined by
// one blank, name the format (the name may be missing).
LpHeaderResult lp_read_header(const char* picture, LpPictureHeader* header);

// Scales of a picture: dots per picture unit in x and y, and the size of a dot in picture
// units.
struct LpScale {
    double sx;
    double sy;
    double d;
};
LpScale lp_scale(const LpPictureHeader& header, const LaserSettings& settings);
// True when the scales and the dot size are finite and above 0: a header whose sizes are each
// above 0 can still overflow or vanish in the division (1e300 mm over 1e-300 units).
bool lp_scale_usable(const LpScale& scale);

// Loads the stroke fonts of "softfonts" onto the graphics kernel's font ring and
// remembers the default font for pictures that name none. False when they cannot be read.
bool lp_open_fonts();

enum LpRasterResult {
    LP_RASTER_DONE,
    LP_RASTER_CANT_OPEN,
};

// Draws the items of a picture file into a cleared bitmap with the given scales, starting
// with the stroke font font_name (empty: the default font). Progress dots go to out (null:
// nothing is shown).
LpRasterResult lp_rasterise(const char* picture, const LpScale& scale, const std::string& font_name,
                            LpBitmap* bitmap, BufferedFile* out);

// The three lines of the progress ruler: ten marks over LP_RULER_COLUMNS columns, one
// progress dot a column.
constexpr int LP_RULER_COLUMNS = 50;
void lp_show_ruler(BufferedFile* out);
