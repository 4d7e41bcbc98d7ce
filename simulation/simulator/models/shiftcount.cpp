// SHIFTCOUNT: next-state and output arrays around the register engine.
#include "simulation/simulator/models/shiftcount.h"

#include <cstring>

#include "base/mem.h"
#include "simulation/simulator/ic.h"
#include "simulation/simulator/models/model_group.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_run.h"

namespace {

// Any hook reached before the model group gave this IC its function is fatal.
ShiftCount* checked(Element* e) {
    auto* sc = static_cast<ShiftCount*>(e);
    if (!sc->function) sim_error_procedure("TVK626  SHIFTCOUNT without its model group");
    return sc;
}

// The function and logic array are shared by all ICs of the entry. The register state, a work
// vector of state_size + 1 and the first array's input buffer belong to each IC.
void give_state(ShiftCount* sc, ShiftCountFunction* f, LogicArray* la) {
    sc->function = f;
    sc->array = la;
    sc->state = ff_new_state(&f->reg);
    sc->work = sim_run_blocks<uint8_t>(static_cast<size_t>(f->reg.state_size) + 1);
    sc->inputs = sim_run_blocks<uint8_t>(static_cast<size_t>(la->inputs[0]));
    sc->race_check = 1;
}

// Parameter order: the next-value count, the output list length, the output array's input count,
// the logic array block, then the list entries. The entries are 1-based indexes into the first
// array's inputs. After them come the register inputs, width, two-data mode, clock mode, set/reset
// code, clock count, group count and an optional clock text.
void read_model_parameters(Element* e, int count) {
    auto* f = sim_run_blocks<ShiftCountFunction>(1);
    f->next_values = static_cast<int16_t>(mg_integer(e, "SHIFTCOUNT next values", 1, 4096));
    f->list_length = static_cast<int16_t>(mg_integer(e, "SHIFTCOUNT output list", 0, 4096));
    int output_inputs = mg_integer(e, "SHIFTCOUNT output array inputs", 1, 4096);
    LogicArray* la = la_read_block(e);
    if (la->arrays < 2) mg_refuse(e, "SHIFTCOUNT: %d array, at least 2 needed", la->arrays);
    f->list = sim_run_blocks<int16_t>(static_cast<size_t>(f->list_length) + 1);
    for (int i = 0; i < f->list_length; ++i) {
        f->list[i] = static_cast<int16_t>(mg_integer(e, "SHIFTCOUNT output list entry", 1, la->inputs[0]));
    }
    FfFunction& r = f->reg;
    f->register_inputs = static_cast<int16_t>(mg_integer(e, "register inputs", 0, 4096));
    r.stages = static_cast<int16_t>(mg_integer(e, "register width", 1, 255));
    r.two_data = static_cast<int8_t>(mg_integer(e, "two-data mode", -128, 2));
    r.clock_mode = static_cast<uint8_t>(mg_integer(e, "clock mode", 0, 3));
    r.set_reset = static_cast<uint8_t>(mg_integer(e, "set/reset configuration", 0, 255));
    r.clocks = static_cast<int16_t>(mg_integer(e, "clock inputs", 1, 255));
    r.groups = static_cast<int16_t>(mg_integer(e, "set/reset groups", 1, 255));
    mg_optional(nullptr);
    std::string text = mg_text_upper(e, "clock text");
    f->clock_text = sim_run_blocks<char>(text.size() + 1);
    // A text of "-" copies no characters.
    if (text != "-") std::memcpy(f->clock_text, text.c_str(), text.size());
    r.common_level = 2;
    r.forced_level = 0;
    r.state_factor = 0;
    r.inverted = 0;
    r.inverting = 0;
    r.data_first = 1;
    r.data_per_stage = 0;
    r.stage_pins = 0;
    int n = r.stages;
    int last = la->arrays - 1;
    // The register needs one next value per stage, or two when two_data > 0. Width 4 with two_data
    // 1 needs 8, both from the group and from the outputs of the array before the last.
    int needed = r.two_data > 0 ? 2 * n : n;
    if (f->next_values != needed || la->outputs[last - 1] != needed) {
        mg_refuse(e, "SHIFTCOUNT: array %d gives %d values and the group says %d, the register needs %d", last,
                  la->outputs[last - 1], f->next_values, needed);
    }
    // The output array reads the register's stages followed by the list entries. Width 4 with 3
    // list entries needs 7 inputs.
    if (output_inputs != n + f->list_length || la->inputs[last] != output_inputs) {
        mg_refuse(e, "SHIFTCOUNT: the output array reads %d values, the register and the list give %d",
                  la->inputs[last], n + f->list_length);
    }
    if (f->register_inputs > n) mg_refuse(e, "SHIFTCOUNT: %d register inputs of %d bits", f->register_inputs, n);
    FfSetReset sr = ff_set_reset(r.set_reset);
    int control = (sr.has_set ? r.groups : 0) + (sr.has_reset ? r.groups : 0) + r.clocks;
    // The data inputs are what is left of the first array's inputs. For 12 inputs, 4 register
    // bits, one set group, one reset group and 1 clock, control is 3 and 5 data inputs remain; a
    // negative result is refused.
    r.data_count = static_cast<int16_t>(la->inputs[0] - f->register_inputs - control);
    if (r.data_count < 0) {
        mg_refuse(e, "SHIFTCOUNT: array 1 reads %d values, fewer than %d control inputs and %d register bits",
                  la->inputs[0], control, f->register_inputs);
    }
    const char* why = nullptr;
    if (!ff_layout(&r, &why)) mg_refuse(e, "SHIFTCOUNT: %s", why);
    r.vector_size = static_cast<int16_t>(la->work_size);
    mg_check_pins(e, r.inputs, la->outputs[last]);
    give_state(static_cast<ShiftCount*>(e), f, la);
    for (int i = 1; i < count; ++i) {
        auto* other = static_cast<ShiftCount*>(mg_next_ic(e));
        mg_check_pins(other, r.inputs, la->outputs[last]);
        give_state(other, f, la);
    }
}

void initial_evaluation(Element* e) {
    ShiftCount* sc = checked(e);
    ff_clear_state(&sc->function->reg, &sc->state);
}

int stimuli_set(Element* e, int32_t index, int32_t value) {
    ShiftCount* sc = checked(e);
    const FfFunction& r = sc->function->reg;
    // When ff_load_state refuses the index or value, 0 is returned with nothing else changed.
    // After a load, the stored clock level of every group is set to 0.
    if (!ff_load_state(sc->state.level, sc->state.cause, r.stages, index, value)) return 0;
    std::memset(sc->state.clock_level, LEVEL_LOW, static_cast<size_t>(r.groups));
    return 1;
}

void evaluate(Element* e) {
    ShiftCount* sc = checked(e);
    const ShiftCountFunction* f = sc->function;
    const FfFunction& r = f->reg;
    LogicArray* la = sc->array;
    int pins = r.inputs;
    int first_inputs = la->inputs[0];
    // The first array reads the pins, then the register_inputs feedback levels starting at
    // output_at, then X for the rest. Any level above 1, such as Z, enters as X.
    for (int i = 0; i < first_inputs; ++i) {
        int level = LEVEL_X;
        if (i < pins) level = elem_pin_level(e, -(i + 1));
        else if (i - pins < f->register_inputs) level = sc->state.level[r.output_at + i - pins];
        sc->inputs[i] = static_cast<uint8_t>(level <= LEVEL_HIGH ? level : LEVEL_X);
    }
    std::memcpy(la->work, sc->inputs, static_cast<size_t>(first_inputs));
    int last = la->arrays - 1;
    // Each array's outputs follow its inputs in the work vector and are moved to the front, so
    // they become the next array's inputs.
    for (int a = 0; a < last; ++a) {
        la_evaluate_array(la, a);
        std::memmove(la->work, la->work + la->inputs[a], static_cast<size_t>(la->outputs[a]));
    }
    // The next values now lead the work vector; the engine reads them before the output
    // array overwrites it.
    ff_evaluate(e, &r, &sc->state, la->work, sc->work, FF_WARN_SHIFTCOUNT, f->clock_text);
    // The output array reads the register outputs from the engine's work vector, then the listed
    // pin-stage inputs taken at the start of this evaluation.
    for (int i = 0; i < r.stages; ++i) la->work[i] = sc->work[r.output_at + i];
    for (int i = 0; i < f->list_length; ++i) la->work[r.stages + i] = sc->inputs[f->list[i] - 1];
    la_evaluate_array(la, last);
    const uint8_t* out = la->work + la->inputs[last];
    // Drives only outputs whose level, Z included, differs, bounded by both the array's output
    // count and the element's.
    for (int k = 0; k < la->outputs[last] && k < e->outputs; ++k) {
        if (elem_pin_level_with_z(e, k + 1) != out[k]) e->cls->drive_output(e, k + 1, out[k]);
    }
}

}  // namespace

Element* shiftcount_new() {
    auto* sc = mem_new<ShiftCount>();
    if (!sc) sim_error_procedure("Not enough memory. Cannot proceed.");
    ic_init_class(sc);
    if (sc->cls->evaluate != evaluate) {
        sc->cls->evaluate = evaluate;
        sc->cls->initial_evaluation = initial_evaluation;
        sc->cls->read_model_parameters = read_model_parameters;
        sc->cls->stimuli_set = stimuli_set;
    }
    sc->function = nullptr;
    sc->array = nullptr;
    sc->state = FfState{};
    sc->work = nullptr;
    sc->inputs = nullptr;
    sc->race_check = 1;
    return sc;
}
