// The stimuli editor's program state, its dialogue services (messages, typed lines, yes/no
// questions), start-up and command loop.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/ring.h"
#include "simulation/stimedit/stimuli.h"

struct Form;
struct FormField;

// How "X" and "Z" spans are drawn: outlines and dashed lines, or filled boxes.
enum SeDisplayMode : int { SE_MODE_BW = 0, SE_MODE_COLOR = 1 };

// Segment numbers of the drawn parts, taken from the kernel's counter when first needed.
struct SeSegments {
    int overview, overview_labels, scale, window_labels, scroll, marks, name_box, grid, waves;
};

struct SeEditor {
    RingNode* list;             // the stimuli, in the order made or loaded
    Stimuli* current;
    StimuliSignal* signal;      // the signal and transition of the running command
    StimuliTransition* transition;
    bool snap;
    bool grid;
    SeDisplayMode mode;
    bool time_display;
    double time_origin;
    int default_value;          // working defaults for new signals and transitions
    double default_deviation;
    double split;               // left edge of the signal-marks strip (NDC)
    bool colour;                // the terminal shows colour
    char terminal[32];          // the terminal type (from the device file)
    char instance[16];
    char handover[32];          // "def<instance>.tmp"
    Form* panel;                // the control panel
    FormField* snap_field;
    FormField* grid_field;
    SeSegments seg;
    bool busy;                  // a command runs: "BUSY" is shown
    // Redraws the time display of the utilities (null until those commands fill it).
    void (*time_display_hook)();
};

SeEditor& se_editor();
// Frees the stimuli and forgets every state (for tests); the kernel is left alone.
void se_reset_for_tests();

// Where yes/no questions are asked: at the top left of the drawing area (world units of
// area 20), below the dialogue window, whose frame would take the answering keys for
// scrolling. The text is the menu's size: 35 menu units high are 0.01296 units of area 20.
constexpr double SE_QUESTION_X = 0.02;
constexpr double SE_QUESTION_Y = 0.75;
constexpr double SE_QUESTION_HEIGHT = 0.01296;
constexpr double SE_QUESTION_SPACING = 0.00296;

// Prints a text in the dialogue window, with the bell when asked.
void se_message(const char* text, bool bell);
// Reads one line in the dialogue window after the prompt, blanks trimmed at both ends;
// "BUSY" is hidden meanwhile. Returns the length (0 for an empty answer or ended input).
int se_read_string(const char* prompt, char* out, size_t cap);
// Asks a yes/no question in a box at the top of the drawing area; true for yes.
bool se_ask_yes_no(const char* question);

// Makes a stimuli of the list current: its stored defaults become the working defaults,
// its stored windows the windows of the areas, and everything is drawn again.
void se_make_current(Stimuli* stimuli);
// Appends a stimuli to the list.
void se_append_stimuli(Stimuli* stimuli);

// The program: start-up with the device-file name and the instance number, then the
// command loop until EXIT. Returns the exit code when the program cannot start.
int se_main(const char* device_file, const char* instance);

// The handlers of the frame's own menu items.
void se_redraw_all();            // REDRAW
void se_redraw_drawing();        // Redraw
void se_working_defaults();      // WORKING DEFAULTS
void se_exit();                  // EXIT
