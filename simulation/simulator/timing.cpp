/*
 * Runs the timing side of the simulation. Each output transition is a signal process scheduled on
 * the sequencing set, and each carries a transition record linked to the record that caused it;
 * the links form cause chains that end at the shared root record or continue in the result file
 * through record numbers. Delay means and deviations come from the component type's tables, and
 * variances grow along a chain by correlation terms. propagate_output uses these variances to
 * decide whether a new transition is created, deletes a pending one as too short, or reports a
 * race. The shared state g_tim holds the free lists, the table cell chosen by the last delay
 * lookup (ic_delay_mean sets it; delay_deviation and tim_drive_connection read it), and the
 * scratch paths that tim_transition_covariance fills and tim_scratch_covariance reuses. tim_init
 * must run before the first transition is driven.
 */
#include "simulation/simulator/timing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/mem.h"
#include "simulation/common/normal.h"
#include "simulation/simulator/component_type.h"
#include "simulation/simulator/sim_run.h"

namespace {

// One transition of a cause chain, from memory or read back from the result file.
struct ChainEntry {
    TransitionRecord* record;   // null for an entry read from the file
    int32_t number;             // result record number; 0 while not yet written
    int32_t cause;              // record number of its cause
    // These fields copy the source element, source pin, level, delay deviation and variance of a
    // transition record or file record, so that entries from memory and entries from the file can
    // be compared in the same way.
    int32_t element;
    int16_t pin;
    uint8_t level;
    float deviation;
    float variance;
};

// Module state used by every function below; g_tim is its only instance, and tim_reset_for_tests
// returns it to its default.
struct TimingState {
    // Released transition records, linked through next_free; the count is kept no higher than
    // free_list_cap.
    TransitionRecord* free_records;
    int32_t free_record_count;
    // Ring of released signal processes, which tim_new_signal_process reuses before allocating.
    RingNode* free_processes;
    // Row and column of the delay table cell chosen by the last ic_delay_mean; evaluate_at resets
    // them to 0, and tim_drive_connection stores them in the new record.
    int last_row;
    int last_column;
    bool deleted;               // a pending output was deleted in this propagation
    // Set by tim_transition_covariance when the latest common transition was driven by the element
    // under test; propagate_output then creates the transition instead of reporting a race.
    bool shared_output;
    // Scratch chains of the current evaluation: the paths of the last covariance from
    // the two records down to (not including) their latest common transition.
    TransitionRecord* scratch_a;
    TransitionRecord* scratch_b;
    std::vector<ChainEntry> path_a;
    std::vector<ChainEntry> path_b;
};

TimingState g_tim;

const char kLevelChars[] = "01XZ";

// Maps levels 0 to 3 to the characters of kLevelChars; any other value prints as 'X'.
char level_char(int level) { return level >= 0 && level <= 3 ? kLevelChars[level] : 'X'; }

// Line of 78 asterisks that opens each race report.
std::string separator_line() { return std::string(78, '*'); }

// Reported times are measured from the start of the run.
double relative(double time) { return time - sim_run().start_time; }

// Standard deviation as the reports print it: the square root only of a variance of at
// least 0.0001.
double report_deviation(double variance) {
    // Below the limit the variance itself is printed: 0.00005 prints as 0.00005, not as its root.
    return variance >= 0.0001 ? std::sqrt(variance) : variance;
}

// NaN and negative values give 0 and values above 1 give 100; the cast truncates, so 0.996 gives
// 99.
int percent(double probability) {
    if (!(probability >= 0.0)) return 0;
    if (probability > 1.0) probability = 1.0;
    return static_cast<int>(probability * 100.0);
}

// A confidence that is not positive gives 0, so any nonzero difference passes the squared-band
// tests that use this value.
double confidence_squared() {
    const SimParameters& p = sim_run().params;
    return p.confidence > 0.0 ? p.confidence_squared : 0.0;
}

// ---- Records ----

TransitionRecord* new_record() {
    // Takes a record from the free list and resets it to a value-initialised record; when the list
    // is empty it allocates one, and a failed allocation ends in sim_error_procedure.
    TransitionRecord* r = g_tim.free_records;
    if (r) {
        g_tim.free_records = r->next_free;
        g_tim.free_record_count -= 1;
        *r = TransitionRecord{};
    } else {
        r = mem_new<TransitionRecord>();
        if (!r) sim_error_procedure("Not enough memory. Cannot proceed.");
    }
    return r;
}

// Records beyond the cap are deleted. The cause link is cleared so that a record on the free list
// holds no pointer into a live chain.
void release_record(TransitionRecord* r) {
    if (g_tim.free_record_count < sim_run().params.free_list_cap) {
        r->next_free = g_tim.free_records;
        r->cause = nullptr;
        g_tim.free_records = r;
        g_tim.free_record_count += 1;
    } else {
        mem_delete(r);
    }
}

// Builds an entry from a record in memory, keeping the pointer so that same_transition can match
// it before the record has a number.
ChainEntry entry_of(TransitionRecord* r) {
    ChainEntry e{};
    e.record = r;
    e.number = r->record;
    e.cause = r->cause_record;
    e.element = r->source_element;
    e.pin = r->source_pin;
    e.level = r->level;
    e.deviation = r->delay_deviation;
    e.variance = r->variance;
    return e;
}

// Builds an entry from a file record. The pointer is null, so this entry matches others only by
// its positive record number.
ChainEntry entry_of(int32_t number, const QueueRecord& q) {
    ChainEntry e{};
    e.record = nullptr;
    e.number = number;
    e.cause = q.cause;
    e.element = q.element;
    e.pin = q.output_pin;
    e.level = q.level;
    e.deviation = q.delay_deviation;
    e.variance = q.variance;
    return e;
}

// False when no read hook is installed or the number is not positive; a nonzero hook result counts
// as a successful read.
bool read_result(int32_t number, QueueRecord* q) {
    SimHooks& h = sim_run().hooks;
    if (!h.read_result || number <= 0) return false;
    return h.read_result(h.result_context, number, q) != 0;
}

// Walks a cause chain from a record towards the root: in memory while the cause links
// last, then through the result file by the records' back references.
struct ChainCursor {
    // current is valid only while valid is true; once advance returns false, the cursor stays
    // finished.
    ChainEntry current{};
    bool valid = false;

    // A null start or the root gives a cursor that is already finished.
    explicit ChainCursor(TransitionRecord* start) {
        if (start && start != sim_run().root) {
            current = entry_of(start);
            valid = true;
        }
    }

