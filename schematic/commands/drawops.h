// Texts, lines and curves of pages and symbols as the TEXT & LINES and SYMBOL editor commands
// make and change them: the current text and line attributes, the checks of typed sizes and
// widths, text rotation and alignment, picking, and the geometry of circles, arcs and
// splines (all stored as polylines).
//
// Decisions kept here:
// - Text attributes are typed in millimetres; one page or symbol unit (one grid step) is
//   0.1 inch, so a value in millimetres is divided by 2.54 before it is stored.
// - A text holds at most 80 characters (what the design library can write); longer answers
//   are cut where they are read.
// - A polyline holds at most SCMD_MAX_POINTS points, the largest count a 16-bit word holds:
//   circles and arcs take fewer, coarser steps; splines are sampled more sparsely; a drawn
//   polyline ends at its last allowed point.
// - An aligned text takes the reference text's height, width, spacing and orientation and
//   its coordinate across the writing direction (the column at 0 and 180 degrees, the row at
//   90 and 270), so aligned texts start on one line with the reference.
#pragma once

#include <string>
#include <vector>

#include "schematic/kernel/sdb.h"

constexpr int SCMD_TEXT_MAX = 80;
constexpr int SCMD_MAX_POINTS = 32767;
constexpr double SCMD_MM_PER_UNIT = 2.54;

// The current attributes that new texts and lines take.
struct ScmdDrawingState {
    double text_mm[3];   // height, width, spacing in millimetres
    int line_width;      // 0 and above; 0 is the thinnest line
    int line_type;       // 1 solid, 2 dashed, 3 dotted, 4 dot-dash
};
ScmdDrawingState& scmd_drawing_state();
// Height 2.54 mm, width 1.905 mm, spacing 0.8382 mm (one unit, 0.75 and 0.33 units); width 1,
// solid lines.
void scmd_drawing_reset();

// The names of the line types 1-4: "Solid", "Dashed", "Dotted", "Dot-dash" ("" otherwise).
const char* scmd_line_type_name(int type);

// The results of reading "Height Width Spacing".
enum ScmdSizeResult : int {
    SCMD_SIZE_OK = 0,
    SCMD_SIZE_INCOMPLETE = 1,   // fewer than three numbers: "\nIncomplete parameters....ignored."
    SCMD_SIZE_REFUSED = 2,      // a height or width not above 0, a negative spacing, or a value
                                // that is not finite
};
// Reads three reals (millimetres) from a typed answer into mm.
ScmdSizeResult scmd_parse_text_size(const char* answer, double mm[3]);
// The message of a result other than OK.
const char* scmd_size_message(ScmdSizeResult result);
// Gives a text the height and width (size set) or the spacing (size clear) of mm.
void scmd_apply_text_size(Text* text, const double mm[3], bool size);
// A text with the current attributes at (row, column), orientation 0, empty string; null when
// memory ran out.
Text* scmd_new_text(double row, double column);

// A typed line width: a whole number of at least 0. False for anything else.
bool scmd_parse_line_width(const char* answer, int* width);
// Linwid and Lintyp with their values (page 1209-1219, symbol 915-925): sets the current line
// width (n asks for it) or type and shows it. False for any other code.
bool scmd_choose_line_attribute(int code);

// The new orientation of a text under a rotation code of either menu (1221, 1222, 1227-1229,
// 939, 940, 943-945; n is Rotate-n's increment); other codes leave a.
int scmd_text_rotation(int code, int a, int n);
// True for the codes above.
bool scmd_is_text_rotation(int code);

// Aligns text to the reference (see above); false when the text is the reference or was
// aligned to it already, so that nothing changed.
bool scmd_align_text(Text* text, const Text* reference);

// The text of the ring whose extent holds the page point, or null; page-numbered texts are
// skipped unless numbered is set.
Text* scmd_pick_text(RingNode* texts, double row, double column, bool numbered);

// The results of the curve builders.
enum ScmdCurveResult : int {
    SCMD_CURVE_DONE = 0,
    SCMD_CURVE_TOO_SMALL = 1,   // a circle's radius below 0.0001: "\nToo small circle."
    SCMD_CURVE_ON_A_LINE = 2,   // an arc through three points on one line
    SCMD_CURVE_TOO_FEW = 3,     // a spline of fewer than three points
};
// The closed polyline of a circle about (row, column) through (prow, pcolumn): n equal steps
// and n + 1 points, the last equal to the first.
ScmdCurveResult scmd_circle_points(double row, double column, double prow, double pcolumn, std::vector<float>& out);
// The arc from p[0..1] through p[2..3] to p[4..5] (row, column pairs).
ScmdCurveResult scmd_arc_points(const double* p, std::vector<float>& out);
// The tangents of a natural cubic spline through the values v (uniform parameter); at least
// two values.
std::vector<double> scmd_spline_tangents(const std::vector<double>& v);
// The sampled spline through the control points (x0 y0 x1 y1 ...): every span sampled about
// once per unit of its chord; a span of zero chord gives only its end point.
ScmdCurveResult scmd_spline_points(const std::vector<float>& control, std::vector<float>& out);

// ---- Page items ----------------------------------------------------------------------

// Takes a page text or polyline out of (add false) or into (add true) the routing grid map
// of the current page; page-numbered texts are never in it.
void scmd_grid_item(const Text* text, const Polyline* polyline, bool add);
// The current page's texts and polylines drawn again, the design marked modified; the grid
// map's record of the page is made anew at its next update.
void scmd_page_items_changed();
