// AM29520: the multilevel pipeline register.
#include "simulation/simulator/models/am29520.h"

#include <cstring>

#include "base/mem.h"
#include "simulation/simulator/ic.h"
#include "simulation/simulator/models/model_checks.h"
#include "simulation/simulator/models/peripheral.h"
#include "simulation/simulator/models/model_group.h"
#include "simulation/simulator/race.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_run.h"

namespace {

// Data inputs D0 .. D7 are pins -1 .. -8, and outputs 1 .. 8 carry the selected register.
constexpr int kClock = -9, kI0 = -10, kI1 = -11, kS0 = -12, kS1 = -13, kEnable = -14;

int decode(Element* e) {
    int i0 = mc_in(e, kI0), i1 = mc_in(e, kI1);
    if (i0 > LEVEL_HIGH || i1 > LEVEL_HIGH) return -1;
    // The two instruction pins form code 0 .. 3, so I1 high with I0 low gives 2. Either pin in
    // doubt gives -1.
    return 2 * i1 + i0;
}

void mark_register(Am29520* a, int number) { std::memset(a->reg[number - 1], LEVEL_X, 8); }

// X into what an instruction of that code would load.
void mark(Am29520* a, int code) {
    // Marks X what each code loads: -1 or 0 marks all four registers, 1 marks register 3 (plus 4
    // unless overwrite), and 2 marks register 1 (plus 2 unless overwrite). Code 3 marks nothing
    // but still sets violated.
    if (code == -1 || code == 0) {
        for (int r = 1; r <= 4; ++r) mark_register(a, r);
    } else if (code == 1) {
        mark_register(a, 3);
        if (!a->overwrite) mark_register(a, 4);
    } else if (code == 2) {
        mark_register(a, 1);
        if (!a->overwrite) mark_register(a, 2);
    }
    a->violated = 1;
}

// Register `number` takes the data inputs, each bit X when its set-up fails.
void load(Am29520* a, int number) {
    for (int b = 0; b < 8; ++b) {
        int level = mc_in(a, -(b + 1));
        // A failed set-up of a data pin against the clock makes that bit X and flags the event,
        // which output_stage reads.
        if (mc_setup(a, -(b + 1), kClock)) {
            level = LEVEL_X;
            a->violated = 1;
        }
        a->reg[number - 1][b] = static_cast<uint8_t>(level);
    }
}

void move(Am29520* a, int to, int from) { std::memcpy(a->reg[to - 1], a->reg[from - 1], 8); }

// A failed instruction check: what the instruction in doubt would load becomes X.
void instruction_fault(Am29520* a) {
    // The count restarts at each rising edge. On a first fault where one of the two codes is hold
    // (3), only what the other code loads is lost; a further fault, or two loading codes, marks
    // every register.
    a->instruction_faults += 1;
    if (a->instruction_faults > 1) mark(a, -1);
    else if (a->code == 3) mark(a, a->previous);
    else if (a->previous == 3) mark(a, a->code);
    else mark(a, -1);
}

void rising_edge(Am29520* a) {
    int code = a->code;
    a->instruction_faults = 0;
    switch (code) {
    case 0:
        // The moves run from register 4 down, so each word is copied before it is replaced.
        move(a, 4, 3);
        move(a, 3, 2);
        move(a, 2, 1);
        load(a, 1);
        break;
    case 1:
        if (!a->overwrite) move(a, 4, 3);
        load(a, 3);
        break;
    case 2:
        if (!a->overwrite) move(a, 2, 1);
        load(a, 1);
        break;
    case 3:
        break;
    default:
        mark(a, -1);
        // Violated is cleared after the marking, so the all-X registers are driven through
        // periph_drive rather than as undefined.
        a->violated = 0;
        break;
    }
    if (code != -1) {
        // Outside hold, a clock width violation marks what this code loaded; otherwise the
        // instruction pins' set-up is checked.
        if (code != 3 && mc_width(a, kClock)) {
            mark(a, code);
        } else {
            if (mc_setup(a, kI0, kClock)) instruction_fault(a);
            if (mc_setup(a, kI1, kClock)) instruction_fault(a);
        }
    }
    // clocked keeps the code of the last edge for the later hold and width checks.
    a->clocked = static_cast<int8_t>(code);
}

void clock_changed(Am29520* a, int level, int previous) {
    if (level == LEVEL_X) {
        a->clocked = a->code;
        // A clock going to X may or may not have loaded, so what the current code would load is
        // marked; -1 counts as below 3.
        if (a->code < 3) mark(a, a->code);
        a->violated = 0;
        mc_timed_warning(a, "\n** WARNING **  CLOCK input to undefined at time=%13.1f");
    } else if (level == LEVEL_HIGH && previous == LEVEL_LOW) {
        rising_edge(a);
    } else if (level == LEVEL_HIGH) {
        // X to HIGH is a doubtful edge, handled the same way.
        if (a->code < 3) mark(a, a->code);
        a->violated = 0;
    } else if (previous == LEVEL_HIGH && a->clocked < 3 && mc_width(a, kClock)) {
        mark(a, a->clocked);
    }
}

void instruction_changed(Am29520* a, int pin) {
    a->previous = a->code;
    a->code = static_cast<int8_t>(decode(a));
    if (mc_in(a, kClock) == LEVEL_X) {
        mark(a, a->code == 3 ? a->previous : a->code);
        a->violated = 0;
    }
    // An instruction change too soon after the edge leaves that edge's load in doubt between the
    // old code and the new one.
    if (mc_hold(a, kClock, pin)) {
        if (a->code == 3) mark(a, a->clocked);
        else if (a->clocked == 3) mark(a, a->code);
        else mark(a, -1);
    }
}

void data_changed(Am29520* a, int pin) {
    // Bit b = -pin - 1 (pin -1 is bit 0) turns X in each register that the last edge's code loaded
    // from the data inputs.
    if (a->clocked >= 3 || !mc_hold(a, kClock, pin)) return;
    int b = -pin - 1;
    if (a->clocked == -1 || a->clocked == 0 || a->clocked == 2) a->reg[0][b] = LEVEL_X;
    if (a->clocked == -1 || a->clocked == 1) a->reg[2][b] = LEVEL_X;
    a->violated = 1;
}

void output_stage(Am29520* a) {
    int enable = mc_in(a, kEnable);
    int s0 = mc_in(a, kS0), s1 = mc_in(a, kS1);
    for (int b = 0; b < 8; ++b) {
        int level;
        if (enable == LEVEL_HIGH) level = LEVEL_Z;
        else if (enable == LEVEL_X || s0 > LEVEL_HIGH || s1 > LEVEL_HIGH) level = LEVEL_X;
        else level = a->reg[3 - (2 * s1 + s0)][b];
        // An X with outputs enabled, caused by a violation in this event, goes through
        // elem_drive_undefined; every other level goes through periph_drive.
        if (level == LEVEL_X && a->violated && enable == LEVEL_LOW) elem_drive_undefined(a, b + 1);
        else periph_drive(a, b + 1, level);
    }
}

void evaluate(Element* e) {
    auto* a = static_cast<Am29520*>(e);
    int pin = sim_run().current_pin;
    // violated reports only what this event found, and output_stage reads it last.
    a->violated = 0;
    if (pin == kClock) clock_changed(a, mc_in(e, pin), elem_previous_pin_level(e, pin));
    else if (pin == kI0 || pin == kI1) instruction_changed(a, pin);
    else if (pin >= -8 && pin <= -1) data_changed(a, pin);
    output_stage(a);
}

void initial_evaluation(Element* e) {
    auto* a = static_cast<Am29520*>(e);
    std::memset(a->reg, LEVEL_X, sizeof a->reg);
    a->code = a->previous = a->clocked = -1;
}

int stimuli_set(Element* e, int32_t number, int32_t value) {
    // Only registers 1 .. 4 can be set; any other number returns 0.
    if (number < 1 || number > 4) return 0;
    auto* a = static_cast<Am29520*>(e);
    uint32_t v = static_cast<uint32_t>(value);
    for (int b = 0; b < 8; ++b) {
        a->reg[number - 1][b] = static_cast<uint8_t>(v % 2);
        v >>= 2;
    }
    return 1;
}

void read_model_parameters(Element* e, int count) {
    // A parameter value of 1 selects overwrite and any other value none; the result goes to
    // mc_share with count and is stored through the lambda.
    int32_t overwrite = mg_integer(e, "AM29520 variant", INT32_MIN, INT32_MAX) == 1 ? 1 : 0;
    mc_share(e, count,
             [](Element* ic, int32_t v) { static_cast<Am29520*>(ic)->overwrite = static_cast<uint8_t>(v); },
             overwrite);
}

}  // namespace

Element* am29520_new() {
    auto* a = mem_new<Am29520>();
    if (!a) sim_error_procedure("Not enough memory. Cannot proceed.");
    ic_init_class(a);
    if (a->cls->evaluate != evaluate) {
        a->cls->evaluate = evaluate;
        a->cls->initial_evaluation = initial_evaluation;
        a->cls->read_model_parameters = read_model_parameters;
        a->cls->stimuli_set = stimuli_set;
    }
    a->overwrite = 0;
    // -1 means nothing has been decoded or clocked yet.
    a->code = a->previous = a->clocked = -1;
    return a;
}