    // Follows in-memory cause links first; reaching the root ends the chain.
    bool advance() {
        if (!valid) return false;
        TransitionRecord* r = current.record;
        if (r && r->cause) {
            if (r->cause == sim_run().root) return valid = false;
            current = entry_of(r->cause);
            return true;
        }
        // The rest of the chain lies in the result file (or the chain has ended).
        int32_t next = current.cause;
        // Record numbers along a chain must fall strictly, so a cause that is not below the
        // current written number ends the walk, and a damaged file cannot cause a loop. An
        // unwritten current entry (number 0) accepts any positive cause.
        if (next <= 0 || (current.number > 0 && next >= current.number)) return valid = false;
        QueueRecord q{};
        if (!read_result(next, &q)) return valid = false;
        current = entry_of(next, q);
        return true;
    }
};

// Two entries match if they share a memory record, or if they share a positive record number, so a
// memory record that has been written matches its copy read from the file.
bool same_transition(const ChainEntry& a, const ChainEntry& b) {
    if (a.record && a.record == b.record) return true;
    return a.number > 0 && a.number == b.number;
}

// Order along a chain: unwritten transitions are the latest.
int64_t chain_order(const ChainEntry& e) {
    // Unwritten entries sort above every written number, so the merge in common_history takes them
    // first.
    return e.number > 0 ? e.number : INT64_MAX;
}

// Finds the latest common transition of two chains; the entries passed on the way go to
// the two paths. Both chains fall strictly in record number, so a merge finds it.
bool common_history(TransitionRecord* a, TransitionRecord* b, std::vector<ChainEntry>& path_a,
                    std::vector<ChainEntry>& path_b, ChainEntry* common) {
    // Merge example: chain a holds numbers 9, 7, 4 and chain b holds 8, 4. Comparing 9 with 8
    // pushes 9 onto path_a; 7 with 8 pushes 8 onto path_b; 7 with 4 pushes 7 onto path_a; then 4
    // equals 4 and is the common transition. The result is path_a = {9, 7} and path_b = {8}.
    path_a.clear();
    path_b.clear();
    ChainCursor ca(a);
    ChainCursor cb(b);
    while (ca.valid && cb.valid) {
        if (same_transition(ca.current, cb.current)) {
            *common = ca.current;
            return true;
        }
        if (chain_order(ca.current) >= chain_order(cb.current)) {
            path_a.push_back(ca.current);
            ca.advance();
        } else {
            path_b.push_back(cb.current);
            cb.advance();
        }
    }
    // No common transition: both paths run to their roots.
    for (; ca.valid; ca.advance()) path_a.push_back(ca.current);
    for (; cb.valid; cb.advance()) path_b.push_back(cb.current);
    return false;
}

// Gives 0 when the element, its class or its timing_value operation is missing.
double element_timing_value(int32_t number, int row, int column) {
    Element* owner = sim_element(number);
    if (!owner || !owner->cls || !owner->cls->timing_value) return 0.0;
    return owner->cls->timing_value(owner, row, column);
}

// Delays of the same element on the two paths are correlated.
double same_element_terms(const std::vector<ChainEntry>& pa, const std::vector<ChainEntry>& pb) {
    // Groups path b's entries that have a positive deviation by element. Each pair with path a on
    // the same element adds the product of their deviations, once that product passes the
    // threshold. The product counts in full for the same pin and level; otherwise it is weighted
    // by the element's timing value for the two levels. The caller doubles the sum.
    std::unordered_map<int32_t, std::vector<const ChainEntry*>> by_element;
    for (const ChainEntry& b : pb) {
        if (b.deviation > 0.0f) by_element[b.element].push_back(&b);
    }
    double sum = 0.0;
    for (const ChainEntry& a : pa) {
        if (!(a.deviation > 0.0f)) continue;
        auto it = by_element.find(a.element);
        if (it == by_element.end()) continue;
        for (const ChainEntry* b : it->second) {
            double c = static_cast<double>(a.deviation) * b->deviation;
            if (!(c > SIM_CORRELATION_THRESHOLD)) continue;
            if (a.pin == b->pin && a.level == b->level) {
                sum += c;
            } else {
                sum += c * element_timing_value(a.element, a.level, b->level);
            }
        }
    }
    return sum;
}

// Delays of different chips, correlated through the chip design.
double chip_terms(Element* e, const std::vector<ChainEntry>& pa, const std::vector<ChainEntry>& pb) {
    // Pairs entries of different elements whose deviations both pass the threshold. Each pair adds
    // the product of the deviations, weighted by the evaluating element's timing value for the two
    // levels; the caller doubles the sum.
    double sum = 0.0;
    for (const ChainEntry& a : pa) {
        if (!(a.deviation > SIM_CORRELATION_THRESHOLD)) continue;
        for (const ChainEntry& b : pb) {
            if (b.element == a.element || !(b.deviation > SIM_CORRELATION_THRESHOLD)) continue;
            sum += static_cast<double>(a.deviation) * b.deviation *
                   e->cls->timing_value(e, a.level, b.level);
        }
    }
    return sum;
}

// ---- Signal processes ----

void apply_to_pin(Element* target, int pin, SignalProcess* s) {
    // A pin slot keeps two processes, the newest and its previous one. Each such link holds one
    // reference, and being scheduled holds one more. This makes s the newest and the old newest
    // its predecessor, and releases whatever drops out of the two places.
    int index = elem_pin_index(target, pin);
    SignalProcess* current = target->newest[index];
    // s is already the newest here, so nothing changes.
    if (current == s) return;
    if (current && current->previous) {
        SignalProcess* old = current->previous;
        current->previous = nullptr;
        // s was the predecessor and is about to become the newest: its predecessor reference goes
        // here, and the newest reference is added at the end.
        if (old == s) {
            s->references -= 1;
        } else {
            tim_release_process(old);
        }
    }
    if (current) {
        // current is already s's predecessor and holds that reference, so the reference it held as
        // the newest is released.
        if (s->previous == current) {
            tim_release_process(current);   // no longer the newest here
        } else {
            SignalProcess* old = s->previous;
            s->previous = current;          // newest -> predecessor: count unchanged
            if (old) tim_release_process(old);
        }
    }
    target->newest[index] = s;
    s->references += 1;
}

// current_pin tells drive calls made during the evaluation which input triggered them. It is set
// back to 0 afterwards, so drives made outside an evaluation get no cause and start a new
// transition number.
void evaluate_at(Element* e, int pin) {
    SimRun& run = sim_run();
    run.current_pin = pin;
    tim_clear_scratch();
    g_tim.deleted = false;
    // A delay that comes from no table (a connection's own) leaves row and column 0.
    tim_set_last_row_column(0, 0);
    elem_evaluate(e);
    run.current_pin = 0;
}

// Transitions whose source is a connection element are not counted. Reaching x_limit transitions
// to X calls end_run. Every 64th transition prints the simulated time elapsed, once it exceeds
// 0.01.
void count_transition(SignalProcess* s) {
    SimRun& run = sim_run();
    TransitionRecord* r = s->transition;
    if (r && sim_is_connection_number(r->source_element)) return;
    run.counters.transitions += 1;
    if (sig_level(s) == LEVEL_X) {
        run.counters.to_x += 1;
        if (run.params.x_limit > 0 && run.counters.to_x >= run.params.x_limit && run.hooks.end_run) {
            run.hooks.end_run();
        }
    }
    if (run.counters.transitions % 64 == 0 && sqs_now() - run.start_time > 0.01) {
        sim_console("\r%lf", sqs_now() - run.start_time);
    }
}

// Null when the element has no such pin.
SignalProcess* newest(Element* e, int pin) {
    return elem_has_pin(e, pin) ? e->newest[elem_pin_index(e, pin)] : nullptr;
}

// The input transition that caused the output's newest transition, if it is still one of
// the two processes attached to that input.
SignalProcess* cause_input(Element* e, int pin, int* input_pin) {
    // Uses the trigger pin stored in the output's newest record, and checks that input's newest
    // process and its predecessor. *input_pin is set even when null is returned, so write_note can
    // still name the pin.
    SignalProcess* n = newest(e, pin);
    if (!n || !n->transition) return nullptr;
    int q = n->transition->trigger_pin;
    *input_pin = q;
    if (q == 0 || !elem_has_pin(e, q)) return nullptr;
    SignalProcess* i = newest(e, q);
    if (i && tim_is_cause(e, i, pin)) return i;
    if (i && i->previous && tim_is_cause(e, i->previous, pin)) return i->previous;
    return nullptr;
}

void write_note(Element* e, int pin) {
    SimRun& run = sim_run();
    char out_name[64];
    char a_name[64];
    char b_name[64];
    int a_pin = 0;
    SignalProcess* x = cause_input(e, pin, &a_pin);
    // With no cause process, the note uses the pin's last transition time from the element.
    double a_time = x ? x->time : elem_last_transition_time(e, a_pin);
    elem_pin_name(e, out_name, sizeof out_name, pin);
    elem_pin_name(e, a_name, sizeof a_name, a_pin);
    elem_pin_name(e, b_name, sizeof b_name, run.current_pin);
    sim_message("**NOTE**  pulse at: %s", e->instance_name ? e->instance_name : "");
    sim_message(" pin: %s deleted (too short).\n", out_name);
    sim_message("%30s%s at time:", "The inputs are pin: ", a_name);
    sim_message(" %1.1lf and pin: %s at time: %1.1lf\n", relative(a_time), b_name, relative(sqs_now()));
}

// The low three bits of the signal word hold the level, as tim_drive_connection packs it. Only
// those bits and the record's level change; the from level and the receiving pin stay.
void set_level_x(SignalProcess* s) {
    s->signal = (s->signal & ~7u) | LEVEL_X;
    if (s->transition) s->transition->level = LEVEL_X;
}

}  // namespace

