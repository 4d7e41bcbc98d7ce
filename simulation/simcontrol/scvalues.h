// The values of the simulation-control form: the checks that every typed answer and every
// value of a defaults file goes through, the toggles and sliders, and the texts the form
// shows for them. All of them work on simctl_state().
#pragma once

#include <string>

#include "simulation/simcontrol/simctl.h"

// Why a value was refused.
enum ScRefusal : int {
    SC_ACCEPTED = 0,
    SC_NOT_INTEGER,      // "Illegal value, must be an integer."
    SC_NOT_REAL,         // "Illegal value, must be a real number."
    SC_BAD_PARAMETER,    // "Illegal parameter!"
    SC_OUT_OF_RANGE,     // "Illegal value, must be in the range ..." (the item's range)
    SC_NEGATIVE,         // a time or a length below 0
    SC_BAD_DESIGN_NAME,  // not a name the simulation programs accept (sim_design_name_ok)
};

// The message of a refusal of the item's value (ends with a line feed; "" for
// SC_ACCEPTED). value: the refused text, named in the design-name message.
std::string sc_refusal_text(ScItem item, ScRefusal refusal, const std::string& value = "");

// Typed answers (and texts of the defaults file). A refused answer changes nothing.
// The design name as given (the handler upper-cases a typed one and cuts it at its '.').
ScRefusal sc_set_design(const std::string& name);
// Simulated time: an integer >= 0 (also read into the block), or empty (unspecified).
ScRefusal sc_set_sim_time(const std::string& text);
// Quality factor: a real number from 0 to 100, kept as typed, or empty.
ScRefusal sc_set_quality(const std::string& text);
// Average wire length: an integer >= 0 (cm), or empty.
ScRefusal sc_set_wire(const std::string& text);
// Queue length 1..32767 and X-transition limit -32767..32767; an empty answer keeps the
// value.
ScRefusal sc_set_queue(const std::string& text);
ScRefusal sc_set_x_limit(const std::string& text);

// The numbers of the defaults file, in file order.
enum ScNumber : int {
    SC_NUM_MAX_CPU,        // 0..2147483647 s
    SC_NUM_QUEUE,          // 1..32767
    SC_NUM_RACE,           // the bytes and flags: 0 or 1
    SC_NUM_CHIP,
    SC_NUM_CORRELATION,
    SC_NUM_NOTES,
    SC_NUM_WARNINGS,
    SC_NUM_CORRECTIONS,
    SC_NUM_X_LIMIT,        // -32767..32767
    SC_NUM_BUILD,
    SC_NUM_COMPRESSED,
    SC_NUM_SUPPLY,         // -1..1
    SC_NUM_TEMPERATURE,    // -1..1
    SC_NUMBERS = 13,
};
// Sets one number when it lies in its range; SC_OUT_OF_RANGE otherwise (nothing changes).
ScRefusal sc_set_number(ScNumber which, long long value);
// The number as kept.
long long sc_number(ScNumber which);

// Turns a YES/NO field over. Chip design YES needs correlation: turning Chip design to YES
// while Correlation is NO turns Correlation to YES, and turning Correlation to NO while
// Chip design is YES turns Chip design to NO. Returns the other item that changed, or 0.
int sc_toggle(ScItem item);

// A pick at x on a slider (SC_TEMPERATURE or SC_SUPPLY) sets its value: temperature high
// above x 2030, low below 1960; supply voltage high above 1800, low below 1730; normal
// between, both ends included.
void sc_slider_pick(ScItem item, double x);
// Where the slider's marker stands for its value (world x).
double sc_slider_marker(ScItem item);

// The text the form shows for an item (the title's is the program name and version).
std::string sc_item_text(int item);
