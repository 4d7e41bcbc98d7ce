// FLIPFLOP and MCEFLIPFLOP: the flip-flop function from the model group, the common input,
// the outputs, and the MCEFLIPFLOP's own load delays.
#include "simulation/simulator/models/flipflop.h"

#include "base/mem.h"
#include "simulation/simulator/component_type.h"
#include "simulation/simulator/delay.h"
#include "simulation/simulator/ic.h"
#include "simulation/simulator/models/model_group.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_run.h"

namespace {

// The eleven values of a flip-flop function, checked against each other and the IC.
FfFunction* read_function(const Element* e) {
    auto* f = sim_run_blocks<FfFunction>(1);
    // Each value is read in order from the model group, and mg_integer bounds it to the range
    // given.
    f->stages = static_cast<int16_t>(mg_integer(e, "stages", 1, 255));
    f->vector_size = static_cast<int16_t>(mg_integer(e, "vector size", 1, 32767));
    f->common_level = static_cast<uint8_t>(mg_integer(e, "common-input level", 0, 255));
    f->forced_level = static_cast<uint8_t>(mg_integer(e, "forced level", 0, 3));
    f->two_data = static_cast<int8_t>(mg_integer(e, "two-data mode", -128, 2));
    f->state_factor = static_cast<int8_t>(mg_integer(e, "master-slave", 0, 127));
    int k = mg_integer(e, "inverted outputs", -128, 255);
    // A negative count sets inverting and zero inverted outputs. A count of 0 or more is kept as
    // the count of inverted outputs.
    f->inverting = k < 0 ? 1 : 0;
    f->inverted = static_cast<int16_t>(k < 0 ? 0 : k);
    f->clocks = static_cast<int16_t>(mg_integer(e, "clock inputs", 1, 255));
    f->clock_mode = static_cast<uint8_t>(mg_integer(e, "clock mode", 0, 3));
    f->groups = static_cast<int16_t>(mg_integer(e, "set/reset groups", 1, 255));
    f->set_reset = static_cast<uint8_t>(mg_integer(e, "set/reset configuration", 0, 255));
    // With a common input (level 0 or 1), pin -1 is that input and the data start at -2. Otherwise
    // the data start at -1.
    f->data_first = static_cast<int16_t>(f->common_level <= 1 ? 2 : 1);
    f->data_per_stage = static_cast<int16_t>(f->two_data > 0 ? 2 : 1);
    // For example, two-data mode 1 with 4 stages gives 8 data pins.
    f->data_count = static_cast<int16_t>(f->data_per_stage * f->stages);
    f->stage_pins = 1;
    const char* why = nullptr;
    // The check below reads the inputs, state size and outputs from f, so it runs after ff_layout
    // has accepted the function. A refusal carries ff_layout's reason.
    if (!ff_layout(f, &why)) mg_refuse(e, "FLIPFLOP: %s", why);
    // For example, 4 inputs, 2 state and 2 outputs need a vector size of at least 8.
    if (f->vector_size < f->inputs + f->state_size + f->outputs) {
        mg_refuse(e, "FLIPFLOP: vector size %d is less than %d inputs, %d state and %d outputs", f->vector_size,
                  f->inputs, f->state_size, f->outputs);
    }
    return f;
}

void give_state(FlipFlop* ff, FfFunction* f) {
    ff->function = f;
    ff->state = ff_new_state(f);
    // work holds one byte more than the state.
    ff->work = sim_run_blocks<uint8_t>(static_cast<size_t>(f->state_size) + 1);
    ff->data = sim_run_blocks<uint8_t>(static_cast<size_t>(f->data_count));
    ff->race_check = 1;
}

FlipFlop* checked(Element* e) {
    auto* ff = static_cast<FlipFlop*>(e);
    if (!ff->function) sim_error_procedure("TVK626  FLIPFLOP without its model group");
    return ff;
}

void initial_evaluation(Element* e) {
    FlipFlop* ff = checked(e);
    ff_clear_state(ff->function, &ff->state);
}

int stimuli_set(Element* e, int32_t index, int32_t value) {
    FlipFlop* ff = checked(e);
    return ff_load_state(ff->state.level, ff->state.cause, ff->function->state_size, index, value);
}

void evaluate(Element* e) {
    FlipFlop* ff = checked(e);
    const FfFunction* f = ff->function;
    const bool has_common = f->common_level <= 1;
    // A change on the common input alone copies the stored state without running the function
    // again.
    if (has_common && sim_run().current_pin == -1) {
        for (int i = 0; i < f->state_size; ++i) ff->work[i] = ff->state.level[i];
    } else {
        for (int j = 0; j < f->data_count; ++j) {
            ff->data[j] = static_cast<uint8_t>(elem_pin_level(e, -(f->data_first + j)));
        }
        ff_evaluate(e, f, &ff->state, ff->data, ff->work, FF_WARN_FLIPFLOP, nullptr);
    }
    int forced = -1;
    if (has_common) {
        int level = elem_pin_level(e, -1);
        // An X on the common input forces every output to X. Its active level forces forced_level,
        // and any other level lets the state through.
        if (level == LEVEL_X) forced = LEVEL_X;
        else if (level == f->common_level) forced = f->forced_level;
    }
    for (int o = 1; o <= f->outputs; ++o) {
        // The first `stages` outputs come from output_at and the rest from inverted_at. For
        // example, with 2 stages, output 3 reads work[inverted_at].
        int value = o <= f->stages ? ff->work[f->output_at + o - 1] : ff->work[f->inverted_at + o - f->stages - 1];
        if (forced >= 0) value = forced;
        else if (f->inverting && value <= LEVEL_HIGH) value = 1 - value;
        // An output is driven only when its level differs from the one on the pin.
        if (value != elem_pin_level_with_z(e, o)) e->cls->drive_output(e, o, value);
    }
}

// The ICs of an entry after the first share its function and load coefficients.
void share(Element* e, int count, FfFunction* f, MceLoads* loads) {
    for (int i = 1; i < count; ++i) {
        auto* other = static_cast<FlipFlop*>(mg_next_ic(e));
        mg_check_pins(other, f->inputs, f->outputs);
        give_state(other, f);
        // For plain FLIPFLOP this is nullptr, so mce_load_delay returns the mean unchanged.
        other->loads = loads;
    }
}

void read_model_parameters(Element* e, int count) {
    FfFunction* f = read_function(e);
    mg_check_pins(e, f->inputs, f->outputs);
    give_state(static_cast<FlipFlop*>(e), f);
    share(e, count, f, nullptr);
}

void mce_read_model_parameters(Element* e, int count) {
    FfFunction* f = read_function(e);
    mg_check_pins(e, f->inputs, f->outputs);
    auto* loads = sim_run_blocks<MceLoads>(1);
    // Arrays are indexed by output 1 ... outputs, so entry 0 is left unused.
    size_t room = static_cast<size_t>(f->outputs) + 1;
    loads->falling = sim_run_blocks<float>(room);
    loads->rising = sim_run_blocks<float>(room);
    loads->partner = sim_run_blocks<int16_t>(room);
    for (int p = 1; p <= f->outputs; ++p) {
        loads->falling[p] = mg_real(e, "falling load coefficient");
        loads->rising[p] = mg_real(e, "rising load coefficient");
    }
    for (int p = 1; p <= f->outputs; ++p) {
        // A partner of 0 means none. mce_load_delay uses only partners from 1 to the IC's outputs.
        loads->partner[p] = static_cast<int16_t>(mg_integer(e, "partner output", 0, f->outputs));
    }
    auto* ff = static_cast<FlipFlop*>(e);
    give_state(ff, f);
    ff->loads = loads;
    share(e, count, f, loads);
}

void install(FlipFlop* ff) {
    ff->function = nullptr;
    ff->state = FfState{};
    ff->work = nullptr;
    ff->data = nullptr;
    ff->loads = nullptr;
    ff->race_check = 1;
}

}  // namespace

