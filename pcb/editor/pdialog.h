// The layout editor's dialogue: messages and prompts on the dialogue line, the yes/no box,
// the event reader that also serves the status panel and the navigation forms, the design
// name question, display units and the heading of report files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/text.h"
#include "graphics/editor/report.h"
#include "graphics/editor/yesno.h"

// Shows text on the dialogue line and sets the message-shown flag; with end_echo a running
// rubber-band or polyline echo is ended first.
void pui_message(const char* text, int end_echo);
// Clears the dialogue line unless a message was shown since the last call; resets the flag.
void pui_clear_dialogue();

// Hides "BUSY", shows the prompt and reads one line into buffer (capacity bytes), then shows
// "BUSY" again. TEXT_TRIM_BOTH removes leading and trailing blanks (every command passes it),
// so an answer of blanks is empty. Returns the length of the answer. A close of the window,
// while the line is typed or waiting for the command loop, gives an empty answer and sets the
// editor's abort flag.
int pui_prompt_line(char* buffer, size_t capacity, const char* prompt, TextTrim trim);

// The yes/no box at the point (x, y) of view `view`: buttons 0 both "YES" and "NO", above 0
// only "YES", below 0 only "NO". The box is drawn in NDC with the text size of the message
// strip (35 units high there, about 11 pixels), whatever the view's scale or mirroring, and
// moved left or down as far as needed to lie wholly on the screen. 1 yes, 0 no (also when the
// input ended, and for a typed Q, which sets the quit flag).
int pui_ask_yes_no(int view, const char* question, double x, double y, int buttons);
// The same at the last event's point and view (the way commands ask); a last event outside
// the fixed views asks at the left of the message strip.
int pui_ask_yes_no_here(const char* question);
// The style of the layout editor's yes/no box, in NDC.
YesNoStyle pui_yes_no_style();

// Reads one input event. On entry a *view that is not negative asks for the cursor to start
// at the last event's point in its view. Picks on a shown form (the status panel, an open
// form) go to that form, and the key '2' in the drawing view centres the drawing window there
// (when panning is allowed); both are answered here and the next event is read. The event
// becomes the menu framework's last event. Returns its key; 0 when the input was cancelled
// (the display closed, or a close of the window waits for the command loop: nothing is read
// then), which also sets the editor's abort flag.
int pui_read_event(int* view, double* x, double* y);

struct Form;
// True while the form is on the form manager's ring (a reset of the forms deletes them all).
bool pui_form_alive(const Form* form);

// What an input meant to a form that a command keeps open.
enum PuiFormInput : int {
    PUI_FORM_PICK = 0,    // a pick on the form: its field ran and gave *result (0: no field hit)
    PUI_FORM_MENU = 1,    // a pick in the menu view (the last event, for the command loop)
    PUI_FORM_ENDED = 2,   // the input ended (the abort flag is set)
    PUI_FORM_KEY = 3,     // a key (not a pick) wherever the cursor is, left as the last event
};
// Reads inputs for a form that a command keeps open until one is a pick on the form (it goes to
// the form's fields) or a pick in the menu view; any other input rings the bell.
PuiFormInput pui_form_event(const Form* form, int* result);
// The same for several forms (null entries are passed over), except that a key that is no pick
// is returned (PUI_FORM_KEY) instead of ringing the bell: *which is the
// index of the form picked (-1 otherwise) and *result its field's result.
PuiFormInput pui_forms_event(const Form* const* forms, int count, int* which, int* result);

// Ends the running command and leaves the current event to the command loop: sets the
// input-pending flag, removes the running-command frame and selects the menu view.
void pui_pass_pick_to_main_loop();

// When a design is named, asks "Design = %s" (yes keeps it); otherwise, or on no, prompts
// "\nDesign = ". The answer loses its extension and is lower-cased. 0 for an empty answer (or a
// Q at the question, or "<unspec>", the hand-over file's word for no design), else 1 with the
// name in buffer.
int pui_ask_design_name(char* buffer, size_t capacity);

// A length in the display unit: mils x 0.001 (inches), times 25.4 in millimetres.
double pui_to_display_units(double mils);
// A length in mils written in the display unit: "%1.3lf" inches, "%1.2lf" millimetres.
std::string pui_display_length_text(double mils);
// The unit text of prompts: "(in)" or "(mm)".
const char* pui_unit_text();

// The command code and the first prompt of the current menu item (0 and "" without one).
int pui_current_code();
const char* pui_current_prompt();

// Report files (the framework's report writer with the layout editor's box, prompt and
// redraw): "Report file = temp.rpt", else the current item's prompt; null when no name was
// given, and the report lines then go to the dialogue window.
BufferedFile* pui_open_report();
// Writes text unchanged to the report, or shows it in the dialogue window without one; 0 when
// a write failed.
int pui_report_line(BufferedFile* stream, const char* text);
// Writes the final line feed and closes the report (nothing without one); 0 when that write
// or the close failed, so that a report cut short is not taken for a whole one.
int pui_close_report(BufferedFile* stream);
// The handler of "Print report" (1017) and "Display report" (1018): prints the chosen report
// on the port of "printer.ini", or shows it in the enlarged dialogue window and redraws the
// board afterwards.
void pui_print_report();

// Writes the heading of a report to an open report file (nothing without one): the program,
// the title and today's date, then the board's title, sheet number, revision, dates and
// designer from the header of the working store.
void pui_report_heading(BufferedFile* stream, const char* title);
