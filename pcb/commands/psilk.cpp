// The silk screen drawing commands (Polygon, Circle, Arc, Line width) and Move and Swap of silk
// lines and texts.
#include "pcb/commands/psilk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

#include "base/num.h"
#include "base/text.h"
#include "graphics/editor/input.h"
#include "graphics/editor/menu.h"
#include "graphics/gk.h"
#include "pcb/board/board.h"
#include "pcb/commands/pdigit.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/pposition.h"
#include "pcb/commands/ptext.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pgeom.h"
#include "pcb/editor/pinput.h"
#include "pcb/editor/ppick.h"
#include "pcb/editor/pspace.h"
#include "pcb/editor/pstatus.h"
#include "pcb/editor/pstore.h"
#include "pcb/editor/pview.h"
#include "platform/ascii.h"

namespace {

constexpr int kSwap = 916;
constexpr double kPi = std::numbers::pi;
// Most points of an arc: one per 10 degrees of a sweep below 360, and the end.
constexpr int kArcPoints = 37;

struct SilkState {
    int32_t width = PCMD_SILK_WIDTH_START;
};
SilkState g_silk;

WordStore* store() { return pcb_editor().work_store; }

bool on_board(double x, double y) {
    const EditorState& e = pcb_editor();
    return x >= 0 && y >= 0 && x <= e.board_width && y <= e.board_height;
}

// Sets the working layer for a while and puts the old one back on every way out, the status
// panel following when the layer shown changes.
class WorkLayer {
public:
    explicit WorkLayer(bool show) : saved_(pcb_editor().work_layer), show_(show) {}
    ~WorkLayer() { set(saved_); }
    WorkLayer(const WorkLayer&) = delete;
    WorkLayer& operator=(const WorkLayer&) = delete;
    void set(int layer) {
        EditorState& e = pcb_editor();
        if (e.work_layer == layer) return;
        e.work_layer = layer;
        if (show_) pui_refresh_status_panel();
    }

private:
    int saved_;
    bool show_;
};

// Stores vertices 0..count-1 of the vertex buffer as a silk line on the working layer. False
// when the store refused it (the store has said why).
bool store_silk_line(int count) {
    EditorState& e = pcb_editor();
    WordStore* s = store();
    if (count < 2) return false;
    for (int k = 0; k < count; ++k)
        if (!on_board(e.vertex_x[k], e.vertex_y[k])) {
            pui_message("\nNo room.", 0);
            return false;
        }
    pcmd_clear_buffer();
    const ElementId id = pcb_new_element_id(s, PCB_TRACK, &e.highest[PCB_TRACK]);
    if (!id) return false;
    pcmd_buffer_word(0) = id;
    pcmd_buffer_word(10) = e.work_layer;
    pcmd_buffer_word(11) = count - 1;
    pcmd_buffer_word(16) = pcb_width_code(g_silk.width);
    pcmd_buffer_word(17) = g_silk.width;
    e.vertex_count = count;
    if (!pgeo_insert_line_element(PGEO_LINE_COMMAND, PGEO_AT_END)) {
        e.highest[PCB_TRACK] = pcb_highest_number(s, PCB_TRACK);
        return false;
    }
    pgeo_update_bounding_box(s, s->buffer_record);
    return true;
}

// The silk line at the pick: tried on the working layer when it is a silk layer, then on the
// silk layers shown. Its record (0: none), with the point on it in (*gx, *gy).
int32_t pick_silk_line(double x, double y, double* gx, double* gy) {
    EditorState& e = pcb_editor();
    const int layers[3] = {e.work_layer, LAYER_SC, LAYER_SNC};
    WorkLayer work(false);
    for (int layer : layers) {
        if ((layer != LAYER_SC && layer != LAYER_SNC) || !pcb_layer_active(layer)) continue;
        work.set(layer);
        PcbLineHit hit{};
        if (pcmd_pick_line_element(PCB_TRACK, 0, x, y, gx, gy, PCB_SCOPE_WORK, &hit)) return store()->buffer_record;
    }
    return 0;
}

// The text at the pick on a shown layer, or 0.
int32_t pick_text(double x, double y) {
    int32_t index = 0;
    double px = 0, py = 0;
    if (!pcb_pick_element(PCB_TEXT, 0, &index, &px, &py, x, y, PCB_SCOPE_ACTIVE)) return 0;
    return store()->buffer_record;
}

// What a step of Move or Swap leaves to the command's loop.
enum Step : int {
    STEP_NEXT = 0,   // pick the next item
    STEP_END = 1,    // the command ends (a menu pick passed on, or the input ended)
};

Step positioning_ended(PcmdPosition how) {
    EditorState& e = pcb_editor();
    if (how == PCMD_POSITION_ENDED || e.abort) return STEP_END;
    if (how == PCMD_POSITION_VIEW && editor_hand_over_menu_input()) return STEP_END;
    return STEP_NEXT;
}

// A text element's words that its box follows from.
struct TextShape {
    int32_t characters, size, x, y;
    int quadrant;
    int mirror;   // -1 on the non-component side, which reads mirrored
};

TextShape text_shape(const PcbElementView& v) {
    return {v.w[9], v.w[11], v.w[12], v.w[13], v.w[25] & 3, v.w[10] != 0 ? -1 : 1};
}

// Rewrites a text's box, start point and orientation (word 8 too where it carries the
// orientation, as TEXT-new writes it) and its layer words, drawn anew.
void rewrite_text(int32_t r, const int32_t box[4], int32_t x, int32_t y, int quadrant, int32_t side, int32_t silk) {
    WordStore* s = store();
    PcbElementView v;
    pcb_element_view(s, r, &v);
    int32_t before[4];
    pcb_element_area(r, before);
    pcb_redraw(r, 1, 0, 0, PCB_COLOUR_BACKGROUND);
    for (int k = 0; k < 4; ++k) pcmd_put(s, r, 2 + k, box[k]);
    if (v.w[8] == (v.w[25] & 3)) pcmd_put(s, r, 8, quadrant);
    pcmd_put(s, r, 10, side);
    pcmd_put(s, r, 12, x);
    pcmd_put(s, r, 13, y);
    pcmd_put(s, r, 18, (v.w[18] & ~1) | silk);
    pcmd_put(s, r, 25, (v.w[25] & ~3) | quadrant);
    pcb_redraw_area(before);
    pcb_redraw_element_area(r);
    pcb_mark_modified();
}

// Move of a text: positioned anew on its own layer (the working layer meanwhile) until the box
// finds room among the texts of that layer and on the board.
Step move_text(int32_t r) {
    EditorState& e = pcb_editor();
    PcbElementView v;
    pcb_element_view(store(), r, &v);
    const TextShape t = text_shape(v);
    WorkLayer work(true);
    work.set(pcb_text_layer(v));
    const PcbViewSide side = v.w[10] != 0 ? PCB_SIDE_N : PCB_SIDE_C;
    pui_message("\nDigitise new start position of Text.", 0);
    for (;;) {
        double x = t.x, y = t.y;
        int q = t.quadrant;
        int32_t box[4];
        pcmd_text_box(t.characters, t.size, t.x, t.y, t.quadrant, t.mirror, box);
        const PcmdPosition how = pcmd_position_box(&x, &y, box, &q, t.mirror);
        if (how != PCMD_POSITIONED) return positioning_ended(how);
        const int32_t nx = num_round_to_long(x), ny = num_round_to_long(y);
        q &= 3;
        pcmd_text_box(t.characters, t.size, nx, ny, q, t.mirror, box);
        if (e.quit) return STEP_END;
        const int room = pgeo_space_test_excluding(0, &r, 1, PCB_TEXT, box[0], box[1], box[2], box[3], 0,
                                                   PGEO_SPACE_SIDE, side);
        if (room == PGEO_SPACE_FREE) {
            rewrite_text(r, box, nx, ny, q, v.w[10], v.w[18] & 1);
            e.last_point[0] = nx;
            e.last_point[1] = ny;
            return STEP_NEXT;
        }
        pgeo_highlight_box(box[0], box[1], box[2], box[3]);
        e.last_point[0] = nx;
        e.last_point[1] = ny;
        pcmd_mark_point();
        pui_message("\nNo room.", 0);
        pgeo_remove_highlight();
    }
}

// Move of a silk line: its drawing follows the cursor from the point it was picked at; the
// pick, snapped, gives the offset of every vertex. A vertex off the board refuses the place.
Step move_line(int32_t r, double gx, double gy) {
    EditorState& e = pcb_editor();
    WordStore* s = store();
    PcbElementView v;
    pcb_element_view(s, r, &v);
    const int32_t n = pcb_vertex_count(v);
    std::vector<PcbPoint> points;
    for (int32_t k = 0; k < n; ++k) points.push_back(pcb_vertex(s, v, k));
    std::vector<float> ex, ey;
    for (const PcbPoint& p : points) {
        ex.push_back(float(p.x - gx));
        ey.push_back(float(p.y - gy));
    }
    for (;;) {
        pui_select_view(PCB_VIEW_DRAWING);
        gk_echo_polyline(1, static_cast<int>(ex.size()), ex.data(), ey.data());
        int view = PCB_VIEW_DRAWING;
        double x = gx, y = gy;
        const EditorInput in = editor_next_input(view, x, y);
        gk_echo_polyline(0, 0, nullptr, nullptr);
        if (editor_input_ends_command(in)) return STEP_END;
        x = in.x;
        y = in.y;
        if (in.view != PCB_VIEW_DRAWING) {
            gk_bell(1);
            continue;
        }
        pcb_snap_to_grid(&x, &y);
        const int32_t dx = num_round_to_long(x - gx), dy = num_round_to_long(y - gy);
        int32_t box[4] = {v.w[2] + dx, v.w[3] + dy, v.w[4] + dx, v.w[5] + dy};
        bool inside = true;
        for (const PcbPoint& p : points) inside = inside && on_board(p.x + dx, p.y + dy);
        if (!inside) {
            pgeo_highlight_box(box[0], box[1], box[2], box[3]);
            e.last_point[0] = num_round(x);
            e.last_point[1] = num_round(y);
            pcmd_mark_point();
            pui_message("\nNo room.", 0);
            pgeo_remove_highlight();
            continue;
        }
        int32_t before[4];
        pcb_element_area(r, before);
        pcb_redraw(r, 1, 0, 0, PCB_COLOUR_BACKGROUND);
        for (int32_t k = 0; k < n; ++k) {
            pcmd_put(s, r, 32 + 2 * k, points[k].x + dx);
            pcmd_put(s, r, 33 + 2 * k, points[k].y + dy);
        }
        pgeo_update_bounding_box(s, r);
        pcb_redraw_area(before);
        pcb_redraw_element_area(r);
        pcb_mark_modified();
        return STEP_NEXT;
    }
}

Step move_picked(double x, double y) {
    if (const int32_t text = pick_text(x, y)) return move_text(text);
    double gx = 0, gy = 0;
    if (const int32_t line = pick_silk_line(x, y, &gx, &gy)) return move_line(line, gx, gy);
    pui_message("\nYou missed.", 0);
    return STEP_NEXT;
}

// The layer words (word 10 side, word 18 silk bit) of a Swap answer; false for another answer.
bool swap_target(const char* answer, int32_t* side, int32_t* silk) {
    char a[8] = {};
    const size_t len = std::strlen(answer);
    if (len >= sizeof a) return false;
    for (size_t k = 0; k < len; ++k) a[k] = ascii_upper(answer[k]);
    const struct {
        const char* name;
        int32_t side, silk;
    } targets[] = {{"C", 0, 0}, {"N", 7, 0}, {"SC", 0, 1}, {"SN", 7, 1}};
    for (const auto& t : targets)
        if (std::strcmp(a, t.name) == 0) {
            *side = t.side;
            *silk = t.silk;
            return true;
        }
    return false;
}

// Swap of a text to the layer asked: the box rebuilt for that side about the same start point
// must lie on the board, and on a copper layer it is tested as a new pad there.
Step swap_text(int32_t r) {
    EditorState& e = pcb_editor();
    WordStore* s = store();
    PcbElementView v;
    pcb_element_view(s, r, &v);
    const TextShape t = text_shape(v);
    for (;;) {
        char answer[32];
        pui_prompt_line(answer, sizeof answer, "\nLayer to swap to (C, N, SC, SN) = ", TEXT_TRIM_BOTH);
        if (e.abort) return STEP_END;
        if (answer[0] == '\0') return STEP_NEXT;
        int32_t side = 0, silk = 0;
        if (!swap_target(answer, &side, &silk)) {
            pui_message("\nIllegal layer.", 0);
            continue;
        }
        if (!silk) {
            VoltageLayerTable table;
            pcb_read_voltage_table(s, &table);
            if (table.flag[side]) {
                pui_message("\nSorry, that is a voltage layer.", 0);
                continue;
            }
        }
        int32_t box[4];
        pcmd_text_box(t.characters, t.size, t.x, t.y, t.quadrant, side != 0 ? -1 : 1, box);
        if (silk) {
            if (!on_board(box[0], box[1]) || !on_board(box[2], box[3])) {
                pgeo_highlight_box(box[0], box[1], box[2], box[3]);
                pui_message("\nNo room.", 0);
                pgeo_remove_highlight();
                return STEP_NEXT;
            }
        } else {
            WorkLayer work(false);
            work.set(side);
            const PcmdRoom room = pcmd_check_room(0, {r}, PGEO_FILTER_NEW_PAD, box, 0, "\nNo room.", "\nNo room.");
            if (room == PCMD_ROOM_ABANDON) return STEP_END;
            if (room != PCMD_ROOM_FREE) return STEP_NEXT;
        }
        rewrite_text(r, box, t.x, t.y, t.quadrant, side, silk);
        return STEP_NEXT;
    }
}

Step swap_picked(double x, double y) {
    if (const int32_t text = pick_text(x, y)) return swap_text(text);
    pui_message("\nYou missed.", 0);
    return STEP_NEXT;
}

}  // namespace

