// FIFO: the shift-register first-in first-out buffer with fall-through.
#include "simulation/simulator/models/fifo.h"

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

// Negative numbers are input pins and positive numbers are output pins, as in the header's pin
// list.
constexpr int kReset = -1, kShiftIn = -2, kShiftOut = -3, kInCompanion = -4, kOutCompanion = -5;
constexpr int kInputReady = 1, kOutputReady = 2;

// data_in(1) is -6 and data_in(w) is -(5 + w). data_out(1) is 3.
int data_in(int bit) { return -(5 + bit); }   // bit 1 .. w
int data_out(int bit) { return 2 + bit; }

// The AND of a strobe and its companion: 0 when either is 0, 1 when both are 1, else X.
int strobe(Element* e, int a, int b) {
    // For example, 1 and X give X, while 0 and X give 0, because a 0 on either pin decides the
    // AND.
    int x = mc_in(e, a), y = mc_in(e, b);
    if (x == LEVEL_LOW || y == LEVEL_LOW) return LEVEL_LOW;
    return x == LEVEL_HIGH && y == LEVEL_HIGH ? LEVEL_HIGH : LEVEL_X;
}

uint8_t* word_at(Fifo* f, int index) {
    // Words form a ring: with depth 4, head 3 and index 2, the word sits in slot 1. Each slot
    // holds `width` bytes.
    int32_t slot = (f->head + index) % f->shape->depth;
    return f->words + static_cast<size_t>(slot) * static_cast<size_t>(f->shape->width);
}

void set_ready(Fifo* f, int pin, int level) {
    (pin == kInputReady ? f->input_ready : f->output_ready) = static_cast<uint8_t>(level);
    periph_drive(f, pin, level);
}

// The first word goes to the data outputs and output ready to 1.
void present_first(Fifo* f) {
    const uint8_t* w = word_at(f, 0);
    for (int b = 1; b <= f->shape->width; ++b) periph_drive(f, data_out(b), w[b - 1]);
    set_ready(f, kOutputReady, LEVEL_HIGH);
}

void master_reset(Fifo* f, int level, int previous) {
    const FifoShape& s = *f->shape;
    size_t bytes = static_cast<size_t>(s.depth) * static_cast<size_t>(s.width);
    // The queue is saved before it is emptied, so a pulse that later proves too short can be
    // undone.
    if (level == LEVEL_LOW) {
        std::memcpy(f->saved, f->words, bytes);
        f->saved_head = f->head;
        f->saved_count = f->count;
        f->head = 0;
        f->count = 0;
        // A shift under way is forgotten, so its end changes nothing.
        f->in_taken = f->out_taken = 0;
        set_ready(f, kOutputReady, LEVEL_LOW);
        if (s.clear_outputs) {
            for (int b = 1; b <= s.width; ++b) periph_drive(f, data_out(b), LEVEL_LOW);
        }
        set_ready(f, kInputReady, LEVEL_HIGH);
        return;
    }
    if (level == LEVEL_X) {
        // An undefined reset leaves the queue untouched but makes both ready outputs X.
        mc_timed_warning(f, "**WARNING**  MASTER RESET to undefined time=,%10.1f");
        set_ready(f, kInputReady, LEVEL_X);
        set_ready(f, kOutputReady, LEVEL_X);
        return;
    }
    // Only a return from 0 ends a reset. X -> 1 neither undoes anything nor checks the width.
    if (previous != LEVEL_LOW) return;
    // A nonzero result here means the pulse failed its width check.
    if (mc_width(f, kReset)) {
        // The reset pulse was too short: the queue is what it was, the outputs it drove in doubt.
        std::memcpy(f->words, f->saved, bytes);
        f->head = f->saved_head;
        f->count = f->saved_count;
        f->input_ready = f->output_ready = LEVEL_X;
        elem_drive_undefined(f, kInputReady);
        elem_drive_undefined(f, kOutputReady);
        if (s.clear_outputs) {
            for (int b = 1; b <= s.width; ++b) elem_drive_undefined(f, data_out(b));
        }
    }
}

void begin_shift_in(Fifo* f, bool undefined, int pin) {
    // A shift in is ignored unless input ready is 1 and the queue has room.
    if (f->input_ready != LEVEL_HIGH || f->count >= f->shape->depth) return;
    // The result is ignored: the width check is made for its report only.
    mc_width(f, kShiftIn);
    bool was_empty = f->count == 0;
    f->count += 1;
    // The new word goes to the tail, at index count - 1 after the increment.
    uint8_t* w = word_at(f, f->count - 1);
    for (int b = 1; b <= f->shape->width; ++b) {
        int level = undefined ? LEVEL_X : mc_in(f, data_in(b));
        // Each data bit is checked against the pin that began the shift, either shift in or its
        // companion.
        if (mc_setup(f, data_in(b), pin)) level = LEVEL_X;
        w[b - 1] = static_cast<uint8_t>(level);
    }
    // A value of 2 marks the shift as undefined, so end_shift_in leaves input ready at X.
    f->in_taken = undefined ? 2 : 1;
    set_ready(f, kInputReady, undefined ? LEVEL_X : LEVEL_LOW);
    // Fall-through: a word entering an empty queue is shown at once.
    if (was_empty) present_first(f);
}

void end_shift_in(Fifo* f) {
    // Only a defined shift restores input ready. For example, with depth 1 the queue is full after
    // one word and input ready stays 0.
    if (f->in_taken == 1) set_ready(f, kInputReady, f->count < f->shape->depth ? LEVEL_HIGH : LEVEL_LOW);
    f->in_taken = 0;
}

