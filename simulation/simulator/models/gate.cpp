// GATE: gate functions read from the parameter file, groups of logic and enable inputs,
// outputs driven through the IC default propagation, races merged into pending outputs.
#include "simulation/simulator/models/gate.h"

#include <vector>

#include "base/mem.h"
#include "base/text.h"
#include "simulation/simulator/ic.h"
#include "simulation/simulator/nbld.h"
#include "simulation/simulator/race.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_library.h"
#include "simulation/simulator/sim_run.h"

namespace {

int invert(int level) { return level == LEVEL_LOW ? LEVEL_HIGH : level == LEVEL_HIGH ? LEVEL_LOW : level; }

const int16_t* row_of(const GateFunction* f, int output) { return f->rows + static_cast<ptrdiff_t>(output) * f->row_length; }

// An input's level as its group sees it: Z reads X, a listed inverted input is inverted.
// The rows hold only inputs of the element (settle_pins; every GATE that shares the
// function has the same pins), so the pin's slot is read straight, without the checks of
// elem_pin_level.
inline int row_input_level(const Gate* g, const uint8_t* input_inverted, int pin) {
    const SignalProcess* s = g->newest[g->inputs + pin];
    int level = s ? sig_level(s) : LEVEL_X;
    if (level == LEVEL_Z) level = LEVEL_X;
    return input_inverted[-pin] ? invert(level) : level;
}

// The result of a group of pins with its controlling value: the controlling value when a
// pin has it, else X when a pin is X, else the other value; then the group's inversion.
inline int group_level(Gate* g, const int16_t* pins, int count, int controlling, bool inverted) {
    const uint8_t* input_inverted = g->function->input_inverted;
    int result = row_input_level(g, input_inverted, pins[0]);
    for (int k = 1; k < count && result != controlling; ++k) {
        int level = row_input_level(g, input_inverted, pins[k]);
        if (level != 1 - controlling) result = level;
    }
    return inverted ? invert(result) : result;
}

int enable_level(Gate* g, int output) {
    const GateFunction* f = g->function;
    const int16_t* row = row_of(f, output);
    return group_level(g, row + f->pins_per_output, f->enables, f->enable_controlling, f->enable_inverted);
}

inline int logic_level(Gate* g, int output) {
    const GateFunction* f = g->function;
    const int16_t* row = row_of(f, output);
    return group_level(g, row + f->pins_per_output + f->enables, f->logic_count[output], f->controlling,
                       f->output_inverted);
}

// Drives an output pin through the class slot; the IC default propagation, which every
// gate has unless its class sets its own, is called straight.
void drive_pin(Gate* g, int pin, int level) {
    auto* drive_output = g->cls->drive_output;
    if (drive_output == ic_drive_output) {
        propagate_output(g, level, pin);
    } else {
        drive_output(g, pin, level);
    }
}

// Drives an output (and its complementary pin, inverted) to a new level.
inline void drive_output_pins(Gate* g, int output, int level) {
    GateOutput& s = g->state[output];
    s.level = static_cast<uint8_t>(level);
    s.waiting = 0;
    const int16_t* row = row_of(g->function, output);
    drive_pin(g, row[0], level);
    if (g->function->pins_per_output == 2) drive_pin(g, row[1], invert(level));
}

// Drives an output (and its complementary pin, inverted) when its level changes. A disabled
// output takes both pins to Z. Inline: about half of the calls find the level unchanged.
inline bool set_output(Gate* g, int output, int level) {
    if (g->state[output].level == level) return false;
    drive_output_pins(g, output, level);
    return true;
}

void resolve_race(Gate* g, int output, int input, TimRaceForm form) {
    // Without race calculations, or while the network settles, no race is merged (as
    // tim_resolve_race itself decides first).
    const SimRun& run = sim_run();
    if (run.params.race_off || run.start_time == 0.0) return;
    const int16_t* row = row_of(g->function, output);
    tim_resolve_race(g, row[0], input, form);
    if (g->function->pins_per_output == 2) tim_resolve_race(g, row[1], input, form);
}

// `effective` is the changed input's level as its group sees it (row_input_level).
void logic_changed(Gate* g, int output, int pin, int effective) {
    const GateFunction* f = g->function;
    if (f->enables > 0 && enable_level(g, output) != LEVEL_LOW) return;
    // The group's result is the changed input's level as the group sees it when the output
    // has no other logic input, and the controlling value as soon as one input has it: the
    // other inputs are read only when neither holds.
    int level = f->logic_count[output] == 1 || effective == f->controlling
                    ? (f->output_inverted ? invert(effective) : effective)
                    : logic_level(g, output);
    GateOutput& s = g->state[output];
    if (effective == 1 - f->controlling) {
        int waiting = s.waiting;
        // The last input decides: the change is merged with the one the output waited on.
        if (set_output(g, output, level)) {
            if (waiting != 0 && waiting != pin) resolve_race(g, output, waiting, TIM_RACE_MAXIMUM);
        } else {
            s.waiting = static_cast<int16_t>(pin);
        }
    } else {
        if (s.waiting == pin) s.waiting = 0;
        // The first input at the controlling value decides.
        if (!set_output(g, output, level) && effective == f->controlling) {
            resolve_race(g, output, pin, TIM_RACE_MINIMUM);
        }
    }
}

void enable_changed(Gate* g, int output) {
    int enable = enable_level(g, output);
    if (enable == LEVEL_HIGH) {
        set_output(g, output, LEVEL_Z);
    } else if (enable == LEVEL_LOW) {
        set_output(g, output, logic_level(g, output));
    } else {
        set_output(g, output, LEVEL_X);
    }
}

void evaluate(Element* e) {
    auto* g = static_cast<Gate*>(e);
    const GateFunction* f = g->function;
    int pin = sim_run().current_pin;
    if (!f || pin >= 0 || -pin > f->inputs) return;
    // The input's newest process and the one before it, read once.
    const SignalProcess* s = elem_has_slot(e, pin) ? e->newest[elem_pin_index(e, pin)] : nullptr;
    int level = elem_level_at(s, pin);
    if (level == (s ? elem_level_at(s->previous, pin) : LEVEL_X)) return;
    // The input keeps its level while its outputs are driven: it is read once, and so is
    // the list of outputs it reaches.
    int effective = f->input_inverted[-pin] ? invert(level) : level;
    const int16_t* reach = f->reach + f->reach_first[-pin];
    const int16_t* end = f->reach + f->reach_first[-pin + 1];
    for (; reach < end; ++reach) {
        int output = *reach >> 1;
        if (*reach & 1) {
            enable_changed(g, output);
        } else {
            logic_changed(g, output, pin, effective);
        }
    }
}

void initial_evaluation(Element* e) {
    auto* g = static_cast<Gate*>(e);
    if (!g->function) nbld_refuse("GATE %s has no model parameters", e->instance_name ? e->instance_name : "");
    for (int i = 0; i < g->function->outputs; ++i) g->state[i] = GateOutput{LEVEL_X, 0};
    ic_pair_pins(e);
}

[[noreturn]] void too_large(Element* e) {
    std::string message = text_format("\n%s Too large or complicated, can't handle", e->type_name ? e->type_name : "");
    sim_error_procedure(message.c_str());
}

int16_t* new_pins(size_t count) { return static_cast<int16_t*>(sim_run_block(count * sizeof(int16_t))); }

// Every pin of the rows and the inverted list belongs to the element; the lookup from an
// input to the outputs it reaches is worked out.
void settle_pins(GateFunction* f, Element* e) {
    f->inputs = e->inputs;
    f->ic_outputs = e->outputs;
    const char* instance = e->instance_name ? e->instance_name : "";
    auto input_ok = [&](int pin) { return pin < 0 && -pin <= e->inputs; };
    for (int i = 0; i < f->outputs; ++i) {
        const int16_t* row = row_of(f, i);
        int used = f->pins_per_output + f->enables + f->logic_count[i];
        for (int k = 0; k < used; ++k) {
            bool output = k < f->pins_per_output;
            bool fits = output ? (row[k] > 0 && row[k] <= e->outputs) : input_ok(row[k]);
            if (!fits) {
                simlib_refuse(text_format("GATE output %d: pin %d is no %s of %s (%d inputs, %d outputs)", i + 1, row[k],
                                          output ? "output" : "input", instance, e->inputs, e->outputs));
            }
        }
    }
    f->input_inverted = static_cast<uint8_t*>(sim_run_block(static_cast<size_t>(e->inputs) + 1));
    for (int k = 0; k < f->inverted_count; ++k) {
        if (!input_ok(f->inverted[k])) {
            simlib_refuse(text_format("GATE inverted pin %d is no input of %s (%d inputs)", f->inverted[k], instance,
                                      e->inputs));
        }
        f->input_inverted[-f->inverted[k]] = 1;
    }
    std::vector<std::vector<int16_t>> reach(static_cast<size_t>(e->inputs) + 1);
    auto add = [&](int pin, int16_t entry) {
        std::vector<int16_t>& list = reach[static_cast<size_t>(-pin)];
        for (int16_t x : list)
            if (x == entry) return;
        list.push_back(entry);
    };
    for (int i = 0; i < f->outputs; ++i) {
        const int16_t* row = row_of(f, i);
        for (int k = 0; k < f->enables; ++k) add(row[f->pins_per_output + k], static_cast<int16_t>(i * 2 + 1));
        for (int k = 0; k < f->logic_count[i]; ++k) {
            add(row[f->pins_per_output + f->enables + k], static_cast<int16_t>(i * 2));
        }
    }
    f->reach_first = static_cast<int32_t*>(sim_run_block((static_cast<size_t>(e->inputs) + 2) * sizeof(int32_t)));
    size_t total = 0;
    for (int p = 0; p <= e->inputs; ++p) {
        f->reach_first[p] = static_cast<int32_t>(total);
        total += reach[static_cast<size_t>(p)].size();
    }
    f->reach_first[e->inputs + 1] = static_cast<int32_t>(total);
    f->reach = new_pins(total);
    for (int p = 1; p <= e->inputs; ++p) {
        int32_t at = f->reach_first[p];
        for (int16_t x : reach[static_cast<size_t>(p)]) f->reach[at++] = x;
    }
}

int16_t read_pin() {
    int32_t v = simlib_integer();
    return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

void give_function(Gate* g, GateFunction* f) {
    g->function = f;
    g->state = f->outputs <= GATE_OWN_STATES
                   ? g->own_state
                   : static_cast<GateOutput*>(sim_run_block(static_cast<size_t>(f->outputs) * sizeof(GateOutput)));
    for (int i = 0; i < f->outputs; ++i) g->state[i] = GateOutput{LEVEL_X, 0};
}

void read_model_parameters(Element* e, int count) {
    int32_t n = simlib_integer();
    int32_t r = simlib_integer();
    int32_t k = simlib_integer();
    if (n < 1 || r < 1 || k < 0) {
        simlib_refuse(text_format("GATE: %d outputs, rows of %d pins and %d inverted inputs", n, r, k));
    }
    if (n > GATE_MOST_OUTPUTS || r > GATE_MOST_ROW || k > GATE_MOST_ROW) too_large(e);
    auto* f = static_cast<GateFunction*>(sim_run_block(sizeof(GateFunction)));
    f->outputs = static_cast<int16_t>(n);
    f->row_length = static_cast<int16_t>(r);
    f->inverted_count = static_cast<int16_t>(k);
    int32_t enables = simlib_integer();
    int32_t pins = simlib_integer();
    int32_t controlling = simlib_integer();
    int32_t output_inverted = simlib_integer();
    int32_t enable_controlling = simlib_integer();
    int32_t enable_inverted = simlib_integer();
    if (enables < 0 || (pins != 1 && pins != 2) || (controlling != 0 && controlling != 1) ||
        (enable_controlling != 0 && enable_controlling != 1)) {
        simlib_refuse(text_format("GATE: %d enables, %d pins per output, controlling values %d and %d", enables, pins,
                                  controlling, enable_controlling));
    }
    if (enables + pins >= r) {
        simlib_refuse(text_format("GATE: rows of %d pins hold no logic input after %d outputs and %d enables", r, pins,
                                  enables));
    }
    f->enables = static_cast<int16_t>(enables);
    f->pins_per_output = static_cast<int16_t>(pins);
    f->controlling = static_cast<uint8_t>(controlling);
    f->output_inverted = output_inverted == 1 ? 1 : 0;
    f->enable_controlling = static_cast<uint8_t>(enable_controlling);
    f->enable_inverted = enable_inverted == 1 ? 1 : 0;
    f->logic_count = new_pins(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        int32_t logic = simlib_integer();
        if (logic < 1) simlib_refuse(text_format("GATE output %d has %d logic inputs", i + 1, logic));
        if (pins + enables + logic > r) {
            simlib_refuse(text_format("GATE output %d: %d pins do not fit a row of %d", i + 1, pins + enables + logic, r));
        }
        f->logic_count[i] = static_cast<int16_t>(logic);
    }
    f->rows = new_pins(static_cast<size_t>(n) * static_cast<size_t>(r));
    for (int i = 0; i < n; ++i) {
        int16_t* row = f->rows + static_cast<ptrdiff_t>(i) * r;
        for (int j = 0; j < pins + enables + f->logic_count[i]; ++j) row[j] = read_pin();
    }
    f->inverted = new_pins(static_cast<size_t>(k));
    for (int j = 0; j < k; ++j) f->inverted[j] = read_pin();
    settle_pins(f, e);
    give_function(static_cast<Gate*>(e), f);

    // The other ICs of the entry share the function: they must be GATEs of the same pins.
    for (int i = 1; i < count; ++i) {
        Element* other = sim_element(nbld_read_ic_number());
        const char* name = other->instance_name ? other->instance_name : "";
        if (other->cls != e->cls) nbld_refuse("MODEL DEFINED PARAMETERS: IC %s is no GATE", name);
        if (other->inputs != e->inputs || other->outputs != e->outputs) {
            nbld_refuse("MODEL DEFINED PARAMETERS: IC %s has %d inputs and %d outputs, %s %d and %d", name,
                        other->inputs, other->outputs, e->instance_name ? e->instance_name : "", e->inputs,
                        e->outputs);
        }
        give_function(static_cast<Gate*>(other), f);
    }
}

}  // namespace

Element* gate_new() {
    auto* g = mem_new<Gate>();
    if (!g) sim_error_procedure("Not enough memory. Cannot proceed.");
    ic_init_class(g);
    if (g->cls->evaluate != evaluate) {
        g->cls->evaluate = evaluate;
        g->cls->initial_evaluation = initial_evaluation;
        g->cls->read_model_parameters = read_model_parameters;
    }
    g->race_check = 1;
    return g;
}
