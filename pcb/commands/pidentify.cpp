// IDENTIFY (the description of a picked element) and the MEASURE submenu (distance, position,
// angle).
#include <cmath>

#include "base/num.h"
#include "base/text.h"
#include "graphics/editor/input.h"
#include "graphics/gk.h"
#include "pcb/board/board.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/pposition.h"
#include "pcb/commands/preports.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pgeom.h"
#include "pcb/editor/ppick.h"
#include "pcb/editor/pview.h"

namespace {

std::string length(int32_t mils) { return pui_display_length_text(mils); }

// The label of an element (word 6), "<no label>" when it has none.
std::string shown_label(WordStore* s, int32_t record, int32_t word, int n) {
    const std::string label = ws_text_field(s, record, word, n);
    return label.empty() ? "<no label>" : label;
}

// Only a count of exactly 1 drops the "s"; 0 pads reads "0 pads".
const char* plural_s(long n) { return n == 1 ? "" : "s"; }

std::string describe_component(const PcmdChain& c, int32_t r) {
    const long pads = c.word(r, 11);
    std::string text = text_format("\nComponent: %s, %ld pad%s\n", shown_label(c.s, r, 6, 6).c_str(), pads, plural_s(pads));
    // A land radius of 0 takes the working default land; a plain hole has none.
    const int32_t radius = c.word(r, 9);
    // The land is the diameter, twice word 9: radius 30 shows 60, radius 0 shows the working
    // default, and a negative radius shows 0.
    const int32_t land = radius > 0 ? 2 * radius : radius == 0 ? pcb_editor().defaults.pad_land_diameter : 0;
    return text + "Hole = " + length(c.word(r, 10)) + ", Land = " + length(land) + ", Pindist = " + length(c.word(r, 18)) +
           ", Rowdist = " + length(c.word(r, 19));
}

std::string describe_text(const PcmdChain& c, int32_t r) {
    PcbElementView v;
    pcb_element_view(c.s, r, &v);
    // Bit 0 of word 18 tells a silk screen text from a copper one.
    const bool silk = (c.word(r, 18) & 1) != 0;
    std::string text = text_format("\nText: Layer= %s, %s side", pcb_layer_name(pcb_text_layer(v)), silk ? "Silk screen" : "Copper");
    text += ", Char. width = " + length(c.word(r, 11));
    const int32_t owner = c.word(r, 24);
    // The owner is named only when it is an element start whose word 24 names this text back, so a
    // one-sided reference is left out.
    if (owner != 0 && c.is_start(owner) && c.word(owner, 24) == r)
        text += ", attached to " + shown_label(c.s, owner, 6, 6);
    return text;
}

std::string voltage_note(const PcmdChain& c, int32_t r) {
    // The voltage of word 15 is shown only when word 14 is exactly 1.
    return c.word(r, 14) == 1 ? text_format(", Voltage= %ld", static_cast<long>(c.word(r, 15))) : "";
}

}  // namespace

std::string pchk_identify_text(int32_t record) {
    const PcmdChain c;
    // A record that is not an element start gives an empty text, which the caller shows as
    // nothing.
    if (!c.is_start(record)) return "";
    int32_t r = record;
    // A pad-group member is described through its group; a member whose group is not found gives
    // an empty text.
    if (pcmd_is_member(c, r)) {
        r = pcmd_group_of(c, r);
        if (!r) return "";
    }
    switch (c.type(r)) {
    case PCB_COMPONENT: return describe_component(c, r);
    case PCB_PAD_GROUP: {
        const long pads = c.word(r, 9);
        return text_format("\nComponent: %s, %ld pad%s", shown_label(c.s, r, 6, 6).c_str(), pads, plural_s(pads));
    }
    case PCB_FLAT_PACK: {
        const long pads = c.word(r, 11);
        return text_format("\nFlat pack: %s, %ld pad%s", shown_label(c.s, r, 6, 6).c_str(), pads, plural_s(pads)) +
               ", Pindist= " + length(c.word(r, 9)) + ", Padwidth= " + length(c.word(r, 14)) + ", Paddepth= " +
               length(c.word(r, 15));
    }
    case PCB_EDGE: {
        std::string text = text_format("\nEdge connector: %s, %ld contacts\n", shown_label(c.s, r, 6, 6).c_str(),
                                       static_cast<long>(c.word(r, 11)));
        text += "Contact dist= " + length(c.word(r, 9)) + ", Contact length= " + length(c.word(r, 28));
        // A polarisation slot of 0 means none and is left out; slot 2 can appear without slot 1.
        if (c.word(r, 18)) text += text_format(", Pol. slot 1 = %ld", static_cast<long>(c.word(r, 18)));
        if (c.word(r, 19)) text += text_format(", slot 2 = %ld", static_cast<long>(c.word(r, 19)));
        return text;
    }
    case PCB_TRACK:
        return text_format("\nTrack: %s, Layer= %s", shown_label(c.s, r, 20, 8).c_str(), pcb_layer_name(c.word(r, 10))) +
               ", Width= " + length(c.word(r, 17)) + voltage_note(c, r);
    case PCB_TEXT: return describe_text(c, r);
    case PCB_PLANE:
        // A forbidden routing area has no label or voltage to show.
        if (c.word(r, 13) == 1) return "\nForbidden routing area";
        // A plane with word 24 set is a hole and is described with the "Hole in" prefix.
        return text_format("\n%sGround plane: %s, Layer= %s", c.word(r, 24) ? "Hole in " : "",
                           shown_label(c.s, r, 20, 8).c_str(), pcb_layer_name(c.word(r, 10))) +
               voltage_note(c, r);
    // Every other type, a via among them, gives an empty text, so nothing is printed and the next
    // pick is asked for.
    default: return "";
    }
}