double mce_load_delay(Element* e, double mean, int pin, int kind) {
    auto* ff = static_cast<FlipFlop*>(e);
    const ComponentType* t = e->component_type;
    // Cleared first, so an early return leaves no stale term from a previous call.
    e->load_delay_term = 0.0f;
    if (!ff->loads || pin < 1 || pin > e->outputs) return mean;
    bool rising = tim_kind_is_rising(kind);
    // Without a component type the mean is not scaled.
    double factor = t ? (rising ? t->rising_factor : t->falling_factor) : 1.0;
    if (factor != 1.0) mean *= factor;
    auto coefficient = [&](int p) { return static_cast<double>(rising ? ff->loads->rising[p] : ff->loads->falling[p]); };
    double term = 0.0;
    if (Element* net = e->peer_element[elem_pin_index(e, pin)]) {
        // The output's own load defaults to 15 when there is no type or the pin is past the type's
        // outputs.
        int own = t && pin <= t->outputs ? t->output_loads[pin] : 15;
        // Integer division truncates. For example, a total load of 40 with an own load of 15 gives
        // 5 steps, and a total of 22 gives 1.
        int n = (net->total_load - own) / 5;
        if (n != 0) term = n * coefficient(pin);
        int q = ff->loads->partner[pin];
        if (q > 0 && q <= e->outputs) {
            // The partner's whole net load counts, without subtracting any load of its own.
            if (Element* partner = e->peer_element[elem_pin_index(e, q)]) term += (partner->total_load / 5) * coefficient(q);
        }
    }
    // Only 0.14 of the added term is stored. The returned delay carries the full term.
    e->load_delay_term = static_cast<float>(term * 0.14);
    return mean + term;
}

namespace {

// Both models share every slot but the group reader and MCEFLIPFLOP's load delay.
Element* create(void (*reader)(Element*, int), double (*load_delay)(Element*, double, int, int)) {
    auto* ff = mem_new<FlipFlop>();
    if (!ff) sim_error_procedure("Not enough memory. Cannot proceed.");
    ic_init_class(ff);
    // The class is shared, so its slots are set only by the first instance.
    if (ff->cls->evaluate != evaluate) {
        ff->cls->evaluate = evaluate;
        ff->cls->initial_evaluation = initial_evaluation;
        ff->cls->read_model_parameters = reader;
        ff->cls->stimuli_set = stimuli_set;
        if (load_delay) ff->cls->load_delay = load_delay;
    }
    install(ff);
    return ff;
}

}  // namespace

// Plain FLIPFLOP keeps the class's default load delay.
Element* flipflop_new() { return create(read_model_parameters, nullptr); }

// MCEFLIPFLOP adds its load coefficients and partners through mce_load_delay.
Element* mceflipflop_new() { return create(mce_read_model_parameters, mce_load_delay); }
