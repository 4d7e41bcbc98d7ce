// PROM and RPROM: read-only memories over PROM files, the second with an output register.
#include "simulation/simulator/models/prom.h"

#include <algorithm>
#include <string>

#include "base/mem.h"
#include "base/text.h"
#include "platform/ascii.h"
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

// The title given to every timing check of the RPROM.
const char* const CHECK_TITLE = "Timing violation";

// ---- Content files shared by both models -------------------------------------------------

const char* instance_of(const Element* e) { return e->instance_name ? e->instance_name : ""; }

const PromWords* open_content(Element* e, const char* name) {
    // A null name, from a part whose user group is missing, fails the same way as a file that
    // cannot be opened.
    const PromWords* words = name ? mem_prom_content(name) : nullptr;
    if (!words) sim_error_procedure(text_format(PROM_NO_CONTENT, instance_of(e)).c_str());
    return words;
}

// The user group: two integers that are not used, then the content file's name.
char* read_file_name(Element* e) {
    mg_integer(e, "first user value", INT32_MIN, INT32_MAX);
    mg_integer(e, "second user value", INT32_MIN, INT32_MAX);
    std::string name = ascii_lower_copy(mg_text(e, "content file name"));
    // The name's copy lives in a block of the run, so file_name stays usable while the run goes
    // on.
    auto* copy = static_cast<char*>(sim_run_block(name.size() + 1));
    name.copy(copy, name.size());
    return copy;
}

// The level of output `out` (1 ... d) in word w; X for a character other than '0' or '1' and
// for an output the record is too short for. The caller has checked that w is in the file.
int word_level(const PromWords* words, int32_t w, int data_bits, int out) {
    // Output d is the record's first character and output 1 its last: with d 8, output 8 reads
    // index 0 and output 1 index 7, so a record of 6 characters leaves outputs 1 and 2 at X.
    int index = data_bits - out;
    return index < words->length(w) ? mem_char_level(words->word(w)[index]) : LEVEL_X;
}

// Opening and closing the content file, the same for both models: the run opens it at its
// start (resume) and closes it at its end (final report); the user group names it. A part
// whose user group is missing names none: at its initial evaluation, before the run, that
// ends the run as a file that cannot be opened does.
template <typename T>
void content_resume(Element* e) {
    auto* m = static_cast<T*>(e);
    // Opens only when no content is open, so a file already opened by read_user_parameters is
    // kept.
    if (!m->content) m->content = open_content(e, m->file_name);
}

template <typename T>
void content_final_report(Element* e) {
    auto* m = static_cast<T*>(e);
    if (m->content) mem_prom_release(m->content);
    // Clearing the pointer lets the next resume open the file again.
    m->content = nullptr;
}

template <typename T>
void content_read_user_parameters(Element* e) {
    auto* m = static_cast<T*>(e);
    m->file_name = read_file_name(e);
    // A second user group replaces the content, releasing what was open.
    if (m->content) mem_prom_release(m->content);
    m->content = open_content(e, m->file_name);
}

// Inverted inputs named by pin number, each one of pins -first ... -(first + count - 1).
uint8_t* read_inverted(Element* e, const char* what, int first, int count) {
    auto* flags = static_cast<uint8_t*>(sim_run_block(static_cast<size_t>(count) + 1));
    int k = mg_integer(e, what, 0, count);
    for (int i = 0; i < k; ++i) {
        int pin = mg_integer(e, "inverted input pin", -(first + count - 1), -first);
        // Pin -first maps to flag 0; with first 5 and count 3 the pins are -5 .. -7, and pin -6
        // sets flags[1].
        flags[-pin - first] = 1;
    }
    return flags;
}

// ---- PROM ----------------------------------------------------------------------------------

bool prom_disabled(const Prom* p, int enable) {
    // Modes 8 and above never disable; modes 4 .. 7 disable on a high enable and 0 .. 3 on a low
    // one, and an X enable always disables.
    if (p->mode >= 8) return false;
    return enable == LEVEL_X || enable == (p->mode >= 4 ? LEVEL_HIGH : LEVEL_LOW);
}