void pchk_identify() {
    EditorState& e = pcb_editor();
    if (!e.work_store) return;
    pcmd_show_prompt();
    double x = 0, y = 0;
    // The loop runs until pcmd_next_pick reports that picking has ended; a miss only rings and
    // asks again.
    while (pcmd_next_pick(&x, &y)) {
        int32_t index = 0;
        double px = 0, py = 0;
        if (!pcb_pick_element(PCB_PICK_ANY, 0, &index, &px, &py, x, y, PCB_SCOPE_ACTIVE)) {
            gk_bell(1);
            pui_message("\nYou missed.", 0);
            continue;
        }
        // A via is not described: the pick is simply repeated.
        const std::string text = pchk_identify_text(e.work_store->buffer_record);
        if (!text.empty()) pui_message(text.c_str(), 0);
    }
}

// ---- MEASURE -----------------------------------------------------------------------------------

std::string pchk_distance_text(double x1, double y1, double x2, double y2) {
    // The distance is rounded to a whole unit before scaling: 1234.6 becomes 1235, shown as 1.235
    // inches (31.37 mm).
    const double inches = num_round(pcb_distance(x1, y1, x2, y2)) * 0.001;
    return text_format(" %1.3lf inches  ( %1.2lf mm )", inches, inches * 25.4);
}

std::string pchk_position_text(double x, double y) {
    // Unlike the distance, the position is not rounded: 1500.4 shows as 1.500 inches.
    const double ix = x * 0.001, iy = y * 0.001;
    return text_format(" %1.3lf, %1.3lf inches  ( %1.2lf, %1.2lf mm )", ix, iy, ix * 25.4, iy * 25.4);
}

std::string pchk_angle_text(double sx, double sy, double ax, double ay, double fx, double fy) {
    // The angle turns from the first arm (start to apex) to the second (apex to final),
    // counterclockwise positive. Start (1,0) and final (0,1) about apex (0,0) give 90 - 0 = 90;
    // swapped they give -90, brought to 270 below.
    double degrees = (std::atan2(fy - ay, fx - ax) - std::atan2(sy - ay, sx - ax)) * 180.0 / M_PI;
    while (degrees < 0) degrees += 360.0;
    while (degrees >= 360.0) degrees -= 360.0;
    return text_format("%3.2lf degrees.", degrees);
}

namespace {

// Digitises `count` points, snapped to the grid, each marked with the cross; from the second on
// a rubber band runs from the point before. False when a menu pick or ended input ends it.
bool digitise_points(int count, double px[3], double py[3]) {
    EditorState& e = pcb_editor();
    for (int k = 0; k < count;) {
        // The first point is asked for with view -1 from the origin; each later one in the drawing
        // view, anchored at the point before.
        int view = k == 0 ? -1 : PCB_VIEW_DRAWING;
        double x = k == 0 ? 0 : px[k - 1], y = k == 0 ? 0 : py[k - 1];
        if (k > 0) {
            pui_select_view(PCB_VIEW_DRAWING);
            gk_echo_rubber_band(1, px[k - 1], py[k - 1]);
        }
        const EditorInput in = editor_next_input(view, x, y);
        // The rubber band is switched off before the input is judged, so it does not stay on when
        // the command ends.
        if (k > 0) gk_echo_rubber_band(0, 0, 0);
        if (editor_input_ends_command(in)) return false;
        x = in.x;
        y = in.y;
        // A point in another view rings the bell and leaves k unchanged, so the same point is
        // asked for again.
        if (in.view != PCB_VIEW_DRAWING) {
            gk_bell(1);
            continue;
        }
        pcb_snap_to_grid(&x, &y);
        // last_point takes the snapped point before the cross is marked.
        e.last_point[0] = x;
        e.last_point[1] = y;
        pcmd_mark_point();
        px[k] = x;
        py[k] = y;
        ++k;
    }
    return true;
}

}  // namespace

void pchk_measure() {
    if (!pcb_editor().work_store) return;
    const int code = pui_current_code();
    // Menu code 601 measures a distance (2 points), 602 a position (1), 603 an angle (3); any
    // other code does nothing.
    const int count = code == 601 ? 2 : code == 602 ? 1 : code == 603 ? 3 : 0;
    if (count == 0) return;
    // Measurements repeat with a fresh prompt until digitising is ended by a menu pick or the end
    // of input.
    for (;;) {
        pcmd_show_prompt();
        double px[3] = {0, 0, 0}, py[3] = {0, 0, 0};
        if (!digitise_points(count, px, py)) return;
        std::string text;
        if (code == 601) text = pchk_distance_text(px[0], py[0], px[1], py[1]);
        else if (code == 602) text = pchk_position_text(px[0], py[0]);
        else text = pchk_angle_text(px[0], py[0], px[1], py[1], px[2], py[2]);
        pui_message(("\n" + text).c_str(), 0);
    }
}
