// RAMFIFO: the RAM-based first-in first-out buffer with expansion, retransmit and flags.
#include "simulation/simulator/models/ramfifo.h"

#include "base/mem.h"
#include "simulation/simulator/ic.h"
#include "simulation/simulator/models/model_checks.h"
#include "simulation/simulator/models/peripheral.h"
#include "simulation/simulator/models/model_group.h"
#include "simulation/simulator/race.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_run.h"

namespace {

// Maps each pin role to its number from the width w alone: inputs are negative and outputs
// positive. For w = 8, R is -9, W -10, RS -11, XI -12, FL/RT -13, the read enable -14 and the
// write enable -15; empty is output 9, full 10, half 11, and threshold flag 0 is 12.
struct Pins {
    int w;
    int read() const { return -(w + 1); }
    int write() const { return -(w + 2); }
    int reset() const { return -(w + 3); }
    int expand_in() const { return -(w + 4); }
    int retransmit() const { return -(w + 5); }
    int read_enable() const { return -(w + 6); }
    int write_enable() const { return -(w + 7); }
    int empty() const { return w + 1; }
    int full() const { return w + 2; }
    int half() const { return w + 3; }          // expansion out in expanded mode
    int flag(int i) const { return w + 4 + i; } // i from 0
};

Pins pins(const RamFifo* f) { return Pins{f->shape->width}; }

// Each level takes 3 bits and each 32-bit word holds 30 of them. Depth 16 and width 9 need 16 * 3
// * 9 = 432 bits, which is 14 whole words after the division; the 2 added words cover the partial
// last word.
size_t store_words(const RamFifoShape& s) {
    return static_cast<size_t>(static_cast<int64_t>(s.depth) * 3 * s.width / 30 + 2);
}

// Sets every bit of every word to one level.
void fill_store(RamFifo* f, int level) {
    for (int32_t n = 0; n < f->shape->depth; ++n) {
        for (int b = 1; b <= f->shape->width; ++b) ramfifo_set_level(f, n, b, level);
    }
}

// The words stored: where the pointers meet the part is empty, or full when `full` says so.
int32_t fill_count(const RamFifo* f, bool full) {
    // Only meaningful when both pointers are defined, and callers check this. With depth 8, wp 2
    // and rp 6, c is -4 and the wrap gives 4. Equal pointers give 0 unless `full` is set, in which
    // case they give depth.
    int32_t c = f->wp - f->rp;
    if (c == 0 && full) return f->shape->depth;
    return f->wp < f->rp ? c + f->shape->depth : c;
}

void drive(RamFifo* f, int pin, int level) { periph_drive(f, pin, level); }

// Only the stored output values change here; the pins follow in the final loop of evaluate, which
// drives every data output that differs.
void set_outputs(RamFifo* f, int level) {
    for (int b = 0; b < f->shape->width; ++b) f->out[b] = static_cast<uint8_t>(level);
}

// Loads the word at the read pointer into the output values, or all X while that pointer is lost.
void read_word(RamFifo* f) {
    for (int b = 1; b <= f->shape->width; ++b) {
        f->out[b - 1] = static_cast<uint8_t>(f->rp < 0 ? LEVEL_X : ramfifo_level(f, f->rp, b));
    }
}

// Pointers, tokens and expansion lost: a state that only a reset mends.
void lose_state(RamFifo* f) {
    // Both tokens are set and both expansion states are holding, so strobes still pass, but they
    // act on lost pointers until a reset.
    f->wp = f->rp = -1;
    f->write_token = f->read_token = 1;
    f->write_state = f->read_state = 0;
}

// XI at reset picks the mode: any level but 0, including X, means expanded. In expanded mode with
// FL/RT at 1, both sides start in state 2 (waiting); otherwise they start at 0. The write token
// starts set and the read token clear. The outputs are Z when R is 1, else X. Empty is driven 0,
// and full, half and every flag are driven 1.
void reset(RamFifo* f) {
    Pins p = pins(f);
    f->expanded = mc_in(f, p.expand_in()) != LEVEL_LOW;
    f->wp = f->rp = 0;
    f->write_token = 1;
    f->read_token = 0;
    f->next_is_read = 0;
    uint8_t state = f->expanded && mc_in(f, p.retransmit()) == LEVEL_HIGH ? 2 : 0;
    f->write_state = f->read_state = state;
    f->empty = 1;
    f->full = 0;
    fill_store(f, LEVEL_LOW);
    set_outputs(f, mc_in(f, p.read()) == LEVEL_HIGH ? LEVEL_Z : LEVEL_X);
    drive(f, p.empty(), LEVEL_LOW);
    drive(f, p.full(), LEVEL_HIGH);
    drive(f, p.half(), LEVEL_HIGH);
    for (int i = 0; i < f->shape->thresholds; ++i) drive(f, p.flag(i), LEVEL_HIGH);
}

// Unlike reset, no pin is driven here; pointers and tokens are lost and every stored level becomes
// X.
void reset_failed(RamFifo* f) {
    lose_state(f);
    f->empty = 1;
    f->full = 0;
    fill_store(f, LEVEL_X);
}

// Width or setup violations of RS or FL/RT against W lose the write pointer and the whole store.
// Full, expansion out and the flags take the strobe's own level, so they follow W low. The count
// is taken before write_rising stores the word and steps the pointer.
void write_falling(RamFifo* f) {
    Pins p = pins(f);
    int level = mc_in(f, p.write());
    int width = mc_width(f, p.write());
    int rs = mc_setup(f, p.reset(), p.write());
    int fl = mc_setup(f, p.retransmit(), p.write());
    if (width || rs || fl) {
        f->wp = -1;
        fill_store(f, LEVEL_X);
    }
    const RamFifoShape& s = *f->shape;
    if (f->wp >= 0) {
        if ((f->wp + 1) % s.depth == f->rp) {
            f->full = 1;
            drive(f, p.full(), level);
        }
        // In expanded mode, writing the last location passes the write token: expansion out
        // follows W, and the state moves to passing (1) until the rising edge.
        if (f->expanded && f->wp + 1 == s.depth) {
            drive(f, p.half(), level);
            f->write_state = 1;
        }
    }
    if (f->wp >= 0 && f->rp >= 0) {
        int32_t c = fill_count(f, f->full);
        if (!f->expanded && 2 * c >= s.depth) drive(f, p.half(), level);
        for (int i = 0; i < s.thresholds; ++i) {
            if (s.threshold[i] < c) drive(f, p.flag(i), level);
        }
    } else {
        drive(f, p.full(), LEVEL_X);
        if (!f->expanded) drive(f, p.half(), LEVEL_X);
        for (int i = 0; i < s.thresholds; ++i) drive(f, p.flag(i), LEVEL_X);
    }
}

// The data are stored at wp before the checks, so a violation can still overwrite them. Setup
// violations of single data bits mark X at the same wp, which must happen before the pointer steps
// at the end. Once the part is full, the write token is cleared.
void write_rising(RamFifo* f) {
    Pins p = pins(f);
    const RamFifoShape& s = *f->shape;
    if (f->expanded && f->write_state == 1) {
        drive(f, p.half(), LEVEL_HIGH);
        f->write_state = 2;
    }
    f->empty = 0;
    drive(f, p.empty(), LEVEL_HIGH);
    if (f->wp < 0) {
        fill_store(f, LEVEL_X);
    } else {
        for (int b = 1; b <= s.width; ++b) ramfifo_set_level(f, f->wp, b, mc_in(f, -b));
    }
    int width = mc_width(f, p.write());
    if (mc_setup(f, p.write_enable(), p.write()) || width) {
        f->wp = -1;
        fill_store(f, LEVEL_X);
    }
    for (int b = 1; b <= s.width; ++b) {
        if (mc_setup(f, -b, p.write()) && f->wp >= 0) ramfifo_set_level(f, f->wp, b, LEVEL_X);
    }
    if (f->full) f->write_token = 0;
    if (f->wp >= 0) f->wp = (f->wp + 1) % s.depth;
    // State 3 (token received through XI) becomes holding (0) once a write completes.
    if (f->write_state == 3) f->write_state = 0;
}

// The word is read before the checks, so a violation replaces it with X. When rp is lost, only
// empty is driven, to X. Empty follows R when the next read location is the write pointer.
void read_falling(RamFifo* f) {
    Pins p = pins(f);
    int level = mc_in(f, p.read());
    read_word(f);
    int width = mc_width(f, p.read());
    int rs = mc_setup(f, p.reset(), p.read());
    int fl = mc_setup(f, p.retransmit(), p.read());
    if (width || rs || fl) {
        f->rp = -1;
        set_outputs(f, LEVEL_X);
    }
    if (f->rp < 0) {
        drive(f, p.empty(), LEVEL_X);
        return;
    }
    if ((f->rp + 1) % f->shape->depth == f->wp) {
        f->empty = 1;
        drive(f, p.empty(), level);
    }
    if (f->expanded && f->rp + 1 == f->shape->depth) {
        drive(f, p.half(), level);
        f->read_state = 1;
    }
}

// The full flag is cleared before counting, so the earlier value is kept: with equal pointers, a
// part that was full still counts depth words. Nothing is driven to the data outputs directly; the
// stored values turn Z, or X when R is X, and evaluate drives them.
void read_rising(RamFifo* f) {
    Pins p = pins(f);
    const RamFifoShape& s = *f->shape;
    if (f->expanded && f->read_state == 1) {
        drive(f, p.half(), LEVEL_HIGH);
        f->read_state = 2;
    }
    bool was_full = f->full;
    f->full = 0;
    drive(f, p.full(), LEVEL_HIGH);
    int width = mc_width(f, p.read());
    if (mc_setup(f, p.read_enable(), p.read()) || width) {
        f->rp = -1;
        set_outputs(f, LEVEL_X);
        for (int b = 1; b <= s.width; ++b) elem_drive_undefined(f, b);
    }
    if (f->wp >= 0 && f->rp >= 0) {
        int32_t c = fill_count(f, was_full);
        // Half full is released when 2c <= depth + 2, counted before rp steps. For depth 8, c = 5
        // gives 10 <= 10, so it is driven 1.
        if (!f->expanded && 2 * c <= s.depth + 2) drive(f, p.half(), LEVEL_HIGH);
        for (int i = 0; i < s.thresholds; ++i) {
            if (c <= s.threshold[i]) drive(f, p.flag(i), LEVEL_HIGH);
        }
    } else {
        if (!f->expanded) drive(f, p.half(), LEVEL_X);
        for (int i = 0; i < s.thresholds; ++i) drive(f, p.flag(i), LEVEL_X);
    }
    set_outputs(f, mc_in(f, p.read()) == LEVEL_X ? LEVEL_X : LEVEL_Z);
    if (f->empty) f->read_token = 0;
    if (f->rp >= 0) f->rp = (f->rp + 1) % s.depth;
    if (f->read_state == 3) f->read_state = 0;
}

// Any change in expanded mode is an error and loses both pointers. At 0, rp returns to 0 unless R
// is not 1, in which case it is lost and the outputs reread as X. The flags are recomputed from wp
// as the count: with depth 8 and wp 5, 10 > 8 drives half to 0. wp 0 with the read token set is
// taken as full.
void retransmit(RamFifo* f, int level, int previous) {
    Pins p = pins(f);
    const RamFifoShape& s = *f->shape;
    if (f->expanded) {
        elem_report_error(f, "FL/RT not stable in expanded mode");
        f->wp = f->rp = -1;
        f->write_token = f->read_token = 1;
        return;
    }
    bool not_reading = mc_in(f, p.read()) != LEVEL_HIGH;
    if (level == LEVEL_LOW) {
        f->rp = not_reading ? -1 : 0;
        if (f->wp >= 0) {
            drive(f, p.half(), 2 * f->wp > s.depth ? LEVEL_LOW : LEVEL_HIGH);
            for (int i = 0; i < s.thresholds; ++i) {
                drive(f, p.flag(i), s.threshold[i] < f->wp ? LEVEL_LOW : LEVEL_HIGH);
            }
        }
        if (f->wp == 0 && f->read_token) {
            f->full = 1;
            f->empty = 0;
            drive(f, p.empty(), LEVEL_HIGH);
            drive(f, p.full(), LEVEL_LOW);
        } else {
            f->read_token = 1;
            f->empty = f->full = 0;
            drive(f, p.empty(), LEVEL_HIGH);
            drive(f, p.full(), LEVEL_HIGH);
        }
        if (not_reading) read_word(f);
    } else if (level == LEVEL_HIGH) {
        // A rising FL/RT whose pulse is too short loses rp; at X, rp survives only if it is
        // already 0.
        if (previous != LEVEL_HIGH && mc_width(f, p.retransmit())) f->rp = -1;
    } else {
        if (f->rp != 0) f->rp = -1;
        if (not_reading) read_word(f);
    }
}

// In single-device mode, XI is only checked to stay at 0. In expanded mode, each low pulse
// alternates between the write and read sides through next_is_read, moving a waiting side (2) to
// received (3). A pulse that finds the side in any other state is an error and loses all state.
void expand_in(RamFifo* f, int level) {
    Pins p = pins(f);
    if (!f->expanded) {
        if (level != LEVEL_LOW) elem_report_warning(f, "Expand In not stable in single device mode");
        return;
    }
    if (level == LEVEL_LOW) {
        uint8_t& state = f->next_is_read ? f->read_state : f->write_state;
        f->next_is_read ^= 1;
        if (state == 2) {
            state = 3;
        } else {
            elem_report_error(f, "Pulse at Expand In when device already enabled");
            lose_state(f);
        }
    } else if (level == LEVEL_HIGH) {
        // On the rising XI, a received side returns to holding only while its strobe is already
        // inactive (1). A too-short XI pulse or an X level loses all state.
        if (f->write_state == 3 && mc_in(f, p.write()) == LEVEL_HIGH) f->write_state = 0;
        if (f->read_state == 3 && mc_in(f, p.read()) == LEVEL_HIGH) f->read_state = 0;
        if (mc_width(f, p.expand_in())) lose_state(f);
    } else {
        lose_state(f);
    }
}

// Nothing happens without the side's token. A 0, or an X coming from 1, is a falling edge and acts
// only while holding (0). Any other change, including X coming from 0, acts as a rising edge while
// the state is 0 or 1. An X falling edge loses that side's pointer instead of reading or writing.
void strobe(RamFifo* f, bool read, int level, int previous) {
    uint8_t token = read ? f->read_token : f->write_token;
    uint8_t state = read ? f->read_state : f->write_state;
    if (!token) return;
    bool falls = level == LEVEL_LOW || (level == LEVEL_X && previous == LEVEL_HIGH);
    if (falls) {
        if (state != 0) return;
        if (level == LEVEL_X) {
            // A strobe in doubt: the pointer it would step is lost.
            if (read) {
                f->rp = -1;
                set_outputs(f, LEVEL_X);
            } else {
                f->wp = -1;
            }
            return;
        }
        if (read) read_falling(f);
        else write_falling(f);
    } else if (state <= 1) {
        if (read) read_rising(f);
        else write_rising(f);
    }
}

// Dispatches on the pin that changed. RS at 0 with R and W both 1 performs the reset. A rising RS
// checks its width and the recovery times of R and W. While RS is not 1, a strobe that is not 1
// loses its pointer and all other events are ignored.
void evaluate(Element* e) {
    auto* f = static_cast<RamFifo*>(e);
    if (!f->shape) return;
    Pins p = pins(f);
    int pin = sim_run().current_pin;
    int level = mc_in(e, pin);
    int previous = elem_previous_pin_level(e, pin);
    int rs = mc_in(e, p.reset());
    if (pin == p.reset() || ((pin == p.read() || pin == p.write()) && rs == LEVEL_LOW)) {
        if (rs == LEVEL_LOW && mc_in(e, p.read()) == LEVEL_HIGH && mc_in(e, p.write()) == LEVEL_HIGH) {
            reset(f);
        } else if (pin == p.reset() && level == LEVEL_HIGH) {
            int width = mc_width(e, p.reset());
            int r = mc_recovery(e, p.read(), p.reset());
            int w = mc_recovery(e, p.write(), p.reset());
            if (width || r || w) reset_failed(f);
        } else if (pin == p.reset() && level == LEVEL_X) {
            reset_failed(f);
        }
        if (rs != LEVEL_HIGH) {
            if (mc_in(e, p.read()) != LEVEL_HIGH) {
                f->rp = -1;
                set_outputs(f, LEVEL_X);
            }
            if (mc_in(e, p.write()) != LEVEL_HIGH) f->wp = -1;
        }
    } else if (rs != LEVEL_HIGH) {
        // Read and write act only while RS is 1.
    } else if (pin == p.read() || pin == p.write()) {
        strobe(f, pin == p.read(), level, previous);
    } else if (pin == p.read_enable() || pin == p.write_enable()) {
        // A rising enable grants the token. If the strobe is already low and the side is holding,
        // the falling action runs at once.
        bool read = pin == p.read_enable();
        if (level == LEVEL_HIGH && previous != LEVEL_HIGH) {
            (read ? f->read_token : f->write_token) = 1;
            int strobe_pin = read ? p.read() : p.write();
            uint8_t state = read ? f->read_state : f->write_state;
            if (mc_in(e, strobe_pin) != LEVEL_HIGH && state == 0) {
                if (read) read_falling(f);
                else write_falling(f);
            }
        }
    } else if (pin == p.retransmit()) {
        retransmit(f, level, previous);
    } else if (pin == p.expand_in()) {
        expand_in(f, level);
    } else if (pin >= -f->shape->width && pin <= -1) {
        // A data change after a completed write, found as a hold violation against W, makes X the
        // bit of the word just written, at wp - 1 wrapped. With depth 8 and wp 0, that is word 7.
        if (f->write_state == 0 && mc_in(e, p.write()) == LEVEL_HIGH && f->write_token && mc_hold(e, p.write(), pin)) {
            if (f->wp < 0) {
                fill_store(f, LEVEL_X);
            } else {
                int32_t last = (f->wp + f->shape->depth - 1) % f->shape->depth;
                ramfifo_set_level(f, last, -pin, LEVEL_X);
            }
        }
    }
    for (int b = 1; b <= f->shape->width; ++b) {
        // Outputs are redriven when they differ from the stored values or when their newest event
        // is not the one shown.
        if (mc_out(e, b) != f->out[b - 1] || !elem_newest(e, b)) drive(f, b, f->out[b - 1]);
    }
}

// Everything is unknown until the first reset: the store, the outputs, the pointers and the mode.
void initial_evaluation(Element* e) {
    auto* f = static_cast<RamFifo*>(e);
    if (!f->shape) return;
    fill_store(f, LEVEL_X);
    set_outputs(f, LEVEL_X);
    lose_state(f);
    f->next_is_read = 0;
    f->expanded = 0;
    f->empty = f->full = 0;
    ic_pair_pins(e);
}

// Checks for w + 7 inputs and w + 3 + k outputs. Each IC gets its own store and output values,
// while the shape stays shared.
void take_shape(Element* e, const RamFifoShape* shape) {
    mg_check_pins(e, shape->width + 7, shape->width + 3 + shape->thresholds);
    auto* f = static_cast<RamFifo*>(e);
    f->shape = shape;
    f->store = static_cast<uint32_t*>(sim_run_block(store_words(*shape) * sizeof(uint32_t)));
    f->out = static_cast<uint8_t*>(sim_run_block(static_cast<size_t>(shape->width)));
    e->race_check = 1;
}

// Reads k, then depth, then w, then the k thresholds, each between 0 and depth. The one shape is
// given to all count ICs of the entry.
void read_model_parameters(Element* e, int count) {
    auto* shape = static_cast<RamFifoShape*>(sim_run_block(sizeof(RamFifoShape)));
    mg_optional(nullptr);
    // The pins are 16-bit numbers: w + 7 inputs and w + 3 + k outputs must fit.
    shape->thresholds = mg_integer(e, "RAMFIFO threshold count", 0, 4096);
    shape->depth = mg_integer(e, "RAMFIFO depth", 1, 65536);
    shape->width = mg_integer(e, "RAMFIFO width", 1, 4096);
    shape->threshold = static_cast<int32_t*>(sim_run_block(sizeof(int32_t) * static_cast<size_t>(shape->thresholds) + 1));
    for (int i = 0; i < shape->thresholds; ++i) {
        shape->threshold[i] = mg_integer(e, "RAMFIFO threshold", 0, shape->depth);
    }
    take_shape(e, shape);
    for (int i = 1; i < count; ++i) take_shape(mg_next_ic(e), shape);
}

}  // namespace