void begin_shift_out(Fifo* f, bool undefined) {
    if (f->output_ready != LEVEL_HIGH || f->count == 0) return;
    f->out_taken = undefined ? 2 : 1;
    set_ready(f, kOutputReady, undefined ? LEVEL_X : LEVEL_LOW);
}

// The first word leaves; the next one is shown. After an undefined shift out, output ready
// stays X: whether a word left is in doubt until the next master reset.
void end_shift_out(Fifo* f) {
    if (!f->out_taken) return;
    bool undefined = f->out_taken == 2;
    f->out_taken = 0;
    // The head advances even after an undefined shift out, so the queue assumes the word left.
    f->head = (f->head + 1) % f->shape->depth;
    f->count -= 1;
    // An emptied queue keeps output ready at the 0 set when the shift began.
    if (f->count > 0 && !undefined) present_first(f);
    // Input ready held at 0 by a full queue returns to 1 now that there is room, but not while a
    // shift in is still under way.
    if (f->input_ready == LEVEL_LOW && f->in_taken == 0) set_ready(f, kInputReady, LEVEL_HIGH);
}

// A strobe that changed: 0 -> 1 begins a shift, 0 -> X begins an undefined one, a return
// to 0 ends it; 1 -> X makes the shift under way undefined.
void strobe_changed(Fifo* f, bool in, int pin) {
    uint8_t& state = in ? f->shift_in : f->shift_out;
    int now = in ? strobe(f, kShiftIn, kInCompanion) : strobe(f, kShiftOut, kOutCompanion);
    int old = state;
    state = static_cast<uint8_t>(now);
    // While reset is not 1, the strobe level is still recorded but no shift begins or ends.
    if (now == old || mc_in(f, kReset) != LEVEL_HIGH) return;
    if (old == LEVEL_LOW) {
        if (in) begin_shift_in(f, now == LEVEL_X, pin);
        else begin_shift_out(f, now == LEVEL_X);
    } else if (now == LEVEL_LOW) {
        if (in) end_shift_in(f);
        else end_shift_out(f);
    } else if (now == LEVEL_X) {
        // A 1 -> X strobe makes an accepted shift undefined, and its ready output goes to X.
        uint8_t& taken = in ? f->in_taken : f->out_taken;
        if (taken) {
            taken = 2;
            set_ready(f, in ? kInputReady : kOutputReady, LEVEL_X);
        }
    }
}

void evaluate(Element* e) {
    auto* f = static_cast<Fifo*>(e);
    if (!f->shape) return;   // no model entry named this IC: no queue to work on
    int pin = sim_run().current_pin;
    if (pin == kReset) {
        master_reset(f, mc_in(e, kReset), elem_previous_pin_level(e, kReset));
        // A reset that ends while both shift-in pins are 1 stores a word at once.
        f->shift_in = LEVEL_LOW;
        f->shift_out = static_cast<uint8_t>(strobe(e, kShiftOut, kOutCompanion));
        if (mc_in(e, kReset) == LEVEL_HIGH) strobe_changed(f, true, kShiftIn);
        else f->shift_in = static_cast<uint8_t>(strobe(e, kShiftIn, kInCompanion));
    } else if (pin == kShiftIn || pin == kInCompanion) {
        strobe_changed(f, true, pin);
    } else if (pin == kShiftOut || pin == kOutCompanion) {
        strobe_changed(f, false, pin);
    }
}

void initial_evaluation(Element* e) {
    auto* f = static_cast<Fifo*>(e);
    f->head = f->count = 0;
    f->in_taken = f->out_taken = 0;
    // Both ready outputs are X until the first master reset drives them.
    f->input_ready = f->output_ready = LEVEL_X;
    f->shift_in = static_cast<uint8_t>(strobe(e, kShiftIn, kInCompanion));
    f->shift_out = static_cast<uint8_t>(strobe(e, kShiftOut, kOutCompanion));
}

void take_shape(Element* e, const FifoShape* shape) {
    // The IC needs 5 + w inputs and 2 + w outputs. For example, width 8 needs 13 inputs and 10
    // outputs.
    mg_check_pins(e, 5 + shape->width, 2 + shape->width);
    auto* f = static_cast<Fifo*>(e);
    size_t bytes = static_cast<size_t>(shape->depth) * static_cast<size_t>(shape->width);
    f->shape = shape;
    f->words = static_cast<uint8_t*>(sim_run_block(bytes));
    f->saved = static_cast<uint8_t*>(sim_run_block(bytes));
    // Every stored level starts as X, as does the saved copy.
    std::memset(f->words, LEVEL_X, bytes);
    std::memset(f->saved, LEVEL_X, bytes);
    e->race_check = 1;
}

void read_model_parameters(Element* e, int count) {
    auto* shape = static_cast<FifoShape*>(sim_run_block(sizeof(FifoShape)));
    shape->depth = mg_integer(e, "FIFO depth", 1, 65535);
    shape->width = mg_integer(e, "FIFO width", 1, 4096);
    // Any value other than 1 turns clearing off.
    shape->clear_outputs = mg_integer(e, "FIFO clear flag", INT32_MIN, INT32_MAX) == 1 ? 1 : 0;
    take_shape(e, shape);
    // Every IC of the entry shares one shape but gets its own word and saved buffers.
    for (int i = 1; i < count; ++i) take_shape(mg_next_ic(e), shape);
}

}  // namespace

Element* fifo_new() {
    auto* f = mem_new<Fifo>();
    if (!f) sim_error_procedure("Not enough memory. Cannot proceed.");
    ic_init_class(f);
    if (f->cls->evaluate != evaluate) {
        f->cls->evaluate = evaluate;
        f->cls->initial_evaluation = initial_evaluation;
        f->cls->read_model_parameters = read_model_parameters;
    }
    f->shape = nullptr;
    f->words = f->saved = nullptr;
    return f;
}
