// AMDPORT: the registered bus port with its console trace.
#include "simulation/simulator/models/amdport.h"

#include <cstring>

#include "base/mem.h"
#include "simulation/simulator/ic.h"
#include "simulation/simulator/models/model_checks.h"
#include "simulation/simulator/models/peripheral.h"
#include "simulation/simulator/models/model_group.h"
#include "simulation/simulator/race.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/sqs.h"

namespace {

// The control pins of byte 0 (low) and 1 (high).
int clock_pin(int byte) { return byte ? -20 : -17; }
// Both enables are active at 0. At 1, the clock enable ignores the clock, and the output enable
// puts the outputs at Z.
int enable_pin(int byte) { return byte ? -21 : -18; }
int output_enable_pin(int byte) { return byte ? -22 : -19; }

// The byte's output values from the register: Z while disabled, X while the enable is X.
void recompute(AmdPort* p, int byte) {
    int oe = mc_in(p, output_enable_pin(byte));
    for (int k = 8 * byte; k < 8 * byte + 8; ++k) {
        int level = p->reg[k];
        // Only 0 and 1 are flipped; X and Z pass through unchanged. Inversion happens before the
        // enable is applied, so a disabled byte still shows Z.
        if (p->invert && level <= LEVEL_HIGH) level ^= 1;
        if (oe == LEVEL_HIGH) level = LEVEL_Z;
        else if (oe == LEVEL_X) level = LEVEL_X;
        p->out[k] = static_cast<uint8_t>(level);
    }
}

void clock_changed(AmdPort* p, int byte, int level, int previous) {
    int clock = clock_pin(byte), enable = enable_pin(byte);
    int ce = mc_in(p, enable);
    if (ce == LEVEL_HIGH) return;
    int width = mc_width(p, clock);
    int setup = mc_setup(p, enable, clock);
    for (int k = 8 * byte; k < 8 * byte + 8; ++k) {
        int data = mc_in(p, -(k + 1));
        // A bit that already equals its data input cannot change on any edge.
        if (p->reg[k] == data) continue;
        // A clean rise from 0 to 1 loads the data only if width, enable set-up and the bit's
        // set-up all pass and the enable is known. Uncertain edges make differing bits X: with reg
        // = 1 and data = 0, a clock going from X to 1 leaves X.
        if (level == LEVEL_HIGH && previous == LEVEL_LOW) {
            bool ok = !width && !setup && ce != LEVEL_X && !mc_setup(p, -(k + 1), clock);
            p->reg[k] = static_cast<uint8_t>(ok ? data : LEVEL_X);
        } else if ((level == LEVEL_HIGH && previous == LEVEL_X) || (level == LEVEL_X && previous == LEVEL_LOW)) {
            p->reg[k] = LEVEL_X;
        } else if (level == LEVEL_LOW && previous == LEVEL_HIGH && width) {
            p->reg[k] = LEVEL_X;
        }
    }
    recompute(p, byte);
}

void data_changed(AmdPort* p, int pin) {
    int k = -pin - 1, byte = k / 8;
    sim_console("\nci=%d,p_lev=%d,ces=%d,cer=%d,oes=%d,oer=%d,time=%lf", pin, mc_in(p, pin), mc_in(p, -21),
                mc_in(p, -18), mc_in(p, -19), mc_in(p, -22), sqs_now());
    // Hold is tested only when the clock enable is at 0, because otherwise the register could not
    // take the data.
    if (mc_in(p, enable_pin(byte)) == LEVEL_HIGH) return;
    if (!mc_hold(p, clock_pin(byte), pin)) return;
    sim_console("\nToo short hold time");
    p->reg[k] = LEVEL_X;
    if (mc_in(p, output_enable_pin(byte)) == LEVEL_HIGH) return;
    sim_console("\ndooutx");
    p->out[k] = LEVEL_X;
    // An output that was newly scheduled is marked undefined in place. Otherwise X is driven
    // through the peripheral path.
    if (elem_newest(p, k + 1)) elem_drive_undefined(p, k + 1);
    else periph_drive(p, k + 1, LEVEL_X);
}

void evaluate(Element* e) {
    auto* p = static_cast<AmdPort*>(e);
    int pin = sim_run().current_pin;
    int level = mc_in(e, pin);
    for (int byte = 0; byte < 2; ++byte) {
        if (pin == clock_pin(byte)) {
            clock_changed(p, byte, level, elem_previous_pin_level(e, pin));
        } else if (pin == enable_pin(byte) && mc_in(e, clock_pin(byte)) == LEVEL_HIGH) {
            if (mc_hold(e, clock_pin(byte), pin)) {
                std::memset(p->reg + 8 * byte, LEVEL_X, 8);
                recompute(p, byte);
            }
        } else if (pin == output_enable_pin(byte)) {
            recompute(p, byte);
            p->refresh[byte] = 1;
        }
    }
    if (pin >= -16 && pin <= -1) data_changed(p, pin);
    for (int byte = 0; byte < 2; ++byte) {
        if (!p->refresh[byte]) continue;
        for (int k = 8 * byte; k < 8 * byte + 8; ++k) periph_drive(p, k + 1, p->out[k]);
        // The refresh flag stays set while the output enable is not at 1, so an enabled byte is
        // redriven on each later evaluation. A disabled byte is driven to Z once.
        p->refresh[byte] = mc_in(e, output_enable_pin(byte)) != LEVEL_HIGH;
    }
}

void initial_evaluation(Element* e) {
    auto* p = static_cast<AmdPort*>(e);
    std::memset(p->reg, LEVEL_X, sizeof p->reg);
    std::memset(p->out, LEVEL_X, sizeof p->out);
    p->refresh[0] = p->refresh[1] = 1;
}

// Index 0 loads all sixteen bits, 1 the low byte, 2 the high byte; bit i from bit 2i.
int stimuli_set(Element* e, int32_t index, int32_t value) {
    // Any index other than 0 .. 2 is rejected with 0.
    if (index < 0 || index > 2) return 0;
    auto* p = static_cast<AmdPort*>(e);
    int first = index == 2 ? 8 : 0, last = index == 1 ? 8 : 16;
    uint32_t v = static_cast<uint32_t>(value);
    for (int k = first; k < last; ++k) {
        // Each stored bit takes bit 2i of the value. For example, index 1 with value 5 (binary
        // 101) sets bits 0 and 1 of the low byte and clears the rest.
        p->reg[k] = static_cast<uint8_t>(v % 2);
        v >>= 2;
    }
    for (int byte = 0; byte < 2; ++byte) {
        recompute(p, byte);
        p->refresh[byte] = 1;
    }
    return 1;
}

void read_model_parameters(Element* e, int count) {
    // A polarity of 1 means no inversion, and every other value inverts. The lambda stores the
    // result in each element's `invert`.
    int32_t invert = mg_integer(e, "AMDPORT polarity", INT32_MIN, INT32_MAX) == 1 ? 0 : 1;
    mc_share(e, count, [](Element* ic, int32_t v) { static_cast<AmdPort*>(ic)->invert = static_cast<uint8_t>(v); },
             invert);
}

}  // namespace

Element* amdport_new() {
    auto* p = mem_new<AmdPort>();
    if (!p) sim_error_procedure("Not enough memory. Cannot proceed.");
    ic_init_class(p);
    if (p->cls->evaluate != evaluate) {
        p->cls->evaluate = evaluate;
        p->cls->initial_evaluation = initial_evaluation;
        p->cls->read_model_parameters = read_model_parameters;
        p->cls->stimuli_set = stimuli_set;
    }
    // The register is shown uninverted until the model parameters are read.
    p->invert = 0;
    return p;
}