// ---- Packed words ------------------------------------------------------------------------

uint32_t tim_source_word(const TransitionRecord* r) {
    // Puts the pin in the top 9 bits and the element in the low 23 bits; wider values are cut. For
    // example, pin 3 of element 1000 gives 3 << 23 | 1000.
    return (static_cast<uint32_t>(r->source_pin) & 0x1FFu) << 23 |
           (static_cast<uint32_t>(r->source_element) & 0x7FFFFFu);
}

// Packs the level into 4 bits at bit 28, the negated trigger pin into 8 bits at bit 20, and the
// transition number into the low 20 bits.
uint32_t tim_level_word(const TransitionRecord* r) {
    return (static_cast<uint32_t>(r->level) & 0xFu) << 28 |
           (static_cast<uint32_t>(-r->trigger_pin) & 0xFFu) << 20 |
           (r->transition_number & 0xFFFFFu);
}

// Packs the row into 7 bits at bit 25, the column into 6 bits at bit 19, and a record number into
// the low 19 bits. A record that has not been written yet (number 0) packs its cause's number
// instead.
uint32_t tim_record_word(const TransitionRecord* r) {
    uint32_t number = static_cast<uint32_t>(r->record > 0 ? r->record : r->cause_record);
    return (static_cast<uint32_t>(r->row) & 0x7Fu) << 25 |
           (static_cast<uint32_t>(r->column) & 0x3Fu) << 19 | (number & 0x7FFFFu);
}

// ---- Set-up --------------------------------------------------------------------------------

void tim_init() {
    // Creates the free process ring and the root record, which ends every in-memory cause chain
    // and is marked with flag 7. It also resets the transition counter and raises the free-list
    // cap to at least 100.
    SimRun& run = sim_run();
    if (!g_tim.free_processes) {
        g_tim.free_processes = ring_new();
        if (!g_tim.free_processes) sim_error_procedure("Not enough memory. Cannot proceed.");
    }
    if (!run.root) {
        run.root = mem_new<TransitionRecord>();
        if (!run.root) sim_error_procedure("Not enough memory. Cannot proceed.");
        run.root->flag = 7;
    }
    run.transition_counter = 0;
    if (run.params.free_list_cap < 100) run.params.free_list_cap = 100;
}

TransitionRecord* tim_root() { return sim_run().root; }

// The process is set up with transition_event_actions as its action. It starts with 0 references
// and no links; the caller sets the count.
SignalProcess* tim_new_signal_process() {
    SignalProcess* s = g_tim.free_processes ? static_cast<SignalProcess*>(ring_first(g_tim.free_processes))
                                            : nullptr;
    if (s) {
        ring_unlink(s);
    } else {
        s = mem_new<SignalProcess>();
        if (!s) sim_error_procedure("Not enough memory. Cannot proceed.");
    }
    sqs_init_process(s, transition_event_actions, PROCESS_SIGNAL);
    s->previous = nullptr;
    s->signal = 0;
    s->time = 0.0;
    s->variance = 0.0f;
    s->transition = nullptr;
    s->element = nullptr;
    s->references = 0;
    return s;
}

// Drops one reference. A process that has no references left and is not scheduled gives up its
// transition record and is put on the free ring, and its predecessor then loses the reference it
// held. The loop walks down the predecessors instead of recursing.
void tim_release_process(SignalProcess* s) {
    while (s) {
        s->references -= 1;
        // A scheduled process is kept even at zero references, because its notice still refers to
        // it.
        if (s->references > 0 || s->notice) return;
        if (s->transition) {
            tim_unref_transition(s->transition);
            s->transition = nullptr;
        }
        SignalProcess* previous = s->previous;
        s->previous = nullptr;
        if (!g_tim.free_processes) {
            g_tim.free_processes = ring_new();
            if (!g_tim.free_processes) sim_error_procedure("Not enough memory. Cannot proceed.");
        }
        ring_insert_before(s, g_tim.free_processes);
        s = previous;
    }
}

// Same release pattern along a cause chain; the walk stops at the root.
void tim_unref_transition(TransitionRecord* r) {
    while (r && r != sim_run().root) {
        r->references -= 1;
        if (r->references > 0) return;
        TransitionRecord* cause = r->cause;
        release_record(r);
        r = cause;
    }
}

// Cuts r off from its cause so the chain in memory ends at r. Its cause_record still leads further
// through the result file.
void tim_release_chain(TransitionRecord* r) {
    if (!r || !r->cause) return;
    TransitionRecord* cause = r->cause;
    r->cause = nullptr;
    tim_unref_transition(cause);
}

// Pending means scheduled and not the process running now.
bool tim_is_pending(const SignalProcess* s) {
    return s && s->notice && static_cast<const Process*>(s) != sqs_current();
}

// ---- Transitions ----------------------------------------------------------------------------

void tim_write_result(SignalProcess* s) {
    // Numbers written records 1, 2, 3, and so on, and stores the number in the record so that
    // transitions caused later can store it as cause_record. Pin, element and trigger are read
    // back from the packed words, so the file holds the cut values.
    TransitionRecord* r = s->transition;
    if (!r) return;
    SimRun& run = sim_run();
    run.counters.records += 1;
    int32_t number = run.counters.records;
    r->record = number;
    QueueRecord q{};
    q.cause = r->cause_record;
    q.source_word = static_cast<int32_t>(tim_source_word(r));
    q.level_word = static_cast<int32_t>(tim_level_word(r));
    q.record_word = static_cast<int32_t>(tim_record_word(r));
    // Reverses the negation of the 8-bit trigger field.
    q.trigger_pin = static_cast<int16_t>(-static_cast<int>((static_cast<uint32_t>(q.level_word) >> 20) & 0xFFu));
    q.output_pin = static_cast<int16_t>((static_cast<uint32_t>(q.source_word) >> 23) & 0x1FFu);
    q.level = static_cast<uint8_t>(sig_level(s));
    q.previous_level = static_cast<uint8_t>(sig_previous_level(s));
    q.element = static_cast<int32_t>(static_cast<uint32_t>(q.source_word) & 0x7FFFFFu);
    q.variance = s->variance;
    q.delay_deviation = r->delay_deviation;
    q.time = s->time;
    if (run.hooks.write_result) run.hooks.write_result(run.hooks.result_context, number, q);
}

// Action of every signal process. It writes the result, counts the transition, and delivers it
// either to one pin or to the receiver of each of the target's outputs, running the receiver's
// evaluation for each. It then removes its own notice and releases the reference held by the
// schedule.
void transition_event_actions(Process* p) {
    auto* s = static_cast<SignalProcess*>(p);
    tim_write_result(s);
    Element* target = s->element;
    if (target) {
        count_transition(s);
        if (s->state == SIGNAL_ONE_PIN) {
            int pin = sig_pin(s);
            if (elem_has_slot(target, pin)) {
                apply_to_pin(target, pin, s);
                evaluate_at(target, pin);
            }
        } else {
            for (int q = 1; q <= target->outputs; ++q) {
                int index = elem_pin_index(target, q);
                Element* receiver = target->peer_element[index];
                int receiver_pin = target->peer_pin[index];
                if (!receiver || !elem_has_pin(receiver, receiver_pin)) continue;
                apply_to_pin(receiver, receiver_pin, s);
                evaluate_at(receiver, receiver_pin);
            }
        }
    }
    // A running process is made passive and a pending one is cancelled; either way the notice is
    // gone, so the release can free the process.
    if (sqs_current() == s) {
        sqs_passivate();
    } else if (s->notice) {
        sqs_cancel(s);
    }
    tim_release_process(s);   // it has run: the scheduled reference goes
}

