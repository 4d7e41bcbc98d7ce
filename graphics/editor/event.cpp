// Event reading and view-to-NDC conversion for the editor framework.
#include "graphics/editor/event.h"

#include "graphics/gk.h"

int editor_read_locator(int* view, double* x, double* y) { return gk_request_locator(view, x, y); }

int editor_read_event(EditorReadEvent reader, int* view, double* x, double* y) {
    return reader ? reader(view, x, y) : editor_read_locator(view, x, y);
}

// A missing view, or view 0, passes the point through unchanged. Otherwise each axis maps as
// (value - window start) * scale + viewport start: window left 10, scale_x 0.01 and viewport left
// 0.1 turn x = 60 into 0.6.
void editor_view_to_ndc(int view, double x, double y, double* nx, double* ny) {
    const NormalisationTransformation* t = gk_find_transformation(view, 0);
    if (!t || t->number == 0) {
        *nx = x;
        *ny = y;
        return;
    }
    *nx = (x - t->window[0]) * t->scale_x + t->viewport[0];
    *ny = (y - t->window[1]) * t->scale_y + t->viewport[1];
}

bool editor_is_pick(int key) { return key == '1' || key == '2' || key == '3'; }
