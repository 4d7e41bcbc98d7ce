// AM2910: the microprogram sequencer.
#include "simulation/simulator/models/am2910.h"

#include "base/mem.h"
#include "simulation/simulator/ic.h"
#include "simulation/simulator/models/model_checks.h"
#include "simulation/simulator/models/peripheral.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_run.h"

namespace {

constexpr int kClock = -1, kCC = -6, kCCEN = -7, kCI = -8, kRLD = -9, kOE = -10;
constexpr int kFull = 13, kPL = 14, kMap = 15, kVect = 16;
constexpr int32_t U = AM2910_UNDEFINED;

// Two values either agree or become AM2910_UNDEFINED: merging 7 with 7 keeps 7, and 7 with 8 gives
// 4096.
int32_t merge(int32_t a, int32_t b) { return a == b ? a : U; }

Am2910State merge(const Am2910State& a, const Am2910State& b) {
    Am2910State m;
    m.upc = merge(a.upc, b.upc);
    m.reg = merge(a.reg, b.reg);
    // The stack depth has its own unknown marker, -1. With it, push and pop change nothing and top
    // gives undefined.
    m.sp = a.sp == b.sp ? a.sp : -1;
    for (int i = 0; i < 5; ++i) m.stack[i] = merge(a.stack[i], b.stack[i]);
    return m;
}

int32_t top(const Am2910State& s) { return s.sp > 0 ? s.stack[s.sp - 1] : U; }

void push(Am2910State& s, int32_t v) {
    if (s.sp < 0) return;
    if (s.sp < 5) s.stack[s.sp++] = v;
    else s.stack[4] = v;   // a full stack overwrites its top word
}

void pop(Am2910State& s) {
    if (s.sp > 0) s.sp -= 1;
}

void decrement(Am2910State& s) {
    // An undefined counter stays undefined, and 0 wraps to 4095, which keeps the 12-bit range.
    if (s.reg < U) s.reg = s.reg == 0 ? 4095 : s.reg - 1;
}

// The instruction with a known test outcome and a known zero test of the counter.
int32_t execute(Am2910State& n, int op, bool pass, bool zero, int32_t d) {
    // upc holds the already incremented address, which CONT and a failed test pass on. Each case
    // edits n in place and returns Y.
    int32_t upc = n.upc;
    switch (op) {
    // JZ empties the stack even when its depth is unknown, because sp is set rather than popped.
    case 0: n.sp = 0; return 0;                                     // JZ
    case 1: if (pass) { push(n, upc); return d; } return upc;       // CJS
    case 2: return d;                                               // JMAP
    case 3: return pass ? d : upc;                                  // CJP
    case 4: push(n, upc); if (pass) n.reg = d; return upc;          // PUSH
    case 5: push(n, upc); return pass ? d : n.reg;                  // JSRP
    case 6: return pass ? d : upc;                                  // CJV
    case 7: return pass ? d : n.reg;                                // JRP
    case 8:                                                         // RFCT
        // RFCT with a nonzero counter repeats from the stack top and counts down. At zero it drops
        // that word and falls through.
        if (!zero) { int32_t y = top(n); decrement(n); return y; }
        pop(n);
        return upc;
    case 9:                                                         // RPCT
        if (!zero) { decrement(n); return d; }
        return upc;
    case 10: if (pass) { int32_t y = top(n); pop(n); return y; } return upc;   // CRTN
    case 11: if (pass) { pop(n); return d; } return upc;            // CJPP
    case 12: n.reg = d; return upc;                                 // LDCT
    case 13: if (pass) { pop(n); return upc; } return top(n);       // LOOP
    case 14: return upc;                                            // CONT
    default: {                                                      // TWB
        int32_t y;
        if (pass) { y = upc; pop(n); }
        else if (!zero) y = top(n);
        else { y = d; pop(n); }
        if (!zero) decrement(n);
        return y;
    }
    }
}

int level_of(Element* e, int pin) { return mc_in(e, pin); }

int32_t data(Element* e) {
    int32_t d = 0;
    for (int b = 0; b < 12; ++b) {
        int l = level_of(e, -(11 + b));
        // Any data bit above LEVEL_HIGH (X or Z) makes the whole word undefined. With D0 high and
        // the others low, the word is 1.
        if (l > LEVEL_HIGH) return U;
        d |= l << b;
    }
    return d;
}

int instruction(Element* e) {
    int op = 0;
    for (int b = 0; b < 4; ++b) {
        int l = level_of(e, -(2 + b));
        if (l > LEVEL_HIGH) return -1;
        op |= l << b;
    }
    return op;
}

int test(Element* e) {
    int ccen = level_of(e, kCCEN), cc = level_of(e, kCC);
    // CCEN high passes whatever CC is, and CC low passes whatever CCEN is. Only CCEN low with CC
    // high fails; every other mix is LEVEL_X.
    if (ccen == LEVEL_HIGH || cc == LEVEL_LOW) return 1;
    if (ccen == LEVEL_LOW && cc == LEVEL_HIGH) return 0;
    return LEVEL_X;
}

Am2910State undefined_state() {
    Am2910State s;
    s.upc = s.reg = U;
    s.sp = -1;
    for (int32_t& w : s.stack) w = U;
    return s;
}

void drive_outputs(Am2910* a) {
    Am2910State next;
    int op = instruction(a);
    // Y is computed from the present state and inputs at every event. The next state computed
    // alongside it is thrown away, since only a clock edge commits one.
    int32_t y = am2910_cycle(a->s, op, test(a), data(a), level_of(a, kCI), level_of(a, kRLD), &next);
    int oe = level_of(a, kOE);
    for (int b = 0; b < 12; ++b) {
        // OE high floats every Y bit. OE in doubt or an undefined Y drives X; otherwise each pin
        // drives bit b of Y.
        int level = oe == LEVEL_HIGH ? LEVEL_Z : (oe == LEVEL_X || y >= U) ? LEVEL_X : (y >> b) & 1;
        periph_drive(a, b + 1, level);
    }
    // FULL goes low only at five words and is X while the depth is unknown.
    periph_drive(a, kFull, a->s.sp < 0 ? LEVEL_X : a->s.sp == 5 ? LEVEL_LOW : LEVEL_HIGH);
    // JMAP enables MAP, CJV enables VECT, and every other known instruction enables PL; all three
    // are X for an undefined instruction.
    periph_drive(a, kPL, op < 0 ? LEVEL_X : (op == 2 || op == 6) ? LEVEL_HIGH : LEVEL_LOW);
    periph_drive(a, kMap, op < 0 ? LEVEL_X : op == 2 ? LEVEL_LOW : LEVEL_HIGH);
    periph_drive(a, kVect, op < 0 ? LEVEL_X : op == 6 ? LEVEL_LOW : LEVEL_HIGH);
}

void evaluate(Element* e) {
    auto* a = static_cast<Am2910*>(e);
    if (sim_run().current_pin == kClock) {
        int level = level_of(e, kClock), previous = elem_previous_pin_level(e, kClock);
        // Only LOW to HIGH is a clean edge. LOW to X and X to HIGH may be edges, and any other
        // change leaves the state untouched.
        bool edge = level == LEVEL_HIGH && previous == LEVEL_LOW;
        bool doubtful = (level == LEVEL_X && previous == LEVEL_LOW) || (level == LEVEL_HIGH && previous == LEVEL_X);
        if (edge || doubtful) {
            Am2910State next;
            am2910_cycle(a->s, instruction(e), test(e), data(e), level_of(e, kCI), level_of(e, kRLD), &next);
            // A clock in doubt may or may not have moved the sequencer on.
            a->s = edge ? next : merge(a->s, next);
        }
    }
    drive_outputs(a);
}

void initial_evaluation(Element* e) { static_cast<Am2910*>(e)->s = undefined_state(); }

}  // namespace

