// The forms of Clock, Counter and Shift, and Show distribution.
#include "simulation/stimedit/gencmds.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/text.h"
#include "graphics/editor/event.h"
#include "graphics/editor/input.h"
#include "graphics/gk.h"
#include "simulation/stimedit/command.h"
#include "simulation/stimedit/dialog.h"
#include "simulation/stimedit/draw.h"
#include "simulation/stimedit/geometry.h"
#include "simulation/stimedit/screen.h"
#include "simulation/stimedit/signals.h"
#include "simulation/stimedit/state.h"
#include "simulation/stimedit/stimform.h"
#include "simulation/stimedit/stimuli.h"

namespace {

constexpr double kFormLeft = 0.53;
constexpr double kFormTop = 0.66;
constexpr double kMaxReal = 1.0e37;
constexpr long long kMaxCount = 4294967295LL;     // 32-bit counts: -2^31 to 2^32 - 1
constexpr long long kMinCount = -2147483648LL;
constexpr size_t kAnswer = 81;

SeGeneratorSettings g_settings;

Stimuli* current() { return se_editor().current; }

std::string count_text(long long v) {
    char text[32];
    std::snprintf(text, sizeof text, "%-10lld", v);
    return text;
}

std::string real_text(double v) { return se_time_label(v); }

std::string frequency_text(double h1, double h2) {
    SeFrequency f = se_clock_frequency(h1, h2);
    return se_time_label(f.value) + " " + se_frequency_unit(f.unit);
}

// Asks a real for a row of a form and shows it there.
void ask_real(const char* prompt, double* value, FormField* field, bool above_zero = false) {
    // The row is rewritten only when se_ask_real reports success. Half-periods pass above_zero so
    // that their sum, the divisor of frequency_text, stays above zero.
    if (se_ask_real(prompt, 0.0, kMaxReal, value, above_zero)) se_form_set(field, real_text(*value).c_str());
}

// Asks a number of steps (not negative; above 5000 counts as 5000) and shows it.
void ask_steps(const char* prompt, long long* steps, FormField* field, long long lowest) {
    // The upper bound INT32_MAX only limits what may be typed. Anything above
    // SE_MAX_GENERATOR_STEPS is cut back afterwards, so 12000 is kept and shown as 5000. Steps
    // accept 0 here, but OK then refuses them; clock periods pass a lowest of 1.
    if (!se_ask_whole(prompt, lowest, INT32_MAX, steps)) return;
    if (*steps > SE_MAX_GENERATOR_STEPS) *steps = SE_MAX_GENERATOR_STEPS;
    se_form_set(field, count_text(*steps).c_str());
}

void ask_count(const char* prompt, long long* count, FormField* field) {
    // Counts are kept as typed and are cast to uint32_t only when OK generates, so -1 becomes
    // 4294967295, every bit set.
    if (se_ask_whole(prompt, kMinCount, kMaxCount, count)) se_form_set(field, count_text(*count).c_str());
}

// The signals of a selection in the current stimuli: the first by name and those after
// it; none when the first is gone or fewer signals follow it now.
std::vector<StimuliSignal*> resolve(const std::string& first, int count) {
    // The walk stops after count signals. If the first name is gone or the ring ends early, the
    // partial list is dropped, so a stale selection reads as none. A count of 0 always gives none.
    std::vector<StimuliSignal*> out;
    for (StimuliSignal* s = se_find_signal(current(), first.c_str()); s && static_cast<int>(out.size()) < count;
         s = se_next_signal(s))
        out.push_back(s);
    if (static_cast<int>(out.size()) != count) out.clear();
    return out;
}

// "Signals": two picks in the names or waveform area give the signals whose bands lie
// between them. A selection of more than 32 is refused.
void select_signals(std::string* first, int* count, FormField* field) {
    se_message("\nSelect signals", false);
    double rows[2];
    for (double& r : rows)
        for (;;) {
            // The form is up: the kernel's locator reads, and the menus are no way out.
            if (se_closing()) return;
            const EditorInput in = editor_next_input_from(nullptr, -1, 0, 0);
            if (in.kind == EDITOR_INPUT_CLOSED) return;
            if (in.kind == EDITOR_INPUT_PICK && (in.view == SE_AREA_NAMES || in.view == SE_AREA_WAVES)) {
                r = se_picked_row(current(), in.y);
                break;
            }
            // Any input other than a pick in the names or waveform area rings the bell and waits
            // for the next.
            gk_bell(1);
        }
    std::vector<StimuliSignal*> signals = se_signals_spanned(current(), rows[0], rows[1]);
    if (static_cast<int>(signals.size()) > SE_MAX_COUNTER_SIGNALS) {
        se_message("\nSorry, can handle max. 32 signals", true);
        return;
    }
    *first = signals.empty() ? "" : signals.front()->name;
    *count = static_cast<int>(signals.size());
    se_form_set(field, std::to_string(*count).c_str());
}

// The result of a generation with the form still open: false (the form stays) when it was
// refused.
bool generated(SeEdit r) {
    // Every result except REFUSED closes the form, including SE_EDIT_NONE and SE_EDIT_NO_MEMORY.
    // Callers learn whether anything changed from their own done flag, not from this.
    if (r == SE_EDIT_REFUSED) {
        se_message("\nSorry, the waveform would end beyond the largest time.", true);
        return false;
    }
    return true;
}

const char* count_mode_text(SeCountMode m) {
    return m == SE_COUNT_GRAY ? "GRAY" : m == SE_COUNT_PING_PONG ? "PING-PONG" : "BINARY";
}

const char* shift_in_text(SeShiftIn v) { return v == SE_SHIFT_IN_FEEDBACK ? "FEEDBACK" : se_value_text(v); }

// The form of Counter or Shift; true when OK generated.
bool pattern_form(bool counter) {
    // Counter and Shift keep separate settings: the same struct type, but two members of
    // g_settings.
    auto& c = counter ? g_settings.counter : g_settings.shift;
    SeForm form = se_form_new(counter ? "Counter" : "Shift", counter ? 7 : 6, kFormLeft, kFormTop, "QUIT", "OK");
    if (!form.form) return false;
    // The Signals row shows how many signals still resolve, not the stored count. A selection
    // whose first signal was deleted shows 0.
    int shown = static_cast<int>(resolve(c.first, c.count).size());
    FormField* signals = se_form_row(form, 0, "Signals", std::to_string(shown).c_str());
    FormField* start = se_form_row(form, 1, "Start time", real_text(c.start).c_str());
    FormField* increment = se_form_row(form, 2, "Time increment", real_text(c.increment).c_str());
    FormField* steps = se_form_row(form, 3, "Steps", count_text(c.steps).c_str());
    FormField* initial = se_form_row(form, 4, counter ? "Initial count" : "Initial value", count_text(c.initial).c_str());
    // Counter has seven rows with its mode on row 6. Shift has six, with its shift-in value on row
    // 5 and no Max count row, so max stays null for Shift.
    FormField* max = counter ? se_form_row(form, 5, "Max count", count_text(c.max).c_str()) : nullptr;
    FormField* mode = counter ? se_form_row(form, 6, "Count", count_mode_text(c.mode))
                              : se_form_row(form, 5, "Shift-in value", shift_in_text(c.shift_in));
    se_form_show(form);
    bool done = false;
    se_form_run(
        form,
        [&](int row) {
            switch (row) {
            case 0:
                select_signals(&c.first, &c.count, signals);
                break;
            case 1:
                ask_real("\nStart time = ", &c.start, start);
                break;
            case 2:
                ask_real("\nTime increment = ", &c.increment, increment);
                break;
            case 3:
                ask_steps(counter ? "\nTotal number of count steps (max 5000) = " : "\nTotal number of shifts (max 5000) = ",
                          &c.steps, steps, 0);
                break;
            case 4:
                ask_count(counter ? "\nInitial count = " : "\nInitial value = ", &c.initial, initial);
                break;
            case 5:
                if (counter) {
                    ask_count("\nMax. count = ", &c.max, max);
                } else {
                    // Clicking cycles through the five SeShiftIn values: 0, 1, X, Z, FEEDBACK, and
                    // then back to 0.
                    c.shift_in = static_cast<SeShiftIn>((c.shift_in + 1) % 5);
                    se_form_set(mode, shift_in_text(c.shift_in));
                }
                break;
            default:
                // Only the Counter form has row 6, so only its mode row reaches here. Each click
                // cycles BINARY, GRAY, PING-PONG.
                c.mode = static_cast<SeCountMode>((c.mode + 1) % 3);
                se_form_set(mode, count_mode_text(c.mode));
                break;
            }
        },
        [&] {
            // Returning false keeps the form open after the message. The checks run in row order:
            // signals, then increment, then steps.
            std::vector<StimuliSignal*> chosen = resolve(c.first, c.count);
            if (chosen.empty()) {
                se_message("\nSelect signals, please.", true);
                return false;
            }
            if (!(c.increment > 0.0)) {
                se_message("\nSet time increment, please.", true);
                return false;
            }
            if (c.steps == 0) {
                se_message("\nSet number of steps, please.", true);
                return false;
            }
            // The same truncation applies to max below. Typed values from -2^31 to 2^32 - 1 map
            // onto the 32 bits taken modulo 2^32.
            uint32_t init = static_cast<uint32_t>(c.initial);
            SeEdit r = counter ? se_generate_counter(chosen, c.start, c.increment, static_cast<long>(c.steps), init,
                                                     static_cast<uint32_t>(c.max), c.mode)
                               : se_generate_shift(chosen, c.start, c.increment, static_cast<long>(c.steps), init,
                                                   c.shift_in);
            done = r == SE_EDIT_CHANGED;
            return generated(r);
        });
    // The waveforms are redrawn through se_transitions_changed only after the form is closed, and
    // only when a generation changed them.
    se_form_close(form);
    return done;
}

}  // namespace

