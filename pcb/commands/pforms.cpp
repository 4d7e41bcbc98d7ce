// WORKING DEFAULTS, BOARD IDENT and POWER PLANES: their forms and what their fields do.
#include "pcb/commands/pforms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/num.h"
#include "graphics/editor/input.h"
#include "graphics/editor/menu.h"
#include "graphics/editor/pui_menu.h"
#include "graphics/fonts.h"
#include "graphics/forms.h"
#include "graphics/gk.h"
#include "pcb/board/board.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pinput.h"
#include "pcb/editor/pstatus.h"
#include "pcb/editor/pview.h"

namespace {

// ---- The shared geometry -----------------------------------------------------------------

constexpr double kLeft = 0.1, kRight = 0.55, kBottom = 0.07;
// Forty form units span NDC 0.1..0.55, so one unit across is (0.55 - 0.1) / 40 = 0.01125 NDC.
constexpr double kWidth = 40.0;
// One unit up is 0.576 / 54 ≈ 0.0106667 NDC, so a 54-unit-high form is 0.576 NDC tall.
constexpr double kNdcPerUnitUp = 0.576 / 54.0;
constexpr double kRow = 3.0, kFieldHeight = 2.6;
constexpr double kFieldX1 = 24.0, kFieldX2 = 39.0;
constexpr double kTextHeight = 1.4, kExpansion = 0.9, kSpacing = 0.15;
// The characters of a text that a field shows.
constexpr size_t kFieldChars = 16;

// Button callbacks return these values (100 and 101 by the header's enum). Row callbacks all
// return 1, so a pick on a field never matches them and the form stays open.
enum FormResult : int { RESULT_OK = PCMD_FORM_OK, RESULT_CANCEL = PCMD_FORM_CANCEL };

// Example for the 15 defaults rows: height 3*15 + 9 = 54, row 0's top is 48, and row 14's top is
// 6. Its field then ends at 3.4, just above the buttons' top of 2.8. POWER PLANES works out the
// same way: 8 rows with headings gives 35.5, a first top of 27 and a last top of 6.
struct Layout {
    int rows;
    bool headings;
    double height() const { return kRow * rows + 9.0 + (headings ? 2.5 : 0.0); }
    double row_top(int i) const { return height() - (headings ? 8.5 : 6.0) - kRow * i; }
};

// Uses the same scales as make_form's window and viewport. For example, x 24 maps to 0.1 +
// 24*0.01125 = 0.37 and y 0 maps to 0.07.
void to_ndc(const double unit_box[4], double box[4]) {
    const double sx = (kRight - kLeft) / kWidth;
    box[0] = kLeft + unit_box[0] * sx;
    box[1] = kBottom + unit_box[1] * kNdcPerUnitUp;
    box[2] = kLeft + unit_box[2] * sx;
    box[3] = kBottom + unit_box[3] * kNdcPerUnitUp;
}

// OK and CANCEL boxes in form units; index b also gives the button's result, RESULT_OK + b.
const double kButtons[2][4] = {{4.0, 0.4, 14.0, 2.8}, {26.0, 0.4, 36.0, 2.8}};
const char* const kButtonLabels[2] = {"OK", "CANCEL"};
const char* const kQuitLabels[2] = {"OK", "QUIT"};

// A form of labelled rows; fields call back with their row number.
struct OpenForm {
    Form* form = nullptr;
    FormField* fields[PCMD_FORM_MAX_ROWS] = {};
};
// Only one form exists at a time. make_form, run_form and pcmd_form_close reset it, and
// set_row_text reads its fields.
OpenForm g_open;

// Builds the window 0..40 by 0..height and maps it onto the matching viewport. It adds the title
// 2.5 units below the top and optional headings at 5. Each row gets a label and a field whose
// callback receives the row index as user. With buttons, their callbacks return RESULT_OK + b.
// Returns null if form_create fails.
Form* make_form(const Layout& l, const char* title, const char* const* labels, FormCallback row_callback,
                int buttons, const char* headings[2], const char* const* button_labels = kButtonLabels) {
    // Cleared first, so a failed create leaves no field pointers from an earlier form behind.
    g_open = OpenForm{};
    const float window[4] = {0.0f, 0.0f, float(kWidth), float(l.height())};
    const float viewport[4] = {float(kLeft), float(kBottom), float(kRight), float(kBottom + l.height() * kNdcPerUnitUp)};
    Form* f = form_create(gk_new_segment_number(), window, viewport);
    if (!f) return nullptr;
    f->save_screen = 1;
    gk_set_text_precision(1);
    gk_select_font(1);
    form_add_label(f, PCB_COLOUR_TEXT, kTextHeight * 1.2, kExpansion, kSpacing, 1.0, l.height() - 2.5, title);
    if (headings) {
        form_add_label(f, PCB_COLOUR_TEXT, kTextHeight, kExpansion, kSpacing, 1.0, l.height() - 5.0, headings[0]);
        form_add_label(f, PCB_COLOUR_TEXT, kTextHeight, kExpansion, kSpacing, kFieldX1, l.height() - 5.0, headings[1]);
    }
    for (int i = 0; i < l.rows; ++i) {
        const double top = l.row_top(i);
        form_add_label(f, PCB_COLOUR_TEXT, kTextHeight, kExpansion, kSpacing, 1.0, top - 2.0, labels[i]);
        const float box[4] = {float(kFieldX1), float(top - kFieldHeight), float(kFieldX2), float(top)};
        g_open.fields[i] = form_add_field(f, box, PCB_COLOUR_PANEL, PCB_COLOUR_TEXT, 1, kTextHeight, kExpansion, kSpacing,
                                          gk_new_segment_number(), nullptr, row_callback, i);
        // The field's text starts empty, on the same baseline (top - 2) as the row's label.
        if (g_open.fields[i]) form_set_field_text(g_open.fields[i], kFieldX1 + 0.6, top - 2.0, 0, "");
    }
    for (int b = 0; b < buttons; ++b) {
        const float box[4] = {float(kButtons[b][0]), float(kButtons[b][1]), float(kButtons[b][2]),
                              float(kButtons[b][3])};
        FormField* field = form_add_field(
            f, box, PCB_COLOUR_PANEL, PCB_COLOUR_TEXT, 1, kTextHeight, kExpansion, kSpacing, gk_new_segment_number(),
            nullptr, [](FormField*, intptr_t user) { return static_cast<int>(user); }, RESULT_OK + b);
        // A button's text starts 1 unit in from its left edge, at y 1.0.
        if (field) form_set_field_text(field, box[0] + 1.0f, 1.0, 0, button_labels[b]);
    }
    g_open.form = f;
    return f;
}

// Rows whose field could not be made (null) are skipped. The row is not range-checked here;
// pcmd_form_set_row does that for outside callers.
void set_row_text(int row, const std::string& text) {
    FormField* f = g_open.fields[row];
    if (!f) return;
    // Texts longer than 16 characters are cut, so a 20-character title shows only its first 16.
    const std::string shown = text.size() > kFieldChars ? text.substr(0, kFieldChars) : text;
    form_update_field(f, 0, shown.c_str(), f->line_items, -1, -1, 1);
}

// Shows the form and reads inputs until OK, CANCEL, a pick in the menus (left for the command
// loop) or the end of the input. Returns RESULT_OK, RESULT_CANCEL, or 0.
int run_form(Form* f) {
    // The form stays up through the loop below and is taken down only after the loop ends.
    form_show(f, 2, PCB_COLOUR_BACKGROUND, PCB_COLOUR_TEXT);
    int outcome = 0;
    bool to_menu = false;
    for (;;) {
        int result = 0;
        // result receives the return value of the picked field's callback; input tells which kind
        // of input ended the wait.
        const PuiFormInput input = pui_form_event(f, &result);
        // Any input other than a pick ends the loop. Only a menu pick is handed on; the end of the
        // input just returns 0.
        if (input != PUI_FORM_PICK) {
            to_menu = input == PUI_FORM_MENU;
            break;
        }
        // Row callbacks return 1, so only the two button values end the loop.
        if (result == RESULT_OK || result == RESULT_CANCEL) {
            outcome = result;
            break;
        }
    }
    // The form is deleted in every case, so no caller may use it afterwards. Clearing g_open keeps
    // set_row_text off the deleted fields.
    form_hide(f);
    form_delete(f);
    g_open = OpenForm{};
    // Handed over only after the form is gone, so the picked menu item runs without the form on
    // screen.
    if (to_menu) editor_hand_over_menu_input();
    return outcome;
}

// Run by each of the three commands before its form opens: it closes any open submenu and clears
// the dialogue.
void begin_command() {
    MenuState& m = menu_state();
    pui_close_submenu(&m.current_submenu);
    pui_clear_dialogue();
}

// A length of the working defaults in the display unit.
std::string length_text(int32_t mils) { return pui_display_length_text(mils); }

// Both texts are ten characters long, like the unit texts in defaults_text.
std::string yes_no(int flag) { return flag ? "YES       " : "NO        "; }

// ---- WORKING DEFAULTS ----------------------------------------------------------------------

enum DefaultsRow : int {
    D_UNIT,
    D_ELONGATED,
    D_ELONGATED_NC,
    D_PAD1_SQUARE,
    D_GRID,
    D_DISPLAYED,
    D_HOLE,
    D_LAND,
    D_SOCKET,
    D_TRACK,
    D_SPACE,
    D_TEXT,
    D_OUTLINE,
    D_DIGITISE,
    D_CONNECT,
};

// The order must match DefaultsRow, because a label's index is the row number that defaults_row
// receives.
const char* const kDefaultsLabels[PCMD_DEFAULTS_ROWS] = {
    "Unit",          "Elongated pads",      "Elongated on NC side only", "Draw pad 1 square",
    "Grid pitch",    "Displayed pitch",     "Pad hole diameter",         "Pad land diameter",
    "Socket on DIL", "Track width",         "Space tolerance",           "Text size",
    "Space test outline clearance",         "Digitise by default",       "Connect on demand",
};

// A length row: a pointer to the WorkingDefaults field, and the range and prompt handed to
// pui_edit_value.
struct LengthRow {
    int row;
    int32_t WorkingDefaults::*value;
    int32_t minimum, maximum;
    const char* prompt;
};
// Unit and displayed pitch are not listed here; defaults_text and defaults_row treat them
// separately.
const LengthRow kLengths[] = {
    {D_GRID, &WorkingDefaults::grid_pitch, 9, 250, "\nGrid pitch = "},
    {D_HOLE, &WorkingDefaults::pad_hole_diameter, 19, 127, "\nHole diameter = "},
    {D_LAND, &WorkingDefaults::pad_land_diameter, 0, 255, "\nLand diameter = "},
    {D_TRACK, &WorkingDefaults::track_width, 1, 250, "\nTrack width = "},
    {D_SPACE, &WorkingDefaults::space_tolerance, 7, 250, "\nSpace tolerance = "},
    {D_TEXT, &WorkingDefaults::text_size, 38, 250, "\nText size = "},
    {D_OUTLINE, &WorkingDefaults::outline_clearance, 0, 250, "\nOutline margin = "},
};

// A yes/no row, edited by flipping the int flag it points at.
struct Toggle {
    int row;
    int WorkingDefaults::*flag;
};
const Toggle kToggles[] = {
    {D_ELONGATED, &WorkingDefaults::elongated_pads},   {D_ELONGATED_NC, &WorkingDefaults::elongated_nc_only},
    {D_PAD1_SQUARE, &WorkingDefaults::draw_pad1_square}, {D_SOCKET, &WorkingDefaults::socket_on_dil},
    {D_DIGITISE, &WorkingDefaults::digitise_by_default}, {D_CONNECT, &WorkingDefaults::connect_on_demand},
};

// Set by every row pick, even when the edit is declined. pcmd_working_defaults then refreshes the
// status panel and redraws.
bool g_defaults_changed = false;

// Unit and displayed pitch are formatted directly; other rows are looked up first among toggles,
// then among lengths. Any other row gives "". The displayed pitch is left-justified in 10 columns,
// so 25 becomes "25" followed by eight spaces.
std::string defaults_text(int row) {
    const WorkingDefaults& d = pcb_editor().defaults;
    if (row == D_UNIT) return d.unit ? "Millimetre" : "Inch      ";
    if (row == D_DISPLAYED) {
        char text[32];
        std::snprintf(text, sizeof text, "%-10ld", static_cast<long>(d.displayed_pitch));
        return text;
    }
    for (const Toggle& t : kToggles)
        if (t.row == row) return yes_no(d.*t.flag);
    for (const LengthRow& l : kLengths)
        if (l.row == row) return length_text(d.*l.value);
    return "";
}

void show_all_defaults() {
    for (int i = 0; i < PCMD_DEFAULTS_ROWS; ++i) set_row_text(i, defaults_text(i));
}

// Always returns 1, so the form stays open after every row pick.
int defaults_row(FormField*, intptr_t user) {
    EditorState& e = pcb_editor();
    WorkingDefaults& d = e.defaults;
    const int row = static_cast<int>(user);
    // Changing the unit re-shows every row, since each length row is formatted in the display unit
    // that pui_apply_readout sets.
    if (row == D_UNIT) {
        d.unit = !d.unit;
        pui_apply_readout();
        show_all_defaults();
        return 1;
    }
    if (row == D_ELONGATED) {
        d.elongated_pads = !d.elongated_pads;
        // Turning elongated pads off also clears NC-only; NC-only can only be switched on while
        // elongated pads is on.
        if (!d.elongated_pads) d.elongated_nc_only = 0;
    } else if (row == D_ELONGATED_NC) {
        if (d.elongated_pads) d.elongated_nc_only = !d.elongated_nc_only;
    } else if (row == D_DISPLAYED) {
        int32_t v = d.displayed_pitch;
        // The displayed pitch accepts the full int32 range; the value is stored only if the edit
        // is accepted.
        if (pui_edit_integer(&v, INT32_MIN, INT32_MAX, "\nDisplayed pitch = ", nullptr)) d.displayed_pitch = v;
    } else {
        for (const Toggle& t : kToggles)
            if (t.row == row) d.*t.flag = !(d.*t.flag);
        for (const LengthRow& l : kLengths) {
            if (l.row != row) continue;
            double v = d.*l.value;
            // Edited as a double and rounded back to an integer; the value is written only if
            // pui_edit_value reports it accepted.
            if (pui_edit_value(&v, l.minimum, l.maximum, l.prompt)) d.*l.value = num_round_to_long(v);
        }
    }
    g_defaults_changed = true;
    // Both elongated rows are re-shown after any change, since toggling one can change the other.
    set_row_text(D_ELONGATED, defaults_text(D_ELONGATED));
    set_row_text(D_ELONGATED_NC, defaults_text(D_ELONGATED_NC));
    set_row_text(row, defaults_text(row));
    return 1;
}

// ---- BOARD IDENT ---------------------------------------------------------------------------

enum IdentRow : int { I_DESIGNER, I_SHEET, I_TITLE, I_CREATED, I_REVISED, I_REVISION };

// The order must match IdentRow, whose values are the row numbers ident_row receives.
const char* const kIdentLabels[PCMD_IDENT_ROWS] = {"Drawn by", "Sheet No.", "Title", "Creation date", "Last Rev.",
                                                   "Rev. No."};

// Locates one header text: the record number, plus the field's word offset and capacity in
// characters.
struct IdentText {
    int row;
    int32_t record;
    PcbTextField field;
    const char* prompt;
};
// Only the three text rows are here; ident_text and ident_row handle the date and revision rows
// themselves.
const IdentText kIdentTexts[] = {
    {I_DESIGNER, 1, PCB_RECORD1_TEXTS[1], "\nDesigner = "},
    {I_SHEET, 2, PCB_RECORD2_TEXTS[1], "\nSheet No. = "},
    {I_TITLE, 1, PCB_RECORD1_TEXTS[0], "\nTitle = "},
};

// Returns empty text when there is no work store. Dates come from record 1, word 2 (created) or
// word 3 (revised), and are printed year-month-day with a two-digit month and day. The revision
// number is record 1, word 13.
std::string ident_text(int row) {
    WordStore* s = pcb_editor().work_store;
    if (!s) return "";
    for (const IdentText& t : kIdentTexts)
        if (t.row == row) return ws_text_field(s, t.record, t.field.word, t.field.capacity);
    char text[48];
    if (row == I_CREATED || row == I_REVISED) {
        int year, month, day;
        pcb_unpack_date(ws_peek(s, 1, row == I_CREATED ? 2 : 3), &year, &month, &day);
        std::snprintf(text, sizeof text, "%ld-%02ld-%02ld", static_cast<long>(year), static_cast<long>(month),
                      static_cast<long>(day));
        return text;
    }
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(ws_peek(s, 1, 13)));
    return text;
}

