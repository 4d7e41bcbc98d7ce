// The fixed views of the layout editor's screen and the drawing window onto the board.
#include "pcb/editor/pview.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "graphics/editor/menu.h"
#include "graphics/gk.h"

namespace {

// One of the screen's fixed views, set once by pui_setup_screen_views.
struct FixedView {
    int number;
    float window[4];
    float viewport[4];
};

// Each window has the same aspect ratio as its viewport (for example, the menu's 500/1850 =
// 0.15625/0.578125 ≈ 0.270), so these views draw without distortion.
constexpr FixedView kFixed[] = {
    {PCB_VIEW_MENU, {2700.0f, 550.0f, 3200.0f, 2400.0f}, {0.84375f, 0.171875f, 1.0f, 0.75f}},
    {PCB_VIEW_MESSAGE, {0.0f, 1909.188f, 2700.0f, 2045.0f}, {0.0f, 0.65386f, 0.84375f, 0.69630f}},
    {PCB_VIEW_STATUS, {0.0f, 0.0f, 1.0f, 0.7071051f}, {0.0f, 0.0f, 0.84375f, 0.59662f}},
};

// Inches per mil, and millimetres per mil.
double unit_factor() { return pcb_editor().defaults.unit ? 0.0254 : 0.001; }

// The window as view 4 shows it: x bounds exchanged on the non-component side.
void view_window(const double* shown, float* w) {
    w[0] = float(shown[0]);
    w[1] = float(shown[1]);
    w[2] = float(shown[2]);
    w[3] = float(shown[3]);
    // With x1 greater than x2 the drawing appears mirrored left to right, as seen from the other
    // side of the board.
    if (pcb_editor().view.side == PCB_SIDE_N) std::swap(w[0], w[2]);
}

// View 5: view 4 in the display unit.
void set_readout_view(const double* shown, const float* viewport) {
    float w[4];
    view_window(shown, w);
    // The readout covers the same area in the chosen unit: a window 0..2000 across becomes 0..50.8
    // when unit is set and 0..2.0 otherwise.
    const double f = unit_factor();
    const float r[4] = {float(w[0] * f), float(w[1] * f), float(w[2] * f), float(w[3] * f)};
    gk_set_window(PCB_VIEW_READOUT, r);
    gk_set_viewport(PCB_VIEW_READOUT, viewport);
}

// Views 4 and 5 share one viewport, so the readout's coordinates cover exactly the drawing area.
void set_view4(const double* shown, const float* viewport) {
    float w[4];
    view_window(shown, w);
    gk_set_window(PCB_VIEW_DRAWING, w);
    gk_set_viewport(PCB_VIEW_DRAWING, viewport);
    set_readout_view(shown, viewport);
}

}  // namespace

void pui_select_view(int n) {
    gk_select_transformation(n);
    // Only the drawing view clips its output.
    gk_set_clipping(n == PCB_VIEW_DRAWING ? 1 : 0);
}

void pui_setup_screen_views() {
    // The menu's title row shows the program's banner, cut to 16 characters.
    static char title[17];
    const MenuConfig* c = menu_state().config;
    if (c && c->items && c->item_count > 0 && !pcb_editor().banner.empty()) {
        text_copy(title, sizeof title, pcb_editor().banner.c_str());
        c->items[0].label = title;
    }
    for (const FixedView& v : kFixed) {
        gk_set_window(v.number, v.window);
        gk_set_viewport(v.number, v.viewport);
    }
    // This also sets views 4 and 5 and the stored window.
    pui_set_whole_board_window();
    // Highest first, each placed just above the identity transformation.
    for (int n : {PCB_VIEW_MENU, PCB_VIEW_MESSAGE, PCB_VIEW_DRAWING, PCB_VIEW_STATUS, PCB_VIEW_READOUT})
        gk_set_input_priority(n, 0, 1);
}

