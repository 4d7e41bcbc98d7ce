// The register engine of the sequential models: stages with a stored value (and, in
// master-slave stages, a master value), asynchronous set and reset in groups, latch or edge
// clocks, J-K reduction, and the set-up, hold, pulse-width and recovery checks of the type's
// constraint table. FLIPFLOP feeds it the levels of its data pins; SHIFTCOUNT (and the
// registered programmable parts after it) the next-state values of its logic arrays. The
// engine computes and stores the new state; the model drives its outputs from it.
#pragma once

#include <cstdint>

#include "simulation/simulator/element.h"

// Which asynchronous inputs a register has and their active levels (field r).
struct FfSetReset {
    bool has_set;
    bool has_reset;
    uint8_t set_level;
    uint8_t reset_level;
};
FfSetReset ff_set_reset(int r);

// The register function shared by the ICs of one parameter entry. Input numbers are
// positive (input i is pin -i); 0 where there is no such input.
struct FfFunction {
    int16_t stages;             // n
    int16_t vector_size;        // room of the work vector (inputs + state + outputs)
    uint8_t common_level;       // 0/1: input -1 is a common input active at this level
    uint8_t forced_level;       // what every output shows while it is active (3 = Z)
    int8_t two_data;            // 0: one D per stage; 1: J and K; 2: J and an active-low K
    int8_t state_factor;        // the sixth value: sizes the state; master-slave when 1
    int16_t inverted;           // k: stages 1..k also have an inverted output
    uint8_t inverting;          // every output shows the inverse of its stage
    int16_t clocks;             // 1 or n
    uint8_t clock_mode;         // c: 0/1 latch transparent at c; 2/3 edge to c mod 2
    int16_t groups;             // g: 1 or n
    uint8_t set_reset;          // r
    uint8_t stage_pins;         // outputs 1 .. n + k show the stages (FLIPFLOP); 0: the model maps them
    // Worked out from the values above:
    int16_t state_size;         // (state_factor + 1) x n + k
    int16_t output_at;          // state index of stage 1's output (masters from 0)
    int16_t inverted_at;        // state index of stage 1's inverted output
    int16_t data_first;         // input number of the first data input
    int16_t data_per_stage;     // data inputs of one stage; 0: data_count shared by all
    int16_t data_count;         // data inputs in all
    int16_t set_first;          // input number of group 1's set input; 0: none
    int16_t reset_first;
    int16_t clock_first;
    int16_t inputs;             // input pins in all
    int16_t outputs;            // n + k
};

inline bool ff_master_slave(const FfFunction* f) { return f->state_factor == 1; }

// The state of one IC: levels and cause words (record of the transition that last changed
// the entry), and the clock level each group last saw.
struct FfState {
    uint8_t* level;
    int32_t* cause;
    uint8_t* clock_level;       // per group; 2 until known
};

// How a model words its warnings.
enum FfWarningStyle : uint8_t {
    FF_WARN_FLIPFLOP = 0,       // "\n** WARNING **  " ... " undefined "
    FF_WARN_SHIFTCOUNT = 1,     // "\n**WARNING**  " ... " undefined  "
};

// Works out the derived fields of f from the read ones, with the data inputs (data_per_stage
// per stage, or data_count shared) starting at data_first; false with `why` set when a size
// is out of range (the caller refuses the group).
bool ff_layout(FfFunction* f, const char** why);
// A zeroed state for an IC of f (run blocks), every level X.
FfState ff_new_state(const FfFunction* f);
// Every level X, every cause 0, every clock level X.
void ff_clear_state(const FfFunction* f, FfState* s);
// stimuli_set of the registered models: index 0 loads entry i from bit i of value, index
// 1..size loads one entry with value mod 2; causes become 0. 1, or 0 for another index.
int ff_load_state(uint8_t* level, int32_t* cause, int size, int32_t index, int32_t value);

// The level clock `clock` of group `group` had before its newest transition. Where the group
// has a clock of its own, the level remembered for the group (stimuli_set makes it 0) stands
// in for a clock without a known earlier level. Call it before ff_evaluate, which remembers
// the clock's present level.
int ff_clock_before(Element* e, const FfFunction* f, const FfState* s, int group, int clock);

// Pins of the function.
int ff_set_pin(const FfFunction* f, int group);
int ff_reset_pin(const FfFunction* f, int group);
int ff_clock_pin(const FfFunction* f, int stage);
int ff_group_of(const FfFunction* f, int stage);

// Writes a register warning: reason, then " undefined " (" undefined  " in the SHIFTCOUNT
// style) when `undefined`, the time line after a break when the reason passes 40
// characters. Counted and written only after settling; written when warnings are on.
void ff_warn(Element* e, FfWarningStyle style, const char* reason, bool undefined);

// One evaluation at the current pin (sim_run().current_pin). `data` holds the next-state
// inputs of each stage (two per stage, J then K, in two-data mode), as levels. On return
// `work` (state_size entries) holds the new state, which is also stored with its cause.
void ff_evaluate(Element* e, const FfFunction* f, FfState* s, const uint8_t* data, uint8_t* work,
                 FfWarningStyle style, const char* clock_text);
