// I82288: the bus cycle state machine, its timing checks and the operating-mode test.
#include "simulation/simulator/models/busctl82288.h"

#include "simulation/simulator/check.h"
#include "simulation/simulator/race.h"
#include "simulation/simulator/sim_run.h"

namespace {

// Pin numbers follow the header's layout. -5, -6, -7 and -9 are used only for the operating-mode
// test in `evaluate`.
constexpr int kClock = -1;
constexpr int kS0 = -2;
constexpr int kS1 = -3;
constexpr int kMemory = -4;
constexpr int kReady = -8;
constexpr int kEnable3 = -10;
constexpr int kEnable4 = -11;
constexpr int kOutputs = BUSCTL82288_OUTPUTS;

const char* const kUnimplementedMode = "Unimplemented operating mode for BUS CONTROLLER";

// The command strobe of each kind (0: none).
constexpr int kStrobe[6] = {0, 9, 6, 5, 8, 7};

// Through `kStrobe`, kind 3 drives the I/O write strobe (5) and kind 5 the memory write strobe
// (7).
bool is_write(int kind) { return kind == 3 || kind == 5; }

// A failed check or an undefined input: every output X, back to idle.
void reset_machine(Busctl82288* b) {
    for (int pin = 1; pin <= kOutputs; ++pin) periph_drive(b, pin, LEVEL_X);
    b->state = BUS_IDLE;
    b->phase = 1;
}

// Any X on the status inputs, and any combination not listed, gives kind 0. For example, S0 = 1,
// S1 = 0, M = 1 give kind 4, whose strobe is 8 (memory read).
int decode(int s0, int s1, int m) {
    if (s0 == LEVEL_LOW && s1 == LEVEL_LOW && m == LEVEL_LOW) return 1;
    if (s0 == LEVEL_HIGH && s1 == LEVEL_LOW && m == LEVEL_LOW) return 2;
    if (s0 == LEVEL_LOW && s1 == LEVEL_HIGH && m == LEVEL_LOW) return 3;
    if (s0 == LEVEL_HIGH && s1 == LEVEL_LOW && m == LEVEL_HIGH) return 4;
    if (s0 == LEVEL_LOW && s1 == LEVEL_HIGH && m == LEVEL_HIGH) return 5;
    return 0;
}

// The set-up of the status inputs against the clock; true when one failed.
bool status_setup_failed(Busctl82288* b) {
    int failed = 0;
    // The flags are ORed rather than combined with `||`, so all three checks run even after one
    // fails.
    for (int pin : {kS0, kS1, kMemory}) failed |= tim_check_timing(b, pin, kClock, PERIPH_SETUP);
    return failed != 0;
}

void command_phase1(Busctl82288* b, int s0, int s1, int m) {
    if (status_setup_failed(b)) {
        reset_machine(b);
        return;
    }
    b->kind = static_cast<int8_t>(decode(s0, s1, m));
    b->ready_sampled = 0;
    if (b->kind != 0) {
        periph_drive(b, 1, LEVEL_HIGH);
        // Output 2 goes to 1 for I/O cycles (M at 0) and to 0 for memory cycles.
        periph_drive(b, 2, m == LEVEL_LOW ? LEVEL_HIGH : LEVEL_LOW);
    }
    if (is_write(b->kind)) periph_drive(b, 3, LEVEL_HIGH);
    b->phase = 2;
}

void command_phase2(Busctl82288* b) {
    periph_drive(b, 1, LEVEL_LOW);
    // A write asserts its strobe before raising output 4. A read lowers output 4 before its
    // strobe. Kind 0 asserts no strobe.
    if (is_write(b->kind)) {
        periph_drive(b, kStrobe[b->kind], LEVEL_LOW);
        periph_drive(b, 4, LEVEL_HIGH);
    } else if (b->kind != 0) {
        periph_drive(b, 4, LEVEL_LOW);
        periph_drive(b, kStrobe[b->kind], LEVEL_LOW);
    }
    b->state = BUS_END;
    b->phase = 1;
}

void end_phase1(Busctl82288* b, int s0, int s1) {
    // At the end of a cycle both status inputs must be back at 1. Anything else is treated like a
    // failed check.
    if (s0 != LEVEL_HIGH || s1 != LEVEL_HIGH || status_setup_failed(b)) {
        reset_machine(b);
        return;
    }
    periph_drive(b, 2, LEVEL_LOW);
    b->phase = 2;
}

void end_phase2(Busctl82288* b) {
    b->ready_sampled = 1;
    if (tim_check_timing(b, kReady, kClock, PERIPH_SETUP)) {
        reset_machine(b);
        return;
    }
    int ready = elem_pin_level(b, kReady);
    // With READY at 1, the state and phase stay unchanged, so end phase 2 repeats at the next
    // falling edge.
    if (ready == LEVEL_HIGH) return;   // a wait state
    if (ready != LEVEL_LOW) {
        reset_machine(b);
        return;
    }
    // All five strobes return to their inactive 1. Reads and interrupt acknowledge (kinds 1, 2, 4)
    // also lower output 3.
    for (int pin = 5; pin <= kOutputs; ++pin) periph_drive(b, pin, LEVEL_HIGH);
    if (b->kind == 1 || b->kind == 2 || b->kind == 4) periph_drive(b, 3, LEVEL_LOW);
    if (b->kind == 0) {
        for (int pin = 1; pin <= 3; ++pin) periph_drive(b, pin, LEVEL_LOW);
        periph_drive(b, 4, LEVEL_HIGH);
    }
    b->state = BUS_STATUS;
    b->phase = 1;
}

// One step at a falling clock edge. Idle and status hand over to the next state at once.
void step(Busctl82288* b) {
    int s0 = elem_pin_level(b, kS0);
    int s1 = elem_pin_level(b, kS1);
    int m = elem_pin_level(b, kMemory);
    if (b->state == BUS_IDLE) {
        // READY at 0 while idle goes straight to the end state. A status input at 0, with all
        // three known, starts a cycle.
        if (elem_pin_level(b, kReady) == LEVEL_LOW) {
            b->state = BUS_END;
            b->phase = 1;
        } else if ((s0 == LEVEL_LOW || s1 == LEVEL_LOW) && s0 != LEVEL_X && s1 != LEVEL_X && m != LEVEL_X) {
            b->state = BUS_STATUS;
            b->phase = 1;
        } else {
            return;
        }
    }
    if (b->state == BUS_STATUS) {
        // Since S0 and S1 are known at this point, an X on M resets the machine only when both are
        // at 0.
        if (s0 == LEVEL_X || s1 == LEVEL_X || (m == LEVEL_X && s0 != LEVEL_HIGH && s1 != LEVEL_HIGH)) {
            reset_machine(b);
            return;
        }
        if (s0 == LEVEL_LOW || s1 == LEVEL_LOW) {
            b->state = BUS_COMMAND;
            b->phase = 1;
        } else {
            // Both status inputs at 1 mean no new cycle yet. A pending write lowers output 3, and
            // the machine stays in the status state.
            if (is_write(b->kind)) periph_drive(b, 3, LEVEL_LOW);
            return;
        }
    }
    if (b->state == BUS_COMMAND) {
        if (b->phase == 1) {
            command_phase1(b, s0, s1, m);
        } else {
            command_phase2(b);
        }
        return;
    }
    if (b->phase == 1) {
        end_phase1(b, s0, s1);
    } else {
        end_phase2(b);
    }
}

void clock_changed(Busctl82288* b, PeriphChange change) {
    // The clock's pulse width is checked on every edge, but only falling edges advance the
    // machine.
    if (change == CHANGE_TO_X || tim_check_timing(b, kClock, kClock, PERIPH_PULSE)) {
        reset_machine(b);
        return;
    }
    if (change == CHANGE_FALL) step(b);
}

void evaluate(Element* e) {
    auto* b = static_cast<Busctl82288*>(e);
    int pin = sim_run().current_pin;
    PeriphChange change = periph_change(e, pin);
    if (change == CHANGE_NONE) return;
    int level = elem_pin_level(e, pin);
    switch (pin) {
    case kClock:
        clock_changed(b, change);
        break;
    case kS0:
    case kS1:
    case kMemory:
        if (tim_check_timing(e, kClock, pin, PERIPH_HOLD)) reset_machine(b);
        break;
    case kReady:
        // READY is tested for hold only after `end_phase2` has sampled it in this cycle.
        if (b->ready_sampled && tim_check_timing(e, kClock, pin, PERIPH_HOLD)) reset_machine(b);
        break;
    case kEnable3:
    case kEnable4:
        if (change == CHANGE_FALL) periph_drive(e, pin == kEnable3 ? 3 : 4, LEVEL_HIGH);
        break;
    case -5:
    case -7:
        // Pins -5 and -7 must be at 0, and -6 and -9 at 1. Any other level only raises a warning;
        // the machine keeps running.
        if (level != LEVEL_LOW) elem_report_warning(e, kUnimplementedMode);
        break;
    case -6:
    case -9:
        if (level != LEVEL_HIGH) elem_report_warning(e, kUnimplementedMode);
        break;
    default:
        break;
    }
}

void initial_evaluation(Element* e) {
    auto* b = static_cast<Busctl82288*>(e);
    b->kind = 0;
    b->ready_sampled = 0;
    // `reset_machine` drives every output to X and leaves the machine idle in phase 1.
    reset_machine(b);
}

}  // namespace

Element* busctl82288_new() {
    auto* b = periph_new<Busctl82288>(evaluate, initial_evaluation);
    b->state = BUS_IDLE;
    b->phase = 1;
    return b;
}
