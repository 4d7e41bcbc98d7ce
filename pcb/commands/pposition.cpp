// Positioning of elements being placed, the clearance question, and boxes by two corners.
#include "pcb/commands/pposition.h"

#include <algorithm>

#include "base/num.h"
#include "graphics/editor/input.h"
#include "graphics/editor/menu.h"
#include "graphics/gk.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pinput.h"
#include "pcb/editor/ppick.h"
#include "pcb/editor/pspace.h"
#include "pcb/editor/pview.h"

namespace {

void shift_box(int32_t box[4], double dx, double dy) {
    // Both offsets are rounded once and added to both corners, so the box keeps its size.
    const int32_t ix = num_round_to_long(dx), iy = num_round_to_long(dy);
    box[0] += ix;
    box[2] += ix;
    box[1] += iy;
    box[3] += iy;
}

// A failed digitise counts as ended when the editor aborted, otherwise as input from another view.
PcmdPosition ended_or_view() { return pcb_editor().abort ? PCMD_POSITION_ENDED : PCMD_POSITION_VIEW; }

}  // namespace

PcmdPosition pcmd_position_box(double* ref_x, double* ref_y, int32_t box[4], int* quadrant, int mirror) {
    EditorState& e = pcb_editor();
    // The quadrant is masked to 0-3.
    int q = *quadrant & 3;
    // By default the digitise picks both point and orientation; otherwise a typed point places the
    // box and the digitise only turns it.
    if (e.defaults.digitise_by_default) {
        double x = *ref_x, y = *ref_y;
        int32_t b[4] = {box[0], box[1], box[2], box[3]};
        // On failure the reference, box and quadrant are left as they were.
        if (!pcb_digitise_placement(&x, &y, b, &q, q, mirror, 1, 0)) return ended_or_view();
        *ref_x = x;
        *ref_y = y;
        std::copy(b, b + 4, box);
        *quadrant = q;
        return PCMD_POSITIONED;
    }
    double tx = 0, ty = 0;
    // Empty typed input without an abort gives PCMD_POSITION_EMPTY.
    if (!pcb_read_coordinates(&tx, &ty)) return e.abort ? PCMD_POSITION_ENDED : PCMD_POSITION_EMPTY;
    tx = num_round(tx);
    ty = num_round(ty);
    int32_t b[4] = {box[0], box[1], box[2], box[3]};
    // The box moves by the typed point less the reference: with a reference of (100, 200) and a
    // typed (150, 180) it moves by (+50, -20).
    shift_box(b, tx - *ref_x, ty - *ref_y);
    e.last_reference[0] = tx;
    e.last_reference[1] = ty;
    double x = tx, y = ty;
    if (!pcb_digitise_placement(&x, &y, b, &q, q, mirror, 1, 1)) return ended_or_view();
    // The typed point stays; the pick only chose the orientation.
    shift_box(b, tx - x, ty - y);
    e.last_reference[0] = tx;
    e.last_reference[1] = ty;
    e.last_point[0] = tx;
    e.last_point[1] = ty;
    *ref_x = tx;
    *ref_y = ty;
    std::copy(b, b + 4, box);
    *quadrant = q;
    return PCMD_POSITIONED;
}

PcmdRoom pcmd_check_room(int32_t stop, const std::vector<int32_t>& excluded, int type_filter, const int32_t box[4],
                         int component, const char* off_board, const char* conflict) {
    EditorState& e = pcb_editor();
    if (e.quit || e.abort) return PCMD_ROOM_ABANDON;
    // The space test leaves out the excluded records and checks only the layer on the view's side.
    const int r = pgeo_space_test_excluding(stop, excluded.data(), excluded.size(), type_filter, box[0], box[1],
                                            box[2], box[3], component, PGEO_SPACE_LAYER,
                                            static_cast<PcbViewSide>(e.view.side));
    if (r == PGEO_SPACE_FREE) return PCMD_ROOM_FREE;
    pgeo_highlight_box(box[0], box[1], box[2], box[3]);
    PcmdRoom answer = PCMD_ROOM_REFUSED;
    // A negative result means off the board and is refused after marking the point; any other
    // clash is refused with the conflict message when one is given, else the user may accept it.
    if (r < PGEO_SPACE_FREE) {
        pcmd_mark_point();
        pui_message(off_board, 0);
    } else if (conflict) {
        pui_message(conflict, 0);
    } else if (pui_ask_yes_no_here("Accept space violation")) {
        answer = PCMD_ROOM_FREE;
    }
    pgeo_remove_highlight();
    // Quit or abort is checked again, since the message or question can end input.
    if (e.quit || e.abort) return PCMD_ROOM_ABANDON;
    return answer;
}

