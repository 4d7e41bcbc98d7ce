// Helpers of the peripheral chip models: bytes with undefined bits, the data bus, levels.
#include "simulation/simulator/models/peripheral.h"

#include "simulation/simulator/element.h"
#include "simulation/simulator/ic.h"
#include "simulation/simulator/race.h"
#include "simulation/simulator/signal_process.h"

namespace {

constexpr int kDataBits = 8;

// Only 0 and 1 count as known; Z and X both count as unknown.
bool known(int level) { return level == LEVEL_LOW || level == LEVEL_HIGH; }

}  // namespace

int xbyte_bit(XByte b, int n) {
    // The X mask is tested first, so whatever bits holds under an X is ignored.
    if ((b.x >> n) & 1) return LEVEL_X;
    return (b.bits >> n) & 1;
}

// Both masks are cleared first so an earlier X or 1 never lingers. Example: setting bit 2 to Z on
// {0x04, 0} gives {0, 0x04}.
void xbyte_set_bit(XByte& b, int n, int level) {
    auto mask = static_cast<uint8_t>(1u << n);
    b.bits = static_cast<uint8_t>(b.bits & ~mask);
    b.x = static_cast<uint8_t>(b.x & ~mask);
    if (level == LEVEL_HIGH) {
        b.bits = static_cast<uint8_t>(b.bits | mask);
    } else if (level != LEVEL_LOW) {
        b.x = static_cast<uint8_t>(b.x | mask);
    }
}

// Example: shift 5, width 3 reads bits 7 .. 5; a single X among them gives -1.
int xbyte_field(XByte b, int shift, int width) {
    unsigned mask = (1u << width) - 1u;
    if ((b.x >> shift) & mask) return -1;
    return static_cast<int>((b.bits >> shift) & mask);
}

// Relies on LEVEL_LOW and LEVEL_HIGH being 0 and 1, so 1 - a flips them.
int level_not(int a) { return known(a) ? 1 - a : LEVEL_X; }

int level_and(int a, int b) {
    // A 0 decides the AND even against an X, just as a 1 decides the OR.
    if (a == LEVEL_LOW || b == LEVEL_LOW) return LEVEL_LOW;
    return known(a) && known(b) ? LEVEL_HIGH : LEVEL_X;
}

int level_or(int a, int b) {
    if (a == LEVEL_HIGH || b == LEVEL_HIGH) return LEVEL_HIGH;
    return known(a) && known(b) ? LEVEL_LOW : LEVEL_X;
}

XByte periph_read_data(Element* e) {
    XByte b{0, 0};
    // Data bit n is read from input -(n + 1).
    for (int n = 0; n < kDataBits; ++n) xbyte_set_bit(b, n, elem_pin_level(e, -(n + 1)));
    return b;
}

void periph_drive_data(Element* e, XByte b) {
    for (int n = 0; n < kDataBits; ++n) periph_drive(e, n + 1, xbyte_bit(b, n));
}

void periph_float_data(Element* e) {
    for (int n = 0; n < kDataBits; ++n) periph_drive(e, n + 1, LEVEL_Z);
}

void periph_undefine_data(Element* e) {
    for (int n = 0; n < kDataBits; ++n) elem_drive_undefined(e, n + 1);
}

void periph_drive(Element* e, int pin, int level) {
    SignalProcess* newest = elem_newest(e, pin);
    // Compares with the newest scheduled level rather than the present one, so a repeated drive
    // adds no transition.
    if (newest && sig_level(newest) == level) return;
    e->cls->drive_output(e, pin, level);
}

PeriphChange periph_change(Element* e, int pin) {
    int now = elem_pin_level(e, pin);
    int before = elem_previous_pin_level(e, pin);
    if (now == before) return CHANGE_NONE;
    if (!known(now)) return CHANGE_TO_X;
    if (!known(before)) return CHANGE_FROM_X;
    return now == LEVEL_HIGH ? CHANGE_RISE : CHANGE_FALL;
}

// The descriptor's slots are replaced only when they differ, so every element of the model shares
// them.
void periph_init(Element* e, void (*evaluate)(Element*), void (*initial_evaluation)(Element*)) {
    ic_init_class(e);
    if (e->cls->evaluate != evaluate) {
        e->cls->evaluate = evaluate;
        e->cls->initial_evaluation = initial_evaluation;
    }
    e->race_check = 1;
}
