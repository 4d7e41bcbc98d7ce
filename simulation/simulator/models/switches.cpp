// EDGE, TGATE and TRANSCEIVER.
#include "simulation/simulator/models/switches.h"

#include "base/mem.h"
#include "simulation/simulator/ic.h"
#include "simulation/simulator/nbld.h"
#include "simulation/simulator/net.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_library.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/sqs.h"
#include "simulation/simulator/transition.h"

namespace {

// Allocation failure ends the run through sim_error_procedure instead of returning null.
template <class T>
T* construct_element() {
    T* e = mem_new<T>();
    if (!e) sim_error_procedure("Not enough memory. Cannot proceed.");
    return e;
}

// Only 0 and 1 swap; X, Z and any other code pass unchanged.
int invert(int level) { return level == LEVEL_LOW ? LEVEL_HIGH : level == LEVEL_HIGH ? LEVEL_LOW : level; }

// ---- EDGE ----

void edge_initial_evaluation(Element* e) {
    SimRun& run = sim_run();
    // An EDGE evaluated for the first time more than 100 time units after the start stops the run
    // with an error.
    if (sqs_now() > run.start_time + 100.0) sim_error_procedure("ERROR IN EDGE:012.");
    // An element without a model drives its connections itself: at once, with no spread.
    for (int pin = 1; pin <= e->outputs; ++pin) tim_drive_connection(e, pin, LEVEL_Z, 0.0, 0.0, 0.0, TIM_NO_CORRELATION);
}

// Input changes are ignored; only the initial Z drive happens.
void edge_evaluate(Element*) {}
uint8_t edge_flag(Element*) { return 1; }

// ---- TGATE ----

constexpr int kSideA = -1, kSideB = -2, kControlOff = -3, kControlOn = -4;

// The level of the net at a side, as the other drivers of that net make it.
int side_level(Element* e, int side) {
    // Without a net on the side the level is X. net_level_without leaves this gate's own drive
    // out, so an output does not read itself back through its net.
    Element* net = e->peer_element[elem_pin_index(e, side)];
    if (!net) return LEVEL_X;
    return net_level_without(net, e);
}

// Codes above Z (a model's own) pass as X.
void tgate_drive(Element* e, int pin, int level) { e->cls->drive_output(e, pin, level > LEVEL_Z ? LEVEL_X : level); }

void tgate_evaluate(Element* e) {
    // Any X or Z on either control leaves the switch conducting.
    bool off = elem_pin_level(e, kControlOff) == LEVEL_HIGH && elem_pin_level(e, kControlOn) == LEVEL_LOW;
    if (off) {
        tgate_drive(e, 1, LEVEL_Z);
        tgate_drive(e, 2, LEVEL_Z);
        return;
    }
    // Output 1 carries side A's level across and output 2 side B's. Both are recomputed on every
    // evaluation, including the initial one.
    tgate_drive(e, 1, side_level(e, kSideA));
    tgate_drive(e, 2, side_level(e, kSideB));
}

// ---- TRANSCEIVER ----

constexpr int kBits = 8;
constexpr int kDirection = -17, kEnable = -18;

void transceiver_read_parameters(Element* e, int count) {
    auto* t = static_cast<Transceiver*>(e);
    // Any non-zero inversion value counts as 1.
    t->inverting = simlib_integer() != 0 ? 1 : 0;
    int32_t active = simlib_integer();
    if (active != 0 && active != 1) simlib_refuse("TRANSCEIVER: the active enable level is not 0 or 1");
    t->active_enable = static_cast<uint8_t>(active);
    // Every further IC of the entry is named by number. It must share this class, and it copies
    // the inversion and enable settings of the first.
    for (int i = 1; i < count; ++i) {
        Element* other = sim_element(nbld_read_ic_number());
        if (other->cls != e->cls) {
            nbld_refuse("MODEL DEFINED PARAMETERS: IC %s is no TRANSCEIVER", other->instance_name ? other->instance_name : "");
        }
        auto* o = static_cast<Transceiver*>(other);
        o->inverting = t->inverting;
        o->active_enable = t->active_enable;
    }
}

// Drives the outputs first .. first + 7 from their inputs (or all to one level).
void drive_half(Transceiver* t, int first, int level_or_data) {
    // A level of 0 or more drives all eight outputs to it unchanged. A negative value copies each
    // output from input -out and inverts when asked. With first = 9, outputs 9 .. 16 follow inputs
    // -9 .. -16.
    for (int k = 0; k < kBits; ++k) {
        int out = first + k;
        int level = level_or_data >= 0 ? level_or_data : elem_pin_level(t, -out);
        if (level_or_data < 0 && t->inverting) level = invert(level);
        t->cls->drive_output(t, out, level);
    }
}

// Negative, so drive_half cannot mistake it for a level.
constexpr int kFromInputs = -1;

void transceiver_evaluate(Element* e) {
    auto* t = static_cast<Transceiver*>(e);
    int pin = sim_run().current_pin;
    int enable = elem_pin_level(e, kEnable);
    int direction = elem_pin_level(e, kDirection);
    // Pin 0 is handled like a control change, so every output is set.
    bool control = pin == kEnable || pin == kDirection || pin == 0;
    // Disabled means the enable is defined and not the active level. Data changes then do nothing,
    // and only control changes float the outputs.
    bool disabled = enable <= LEVEL_HIGH && enable != t->active_enable;
    if (disabled) {
        if (control) {
            drive_half(t, 1, LEVEL_Z);
            drive_half(t, kBits + 1, LEVEL_Z);
        }
        return;
    }
    if (control) {
        // A direction that is not 0 or 1 drives all sixteen outputs X.
        if (direction > LEVEL_HIGH) {
            drive_half(t, 1, LEVEL_X);
            drive_half(t, kBits + 1, LEVEL_X);
            return;
        }
        // The selected half carries its inputs (X while the enable is X); the other is off.
        int selected = direction == LEVEL_HIGH ? 1 : kBits + 1;
        int other = direction == LEVEL_HIGH ? kBits + 1 : 1;
        drive_half(t, other, LEVEL_Z);
        drive_half(t, selected, enable == t->active_enable ? kFromInputs : LEVEL_X);
        return;
    }
    // The enable is not active here, so it is X, and the X outputs set at the last control change
    // stand.
    if (enable != t->active_enable || direction > LEVEL_HIGH) return;
    bool a_side = pin >= -kBits && pin <= -1;
    bool b_side = pin >= -2 * kBits && pin < -kBits;
    // Only inputs of the driving side matter, and each goes straight to its own output. Pin -3
    // with direction 1 drives output 3.
    if ((a_side && direction == LEVEL_HIGH) || (b_side && direction == LEVEL_LOW)) {
        int level = elem_pin_level(e, pin);
        e->cls->drive_output(e, -pin, t->inverting ? invert(level) : level);
    }
}

}  // namespace

Element* edge_new() {
    auto* e = construct_element<Element>();
    elem_init_base(e);
    // The shared class is filled only while it has no evaluate function.
    if (!e->cls->evaluate) {
        e->cls->evaluate = edge_evaluate;
        e->cls->initial_evaluation = edge_initial_evaluation;
        e->cls->element_flag = edge_flag;
    }
    e->race_check = 1;
    return e;
}

Element* tgate_new() {
    auto* e = construct_element<Element>();
    ic_init_class(e);
    if (e->cls->evaluate != tgate_evaluate) {
        e->cls->evaluate = tgate_evaluate;
        // Initial evaluation is the same as an ordinary one: both outputs are set from the
        // controls and the far-side nets.
        e->cls->initial_evaluation = tgate_evaluate;
    }
    e->race_check = 1;
    return e;
}

Element* transceiver_new() {
    auto* e = construct_element<Transceiver>();
    ic_init_class(e);
    if (e->cls->evaluate != transceiver_evaluate) {
        e->cls->evaluate = transceiver_evaluate;
        e->cls->read_model_parameters = transceiver_read_parameters;
    }
    e->race_check = 1;
    return e;
}
