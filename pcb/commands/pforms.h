// The board-wide settings of the layout editor, each edited in a form over the drawing:
// WORKING DEFAULTS (the defaults for new pads, tracks and texts, the grid and the space
// test), BOARD IDENT (the form "BOARD LABEL": title-block texts, dates and revision) and
// POWER PLANES (which copper layers are whole-plane supply layers, and their voltages).
//
// The forms share one geometry (README, "The layout editor's forms"): form units 0..40 across
// on NDC 0.1..0.55, 0.0106667 NDC a unit up from NDC 0.07; a title band of 4 units at the top
// (5.5 with the column headings of POWER PLANES), then rows of 3 units, each a label from x 1
// and a field from x 24 to 39, 2.6 units high, the first row's top 6 units (8.5) below the
// form's top; the buttons OK (x 4..14) and, in POWER PLANES, CANCEL (x 26..36) from y 0.4 to
// 2.8. A pick on a field edits it; a pick in the menus closes the form and runs the item
// picked; any other input rings the bell.
#pragma once

#include <cstdint>
#include <string>

// The main items "WORKING DEFAULTS ": changes take effect at once and reach the board's header
// when it is saved; "BOARD IDENT      ": each change is written into the header at once;
// "POWER PLANES     ": OK writes the table into the header and redraws the board, CANCEL (or
// a pick in the menus) leaves it.
void pcmd_working_defaults();
void pcmd_board_ident();
void pcmd_power_planes();

// Where the forms lie, for tests and scripts: the NDC box of the field of row i of a form of n
// rows (with_headings: POWER PLANES), and of the OK (0) or CANCEL (1) button.
void pcmd_form_field_box(int rows, bool with_headings, int row, double box[4]);
void pcmd_form_button_box(int button, double box[4]);

// ---- Forms of other commands in the same geometry ------------------------------------------
// A command's own form of labelled rows (the footprint forms, Define): one form at a time.

struct Form;
struct FormField;
using FormCallback = int (*)(FormField* field, intptr_t user);

constexpr int PCMD_FORM_MAX_ROWS = 15;
// What pcmd_form_run came to.
enum PcmdFormEnd : int {
    PCMD_FORM_LEFT = 0,      // a pick in the menus (left for the command loop) or ended input
    PCMD_FORM_OK = 100,
    PCMD_FORM_CANCEL = 101,  // CANCEL, or QUIT
};
enum PcmdFormButtons : int {
    PCMD_BUTTONS_NONE = 0,
    PCMD_BUTTONS_OK_CANCEL = 1,
    PCMD_BUTTONS_OK_QUIT = 2,
};
// Makes a form of `rows` (1..PCMD_FORM_MAX_ROWS) labelled rows titled title; a pick on row i's
// field calls row_callback with user i. The buttons are OK (0) and CANCEL or QUIT (1). Null when
// it cannot be made.
Form* pcmd_form_open(const char* title, int rows, const char* const* labels, FormCallback row_callback,
                     PcmdFormButtons buttons);
// Shows a text in a row's field of the open form (cut to the field).
void pcmd_form_set_row(int row, const std::string& text);
// Shows the form and reads inputs until a button, a pick in the menus (passed to the command
// loop) or the end of the input; the form is then hidden and deleted.
int pcmd_form_run(Form* form);
// Hides and deletes a form that a command ran itself.
void pcmd_form_close(Form* form);

// The number of rows of the three forms.
constexpr int PCMD_DEFAULTS_ROWS = 15;
constexpr int PCMD_IDENT_ROWS = 6;
constexpr int PCMD_PLANES_ROWS = 8;
