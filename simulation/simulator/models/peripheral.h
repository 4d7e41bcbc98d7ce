// Helpers shared by the peripheral chip models (8251A, 8254, 82284, I8259A, I82288):
// register bytes whose bits may be undefined, the eight-bit data bus read from the data
// inputs and driven on the data outputs, three-valued logic on levels, the change at the
// pin being evaluated, and the titles of their timing-check reports.
#pragma once

#include <cstdint>

#include "base/mem.h"
#include "simulation/simulator/sim_error.h"

struct Element;

// An 8-bit register whose bits may be undefined: a bit set in x is X whatever bits holds
// there.
struct XByte {
    uint8_t bits;
    uint8_t x;
};
constexpr XByte XBYTE_UNDEFINED{0, 0xFF};
// A byte of defined bits.
constexpr XByte xbyte_of(uint8_t value) { return XByte{value, 0}; }

// Level of bit n (0 .. 7): LEVEL_LOW, LEVEL_HIGH or LEVEL_X.
int xbyte_bit(XByte b, int n);
// Sets bit n to a level; any level but 0 and 1 makes the bit X.
void xbyte_set_bit(XByte& b, int n, int level);
// The value of `width` bits from bit `shift` up; -1 when one of them is X.
int xbyte_field(XByte b, int shift, int width);

// Three-valued logic on levels: 0 and 1 are themselves, every other level counts as X and
// the result is 0, 1 or X.
int level_not(int a);
int level_and(int a, int b);
int level_or(int a, int b);

// The data inputs -1 .. -8 (D0 .. D7) as a byte; an input at X or Z gives an X bit.
XByte periph_read_data(Element* e);
// Drives the data outputs 1 .. 8 (D0 .. D7) with the bits of a byte.
void periph_drive_data(Element* e, XByte b);
// Drives the data outputs 1 .. 8 to Z (the chip lets go of the bus).
void periph_float_data(Element* e);
// Drives the data outputs 1 .. 8 to X at once (elem_drive_undefined), for a bus access
// whose control pin is undefined.
void periph_undefine_data(Element* e);
// Drives output `pin` to `level` through the element's drive_output slot; nothing is
// scheduled when the output's newest level is already `level`.
void periph_drive(Element* e, int pin, int level);

// The change at an input pin, from the level of its signal process before the newest to
// the newest.
enum PeriphChange : uint8_t {
    CHANGE_NONE = 0,    // the same level as before
    CHANGE_RISE = 1,    // 0 to 1
    CHANGE_FALL = 2,    // 1 to 0
    CHANGE_TO_X = 3,    // to X from 0 or 1
    CHANGE_FROM_X = 4,  // from X to 0 or 1: no edge, since the level before was unknown
};
PeriphChange periph_change(Element* e, int pin);

// Sets up a new element of the model being built as an IC with the model's own
// evaluate and initial evaluation (installed once per descriptor) and race checks on.
void periph_init(Element* e, void (*evaluate)(Element*), void (*initial_evaluation)(Element*));

// A new record of a peripheral model, set up by periph_init. Fatal when memory is
// exhausted.
template <class T>
T* periph_new(void (*evaluate)(Element*), void (*initial_evaluation)(Element*)) {
    T* record = mem_new<T>();
    if (!record) sim_error_procedure("Not enough memory. Cannot proceed.");
    periph_init(record, evaluate, initial_evaluation);
    return record;
}

// Titles of the timing-check reports of the peripheral chips.
inline constexpr const char* PERIPH_SETUP = "Set-up time violation";
inline constexpr const char* PERIPH_HOLD = "Hold time violation";
inline constexpr const char* PERIPH_PULSE = "Pulse width violation";
