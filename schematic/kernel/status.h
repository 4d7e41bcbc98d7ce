// The status panel: four quick switches above the page (Grid, Answer, Line angle,
// Libraries), each a field that a pick advances to its next value; and the XY monitor, the
// cursor position readout of the page view.
//
// Grid and Answer are working defaults (kept in the defaults file); Line angle and Libraries
// live for the run.
#pragma once

#include <cstdint>

struct Form;
struct FormField;

enum SchStatusEntry : int {
    SCH_STATUS_GRID = 0,         // FINE, COARSE
    SCH_STATUS_ANSWER = 1,       // QUE, NO, YES
    SCH_STATUS_LINE_ANGLE = 2,   // ANY, 90, 45
    SCH_STATUS_LIBRARIES = 3,    // OPEN, LOCK
    SCH_STATUS_ENTRIES = 4,
};

// Values of the Libraries entry.
enum SchLibraries : int16_t {
    SCH_LIBRARIES_OPEN = 0,
    SCH_LIBRARIES_LOCK = 1,      // the source library list is locked, the design library too
};

struct SchStatusValue {
    int16_t value;
    int16_t largest;
    const char* name;
    const char* labels[3];
};

struct SchStatusPanel {
    Form* form;                              // null until built
    FormField* fields[SCH_STATUS_ENTRIES];
    SchStatusValue entries[SCH_STATUS_ENTRIES];
};
SchStatusPanel& sch_status_panel();
// Deletes the panel's form and sets every entry to its first value.
void sch_status_reset();

// Builds and shows the panel in view 2 with Grid and Answer taken from the working defaults.
void sch_build_status_panel();
// Shows Grid and Answer of the working defaults again; nothing before the panel is built.
void sch_update_status_panel();
// The current value of an entry.
int sch_status_value(int entry);
// Advances an entry (0, 1, ..., largest, 0), keeps Grid and Answer in the working defaults
// and shows the new label.
void sch_status_advance(int entry);
// The text a field shows: the entry's name and its current label.
void sch_status_text(int entry, char* out, int cap);

// ---- XY monitor ---------------------------------------------------------------------

struct SchXyMonitor {
    bool on;
    double origin[2];     // page-view world point the readout counts from
    double display[2];    // page-view world point where the readout is shown
    bool display_set;     // the user placed the readout
};
SchXyMonitor& sch_xy_monitor();
// Switches the readout of the page view on with the stored origin and place, or off.
void sch_xy_apply();
// The readout follows a new page window (when the user has not placed it: the upper right of
// the page view).
void sch_xy_follow_window();