void pui_set_drawing_window(PuiWindowMode mode, double x1, double y1, double x2, double y2,
                            const float* viewport) {
    EditorState& e = pcb_editor();
    const float* vp = viewport ? viewport : e.view.viewport;
    // Corners may come in any order, and a zero width or height is widened to 5 units.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x2 - x1 == 0) x2 = x1 + 5.0;
    if (y2 - y1 == 0) y2 = y1 + 5.0;
    double shown[4] = {x1, y1, x2, y2};
    const double aspect = (vp[2] - vp[0]) / (vp[3] - vp[1]);
    const double w = x2 - x1, h = y2 - y1;
    // The short side is widened about its centre to match the viewport. For 0..1000 x 0..1000 on a
    // viewport of aspect 1.5, the shown x becomes -250..1250 and y is kept.
    if (w / h < aspect) {
        const double cx = (x1 + x2) / 2, half = h * aspect / 2;
        shown[0] = cx - half;
        shown[2] = cx + half;
    } else {
        const double cy = (y1 + y2) / 2, half = w / aspect / 2;
        shown[1] = cy - half;
        shown[3] = cy + half;
    }
    // Only PUI_WINDOW_KEEP stores the requested window, the shown window and a given viewport;
    // other modes change only the transformations, which pui_restore_drawing_window can undo.
    if (mode == PUI_WINDOW_KEEP) {
        e.view.window[0] = x1;
        e.view.window[1] = y1;
        e.view.window[2] = x2;
        e.view.window[3] = y2;
        std::copy(shown, shown + 4, e.view.shown);
        if (viewport) std::copy(viewport, viewport + 4, e.view.viewport);
    }
    set_view4(shown, vp);
    if (mode == PUI_WINDOW_KEEP) {
        // The readout and the change callback run only after views 4 and 5 hold the new window.
        pui_apply_readout();
        if (e.window_changed) e.window_changed();
    }
}

void pui_restore_drawing_window() {
    const EditorState& e = pcb_editor();
    set_view4(e.view.shown, e.view.viewport);
}

void pui_set_whole_board_window() {
    const EditorState& e = pcb_editor();
    const double w = e.board_width > 0 ? e.board_width : 1000.0;
    // A board size of 0 or less counts as 1000.
    const double h = e.board_height > 0 ? e.board_height : 1000.0;
    pui_set_drawing_window(PUI_WINDOW_KEEP, 0.0, 0.0, w, h, nullptr);
}

void pui_centre_drawing_window(double x, double y) {
    const EditorState& e = pcb_editor();
    const double w = e.view.shown[2] - e.view.shown[0], h = e.view.shown[3] - e.view.shown[1];
    // A view larger than the board is centred on it (board 1000, view 1200 gives x1 = -100);
    // otherwise it is clamped inside (board 1000, view 400, centre 900 gives x1 = 600).
    auto place = [](double centre, double size, double board) {
        if (size >= board) return (board - size) / 2;
        return std::clamp(centre - size / 2, 0.0, board - size);
    };
    const double x1 = place(x, w, e.board_width), y1 = place(y, h, e.board_height);
    pui_set_drawing_window(PUI_WINDOW_KEEP, x1, y1, x1 + w, y1 + h, nullptr);
}

void pui_set_view_side(PcbViewSide side) {
    EditorState& e = pcb_editor();
    // Any side other than N is taken as C.
    e.view.side = side == PCB_SIDE_N ? PCB_SIDE_N : PCB_SIDE_C;
    // The window is rebuilt from the stored request so that view_window mirrors it for the new
    // side.
    pui_set_drawing_window(PUI_WINDOW_KEEP, e.view.window[0], e.view.window[1], e.view.window[2],
                           e.view.window[3], nullptr);
}

void pui_apply_readout() {
    const EditorState& e = pcb_editor();
    // Nothing is done while view 5 does not exist.
    if (!gk_find_transformation(PCB_VIEW_READOUT, 0)) return;
    // The display unit may have changed since the window was set.
    set_readout_view(e.view.shown, e.view.viewport);
    if (!e.monitor.on) {
        gk_set_position_readout(0, PCB_VIEW_READOUT, 0, nullptr, nullptr);
        return;
    }
    const double f = unit_factor();
    NormalisationTransformation* t = gk_find_transformation(PCB_VIEW_READOUT, 0);
    // The readout's place is kept in NDC; the kernel wants it as a point of the view.
    const double px = (e.monitor.position[0] - t->viewport[0]) / t->scale_x + t->window[0];
    const double py = (e.monitor.position[1] - t->viewport[1]) / t->scale_y + t->window[1];
    const float points[4] = {float(e.monitor.origin[0] * f), float(e.monitor.origin[1] * f), float(px),
                             float(py)};
    // The readout origin is given in the display unit, scaled from mils by the same factor as the
    // window.
    const float steps[2] = {1.0f, 1.0f};
    gk_set_position_readout(1, PCB_VIEW_READOUT, e.defaults.unit ? 2 : 3, points, steps);
}
