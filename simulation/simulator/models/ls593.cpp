// LS593: the eight-bit counter with its input register, clear, load, enables and checks.
#include "simulation/simulator/models/ls593.h"

#include <cstring>

#include "base/mem.h"
#include "simulation/simulator/check.h"
#include "simulation/simulator/ic.h"
#include "simulation/simulator/race.h"
#include "simulation/simulator/signal_process.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_run.h"

namespace {

constexpr uint8_t X = LEVEL_X;
// Pins -1 .. -8 are the data inputs of the register. The control pins follow them, so a pin number
// alone tells which branch below handles the change.
constexpr int LOAD = -9, CLEAR = -10, CLOCK = -11, ENABLE_LOW = -12, ENABLE_HIGH = -13, REG_CLOCK = -14,
              REG_ENABLE = -15;

const char* const kSetUp = "Set-up time violation";
const char* const kHold = "Hold time violation";
const char* const kPulse = "Pulse width violation";

// Only a clean 0-to-1 transition is an edge. X to 1 or Z to 1 neither clocks the register or
// counter nor ends a clear or load pulse.
bool rising(Element* e, int pin) { return elem_pin_level(e, pin) == LEVEL_HIGH && elem_previous_pin_level(e, pin) == LEVEL_LOW; }


// Where a condition is X, a bit keeps its value only when both outcomes agree.
void merge_uncertain(uint8_t* bits, const uint8_t* other) {
    // Example: bits {1,0,X} merged with other {1,1,X} give {1,X,X}.
    for (int i = 0; i < 8; ++i) {
        if (bits[i] != other[i]) bits[i] = X;
    }
}

// Runs once for each input change, on sim_run().current_pin. next starts as the present count, so
// a branch that does nothing keeps the count. violated collects the bits that are forced to X just
// before the outputs are driven.
void evaluate(Element* e) {
    auto* c = static_cast<Ls593*>(e);
    const int pin = sim_run().current_pin;
    uint8_t violated[8] = {};
    uint8_t next[8];
    std::memcpy(next, c->count, sizeof next);

    // The input register.
    if (pin == REG_CLOCK && rising(e, REG_CLOCK)) {
        // The register enable is active low, so only a high enable blocks the load. With X the new
        // data is merged with the old register: bits on which both agree stay.
        int enable = elem_pin_level(e, REG_ENABLE);
        if (enable != LEVEL_HIGH) {
            uint8_t taken[8];
            for (int i = 0; i < 8; ++i) taken[i] = static_cast<uint8_t>(elem_pin_level(e, -(i + 1)));
            if (enable == X) merge_uncertain(taken, c->reg);
            std::memcpy(c->reg, taken, sizeof taken);
        }
        // The set-up checks run after the load. A late enable makes all eight register bits X,
        // while a late data pin makes only its own bit X.
        bool enable_late = tim_check_timing(e, REG_ENABLE, REG_CLOCK, kSetUp) != 0;
        for (int i = 0; i < 8; ++i) {
            if (enable_late || tim_check_timing(e, -(i + 1), REG_CLOCK, kSetUp)) c->reg[i] = X;
        }
    } else if (pin >= -8 && pin <= -1) {
        // A data pin -n changing too soon after the register clock makes register bit n (index n -
        // 1) X.
        if (tim_check_timing(e, REG_CLOCK, pin, kHold)) c->reg[-pin - 1] = X;
    } else if (pin == REG_ENABLE) {
        // An enable change within the hold time makes the whole register X.
        if (tim_check_timing(e, REG_CLOCK, pin, kHold)) std::memset(c->reg, X, sizeof c->reg);
    }

    // Clear, then load, then count.
    int clear = elem_pin_level(e, CLEAR);
    int load = elem_pin_level(e, LOAD);
    // The counter is taken when clear or load falls. When the pulse ends too short (below), a bit
    // counts as disturbed only where it had not already reached the cleared or loaded value.
    if (pin == CLEAR && clear == LEVEL_LOW) std::memcpy(c->at_clear, c->count, sizeof next);
    if (pin == LOAD && load == LEVEL_LOW) std::memcpy(c->at_load, c->count, sizeof next);
    // Clear comes before load and load before counting. With clear X, bits already 0 stay 0 and
    // the others become X.
    if (clear != LEVEL_HIGH) {
        uint8_t zero[8] = {};
        if (clear == X) merge_uncertain(zero, next);
        std::memcpy(next, zero, sizeof next);
    } else if (load != LEVEL_HIGH) {
        uint8_t loaded[8];
        std::memcpy(loaded, c->reg, sizeof loaded);
        if (load == X) merge_uncertain(loaded, next);
        std::memcpy(next, loaded, sizeof next);
    } else if (pin == CLOCK && rising(e, CLOCK)) {
        int low = elem_pin_level(e, ENABLE_LOW), high = elem_pin_level(e, ENABLE_HIGH);
        int enabled = LEVEL_LOW;
        // The counter is enabled when either enable is active. Example: low = 1 with high = X
        // gives X, and low = X with high = 0 gives X.
        if (low == LEVEL_LOW || high == LEVEL_HIGH) enabled = LEVEL_HIGH;
        else if (low == X || high == X) enabled = X;
        if (enabled != LEVEL_LOW) {
            uint8_t counted[8];
            ls593_increment(next, counted);
            if (enabled == X) merge_uncertain(counted, next);
            std::memcpy(next, counted, sizeof next);
        }
        // Any set-up violation against the counter clock makes all eight bits X, not only the bits
        // that changed.
        for (int p : {ENABLE_LOW, ENABLE_HIGH, CLEAR, LOAD, REG_CLOCK}) {
            if (tim_check_timing(e, p, CLOCK, kSetUp)) std::memset(violated, 1, sizeof violated);
        }
    } else if (pin == CLOCK && elem_pin_level(e, CLOCK) == X) {
        uint8_t counted[8];
        ls593_increment(next, counted);
        merge_uncertain(next, counted);
    }
    // Pulse-width check when clear ends.
    if (pin == CLEAR && rising(e, CLEAR) && tim_check_timing(e, CLEAR, CLEAR, kPulse)) {
        for (int i = 0; i < 8; ++i) {
            if (c->at_clear[i] != LEVEL_LOW) violated[i] = 1;
        }
    }
    // The same check when load ends, against the register's contents.
    if (pin == LOAD && rising(e, LOAD) && tim_check_timing(e, LOAD, LOAD, kPulse)) {
        for (int i = 0; i < 8; ++i) {
            if (c->at_load[i] != c->reg[i]) violated[i] = 1;
        }
    }

    for (int i = 0; i < 8; ++i) {
        if (violated[i]) next[i] = X;
        c->count[i] = next[i];
        SignalProcess* newest = elem_newest(e, i + 1);
        // A violated bit whose output already has a pending non-X transition is driven undefined.
        // Otherwise a bit is driven only when it differs from the output's present level, Z
        // included.
        if (violated[i] && newest && tim_is_pending(newest) && sig_level(newest) != X) {
            elem_drive_undefined(e, i + 1);
        } else if (elem_pin_level_with_z(e, i + 1) != next[i]) {
            e->cls->drive_output(e, i + 1, next[i]);
        }
    }
}

void initial_evaluation(Element* e) {
    auto* c = static_cast<Ls593*>(e);
    // Every store starts unknown, so the outputs show X until a clear, load or stimulus sets them.
    for (uint8_t* bits : {c->reg, c->count, c->at_clear, c->at_load}) std::memset(bits, X, 8);
}

int stimuli_set(Element* e, int32_t selector, int32_t value) {
    auto* c = static_cast<Ls593*>(e);
    // Selectors 0 .. 3 pick reg, count, at_clear and at_load. Any other selector returns 0 and
    // changes nothing.
    uint8_t* const targets[4] = {c->reg, c->count, c->at_clear, c->at_load};
    if (selector < 0 || selector > 3) return 0;
    // Value bit i sets index i, bit 1 first. Example: 5 sets indices 0 and 2 to 1 and the rest to
    // 0.
    for (int i = 0; i < 8; ++i) targets[selector][i] = static_cast<uint8_t>((static_cast<uint32_t>(value) >> i) & 1u);
    return 1;
}

}  // namespace

void ls593_increment(const uint8_t* from, uint8_t* to) {
    // Ripple carry starting at 1. A known 0 bit stops the carry even when the carry into it is X.
    // Example: {X,0,1,...} gives {X,X,1,...}, because the carry out of bit 2 is 0.
    uint8_t carry = LEVEL_HIGH;
    for (int i = 0; i < 8; ++i) {
        uint8_t b = from[i];
        if (b == X || carry == X) to[i] = X;
        else to[i] = static_cast<uint8_t>(b ^ carry);
        if (carry == LEVEL_LOW || b == LEVEL_LOW) carry = LEVEL_LOW;
        else if (b == X || carry == X) carry = X;
    }
}

Element* ls593_new() {
    auto* c = mem_new<Ls593>();
    if (!c) sim_error_procedure("Not enough memory. Cannot proceed.");
    ic_init_class(c);
    // The hooks live on the class that ic_init_class sets up. Comparing evaluate makes them be
    // installed once and left alone on later constructions.
    if (c->cls->evaluate != evaluate) {
        c->cls->evaluate = evaluate;
        c->cls->initial_evaluation = initial_evaluation;
        c->cls->stimuli_set = stimuli_set;
    }
    c->race_check = 1;
    initial_evaluation(c);
    return c;
}
