// The register engine of FLIPFLOP and SHIFTCOUNT: set and reset, clocks, J-K reduction and
// the timing checks of a register's stages.
#include "simulation/simulator/models/flipflop_engine.h"

#include <cstring>
#include <string>

#include "simulation/simulator/check.h"
#include "simulation/simulator/covariance.h"
#include "simulation/simulator/race.h"
#include "simulation/simulator/signal_process.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/sqs.h"

namespace {

constexpr uint8_t X = LEVEL_X;
constexpr uint8_t L0 = LEVEL_LOW, L1 = LEVEL_HIGH;

const char* const kSetUp = "Set-up time violation";
const char* const kHold = "Hold time violation";
const char* const kPulse = "Pulse width violation";
const char* const kRecovery = "Recovery time violation";

// Maps 0 to 1 and 1 to 0; any level above LEVEL_HIGH, X included, gives X, so an inverted output
// never shows anything but 0, 1 or X.
uint8_t invert(uint8_t v) { return v <= LEVEL_HIGH ? static_cast<uint8_t>(1 - v) : X; }

// The state index of the master, output and inverted output of stage i; -1 where none.
int master_index(const FfFunction* f, int i) { return ff_master_slave(f) ? i : -1; }
// Outputs follow the masters, so with n = 4 master-slave stages (output_at 4) stage 2's output is
// entry 6; without masters, output_at is 0.
int output_index(const FfFunction* f, int i) { return f->output_at + i; }
// Only the first `inverted` stages have an inverted entry; for the others this gives -1, and
// callers skip negative indices.
int inverted_index(const FfFunction* f, int i) { return i < f->inverted ? f->inverted_at + i : -1; }

// The levels of a group's asynchronous inputs.
struct Async {
    // `_on` means the pin is at its active level and `_x` means it is X. Both are false for an
    // input the register does not have.
    bool set_on, set_x, reset_on, reset_x;
    // Any active or unknown set or reset makes the set/reset block of ff_evaluate run.
    bool active() const { return set_on || set_x || reset_on || reset_x; }
    // Only a known active level holds the stages. An X input still lets the clock load, and
    // `clocked` then decides whether the result is X.
    bool holding() const { return set_on || reset_on; }
};

// `group` chooses the set and reset pin of that group. A pin is read only when ff_set_reset says
// the register has it.
Async async_of(Element* e, const FfFunction* f, int group) {
    FfSetReset sr = ff_set_reset(f->set_reset);
    Async a{false, false, false, false};
    if (sr.has_set) {
        int l = elem_pin_level(e, ff_set_pin(f, group));
        a.set_on = l == sr.set_level;
        a.set_x = l == X;
    }
    if (sr.has_reset) {
        int l = elem_pin_level(e, ff_reset_pin(f, group));
        a.reset_on = l == sr.reset_level;
        a.reset_x = l == X;
    }
    return a;
}

// The data value of a stage: D, or J and K reduced against the stored output q.
uint8_t stage_data(const FfFunction* f, const uint8_t* data, int i, uint8_t q) {
    // In D mode a level above LEVEL_HIGH, such as Z, is read as X.
    if (f->two_data <= 0) return data[i] <= LEVEL_HIGH ? data[i] : X;
    uint8_t j = data[2 * i] <= LEVEL_HIGH ? data[2 * i] : X;
    uint8_t k = data[2 * i + 1] <= LEVEL_HIGH ? data[2 * i + 1] : X;
    // In mode 2 K is active low, so it is inverted before the usual J-K rule applies.
    if (f->two_data == 2) k = invert(k);
    // With q = 0 the next state is J, and with q = 1 it is not-K. With q unknown the result is
    // known only when J and K differ: J=1, K=0 gives 1 and J=0, K=1 gives 0. Equal or unknown
    // inputs give X.
    if (q == LEVEL_LOW) return j;
    if (q == LEVEL_HIGH) return invert(k);
    if (j != X && k != X && j != k) return j;
    return X;
}

// The value a stage loads from d under the X rules of the clock and of set and reset.
uint8_t clocked(uint8_t d, int clock, const Async& a, bool edge, int previous_clock) {
    // The checks run in order. An X clock gives X. An X set keeps only a 1, and an X reset keeps
    // only a 0. An edge from an unknown clock level gives X. Otherwise d loads unchanged.
    if (clock == X) return X;
    if (a.set_x && d != LEVEL_HIGH) return X;
    if (a.reset_x && d != LEVEL_LOW) return X;
    if (edge && previous_clock == X) return X;
    return d;
}

// Warnings are counted only after a positive start time has passed. With start_time 0 none is ever
// counted.
bool after_settling() { return sim_run().start_time > 0.0 && sqs_now() > sim_run().start_time; }

// Input numbers of the data inputs of stage i: [first, first + count).
void data_inputs(const FfFunction* f, int i, int* first, int* count) {
    // With per-stage data, stage i has its own block of inputs. For example, with data_first 2 and
    // 2 per stage, stage 1 uses inputs 4 and 5. Otherwise every stage shares the same data_count
    // inputs.
    if (f->data_per_stage > 0) {
        *first = f->data_first + i * f->data_per_stage;
        *count = f->data_per_stage;
    } else {
        *first = f->data_first;
        *count = f->data_count;
    }
}

// A data pin is negative and its input number is -pin, so with the example above pins -4 and -5
// belong to stage 1.
bool is_data_pin_of(const FfFunction* f, int i, int pin) {
    int first = 0, count = 0;
    data_inputs(f, i, &first, &count);
    return pin < 0 && -pin >= first && -pin < first + count;
}

// Holds what the undefine helpers need for one ff_evaluate call. Changes go into `work`, while `s`
// keeps the state from before the call for comparison.
struct Evaluation {
    Element* e;
    const FfFunction* f;
    FfState* s;
    uint8_t* work;
    int pin;                    // the current pin