// Always returns 1. For text rows, an empty answer or an abort leaves the text as it was.
int ident_row(FormField*, intptr_t user) {
    EditorState& e = pcb_editor();
    WordStore* s = e.work_store;
    if (!s) return 1;
    const int row = static_cast<int>(user);
    for (const IdentText& t : kIdentTexts) {
        if (t.row != row) continue;
        char answer[81];
        pui_prompt_line(answer, sizeof answer, t.prompt, TEXT_TRIM_BOTH);
        if (answer[0] == '\0' || e.abort) return 1;
        const std::string before = ws_text_field(s, t.record, t.field.word, t.field.capacity);
        ws_put_text(s, t.record, t.field.word, answer, t.field.capacity);
        // The text it had, typed again, changes nothing.
        if (ws_text_field(s, t.record, t.field.word, t.field.capacity) != before) pcb_mark_modified();
        set_row_text(row, ident_text(row));
        return 1;
    }
    // Picking either date row sets both dates to today. The board is marked modified only if
    // either date was different before.
    if (row == I_CREATED || row == I_REVISED) {
        const int32_t today = pcb_today_packed();
        const bool dated = ws_peek(s, 1, 2) == today && ws_peek(s, 1, 3) == today;
        // After the seek, the two writes land in consecutive words 2 and 3.
        ws_seek(s, 1, 2);
        ws_put_word(s, today);
        ws_put_word(s, today);
        if (!dated) pcb_mark_modified();
        set_row_text(I_CREATED, ident_text(I_CREATED));
        set_row_text(I_REVISED, ident_text(I_REVISED));
        return 1;
    }
    int32_t v = ws_peek(s, 1, 13);
    const int32_t before = v;
    // Limited to the int16 range. The value is also copied to the editor's revision, and the board
    // is marked modified only if the stored word changed.
    if (pui_edit_integer(&v, INT16_MIN, INT16_MAX, "\nRev. No. = ", "\nIt must be an integer.")) {
        ws_seek(s, 1, 13);
        ws_put_word(s, v);
        e.revision = v;
        if (ws_peek(s, 1, 13) != before) pcb_mark_modified();
        set_row_text(row, ident_text(row));
    }
    return 1;
}

