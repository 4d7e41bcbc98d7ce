// The stand-in GATE model of the tests and benchmarks.
#include "standin_gate.h"

#include "base/mem.h"
#include "simulation/simulator/ic.h"
#include "simulation/simulator/model_factory.h"
#include "simulation/simulator/nbld.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_library.h"
#include "simulation/simulator/sim_run.h"

namespace {

int input_level(StandinGate* g, int pin) {
    int level = elem_pin_level(g, pin);
    for (int k = 0; k < g->inverted_count; ++k) {
        if (g->inverted[k] == pin && level <= LEVEL_HIGH) return 1 - level;
    }
    return level;
}

int function_level(StandinGate* g, int f) {
    bool unknown = false;
    for (int k = 0; k < g->logic_count[f]; ++k) {
        int level = input_level(g, g->logic[f][k]);
        if (level == g->controlling) return g->invert ? 1 - level : level;
        if (level != LEVEL_LOW && level != LEVEL_HIGH) unknown = true;
    }
    if (unknown) return LEVEL_X;
    int level = 1 - g->controlling;
    return g->invert ? 1 - level : level;
}

void evaluate(Element* e) {
    auto* g = static_cast<StandinGate*>(e);
    int pin = sim_run().current_pin;
    for (int f = 0; f < g->functions; ++f) {
        bool reached = pin == 0;
        for (int k = 0; k < g->logic_count[f] && !reached; ++k) reached = g->logic[f][k] == pin;
        if (reached) e->cls->drive_output(e, g->output[f], function_level(g, f));
    }
}

void initial_evaluation(Element* e) {
    int saved = sim_run().current_pin;
    sim_run().current_pin = 0;
    evaluate(e);
    sim_run().current_pin = saved;
}

[[noreturn]] void refuse(const char* why) { sim_error_procedure(why); }

void read_model_parameters(Element* e, int count) {
    auto* g = static_cast<StandinGate*>(e);
    int n = simlib_integer();
    simlib_integer();   // row length
    int k = simlib_integer();
    int enables = simlib_integer();
    int pins = simlib_integer();
    g->controlling = static_cast<uint8_t>(simlib_integer());
    g->invert = static_cast<uint8_t>(simlib_integer());
    simlib_integer();   // controlling value of the enables
    simlib_integer();   // their inversion
    if (n < 0 || n > StandinGate::kFunctions || enables != 0 || pins != 1 || k < 0 ||
        k > StandinGate::kFunctions * StandinGate::kLogic || g->controlling > 1) {
        refuse("stand-in GATE: unsupported model group");
    }
    g->functions = static_cast<int8_t>(n);
    for (int f = 0; f < n; ++f) {
        int c = simlib_integer();
        if (c < 0 || c > StandinGate::kLogic) refuse("stand-in GATE: too many logic inputs");
        g->logic_count[f] = static_cast<int8_t>(c);
    }
    for (int f = 0; f < n; ++f) {
        g->output[f] = static_cast<int16_t>(simlib_integer());
        if (!elem_has_pin(e, g->output[f]) || g->output[f] < 0) refuse("stand-in GATE: bad output pin");
        for (int i = 0; i < g->logic_count[f]; ++i) {
            g->logic[f][i] = static_cast<int16_t>(simlib_integer());
            if (!elem_has_pin(e, g->logic[f][i]) || g->logic[f][i] > 0) refuse("stand-in GATE: bad input pin");
        }
    }
    g->inverted_count = static_cast<uint8_t>(k);
    for (int i = 0; i < k; ++i) g->inverted[i] = static_cast<int16_t>(simlib_integer());
    // The other ICs of the type share the data.
    for (int i = 1; i < count; ++i) {
        Element* other = sim_element(nbld_read_ic_number());
        if (other->cls != e->cls) refuse("stand-in GATE: model data for another model");
        auto* o = static_cast<StandinGate*>(other);
        o->functions = g->functions;
        o->controlling = g->controlling;
        o->invert = g->invert;
        o->inverted_count = g->inverted_count;
        for (int f = 0; f < StandinGate::kFunctions; ++f) {
            o->logic_count[f] = g->logic_count[f];
            o->output[f] = g->output[f];
            for (int j = 0; j < StandinGate::kLogic; ++j) o->logic[f][j] = g->logic[f][j];
        }
        for (int j = 0; j < g->inverted_count; ++j) o->inverted[j] = g->inverted[j];
    }
}

Element* construct() {
    auto* g = mem_new<StandinGate>();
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

}  // namespace

void standin_gate_register() { nbld_register_model("GATE", construct); }
void standin_gate_unregister() { nbld_register_model("GATE", nullptr); }