    // A value goes to X; when it is shown on an output pin whose change is still pending,
    // that change becomes X too.
    void undefine(int index) {
        // Skips -1, the index of a master or inverted entry that does not exist.
        if (index < 0) return;
        work[index] = X;
        // Only models whose outputs show the stages map state entries to pins. Masters, below
        // output_at, have no pin.
        if (!f->stage_pins || index < f->output_at) return;
        // With output_at 4 and inverted_at 8 on 4 stages, entry 9 (stage 2's inverted) maps to pin
        // 6 = n + 2.
        int pin = index - f->output_at + 1;
        SignalProcess* out = elem_newest(e, pin);
        // A pending change that is not already X is driven undefined, so the X reaches the pin.
        if (out && tim_is_pending(out) && sig_level(out) != X) elem_drive_undefined(e, pin);
    }
    // The stage's output and inverted output (its master in master-slave stages) go to X.
    void undefine_stage(int i, bool master_only_with_edge = false) {
        // In master-slave stages only the master goes X, and the output picks the X up at the next
        // transfer. Passing true limits this to edge modes. Latch-mode master-slave stages then
        // undefine their output and inverted output instead.
        if (ff_master_slave(f) && (!master_only_with_edge || f->clock_mode >= 2)) {
            undefine(master_index(f, i));
            return;
        }
        undefine(output_index(f, i));
        undefine(inverted_index(f, i));
    }
    // Every value of the group's stages that this evaluation changed goes to X.
    void undefine_changed(int group) {
        // Compares against the stored state, so entries this evaluation did not change keep their
        // value.
        for (int i = 0; i < f->stages; ++i) {
            if (ff_group_of(f, i) != group) continue;
            for (int index : {master_index(f, i), output_index(f, i), inverted_index(f, i)}) {
                if (index >= 0 && work[index] != s->level[index]) work[index] = X;
            }
        }
    }
    // The values of the group's stages whose output transition was caused by `cause`.
    void undefine_caused_by(int group, SignalProcess* cause) {
        // `cause` may be null, for example when a pin has no previous transition. Nothing is
        // undefined then.
        if (!cause) return;
        for (int i = 0; i < f->stages; ++i) {
            if (ff_group_of(f, i) != group) continue;
            SignalProcess* out = elem_newest(e, i + 1);
            // A stage counts when its newest output transition was caused by `cause`. The whole
            // stage then goes X under the master-slave rule above.
            if (out && elem_is_cause_of(cause, out)) undefine_stage(i);
        }
    }
};

}  // namespace