// ---- POWER PLANES --------------------------------------------------------------------------

const char* const kPlaneLabels[PCMD_PLANES_ROWS] = {"C side", "1", "2", "3", "4", "5", "6", "NC side"};
// The working copy for POWER PLANES: pcmd_power_planes loads it before the form opens, and it is
// written back only on OK.
VoltageLayerTable g_planes;

std::string plane_text(int row) {
    if (!g_planes.flag[row]) return "<none>";
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(g_planes.voltage[row]));
    return text;
}

// An accepted edit sets the voltage and the plane flag. A declined edit without an abort removes
// the plane. An abort leaves the row unchanged. The edit always starts from the stored voltage,
// even for a row that has no plane.
int plane_row(FormField*, intptr_t user) {
    const int row = static_cast<int>(user);
    int32_t v = g_planes.voltage[row];
    if (pui_edit_integer(&v, INT16_MIN, INT16_MAX, "\nVoltage = ", nullptr)) {
        g_planes.flag[row] = 1;
        g_planes.voltage[row] = static_cast<int16_t>(v);
    } else if (!pcb_editor().abort) {
        g_planes.flag[row] = 0;
    }
    set_row_text(row, plane_text(row));
    return 1;
}

}  // namespace

// Uses the same Layout as make_form, so the box matches the field on screen. Example: 15 rows, row
// 0 gives a unit box of x 24..39, y 45.4..48, which becomes NDC 0.37..0.53875 across and ≈
// 0.5543..0.582 up.
void pcmd_form_field_box(int rows, bool with_headings, int row, double box[4]) {
    const Layout l{rows, with_headings};
    const double top = l.row_top(row);
    const double unit_box[4] = {kFieldX1, top - kFieldHeight, kFieldX2, top};
    to_ndc(unit_box, box);
}

