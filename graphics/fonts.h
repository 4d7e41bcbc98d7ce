// Stroke fonts ("softfonts") and bitmap fonts ("pixfonts"), and the two ways text is drawn.
//
// Stroke fonts are polylines in glyph units: x from 0 to 1 across the character width, y
// from 0 at the base line to 1 at the capital height (descenders below 0). They scale and
// rotate with the text size and angle. The font directory is read when a workstation opens;
// a font's glyphs are read on first use. Codes outside 32-126 are drawn with a built-in
// glyph, a hatched block filling the cell.
//
// Bitmap fonts are fixed-size 1-bit glyphs for the codes 32-127, used by the display for
// fast text. The directory is read when the display opens, a font's glyphs on first use.
// Codes outside 32-127 are drawn with the glyph of 127, a hatched block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/ring.h"

constexpr int FONT_GLYPHS = 95;          // stroke glyphs: codes 32..126
constexpr int PIXFONT_GLYPHS = 96;       // bitmap glyphs: codes 32..127
constexpr int PIXFONT_MAX = 32;          // fonts a pixfonts file may hold
constexpr double FONT_WIDTH_RATIO = 0.5454545;   // standard character width / height

// A stroke font on the kernel's font ring.
struct StrokeFont : RingNode {
    uint8_t number;
    char* name;                              // heap string
    uint8_t loaded;                          // glyphs read
    int16_t strokes[FONT_GLYPHS];            // strokes of each glyph
    int16_t* stroke_points[FONT_GLYPHS];     // point count of each stroke of a glyph
    float* glyph_points[FONT_GLYPHS];        // the glyph's first point (x, y pairs)
    float* points;                           // every point of the font
    int16_t* counts;                         // every stroke's point count
    int32_t point_total;
    int16_t max_stroke_points;
};

// One glyph for drawing: its strokes, their point counts and their points.
struct StrokeGlyph {
    int strokes;
    const int16_t* counts;
    const float* points;
};

// Reads the font directory of "softfonts" onto the kernel's font ring and loads the
// default font (the one marked '*', else the first). Called when a workstation opens; a
// ring that already holds fonts is kept. 1, or 0 when the file cannot be read or names no
// font (the kernel then logs GKS002).
int gk_open_stroke_fonts();
// Makes the font of that name current, reading its glyphs when not yet read. A name that
// is not on the ring, or whose glyphs cannot be read, leaves the current font unchanged.
void gk_load_font(const char* name);
// Makes the font with that number current (loading it as gk_load_font does).
void gk_select_font(int number);
// The current font (null before any was loaded), a font by number (null when absent).
StrokeFont* font_current();
StrokeFont* font_by_number(int number);
// The glyph of a character code in a font; the built-in block for codes outside 32-126 or
// a font without glyphs.
StrokeGlyph font_glyph(const StrokeFont* font, int code);
// Frees every font of the ring (the kernel's ring head stays).
void font_free_all();

// Lays out a text in a stroke font and hands each stroke to emit as a polyline (n points,
// x y pairs, in the caller's units). The first character starts at (x, y); each character
// advances by width + spacing along the text direction; angle in degrees (0, 90, 180 and
// 270 exact).
using StrokeEmit = void (*)(const float* xy, int n, void* context);
void font_stroke_text(const StrokeFont* font, double x, double y, const char* text, int length,
                      double width, double height, double spacing, double angle, StrokeEmit emit,
                      void* context);

// As font_stroke_text with the character cell given by vectors: a glyph point (gx, gy) goes
// to pen + gx x width vector + gy x height vector, and the pen moves on by the advance vector
// after each character. Any pair of vectors may be given, so mirrored and slanted texts are
// drawn as well.
struct StrokeCell {
    double width_x, width_y;      // the character width along the text
    double height_x, height_y;    // the character height across it
    double advance_x, advance_y;  // from one character's start to the next
};
void font_stroke_text_cell(const StrokeFont* font, double x, double y, const char* text, int length,
                           const StrokeCell& cell, StrokeEmit emit, void* context);

// The display's stroke-text routine: the current workstation's font, character sizes and
// angle, drawn through its polyline operation. Nothing is drawn while the sizes are unset.
void font_draw_stroke_text(float x, float y, const char* text, int length);

// The integer sine and cosine of a quarter turn: code 0 gives 0 and 1, 1 gives 1 and 0,
// 2 gives 0 and -1, 3 gives -1 and 0. Any other code leaves both results as they are.
void gk_text_path_vectors(int32_t code, int32_t* sine, int32_t* cosine);

// ---- Bitmap fonts ------------------------------------------------------------------------

struct PixFont {
    int16_t above;        // rows above the base line (the base line row included)
    int16_t width;        // pixels
    int16_t below;        // rows below the base line
    int16_t extra;        // pixels between characters
    int16_t is_default;
    uint32_t offset;      // of the glyphs in the file
    uint8_t* glyphs;      // 96 glyphs, loaded on first use
};

struct PixFontState {
    char file[256];       // the translated file name
    int16_t count;
    int16_t default_font;
    PixFont fonts[PIXFONT_MAX];
};
PixFontState& pixfont_state();
// Frees the glyphs and forgets the directory (before the directory is read again, and
// for tests).
void pixfont_free_all();

// Reads the bitmap-font directory of "pixfonts". 1, or 0 with "Can't open %s\n" or
// "Can't read pixfonts from %s\n" logged.
int gk_read_pixfonts();
// Reads the glyphs of font i. 1, or 0 ("Can't open %s\n" logged when the file is missing).
int gk_load_pixfont_glyphs(int i);
// The font whose cell height is nearest to the device height (the default font when the
// height is not positive); -1 when no font is read.
int pixfont_choose(double device_height);
// The glyph bitmap of a code (the block of 127 for codes outside 32-127); null when the
// font's glyphs cannot be read.
const uint8_t* pixfont_glyph(int i, int code);
// Draws a text with bitmap font i on the raster display: (x, y) is the start of the base
// line; angle 0, 90, 180 or 270 (others are taken to the nearest quarter turn).
void pixfont_draw(int i, int x, int y, const char* text, int length, int angle);
// The display's bitmap-text routine: the font nearest to the current workstation's
// character height, at its angle.
void font_draw_bitmap_text(float x, float y, const char* text, int length);

// Installs the font hooks and text routines into the kernel.
void font_install_hooks();