// Returns {has_set, has_reset, set level, reset level}. Codes 0 and 1 give set alone (active low,
// high), 2 and 3 give reset alone, 4 and 5 give both. Any other code gives neither.
FfSetReset ff_set_reset(int r) {
    switch (r) {
        case 0: return {true, false, 0, 0};
        case 1: return {true, false, 1, 0};
        case 2: return {false, true, 0, 0};
        case 3: return {false, true, 0, 1};
        case 4: return {true, true, 0, 0};
        case 5: return {true, true, 1, 1};
        default: return {false, false, 0, 0};
    }
}

// Only the previous level of the pin is consulted. If it is X and the group's clock is its own,
// the group's remembered level, when known, is used instead.
int ff_clock_before(Element* e, const FfFunction* f, const FfState* s, int group, int clock) {
    int previous = elem_previous_pin_level(e, clock);
    if (previous == X && (f->clocks == 1 || f->clocks == f->groups) && s->clock_level[group] <= LEVEL_HIGH) {
        return s->clock_level[group];
    }
    return previous;
}

// Returns false through the comma expression with `why` set. The derived fields are written only
// after every check passes.
bool ff_layout(FfFunction* f, const char** why) {
    int n = f->stages;
    if (n < 1) return *why = "fewer than one stage", false;
    if (f->state_factor < 0) return *why = "the state factor is negative", false;
    if (f->inverted < 0 || f->inverted > n) return *why = "more inverted outputs than stages", false;
    if (f->clocks != 1 && f->clocks != n) return *why = "the clock inputs are neither 1 nor the stages", false;
    if (f->groups != 1 && f->groups != n) return *why = "the set/reset groups are neither 1 nor the stages", false;
    if (f->clock_mode > 3) return *why = "the clock mode is not 0..3", false;
    FfSetReset sr = ff_set_reset(f->set_reset);
    // Example: 4 J-K master-slave stages (state_factor 1), 2 inverted, set_reset 4, one group and
    // clock, data_first 2. This gives state_size 10, output_at 4 and inverted_at 8.
    f->state_size = static_cast<int16_t>((f->state_factor + 1) * n + f->inverted);
    f->output_at = static_cast<int16_t>(f->state_factor * n);
    f->inverted_at = static_cast<int16_t>(f->output_at + n);
    // Continuing the example: data ends at 2 + 2×4 = 10, set_first is 10, reset_first is 11,
    // clock_first is 12, inputs is 12 and outputs is 6.
    int next = f->data_first + (f->data_per_stage > 0 ? f->data_per_stage * n : f->data_count);
    f->set_first = sr.has_set ? static_cast<int16_t>(next) : 0;
    if (sr.has_set) next += f->groups;
    f->reset_first = sr.has_reset ? static_cast<int16_t>(next) : 0;
    if (sr.has_reset) next += f->groups;
    f->clock_first = static_cast<int16_t>(next);
    next += f->clocks;
    // `next` is one past the last input number, so the count is next - 1.
    f->inputs = static_cast<int16_t>(next - 1);
    f->outputs = static_cast<int16_t>(n + f->inverted);
    return true;
}

FfState ff_new_state(const FfFunction* f) {
    FfState s{};
    // The blocks hold one entry more than state_size. Clearing and the state loop of ff_evaluate
    // touch only the first state_size entries.
    s.level = static_cast<uint8_t*>(sim_run_block(static_cast<size_t>(f->state_size) + 1));
    s.cause = static_cast<int32_t*>(sim_run_block((static_cast<size_t>(f->state_size) + 1) * sizeof(int32_t)));
    s.clock_level = static_cast<uint8_t*>(sim_run_block(static_cast<size_t>(f->groups)));
    ff_clear_state(f, &s);
    return s;
}

void ff_clear_state(const FfFunction* f, FfState* s) {
    // Every state entry and every group's clock level start unknown. A level of 0 from stimuli_set
    // replaces that through ff_load_state or the caller.
    std::memset(s->level, X, static_cast<size_t>(f->state_size));
    std::memset(s->cause, 0, static_cast<size_t>(f->state_size) * sizeof(int32_t));
    std::memset(s->clock_level, X, static_cast<size_t>(f->groups));
}

