// STATRAM: a static RAM with a logic-array output stage, timing checks and an access time.
#include "simulation/simulator/models/statram.h"

#include <algorithm>

#include "base/mem.h"
#include "simulation/simulator/check.h"
#include "simulation/simulator/delay.h"
#include "simulation/simulator/ic.h"
#include "simulation/simulator/models/memory.h"
#include "simulation/simulator/models/model_group.h"
#include "simulation/simulator/race.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/sqs.h"
#include "simulation/simulator/transition.h"

namespace {

// Title handed to every timing check of this model.
const char* const CHECK_TITLE = "Timing violation";
// Each level takes three bits, so ten levels fill 30 bits of a 32-bit storage word.
constexpr int LEVELS_PER_WORD = 10;

// Rounds up: a width of 16 levels takes (16 + 9) / 10 = 2 words per address.
int words_per_entry(const StatramShape* s) { return (s->width + LEVELS_PER_WORD - 1) / LEVELS_PER_WORD; }

// Each address owns its own run of words. With width 16, address 5, bit 13: word 5 * 2 + 1 = 11,
// field shift 3 * 3 = 9.
int stored(const Statram* r, int32_t address, int bit) {
    uint32_t word = r->store[static_cast<size_t>(address) * words_per_entry(r->shape) + bit / LEVELS_PER_WORD];
    return static_cast<int>((word >> (3 * (bit % LEVELS_PER_WORD))) & 7u);
}

// Uses the same word and shift as stored(). The three-bit field is cleared first, so the new level
// replaces the old one rather than being ORed into it.
void store(Statram* r, int32_t address, int bit, int level) {
    uint32_t& word = r->store[static_cast<size_t>(address) * words_per_entry(r->shape) + bit / LEVELS_PER_WORD];
    int shift = 3 * (bit % LEVELS_PER_WORD);
    word = (word & ~(7u << shift)) | (static_cast<uint32_t>(level) & 7u) << shift;
}

// Builds one word with X in all ten fields and fills the whole store, covering every address and
// bit.
void wipe(Statram* r) {
    uint32_t all_x = 0;
    for (int k = 0; k < LEVELS_PER_WORD; ++k) all_x |= static_cast<uint32_t>(LEVEL_X) << (3 * k);
    std::fill(r->store, r->store + r->shape->storage, all_x);
}

// The write enable follows the address and enable inputs. With a = 4 and e = 2 it is pin -7, and
// data bit 0 is pin -8.
int we_pin(const StatramShape* s) { return -(s->address_bits + s->enables + 1); }
int data_pin(const StatramShape* s, int bit) { return we_pin(s) - 1 - bit; }

// Bits of the addressed word that differ from the data inputs become X; with the address
// undefined every word does.
void spoil_differing(Statram* r, int32_t address) {
    if (address < 0) {
        wipe(r);
        return;
    }
    for (int bit = 0; bit < r->shape->width; ++bit) {
        if (stored(r, address, bit) != elem_pin_level(r, data_pin(r->shape, bit))) store(r, address, bit, LEVEL_X);
    }
}

// The timing checks of a change at `pin`; false when one failed. `address` becomes -1 when
// the address is no longer defined.
bool check(Statram* r, int pin, int level, int previous, int enable, bool enabled, bool was_enabled, int we,
           int32_t* address) {
    // Pin -pin counts from 1. The first a inputs are address bits, the next e are enables, and any
    // later pin is classed as neither.
    const StatramShape* s = r->shape;
    int n = -pin;
    bool is_address = n <= s->address_bits;
    bool is_enable = !is_address && n <= s->address_bits + s->enables;
    bool is_we = pin == we_pin(s);
    bool failed = false;
    // An enable change is tested against every address input. This happens when the part is or was
    // enabled, or always when enable_test is 0. Any failure leaves the address undefined for the
    // rest of this evaluation.
    if (is_enable && (enabled || was_enabled || s->enable_test == 0)) {
        for (int i = 1; i <= s->address_bits; ++i)
            if (tim_check_timing(r, -i, pin, CHECK_TITLE)) failed = true;
        if (failed) *address = -1;
    }
    // An address change while enabled is tested against the enable that changed last, when there
    // is one.
    if (is_address && enabled && r->last_enable_pin && tim_check_timing(r, r->last_enable_pin, pin, CHECK_TITLE)) {
        *address = -1;
        failed = true;
    }
    // last_pin is 0 until some input has changed without a violation; with no reference pin the
    // checks against it are skipped.
    bool last = r->last_pin != 0;
    // With WE high, a rise of WE (end of a write) is tested against the last good input, and a
    // failure wipes the store. Any other pin is tested against WE, and a failure spoils only the
    // differing bits at the address.
    if (we == LEVEL_HIGH) {
        if (is_we && previous == LEVEL_LOW) {
            if (last && tim_check_timing(r, r->last_pin, pin, CHECK_TITLE)) {
                wipe(r);
                failed = true;
            }
        } else if (!is_we && tim_check_timing(r, we_pin(s), pin, CHECK_TITLE)) {
            spoil_differing(r, *address);
            failed = true;
        }
    } else if (we == LEVEL_LOW) {
        if (is_we && previous == LEVEL_HIGH) {
            if (last && tim_check_timing(r, r->last_pin, pin, CHECK_TITLE)) {
                spoil_differing(r, *address);
                failed = true;
            }
        } else if (!is_we && tim_check_timing(r, we_pin(s), pin, CHECK_TITLE)) {
            wipe(r);
            failed = true;
        }
    }
    // A defined disable outside a read, tested against the last good input, wipes the store when
    // it fails.
    if (is_enable && was_enabled && !enabled && enable != LEVEL_X && we != LEVEL_HIGH && last &&
        tim_check_timing(r, r->last_pin, pin, CHECK_TITLE)) {
        wipe(r);
        failed = true;
    }
    (void)level;
    return !failed;
}

void evaluate(Element* e) {
    auto* r = static_cast<Statram*>(e);
    const StatramShape* s = r->shape;
    int pin = sim_run().current_pin;
    // Only changes of input pins are handled; outputs and pin 0 return at once.
    if (pin >= 0 || -pin > e->inputs) return;
    int level = elem_pin_level(e, pin);
    int previous = elem_previous_pin_level(e, pin);
    // Output modes 4 and above make the enables active low.
    int on = s->mode >= 4 ? LEVEL_LOW : LEVEL_HIGH;
    int enable = mem_combine_enables(e, s->address_bits + 1, s->enables, s->disabling, nullptr);
    bool enabled = enable == on;
    bool was_enabled = r->enable == on;
    r->enable = static_cast<uint8_t>(enable);
    int we = elem_pin_level(e, we_pin(s));
    bool is_address = -pin <= s->address_bits;
    bool is_enable = !is_address && -pin <= s->address_bits + s->enables;
    bool timed = false;
    // In access-time mode an address change sets data_valid to now plus the mean delay of output 1
    // rising. delay_mean() then holds output changes back until that time.
    if (is_address && s->access_mode >= 2) {
        r->data_valid = sqs_now() + ic_delay_mean(e, 1, LEVEL_LOW, LEVEL_HIGH, pin, level);
        timed = true;
    }
    int32_t address = mem_address(e, 1, s->address_bits);
    bool ok = true;
    if (s->checks == 1) ok = check(r, pin, level, previous, enable, enabled, was_enabled, we, &address);
    // Only a violation-free change becomes the reference pin for later checks.
    if (ok) r->last_pin = static_cast<int16_t>(pin);
    if (is_enable) r->last_enable_pin = static_cast<int16_t>(pin);
    r->previous_address = r->address;
    r->address = address;

    // Enabled with WE low is a write of the data inputs. With an undefined address, any word may
    // have been written, so all become X.
    if (enabled && we == LEVEL_LOW) {
        if (address < 0) {
            wipe(r);
        } else {
            for (int bit = 0; bit < s->width; ++bit) store(r, address, bit, elem_pin_level(e, data_pin(s, bit)));
        }
    } else if ((enabled || enable == LEVEL_X) && we != LEVEL_HIGH) {
        spoil_differing(r, address);
    } else if ((enabled || enable == LEVEL_X) && we == LEVEL_HIGH) {
        for (int bit = 0; bit < s->width; ++bit) r->values[bit] = static_cast<uint8_t>(address < 0 ? LEVEL_X : stored(r, address, bit));
    }

    // The output stage over the enable, the write enable, the values, the data inputs and the
    // extra pins.
    LogicArray* la = s->logic;
    // The order here must match the input vector of the output logic. It holds 2 + 2w + x entries,
    // the size read_model_parameters demands.
    int at = 0;
    la->work[at++] = static_cast<uint8_t>(enable);
    la->work[at++] = static_cast<uint8_t>(we);
    for (int bit = 0; bit < s->width; ++bit) la->work[at++] = r->values[bit];
    for (int bit = 0; bit < s->width; ++bit) la->work[at++] = static_cast<uint8_t>(elem_pin_level(e, data_pin(s, bit)));
    for (int k = 0; k < s->extras; ++k)
        la->work[at++] = static_cast<uint8_t>(elem_pin_level(e, data_pin(s, s->width + k)));
    la_evaluate(la);
    const uint8_t* out = la_last_outputs(la);
    // Output pin k + 1 takes the k-th output of the last array.
    for (int k = 0; k < s->width; ++k) {
        int pin_out = k + 1;
        // After a failed check, an X output whose newest transition is still pending is driven
        // undefined at once instead of being scheduled again.
        if (!ok && out[k] == LEVEL_X && tim_is_pending(elem_newest(e, pin_out))) {
            elem_drive_undefined(e, pin_out);
            continue;
        }
        mem_drive_if_changed(e, pin_out, out[k], timed);
    }
}

double delay_mean(Element* e, int pin, int from, int to, int trigger, int trigger_level) {
    auto* r = static_cast<Statram*>(e);
    double mean = ic_delay_mean(e, pin, from, to, trigger, trigger_level);
    // Changes to a defined level wait at least until data_valid. For example, mean 10, data_valid
    // 50 and now 30 give max(10, 20) = 20.
    if (r->shape->access_mode < 2 || (to != LEVEL_LOW && to != LEVEL_HIGH)) return mean;
    return std::max(mean, r->data_valid - sqs_now());
}

void initial_evaluation(Element* e) {
    auto* r = static_cast<Statram*>(e);
    // Every stored level, output value and address starts undefined, and there is no reference
    // pin.
    wipe(r);
    std::fill(r->values, r->values + r->shape->width, static_cast<uint8_t>(LEVEL_X));
    r->address = -1;
    r->previous_address = -1;
    r->last_pin = 0;
    r->last_enable_pin = 0;
    r->enable = LEVEL_X;
    r->data_valid = 0.0;
    ic_pair_pins(e);
}

void read_model_parameters(Element* e, int count) {
    auto* s = static_cast<StatramShape*>(sim_run_block(sizeof(StatramShape)));
    // The access value is optional and read first; the extra-pin count is only present in the
    // group when it is above 0.
    int32_t access = 0;
    mg_optional(&access);
    s->access_mode = access;
    int a = mg_integer(e, "address inputs", 0, MEM_MAX_ADDRESS_BITS);
    int w = mg_integer(e, "word width", 1, 4096);
    // The work-vector size is read to keep the group's order but not kept.
    mg_integer(e, "work-vector size", 1, 4096);
    s->logic = la_read_block(e);
    int en = mg_integer(e, "enable inputs", 0, 4096);
    s->mode = static_cast<uint8_t>(mg_integer(e, "output mode", 0, 255));
    s->disabling = static_cast<uint8_t>(mg_integer(e, "disabling level", 0, 1));
    // The flag switches checks on only when it is exactly 1; any non-zero enable-test value counts
    // as 1.
    s->checks = static_cast<uint8_t>(mg_integer(e, "timing-check flag", INT32_MIN, INT32_MAX) == 1 ? 1 : 0);
    s->enable_test = mg_integer(e, "enable-test value", INT32_MIN, INT32_MAX) == 0 ? 0 : 1;
    int32_t given = mg_integer(e, "storage words", 0, INT32_MAX);
    int x = access > 0 ? mg_integer(e, "extra pins", 0, 4096) : 0;
    // The storage follows from the address and word widths; the group must have room for it.
    int64_t needed = (int64_t{1} << a) * ((w + LEVELS_PER_WORD - 1) / LEVELS_PER_WORD);
    if (needed > STATRAM_MAX_STORAGE) {
        mg_refuse(e, "2^%d words of %d levels take %lld storage words, at most %d", a, w, static_cast<long long>(needed),
                  STATRAM_MAX_STORAGE);
    }
    // The given count only has to be large enough; each IC allocates exactly the needed words.
    if (given < needed) {
        mg_refuse(e, "%d storage words, 2^%d words of %d levels take %lld", given, a, w, static_cast<long long>(needed));
    }
    const LogicArray* la = s->logic;
    if (la->inputs[0] != 2 + 2 * w + x || la->outputs[la->arrays - 1] < w) {
        mg_refuse(e, "the output logic has %d inputs and %d outputs, the model needs %d and at least %d", la->inputs[0],
                  la->outputs[la->arrays - 1], 2 + 2 * w + x, w);
    }
    s->address_bits = static_cast<int16_t>(a);
    s->width = static_cast<int16_t>(w);
    s->enables = static_cast<int16_t>(en);
    s->extras = static_cast<int16_t>(x);
    s->storage = static_cast<int32_t>(needed);
    Element* ic = e;
    // The first IC of the entry is e itself; the rest are fetched in turn. All share one shape but
    // each gets its own store and values.
    for (int i = 0; i < count; ++i) {
        if (i > 0) ic = mg_next_ic(e);
        // Inputs are a address bits, en enables, one write enable, w data and x extras; there are
        // w outputs.
        mg_check_pins(ic, a + en + 1 + w + x, w);
        auto* r = static_cast<Statram*>(ic);
        r->shape = s;
        r->store = static_cast<uint32_t*>(sim_run_block(static_cast<size_t>(needed) * sizeof(uint32_t)));
        r->values = static_cast<uint8_t*>(sim_run_block(static_cast<size_t>(w)));
        r->race_check = 1;
    }
}

}  // namespace

Element* statram_new() {
    auto* r = mem_new_model<Statram>();
    // The class table is shared. It is filled on the first construction, and later ones see
    // evaluate already set and skip it.
    if (r->cls->evaluate != evaluate) {
        r->cls->evaluate = evaluate;
        r->cls->initial_evaluation = initial_evaluation;
        r->cls->read_model_parameters = read_model_parameters;
        r->cls->delay_mean = delay_mean;
    }
    r->race_check = 1;
    return r;
}