void prom_evaluate(Element* e) {
    auto* p = static_cast<Prom*>(e);
    int pin = sim_run().current_pin;
    // Only input pin changes are handled; output changes return at once.
    if (pin >= 0 || -pin > e->inputs) return;
    double now = sqs_now();
    bool address_pin = -pin <= p->address_bits;
    if (address_pin && p->access_rule) {
        // An address change moves the time from which the new word is valid, for the access rule
        // in prom_delay_mean.
        p->data_valid = now + ic_delay_mean(e, 1, LEVEL_LOW, LEVEL_HIGH, pin, elem_pin_level(e, pin));
    }
    int enable = mem_combine_enables(e, p->address_bits + 1, p->enables, p->disabling, p->inverted);
    bool changed = enable != p->enable;
    if (changed) {
        p->enable = static_cast<uint8_t>(enable);
        // Keeps the pin that changed the enable, so output transitions it triggered can be found
        // at the drive below.
        p->enable_pin = static_cast<int16_t>(pin);
    }
    if (prom_disabled(p, enable)) {
        if (!changed) return;
        // Disabled outputs take X for an X enable, otherwise the level mode % 4; for example, mode
        // 5 drives level 1.
        int level = enable == LEVEL_X ? LEVEL_X : p->mode % 4;
        for (int out = 1; out <= p->data_bits; ++out) mem_drive_if_changed(e, out, level, false);
        return;
    }
    // A change of an enable input that leaves the combined enable as it was, while the outputs are
    // enabled, changes nothing.
    if (!changed && !address_pin) return;

    // Enabled before the addressed word is valid: the outputs show X until it is.
    bool forced = false;
    // When enabling ends before the addressed word is valid, the outputs first go to X, and the
    // later drives pass forced.
    if (p->access_rule && changed &&
        now + ic_delay_mean(e, 1, LEVEL_LOW, LEVEL_HIGH, pin, elem_pin_level(e, pin)) < p->data_valid) {
        for (int out = 1; out <= p->data_bits; ++out) mem_drive_if_changed(e, out, LEVEL_X, true);
        forced = true;
    }
    int32_t address = mem_address(e, 1, p->address_bits);
    // A negative address drives every output X.
    if (address < 0) {
        for (int out = 1; out <= p->data_bits; ++out) mem_drive_if_changed(e, out, LEVEL_X, forced);
        return;
    }
    if (!p->content || address >= p->content->count()) {
        // A word beyond the file is reported, and its outputs show X.
        mem_prom_missing_word(e, address);
        for (int out = 1; out <= p->data_bits; ++out) mem_drive_if_changed(e, out, LEVEL_X, forced);
        return;
    }
    for (int out = p->data_bits; out >= 1; --out) {
        SignalProcess* newest = elem_newest(e, out);
        // A pending transition that the enable pin triggered makes the new level pass as forced
        // too.
        bool by_enable = newest && newest->transition && newest->transition->trigger_pin == p->enable_pin;
        mem_drive_if_changed(e, out, word_level(p->content, address, p->data_bits, out), forced || by_enable);
    }
}

double prom_delay_mean(Element* e, int pin, int from, int to, int trigger, int trigger_level) {
    auto* p = static_cast<Prom*>(e);
    double mean = ic_delay_mean(e, pin, from, to, trigger, trigger_level);
    // Only transitions to 0 or 1 wait for the data; X and Z keep the plain delay.
    if (!p->access_rule || (to != LEVEL_LOW && to != LEVEL_HIGH)) return mean;
    // For example, a mean of 10 with the data valid 25 after now gives 25.
    return std::max(mean, p->data_valid - sqs_now());
}

void prom_initial_evaluation(Element* e) {
    content_resume<Prom>(e);
    auto* p = static_cast<Prom*>(e);
    // Starting the enable at X makes the first enable change count as a change.
    p->enable = LEVEL_X;
    p->enable_pin = 0;
    p->data_valid = 0.0;
    ic_pair_pins(e);
}

