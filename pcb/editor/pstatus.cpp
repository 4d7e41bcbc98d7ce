// The status panel form, the layer form and the working-layer list.
#include "pcb/editor/pstatus.h"

#include <cstring>

#include "graphics/editor/input.h"
#include "graphics/editor/menu.h"
#include "graphics/fonts.h"
#include "graphics/forms.h"
#include "graphics/gk.h"
#include "graphics/lists.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/pview.h"

namespace {

// The panel's strip of view 20 in NDC, and its form units.
constexpr float kPanelWindow[4] = {0.0f, 0.0f, 100.0f, 6.5f};
// Form units 0..100 x 0..6.5 map onto this NDC box, so one unit across is 0.0084375 NDC; labels,
// fields and their texts are all placed in form units.
constexpr float kPanelViewport[4] = {0.0f, 0.0f, 0.84375f, 0.0548438f};
// Text height, expansion and spacing in form units, shared by the panel's labels and fields; the
// layer form uses the same expansion but its own height and spacing.
constexpr double kTextHeight = 2.2, kTextExpansion = 0.9, kTextSpacing = 0.2;
constexpr float kFieldY1 = 1.0f, kFieldY2 = 5.5f;

// The layer form: form units 0..25 x 0..29 on NDC 0.004..0.254 x 0.07..0.37.
constexpr float kLayerWindow[4] = {0.0f, 0.0f, 25.0f, 29.0f};
constexpr float kLayerViewport[4] = {0.004f, 0.07f, 0.254f, 0.37f};
// Height of one layer-form row. Layer 0 has top 29 - 0.4 = 28.6 and bottom 26.3, and "OK" (row 10)
// has top 2.6 and bottom 0.3, so the eleven rows fill the 29-unit form with 0.3-unit gaps.
constexpr float kLayerRow = 2.6f;

// Indexes kFields, g_panels.fields and g_panels.texts, and is the user value each panel field
// passes to field_action; "VIEW" is not a member and passes -1 instead.
enum Field { F_FROM, F_WORK, F_SNAP, F_GRID, F_ANGLE, F_COUNT };

// label_x is where the label text starts, and x1..x2 is the field box across, in form units; each
// label sits to the left of its own box.
struct PanelField {
    const char* label;
    float label_x;
    float x1, x2;
};
// Entries must stay in the order of the Field enum, because both the build loop and update_field
// index this table with those values.
constexpr PanelField kFields[F_COUNT] = {
    {"From", 11, 18, 23}, {"Work", 25, 32, 39}, {"Snap", 41, 48, 54}, {"Grid", 56, 63, 69}, {"Line angle", 71, 86, 93},
};

// Shared by the layer form's fields and the "Work" list, so a layer's name reads the same in both
// places.
const char* const kLayerLabels[PCB_LAYER_COUNT] = {"Layer C side", "Layer 1", "Layer 2", "Layer 3",
                                                  "Layer 4",      "Layer 5", "Layer 6", "Layer NC side",
                                                  "Silk C side",  "Silk NC side"};
// Indexed by e.line_angle, which pui_cycle_line_angle keeps in 0..2.
const char* const kAngles[3] = {"ANY", "90", "45"};

// All of the panel's state lives here; pui_remove_status_panel resets it to these defaults, so a
// null form pointer means that form is not built.
struct Panels {
    Form* panel = nullptr;
    FormField* fields[F_COUNT] = {};
    Form* layers = nullptr;
    FormField* layer_fields[PCB_LAYER_COUNT] = {};
    // Set only while pui_layer_form runs its loop; it stops a second entry into the loop and tells
    // pui_read_form_event to pass picks to form_pick.
    bool layer_form_open = false;
    // The last text written to each field, kept even when the field could not be created. At most
    // 15 bytes are copied into the 16, so the zero last byte from initialisation keeps every entry
    // terminated.
    char texts[F_COUNT][16] = {};
};
Panels g_panels;

void set_text_style() {
    gk_set_text_precision(1);
    gk_select_font(1);
}

// On the N side "From" takes the NC layer's colour; on any other side it takes the C layer's
// colour.
int side_colour() { return pcb_layer_colour(pcb_editor().view.side == PCB_SIDE_N ? LAYER_NC : LAYER_C); }

// Callback of every panel field: user is a Field value, or -1 for "VIEW". The result is 1 for
// every value, including unknown ones.
int field_action(FormField*, intptr_t user) {
    switch (user) {
    case -1: pui_layer_form(); break;
    case F_FROM: pui_toggle_view_side(); break;
    case F_WORK: pui_choose_work_layer(); break;
    case F_SNAP: pui_toggle_snap(); break;
    case F_GRID: pui_toggle_grid(); break;
    case F_ANGLE: pui_cycle_line_angle(); break;
    default: break;
    }
    return 1;
}

void update_field(int f, const char* text, int text_colour) {
    // The text is stored before the null check, so pui_status_field_text reports values even for a
    // field that was never created. Text longer than 15 characters is cut.
    std::strncpy(g_panels.texts[f], text, sizeof g_panels.texts[f] - 1);
    if (!g_panels.fields[f]) return;
    form_update_field(g_panels.fields[f], 0, text, nullptr, -1, text_colour, 1);
}

// The colours of a layer's field: filled with the layer's colour while it is active.
void layer_field_colours(int layer, int* box, int* text) {
    // An active layer's box takes the layer's colour, and an inactive one takes colour 17 with
    // grid-coloured text. When the layer colour equals the text colour, the text switches to the
    // background colour so it stays readable.
    const EditorState& e = pcb_editor();
    *box = e.layer_active[layer] ? e.layer_colour[layer] : 17;
    *text = e.layer_active[layer] ? (e.layer_colour[layer] == PCB_COLOUR_TEXT ? PCB_COLOUR_BACKGROUND : PCB_COLOUR_TEXT)
                                  : PCB_COLOUR_GRID;
}

int layer_action(FormField* field, intptr_t user) {
    // The "OK" field was built with user -1, so any value outside the layer range returns -2,
    // which pui_layer_form's loop takes as the form's close.
    if (user < 0 || user >= PCB_LAYER_COUNT) return -2;   // "OK"
    EditorState& e = pcb_editor();
    // The key comes from the event pui_read_form_event stored just before it called form_pick. '2'
    // steps the colour modulo 16 (15 becomes 0); any other key toggles the layer.
    if (menu_state().last_event.key == '2') e.layer_colour[user] = (e.layer_colour[user] + 1) % 16;
    else e.layer_active[user] = !e.layer_active[user];
    int box, text;
    layer_field_colours(static_cast<int>(user), &box, &text);
    // Only this field is redrawn, with its new colours and the same label.
    form_update_field(field, 0, kLayerLabels[user], nullptr, box, text, 1);
    return 1;
}

// The form is built once and kept until pui_remove_status_panel; closing the form only hides it.
void build_layer_form() {
    Form* f = form_create(gk_new_segment_number(), kLayerWindow, kLayerViewport);
    if (!f) return;
    f->save_screen = 1;
    set_text_style();
    // Runs PCB_LAYER_COUNT + 1 times: the last pass builds the "OK" field, with panel colours and
    // user -1.
    for (int layer = 0; layer <= PCB_LAYER_COUNT; ++layer) {
        const float top = kLayerWindow[3] - 0.4f - layer * kLayerRow;
        const float box[4] = {1.0f, top - kLayerRow + 0.3f, 24.0f, top};
        int bc = PCB_COLOUR_PANEL, tc = PCB_COLOUR_TEXT;
        if (layer < PCB_LAYER_COUNT) layer_field_colours(layer, &bc, &tc);
        FormField* field = form_add_field(f, box, bc, tc, 1, 1.6, kTextExpansion, 0.15, gk_new_segment_number(), nullptr,
                                          layer_action, layer < PCB_LAYER_COUNT ? layer : -1);
        // A field that failed is skipped, and its layer_fields entry stays null.
        if (!field) continue;
        // The label starts 1.8 units from the form's left edge and 0.5 above the bottom of its
        // box.
        form_set_field_text(field, 1.8, box[1] + 0.5, 0, layer < PCB_LAYER_COUNT ? kLayerLabels[layer] : "OK");
        if (layer < PCB_LAYER_COUNT) g_panels.layer_fields[layer] = field;
    }
    g_panels.layers = f;
}

}  // namespace

