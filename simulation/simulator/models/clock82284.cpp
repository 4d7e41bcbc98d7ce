// 82284: clock outputs from the clock source, reset release and ready at the clock phase.
#include "simulation/simulator/models/clock82284.h"

#include "simulation/simulator/check.h"
#include "simulation/simulator/race.h"
#include "simulation/simulator/sim_run.h"

namespace {

constexpr int kResetIn = -1;
constexpr int kSource = -4;
constexpr int kReady1 = -8;
constexpr int kReady2 = -9;
constexpr int kEnable1 = -10;
constexpr int kEnable2 = -11;
constexpr int kPhase = -12;
constexpr int kQualifier = -13;
constexpr int kResetOut = 1;
constexpr int kClock = 2;
constexpr int kReadyOut = 3;
constexpr int kHalf = 4;

// A source going to X makes the clock X but leaves the half-frequency clock alone.
void source_changed(Clock82284* c, PeriphChange change) {
    if (change == CHANGE_TO_X) {
        periph_drive(c, kClock, LEVEL_X);
        return;
    }
    if (change == CHANGE_FROM_X) {
        // No known edge: the clock follows, the half-frequency clock may have toggled.
        periph_drive(c, kClock, level_not(elem_pin_level(c, kSource)));
        c->half = LEVEL_X;
        periph_drive(c, kHalf, LEVEL_X);
        return;
    }
    int violated = tim_check_timing(c, kSource, kSource, PERIPH_PULSE);
    if (change == CHANGE_FALL) {
        // A pulse-width failure makes the clock X.
        periph_drive(c, kClock, violated ? LEVEL_X : LEVEL_HIGH);
        return;
    }
    periph_drive(c, kClock, violated ? LEVEL_X : LEVEL_LOW);
    // The half-frequency clock still toggles after a pulse-width failure. From X it goes to 0,
    // because the test compares against LEVEL_LOW.
    c->half = c->half == LEVEL_LOW ? LEVEL_HIGH : LEVEL_LOW;
    periph_drive(c, kHalf, c->half);
}

// A falling edge of the clock phase: reset and ready logic.
void phase_falling(Clock82284* c) {
    // The set-up checks only report. Their results change no output.
    for (int pin : {kEnable1, kEnable2, kReady1, kReady2, kResetIn}) tim_check_timing(c, pin, kPhase, PERIPH_SETUP);
    if (elem_pin_level(c, kResetIn) == LEVEL_LOW) {
        periph_drive(c, kResetOut, LEVEL_HIGH);
        // The ready output is pulled low only when reset was already seen at the previous phase,
        // so a single phase of reset does not drop ready.
        if (c->release == CLOCK_IN_RESET) periph_drive(c, kReadyOut, LEVEL_LOW);
        c->release = CLOCK_IN_RESET;
        return;
    }
    int ready1 = elem_pin_level(c, kReady1);
    int ready2 = elem_pin_level(c, kReady2);
    int qualifier = elem_pin_level(c, kQualifier);
    bool enabled = elem_pin_level(c, kEnable1) == LEVEL_LOW && elem_pin_level(c, kEnable2) == LEVEL_LOW;
    // Ready goes to 1 when either ready input is 1 with the qualifier at 1, or when both enables
    // are at 0. Otherwise, with the qualifier at 1, it follows ready input 2.
    if (((ready1 == LEVEL_HIGH || ready2 == LEVEL_HIGH) && qualifier == LEVEL_HIGH) || enabled) {
        periph_drive(c, kReadyOut, LEVEL_HIGH);
    } else if (qualifier == LEVEL_HIGH) {
        periph_drive(c, kReadyOut, ready2);
    }
    // After reset is released, the first phase sets the counter to 1, the second drops the reset
    // output, and the third raises ready. A counter still at CLOCK_NO_RESET_YET does nothing.
    switch (c->release) {
    case CLOCK_IN_RESET:
        c->release = 1;
        break;
    case 1:
        periph_drive(c, kResetOut, LEVEL_LOW);
        c->release = 2;
        break;
    case 2:
        periph_drive(c, kReadyOut, LEVEL_HIGH);
        c->release = CLOCK_RELEASED_3;
        break;
    default:
        break;
    }
}

void evaluate(Element* e) {
    auto* c = static_cast<Clock82284*>(e);
    int pin = sim_run().current_pin;
    PeriphChange change = periph_change(e, pin);
    if (change == CHANGE_NONE) return;
    switch (pin) {
    case kSource:
        source_changed(c, change);
        break;
    case kResetIn:
    case kReady1:
    case kReady2:
        // The reset and ready inputs are checked for pulse width against themselves.
        tim_check_timing(e, pin, pin, PERIPH_PULSE);
        break;
    case kEnable1:
    case kEnable2:
        // The enables are tested for hold against the phase.
        tim_check_timing(e, kPhase, pin, PERIPH_HOLD);
        break;
    case kPhase:
        if (change == CHANGE_FALL) phase_falling(c);
        break;
    default:
        break;
    }
}

void initial_evaluation(Element* e) {
    auto* c = static_cast<Clock82284*>(e);
    c->half = LEVEL_X;
    c->release = CLOCK_NO_RESET_YET;
}

}  // namespace

Element* clock82284_new() {
    auto* c = periph_new<Clock82284>(evaluate, initial_evaluation);
    // These values match `initial_evaluation`, so the element is consistent before the first
    // evaluation.
    c->half = LEVEL_X;
    c->release = CLOCK_NO_RESET_YET;
    return c;
}