// Schedules a transition of an output pin. The old newest becomes the new process's predecessor,
// and the variance gathers correlation terms along the cause chain. The signal word packs the new
// level in bits 0-2, the from level in bits 3-5 and the negated receiving pin from bit 6.
void tim_drive_connection(Element* e, int pin, int level, double variance, double deviation,
                          double mean, int correlation) {
    SimRun& run = sim_run();
    if (!elem_has_pin(e, pin)) return;
    int index = elem_pin_index(e, pin);
    // Nothing happens for an unconnected pin on an element that is not a connection (net_code 0).
    if (!e->peer_element[index] && e->net_code == 0) return;

    SignalProcess* old = e->newest[index];
    SignalProcess* trigger = newest(e, run.current_pin);
    // The slot keeps only two processes, so the old newest's predecessor drops out. A trigger
    // process only loses the count here and is not put on the free ring during its own evaluation.
    if (old && old->previous) {
        SignalProcess* p = old->previous;
        old->previous = nullptr;
        if (p != trigger) {
            tim_release_process(p);
        } else {
            p->references -= 1;
        }
    }

    SignalProcess* s = tim_new_signal_process();
    s->previous = old;
    e->newest[index] = s;
    s->references = 2;   // scheduled, and the newest of the output
    // The first transition on a pin counts as coming from X.
    uint32_t from = old ? static_cast<uint32_t>(sig_level(old)) : static_cast<uint32_t>(LEVEL_X);
    uint32_t receiving = static_cast<uint32_t>(-e->peer_pin[index]) & 0x1FFFu;
    s->signal = (from & 7u) << 3 | receiving << 6 | (static_cast<uint32_t>(level) & 7u);
    double now = sqs_now();
    s->time = now + mean;
    // A comparison with NaN is false, so a NaN or negative mean also schedules the transition at
    // now.
    if (!(s->time >= now)) s->time = now;   // no time in the past, and never NaN
    // The given variance is rounded through float before the correlation terms are added.
    double total = static_cast<float>(variance);

    // From an ordinary element, the process goes to the connection at the peer pin. When that
    // connection has net_code 1 and connection_delay is 0, the process delivers straight to all of
    // the connection's receivers. A connection element delivers to its own receivers.
    if (e->net_code == 0) {
        s->element = e->peer_element[index];
        s->state = (s->element && s->element->net_code == 1 && run.params.connection_delay == 0.0)
                       ? SIGNAL_ALL_RECEIVERS : SIGNAL_ONE_PIN;
    } else {
        s->element = e;
        s->state = SIGNAL_ALL_RECEIVERS;
    }

    TransitionRecord* r = new_record();
    r->source_element = e->number;
    r->source_pin = static_cast<int16_t>(pin);
    r->level = static_cast<uint8_t>(level);
    // A cause exists only during an evaluation whose trigger process has a record. Without one,
    // the transition starts a new transition number rooted at the root.
    TransitionRecord* cause = (run.current_pin != 0 && trigger) ? trigger->transition : nullptr;
    if (!cause) {
        run.transition_counter += 1;
        r->transition_number = run.transition_counter;
        r->cause = run.root;
    } else {
        // The transition number is inherited, so every effect of one stimulus shares it.
        // cause_record stays 0 while the cause is unwritten.
        r->trigger_pin = static_cast<int16_t>(run.current_pin);
        r->transition_number = cause->transition_number;
        r->row = static_cast<uint8_t>(g_tim.last_row);
        r->column = static_cast<uint8_t>(g_tim.last_column);
        r->cause_record = cause->record;
        r->cause = cause;
        cause->references += 1;
    }
    r->references = 1;
    r->delay_deviation = static_cast<float>(deviation);
    s->transition = r;

    bool correlate = correlation && deviation > 0.0 && !run.params.correlation_off &&
                     !run.params.race_off;
    // Walks the in-memory chain. depth counts r as 1, so with queue_length 3 the second cause
    // becomes cut, and its cause link is dropped afterwards; this bounds the chain kept in memory.
    // When correlate is set, each record also adds terms to the variance.
    if (cause) {
        int queue_length = std::max<int>(run.params.queue_length, 2);
        int depth = 1;
        TransitionRecord* cut = nullptr;
        TransitionRecord* last = nullptr;
        // On the same element, twice the product of the deviations is added once it passes the
        // threshold: in full for the same pin and level, otherwise weighted by the timing value.
        // Other elements add terms only in chip design, and entries read from the file only when
        // their deviation passes the threshold.
        auto add_terms = [&](int32_t element, int source_pin, int a_level, double a_deviation,
                             bool from_file) {
            if (element == e->number) {
                double c = a_deviation * deviation;
                if (c > SIM_CORRELATION_THRESHOLD) {
                    if (source_pin == pin && a_level == level) {
                        total += 2.0 * c;
                    } else {
                        total += 2.0 * c * e->cls->timing_value(e, a_level, level);
                    }
                }
            } else if (run.params.chip_design &&
                       (!from_file || a_deviation > SIM_CORRELATION_THRESHOLD)) {
                total += 2.0 * deviation * a_deviation * e->cls->timing_value(e, a_level, level);
            }
        };
        for (TransitionRecord* a = cause; a && a != run.root; a = a->cause) {
            depth += 1;
            if (depth == queue_length) cut = a;
            if (correlate) add_terms(a->source_element, a->source_pin, a->level, a->delay_deviation, false);
            last = a;
        }
        // When the memory chain ended at a record that was cut earlier but has a written cause,
        // the walk goes on through the result file.
        if (correlate && last && !last->cause && last->cause_record > 0) {
            int32_t number = last->cause_record;
            while (number > 0) {
                QueueRecord q{};
                if (!read_result(number, &q)) break;
                add_terms(q.element, q.output_pin, q.level, q.delay_deviation, true);
                if (q.cause >= number) break;   // a damaged file must not loop
                number = q.cause;
            }
        }
        // Releasing the cut after the walk keeps every record that the walk used alive while it
        // runs.
        if (cut && cut->cause && cut->cause != run.root) tim_release_chain(cut);
    }

    // Correlation terms with negative coefficients may overshoot; a variance is never
    // below 0, nor NaN.
    if (!(total > 0.0)) total = 0.0;
    s->variance = static_cast<float>(total);
    r->variance = s->variance;
    // Scheduling accounts for the second of the two references set above.
    sqs_schedule(s, s->time);
}

// ---- Output propagation ----------------------------------------------------------------------

void ic_drive_output(Element* e, int pin, int level) { propagate_output(e, level, pin); }

