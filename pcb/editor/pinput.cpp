// Typed coordinates and values, placement digitising and the XY monitor commands.
#include "pcb/editor/pinput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/num.h"
#include "base/text.h"
#include "graphics/editor/input.h"
#include "graphics/editor/menu.h"
#include "graphics/gk.h"
#include "pcb/board/pads.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pgeom.h"
#include "pcb/editor/pview.h"

namespace {

bool board_coordinate(double v) { return std::isfinite(v) && v >= -32768.0 && v <= 32767.0; }

// Corner (x, y) turned by a quadrant.
void turn(double x, double y, int q, double* ox, double* oy) {
    static const int c[4] = {1, 0, -1, 0}, s[4] = {0, 1, 0, -1};
    q &= 3;
    *ox = x * c[q] - y * s[q];
    *oy = x * s[q] + y * c[q];
}

// The local box turned by q and mirrored, as two ordered corners relative to the point.
void placed_box(const double local[4], int q, int mirror, double out[4]) {
    double ax, ay, bx, by;
    turn(local[0], local[1], q, &ax, &ay);
    turn(local[2], local[3], q, &bx, &by);
    ax *= mirror;
    bx *= mirror;
    out[0] = std::min(ax, bx);
    out[1] = std::min(ay, by);
    out[2] = std::max(ax, bx);
    out[3] = std::max(ay, by);
}

}  // namespace

int pcb_read_coordinates(double* x, double* y) {
    EditorState& e = pcb_editor();
    for (;;) {
        char answer[81];
        pui_prompt_line(answer, sizeof answer, "\nCoordinates (x, y) = ", TEXT_TRIM_BOTH);
        if (answer[0] == '\0' || e.abort) return 0;
        double u = 0, v = 0;
        // "x,y" or "x y": the comma, when given, follows x at once.
        const TextRealRules number{.form = TEXT_FORM_SCANF, .tail = TEXT_TAIL_ANY, .finite = false};
        size_t used = 0;
        bool ok = text_parse_real(answer, number, &u, &used) == TEXT_NUMBER_OK &&
                  text_parse_real(answer + used + (answer[used] == ','), number, &v) == TEXT_NUMBER_OK;
        if (ok) {
            if (e.defaults.unit) {
                u /= 25.4;
                v /= 25.4;
            }
            u *= 1000.0;
            v *= 1000.0;
            ok = board_coordinate(u) && board_coordinate(v);
        }
        if (ok) {
            *x = u;
            *y = v;
            return 1;
        }
        pui_message("\nTyping error. Syntax: <x-coord>, <y-coord>", 0);
    }
}

bool pui_parse_real(const char* text, double* value) {
    return text_parse_real(text, {.form = TEXT_FORM_SCANF}, value) == TEXT_NUMBER_OK;
}

int pui_edit_value(double* value, double minimum, double maximum, const char* prompt) {
    EditorState& e = pcb_editor();
    const double low = pui_to_display_units(minimum), high = pui_to_display_units(maximum);
    // The limits are shown with six decimals: a limit typed as shown lies within half the last
    // of them, whatever the conversion to millimetres left in the seventh.
    const double tolerance = 5e-7;
    for (;;) {
        char answer[81];
        pui_prompt_line(answer, sizeof answer, prompt, TEXT_TRIM_BOTH);
        if (answer[0] == '\0' || e.abort) return 0;
        double v;
        if (!pui_parse_real(answer, &v)) {
            pui_message("\nIllegal value.", 0);
            continue;
        }
        if (v < low - tolerance || v > high + tolerance) {
            char message[120];
            std::snprintf(message, sizeof message, "\nSorry, must be between %lf and %lf", low, high);
            pui_message(message, 0);
            continue;
        }
        double mils = e.defaults.unit ? v / 25.4 * 1000.0 : v * 1000.0;
        *value = std::clamp(mils, std::min(minimum, maximum), std::max(minimum, maximum));
        return 1;
    }
}

int pui_edit_integer(int32_t* value, int32_t minimum, int32_t maximum, const char* prompt, const char* bad) {
    EditorState& e = pcb_editor();
    for (;;) {
        char answer[81];
        pui_prompt_line(answer, sizeof answer, prompt, TEXT_TRIM_BOTH);
        if (answer[0] == '\0' || e.abort) return 0;
        int64_t v = 0;
        const TextNumberResult typed = text_parse_integer(
            answer, {.form = TEXT_FORM_PLAIN, .max_chars = 12, .low = minimum, .high = maximum}, &v);
        if (typed == TEXT_NUMBER_NONE) {
            pui_message(bad ? bad : "\nIllegal value.", 0);
            continue;
        }
        if (typed == TEXT_NUMBER_OUT_OF_RANGE) {
            char message[120];
            std::snprintf(message, sizeof message, "\nSorry, must be between %ld and %ld", static_cast<long>(minimum),
                          static_cast<long>(maximum));
            pui_message(message, 0);
            continue;
        }
        *value = static_cast<int32_t>(v);
        return 1;
    }
}

