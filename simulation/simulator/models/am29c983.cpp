// AM29C983: the four-port bus exchange.
#include "simulation/simulator/models/am29c983.h"

#include <cstring>

#include "base/mem.h"
#include "simulation/simulator/ic.h"
#include "simulation/simulator/models/model_checks.h"
#include "simulation/simulator/models/peripheral.h"
#include "simulation/simulator/race.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_run.h"

namespace {

// Port p, bit i is at pin -(9p + i + 1). For example, p = 2 and i = 3 give -22, so the 36 data
// pins are -1 .. -36.
int data_pin(int p, int i) { return -(9 * p + i + 1); }
// For each port, the select pins are interleaved: port 0 uses -37 and -38, and port 3 uses -43 and
// -44. The latch enables follow the same pattern in -45 .. -52, and the output enables are -53 ..
// -56.
int s0_pin(int p) { return -37 - 2 * p; }
int s1_pin(int p) { return -38 - 2 * p; }
int input_enable(int p) { return -45 - 2 * p; }
int output_enable_latch(int p) { return -46 - 2 * p; }
int output_enable(int p) { return -53 - p; }

// An output latch is transparent only while its enable is at 1. An enable at X counts as closed
// here.
bool output_open(Am29c983* a, int q) { return mc_in(a, output_enable_latch(q)) == LEVEL_HIGH; }

// All nine bits become X when the select is unknown (source -1) or when `undefined` is set.
// Otherwise the output register copies the selected port's input latch.
void copy_source(Am29c983* a, int p, bool undefined) {
    Am29c983Port& port = a->port[p];
    for (int i = 0; i < 9; ++i) {
        port.out[i] = port.source < 0 || undefined ? static_cast<uint8_t>(LEVEL_X) : a->port[port.source].in[i];
    }
}

// Bit i of every output register that is open on port p follows p's input latch.
void pass_bit(Am29c983* a, int p, int i) {
    for (int q = 0; q < 4; ++q) {
        if (a->port[q].source == p && output_open(a, q)) a->port[q].out[i] = a->port[p].in[i];
    }
}

// The pin maps back to a port and bit: -22 gives p = 21 / 9 = 2 and i = 21 % 9 = 3. While the
// input latch is closed, a data change matters only if it breaks hold against the closing enable,
// and then only that latch bit becomes X.
void data_changed(Am29c983* a, int pin) {
    int p = (-pin - 1) / 9, i = (-pin - 1) % 9;
    int ile = mc_in(a, input_enable(p));
    if (ile == LEVEL_LOW) {
        if (mc_hold(a, input_enable(p), pin)) a->port[p].in[i] = LEVEL_X;
    } else {
        a->port[p].in[i] = static_cast<uint8_t>(ile == LEVEL_X ? LEVEL_X : mc_in(a, pin));
    }
    pass_bit(a, p, i);
    // Closed output registers that captured from this port (`remembered`) also check hold against
    // their own enable. A failure makes the captured bit X and drives X at once unless the port's
    // outputs are at Z.
    for (int q = 0; q < 4; ++q) {
        if (a->port[q].remembered != p || mc_in(a, output_enable_latch(q)) != LEVEL_LOW) continue;
        if (!mc_hold(a, output_enable_latch(q), pin)) continue;
        a->port[q].out[i] = LEVEL_X;
        if (mc_in(a, output_enable(q)) != LEVEL_HIGH) elem_drive_undefined(a, 9 * q + i + 1);
    }
}

void select_changed(Am29c983* a, int p, int pin) {
    Am29c983Port& port = a->port[p];
    int ole = mc_in(a, output_enable_latch(p));
    // A select change soon after the output latch closed fails hold, so all nine captured bits
    // become X.
    if (ole == LEVEL_LOW && mc_hold(a, output_enable_latch(p), pin)) std::memset(port.out, LEVEL_X, 9);
    int s0 = mc_in(a, s0_pin(p)), s1 = mc_in(a, s1_pin(p));
    // Levels above LEVEL_HIGH give source -1. For example, S1 = 1 and S0 = 0 select port 2.
    port.source = static_cast<int8_t>(s0 > LEVEL_HIGH || s1 > LEVEL_HIGH ? -1 : 2 * s1 + s0);
    if (ole == LEVEL_HIGH) copy_source(a, p, false);
}

// This runs when an output latch enable falls. A width failure leaves the whole register X. A
// select set-up failure also makes it X but continues. The source's data pins are tested against
// the closing edge only when that port's input latch is transparent, because only then do they
// flow through.
void output_latch_closing(Am29c983* a, int p, int enable) {
    Am29c983Port& port = a->port[p];
    if (mc_width(a, enable)) {
        std::memset(port.out, LEVEL_X, 9);
        return;
    }
    int sa = mc_setup(a, s0_pin(p), enable);
    int sb = mc_setup(a, s1_pin(p), enable);
    if (sa || sb) std::memset(port.out, LEVEL_X, 9);
    int s = port.source;
    if (s < 0) return;
    if (mc_setup(a, input_enable(s), enable)) std::memset(port.out, LEVEL_X, 9);
    if (mc_in(a, input_enable(s)) != LEVEL_HIGH) return;
    for (int i = 0; i < 9; ++i) {
        if (mc_setup(a, data_pin(s, i), enable)) port.out[i] = LEVEL_X;
    }
}

// A closing input latch with a width failure is entirely X. Otherwise only the bits whose set-up
// failed become X. Either way, the change is passed to the open outputs that show this port.
void input_latch_closing(Am29c983* a, int p, int enable) {
    Am29c983Port& port = a->port[p];
    if (mc_width(a, enable)) {
        std::memset(port.in, LEVEL_X, 9);
        for (int i = 0; i < 9; ++i) pass_bit(a, p, i);
        return;
    }
    for (int i = 0; i < 9; ++i) {
        if (!mc_setup(a, data_pin(p, i), enable)) continue;
        port.in[i] = LEVEL_X;
        pass_bit(a, p, i);
    }
}

void enable_changed(Am29c983* a, int p, bool input, int pin) {
    int level = mc_in(a, pin);
    Am29c983Port& port = a->port[p];
    if (level == LEVEL_LOW) {
        // The source at the closing edge is recorded. Later hold checks in `data_changed` and here
        // use it to find the port whose input latch fed the register.
        port.remembered = port.source;
        if (input) input_latch_closing(a, p, pin);
        else output_latch_closing(a, p, pin);
        return;
    }
    if (!input) {
        copy_source(a, p, level == LEVEL_X);
        return;
    }
    for (int i = 0; i < 9; ++i) {
        port.in[i] = static_cast<uint8_t>(level == LEVEL_X ? LEVEL_X : mc_in(a, data_pin(p, i)));
        pass_bit(a, p, i);
    }
    // When an input enable rises or goes X soon after another port's output latch closed on this
    // port, hold is broken and that register becomes all X.
    for (int q = 0; q < 4; ++q) {
        if (a->port[q].remembered != p || mc_in(a, output_enable_latch(q)) != LEVEL_LOW) continue;
        if (mc_hold(a, output_enable_latch(q), pin)) std::memset(a->port[q].out, LEVEL_X, 9);
    }
}

void evaluate(Element* e) {
    auto* a = static_cast<Am29c983*>(e);
    int pin = sim_run().current_pin;
    if (pin >= -36 && pin <= -1) {
        data_changed(a, pin);
    } else if (pin >= -44 && pin <= -37) {
        select_changed(a, (-37 - pin) / 2, pin);
    } else if (pin >= -52 && pin <= -45) {
        // Pin -47 gives p = 1 and equals `input_enable(1)`, so it is an input enable. Pin -48 also
        // gives p = 1 but is the output latch enable.
        int p = (-45 - pin) / 2;
        enable_changed(a, p, pin == input_enable(p), pin);
    }
    // All 36 outputs are redriven on each evaluation. Each shows Z when its output enable is 1, X
    // when the enable is X, and the register otherwise.
    for (int p = 0; p < 4; ++p) {
        int oe = mc_in(e, output_enable(p));
        for (int i = 0; i < 9; ++i) {
            int level = oe == LEVEL_HIGH ? LEVEL_Z : oe == LEVEL_X ? LEVEL_X : static_cast<int>(a->port[p].out[i]);
            periph_drive(e, 9 * p + i + 1, level);
        }
    }
}

void initial_evaluation(Element* e) {
    auto* a = static_cast<Am29c983*>(e);
    for (Am29c983Port& port : a->port) {
        std::memset(port.in, LEVEL_X, 9);
        std::memset(port.out, LEVEL_X, 9);
        port.source = port.remembered = -1;
    }
    ic_pair_pins(e);
}

}  // namespace

Element* am29c983_new() {
    auto* a = mem_new<Am29c983>();
    if (!a) sim_error_procedure("Not enough memory. Cannot proceed.");
    ic_init_class(a);
    // The class functions are installed only the first time an element of this class is built.
    if (a->cls->evaluate != evaluate) {
        a->cls->evaluate = evaluate;
        a->cls->initial_evaluation = initial_evaluation;
    }
    return a;
}