int ramfifo_level(const RamFifo* f, int32_t n, int b) {
    // Bit offset 3 * (n * w + b - 1). For w = 9, n = 3 and b = 2, the offset is 84, which is word
    // 2 at shift 24. Because 30 is a multiple of 3, a level never spans two words.
    int64_t offset = static_cast<int64_t>(n) * 3 * f->shape->width + 3 * (b - 1);
    return static_cast<int>((f->store[offset / 30] >> (offset % 30)) & 7u);
}

void ramfifo_set_level(RamFifo* f, int32_t n, int b, int level) {
    int64_t offset = static_cast<int64_t>(n) * 3 * f->shape->width + 3 * (b - 1);
    uint32_t& word = f->store[offset / 30];
    int shift = static_cast<int>(offset % 30);
    // Clears the 3 bits, then puts in the low 3 bits of the level.
    word = (word & ~(7u << shift)) | (static_cast<uint32_t>(level & 7) << shift);
}

Element* ramfifo_new() {
    auto* f = mem_new<RamFifo>();
    if (!f) sim_error_procedure("Not enough memory. Cannot proceed.");
    ic_init_class(f);
    // The class hooks are installed only when this class does not have them yet.
    if (f->cls->evaluate != evaluate) {
        f->cls->evaluate = evaluate;
        f->cls->initial_evaluation = initial_evaluation;
        f->cls->read_model_parameters = read_model_parameters;
    }
    f->shape = nullptr;
    f->store = nullptr;
    f->out = nullptr;
    return f;
}
