// Lines and box outlines by their corner coordinates.
#include "graphics/gkshapes.h"

#include "graphics/gk.h"

// The two ends are narrowed to float and passed as one polyline of two points, in the order (x1,
// y1) then (x2, y2).
void gk_draw_line(double x1, double y1, double x2, double y2) {
    const float xy[4] = {static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                         static_cast<float>(y2)};
    gk_polyline(2, xy);
}

void gk_draw_box_outline(double x1, double y1, double x2, double y2) {
    // The corners run (x1, y1), (x2, y1), (x2, y2), (x1, y2) and then (x1, y1) again, so the fifth
    // point closes the outline.
    const float xy[10] = {static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                          static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2),
                          static_cast<float>(x1), static_cast<float>(y2), static_cast<float>(x1),
                          static_cast<float>(y1)};
    gk_polyline(5, xy);
}
