// WORKING DEFAULTS: the form in which the user sets the working defaults.
#include <cstdio>
#include <string>

#include "base/text.h"
#include "graphics/editor/input.h"
#include "graphics/forms.h"
#include "graphics/gk.h"
#include "schematic/commands/commands.h"
#include "schematic/kernel/defaults.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/schprog.h"

namespace {

// Each row's value is its index into kLabels and g_form.values, and it is also the user value
// row_callback receives. ROWS is the row count. ROW_OK and ROW_CANCEL lie outside 0..ROWS-1, so a
// button's result is never taken for a row.
enum Row : int {
    ROW_COMP_ID,
    ROW_COMP_TYPE,
    ROW_CONN_ID,
    ROW_SYMB_NAME,
    ROW_AUTO_ALLOC,
    ROW_MERGE,
    ROW_CONN_PREFIX,
    ROW_BLOCK_PREFIX,
    ROW_SNAP,
    ROWS,
    ROW_OK = 100,
    ROW_CANCEL = 101,
};

const char* const kLabels[ROWS] = {"Comp. id.", "Comp. type", "Conn. id.",    "Symb. name", "Auto alloc.",
                                   "Merge",     "Conn. prefix", "Block prefix", "Snap grid"};

// The form over the page (NDC) and its units.
const float kViewport[4] = {0.20f, 0.08f, 0.62f, 0.55f};
// The form is 36 units wide and 40 high, and make_form places every label, field and button in
// these units.
const float kWindow[4] = {0, 0, 36, 40};
constexpr double kHeight = 1.8;

// Holds a working copy of the defaults, which reaches sch_defaults() only on OK. It also holds
// each row's value field, so show_value can redraw that row.
struct DefaultsForm {
    SchWorkingDefaults copy;
    FormField* values[ROWS];
};
// This is global because the callbacks receive only a field and an integer. The command resets it
// before the form is built and again after the form is deleted.
DefaultsForm g_form;

// Maps each of the five ON/OFF rows to its flag inside the copy. Any other row gets nullptr, which
// is how value_text and row_callback tell toggles from the other rows.
int16_t* on_off(Row row) {
    SchWorkingDefaults& d = g_form.copy;
    switch (row) {
    case ROW_COMP_ID: return &d.component_identity;
    case ROW_COMP_TYPE: return &d.component_type;
    case ROW_CONN_ID: return &d.connection_identity;
    case ROW_SYMB_NAME: return &d.symbol_name;
    case ROW_AUTO_ALLOC: return &d.auto_allocate;
    default: return nullptr;
    }
}

std::string value_text(Row row) {
    const SchWorkingDefaults& d = g_form.copy;
    // Both texts are ten characters long, so "ON" is padded as wide as "OFF".
    if (int16_t* v = on_off(row)) return *v ? "ON        " : "OFF       ";
    switch (row) {
    // Any merge value other than YES or QUE is shown as "NO".
    case ROW_MERGE: return d.merge == SCH_MERGE_YES ? "YES" : d.merge == SCH_MERGE_QUE ? "QUE" : "NO";
    case ROW_CONN_PREFIX: return d.connection_prefix;
    case ROW_BLOCK_PREFIX: return d.block_prefix;
    case ROW_SNAP: return d.snap_text;
    default: return "";
    }
}

void show_value(Row row) {
    FormField* f = g_form.values[row];
    // Does nothing for a row whose field was not stored.
    if (f) form_update_field(f, 0, value_text(row).c_str(), f->line_items, -1, -1, 1);
}

// Asks again until the answer has no space and passes sch_prefix_ok. When sch_read_line returns 0,
// the prefix is left as it was.
void ask_prefix(std::string* prefix) {
    for (;;) {
        char question[80], answer[81];
        std::snprintf(question, sizeof question, "\nOld prefix = %s\nNew prefix = ", prefix->c_str());
        if (sch_read_line(question, answer, sizeof answer) == 0) return;
        std::string typed = answer;
        if (typed.find(' ') != std::string::npos) {
            sch_show_prompt("\nSpace not allowed in prefix.");
            continue;
        }
        if (!sch_prefix_ok(typed)) {
            sch_show_prompt("\nIllegal prefix.");
            continue;
        }
        *prefix = typed;
        return;
    }
}

void ask_snap() {
    SchWorkingDefaults& d = g_form.copy;
    for (;;) {
        char question[80], answer[81];
        std::snprintf(question, sizeof question, "\nCurrent snap grid = %s\nNew (x y) = ", d.snap_text.c_str());
        if (sch_read_line(question, answer, sizeof answer) == 0) return;
        int64_t x = 0, y = 0;
        size_t used = 0;
        // The first parse allows any tail and reports in `used` how many characters it read. The
        // second starts there and allows only white blanks after y, so text after the second
        // number is refused. Each value must lie in 0..INT16_MAX.
        if (text_parse_integer(answer, {.tail = TEXT_TAIL_ANY, .low = 0, .high = INT16_MAX}, &x, &used) !=
                TEXT_NUMBER_OK ||
            text_parse_integer(answer + used,
                               {.tail = TEXT_TAIL_BLANKS, .tail_blanks = TEXT_BLANKS_WHITE, .low = 0, .high = INT16_MAX},
                               &y) != TEXT_NUMBER_OK) {
            sch_show_prompt("\nIllegal value. Two integers, please.");
            continue;
        }
        // The range limits above keep both values within int16_t.
        d.snap_x = static_cast<int16_t>(x);
        d.snap_y = static_cast<int16_t>(y);
        d.snap_text = sch_snap_text(x, y);
        return;
    }
}

// After the change, the row is redrawn and 1 is returned. The command loop treats 1 as neither OK
// nor CANCEL, so the form stays up.
int row_callback(FormField*, intptr_t user) {
    Row row = static_cast<Row>(user);
    SchWorkingDefaults& d = g_form.copy;
    if (int16_t* v = on_off(row)) {
        *v = *v ? 0 : 1;
    } else if (row == ROW_MERGE) {
        // A value at or above SCH_MERGE_QUE wraps to SCH_MERGE_NO, and any lower value steps up by
        // one.
        d.merge = static_cast<int16_t>(d.merge >= SCH_MERGE_QUE ? SCH_MERGE_NO : d.merge + 1);
    } else if (row == ROW_CONN_PREFIX) {
        ask_prefix(&d.connection_prefix);
    } else if (row == ROW_BLOCK_PREFIX) {
        ask_prefix(&d.block_prefix);
    } else if (row == ROW_SNAP) {
        ask_snap();
    }
    show_value(row);
    return 1;
}

// The button's user value, ROW_OK or ROW_CANCEL, becomes the form result.
int button_callback(FormField*, intptr_t user) { return static_cast<int>(user); }

Form* make_form() {
    Form* form = form_create(gk_new_segment_number(), kWindow, kViewport);
    if (!form) return nullptr;
    const int16_t* c = sch_program().terminal.colours;
    gk_set_text_precision(1);
    form_add_label(form, c[SCH_COLOUR_PANEL_TEXT], kHeight, 1.0, 0.2, 2, 36.5, "WORKING DEFAULTS");
    for (int i = 0; i < ROWS; ++i) {
        // Rows run downward from y 33 in steps of 3.4, so row 8 (snap) sits at 5.8, above the
        // buttons at 0.8..3.6.
        float y = 33.0f - i * 3.4f;
        form_add_label(form, c[SCH_COLOUR_PANEL_TEXT], kHeight, 1.0, 0.2, 2, y + 0.6, kLabels[i]);
        const float box[4] = {17, y, 34, y + 2.8f};
        FormField* f = form_add_field(form, box, c[SCH_COLOUR_PANEL], c[SCH_COLOUR_PANEL_TEXT], 1, kHeight, 1.0, 0.2,
                                      gk_new_segment_number(), nullptr, row_callback, i);
        form_set_field_text(f, 17.6, y + 0.6, 0, value_text(static_cast<Row>(i)).c_str());
        g_form.values[i] = f;
    }
    struct Button {
        float x;
        const char* caption;
        int result;
    };
    for (const Button& b : {Button{4, "OK", ROW_OK}, Button{20, "CANCEL", ROW_CANCEL}}) {
        const float box[4] = {b.x, 0.8f, b.x + 12, 3.6f};
        FormField* f = form_add_field(form, box, c[SCH_COLOUR_PANEL], c[SCH_COLOUR_PANEL_TEXT], 1, kHeight, 1.0, 0.2,
                                      gk_new_segment_number(), nullptr, button_callback, b.result);
        form_set_field_text(f, b.x + 1.5, 1.4, 0, b.caption);
    }
    form->save_screen = 1;
    form_show(form, 2, c[SCH_COLOUR_BACKGROUND], c[SCH_COLOUR_PANEL_TEXT]);
    return form;
}

}  // namespace

