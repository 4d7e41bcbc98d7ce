// 8254: control words, counts and reads through the data bus, mode-0 counting, OUT pins.
#include "simulation/simulator/models/timer8254.h"

#include "simulation/simulator/check.h"
#include "simulation/simulator/race.h"
#include "simulation/simulator/sim_run.h"

namespace {

constexpr int kRead = -15;
constexpr int kWrite = -16;
constexpr int kA0 = -17;
constexpr int kA1 = -18;
constexpr int kSelect = -19;
constexpr int kControlAddress = 3;
constexpr int kReadBackSelect = 3;

int clock_pin(int c) { return -9 - c; }
int gate_pin(int c) { return -12 - c; }
int out_pin(int c) { return 9 + c; }

// The count less one: in binary, or digit by digit in BCD. The count is above 0.
int32_t count_down(int32_t count, bool bcd) {
    if (!bcd) return count - 1;
    int32_t result = 0;
    bool borrow = true;
    for (int shift = 0; shift < 16; shift += 4) {
        int digit = (count >> shift) & 0xF;
        if (borrow) {
            borrow = digit == 0;
            digit = borrow ? 9 : digit - 1;
        }
        result |= digit << shift;
    }
    return result;
}

void count_bytes(int32_t count, XByte* low, XByte* high) {
    if (count < 0) {
        *low = XBYTE_UNDEFINED;
        *high = XBYTE_UNDEFINED;
        return;
    }
    *low = xbyte_of(static_cast<uint8_t>(count & 0xFF));
    *high = xbyte_of(static_cast<uint8_t>((count >> 8) & 0xFF));
}

void clear_counter(Timer8254Counter& k) {
    k = Timer8254Counter{};
    k.mode = TIMER_MODE_NONE;
    k.rw = TIMER_RW_UNDEFINED;
    k.control = XBYTE_UNDEFINED;
    count_bytes(0, &k.latch_low, &k.latch_high);
}

void reset_state(Timer8254* t) {
    for (Timer8254Counter& k : t->counters) clear_counter(k);
    t->write_address = TIMER_NO_WRITE;
    t->undefined_outs = 0;
}

// A write that may have reached the counter with anything: everything it keeps becomes
// undefined, and its OUT pin goes to X at the end of the write.
void make_undefined(Timer8254* t, int c) {
    Timer8254Counter& k = t->counters[c];
    k.count = -1;
    k.mode = TIMER_MODE_UNDEFINED;
    k.rw = TIMER_RW_UNDEFINED;
    k.bcd = 0;
    k.loaded = 1;
    k.write_msb = 0;
    k.read_msb = 0;
    k.control = XBYTE_UNDEFINED;
    if (!k.latch_held) count_bytes(-1, &k.latch_low, &k.latch_high);
    t->undefined_outs = static_cast<uint8_t>(t->undefined_outs | (1u << c));
}

void make_all_undefined(Timer8254* t) {
    for (int c = 0; c < TIMER8254_COUNTERS; ++c) make_undefined(t, c);
}

int address(Timer8254* t) {
    int a0 = elem_pin_level(t, kA0);
    int a1 = elem_pin_level(t, kA1);
    if (a0 > LEVEL_HIGH || a1 > LEVEL_HIGH) return TIMER_ADDRESS_X;
    return a1 * 2 + a0;
}

// ---- Writes ------------------------------------------------------------------------------

void load_count(Timer8254Counter& k, XByte d) {
    int32_t byte = d.x ? -1 : d.bits;
    switch (k.rw) {
    case TIMER_RW_LSB:
        k.count = byte;
        k.loaded = 1;
        break;
    case TIMER_RW_MSB:
        k.count = byte < 0 ? -1 : byte << 8;
        k.loaded = 1;
        break;
    case TIMER_RW_BOTH:
        if (!k.write_msb) {
            // Counting waits for the second byte.
            k.low_written = d;
            k.write_msb = 1;
            k.loaded = 0;
        } else {
            k.count = (byte < 0 || k.low_written.x) ? -1 : byte << 8 | k.low_written.bits;
            k.write_msb = 0;
            k.loaded = 1;
        }
        break;
    default:
        // No byte order is known: whatever was meant, the count is unknown.
        k.count = -1;
        k.loaded = 1;
        break;
    }
}

void latch_count(Timer8254Counter& k) {
    if (k.latch_held) return;
    count_bytes(k.count, &k.latch_low, &k.latch_high);
    k.latch_held = 1;
}

void latch_status(Timer8254* t, int c) {
    Timer8254Counter& k = t->counters[c];
    if (k.status_held) return;
    XByte s = k.control;
    s.bits &= 0x3F;
    s.x &= 0x3F;
    int out = elem_pin_level_with_z(t, out_pin(c));
    xbyte_set_bit(s, 7, out);
    int null_count = k.mode == TIMER_MODE_UNDEFINED ? LEVEL_X : k.loaded ? LEVEL_LOW : LEVEL_HIGH;
    xbyte_set_bit(s, 6, null_count);
    k.status = s;
    k.status_held = 1;
}

// The read-back command: D5 low latches the counts, D4 low the status bytes, of the
// counters whose bits D1 .. D3 are set. A bit at X latches undefined values.
void read_back(Timer8254* t, XByte d) {
    int count_latch = level_not(xbyte_bit(d, 5));
    int status_latch = level_not(xbyte_bit(d, 4));
    for (int c = 0; c < TIMER8254_COUNTERS; ++c) {
        Timer8254Counter& k = t->counters[c];
        int selected = xbyte_bit(d, 1 + c);
        int count_now = level_and(selected, count_latch);
        if (count_now == LEVEL_HIGH) {
            latch_count(k);
        } else if (count_now == LEVEL_X) {
            k.latch_low = XBYTE_UNDEFINED;
            k.latch_high = XBYTE_UNDEFINED;
            k.latch_held = 1;
        }
        int status_now = level_and(selected, status_latch);
        if (status_now == LEVEL_HIGH) {
            latch_status(t, c);
        } else if (status_now == LEVEL_X) {
            k.status = XBYTE_UNDEFINED;
            k.status_held = 1;
        }
    }
}

// A control word: counter select D7 D6, read/write bits D5 D4, mode D3 .. D1, BCD D0.
// Every field is checked before it picks a counter or a mode.
void control_word(Timer8254* t, XByte d) {
    int select = xbyte_field(d, 6, 2);
    if (select < 0) {
        make_all_undefined(t);
        return;
    }
    if (select == kReadBackSelect) {
        read_back(t, d);
        return;
    }
    Timer8254Counter& k = t->counters[select];
    int rw = xbyte_field(d, 4, 2);
    if (rw == 0) {
        latch_count(k);
        return;
    }
    int mode = xbyte_field(d, 1, 3);
    int bcd = xbyte_bit(d, 0);
    if (rw < 0 || mode < 0 || bcd == LEVEL_X) {
        make_undefined(t, select);
        return;
    }
    // Modes 6 and 7 are modes 2 and 3: the chip does not look at D3 there.
    if (mode >= 6) mode -= 4;
    k.mode = static_cast<int8_t>(mode);
    k.rw = static_cast<int8_t>(rw);
    k.bcd = static_cast<uint8_t>(bcd);
    k.loaded = 0;
    k.write_msb = 0;
    k.read_msb = 0;
    k.latch_held = 0;
    k.status_held = 0;
    k.control = xbyte_of(static_cast<uint8_t>(d.bits & 0x3F));
}

void begin_write(Timer8254* t) {
    int a = address(t);
    t->write_address = static_cast<int8_t>(a);
    t->undefined_outs = 0;
    XByte d = periph_read_data(t);
    if (a == TIMER_ADDRESS_X) {
        make_all_undefined(t);
    } else if (a == kControlAddress) {
        control_word(t, d);
    } else {
        load_count(t->counters[a], d);
    }
}

// A write strobe or chip select at X: the addressed counter, or every counter when the
// control register or an unknown address was meant, may have taken anything.
void undefined_write(Timer8254* t) {
    int a = address(t);
    t->write_address = static_cast<int8_t>(a);
    if (a >= 0 && a < TIMER8254_COUNTERS) {
        make_undefined(t, a);
    } else {
        make_all_undefined(t);
    }
}

void end_write(Timer8254* t) {
    int a = t->write_address;
    t->write_address = TIMER_NO_WRITE;
    if (a == TIMER_NO_WRITE) return;
    for (int c = 0; c < TIMER8254_COUNTERS; ++c) {
        if (t->undefined_outs & (1u << c)) elem_drive_undefined(t, out_pin(c));
    }
    t->undefined_outs = 0;
    if (a >= 0 && a < TIMER8254_COUNTERS) {
        const Timer8254Counter& k = t->counters[a];
        if (k.mode == 0 && k.loaded) periph_drive(t, out_pin(a), LEVEL_LOW);
    }
}

// ---- Reads -------------------------------------------------------------------------------

// The next byte of a counter: a latched status first, then the latched count or the
// count itself in the byte order of the control word. A latch is released once its
// bytes have been read.
XByte read_counter(Timer8254Counter& k) {
    if (k.status_held) {
        k.status_held = 0;
        return k.status;
    }
    XByte low;
    XByte high;
    if (k.latch_held) {
        low = k.latch_low;
        high = k.latch_high;
    } else {
        count_bytes(k.count, &low, &high);
    }
    XByte b = XBYTE_UNDEFINED;
    bool last = true;
    switch (k.rw) {
    case TIMER_RW_LSB:
        b = low;
        break;
    case TIMER_RW_MSB:
        b = high;
        break;
    case TIMER_RW_BOTH:
        b = k.read_msb ? high : low;
        last = k.read_msb;
        k.read_msb ^= 1;
        break;
    default:
        break;
    }
    if (last) k.latch_held = 0;
    return b;
}

void begin_read(Timer8254* t) {
    int violated = tim_check_timing(t, kA0, kRead, PERIPH_SETUP);
    violated |= tim_check_timing(t, kA1, kRead, PERIPH_SETUP);
    violated |= tim_check_timing(t, kSelect, kRead, PERIPH_SETUP);
    int a = address(t);
    if (violated || a == TIMER_ADDRESS_X) {
        periph_drive_data(t, XBYTE_UNDEFINED);
    } else if (a != kControlAddress) {
        // The control register cannot be read: the bus stays free.
        periph_drive_data(t, read_counter(t->counters[a]));
    }
}

// ---- Counting ----------------------------------------------------------------------------

void follow_count(Timer8254Counter& k) {
    if (!k.latch_held) count_bytes(k.count, &k.latch_low, &k.latch_high);
}

void clock_falling(Timer8254* t, int c) {
    Timer8254Counter& k = t->counters[c];
    if (k.mode == TIMER_MODE_NONE || k.mode == TIMER_MODE_UNDEFINED) {
        periph_drive(t, out_pin(c), LEVEL_X);
        return;
    }
    if (k.mode != 0) {
        sim_console("8254: Attempt to clock counter %d in unimplemented mode\n", c);
        return;
    }
    if (!k.loaded) return;
    if (k.count < 0) {
        follow_count(k);
        periph_drive(t, out_pin(c), LEVEL_X);
        return;
    }
    if (k.count == 0) return;
    k.count = count_down(k.count, k.bcd == LEVEL_HIGH);
    follow_count(k);
    if (k.count == 0) periph_drive(t, out_pin(c), LEVEL_HIGH);
}

// A clock at X may have been a counting edge: a count still running becomes unknown.
void clock_undefined(Timer8254* t, int c) {
    Timer8254Counter& k = t->counters[c];
    if (k.mode != 0 || !k.loaded || k.count <= 0) return;
    k.count = -1;
    follow_count(k);
    elem_drive_undefined(t, out_pin(c));
}

// ---- Evaluation --------------------------------------------------------------------------

void clock_changed(Timer8254* t, int c, PeriphChange change) {
    int pin = clock_pin(c);
    tim_check_timing(t, gate_pin(c), pin, PERIPH_SETUP);
    tim_check_timing(t, pin, pin, PERIPH_PULSE);
    if (change == CHANGE_FALL) {
        clock_falling(t, c);
    } else if (change == CHANGE_TO_X) {
        clock_undefined(t, c);
    }
}

void select_changed(Timer8254* t, int level) {
    if (level == LEVEL_HIGH) {
        periph_float_data(t);
    } else if (level == LEVEL_X && elem_pin_level(t, kRead) != LEVEL_HIGH) {
        periph_undefine_data(t);
    }
}

void write_changed(Timer8254* t, int level, int select) {
    if (level == LEVEL_HIGH) {
        end_write(t);
    } else if (select == LEVEL_LOW && level == LEVEL_LOW) {
        begin_write(t);
    } else if (select != LEVEL_HIGH) {
        undefined_write(t);
    }
}

void read_changed(Timer8254* t, int level, int select) {
    if (level == LEVEL_HIGH) {
        periph_float_data(t);
    } else if (select == LEVEL_LOW && level == LEVEL_LOW) {
        begin_read(t);
    } else if (select != LEVEL_HIGH) {
        periph_undefine_data(t);
    }
}

void evaluate(Element* e) {
    auto* t = static_cast<Timer8254*>(e);
    int pin = sim_run().current_pin;
    PeriphChange change = periph_change(e, pin);
    if (change == CHANGE_NONE) return;
    int level = elem_pin_level(e, pin);
    // The counters run whatever the chip select says; only the bus needs it.
    if (pin <= clock_pin(0) && pin >= clock_pin(TIMER8254_COUNTERS - 1)) {
        clock_changed(t, clock_pin(0) - pin, change);
        return;
    }
    if (pin <= gate_pin(0) && pin >= gate_pin(TIMER8254_COUNTERS - 1)) {
        int c = gate_pin(0) - pin;
        tim_check_timing(e, clock_pin(c), pin, PERIPH_HOLD);
        tim_check_timing(e, pin, pin, PERIPH_PULSE);
        return;
    }
    int select = elem_pin_level(e, kSelect);
    switch (pin) {
    case kSelect:
        select_changed(t, level);
        break;
    case kWrite:
        write_changed(t, level, select);
        break;
    case kRead:
        read_changed(t, level, select);
        break;
    default:
        // A data input; the address inputs are tested at the read strobe.
        if (pin >= -8 && select == LEVEL_LOW) tim_check_timing(e, kWrite, pin, PERIPH_SETUP);
        break;
    }
}

void initial_evaluation(Element* e) {
    auto* t = static_cast<Timer8254*>(e);
    reset_state(t);
    ic_pair_pins(e);
    periph_float_data(e);
}

}  // namespace

Element* timer8254_new() {
    auto* t = periph_new<Timer8254>(evaluate, initial_evaluation);
    reset_state(t);
    return t;
}