void pui_build_status_panel() {
    // Removing first also deletes the layer form and clears the stored texts, so a rebuild always
    // starts from the defaults.
    pui_remove_status_panel();
    Form* f = form_create(gk_new_segment_number(), kPanelWindow, kPanelViewport);
    if (!f) return;
    set_text_style();
    gk_set_text_colour(PCB_COLOUR_TEXT);
    for (const PanelField& p : kFields)
        form_add_label(f, PCB_COLOUR_TEXT, kTextHeight, kTextExpansion, kTextSpacing, p.label_x, 2.3, p.label);
    // "VIEW" has no Field slot; its user value -1 makes field_action open the layer form.
    const float view_box[4] = {1.0f, kFieldY1, 9.0f, kFieldY2};
    FormField* view = form_add_field(f, view_box, PCB_COLOUR_PANEL, PCB_COLOUR_TEXT, 1, kTextHeight, kTextExpansion,
                                     kTextSpacing, gk_new_segment_number(), nullptr, field_action, -1);
    if (view) form_set_field_text(view, 2.0, 2.3, 0, "VIEW");
    for (int i = 0; i < F_COUNT; ++i) {
        const float box[4] = {kFields[i].x1, kFieldY1, kFields[i].x2, kFieldY2};
        g_panels.fields[i] = form_add_field(f, box, PCB_COLOUR_PANEL, PCB_COLOUR_TEXT, 1, kTextHeight, kTextExpansion,
                                            kTextSpacing, gk_new_segment_number(), nullptr, field_action, i);
        // Fields start empty. They are filled by pui_refresh_status_panel at the end, which writes
        // through g_panels.fields and so needs them stored first.
        if (g_panels.fields[i]) form_set_field_text(g_panels.fields[i], box[0] + 1.0f, 2.3, 0, "");
    }
    g_panels.panel = f;
    form_show(f, 2, PCB_COLOUR_BACKGROUND, PCB_COLOUR_GRID);
    pui_refresh_status_panel();
}