void pcmd_form_button_box(int button, double box[4]) {
    // Any button number other than 1 gets OK's box.
    to_ndc(kButtons[button == 1 ? 1 : 0], box);
}

Form* pcmd_form_open(const char* title, int rows, const char* const* labels, FormCallback row_callback,
                     PcmdFormButtons buttons) {
    // Row counts outside 1..15 get null. PCMD_BUTTONS_NONE adds no buttons. With OK_QUIT, the
    // second button is labelled QUIT but still returns RESULT_CANCEL.
    if (rows < 1 || rows > PCMD_FORM_MAX_ROWS) return nullptr;
    return make_form(Layout{rows, false}, title, labels, row_callback, buttons == PCMD_BUTTONS_NONE ? 0 : 2, nullptr,
                     buttons == PCMD_BUTTONS_OK_QUIT ? kQuitLabels : kButtonLabels);
}

void pcmd_form_set_row(int row, const std::string& text) {
    // Checked only against the maximum row count, not against the open form. Rows beyond that form
    // are null after the reset and are skipped.
    if (row >= 0 && row < PCMD_FORM_MAX_ROWS) set_row_text(row, text);
}

// A null form gives 0, the same result as input that left the form.
int pcmd_form_run(Form* form) { return form ? run_form(form) : 0; }

