// The navigation forms of the drawing view and the zoom and pan commands they run.
#include "pcb/editor/pnav.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/text.h"
#include "graphics/editor/input.h"
#include "graphics/editor/menu.h"
#include "graphics/fonts.h"
#include "graphics/forms.h"
#include "graphics/gk.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pview.h"

namespace {

constexpr float kOverviewViewport[4] = {0.8477f, 0.048f, 0.9961f, 0.168f};
constexpr float kZoomViewport[4] = {0.8477f, 0.004f, 0.9961f, 0.044f};
constexpr float kZoomWindow[4] = {0.0f, 0.0f, 30.0f, 8.0f};
constexpr float kZoomBox[4] = {1.0f, 1.0f, 13.0f, 7.0f};
constexpr float kAllBox[4] = {17.0f, 1.0f, 29.0f, 7.0f};

struct Navigation {
    Form* overview = nullptr;
    FormField* ground = nullptr;  // the whole overview in the background colour: drawn again
                                  // first, it wipes the frame of the window before
    FormField* board = nullptr;   // the board, filled, with its outline and the window's frame
    RingNode* lines = nullptr;    // the board field's line items (ours to free)
    Form* zoom = nullptr;
};
Navigation g_nav;

// The board's area in the overview (the grid colour, dim beside the outline and the frame).
constexpr int kBoardFill = PCB_COLOUR_GRID;

void board_box(float* box) {
    const EditorState& e = pcb_editor();
    box[0] = 0;
    box[1] = 0;
    box[2] = static_cast<float>(std::max(e.board_width, 1));
    box[3] = static_cast<float>(std::max(e.board_height, 1));
}

void overview_window(float* w);

// The ground field's box: the overview's window inside the form's frame.
void ground_box(float* box) {
    float w[4];
    overview_window(w);
    const float dx = (w[2] - w[0]) * 0.01f, dy = (w[3] - w[1]) * 0.01f;
    box[0] = w[0] + dx;
    box[1] = w[1] + dy;
    box[2] = w[2] - dx;
    box[3] = w[3] - dy;
}

// The overview's lines: the board's extent and the frame of the drawing window.
RingNode* overview_lines() {
    const EditorState& e = pcb_editor();
    RingNode* ring = nullptr;
    float b[4];
    board_box(b);
    const float board[10] = {b[0], b[1], b[2], b[1], b[2], b[3], b[0], b[3], b[0], b[1]};
    gk_set_line_colour(PCB_COLOUR_OUTLINE);
    form_append_line(&ring, 5, board);
    // The frame is kept to the ground field, which wipes it when the window moves on.
    float g[4];
    ground_box(g);
    float f[4];
    for (int i = 0; i < 4; ++i) f[i] = std::clamp(float(e.view.shown[i]), g[i % 2], g[2 + i % 2]);
    const float frame[10] = {f[0], f[1], f[2], f[1], f[2], f[3], f[0], f[3], f[0], f[1]};
    gk_set_line_colour(PCB_COLOUR_HIGHLIGHT);
    form_append_line(&ring, 5, frame);
    return ring;
}

void window_changed() {
    if (!g_nav.board) return;
    RingNode* old = g_nav.lines;
    g_nav.lines = overview_lines();
    if (g_nav.ground) form_update_field(g_nav.ground, -1, nullptr, nullptr, -1, -1, 1);
    form_update_field(g_nav.board, -1, nullptr, g_nav.lines, -1, -1, 1);
    form_free_lines(&old);
}

int overview_action(FormField*, intptr_t) {
    pui_pan_by_frame();
    return 1;
}

int zoom_action(FormField*, intptr_t user) {
    if (user == 0) pui_zoom_rectangle();
    else pui_show_whole_board();
    return 1;
}

// The board's window in the overview: the whole board widened to the overview's aspect.
void overview_window(float* w) {
    const EditorState& e = pcb_editor();
    const double bw = std::max(e.board_width, 1), bh = std::max(e.board_height, 1);
    const double aspect = (kOverviewViewport[2] - kOverviewViewport[0]) / (kOverviewViewport[3] - kOverviewViewport[1]);
    double x1 = 0, y1 = 0, x2 = bw, y2 = bh;
    if (bw / bh < aspect) {
        const double half = bh * aspect / 2;
        x1 = bw / 2 - half;
        x2 = bw / 2 + half;
    } else {
        const double half = bw / aspect / 2;
        y1 = bh / 2 - half;
        y2 = bh / 2 + half;
    }
    // A margin of 4 per cent keeps the outline off the form's frame.
    const double mx = (x2 - x1) * 0.04, my = (y2 - y1) * 0.04;
    w[0] = float(x1 - mx);
    w[1] = float(y1 - my);
    w[2] = float(x2 + mx);
    w[3] = float(y2 + my);
}

void build() {
    float window[4];
    overview_window(window);
    g_nav.overview = form_create(gk_new_segment_number(), window, kOverviewViewport);
    if (g_nav.overview) {
        // The ground field takes the picks around the board too: a pick anywhere in the
        // overview pans.
        // Inside the form's frame, which the fill must not cover.
        float inside[4];
        ground_box(inside);
        g_nav.ground = form_add_field(g_nav.overview, inside, PCB_COLOUR_BACKGROUND, PCB_COLOUR_TEXT, 0, 1.0, 1.0,
                                      0.0, gk_new_segment_number(), nullptr, overview_action, 0);
        g_nav.lines = overview_lines();
        float board[4];
        board_box(board);
        g_nav.board = form_add_field(g_nav.overview, board, kBoardFill, PCB_COLOUR_TEXT, 0, 1.0, 1.0, 0.0,
                                     gk_new_segment_number(), g_nav.lines, overview_action, 0);
        form_show(g_nav.overview, 2, PCB_COLOUR_BACKGROUND, PCB_COLOUR_GRID);
    }
    g_nav.zoom = form_create(gk_new_segment_number(), kZoomWindow, kZoomViewport);
    if (g_nav.zoom) {
        gk_set_text_precision(1);
        gk_select_font(1);
        FormField* z = form_add_field(g_nav.zoom, kZoomBox, PCB_COLOUR_PANEL, PCB_COLOUR_TEXT, 1, 3.0, 0.9, 0.4,
                                      gk_new_segment_number(), nullptr, zoom_action, 0);
        if (z) form_set_field_text(z, kZoomBox[0] + 1.5, 2.5, 0, "ZOOM");
        FormField* a = form_add_field(g_nav.zoom, kAllBox, PCB_COLOUR_PANEL, PCB_COLOUR_TEXT, 1, 3.0, 0.9, 0.4,
                                      gk_new_segment_number(), nullptr, zoom_action, 1);
        if (a) form_set_field_text(a, kAllBox[0] + 2.5, 2.5, 0, "ALL");
        form_show(g_nav.zoom, 2, PCB_COLOUR_BACKGROUND, PCB_COLOUR_GRID);
    }
}

// The next input through the form reader ("BUSY" hidden, the input kept as the last event, a
// cancelled input setting the abort flag); an input that is not taken stays for the event reader.
int read_input(int* t, double* x, double* y) {
    const EditorInput in = editor_next_input(*t, *x, *y, EDITOR_FORM_PICKS_RETURNED);
    *t = in.view;
    *x = in.x;
    *y = in.y;
    return in.kind == EDITOR_INPUT_CLOSED ? 0 : in.key;
}

void carry() { pcb_editor().event_carried = true; }

int current_view() {
    const NormalisationTransformation* t = gk_state().current_transformation;
    return t ? t->number : 0;
}

}  // namespace