SeGeneratorSettings& se_generator_settings() { return g_settings; }
// Resets all three forms to the member defaults of SeGeneratorSettings: one clock period,
// half-periods of 100, and counter and shift unset.
void se_reset_generator_settings() { g_settings = SeGeneratorSettings{}; }

void se_clock() {
    auto& c = g_settings.clock;
    SeForm form = se_form_new("Clock", 7, kFormLeft, kFormTop, "QUIT", "OK");
    if (!form.form) return;
    FormField* signal = se_form_row(form, 0, "Signal", c.signal.c_str());
    FormField* periods = se_form_row(form, 1, "Clock periods", count_text(c.periods).c_str());
    FormField* start = se_form_row(form, 2, "Start time", real_text(c.start).c_str());
    FormField* level = se_form_row(form, 3, "Start level", se_value_text(c.level));
    FormField* half1 = se_form_row(form, 4, "First half-period", real_text(c.half1).c_str());
    FormField* half2 = se_form_row(form, 5, "Second half-period", real_text(c.half2).c_str());
    FormField* frequency = se_form_row(form, 6, "Frequency", frequency_text(c.half1, c.half2).c_str());
    se_form_show(form);
    bool done = false;
    se_form_run(
        form,
        [&](int row) {
            switch (row) {
            case 0: {
                char answer[kAnswer];
                // An empty answer leaves the setting as it was. The name is upper-cased before the
                // lookup and is stored upper-cased.
                if (se_read_string("\nSignal = ", answer, sizeof answer) == 0) break;
                text_upper(answer);
                if (!se_find_signal(current(), answer)) {
                    se_say(true, "\n%s does not exist.", answer);
                    break;
                }
                c.signal = answer;
                se_form_set(signal, answer);
                break;
            }
            case 1:
                ask_steps("\nTotal number of clock periods (max 5000) = ", &c.periods, periods, 1);
                break;
            case 2:
                ask_real("\nStart time = ", &c.start, start);
                break;
            case 3:
                // Start level toggles between 0 and 1 on each click.
                c.level = 1 - c.level;
                se_form_set(level, se_value_text(c.level));
                break;
            case 4:
            case 5:
                ask_real(row == 4 ? "\nFirst half-period = " : "\nSecond half-period = ", row == 4 ? &c.half1 : &c.half2,
                         row == 4 ? half1 : half2, true);
                // The frequency row follows both half-periods. It is rewritten even when the
                // question was cancelled, which only repeats the old value.
                se_form_set(frequency, frequency_text(c.half1, c.half2).c_str());
                break;
            default: {
                char prompt[40];
                // The typed value is read in the unit now shown. With halves of 100 and 100 the
                // unit is MHz, since 1e9 / 200 = 5e6. Typing 10 gives 1e7 Hz and a period of 1e-7
                // s, which se_set_clock_frequency splits as 50 and 50, keeping the ratio.
                int unit = se_clock_frequency(c.half1, c.half2).unit;
                std::snprintf(prompt, sizeof prompt, "\nFrequency (%s) = ", se_frequency_unit(unit));
                double f = 0.0;
                if (!se_ask_real(prompt, 0.0, kMaxReal, &f, true)) break;
                se_set_clock_frequency(f, unit, &c.half1, &c.half2);
                se_form_set(half1, real_text(c.half1).c_str());
                se_form_set(half2, real_text(c.half2).c_str());
                se_form_set(frequency, frequency_text(c.half1, c.half2).c_str());
                break;
            }
            }
        },
        [&] {
            // The signal is looked up again by name at OK, because it may have been deleted while
            // the form was open.
            StimuliSignal* s = se_find_signal(current(), c.signal.c_str());
            if (!s) {
                se_message("\nSpecify signal, please.", true);
                return false;
            }
            SeEdit r = se_generate_clock(s, static_cast<long>(c.periods), c.start, c.level, c.half1, c.half2);
            done = r == SE_EDIT_CHANGED;
            return generated(r);
        });
    se_form_close(form);
    if (done) se_transitions_changed(true);
}