int32_t pcmd_silk_width() { return g_silk.width; }

void pcmd_silk_reset() { g_silk = SilkState{}; }

int pcmd_silk_circle_segments(double r, double w) {
    if (!(r > 0) || !(w > 0)) return 8;
    const double step = std::min(kPi * w / (4.0 * r), kPi / 4.0);
    // The small allowance keeps a whole quotient (a radius equal to the width: 8) whole.
    const double n = std::floor(2.0 * kPi / step + 1e-9);
    return static_cast<int>(std::min<double>(n, PCMD_SILK_MAX_SEGMENTS));
}

int pcmd_silk_arc_points(const int32_t x[3], const int32_t y[3], int32_t* out_x, int32_t* out_y, int* n,
                         double* sweep) {
    auto close = [&](int a, int b) {
        const double dx = double(x[a]) - x[b], dy = double(y[a]) - y[b];
        return dx * dx + dy * dy < 0.3;
    };
    if (close(0, 1) || close(1, 2) || close(0, 2)) return PCMD_ARC_TOO_CLOSE;
    // The centre: where the perpendicular bisectors of the chords cross.
    const double ax = x[0], ay = y[0], bx = x[1], by = y[1], cx = x[2], cy = y[2];
    const double d = 2.0 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    if (d == 0.0) return PCMD_ARC_STRAIGHT;
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    const double ux = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
    const double uy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
    const double r = pcb_distance(ux, uy, ax, ay);
    const double start = pgeo_direction_angle(ux, uy, ax, ay);
    const double to_end = pgeo_normalize_angle(pgeo_direction_angle(ux, uy, cx, cy) - start);
    const double to_middle = pgeo_normalize_angle(pgeo_direction_angle(ux, uy, bx, by) - start);
    // Anticlockwise when the middle comes before the end that way, else clockwise.
    const double s = to_middle < to_end ? to_end : to_end - 360.0;
    int steps = static_cast<int>(std::floor(std::fabs(s) / 10.0 + 1e-9));
    if (steps < 1) steps = 1;
    out_x[0] = x[0];
    out_y[0] = y[0];
    for (int k = 1; k < steps; ++k) {
        const double a = (start + k * s / steps) * kPi / 180.0;
        out_x[k] = num_round_to_long(ux + r * std::cos(a));
        out_y[k] = num_round_to_long(uy + r * std::sin(a));
    }
    out_x[steps] = x[2];
    out_y[steps] = y[2];
    *n = steps + 1;
    *sweep = s;
    return PCMD_ARC_OK;
}