// Decides how an output reaches a new level. It creates a transition when there is no newest, when
// checks are off without a short pulse, or when the order is certain. It deletes the pending
// transition and restarts when the new one would come earlier or the pulse is surely too short.
// Otherwise it reports a race and forces the output to X before creating the transition. The loop
// repeats against the newest transition left after a deletion.
void propagate_output(Element* e, int level, int pin) {
    SimRun& run = sim_run();
    const SimParameters& params = run.params;
    if (!elem_has_pin(e, pin)) return;
    int index = elem_pin_index(e, pin);
    g_tim.deleted = false;
    enum class Outcome { Create, Restart, Report };

    for (;;) {
        // An unconnected pin on an element that is not a connection gets no transition.
        if (!e->peer_element[index] && !sim_is_connection_number(e->number)) return;
        SignalProcess* n = e->newest[index];
        int current = n ? sig_level(n) : LEVEL_X;
        // Already at or heading for the level: no transition is needed.
        if (current == level) return;

        int trigger_pin = run.current_pin;
        SignalProcess* trigger = newest(e, trigger_pin);
        int trigger_level = trigger_pin ? elem_pin_level(e, trigger_pin) : LEVEL_X;
        double mean = e->cls->delay_mean(e, pin, current, level, trigger_pin, trigger_level);
        double deviation = e->cls->delay_deviation(e, g_tim.last_row, g_tim.last_column);
        // Without a trigger, a small variance stands in, so the sum stays positive.
        double trigger_variance = trigger ? trigger->variance : 0.0001;
        double now = sqs_now();
        ComponentType* type = e->component_type;
        double w = type ? type->min_pulse_width : 0.0;
        double wv = type ? type->min_pulse_variance : 0.0;
        double r = type ? type->race_margin : 0.0;
        double rv = type ? type->race_margin_variance : 0.0;

        Outcome outcome = Outcome::Create;
        SignalProcess* x = nullptr;
        int x_pin = 0;
        double d = 0.0, a = 0.0, b = 0.0, v = 0.0;
        if (!n) {
            outcome = Outcome::Create;
        } else if (now + mean < n->time) {
            outcome = tim_delete_pending_output(e, pin) ? Outcome::Restart : Outcome::Create;
        } else if (params.race_off || run.start_time == 0.0 || run.start_time == now) {
            if (now + mean - w < n->time) {
                outcome = tim_delete_pending_output(e, pin) ? Outcome::Restart : Outcome::Create;
            }
        } else if (!e->race_check) {
            outcome = Outcome::Create;
        } else if (!(x = cause_input(e, pin, &x_pin)) || x == trigger) {
            outcome = Outcome::Create;
        } else {
            // The would-be output pulse runs from X (which caused N) to the current input.
            d = now - x->time;
            a = d - r;
            b = d - w;
            v = x->variance + trigger_variance;
            double k2 = confidence_squared();
            outcome = Outcome::Report;
            // Stage 0 uses the plain variance, stage 1 subtracts the common-history covariance (a
            // shared output of this element makes it create), and stage 2 subtracts the chip
            // terms. Example: with k2 = 9, a = 4 and v + rv = 1, 16 >= 9 creates. Stage 0 with a
            // <= 0 and b > 0 reports at once; otherwise it reports when no stage decides.
            for (int stage = 0; stage <= 2; ++stage) {
                if (stage == 1) {
                    v -= tim_transition_covariance(e, x_pin, x->transition,
                                                   trigger ? trigger->transition : nullptr);
                    if (tim_shared_output()) {
                        outcome = Outcome::Create;
                        break;
                    }
                } else if (stage == 2) {
                    double scratch = tim_scratch_covariance(e, x_pin, x->transition);
                    if (scratch <= 0.0) break;
                    v -= scratch;
                }
                double vr = v + rv;
                double vw = v + wv;
                if (a > 0.0 && a * a >= k2 * vr) {
                    outcome = Outcome::Create;       // the order is certain
                    break;
                }
                // With no spread left a pulse no longer than w is surely too short.
                if (b <= 0.0 && (b * b > k2 * vw || vw <= 0.0)) {
                    outcome = tim_delete_pending_output(e, pin) ? Outcome::Restart : Outcome::Create;
                    break;
                }
                if (stage == 0 && a <= 0.0 && b > 0.0) break;   // report
            }
        }

        // After a deletion the newest transition has changed, so the decision is made again.
        if (outcome == Outcome::Restart) continue;

        if (outcome == Outcome::Report) {
            // Once a deletion has happened in this propagation, no race is reported.
            if (!g_tim.deleted) {
                float no_pulse = tim_probability(-b, v + wv);
                float accepted = tim_probability(a, v + rv);
                double sd = v > 0.0001 ? std::sqrt(v) : (v > 0.0 ? v : 0.0);
                elem_report_race(e, x_pin, trigger_pin, pin, true, no_pulse, accepted, d, sd);
            }
            // A pending newest transition becomes X in place. If it came from X, it is cancelled
            // instead, so the output goes back to its predecessor.
            if (tim_is_pending(n)) {
                if (sig_level(n) == LEVEL_X) {
                    // already a transition to X: it stays
                } else if (sig_previous_level(n) == LEVEL_X) {
                    tim_cancel_output(e, pin);
                } else {
                    set_level_x(n);
                }
            } else if (sig_level(n) != LEVEL_X) {
                float n_deviation = n->transition ? n->transition->delay_deviation : 0.0f;
                if (!g_tim.deleted) {
                    elem_report_correction(e, pin, sig_level(n), n->time, n->variance, now, n->variance);
                }
                tim_drive_connection(e, pin, LEVEL_X, n->variance, n_deviation, 0.0, 0);
            }
        }

        // Create.
        if (g_tim.deleted) {
            SignalProcess* after = e->newest[index];
            if ((after ? sig_level(after) : LEVEL_X) == level) return;
        }
        // The variance is the squared deviation plus the trigger's variance, with correlation
        // terms added.
        tim_drive_connection(e, pin, level, deviation * deviation + trigger_variance, deviation, mean, 1);
        return;
    }
}

// Only the first deletion of a propagation returns 1 and writes a note (when notes are on and the
// run has started). A second deletion still cancels but returns 0, so propagate_output creates
// instead of looping again.
int tim_delete_pending_output(Element* e, int pin) {
    SimRun& run = sim_run();
    SignalProcess* n = newest(e, pin);
    if (!n || !tim_is_pending(n)) return 0;
    if (!g_tim.deleted && run.params.notes && run.start_time > 0.0) {
        write_note(e, pin);
        run.counters.notes += 1;
    }
    tim_cancel_output(e, pin);
    if (g_tim.deleted) return 0;
    g_tim.deleted = true;
    return 1;
}

// The predecessor takes the newest place and keeps its reference; n loses both its newest and its
// scheduled references.
void tim_cancel_output(Element* e, int pin) {
    SignalProcess* n = newest(e, pin);
    if (!n || !tim_is_pending(n)) return;
    sqs_cancel(n);
    e->newest[elem_pin_index(e, pin)] = n->previous;   // predecessor -> newest: count unchanged
    n->previous = nullptr;
    n->references -= 1;                                // no longer the newest
    tim_release_process(n);                            // nor scheduled
}

// Compares records by their link while it lasts, and after a cut by record number; an unwritten
// input (record 0) never matches.
int tim_is_cause(Element* e, SignalProcess* input, int pin) {
    SignalProcess* n = newest(e, pin);
    if (!n || !input || !n->transition || !input->transition) return 0;
    TransitionRecord* r = n->transition;
    if (r->cause) return r->cause == input->transition ? 1 : 0;
    return (r->cause_record > 0 && r->cause_record == input->transition->record) ? 1 : 0;
}

// ---- Covariances and the probability test ----------------------------------------------------

double tim_transition_covariance(Element* e, int, TransitionRecord* a, TransitionRecord* b) {
    const SimParameters& params = sim_run().params;
    g_tim.shared_output = false;
    g_tim.scratch_a = nullptr;
    g_tim.scratch_b = nullptr;
    if (!a || !b || params.race_off) return 0.0;
    if (a->transition_number != b->transition_number && params.correlation_off) return 0.0;
    ChainEntry common{};
    bool found = common_history(a, b, g_tim.path_a, g_tim.path_b, &common);
    g_tim.scratch_a = a;
    g_tim.scratch_b = b;
    double sum = 0.0;
    if (found) {
        // The common transition's variance is part of both times, so it is counted as shared.
        sum += common.variance;
        if (common.element == e->number) g_tim.shared_output = true;
    }
    if (!params.correlation_off) sum += same_element_terms(g_tim.path_a, g_tim.path_b);
    return 2.0 * sum;
}

