// The laser plotter's rasteriser: a picture file drawn into a one-bit bitmap at the
// printer's resolution.
//
// Dots: dot (x, y) covers the picture square [x, x + 1) x [y, y + 1) in dot units, y upwards;
// a picture point (px, py) lies at (px x sx, py x sy) in dot units, sx being the dots per
// picture unit in x and sy = sx x the y correction factor. Lines are drawn from dot to dot,
// fills set the dots whose centres lie between the crossings of the outlines.
//
// The bitmap and its dot layout are in lp_bitmap.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/bfile.h"
#include "manufacturing/laserplot/lp_bitmap.h"
#include "manufacturing/laserplot/lp_settings.h"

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

// Scales of a picture (LpScale, lp_bitmap.h) from its header and the settings.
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