void se_counter() {
    if (pattern_form(true)) se_transitions_changed(true);
}

void se_shift() {
    if (pattern_form(false)) se_transitions_changed(true);
}

void se_show_distribution() {
    SeEditor& e = se_editor();
    SePick p;
    // Each pick draws one curve in the distribution segment. The loop ends when se_pick returns
    // false, and the segment is removed after it.
    while (se_pick("\nPick transition", &p)) {
        // Only picks in the waveform area can find a transition. A miss there, or a pick anywhere
        // else, rings the bell and asks again.
        StimuliSignal* s = p.area == SE_AREA_WAVES ? se_find_signal_at(current(), p.y, true) : nullptr;
        StimuliTransition* t = s ? se_find_transition_near(s, p.x) : nullptr;
        if (!t) {
            gk_bell(1);
            continue;
        }
        // The curve's baseline for the signal's band is the scroll range less the signal's row.
        double base = se_scroll_range(current()) - s->row;
        double origin = se_time_base(SE_AREA_WAVES), sigma = t->deviation;
        se_overlay_open(&e.seg.distribution);
        // Holds 25 x, y pairs for gk_polyline.
        float curve[50];
        for (int i = 0; i < 25; ++i) {
            // z runs from -3 to 3 in steps of 0.25, so z = -3 + 0.25 * 24 = 3 for the last point.
            // x is mean + z·sigma, shifted by the waves' time base. The height exp(-z²/2) is 1 at
            // the mean and about 0.011 at ±3.
            double z = -3.0 + 0.25 * i;
            curve[2 * i] = static_cast<float>(t->mean + z * sigma - origin);
            curve[2 * i + 1] = static_cast<float>(base + std::exp(-z * z / 2.0));
        }
        gk_polyline(25, curve);
        // Two upright ticks of height 0.25 mark mean ± 3 sigma, where the curve itself has nearly
        // reached the baseline.
        for (double z : {-3.0, 3.0}) {
            float x = static_cast<float>(t->mean + z * sigma - origin);
            const float mark[4] = {x, static_cast<float>(base), x, static_cast<float>(base + 0.25)};
            gk_polyline(2, mark);
        }
        gk_close_segment();
    }
    se_overlay_remove(&e.seg.distribution);
}