// Reuses the paths of the last covariance when r matches its first record; otherwise it builds
// paths against the current trigger. It is 0 unless chip design is on and correlation is on.
double tim_scratch_covariance(Element* e, int, TransitionRecord* r) {
    const SimParameters& params = sim_run().params;
    if (!r || params.race_off || params.correlation_off || !params.chip_design) return 0.0;
    if (g_tim.scratch_a != r) {
        SignalProcess* trigger = newest(e, sim_run().current_pin);
        if (!trigger || !trigger->transition) return 0.0;
        ChainEntry common{};
        common_history(r, trigger->transition, g_tim.path_a, g_tim.path_b, &common);
        g_tim.scratch_a = r;
        g_tim.scratch_b = trigger->transition;
    }
    return 2.0 * chip_terms(e, g_tim.path_a, g_tim.path_b);
}

void tim_clear_scratch() {
    g_tim.scratch_a = nullptr;
    g_tim.scratch_b = nullptr;
    g_tim.path_a.clear();
    g_tim.path_b.clear();
}

bool tim_shared_output() { return g_tim.shared_output; }

// Gives the normal probability that the difference is positive: difference 2 with variance 4 gives
// the value at 1. A tiny variance is divided as it is, as report_deviation prints it; a variance
// of 0 gives a step, and NaN gives one half.
float tim_probability(double difference, double variance) {
    if (std::isnan(difference) || std::isnan(variance)) return 0.5f;
    if (variance > 0.0001) return prob_normal_cdf(difference / std::sqrt(variance));
    if (variance > 0.0) return prob_normal_cdf(difference / variance);
    return difference > 0.0 ? 1.0f : 0.0f;
}

// Gives 1 or -1 once the difference is outside the confidence band and 0 inside it. Example: with
// k2 = 4, difference 3 and variance 2, 9 > 8 gives 1.
int tim_order_test(double difference, double variance, float* probability) {
    float p = tim_probability(difference, variance);
    if (probability) *probability = p;
    if (!(variance > 0.0)) return difference > 0.0 ? 1 : -1;
    if (difference * difference > confidence_squared() * variance) return difference > 0.0 ? 1 : -1;
    return 0;
}

// ---- Timing checks ---------------------------------------------------------------------------

int tim_check_timing(Element* e, int pin_a, int pin_b, const char* title) {
    // Runs only after the start time, for a type with constraints and two negative pins. With the
    // same pin twice, the interval starts at that pin's previous transition. A start level of Z is
    // matched as X.
    SimRun& run = sim_run();
    const SimParameters& params = run.params;
    double now = sqs_now();
    if (params.race_off || run.start_time <= 0.0 || now <= run.start_time) return 0;
    ComponentType* t = e->component_type;
    if (!t || t->constraints <= 0 || pin_a >= 0 || pin_b >= 0) return 0;
    if (!elem_has_pin(e, pin_a) || !elem_has_pin(e, pin_b)) return 0;

    SignalProcess* start = newest(e, pin_a);
    if (start && pin_a == pin_b) start = start->previous;
    SignalProcess* end = newest(e, pin_b);
    if (!start || !end) return 0;
    int level_a = sig_level(start) == LEVEL_Z ? LEVEL_X : sig_level(start);
    int level_b = elem_pin_level(e, pin_b);

    // The table is sorted. The pins take bits 23 and 15; the low 15 bits hold the limit index
    // (8-14), the levels (5-7 and 2-4) and the kind (0-1). lower_bound finds the pair's first
    // word, and the loop stops past key + 0x7FFF.
    uint32_t key = static_cast<uint32_t>(-pin_a) << 23 | static_cast<uint32_t>(-pin_b) << 15;
    uint32_t last = key + 0x7FFFu;
    const uint32_t* begin = t->constraint_table;
    const uint32_t* finish = begin + t->constraints;
    for (const uint32_t* w = std::lower_bound(begin, finish, key); w != finish && *w <= last; ++w) {
        uint32_t word = *w;
        uint32_t required_a = (word >> 5) & 7u;
        uint32_t required_b = (word >> 2) & 7u;
        // A required level of 2 or more matches any level.
        if (required_a < 2 && static_cast<int>(required_a) != level_a) continue;
        if (required_b < 2 && static_cast<int>(required_b) != level_b) continue;
        int kind = static_cast<int>(word & 3u);
        int limit = static_cast<int>((word >> 8) & 0x7Fu);
        // The limit picks the entry in extra[0] and extra[1]; it must lie between 1 and
        // timing_values.
        if (limit < 1 || limit > t->timing_values) continue;
        double l1 = t->extra[0][limit];
        double l2 = t->extra[1][limit];

        double mu = end->time - start->time;
        // The interval's variance is reduced by the covariance of the two transitions' shared
        // history.
        double v = static_cast<double>(start->variance) + end->variance -
                   tim_transition_covariance(e, pin_a, start->transition, end->transition);
        double violated = 0.0;
        switch (kind) {
        case 0:  // more than l1 required
            violated = tim_probability(l1 - mu, v);
            break;
        case 1:  // less than l1 required
            violated = tim_probability(mu - l1, v);
            break;
        case 2:  // between l1 and l2 required
            violated = std::min(1.0, static_cast<double>(tim_probability(l1 - mu, v)) +
                                         tim_probability(mu - l2, v));
            break;
        default:  // outside l1 .. l2 required
            violated = std::max(0.0, static_cast<double>(tim_probability(mu - l1, v)) -
                                         tim_probability(mu - l2, v));
            break;
        }
        // For example, confidence_probability 0.95 reports only a violation probability above
        // 0.05. Only the first violated constraint is reported.
        if (!(violated > 1.0 - params.confidence_probability)) continue;

        char name_a[64];
        char name_b[64];
        elem_pin_name(e, name_a, sizeof name_a, pin_a);
        elem_pin_name(e, name_b, sizeof name_b, pin_b);
        sim_message("\n%s\n* ", title ? title : "");
        switch (kind) {
        case 0: sim_message("More than:  %1.2f", l1); break;
        case 1: sim_message("Less than:  %1.2f", l1); break;
        case 2: sim_message("More than:  %1.2f, but less than:  %1.2f", l1, l2); break;
        default: sim_message("Less than:  %1.2f, or more than:  %1.2f", l1, l2); break;
        }
        sim_message(" required\n* Ic = %s, type = %s, pin(s) = %s", e->instance_name ? e->instance_name : "",
                    e->type_name ? e->type_name : "", name_a);
        if (pin_a != pin_b) sim_message(" and %s", name_b);
        sim_message("\n* Probability = ");
        sim_message("%3d %% <-%9.1lf / %6.1lf->\n", percent(violated), mu, v > 0.0 ? std::sqrt(v) : 0.0);
        sim_message("* Mean time:%12.1f%21.1f\n* St. dev:%14.1f", relative(start->time), relative(end->time),
                    std::sqrt(std::max(0.0f, start->variance)));
        sim_message("%21.1f\n", std::sqrt(std::max(0.0f, end->variance)));
        run.counters.errors += 1;
        return 1;
    }
    return 0;
}

// ---- Races merged into a pending output ------------------------------------------------------

