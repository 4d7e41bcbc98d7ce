// Questions and digitising shared by the TEXT & LINES commands of the page and of the symbol.
#pragma once

#include <vector>

#include "schematic/commands/cmdloop.h"

struct Polyline;
struct Text;

namespace scmd {

// Rotate-n's increment: asked again until it lies within -359..359; false for an empty answer.
bool ask_rotation_increment(int orientation, int* n);

// TEXT-size and -space: reads "Height Width Spacing" in mm; the refusal's message is shown and
// false returned for an answer that gives no size, else the values become the current text
// attributes and are returned in `mm`.
bool ask_text_size(double mm[3]);

// The current text's height, width and spacing in mm, shown on the prompt line.
void show_text_attributes(const Text* t);

// One digitised point of a drawing (page row and column, or symbol x and y).
using PointReader = Input (*)(const char* prompt, double* x, double* y);

// The three points of an arc through `read`, each at least a little apart from the one before
// ("\nPoints too close." otherwise); false when the command ended.
bool arc_points(PointReader read, double p[6]);

// How the points of a drawing relate to the page: a picked page point becomes a drawing point
// (snapped as the drawing snaps), and a drawing point is shown at a page point.
struct DrawingPlane {
    void (*from_page)(double row, double column, double* x, double* y);
    void (*to_page)(double x, double y, double* row, double* column);
};
// The page itself: points snapped to the page's snap grid.
const DrawingPlane& page_plane();

// The points of a polyline or spline (x0 y0 x1 y1 ... in drawing units). While they are
// digitised, a "RIP-UP" button beside the menu takes back the last point, and the line so far
// is shown in one rubber segment (made again for each point) with a rubber band from its last
// point. The same point twice, a pick outside the page or the last allowed point ends the line
// (true); a menu pick or the end of input ends the command (false).
bool collect_points(const DrawingPlane& plane, std::vector<float>& points);

// The drag echo of texts and polylines given in drawing units: they are drawn into a segment of
// their own that follows the cursor, held at the page point (row, column). Returns the segment
// (0 when none could be made); end_drag_echo stops the echo and deletes it.
int begin_drag_echo(const DrawingPlane& plane, const std::vector<const Text*>& texts,
                    const std::vector<const Polyline*>& polylines, double row, double column);
void end_drag_echo(int segment);

}  // namespace scmd