// For a form that a command ran itself; pcmd_form_run already deletes the forms it runs.
void pcmd_form_close(Form* form) {
    if (!form) return;
    form_hide(form);
    form_delete(form);
    g_open = OpenForm{};
}

void pcmd_working_defaults() {
    begin_command();
    // Reset so that only this run's picks trigger the refresh and redraw below.
    g_defaults_changed = false;
    // Only the OK button is shown; the result of run_form is ignored because each pick has already
    // taken effect.
    Form* f = make_form(Layout{PCMD_DEFAULTS_ROWS, false}, "WORKING DEFAULTS", kDefaultsLabels, defaults_row, 1, nullptr);
    if (!f) return;
    show_all_defaults();
    run_form(f);
    if (g_defaults_changed) {
        pui_refresh_status_panel();
        pcb_redraw(1, 0, 1, 1, PCB_COLOUR_BY_LAYER);
    }
}

void pcmd_board_ident() {
    begin_command();
    Form* f = make_form(Layout{PCMD_IDENT_ROWS, false}, "BOARD LABEL", kIdentLabels, ident_row, 1, nullptr);
    if (!f) return;
    for (int i = 0; i < PCMD_IDENT_ROWS; ++i) set_row_text(i, ident_text(i));
    run_form(f);
}

void pcmd_power_planes() {
    begin_command();
    EditorState& e = pcb_editor();
    // With no work store, no form opens.
    if (!e.work_store) return;
    // Loaded before the form is made, so its rows show the stored table.
    pcb_read_voltage_table(e.work_store, &g_planes);
    const char* headings[2] = {"LAYER", "VOLTAGE"};
    Form* f = make_form(Layout{PCMD_PLANES_ROWS, true}, "POWER PLANES", kPlaneLabels, plane_row, 2, headings);
    if (!f) return;
    for (int i = 0; i < PCMD_PLANES_ROWS; ++i) set_row_text(i, plane_text(i));
    // CANCEL, a menu pick or the end of the input throws away the edits in g_planes.
    if (run_form(f) != RESULT_OK) return;
    VoltageLayerTable before, after;
    // The stored table is read both before and after writing, so an unchanged table does not mark
    // the board modified.
    pcb_read_voltage_table(e.work_store, &before);
    pcb_write_voltage_table(e.work_store, &g_planes);
    pcb_read_voltage_table(e.work_store, &after);
    // OK on the table as it was changes nothing.
    if (!std::equal(std::begin(before.flag), std::end(before.flag), std::begin(after.flag)) ||
        !std::equal(std::begin(before.voltage), std::end(before.voltage), std::begin(after.voltage)))
        pcb_mark_modified();
    // The board is redrawn after OK, whether or not the table changed.
    pcb_redraw(1, 0, 1, 1, PCB_COLOUR_BY_LAYER);
}