int tim_resolve_race(Element* e, int pin, int input_pin, int minimum) {
    SimRun& run = sim_run();
    if (run.params.race_off || run.start_time == 0.0) return 0;
    SignalProcess* n = newest(e, pin);
    SignalProcess* in = newest(e, input_pin);
    if (!n || !in || !tim_is_pending(n) || !n->transition || !in->transition) return 0;
    int trigger = n->transition->trigger_pin;
    if (trigger == 0 || trigger == input_pin || !elem_has_pin(e, trigger)) return 0;
    Element* feed_a = e->peer_element[elem_pin_index(e, trigger)];
    Element* feed_b = e->peer_element[elem_pin_index(e, input_pin)];
    if (feed_a && feed_a == feed_b) return 0;

    // m is the mean time at which this input would cause the same transition.
    double m = in->time + e->cls->delay_mean(e, pin, sig_previous_level(n), sig_level(n), input_pin,
                                             elem_pin_level(e, input_pin));
    double dev = e->cls->delay_deviation(e, g_tim.last_row, g_tim.last_column);
    double own_variance = static_cast<double>(in->variance) + dev * dev;
    // The shared element delay correlates the two times, which lowers the variance of their
    // difference.
    double v = own_variance + n->variance - 2.0 * dev * n->transition->delay_deviation;
    double d = minimum ? n->time - m : m - n->time;
    // When the means differ by at least two standard deviations, one time is taken as it is: d = 5
    // with v = 4 gives 25 >= 16, so no merge happens.
    if (d * d >= 4.0 * v) return 0;
    SignalProcess* trigger_process = newest(e, trigger);
    TransitionRecord* trigger_record = trigger_process ? trigger_process->transition : nullptr;
    v -= tim_transition_covariance(e, trigger, trigger_record, in->transition);
    if (d * d >= 4.0 * v) return 0;
    v -= tim_scratch_covariance(e, trigger, trigger_record);
    if (d * d >= 4.0 * v) return 0;

    // Within the band, so v > 0: the time becomes the maximum (minimum) of the two.
    double s = v > SIM_CORRELATION_THRESHOLD ? std::sqrt(v) : v;
    double z = d / s;
    float p = prob_normal_cdf(z);
    double q = 1.0 - p;
    double theta_phi = s * 0.398942284 * (z == 0.0 ? 1.0 : std::exp(-(z * z) / 2.0));
    double sign = minimum ? -1.0 : 1.0;
    // Weights the two means by the probability of each being the larger (smaller), then shifts the
    // result by the density term.
    double merged_mean = m * p + n->time * q + sign * theta_phi;
    // Variance of the maximum (minimum) of two normal times, taken about N's time so that
    // large times lose no precision.
    double shift = m - n->time;
    double centred = shift * p + sign * theta_phi;
    double second_moment = (shift * shift + own_variance) * p + static_cast<double>(n->variance) * q +
                           sign * shift * theta_phi;
    double merged_variance = std::max(0.0, second_moment - centred * centred);

    double now = sqs_now();
    // A merged time before now cannot be scheduled, so it is reported as a correction and set to
    // now.
    if (merged_mean < now) {
        elem_report_correction(e, pin, sig_level(n), n->time, n->variance, now, merged_variance);
        n->time = now;
    } else {
        n->time = merged_mean;
    }
    n->variance = static_cast<float>(merged_variance);
    n->transition->variance = n->variance;
    // The notice is cancelled and scheduled again at the merged time.
    sqs_cancel(n);
    sqs_schedule(n, n->time);
    SignalProcess* p_old = n->previous;
    // A pending predecessor later than the merged mean would now run after n, so it is dropped.
    if (p_old && tim_is_pending(p_old) && p_old->time > merged_mean) {
        sqs_cancel(p_old);
        tim_release_process(p_old);   // it will not run: its scheduled reference goes
    }
    return 0;
}

// ---- Pin services on transitions ---------------------------------------------------------------

void elem_drive_undefined(Element* e, int pin) {
    SignalProcess* n = newest(e, pin);
    if (!n) return;
    if (tim_is_pending(n)) {
        set_level_x(n);
        return;
    }
    if (sig_level(n) == LEVEL_X) return;
    double now = sqs_now();
    elem_report_correction(e, pin, sig_level(n), n->time, n->variance, now, n->variance);
    tim_drive_connection(e, pin, LEVEL_X, n->variance, n->transition ? n->transition->delay_deviation : 0.0,
                         0.0, 0);
}

// Walks b's chain starting at its cause, so b itself is never matched. Because numbers fall
// strictly, the walk stops once it passes below a's number.
int elem_is_cause_of(SignalProcess* a, SignalProcess* b) {
    if (!a || !b || !a->transition || !b->transition) return 0;
    ChainEntry target = entry_of(a->transition);
    ChainCursor cursor(b->transition);
    while (cursor.advance()) {
        if (same_transition(cursor.current, target)) return 1;
        if (target.number > 0 && cursor.current.number > 0 && cursor.current.number < target.number) return 0;
    }
    return 0;
}

// ---- Reports ---------------------------------------------------------------------------------------

void elem_report_correction(Element* e, int pin, int level, double mean, double variance,
                            double new_mean, double new_variance) {
    SimRun& run = sim_run();
    run.counters.corrections += 1;
    if (!run.params.corrections) return;
    char name[64];
    elem_pin_name(e, name, sizeof name, pin);
    const char* head = "**CORRECTION**   transition to  ";
    sim_message("\n%s%c  at ", head, level_char(level));
    sim_message("%s , mean time =%10.1lf\n", name, relative(mean));
    // The deviation lines end in the same column as "mean time =".
    int column = static_cast<int>(std::strlen(head) + 1 + std::strlen("  at ") + std::strlen(name) +
                                  std::strlen(" , mean time ="));
    sim_message("%*s%10.1lf\n", column, "st. dev =", report_deviation(variance));
    sim_message("%41s\n", "Should have occurred at:");
    sim_message("%*s%10.1lf\n", column, "mean time =", relative(new_mean));
    sim_message("%*s%10.1lf\n", column, "st. dev =", report_deviation(new_variance));
}

// with_pulse adds the probability lines. The range is the length plus or minus confidence times
// the deviation: length 10, deviation 2 and confidence 3 give 4 and 16.
void elem_report_race(Element* e, int x_pin, int trigger_pin, int output_pin, bool with_pulse,
                      double no_pulse, double accepted_pulse, double length, double deviation) {
    const SimParameters& params = sim_run().params;
    char x_name[64];
    char trigger_name[64];
    char output_name[64];
    elem_pin_name(e, x_name, sizeof x_name, x_pin);
    elem_pin_name(e, trigger_name, sizeof trigger_name, trigger_pin);
    elem_pin_name(e, output_name, sizeof output_name, output_pin);
    sim_message("\n%s\n* Race ", separator_line().c_str());
    if (x_pin == trigger_pin) {
        sim_message("at pin: ");
    } else {
        sim_message("between pins: %s and ", x_name);
    }
    sim_message("%s to output: %s", trigger_name, output_name);
    sim_message(" ic = %s type = %s\n", e->instance_name ? e->instance_name : "",
                e->type_name ? e->type_name : "");
    if (with_pulse) {
        sim_message("* No pulse at output with probability %s", "");
        sim_message("%3d %%\n* Accepted pulse with probability %s%3d %%\n", percent(no_pulse), "    ",
                    percent(accepted_pulse));
    }
    double k = params.confidence;
    sim_message("* Length of output 'pulse': mean=%10.1f st.dev.=%7.1f\n* For %3d", length, deviation,
                static_cast<int>(params.confidence_percent));
    sim_message("%% min=%10.1f max=%10.1f\n", length - k * deviation, length + k * deviation);
}

// ---- Delay model -----------------------------------------------------------------------------------

int tim_transition_kind(int from, int to) {
    // Indexed by from and to level in level_char's order; the 12 changes are numbered 0 to 11, and
    // no change gives -1. Levels out of range count as X.
    static const int kinds[4][4] = {
        {-1, 0, 1, 2},
        {3, -1, 4, 5},
        {6, 7, -1, 8},
        {9, 10, 11, -1},
    };
    if (from < 0 || from > 3) from = LEVEL_X;
    if (to < 0 || to > 3) to = LEVEL_X;
    return kinds[from][to];
}