void pcmd_silk_polygon() {
    EditorState& e = pcb_editor();
    if (!store()) return;
    pcmd_use_silk_layer();
    pcmd_show_rip_up();
    for (;;) {
        pui_message("\nDigitize the start point.", 0);
        e.vertex_count = 0;
        const PcmdDigitise how = pcmd_digitise_vertices(PCMD_POLYLINE, PCMD_SILK_MAX_VERTICES, "\nDigitize the next point.");
        pcmd_clear_rubber();
        pgeo_clear_markers(e.markers);
        int n = e.vertex_count;
        pgeo_simplify_vertices(e.vertex_x, e.vertex_y, &n);
        if (n >= 2) store_silk_line(n);
        if (how != PCMD_DIGITISE_CLOSED) break;
    }
    pcmd_remove_rip_up();
}

void pcmd_silk_circle() {
    EditorState& e = pcb_editor();
    if (!store()) return;
    pcmd_use_silk_layer();
    for (;;) {
        int32_t cx = 0, cy = 0, px = 0, py = 0;
        if (!pcmd_digitise_point("\nDigitize the center!", &cx, &cy)) return;
        if (!pcmd_digitise_point("\nDigitize a point on the circumference!", &px, &py)) return;
        const double r = pcb_distance(cx, cy, px, py);
        if (r < g_silk.width) {
            pui_message("\nToo small circle.", 0);
            continue;
        }
        // The circle starts and ends at the point digitised on it.
        const int n = pcmd_silk_circle_segments(r, g_silk.width);
        const double start = std::atan2(double(py) - cy, double(px) - cx);
        e.vertex_x[0] = e.vertex_x[n] = px;
        e.vertex_y[0] = e.vertex_y[n] = py;
        for (int k = 1; k < n; ++k) {
            const double a = start + k * 2.0 * kPi / n;
            e.vertex_x[k] = num_round_to_long(cx + r * std::cos(a));
            e.vertex_y[k] = num_round_to_long(cy + r * std::sin(a));
        }
        store_silk_line(n + 1);
    }
}

