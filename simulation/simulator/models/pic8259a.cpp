// I8259A: initialisation and operation words, requests, the acknowledge cycle, EOI.
#include "simulation/simulator/models/pic8259a.h"

#include "simulation/simulator/check.h"
#include "simulation/simulator/race.h"
#include "simulation/simulator/sim_run.h"

namespace {

constexpr int kFirstRequest = -9;    // IR0; IR7 is -16
constexpr int kLastRequest = -16;
constexpr int kRead = -17;
constexpr int kWrite = -18;
constexpr int kA0 = -19;
constexpr int kSelect = -20;
constexpr int kSlaveProgram = -21;
constexpr int kAcknowledge = -22;
constexpr int kFirstCascade = 9;
constexpr int kSlaveEnable = 12;
constexpr int kInt = 13;
constexpr int kLevels = 8;

constexpr uint8_t kIcw1Ic4 = 0x01;       // ICW4 follows
constexpr uint8_t kIcw1Single = 0x02;    // no ICW3
constexpr int kOcw2NonSpecificEoi = 1;   // D7 .. D5 = 001

const char* const kIllegalOcw2 = "Illegal operation (OCW2) for PIC";
const char* const kNotMaster = "Illegal operating mode (not master) for PIC";

// The whole controller is unknown: after a violated strobe or INTA at X.
void make_undefined(Pic8259a* p) {
    p->irr = XBYTE_UNDEFINED;
    p->isr = XBYTE_UNDEFINED;
    p->imr = XBYTE_UNDEFINED;
    p->icw1 = XBYTE_UNDEFINED;
    p->icw2 = XBYTE_UNDEFINED;
    p->icw3 = XBYTE_UNDEFINED;
    p->icw4 = XBYTE_UNDEFINED;
    p->ocw3 = XBYTE_UNDEFINED;
    p->step = PIC_STEP_UNDEFINED;
    p->inta_edges = PIC_INTA_UNDEFINED;
}

// The word expected after ICW2 or ICW3: ICW3 unless single, ICW4 when ICW1 asked for it.
int8_t step_after(Pic8259a* p, int8_t done) {
    int single = xbyte_bit(p->icw1, 1);
    int ic4 = xbyte_bit(p->icw1, 0);
    if (done == PIC_EXPECT_ICW2 && single != LEVEL_HIGH) {
        return single == LEVEL_LOW ? PIC_EXPECT_ICW3 : PIC_STEP_UNDEFINED;
    }
    if (ic4 == LEVEL_X) return PIC_STEP_UNDEFINED;
    return ic4 == LEVEL_HIGH ? PIC_EXPECT_ICW4 : PIC_OPERATIONAL;
}

// The lowest-numbered level whose bit is 1 in `bits`; -1 when none; -2 when an X bit comes
// first, so that the level cannot be known.
int lowest_set(XByte bits) {
    for (int n = 0; n < kLevels; ++n) {
        int b = xbyte_bit(bits, n);
        if (b == LEVEL_HIGH) return n;
        if (b == LEVEL_X) return -2;
    }
    return -1;
}

// Requests pending and not in service (bit-wise: 1, 0 or X).
XByte waiting(const Pic8259a* p) {
    XByte w{0, 0};
    for (int n = 0; n < kLevels; ++n) {
        xbyte_set_bit(w, n, level_and(xbyte_bit(p->irr, n), level_not(xbyte_bit(p->isr, n))));
    }
    return w;
}

// INT after a new request at `level`: 1 unless the same or a higher priority is in service.
void raise_int(Pic8259a* p, int level) {
    int blocked = LEVEL_LOW;
    for (int n = 0; n <= level; ++n) blocked = level_or(blocked, xbyte_bit(p->isr, n));
    if (blocked != LEVEL_HIGH) periph_drive(p, kInt, level_not(blocked));
}

void icw1(Pic8259a* p, XByte d) {
    p->icw1 = d;
    p->irr = xbyte_of(0);
    p->isr = xbyte_of(0);
    p->imr = xbyte_of(0);
    p->icw2 = XBYTE_UNDEFINED;
    p->icw3 = XBYTE_UNDEFINED;
    int ic4 = xbyte_bit(d, 0);
    p->icw4 = ic4 == LEVEL_LOW ? xbyte_of(0) : XBYTE_UNDEFINED;
    p->step = PIC_EXPECT_ICW2;
    p->inta_edges = 0;
    for (int n = 0; n < 3; ++n) periph_drive(p, kFirstCascade + n, LEVEL_LOW);
    periph_drive(p, kInt, LEVEL_LOW);
    periph_drive(p, kSlaveEnable, LEVEL_Z);
}

// The non-specific end of interrupt: the highest-priority level in service leaves it. When
// an X bit comes first, that bit and the first bit in service above it become X.
void end_of_interrupt(Pic8259a* p) {
    for (int n = 0; n < kLevels; ++n) {
        int b = xbyte_bit(p->isr, n);
        if (b == LEVEL_HIGH) {
            xbyte_set_bit(p->isr, n, LEVEL_LOW);
            break;
        }
        if (b != LEVEL_X) continue;
        for (int m = n + 1; m < kLevels; ++m) {
            if (xbyte_bit(p->isr, m) == LEVEL_HIGH) {
                xbyte_set_bit(p->isr, m, LEVEL_X);
                break;
            }
        }
        break;
    }
    // A request above every level still in service is signalled again.
    int first_in_service = lowest_set(p->isr);
    int limit = first_in_service == -1 ? kLevels : first_in_service;
    if (first_in_service == -2) return;
    for (int n = 0; n < limit; ++n) {
        if (xbyte_bit(p->irr, n) == LEVEL_HIGH) {
            periph_drive(p, kInt, LEVEL_HIGH);
            return;
        }
    }
}

// A write with A0 = 0 and D4 = 0: OCW3 (D3 = 1) or OCW2 (D3 = 0).
void operation_word(Pic8259a* p, XByte d) {
    int d3 = xbyte_bit(d, 3);
    if (d3 == LEVEL_X) {
        make_undefined(p);
        return;
    }
    if (d3 == LEVEL_HIGH) {
        p->ocw3 = d;
        return;
    }
    if (xbyte_field(d, 5, 3) != kOcw2NonSpecificEoi) {
        elem_report_warning(p, kIllegalOcw2);
        return;
    }
    end_of_interrupt(p);
}

// A write with A0 = 1: ICW2 .. ICW4 in their sequence, afterwards OCW1.
void data_word(Pic8259a* p, XByte d) {
    switch (p->step) {
    case PIC_EXPECT_ICW2:
        p->icw2 = d;
        p->step = step_after(p, PIC_EXPECT_ICW2);
        break;
    case PIC_EXPECT_ICW3:
        p->icw3 = d;
        p->step = step_after(p, PIC_EXPECT_ICW3);
        break;
    case PIC_EXPECT_ICW4:
        p->icw4 = d;
        p->step = PIC_OPERATIONAL;
        break;
    case PIC_OPERATIONAL:
        p->imr = d;
        break;
    default:
        // Which word this was is unknown, so is whatever it would have set.
        make_undefined(p);
        break;
    }
}

// The end of a write (WR rising while selected): the strobe's checks, the data's set-up,
// then the word by A0 and D4.
void end_write(Pic8259a* p) {
    int violated = tim_check_timing(p, kWrite, kWrite, PERIPH_PULSE);
    violated |= tim_check_timing(p, kA0, kWrite, PERIPH_SETUP);
    violated |= tim_check_timing(p, kSelect, kWrite, PERIPH_SETUP);
    if (violated) {
        make_undefined(p);
        return;
    }
    XByte d = periph_read_data(p);
    for (int n = 0; n < kLevels; ++n) {
        if (tim_check_timing(p, -(n + 1), kWrite, PERIPH_SETUP)) d = XBYTE_UNDEFINED;
    }
    int a0 = elem_pin_level(p, kA0);
    int d4 = xbyte_bit(d, 4);
    if (a0 == LEVEL_X || (a0 == LEVEL_LOW && d4 == LEVEL_X)) {
        make_undefined(p);
    } else if (a0 == LEVEL_HIGH) {
        data_word(p, d);
    } else if (d4 == LEVEL_HIGH) {
        icw1(p, d);
    } else {
        operation_word(p, d);
    }
}

void begin_read(Pic8259a* p) {
    int violated = tim_check_timing(p, kRead, kRead, PERIPH_PULSE);
    violated |= tim_check_timing(p, kA0, kRead, PERIPH_SETUP);
    violated |= tim_check_timing(p, kSelect, kRead, PERIPH_SETUP);
    int a0 = elem_pin_level(p, kA0);
    if (violated || a0 == LEVEL_X) {
        periph_drive_data(p, XBYTE_UNDEFINED);
    } else {
        periph_drive_data(p, a0 == LEVEL_LOW ? p->irr : p->imr);
    }
}

void request_rising(Pic8259a* p, int level) {
    int mask = xbyte_bit(p->imr, level);
    if (mask == LEVEL_HIGH) return;
    int pin = kFirstRequest - level;
    if (tim_check_timing(p, pin, pin, PERIPH_PULSE)) {
        xbyte_set_bit(p->irr, level, LEVEL_X);
    } else {
        xbyte_set_bit(p->irr, level, mask == LEVEL_X ? LEVEL_X : LEVEL_HIGH);
    }
    raise_int(p, level);
}

// First falling edge of INTA: the highest-priority waiting request goes into service
// (level 7 when none waits).
void acknowledge(Pic8259a* p) {
    int level = lowest_set(waiting(p));
    if (level == -2) {
        p->irr = XBYTE_UNDEFINED;
        p->isr = XBYTE_UNDEFINED;
        return;
    }
    if (level < 0) level = kLevels - 1;
    xbyte_set_bit(p->irr, level, LEVEL_LOW);
    xbyte_set_bit(p->isr, level, LEVEL_HIGH);
}

// Second falling edge: bits 7 .. 3 of ICW2 and the lowest level in service.
void present_vector(Pic8259a* p) {
    XByte v = p->icw2;
    v.bits &= 0xF8;
    v.x &= 0xF8;
    int level = lowest_set(p->isr);
    if (level < 0) {
        v.x |= 0x07;
    } else {
        v.bits |= static_cast<uint8_t>(level);
    }
    periph_drive_data(p, v);
}

void acknowledge_changed(Pic8259a* p, PeriphChange change) {
    if (change == CHANGE_FROM_X) {
        // No edge to count; INTA back at 1 ends whatever the undefined level did to the bus.
        if (elem_pin_level(p, kAcknowledge) == LEVEL_HIGH) periph_float_data(p);
        return;
    }
    if (change == CHANGE_TO_X || tim_check_timing(p, kAcknowledge, kAcknowledge, PERIPH_PULSE)) {
        make_undefined(p);
        periph_drive_data(p, XBYTE_UNDEFINED);
        return;
    }
    if (change == CHANGE_FALL) {
        if (p->inta_edges == 0) {
            acknowledge(p);
            p->inta_edges = 1;
        } else if (p->inta_edges == 2) {
            present_vector(p);
            p->inta_edges = 3;
        } else {
            // A sequence out of step: the bus gets an unknown byte.
            periph_drive_data(p, XBYTE_UNDEFINED);
        }
    } else if (change == CHANGE_RISE) {
        if (p->inta_edges == 1) {
            p->inta_edges = 2;
        } else if (p->inta_edges == 3) {
            periph_float_data(p);
            periph_drive(p, kInt, LEVEL_LOW);
            p->inta_edges = 0;
        } else if (p->inta_edges == PIC_INTA_UNDEFINED) {
            periph_float_data(p);
        }
    }
}

void evaluate(Element* e) {
    auto* p = static_cast<Pic8259a*>(e);
    int pin = sim_run().current_pin;
    PeriphChange change = periph_change(e, pin);
    if (change == CHANGE_NONE) return;
    int level = elem_pin_level(e, pin);
    int select = elem_pin_level(e, kSelect);
    if (pin <= kFirstRequest && pin >= kLastRequest) {
        if (change == CHANGE_RISE) request_rising(p, kFirstRequest - pin);
        return;
    }
    switch (pin) {
    case kWrite:
        if (level == LEVEL_HIGH && change == CHANGE_RISE && select == LEVEL_LOW) {
            end_write(p);
        } else if ((level == LEVEL_X && select != LEVEL_HIGH) || (change == CHANGE_RISE && select == LEVEL_X)) {
            // A write that may or may not have reached the controller.
            make_undefined(p);
        }
        break;
    case kRead:
        if (level == LEVEL_HIGH) {
            periph_float_data(p);
        } else if (level == LEVEL_LOW && select == LEVEL_LOW) {
            begin_read(p);
        } else if (select != LEVEL_HIGH) {
            periph_undefine_data(p);
        }
        break;
    case kAcknowledge:
        acknowledge_changed(p, change);
        break;
    case kSlaveProgram:
        if (level != LEVEL_HIGH) elem_report_warning(p, kNotMaster);
        break;
    default:
        // Data, A0 and chip select are tested at the strobes.
        break;
    }
}

void initial_evaluation(Element* e) {
    auto* p = static_cast<Pic8259a*>(e);
    make_undefined(p);
    ic_pair_pins(e);
    periph_float_data(e);
}

}  // namespace

Element* pic8259a_new() {
    auto* p = periph_new<Pic8259a>(evaluate, initial_evaluation);
    make_undefined(p);
    return p;
}