namespace {

// A box that follows the cursor in the drawing view, kept in the frame of the element it
// belongs to: the placement (turn, then mirror) undone in the reverse order, so that a box
// placed again without a turn stays where it was.
struct FollowingBox {
    double local[4];
    int mirror;

    FollowingBox(const int32_t box[4], double ref_x, double ref_y, int quadrant, int m) : mirror(m < 0 ? -1 : 1) {
        const int back = (4 - (quadrant & 3)) & 3;
        turn(mirror * (box[0] - ref_x), box[1] - ref_y, back, &local[0], &local[1]);
        turn(mirror * (box[2] - ref_x), box[3] - ref_y, back, &local[2], &local[3]);
    }

    // Echoes the box turned by q at the cursor, with rubber bands from the anchors, and reads
    // events: the key '2' outside the drawing view rings the bell and is read again. Returns
    // the key (0: the input ended) with its view and point; a point of the drawing view is
    // snapped to the grid (with snap) and rounded to whole mils.
    int read(int q, const std::vector<PcbPoint>& anchors, bool snap, int* view, double* x, double* y) const {
        for (;;) {
            double b[4];
            placed_box(local, q, mirror, b);
            const float ex[5] = {float(b[0]), float(b[2]), float(b[2]), float(b[0]), float(b[0])};
            const float ey[5] = {float(b[1]), float(b[1]), float(b[3]), float(b[3]), float(b[1])};
            pui_select_view(PCB_VIEW_DRAWING);
            gk_echo_polyline(1, 5, ex, ey);
            for (const PcbPoint& a : anchors) gk_echo_rubber_band(1, a.x, a.y);
            const EditorInput in = editor_next_input(*view, *x, *y);
            const int key = in.kind == EDITOR_INPUT_CLOSED ? 0 : in.key;
            *view = in.view;
            *x = in.x;
            *y = in.y;
            for (size_t i = 0; i < anchors.size(); ++i) gk_echo_rubber_band(0, 0.0, 0.0);
            gk_echo_polyline(0, 0, nullptr, nullptr);
            if (key == 0) return 0;
            if (*view != PCB_VIEW_DRAWING) {
                if (key != '2') return key;
                gk_bell(1);
                *view = -1;
                continue;
            }
            if (snap) pcb_snap_to_grid(x, y);
            *x = num_round(*x);
            *y = num_round(*y);
            return key;
        }
    }

    // The box turned by q and placed at (x, y), ordered.
    void place(int q, double x, double y, int32_t box[4]) const {
        double b[4];
        placed_box(local, q, mirror, b);
        box[0] = num_round_to_long(x + b[0]);
        box[1] = num_round_to_long(y + b[1]);
        box[2] = num_round_to_long(x + b[2]);
        box[3] = num_round_to_long(y + b[3]);
    }
};

// Points are snapped to the grid except while a SILK SCREEN command runs.
bool snapping() {
    const int code = pui_current_code();
    return code < 900 || code > 999;
}

}  // namespace

int pcb_digitise_placement(double* ref_x, double* ref_y, int32_t box[4], int* quadrant,
                           int start_quadrant, int mirror, int follow, int start_at_last) {
    EditorState& e = pcb_editor();
    MenuState& m = menu_state();
    const FollowingBox following(box, *ref_x, *ref_y, start_quadrant, mirror);
    int q = *quadrant & 3;
    const bool snap = snapping();
    const bool pan = e.view.pan_allowed;
    e.view.pan_allowed = false;
    int view = -1;
    if (start_at_last) {
        m.last_event.view = PCB_VIEW_DRAWING;
        m.last_event.x = e.last_reference[0];
        m.last_event.y = e.last_reference[1];
        view = PCB_VIEW_DRAWING;
    }
    int result = 0;
    double x = 0, y = 0;
    for (;;) {
        const int key = following.read(q, {}, snap, &view, &x, &y);
        if (key == 0 || view != PCB_VIEW_DRAWING) break;
        if (key == '2') {
            q = (q + 1) & 3;
            e.last_reference[0] = x;
            e.last_reference[1] = y;
        }
        if (key == '1' || !follow) {
            result = 1;
            break;
        }
    }
    e.view.pan_allowed = pan;
    if (!result) return 0;
    *ref_x = x;
    *ref_y = y;
    e.last_reference[0] = x;
    e.last_reference[1] = y;
    following.place(q, x, y, box);
    *quadrant = q;
    return 1;
}