void pui_remove_status_panel() {
    // The layer form is handled first; pui_form_alive lets a null or already deleted form be
    // passed over.
    for (Form** f : {&g_panels.layers, &g_panels.panel}) {
        if (!pui_form_alive(*f)) continue;
        form_hide(*f);
        form_delete(*f);
    }
    // Clears both form pointers, the open flag and the texts, so a later pui_layer_form builds a
    // new form.
    g_panels = Panels{};
}

void pui_refresh_status_panel() {
    const EditorState& e = pcb_editor();
    // Called after every setting change; when the panel is not built, only the texts are updated.
    update_field(F_FROM, e.view.side == PCB_SIDE_N ? "N" : "C", side_colour());
    update_field(F_WORK, pcb_layer_name(e.work_layer), PCB_COLOUR_TEXT);
    update_field(F_SNAP, e.defaults.snap ? "On" : "Off", PCB_COLOUR_TEXT);
    update_field(F_GRID, e.grid_display ? "On" : "Off", PCB_COLOUR_TEXT);
    // A line_angle outside 0..2 is shown as "ANY" and is not corrected.
    update_field(F_ANGLE, kAngles[e.line_angle >= 0 && e.line_angle < 3 ? e.line_angle : 0], PCB_COLOUR_TEXT);
}

const char* pui_status_field_text(int index) {
    // An index outside 0..4 gives an empty string instead of reading out of range.
    return index >= 0 && index < F_COUNT ? g_panels.texts[index] : "";
}

void pui_toggle_view_side() {
    // The panel is refreshed before the redraw so that "From" already shows the new side.
    pui_set_view_side(pcb_editor().view.side == PCB_SIDE_N ? PCB_SIDE_C : PCB_SIDE_N);
    pui_refresh_status_panel();
    pcb_redraw(1, 0, 1, 1, PCB_COLOUR_BY_LAYER);
}

void pui_choose_work_layer() {
    static char* entries[PCB_LAYER_COUNT];
    for (int i = 0; i < PCB_LAYER_COUNT; ++i) entries[i] = const_cast<char*>(kLayerLabels[i]);
    // The list's NDC box 0.27..0.45 x 0.07..0.37 lies just right of the layer form and spans the
    // same height.
    ListWindow* list = list_create(0.27, 0.07, 0.45, 0.37, PCB_LAYER_COUNT, 13, PCB_LAYER_COUNT, entries);
    if (!list) return;
    list_select(list);
    // The choice is read before list_delete, while the list is still valid.
    const int chosen = list->selected;
    list_delete(list);
    // The list takes picks until one of its entries is chosen; only ended input leaves none.
    if (chosen < 0) pcb_editor().abort = true;
    else pcb_editor().work_layer = chosen;
    pui_refresh_status_panel();
    pcb_redraw(1, 0, 1, 1, PCB_COLOUR_BY_LAYER);
}

