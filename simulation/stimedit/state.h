// The stimuli editor's program state: the stimuli list and the current stimuli, the flags
// of the control panel and the working defaults, the splitter and the drawn segments.
#pragma once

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
    int time_display;   // the time scale of the utilities (exclusive-or)
    int distribution;   // the bell curve of Show distribution (exclusive-or)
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
    bool pass_time_axes;        // the input routine returns picks on the two time axes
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
    // Draws the time display of the utilities over the waveforms (null until those
    // commands fill it).
    void (*time_display_hook)();
};

SeEditor& se_editor();
// Frees the stimuli and the icons of the control panel and forgets every state (for tests);
// the kernel, and the panel's form, are left alone (reset the forms after this).
void se_reset_for_tests();
// Appends a stimuli to the list (made on first use).
void se_append_stimuli(Stimuli* stimuli);