namespace {

// The next vertex of every track tied to one of the elements: the fixed ends of the rubber
// bands of a drag.
std::vector<PcbPoint> tied_track_anchors(const WordStore* s, const std::vector<int32_t>& elements) {
    std::vector<PcbPoint> anchors;
    for (int32_t r = pcb_first_element(s); r > 0; r = pcb_next_element(s, r)) {
        if (pcb_id_type(ws_peek(s, r, 0)) != PCB_TRACK) continue;
        PcbElementView t;
        pcb_element_view(s, r, &t);
        const int32_t n = pcb_vertex_count(t);
        if (n < 1) continue;
        for (int end = 0; end < 2; ++end) {
            if (std::find(elements.begin(), elements.end(), t.w[6 + end]) == elements.end()) continue;
            const int32_t next = end == 0 ? std::min<int32_t>(1, n - 1) : std::max<int32_t>(0, n - 2);
            anchors.push_back(pcb_vertex(s, t, next));
        }
    }
    return anchors;
}

}  // namespace

int pgeo_drag_element(double* x, double* y, int32_t box[4], int* quadrant, int mirror) {
    EditorState& e = pcb_editor();
    WordStore* s = e.work_store;
    if (!s) return 0;
    const int32_t record = s->buffer_record;
    if (pcb_element_records(s, record) <= 0) return 0;
    const int type = pcb_id_type(ws_peek(s, record, 0));
    const FollowingBox following(box, *x, *y, *quadrant, mirror);
    std::vector<int32_t> group;
    PcbGroupWalk walk;
    pcb_group_walk_begin(&walk, s, record);
    for (int32_t r = record; r > 0; r = pcb_group_walk_next(&walk, r)) group.push_back(r);
    const std::vector<PcbPoint> anchors = tied_track_anchors(s, group);
    pgeo_draw_element_chain(record, 0);

    const bool snap = snapping();
    const bool pan = e.view.pan_allowed;
    e.view.pan_allowed = false;
    int q = *quadrant & 3;
    int view = PCB_VIEW_DRAWING;
    double px = *x, py = *y;
    int result = 0;
    for (;;) {
        const int key = following.read(q, anchors, snap, &view, &px, &py);
        if (key == 0 || view != PCB_VIEW_DRAWING) break;
        if (key == '2') {
            if (type != PCB_VIA) q = (q + 1) & 3;
            continue;
        }
        if (editor_is_pick(key)) {
            result = 1;
            break;
        }
        gk_bell(1);
    }
    e.view.pan_allowed = pan;
    if (!result) {
        pgeo_draw_element_chain(record, 1);
        return 0;
    }
    *x = px;
    *y = py;
    following.place(q, px, py, box);
    *quadrant = q;
    return 1;
}

void pui_xy_monitor() {
    EditorState& e = pcb_editor();
    const int code = pui_current_code();
    if (code >= 604 && code <= 606) {
        e.monitor.on = code == 604 ? !e.monitor.on : code == 605;
        pui_apply_readout();
        char message[64];
        std::snprintf(message, sizeof message, "\nDigital display of input cursor %s", e.monitor.on ? "ON" : "OFF");
        pui_message(message, 0);
        return;
    }
    if (code != 607 && code != 608) return;
    if (!e.monitor.on) {
        pui_message("\nThis command disabled because monitor is OFF.", 0);
        return;
    }
    const char* prompt = pui_current_prompt();
    if (prompt[0] == '\0')
        prompt = code == 607 ? "\nGive me the new origin." : "\nGive me the new location of the XY-coordinate display.";
    pui_message(prompt, 0);
    for (;;) {
        const EditorInput in = editor_next_input(-1, 0, 0);
        if (editor_input_ends_command(in)) return;
        const double x = in.x, y = in.y;
        if (in.view != PCB_VIEW_DRAWING) {
            gk_bell(1);
            continue;
        }
        if (code == 607) {
            e.monitor.origin[0] = num_round(x);
            e.monitor.origin[1] = num_round(y);
        } else {
            editor_view_to_ndc(PCB_VIEW_DRAWING, x, y, &e.monitor.position[0], &e.monitor.position[1]);
        }
        pui_apply_readout();
        return;
    }
}