int ff_load_state(uint8_t* level, int32_t* cause, int size, int32_t index, int32_t value) {
    if (index == 0) {
        // Example: value 5 with size 3 gives levels 1, 0, 1. Entries past bit 31 get 0 because the
        // shifted word is then empty.
        uint32_t bits = static_cast<uint32_t>(value);
        for (int i = 0; i < size; ++i, bits >>= 1) {
            level[i] = static_cast<uint8_t>(bits & 1u);
            cause[i] = 0;
        }
        return 1;
    }
    // An index outside 0..size changes nothing and returns 0.
    if (index < 1 || index > size) return 0;
    level[index - 1] = static_cast<uint8_t>(value & 1);
    cause[index - 1] = 0;
    return 1;
}

// An input number i becomes pin -i. For example, set_first 10 with group 0 is pin -10. A register
// without a set or reset gives 0, which no evaluation pin equals.
int ff_set_pin(const FfFunction* f, int group) { return f->set_first ? -(f->set_first + group) : 0; }
int ff_reset_pin(const FfFunction* f, int group) { return f->reset_first ? -(f->reset_first + group) : 0; }
// A single clock serves every stage. Otherwise stage i has its own clock.
int ff_clock_pin(const FfFunction* f, int stage) { return -(f->clock_first + (f->clocks == 1 ? 0 : stage)); }
// With one group every stage is in group 0. Otherwise each stage is its own group.
int ff_group_of(const FfFunction* f, int stage) { return f->groups == 1 ? 0 : stage; }

void ff_warn(Element* e, FfWarningStyle style, const char* reason, bool undefined) {
    // Before settling nothing is counted or written. After it the counter rises even when the
    // warnings parameter suppresses the text.
    if (!after_settling()) return;
    sim_run().counters.warnings += 1;
    if (!sim_run().params.warnings) return;
    std::string text = reason;
    if (undefined) text += style == FF_WARN_SHIFTCOUNT ? " undefined  " : " undefined ";
    // The break counts the reason only, as the other warnings of the simulator do.
    sim_message("%s%s", style == FF_WARN_SHIFTCOUNT ? "\n**WARNING**  " : "\n** WARNING **  ", text.c_str());
    // A reason longer than 40 characters puts the time line on its own line, indented 13 spaces.
    if (text.size() > 40) sim_message("\n%13s", "");
    char name[64];
    // The pin named is the one being evaluated, not necessarily the set, reset or data pin the
    // warning is about.
    const char* pin = elem_pin_name(e, name, sizeof name, sim_run().current_pin);
    double time = sqs_now() - sim_run().start_time;
    if (style == FF_WARN_SHIFTCOUNT) {
        sim_message("time=%13.1lf IC=%s pin= %s\n", time, e->instance_name ? e->instance_name : "", pin ? pin : "");
    } else {
        sim_message("time=%13.1f IC=%s pin= %s\n", time, e->instance_name ? e->instance_name : "", pin ? pin : "");
    }
}

