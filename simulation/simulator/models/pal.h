// The registered programmable parts: PAL, PAL22V10 and GAL. Each runs its logic arrays over
// the input pins and its register, and loads the register through the register engine
// (flipflop_engine.h) that SHIFTCOUNT uses. Their arrays come from the model group, their
// programmed fuses from the content file their user group names (pla_content.h); the
// architecture fuses of PAL22V10 and GAL come from a JEDEC map and are taken as 0 (the
// unprogrammed device) from native and PALASM content.
//
// This file holds what the three share: the model group, the user group, stimuli_set and
// the delay of the output paths; the models themselves are in pal.cpp, pal22v10.cpp and
// gal.cpp. The groups and pins are laid out in docs/simulator-parameter-layout.md ("PAL,
// PAL22V10 and GAL").
#pragma once

#include <cstdint>

#include "simulation/simulator/element.h"
#include "simulation/simulator/models/flipflop_engine.h"
#include "simulation/simulator/models/logic_array.h"
#include "simulation/simulator/models/pla_content.h"

// The model group of an entry, shared by its ICs.
struct ProgGroup {
    int16_t extra_kind;         // 0 none; 1 architecture fuses in a JEDEC map
    int16_t work_room;          // sizes of the register record as the group gives them
    int16_t list_length;        // L: entries of the input-position list
    int16_t state_room;
    int16_t oe_position;        // input pin number of the output enable; 0 none
    int16_t* list;              // L 1-based positions in array 1's input vector
    int16_t stages;             // n: the register width
    uint8_t clock_mode;         // c, as FLIPFLOP's
    char* clock_text;           // names the clock in a warning; empty: none
    int16_t first_extra;        // first architecture fuse in a JEDEC map
    int16_t extra_count;
    FfFunction reg;             // the register, laid out by the model
};

// Paths of an output change; delay_mean takes the path as the row of the delay table.
enum ProgPath : uint8_t {
    PROG_PATH_COMBINATIONAL = 1,
    PROG_PATH_SECOND_PASS = 2,
    PROG_PATH_CLOCKED = 3,
};

struct ProgPart : Element {
    const ProgGroup* group;
    LogicArray* array;          // its own copy: each IC may load its own content
    ContentLayout* layout;      // shared by the entry until its content is loaded
    uint8_t loaded;             // 1 once the content file has been read
    int16_t oe_position;
    FfState state;
    uint8_t* work;              // the register engine's new state
    uint8_t* inputs;            // array 1's input vector of the evaluation
    uint8_t* next;              // array N - 1's outputs: the next values and the model's terms
    uint8_t* config;            // per macrocell: the model's architecture bits
    uint8_t syn, ac0, mode;     // GAL: the SYN and AC0 fuses and the mode (0 simple, 1 complex, 2 registered)
    uint8_t* path;              // per output pin: the path of its last change (ProgPath)
    uint8_t* previous;          // the register as it was before the clock's last load
    uint8_t* race_inputs;       // array 1's vector of the race analysis
    uint8_t* race_next;         // the race analysis's two next-value vectors, side by side
    uint8_t reset_term;         // PAL22V10: the asynchronous-reset term of the last evaluation
    int16_t released_by;        // PAL22V10: the input pin whose change released it; 0 none
};

// Reads the model group of the IC in hand into a new group and gives e its arrays and
// layout (the checks of a model come after, through prog_check_*). `model` names the model
// in a refusal.
ProgGroup* prog_read_group(ProgPart* e, const char* model);
// The register engine's layout of the group's register, refused as `model` when it is not
// sound; then e's state and vectors.
void prog_layout_register(ProgPart* e, ProgGroup* g, const char* model);
// For the other count - 1 ICs of the entry: a copy of the arrays, the shared layout, the same
// group (pins checked against `inputs` and `outputs`).
void prog_share_entry(ProgPart* e, int count, int inputs, int outputs);