// The copy is taken only now, so the form starts from the current defaults. Closing the input or
// CANCEL drops the copy, OK writes it back, and a menu pick leaves without saving.
void sch_working_defaults_command() {
    sch_flush_prompt();
    g_form = DefaultsForm{};
    g_form.copy = sch_defaults();
    Form* form = make_form();
    if (!form) return;
    bool pass_pick = false;
    for (;;) {
        const EditorInput in = editor_next_input(-1, 0, 0, EDITOR_FORM_PICKS_RETURNED);
        const int result = in.form_result;
        if (in.kind == EDITOR_INPUT_CLOSED || result == ROW_CANCEL) break;
        if (result == ROW_OK) {
            // Grid and Answer belong to the status panel: a pick there while the form was
            // up stays.
            g_form.copy.grid = sch_defaults().grid;
            g_form.copy.answer = sch_defaults().answer;
            sch_defaults() = g_form.copy;
            break;
        }
        // A menu pick ends the command, and the copy is discarded.
        if (in.kind == EDITOR_INPUT_MENU) {
            pass_pick = true;
            break;
        }
    }
    form_hide(form);
    form_delete(form);
    // Clears the field pointers, which would otherwise point into the deleted form.
    g_form = DefaultsForm{};
    // The form goes first: the menu pick ends the command once it is off the screen.
    if (pass_pick) editor_hand_over_menu_input();
}