void prom_read_model_parameters(Element* e, int count) {
    int32_t rule = 0;
    // The optional rule comes first; only a value above 0 turns the access rule on.
    bool has_rule = mg_optional(&rule);
    int a = mg_integer(e, "address inputs", 0, MEM_MAX_ADDRESS_BITS);
    int d = mg_integer(e, "data outputs", 1, 32767);
    // The bound keeps address and enable inputs together at no more than 32767.
    int en = mg_integer(e, "enable inputs", 0, 32767 - a);
    int disabling = mg_integer(e, "disabling level", 0, 1);
    uint8_t* inverted = read_inverted(e, "inverted inputs", a + 1, en);
    int mode = mg_integer(e, "output mode", 0, 255);
    Element* ic = e;
    for (int i = 0; i < count; ++i) {
        if (i > 0) ic = mg_next_ic(e);
        mg_check_pins(ic, a + en, d);
        auto* p = static_cast<Prom*>(ic);
        p->access_rule = has_rule && rule > 0 ? 1 : 0;
        p->address_bits = static_cast<int16_t>(a);
        p->data_bits = static_cast<int16_t>(d);
        p->enables = static_cast<int16_t>(en);
        p->disabling = static_cast<uint8_t>(disabling);
        // All ICs of the entry share one inverted-input table.
        p->inverted = inverted;
        p->mode = static_cast<uint8_t>(mode);
        p->race_check = 1;
    }
}

// ---- RPROM ---------------------------------------------------------------------------------

int clock_pin(const Rprom* r) { return -(r->address_bits + r->sync_count + r->async_count + 1); }
// Address pins come first, then synchronous and asynchronous enables, the clock, and the preset;
// with a 4, 2 and 1 the clock is -8 and the preset -9.
int preset_pin(const Rprom* r) { return clock_pin(r) - 1; }

int sync_group(Rprom* r) {
    return mem_combine_enables(r, r->address_bits + 1, r->sync_count, LEVEL_LOW, r->sync_inverted);
}
int async_group(Rprom* r) {
    return mem_combine_enables(r, r->address_bits + r->sync_count + 1, r->async_count, LEVEL_LOW, r->async_inverted);
}

// Loads word w into the register: every bit that differs takes the word's level (X with
// `undefined`, or for a word beyond the file, which is reported) and records `cause`.
void load_word(Rprom* r, int32_t w, bool undefined, uint8_t cause) {
    // An undefined load skips the file check, so only defined loads report a missing word.
    if (!undefined && (!r->content || w >= r->content->count())) {
        mem_prom_missing_word(r, w);
        undefined = true;
    }
    for (int out = 1; out <= r->data_bits; ++out) {
        int level = undefined ? LEVEL_X : word_level(r->content, w, r->data_bits, out);
        uint8_t& bit = r->reg[out - 1];
        if (bit != level) {
            bit = static_cast<uint8_t>(level);
            // The cause is kept only for bits that change, so a failed check later spoils just the
            // bits that load set.
            r->cause[out - 1] = cause;
        }
        // Every bit is unmarked, even one whose level stays the same.
        r->marked[out - 1] = 0;
    }
}

// Makes X every register bit loaded by `cause` (a failed check).
void spoil(Rprom* r, uint8_t cause) {
    for (int k = 0; k < r->data_bits; ++k) {
        if (r->cause[k] != cause) continue;
        r->reg[k] = LEVEL_X;
        // Marked bits are driven undefined by rprom_outputs even when their level was already X.
        r->marked[k] = 1;
    }
}

void rprom_outputs(Rprom* r, bool undefined_all) {
    // A latched synchronous high wins; otherwise an asynchronous level other than low is used,
    // else the latched synchronous level, so sync low with async X gives X.
    int enable = r->sync_latched == LEVEL_HIGH ? int{LEVEL_HIGH} : r->async_value != LEVEL_LOW ? int{r->async_value} : int{r->sync_latched};
    bool disabled = r->mode < 8 && (enable == LEVEL_X || enable == (r->mode >= 4 ? LEVEL_HIGH : LEVEL_LOW));
    for (int out = 1; out <= r->data_bits; ++out) {
        int level = !disabled ? r->reg[out - 1] : enable == LEVEL_X ? LEVEL_X : r->mode % 4;
        if (!disabled && (r->marked[out - 1] || undefined_all) && level == LEVEL_X) {
            r->marked[out - 1] = 0;
            // Drives undefined only when the pin is not already X.
            if (elem_pin_level_with_z(r, out) != LEVEL_X) elem_drive_undefined(r, out);
            continue;
        }
        mem_drive_if_changed(r, out, level, false);
    }
}