// Level of an input pin for an array: 0 or 1, anything else (Z, unconnected) X.
uint8_t prog_pin(Element* e, int pin);
inline uint8_t prog_invert(uint8_t v) { return v <= LEVEL_HIGH ? static_cast<uint8_t>(1 - v) : static_cast<uint8_t>(LEVEL_X); }

// Runs arrays 1 .. count of the cascade over `inputs` (array 1's vector); the outputs of
// the last of them are copied to `out`.
void prog_run_cascade(LogicArray* la, const uint8_t* inputs, int count, uint8_t* out);
// Stops the program with TVK620 when the IC's content was never loaded.
void prog_require_content(const ProgPart* p);
// Drives output pin `pin` (from 1) to `level` along `path` when it differs from the pin.
void prog_drive(ProgPart* p, int pin, uint8_t level, ProgPath path);
// An output whose value a timing violation has made X: a pending change that is not to X
// becomes X (elem_drive_undefined); otherwise it is driven as prog_drive does.
void prog_drive_violated(ProgPart* p, int pin, uint8_t level, ProgPath path);
// Whether the timing checks of the register run now: race calculations on, the IC's
// race-check flag set.
bool prog_checks(const Element* e);
// Whether the current pin is `clock` changing to its active level c mod 2 from a known level:
// the level before its newest transition or, for a clock that never had one, the level that
// stimuli_set left, as the register engine loads. Call it before ff_evaluate.
bool prog_active_edge(ProgPart* p, int clock);
// The level before the pin's newest transition, for an array: 0 or 1, else X.
uint8_t prog_previous_pin(Element* e, int pin);

// The next register values a model works out over the register `q` (n of them into `next`),
// with input pin `racing` (positive; 0 none) taken at its level before its newest transition.
// It must leave p->inputs and p->next alone, and give entries that are no register bit the
// same value whatever the pins.
using ProgNextValues = void (*)(ProgPart* p, const uint8_t* q, int racing, uint8_t* next);
// The race analysis of the data pins -1 .. -data_pins against `clock`, after ff_evaluate.
// At the active clock edge (`edge`) each data pin whose earlier level gives other next values
// over `before` (the register the edge found) has its set-up checked, and `before` is kept
// for later hold checks; when the current pin is a data pin changing after the edge, the
// next values over that kept register decide in the same way whether its hold is checked. A
// violation makes X in `q` just the register bits whose next values differ. The checks run
// only when prog_checks allows. Whether a bit was made X.
bool prog_race_analysis(ProgPart* p, ProgNextValues next_values, bool edge, int data_pins, int clock,
                        const uint8_t* before, uint8_t* q);

// read_user_parameters: loads the content and calls `decode` with the architecture fuses of
// this IC (extra_count of them) before the shared layout is let go.
void prog_load_content(ProgPart* p, void (*decode)(ProgPart* p, const uint8_t* fuses, int count));
// stimuli_set as SHIFTCOUNT's: index 0 loads register bit i from bit i of value, 1 .. n one
// bit; the remembered clock becomes 0.
int prog_stimuli_set(Element* e, int32_t index, int32_t value);
// delay_mean of PAL22V10 and GAL: the IC default, with the row the output's path names and
// the column of a change from X or Z (kinds 6 and above) from its second output word.
double prog_delay_mean(Element* e, int pin, int from, int to, int trigger, int trigger_level);

// The operations a model of the three installs in its class.
struct ProgOperations {
    void (*evaluate)(Element* e);
    void (*initial_evaluation)(Element* e);
    void (*read_model_parameters)(Element* e, int count);
    void (*read_user_parameters)(Element* e);
    double (*delay_mean)(Element* e, int pin, int from, int to, int trigger, int trigger_level);   // null: the IC default
};
// A new part of the model being built (the model factory's constructors). Fatal when memory
// is exhausted.
Element* prog_new(const ProgOperations& ops);
// initial_evaluation of PAL22V10 and GAL: TVK620 without content, then every register bit X
// and an evaluation, so that combinational outputs show from the start.
void prog_initial_evaluation(Element* e);

// The constructor of PAL for the model factory. Fatal when memory is exhausted.
Element* pal_new();