// Rising means from 0 to 1, X or Z, and from X to 1 or Z.
bool tim_kind_is_rising(int kind) {
    return kind == 0 || kind == 1 || kind == 2 || kind == 7 || kind == 8;
}

int tim_last_row() { return g_tim.last_row; }
int tim_last_column() { return g_tim.last_column; }
void tim_set_last_row_column(int row, int column) {
    g_tim.last_row = row;
    g_tim.last_column = column;
}

// With tables, the output's word pair gives a 4-bit column offset per kind, added to the output's
// base column. The trigger input's condition word names up to three pins, and their levels form a
// base-3 index added to its band base: levels low, high and other give 0 + 3 + 18 = 21. Without
// tables, rise and fall columns are chosen per output or shared. Cells outside the table give mean
// 0.
double ic_delay_mean(Element* e, int pin, int from, int to, int trigger, int trigger_level) {
    ComponentType* t = e->component_type;
    tim_set_last_row_column(0, 0);
    if (!t || pin < 1 || pin > t->outputs) return 0.0;
    int kind = tim_transition_kind(from, to);
    bool rising = tim_kind_is_rising(kind);
    int row = 0;
    int column = 0;
    if (t->tables) {
        uint32_t first = t->output_words[2 * (pin - 1)];
        uint32_t second = t->output_words[2 * (pin - 1) + 1];
        uint32_t offset = 0;
        if (kind >= 0) offset = kind < 8 ? (first >> (4 * kind)) & 0xFu : (second >> (4 * (kind - 8))) & 0xFu;
        column = static_cast<int>(((second >> OUT_BASE_SHIFT) & OUT_BASE_MASK) + offset);
        uint32_t condition = (trigger < 0 && -trigger <= t->inputs) ? t->condition_words[-trigger] : 0u;
        int index = 0;
        int weight = 1;
        for (int k = 0; k < 3; ++k) {
            int c = static_cast<int>((condition >> (8 * k)) & COND_PIN_MASK);
            if (c == 0) break;
            // The trigger pin uses the level passed in, not the pin's current level.
            int level = (-c == trigger) ? trigger_level : elem_pin_level(e, -c);
            int code = level == LEVEL_LOW ? 0 : level == LEVEL_HIGH ? 1 : 2;
            index += code * weight;
            weight *= 3;
        }
        row = static_cast<int>((condition >> COND_BAND_SHIFT) & COND_BAND_MASK) + index;
    } else if (t->delay_columns >= 2 * t->outputs) {
        column = 2 * (pin - 1) + (rising ? 0 : 1);
    } else if (t->delay_columns >= 2) {
        column = rising ? 0 : 1;
    }
    if (row >= CTYPE_MAX_ROWS) row = CTYPE_MAX_ROWS - 1;
    if (column >= CTYPE_MAX_COLUMNS) column = CTYPE_MAX_COLUMNS - 1;
    tim_set_last_row_column(row, column);
    double mean = 0.0;
    if (row < t->delay_rows && column < t->delay_columns) {
        mean = t->mean_table[row * t->delay_columns + column];
    }
    if (e->cls->load_delay) mean = e->cls->load_delay(e, mean, pin, kind);
    return mean;
}

// n counts the extra load beyond the output's own load in steps of 5, using integer division: a
// total of 27 with own 7 gives n = 4 and own * 2 / 5 = 2, so 4 * (6 c1 + c0) is added. It also
// stores the deviation term that ic_delay_deviation reads. A mean of 0 stays 0.
double ic_load_delay(Element* e, double mean, int pin, int kind) {
    ComponentType* t = e->component_type;
    e->load_delay_term = 0.0f;
    if (mean == 0.0) return 0.0;
    if (!t || pin < 1 || pin > t->outputs || !elem_has_pin(e, pin)) return mean;
    Element* connection = e->peer_element[elem_pin_index(e, pin)];
    int own = t->output_loads[pin];
    int n = 0;
    double term = 0.0;
    if (connection) {
        n = (connection->total_load - own) / 5;
        term = connection->total_load * static_cast<double>(connection->load_spread) / 3.0;
    }
    bool rising = tim_kind_is_rising(kind);
    double f = rising ? t->rising_factor : t->falling_factor;
    double c0 = rising ? t->rising_c0 : t->falling_c0;
    double c1 = rising ? t->rising_c1 : t->falling_c1;
    if (f != 1.0) mean *= f;
    if (n != 0) mean += n * ((n + own * 2 / 5) * c1 + c0);
    term *= c0 / 5.0 + c1 / 25.0;
    e->load_delay_term = static_cast<float>(term);
    return mean;
}

// Reads the load term left by the last ic_delay_mean of the same element, so it must come after
// that call. The two parts combine as a root of squares: 3 and 4 give 5.
double ic_delay_deviation(Element* e, int row, int column) {
    ComponentType* t = e->component_type;
    if (!t) return elem_default_delay_deviation(e, row, column);
    float entry = 0.0f;
    if (row >= 0 && column >= 0 && row < t->delay_rows && column < t->delay_columns) {
        entry = t->deviation_table[row * t->delay_columns + column];
    }
    double term = e->load_delay_term;
    if (term > 0.0001) return std::sqrt(static_cast<double>(entry) * entry + term * term);
    return entry;
}

// The 4 by 4 matrix is indexed by the two levels; indexes out of range give 0.
double ic_timing_value(Element* e, int row, int column) {
    ComponentType* t = e->component_type;
    if (!t || row < 0 || row > 3 || column < 0 || column > 3) return 0.0;
    return t->timing_matrix[row * 4 + column];
}

// ---- Reset --------------------------------------------------------------------------------------------

void tim_reset_for_tests() {
    SimRun& run = sim_run();
    std::unordered_set<SignalProcess*> processes;
    std::vector<SignalProcess*> pending;
    auto collect = [&](SignalProcess* s) {
        while (s && processes.insert(s).second) {
            pending.push_back(s);
            s = s->previous;
        }
    };
    if (g_tim.free_processes) {
        for (RingNode* n = ring_first(g_tim.free_processes); n; n = ring_first(n)) {
            collect(static_cast<SignalProcess*>(n));
        }
    }
    if (run.elements) {
        // Element slots 0 to element_count + 1 are scanned, skipping empty ones.
        for (int32_t i = 0; i <= run.element_count + 1; ++i) {
            Element* e = run.elements[i];
            if (!e || !e->newest) continue;
            for (int p = 0; p <= e->inputs + e->outputs; ++p) collect(e->newest[p]);
        }
    }
    SqsState& q = sqs_state();
    if (q.sqs) {
        for (RingNode* n = ring_first(q.sqs); n; n = ring_first(n)) {
            auto* notice = static_cast<EventNotice*>(n);
            if (notice->process && notice->process->kind == PROCESS_SIGNAL) {
                collect(static_cast<SignalProcess*>(notice->process));
                notice->process = nullptr;
            }
        }
    }
    std::unordered_set<TransitionRecord*> records;
    for (SignalProcess* s : pending) {
        for (TransitionRecord* r = s->transition; r && records.insert(r).second; r = r->cause) {
        }
    }
    for (TransitionRecord* r = g_tim.free_records; r; r = r->next_free) records.insert(r);
    if (run.root) records.insert(run.root);
    for (SignalProcess* s : pending) {
        // Only processes that are still linked into a ring are unlinked.
        if (s->next) ring_unlink(s);
        mem_dispose(s);
    }
    for (TransitionRecord* r : records) mem_dispose(r);
    if (g_tim.free_processes) mem_dispose(g_tim.free_processes);
    run.root = nullptr;
    g_tim = TimingState{};
}