void rprom_clock(Rprom* r, int level, int previous) {
    int clock = clock_pin(r);
    if (level == LEVEL_HIGH && previous != LEVEL_HIGH) {
        // A rise from X is a rise, but what it loads is undefined.
        bool undefined = previous != LEVEL_LOW;
        if (tim_check_timing(r, clock, clock, CHECK_TITLE)) undefined = true;
        int sync = undefined ? LEVEL_X : sync_group(r);
        // Checks the last synchronous enable that changed against this clock edge; a failure
        // latches X.
        if (r->last_sync_pin && tim_check_timing(r, r->last_sync_pin, clock, CHECK_TITLE)) sync = LEVEL_X;
        r->sync_latched = static_cast<uint8_t>(sync);
        int32_t address = mem_address(r, 1, r->address_bits);
        for (int i = 1; i <= r->address_bits; ++i)
            if (tim_check_timing(r, -i, clock, CHECK_TITLE)) undefined = true;
        int32_t word = address;
        if (r->preset > 0 && elem_pin_level(r, preset_pin(r)) != LEVEL_HIGH) {
            // With the preset active the word loaded is 1 << a, one past the addressed words; for
            // a 4 it is word 16.
            word = int32_t{1} << r->address_bits;
            if (elem_pin_level(r, preset_pin(r)) != LEVEL_LOW) undefined = true;
            // Flag 2 is the clocked preset, so its timing is checked against the clock.
            if (r->preset == 2 && tim_check_timing(r, preset_pin(r), clock, CHECK_TITLE)) undefined = true;
        } else if (address < 0) {
            undefined = true;
        }
        load_word(r, word, undefined, 1);
    } else if (level == LEVEL_LOW && previous == LEVEL_HIGH) {
        // A failed check on the falling edge spoils only the bits this clock edge loaded.
        if (tim_check_timing(r, clock, clock, CHECK_TITLE)) spoil(r, 1);
    }
}

void rprom_evaluate(Element* e) {
    auto* r = static_cast<Rprom*>(e);
    int pin = sim_run().current_pin;
    if (pin >= 0 || -pin > e->inputs) return;
    int level = elem_pin_level(e, pin);
    int previous = elem_previous_pin_level(e, pin);
    int n = -pin;
    bool undefined_all = false;
    if (pin == clock_pin(r)) {
        rprom_clock(r, level, previous);
    } else if (r->preset > 0 && pin == preset_pin(r)) {
        // Only flag 1 acts on a change of the preset pin; flag 2 acts only at the clock.
        if (r->preset != 1 || level == previous) return;
        if (level != LEVEL_HIGH) {
            // A low preset loads the preset word at once and an X preset loads X, both as cause 2.
            load_word(r, int32_t{1} << r->address_bits, level != LEVEL_LOW, 2);
        } else if (tim_check_timing(r, pin, clock_pin(r), CHECK_TITLE)) {
            spoil(r, 2);
        }
    } else if (n > r->address_bits && n <= r->address_bits + r->sync_count) {
        // Remembered for the check at the next clock edge; a failed check now latches X and drives
        // every X output undefined.
        r->last_sync_pin = static_cast<int16_t>(pin);
        if (!tim_check_timing(r, pin, clock_pin(r), CHECK_TITLE)) return;
        r->sync_latched = LEVEL_X;
        undefined_all = true;
    } else if (n > r->address_bits + r->sync_count) {
        // The asynchronous enables take effect at once, without the clock.
        r->async_value = static_cast<uint8_t>(async_group(r));
    } else {
        return;   // an address input counts at the clock
    }
    rprom_outputs(r, undefined_all);
}

