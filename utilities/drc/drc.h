// The design rule checker: loads a saved design from its design library, flattens the macro
// hierarchy and writes a report of five checks (unconnected pins, unused func parts, power
// dissipation, output connections, static overload) with a summary.
//
// Electrical data come from the ".pin" entry of each type. Per pin definition (the eleven
// pin texts): the first is the pin's name, the second and third its low-level and
// high-level current in amperes (read with "%f"; a text beginning with '#' is unspecified),
// the fourth its output kind ('0' totem pole, '1' open collector, '2' three-state, '3' open
// emitter, '#' unspecified), the sixth its requirement text: an unconnected pin is reported
// only when that text is not empty ("#" counts as a text). The sign of the pin number gives
// the direction: negative an input, positive an output, 0 neither. The first of the entry's
// two texts is the type's power in milliwatts ("%d"; "#", or a text that is no number,
// leaves the power unspecified).
//
// A type's ".par" entry may carry a block of pin codes that take the place of the output
// kinds of its pins: a field "N>BLO//DEF//", a count n, then n pairs of a pin number and a
// one-character output kind, fields separated by blanks and running over records.
//
// The loader is the shared one of pcb/netlist in the checker's style (messages on the
// console and in "cae.err", the seventh file ".dim", never required); the checker adds the
// placements of the ".sch" entries and the ".par" pin codes through the loader's hooks.
// When a macro has several instances, the first expanded one brings in the macro's level as
// it is and every further one a copy without the generated connectors ("_GEC" types).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "base/bfile.h"
#include "base/rfile.h"
#include "pcb/netlist/dlib.h"
#include "utilities/console/text_dialogue.h"

enum DrcResult : int {
    DRC_FAILED = 0,
    DRC_OK = 1,
};

// Where a page shows a func part (from the ".sch" entry of the level that holds its part).
struct DrcPlacement {
    bool placed = false;
    std::string page;
    int32_t grid_x = 0, grid_y = 0, orientation = 0, flags = 0;
};
// Hung on a loaded part (DlibPart::client): the placements of its func parts, [part - 1].
struct DrcPartPages {
    std::vector<DrcPlacement> parts;
};

// Component kinds: every part that a level's ".mac" entry names is a component with an
// identity of its own.
constexpr int DRC_KIND_COMPONENT = 2;

struct DrcComponent;
struct DrcSignal;

struct DrcPin {
    DrcComponent* component;
    int32_t func_part;              // 1-based
    const LibPinRecord* def;        // its pin definition
    int32_t index;                  // of def among the type's pins
    DrcSignal* signal;              // null: unconnected
};

struct DrcFuncPart {
    int32_t number;                 // 1-based
    const DrcPlacement* placement;  // null: no page places it
    std::vector<DrcPin> pins;
};

struct DrcComponent {
    int kind = DRC_KIND_COMPONENT;
    std::string identity;
    const DlibComponentType* type = nullptr;
    std::vector<DrcFuncPart> parts;
};

struct DrcSignal {
    std::string name;
    int32_t flags = 0;              // bits 0-1: kind (1 a bus)
    std::vector<DrcPin*> connections;
};

// The flattened design that the checks read.
struct DrcDesign {
    std::string name;
    std::deque<DrcComponent> components;
    std::deque<DrcSignal> signals;
};

// The values of one run of the program.
struct DrcState {
    BufferedFile* in = nullptr;     // console streams
    BufferedFile* out = nullptr;
    TxdProgramStart start{};
    DesignNetlist net;
    std::deque<DrcPartPages> pages; // owned here, reached through the parts' client pointers
    DrcDesign design;
};
DrcState& drc_state();
// Frees the loaded design and forgets the state (the console streams are left open).
void drc_reset();

// ---- Loading -------------------------------------------------------------------------

// Logs a message of the load: the date-time text and the message as two lines appended to
// "cae.err", and the message shown through the error log's output hook (drc_main shows it
// on the console as "\n", the message and "\n").
void drc_log(const char* message);

// Loads the design library of name (the netlist of a design loaded before is freed first):
// "Loading <name>" and " (OK)\n" on the console, the load messages through drc_log.
// DRC_FAILED, with "\n<name> can't be opened.\n" or "\n<name> is not a design library.\n",
// when there is no ".lib" file or it has no root entry.
int drc_load_design(const char* name);
// Builds the checker's design (drc_state().design) from the loaded, flattened root level:
// one component per part with its func parts and pins, one signal per net with the pins on
// it.
void drc_flatten_design();
// Closes the files of a library; a count of open files left over is reset and
// "TVK003 Phasing error in library <name>" logged.
void drc_close_library(LibraryFiles* library);

// ---- Pin data ------------------------------------------------------------------------

// The current of a text read with "%f"; false for a text beginning with '#' and for one
// that does not begin with a finite number.
bool drc_current(const std::string& text, float* amperes);
// The power of a type's text in milliwatts; false for "#" and for a text that is no number.
bool drc_power(const std::string& text, int64_t* milliwatts);
// The report's name of an output kind (the first character of its text): "Totem Pole.",
// "Open Collector.", "3-State.", "Open Emitter.", "Unspecified." or "unknown.".
const char* drc_output_kind_name(char kind);
// True for a type that never drives a net: its special-data name is "RESISTOR" or
// "CAPACITOR" or begins with "EDGE".
bool drc_passive(const DlibComponentType* type);

// ---- Report --------------------------------------------------------------------------

// Writes the report of the design on an open sequential record file of 80 columns: the
// head, the five checks and the summary. Lines longer than a record go on in the next.
void drc_write_report(RecordFile* file, const DrcDesign& design);

// ---- Program -------------------------------------------------------------------------

// The whole program: the design and the report file asked on the console, then the report.
// Returns the exit code: 0, or 1 when the terminal could not be opened or the report file
// could not be closed.
int drc_main(int argc, char** argv);