void pui_toggle_snap() {
    WorkingDefaults& d = pcb_editor().defaults;
    // Only the working default changes; nothing on the board needs redrawing.
    d.snap = !d.snap;
    pui_refresh_status_panel();
}

void pui_toggle_grid() {
    EditorState& e = pcb_editor();
    e.grid_display = !e.grid_display;
    pui_refresh_status_panel();
    // Turning the grid on draws its dots over the board in view 4 and then reselects the previous
    // transformation (0 when none was current). Turning it off needs a full redraw to remove the
    // dots.
    if (e.grid_display) {
        const int saved = gk_state().current_transformation ? gk_state().current_transformation->number : 0;
        pui_select_view(PCB_VIEW_DRAWING);
        pcb_draw_grid();
        pui_select_view(saved);
    } else {
        pcb_redraw(1, 0, 1, 1, PCB_COLOUR_BY_LAYER);
    }
}

void pui_cycle_line_angle() {
    EditorState& e = pcb_editor();
    // Steps 0, 1, 2, 0, ..., which kAngles shows as ANY, 90, 45.
    e.line_angle = (e.line_angle + 1) % 3;
    pui_refresh_status_panel();
}

void pui_layer_form() {
    // A pick on "VIEW" while the loop below is already running does not start a second loop.
    if (g_panels.layer_form_open) return;
    if (!g_panels.layers) build_layer_form();
    if (!g_panels.layers) return;
    g_panels.layer_form_open = true;
    form_show(g_panels.layers, 2, PCB_COLOUR_BACKGROUND, PCB_COLOUR_TEXT);
    // The form's own transformation number tells inputs inside the form from inputs elsewhere.
    const int form_view = g_panels.layers->transformation;
    for (;;) {
        // Closed input ends the loop, and so does "OK" (-2). Other form results and unanswered
        // inputs inside the form keep it open; an input in another view closes the form.
        const EditorInput in = editor_next_input(-1, 0, 0, EDITOR_FORM_PICKS_RETURNED);
        if (in.kind == EDITOR_INPUT_CLOSED) break;
        if (in.kind == EDITOR_INPUT_FORM) {
            if (in.form_result == -2) break;
            continue;
        }
        if (in.view == form_view) continue;
        // The input that closed the form is the event reader's next event.
        pcb_editor().event_carried = true;
        break;
    }
    // The form is hidden but kept, so it reopens with the colours left on its fields.
    form_hide(g_panels.layers);
    g_panels.layer_form_open = false;
    // "From" shows its side's letter in that layer's colour, which may have changed.
    pui_refresh_status_panel();
    pcb_redraw(1, 0, 1, 1, PCB_COLOUR_BY_LAYER);
}

int pui_read_form_event(int* view, double* x, double* y, int* form_result) {
    *form_result = 0;
    // The busy indicator is hidden only while the locator waits for input.
    menu_show_busy(0);
    const int key = gk_request_locator(view, x, y);
    menu_show_busy(1);
    // Stored before form_pick, because layer_action reads the key from this event.
    menu_state().last_event = {*view, key, *x, *y};
    // Key 0 is a cancelled input: the abort flag is set and *form_result stays 0.
    if (key == 0) {
        pcb_editor().abort = true;
        return 0;
    }
    // The layer form's fields answer their picks; the other forms' picks come back unanswered.
    if (g_panels.layer_form_open && *view == g_panels.layers->transformation)
        *form_result = form_pick(*view, *x, *y);
    return key;
}

// Must match build_layer_form's geometry. With sx = 0.25/25 = 0.01 and sy = 0.30/29 ≈ 0.010345,
// layer 0 (top 28.6, bottom 26.3) gives x 0.014..0.244 and y ≈ 0.3421..0.3659.
void pui_layer_form_field_box(int layer, double box[4]) {
    const float top = kLayerWindow[3] - 0.4f - layer * kLayerRow;
    const double sx = (kLayerViewport[2] - kLayerViewport[0]) / kLayerWindow[2];
    const double sy = (kLayerViewport[3] - kLayerViewport[1]) / kLayerWindow[3];
    box[0] = kLayerViewport[0] + 1.0 * sx;
    box[1] = kLayerViewport[1] + (top - kLayerRow + 0.3) * sy;
    box[2] = kLayerViewport[0] + 24.0 * sx;
    box[3] = kLayerViewport[1] + top * sy;
}