void rprom_initial_evaluation(Element* e) {
    content_resume<Rprom>(e);
    auto* r = static_cast<Rprom*>(e);
    for (int k = 0; k < r->data_bits; ++k) {
        r->reg[k] = LEVEL_X;
        r->cause[k] = 0;
        r->marked[k] = 0;
    }
    // With the latched sync high the outputs stay disabled in modes 0 .. 7 until the first clock.
    r->sync_latched = LEVEL_HIGH;
    r->async_value = LEVEL_X;
    r->last_sync_pin = 0;
    ic_pair_pins(e);
    // Starts every output at Z through the class, before any clock loads the register.
    for (int out = 1; out <= r->data_bits; ++out) e->cls->drive_output(e, out, LEVEL_Z);
}

void rprom_read_model_parameters(Element* e, int count) {
    // The bound is one below the PROM's, so the preset word 1 << a still fits.
    int a = mg_integer(e, "address inputs", 0, MEM_MAX_ADDRESS_BITS - 1);
    int d = mg_integer(e, "data outputs", 1, 32767);
    int e1 = mg_integer(e, "synchronous enables", 0, 8192);
    int e2 = mg_integer(e, "asynchronous enables", 0, 8192);
    uint8_t* first = read_inverted(e, "inverted synchronous enables", a + 1, e1);
    uint8_t* second = read_inverted(e, "inverted asynchronous enables", a + e1 + 1, e2);
    int mode = mg_integer(e, "output mode", 0, 255);
    int preset = mg_integer(e, "preset flag", 0, 2);
    // The clock adds one input, and a preset flag of 1 or 2 adds one more.
    int inputs = a + e1 + e2 + 1 + (preset > 0 ? 1 : 0);
    Element* ic = e;
    for (int i = 0; i < count; ++i) {
        if (i > 0) ic = mg_next_ic(e);
        mg_check_pins(ic, inputs, d);
        auto* r = static_cast<Rprom*>(ic);
        r->address_bits = static_cast<int16_t>(a);
        r->data_bits = static_cast<int16_t>(d);
        r->sync_count = static_cast<int16_t>(e1);
        r->async_count = static_cast<int16_t>(e2);
        r->sync_inverted = first;
        r->async_inverted = second;
        r->mode = static_cast<uint8_t>(mode);
        r->preset = static_cast<uint8_t>(preset);
        // The register, the causes and the marks belong to each IC, unlike the shared
        // inverted-input tables.
        r->reg = static_cast<uint8_t*>(sim_run_block(static_cast<size_t>(d)));
        r->cause = static_cast<uint8_t*>(sim_run_block(static_cast<size_t>(d)));
        r->marked = static_cast<uint8_t*>(sim_run_block(static_cast<size_t>(d)));
    }
}

}  // namespace

Element* prom_new() {
    auto* p = mem_new_model<Prom>();
    // The hooks are installed only when the class does not already carry them; the content hooks
    // are the same templates as RPROM's.
    if (p->cls->evaluate != prom_evaluate) {
        p->cls->evaluate = prom_evaluate;
        p->cls->initial_evaluation = prom_initial_evaluation;
        p->cls->read_model_parameters = prom_read_model_parameters;
        p->cls->read_user_parameters = content_read_user_parameters<Prom>;
        p->cls->resume = content_resume<Prom>;
        p->cls->final_report = content_final_report<Prom>;
        p->cls->delay_mean = prom_delay_mean;
    }
    p->race_check = 1;
    // Starts the enable at X, as initial evaluation does.
    p->enable = LEVEL_X;
    return p;
}

Element* rprom_new() {
    auto* r = mem_new_model<Rprom>();
    // Unlike PROM, no delay_mean hook is set, so RPROM keeps the class's own delays.
    if (r->cls->evaluate != rprom_evaluate) {
        r->cls->evaluate = rprom_evaluate;
        r->cls->initial_evaluation = rprom_initial_evaluation;
        r->cls->read_model_parameters = rprom_read_model_parameters;
        r->cls->read_user_parameters = content_read_user_parameters<Rprom>;
        r->cls->resume = content_resume<Rprom>;
        r->cls->final_report = content_final_report<Rprom>;
    }
    r->race_check = 1;
    return r;
}
