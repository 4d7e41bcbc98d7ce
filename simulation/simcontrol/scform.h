// The parameter form of the simulation control: 36 items in four framed groups
// (SCHEDULING, SIMULATOR PERFORMANCE, ENVIRONMENT PARAMETERS, ACTIONS) on a window of
// 3200 x 2400 world units that fills the screen, their handlers and the pick dispatch.
//
// Each field has a box, a help strip left of its label (a pick from the strip's x - 5 to
// x + 30 and y - 5 to y + 50 shows the help topic "EXE<n>" page by page, each page followed
// by "More info?"), and a handler run for a pick inside its box. Handlers that prompt use
// the dialogue window and hide it again unless they showed a message.
#pragma once

#include "simulation/simcontrol/simctl.h"

// Where one item stands (world units of the form).
struct ScFieldLayout {
    int item;
    const char* label;     // drawn left of the value (null: none; a button's caption)
    float label_x, y;      // label position; y is the baseline of the row
    float value_x;         // where the value text starts (the slider's marker moves)
    float box[4];          // xmin, ymin, xmax, ymax: picks inside run the handler
    float strip_x, strip_y;
    bool help;             // the help strip is on
};

// The layout of item i (0..35).
const ScFieldLayout& sc_field_layout(int item);

// Builds the form on the current workstation, draws its frames, headings and labels, and
// draws every field with its present value. The form's transformation is returned.
int sc_form_build();
// Draws one field again with its present value (the title and buttons do not change).
void sc_form_draw_item(int item);
// Draws every field again.
void sc_form_draw_all();
// Clears the screen and draws the form and, when shown, the dialogue window again.
void sc_form_redraw();
// Dispatches one pick at a world point of the form: a help strip shows its topic, a box
// runs its field's handler; a pick that hits nothing is ignored.
void sc_form_pick(double x, double y);
// The item whose handler runs (0 when none).
int sc_current_field();
// Frees the form (at the end of the program and in tests).
void sc_form_delete();

// The form's messages: shown (with the bell unless bell is false) in the dialogue window,
// which then stays up until a later handler has prompted.
void sc_message(const char* text, bool bell = true);
// QUIT: on a windowed terminal the program just ends; otherwise the hand-over file is
// written and the program hands over to the main menu program (key "M").
[[noreturn]] void sc_quit();