void pcmd_silk_arc() {
    EditorState& e = pcb_editor();
    if (!store()) return;
    pcmd_use_silk_layer();
    for (;;) {
        int32_t x[3], y[3];
        if (!pcmd_digitise_point("\nDigitize the start point!", &x[0], &y[0])) return;
        if (!pcmd_digitise_point("\nDigitize the middle point!", &x[1], &y[1])) return;
        if (!pcmd_digitise_point("\nDigitize the end point!", &x[2], &y[2])) return;
        int32_t ax[kArcPoints], ay[kArcPoints];
        int n = 0;
        double sweep = 0;
        const int made = pcmd_silk_arc_points(x, y, ax, ay, &n, &sweep);
        if (made == PCMD_ARC_TOO_CLOSE) {
            pui_message("\nPoints too close.", 0);
            continue;
        }
        if (made == PCMD_ARC_STRAIGHT) {
            pui_message("\nThe points lie on a straight line.", 0);
            continue;
        }
        std::copy(ax, ax + n, e.vertex_x);
        std::copy(ay, ay + n, e.vertex_y);
        store_silk_line(n);
    }
}

void pcmd_silk_line_width() {
    char prompt[96];
    std::snprintf(prompt, sizeof prompt, "\nLine width /%lf/ %s = ", pui_to_display_units(g_silk.width),
                  pui_unit_text());
    double value = g_silk.width;
    if (!pui_edit_value(&value, PCMD_SILK_WIDTH_MIN, PCMD_SILK_WIDTH_MAX, prompt)) return;
    g_silk.width = std::clamp(num_round_to_long(value), PCMD_SILK_WIDTH_MIN, PCMD_SILK_WIDTH_MAX);
}

void pcmd_silk_move_or_swap() {
    EditorState& e = pcb_editor();
    if (!store()) return;
    const bool swap = pui_current_code() == kSwap;
    pcmd_show_prompt();
    double x = 0, y = 0;
    while (pcmd_next_pick(&x, &y)) {
        const Step step = swap ? swap_picked(x, y) : move_picked(x, y);
        if (step == STEP_END || menu_state().input_pending || e.abort || e.quit) return;
        pcmd_show_prompt();
    }
}
