// AM2910: a microprogram sequencer of the Am2910 kind. Pins: -1 clock (rising edge),
// -2 .. -5 I0 .. I3 (I0 least significant), -6 CC (condition, 0 = pass), -7 CCEN (condition
// enable, 0 = test CC), -8 CI (carry into the incrementer), -9 RLD (0: the register/counter
// loads D at the clock), -10 OE (0: Y driven), -11 .. -22 D0 .. D11; outputs 1 .. 12 Y0 ..
// Y11, 13 FULL (0 when five words are on the stack), 14 PL, 15 MAP, 16 VECT (each 0 when its
// source is selected). No model group.
//
// The sixteen instructions are those of the part's data sheet (0 JZ, 1 CJS, 2 JMAP, 3 CJP,
// 4 PUSH, 5 JSRP, 6 CJV, 7 JRP, 8 RFCT, 9 RPCT, 10 CRTN, 11 CJPP, 12 LDCT, 13 LOOP, 14 CONT,
// 15 TWB); the test passes when CCEN is 1 or CC is 0. A 12-bit value that depends on an
// input at X is undefined: held as AM2910_UNDEFINED and driven as X. Where a test or the
// counter's zero test is in doubt, both outcomes are followed and every value they disagree
// on becomes undefined.
#pragma once

#include <cstdint>

#include "simulation/simulator/element.h"

constexpr int32_t AM2910_UNDEFINED = 4096;

struct Am2910State {
    int32_t upc;                // microprogram counter
    int32_t reg;                // register/counter
    int32_t sp;                 // words on the stack, 0 .. 5; -1 when unknown
    int32_t stack[5];
};

struct Am2910 : Element {
    Am2910State s;
};

// The constructor of the model factory. Fatal when memory is exhausted.
Element* am2910_new();

// One cycle: the Y that instruction `op` (0 .. 15, -1 undefined) selects with the test
// outcome `pass` (0, 1, or LEVEL_X), the data d and the state `now`, and into `next` the
// state the clock edge leaves (the counter's increment, with carry ci, included; ci and
// rld 0, 1 or LEVEL_X).
int32_t am2910_cycle(const Am2910State& now, int op, int pass, int32_t d, int ci, int rld, Am2910State* next);