void ff_evaluate(Element* e, const FfFunction* f, FfState* s, const uint8_t* data, uint8_t* work,
                 FfWarningStyle style, const char* clock_text) {
    Evaluation ev{e, f, s, work, sim_run().current_pin};
    const int pin = ev.pin;
    // The new state is built in `work` from a copy of the stored state. Comparisons below against
    // `s->level` therefore see the state from before this pin's transition.
    std::memcpy(work, s->level, static_cast<size_t>(f->state_size));
    // Timing checks need race checking on for both the run and the element. Race merging also
    // needs correlation left on.
    const bool checks = !sim_run().params.race_off && e->race_check;
    const bool merging = checks && !sim_run().params.correlation_off;
    // A common_level above 1 means there is no common input. Otherwise the common input is
    // inactive when pin -1 sits at the opposite of its active level.
    const bool common_inactive =
        f->common_level > 1 || elem_pin_level(e, -1) == (f->common_level ? LEVEL_LOW : LEVEL_HIGH);
    // `active` is the clock level a latch is transparent at, or the level an edge clock moves to.
    const int active = f->clock_mode % 2;
    const bool edge = f->clock_mode >= 2;
    const bool master_slave = ff_master_slave(f);

    for (int g = 0; g < f->groups; ++g) {
        // With one group every pin concerns it. Otherwise only that group's set, reset, clock or
        // data pins do.
        bool in_group = f->groups == 1 || pin == ff_set_pin(f, g) || pin == ff_reset_pin(f, g);
        for (int i = 0; i < f->stages && !in_group; ++i) {
            if (ff_group_of(f, i) == g && (pin == ff_clock_pin(f, i) || is_data_pin_of(f, i, pin))) in_group = true;
        }
        if (!in_group) continue;
        Async a = async_of(e, f, g);

        // Set and reset.
        if (a.active()) {
            bool changed = false;
            // Set wins unless reset is X. Examples: set and reset both on give output 1 and
            // inverted 1, and set on with reset X gives output 1 and inverted X.
            uint8_t out = a.set_x ? X : a.set_on ? L1 : a.reset_x ? X : L0;
            uint8_t inv = a.reset_x ? X : a.reset_on ? L1 : a.set_x ? X : L0;
            for (int i = 0; i < f->stages; ++i) {
                if (ff_group_of(f, i) != g) continue;
                // Masters take the same value as outputs, so a master-slave stage does not reload
                // an old master value after release.
                for (auto [index, value] : {std::pair{master_index(f, i), out}, std::pair{output_index(f, i), out},
                                            std::pair{inverted_index(f, i), inv}}) {
                    if (index < 0) continue;
                    if (work[index] != value) changed = true;
                    work[index] = value;
                }
            }
            // A warning is given only when the forced values changed something, so a repeated set
            // or reset level is silent.
            if (changed) {
                bool both = (a.set_on || a.set_x) && (a.reset_on || a.reset_x);
                if (a.set_on && a.reset_on) ff_warn(e, style, "both set and reset active  ", false);
                else if (both) ff_warn(e, style, "set and/or reset", true);
                else if (a.set_x || a.reset_x) ff_warn(e, style, "set or reset", true);
            }
        }

        // Clocks.
        int group_clock = 0;
        for (int i = 0; i < f->stages; ++i) {
            if (ff_group_of(f, i) != g) continue;
            int ck = ff_clock_pin(f, i);
            // The first stage of the group supplies `group_clock`, used later for the set/reset
            // recovery check.
            group_clock = group_clock ? group_clock : ck;
            // While set or reset is on, the forced value from above stays and clocks are ignored.
            if (a.holding()) continue;
            int cl = elem_pin_level(e, ck);
            int previous = ff_clock_before(e, f, s, g, ck);
            // J-K reduction uses the stored output, the value before this evaluation's set or
            // reset.
            uint8_t d = stage_data(f, data, i, s->level[output_index(f, i)]);
            // An edge loads only when this very pin is the stage's clock and it reaches the active
            // level or X. A latch loads whenever its clock sits at the transparent level or X,
            // whatever pin changed.
            bool loads = edge ? pin == ck && (cl == active || cl == X) : (cl == f->clock_mode || cl == X);
            if (master_slave) {
                if (loads) work[master_index(f, i)] = clocked(d, cl, a, edge, previous);
                // The output takes the master at the inactive clock level. `clocked` is called
                // with edge false here, so only the X rules of clock and set/reset apply.
                if (cl == 1 - active || cl == X) {
                    uint8_t m = clocked(work[master_index(f, i)], cl, a, false, previous);
                    work[output_index(f, i)] = m;
                    if (inverted_index(f, i) >= 0) work[inverted_index(f, i)] = invert(m);
                }
            } else if (loads) {
                uint8_t v = clocked(d, cl, a, edge, previous);
                work[output_index(f, i)] = v;
                if (inverted_index(f, i) >= 0) work[inverted_index(f, i)] = invert(v);
            }
        }

        // The clock's own warnings and the timing checks of the group.
        bool clock_pin = false;
        for (int i = 0; i < f->stages; ++i) {
            if (ff_group_of(f, i) == g && pin == ff_clock_pin(f, i)) clock_pin = true;
        }
        if (clock_pin) {
            int cl = elem_pin_level(e, pin);
            int previous = ff_clock_before(e, f, s, g, pin);
            // The level is remembered before the checks, so later calls of ff_clock_before can use
            // it.
            s->clock_level[g] = static_cast<uint8_t>(cl);
            if (cl == X) {
                if (style == FF_WARN_FLIPFLOP) ff_warn(e, style, "transition at clock input to", true);
                else if (clock_text && *clock_text) ff_warn(e, style, clock_text, true);
            } else if (previous <= LEVEL_HIGH && cl == active) {
                if (a.active()) {
                    // Every masked edge is reported, whether or not timing is checked.
                    if (a.holding()) ff_warn(e, style, "clock - pulse masked by set or reset  ", false);
                    else ff_warn(e, style, "clock - pulse masked because set or reset", true);
                    // Names the level set or reset forces. With only X inputs active it is X, and
                    // no race is resolved.
                    uint8_t forced = a.set_on ? L1 : a.reset_on ? L0 : X;
                    // Pending output changes that already go to the forced level race with the
                    // masked clock. They are resolved only for plain D stages while the common
                    // input is inactive.
                    if (merging && common_inactive && f->two_data <= 0 && !master_slave && forced != X) {
                        for (int i = 0; i < f->stages; ++i) {
                            SignalProcess* out = elem_newest(e, i + 1);
                            if (ff_group_of(f, i) == g && out && tim_is_pending(out) && sig_level(out) == forced) {
                                tim_resolve_race(e, i + 1, pin, TIM_RACE_MINIMUM);
                            }
                        }
                    }
                } else if (checks) {
                    // Any violation undefines only entries this evaluation changed.
                    if (tim_check_timing(e, pin, pin, kPulse)) ev.undefine_changed(g);
                    for (int sr : {ff_set_pin(f, g), ff_reset_pin(f, g)}) {
                        if (sr && tim_check_timing(e, sr, pin, kRecovery)) ev.undefine_changed(g);
                    }
                    for (int i = 0; i < f->stages; ++i) {
                        if (ff_group_of(f, i) != g || ff_clock_pin(f, i) != pin) continue;
                        int first = 0, count = 0;
                        data_inputs(f, i, &first, &count);
                        for (int k = 0; k < count; ++k) {
                            if (!tim_check_timing(e, -(first + k), pin, kSetUp)) continue;
                            bool counts = true;
                            // Only J-K registers with two inputs per stage take this test.
                            // Example: q=0, J=0, K=1 gives next 0. Flipping K to 0 still gives
                            // J=0, so a set-up violation on K is not counted.
                            if (f->two_data > 0 && f->data_per_stage == 2) {
                                // A J or K violation counts only when its other level would have
                                // given another next state.
                                uint8_t flipped[2] = {data[2 * i], data[2 * i + 1]};
                                flipped[k] = invert(flipped[k]);
                                uint8_t q = s->level[output_index(f, i)];
                                // The copy lets stage_data read the two flipped levels as stage 0
                                // while keeping the register's J-K mode.
                                FfFunction one = *f;
                                counts = stage_data(&one, flipped, 0, q) != stage_data(f, data, i, q);
                            }
                            if (counts) ev.undefine_stage(i);
                        }
                    }
                }
            } else if (checks && previous <= LEVEL_HIGH && cl == 1 - active) {
                SignalProcess* newest = elem_newest(e, pin);
                // The newest transition's predecessor started the pulse. Only the stages it
                // changed go X on a pulse-width violation.
                if (tim_check_timing(e, pin, pin, kPulse)) ev.undefine_caused_by(g, newest ? newest->previous : nullptr);
                for (int i = 0; i < f->stages; ++i) {
                    if (ff_group_of(f, i) != g || ff_clock_pin(f, i) != pin) continue;
                    int first = 0, count = 0;
                    data_inputs(f, i, &first, &count);
                    for (int k = 0; k < count; ++k) {
                        if (tim_check_timing(e, -(first + k), pin, kSetUp)) ev.undefine_stage(i);
                    }
                }
                for (int sr : {ff_set_pin(f, g), ff_reset_pin(f, g)}) {
                    if (sr && tim_check_timing(e, sr, pin, kRecovery)) ev.undefine_caused_by(g, elem_newest(e, sr));
                }
            }
        }

        int set_pin = ff_set_pin(f, g), reset_pin = ff_reset_pin(f, g);
        // Set/reset checks run only when this pin is one of the group's asynchronous inputs. Pin
        // 0, an absent input, never qualifies.
        if (checks && pin != 0 && (pin == set_pin || pin == reset_pin)) {
            FfSetReset sr = ff_set_reset(f->set_reset);
            int level = elem_pin_level(e, pin);
            int previous = elem_previous_pin_level(e, pin);
            uint8_t on = pin == set_pin ? sr.set_level : sr.reset_level;
            int cl = elem_pin_level(e, group_clock);
            if (level == on || level == X) {
                // Only a latch that is transparent can let the set or reset change race with data
                // already propagating. Edge registers never do.
                bool following = edge ? false : (cl == f->clock_mode);
                if (merging && following && common_inactive) {
                    for (int i = 0; i < f->stages; ++i) {
                        SignalProcess* out = elem_newest(e, i + 1);
                        if (ff_group_of(f, i) == g && out && tim_is_pending(out)) {
                            tim_resolve_race(e, i + 1, pin, TIM_RACE_MINIMUM);
                        }
                    }
                }
            } else if (previous == on) {
                SignalProcess* newest = elem_newest(e, pin);
                // The pulse width of set or reset is checked only where the group has its own
                // inputs or the register has both.
                if ((f->groups > 1 || (sr.has_set && sr.has_reset)) && tim_check_timing(e, pin, pin, kPulse)) {
                    ev.undefine_caused_by(g, newest ? newest->previous : nullptr);
                }
                if (tim_check_timing(e, group_clock, pin, kRecovery)) {
                    for (int i = 0; i < f->stages; ++i) {
                        if (ff_group_of(f, i) != g) continue;
                        uint8_t d = stage_data(f, data, i, s->level[output_index(f, i)]);
                        // A stage goes X only when the value it would load differs from what it
                        // now holds.
                        if (d != work[output_index(f, i)]) ev.undefine_stage(i);
                    }
                }
                // With both inputs present, releasing one too soon after the other undefines every
                // stage of the group.
                if (f->set_reset == 4 || f->set_reset == 5) {
                    int other = pin == set_pin ? reset_pin : set_pin;
                    if (tim_check_timing(e, other, pin, kRecovery)) {
                        for (int i = 0; i < f->stages; ++i) {
                            if (ff_group_of(f, i) == g) ev.undefine_stage(i);
                        }
                    }
                }
            }
        }

        // Hold checks of a data input that changed.
        if (checks && pin < 0 && !a.holding()) {
            for (int i = 0; i < f->stages; ++i) {
                if (ff_group_of(f, i) != g || !is_data_pin_of(f, i, pin)) continue;
                int ck = ff_clock_pin(f, i);
                double clock_time = elem_last_transition_time(e, ck);
                bool released = false;
                for (int sr : {set_pin, reset_pin}) {
                    // A set or reset transition after the last clock edge had already overridden
                    // the loaded value, so a hold violation does not apply.
                    if (sr && elem_last_transition_time(e, sr) > clock_time) released = true;
                }
                // Passing true means a hold violation in edge master-slave stages spoils only the
                // master.
                if (!released && tim_check_timing(e, ck, pin, kHold)) ev.undefine_stage(i, true);
            }
        }
    }

    // Store what changed, with the current transition as its cause.
    SignalProcess* current = elem_newest(e, pin);
    // Each changed entry records the current transition's record as its cause, or 0 when the pin
    // has no transition.
    int32_t cause = current && current->transition ? current->transition->record : 0;
    for (int i = 0; i < f->state_size; ++i) {
        if (work[i] != s->level[i]) {
            s->level[i] = work[i];
            s->cause[i] = cause;
        }
    }
}