int32_t am2910_cycle(const Am2910State& now, int op, int pass, int32_t d, int ci, int rld, Am2910State* next) {
    int32_t y;
    if (op < 0) {
        *next = undefined_state();
        y = U;
    } else {
        int zero = now.reg >= U ? static_cast<int>(LEVEL_X) : now.reg == 0 ? 1 : 0;
        bool first = true;
        Am2910State result{};
        y = U;
        // Every outcome that the test and the zero test leave open, merged.
        for (int p = 0; p <= 1; ++p) {
            // A known outcome runs one branch and LEVEL_X runs both, so execute runs up to four
            // times. For example, CJP with pass X, upc 10 and d 20 gives Y = merge(10, 20), which
            // is undefined.
            if (pass != LEVEL_X && p != pass) continue;
            for (int z = 0; z <= 1; ++z) {
                if (zero != LEVEL_X && z != zero) continue;
                Am2910State n = now;
                int32_t yy = execute(n, op, p == 1, z == 1, d);
                if (first) {
                    result = n;
                    y = yy;
                    first = false;
                } else {
                    result = merge(result, n);
                    y = merge(y, yy);
                }
            }
        }
        *next = result;
    }
    // RLD low loads D over whatever the instruction left. RLD in doubt keeps the counter only
    // where it already equals D.
    if (rld == LEVEL_LOW) next->reg = d;
    else if (rld != LEVEL_HIGH) next->reg = merge(next->reg, d);
    // The next address wraps at 12 bits: Y 4095 with CI 1 gives 0. An undefined Y or a doubtful CI
    // leaves it undefined.
    if (y >= U || ci > LEVEL_HIGH) next->upc = U;
    else next->upc = (y + ci) % 4096;
    return y;
}

Element* am2910_new() {
    auto* a = mem_new<Am2910>();
    if (!a) sim_error_procedure("Not enough memory. Cannot proceed.");
    ic_init_class(a);
    // The model's slots are written only while the descriptor's evaluate is not yet this model's,
    // so later elements sharing the descriptor skip this. By then ic_init_class has installed the
    // IC defaults.
    if (a->cls->evaluate != evaluate) {
        a->cls->evaluate = evaluate;
        a->cls->initial_evaluation = initial_evaluation;
    }
    a->s = undefined_state();
    return a;
}