int pcmd_digitise_box(double box[4]) {
    double corner[2][2] = {{0, 0}, {0, 0}};
    // k advances only on drawing-view input; input from any other view rings the bell and asks for
    // the same corner again, the second corner with a rubber band from the first.
    for (int k = 0; k < 2;) {
        int view = k == 0 ? -1 : PCB_VIEW_DRAWING;
        double x = corner[0][0], y = corner[0][1];
        if (k == 1) {
            pui_select_view(PCB_VIEW_DRAWING);
            gk_echo_rubber_band(1, corner[0][0], corner[0][1]);
        }
        const EditorInput in = editor_next_input(view, x, y);
        if (k == 1) gk_echo_rubber_band(0, 0, 0);
        if (editor_input_ends_command(in)) return 0;
        x = in.x;
        y = in.y;
        if (in.view != PCB_VIEW_DRAWING) {
            gk_bell(1);
            continue;
        }
        corner[k][0] = num_round(x);
        corner[k][1] = num_round(y);
        ++k;
    }
    // The box is normalised whatever the drag direction: corners (30, 10) and (5, 40) give 5, 10,
    // 30, 40.
    box[0] = std::min(corner[0][0], corner[1][0]);
    box[1] = std::min(corner[0][1], corner[1][1]);
    box[2] = std::max(corner[0][0], corner[1][0]);
    box[3] = std::max(corner[0][1], corner[1][1]);
    return 1;
}

int pcmd_confirm() { return pui_ask_yes_no_here("Are you sure"); }

int pcmd_next_pick(double* x, double* y) {
    for (;;) {
        // x and y start the next input from the last point and are updated even when the pick
        // falls outside the drawing.
        const EditorInput in = editor_next_input(-1, *x, *y);
        if (editor_input_ends_command(in)) return 0;
        *x = in.x;
        *y = in.y;
        if (in.view == PCB_VIEW_DRAWING) return 1;
        gk_bell(1);
    }
}

bool pcmd_digitise_point(const char* prompt, int32_t* x, int32_t* y) {
    pui_message(prompt, 0);
    double px = 0, py = 0;
    if (!pcmd_next_pick(&px, &py)) return false;
    // The point is snapped to the grid before rounding to whole units.
    pcb_snap_to_grid(&px, &py);
    *x = num_round_to_long(px);
    *y = num_round_to_long(py);
    return true;
}

int32_t pcmd_pick_at(int type, double x, double y, const char* missed) {
    int32_t index = 0;
    double px = 0, py = 0;
    if (!pcb_pick_element(type, 0, &index, &px, &py, x, y, PCB_SCOPE_ACTIVE)) {
        pui_message(missed, 0);
        return 0;
    }
    return pcb_editor().work_store->buffer_record;
}

void pcmd_for_each_pick(int type, const char* missed, const std::function<bool(int32_t)>& act) {
    pcmd_show_prompt();
    double x = 0, y = 0;
    while (pcmd_next_pick(&x, &y)) {
        const int32_t r = pcmd_pick_at(type, x, y, missed);
        if (!r) continue;
        // A false return from act stops the loop; a missed pick only prints and waits for another.
        if (!act(r)) return;
        pcmd_show_prompt();
    }
}

void pcmd_show_prompt() {
    const char* prompt = pui_current_prompt();
    // An empty prompt prints nothing.
    if (prompt[0]) pui_message(prompt, 0);
}

PcmdPlaceResult pcmd_place_result(PcmdPosition at) {
    switch (at) {
    case PCMD_POSITIONED:
    case PCMD_POSITION_EMPTY: return PCMD_NOT_PLACED;
    case PCMD_POSITION_ENDED: return PCMD_PLACE_ENDED;
    case PCMD_POSITION_VIEW: break;
    }
    // For input from another view the last event's view decides: the choice area leaves the
    // component unplaced, the menu ends placing, and any other view gives PCMD_NEXT_SHAPE.
    const int view = menu_state().last_event.view;
    if (view == PCB_VIEW_CHOICE) return PCMD_NOT_PLACED;
    if (view == PCB_VIEW_MENU) return PCMD_PLACE_ENDED;
    return PCMD_NEXT_SHAPE;
}