void pui_remove_navigation() {
    for (Form** f : {&g_nav.overview, &g_nav.zoom}) {
        if (!pui_form_alive(*f)) continue;
        form_hide(*f);
        form_delete(*f);
    }
    form_free_lines(&g_nav.lines);
    g_nav = Navigation{};
    pcb_editor().window_changed = nullptr;
}

void pui_fit_board_view() {
    pui_remove_navigation();
    pui_set_whole_board_window();
    build();
    pcb_editor().window_changed = window_changed;
}

void pui_show_whole_board() {
    pui_set_whole_board_window();
    pcb_redraw(1, 0, 1, 1, PCB_COLOUR_BY_LAYER);
}

void pui_zoom_rectangle() {
    const int saved = current_view();
    double corner[2][2] = {{0, 0}, {0, 0}};
    for (int k = 0; k < 2; ++k) {
        pui_message(k == 0 ? "\nDigitize the first corner of rectangle bounding." : "\nDigitize the opposite corner.", 0);
        int t = k == 0 ? -1 : PCB_VIEW_DRAWING;
        double x = corner[0][0], y = corner[0][1];
        if (k == 1) {
            pui_select_view(PCB_VIEW_DRAWING);
            gk_echo_rubber_band(1, corner[0][0], corner[0][1]);
        }
        const int key = read_input(&t, &x, &y);
        if (k == 1) gk_echo_rubber_band(0, 0, 0);
        if (key == 0) return;
        if (t != PCB_VIEW_DRAWING) {
            carry();
            pui_select_view(saved);
            return;
        }
        corner[k][0] = x;
        corner[k][1] = y;
    }
    if (corner[0][0] == corner[1][0] || corner[0][1] == corner[1][1]) {
        gk_bell(1);
        pui_select_view(saved);
        return;
    }
    pui_set_drawing_window(PUI_WINDOW_KEEP, corner[0][0], corner[0][1], corner[1][0], corner[1][1], nullptr);
    pcb_redraw(1, 0, 1, 1, PCB_COLOUR_BY_LAYER);
    pui_select_view(saved);
}

