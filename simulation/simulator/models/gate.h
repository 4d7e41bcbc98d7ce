// GATE: the table-driven model of every AND/OR-type gate of a component library. Each
// output is the result of its group of logic inputs (with their controlling value and the
// output inversion), optionally gated by a group of enable inputs (with theirs), and may
// have a complementary second pin. The gate function is read once per parameter group
// (docs/simulator-parameter-layout.md section 7) and shared by the ICs of the entry.
#pragma once

#include <cstdint>

#include "simulation/simulator/element.h"

// The gate function of one parameter group.
struct GateFunction {
    int16_t outputs;            // n: gate functions of the package
    int16_t row_length;         // r: pins of the longest row
    int16_t inverted_count;     // k: inputs listed as inverted
    int16_t enables;            // e: enable inputs of every output
    int16_t pins_per_output;    // c: 1, or 2 with a complementary output
    uint8_t controlling;        // v of the logic inputs
    uint8_t output_inverted;    // 1: the logic group's result is inverted
    uint8_t enable_controlling; // u of the enable inputs
    uint8_t enable_inverted;    // 1: the enable group's result is inverted
    int16_t* logic_count;       // per output: its logic inputs
    int16_t* rows;              // per output, row_length pins: its c output pins, its e
                                // enables, its logic inputs
    int16_t* inverted;          // the k inverted input pins
    // Worked out for the pin counts of the ICs that share the function:
    int16_t inputs;
    int16_t ic_outputs;
    uint8_t* input_inverted;    // per input -p at [p]: 1 when listed as inverted
    int32_t* reach_first;       // per input -p: its entries are reach[reach_first[p] ..
                                // reach_first[p + 1] - 1]
    int16_t* reach;             // output index x 2, + 1 where the input is an enable
};

// What an output keeps between evaluations.
struct GateOutput {
    uint8_t level;              // the last computed level (X after the initial evaluation)
    int16_t waiting;            // the last input that changed to the non-controlling value
                                // while the output waited for its last input; 0: none
};

// The outputs' states that a gate keeps in itself, beside its function, rather than in a
// block of their own: an evaluation reads them with the element's last lines.
constexpr int GATE_OWN_STATES = 4;

struct Gate : Element {
    GateFunction* function;     // null until the model parameters are read
    GateOutput* state;          // one per output of the function: own_state when they fit
    GateOutput own_state[GATE_OWN_STATES];
};

// The constructor of the model factory (number and pin counts of sim_run()). Fatal when
// memory is exhausted.
Element* gate_new();

// The longest gate function the model handles; a larger one stops the build with
// "\n%s Too large or complicated, can't handle" naming the type.
constexpr int GATE_MOST_OUTPUTS = 255;
constexpr int GATE_MOST_ROW = 255;