void pui_pan_by_frame() {
    if (!g_nav.overview) return;
    const EditorState& e = pcb_editor();
    const int view = g_nav.overview->transformation;
    const int saved = current_view();
    const float w = float(e.view.shown[2] - e.view.shown[0]) / 2, h = float(e.view.shown[3] - e.view.shown[1]) / 2;
    const float xs[5] = {-w, w, w, -w, -w}, ys[5] = {-h, -h, h, h, -h};
    gk_select_transformation(view);
    gk_echo_polyline(1, 5, xs, ys);
    int t = view;
    double x = menu_state().last_event.x, y = menu_state().last_event.y;
    const int key = read_input(&t, &x, &y);
    gk_echo_polyline(0, 0, nullptr, nullptr);
    pui_select_view(saved);
    if (key == 0) return;
    if (t != view) {
        carry();
        return;
    }
    pui_centre_drawing_window(x, y);
    pcb_redraw(1, 0, 1, 1, PCB_COLOUR_BY_LAYER);
}

void pui_connection_view() {
    EditorState& e = pcb_editor();
    for (;;) {
        char answer[81];
        pui_prompt_line(answer, sizeof answer, "\n0 = all, 1 = rats nested, 2 = auto routed : ", TEXT_TRIM_BOTH);
        if (answer[0] == '\0' || e.abort) return;
        int64_t n = 0;
        if (text_parse_integer(answer, {.form = TEXT_FORM_PLAIN, .low = 0, .high = 2}, &n) == TEXT_NUMBER_OK) {
            e.connection_view = static_cast<int>(n);
            pcb_redraw(1, 0, 1, 1, PCB_COLOUR_BY_LAYER);
            return;
        }
        pui_message("\n0, 1 or 2, please.", 0);
    }
}

void pui_navigation_boxes(double overview[4], double zoom[4], double all[4]) {
    const double sx = (kZoomViewport[2] - kZoomViewport[0]) / kZoomWindow[2];
    const double sy = (kZoomViewport[3] - kZoomViewport[1]) / kZoomWindow[3];
    for (int i = 0; i < 4; ++i) overview[i] = kOverviewViewport[i];
    const float* boxes[2] = {kZoomBox, kAllBox};
    double* outs[2] = {zoom, all};
    for (int b = 0; b < 2; ++b) {
        outs[b][0] = kZoomViewport[0] + boxes[b][0] * sx;
        outs[b][1] = kZoomViewport[1] + boxes[b][1] * sy;
        outs[b][2] = kZoomViewport[0] + boxes[b][2] * sx;
        outs[b][3] = kZoomViewport[1] + boxes[b][3] * sy;
    }
}
