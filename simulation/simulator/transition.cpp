// Signal transitions: records, signal processes, scheduling and the transition event.
#include "simulation/simulator/transition.h"

#include <algorithm>
#include <new>
#include <vector>

#include "base/mem.h"
#include "simulation/common/queue_record.h"
#include "simulation/common/result_codec.h"
#include "simulation/simulator/covariance.h"
#include "simulation/simulator/delay.h"
#include "simulation/simulator/element.h"
#include "simulation/simulator/pool.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/sqs.h"

namespace {

struct TransitionState {
    SimPool<TransitionRecord> records;
    SimPool<SignalProcess> processes;
    SimPool<OwnedProcess> owned_processes;   // made while chains are short
    // By slot: the slot of a record's cause (0 for none or the root) and its reference
    // count. Releasing a record and walking a chain to cut it read them here, a few bytes a
    // record, instead of from records spread over the heap; the links stay a table of
    // their own, as the walk reads nothing else.
    std::vector<int32_t, MemTableAllocator<int32_t>> links;
    std::vector<int32_t, MemTableAllocator<int32_t>> references;
    std::vector<KeptSum, MemTableAllocator<KeptSum>> sums;  // by slot, as the links
    bool deleted;               // a pending output was deleted in this propagation
    // Records that became the cause of a second (or later) record: each may give chains
    // that others cut, so the lines of descent known before it no longer hold.
    uint64_t branchings;
    // References dropped and not yet counted down, by slot (0: none), in the order dropped.
    // A slot's entries in the tables are asked for when its reference is dropped and
    // counted down a few drops later, by when they have come into the cache.
    int32_t dropping[8];
    uint32_t drops;
    bool cut_made;              // a chain has been cut with race calculations on
};

TransitionState g_tim;

// The root's kept sum while the table by slot is empty (no record taken yet).
KeptSum g_root_sum[1];

// Records alive (2 MiB of them) from which the record pool is streamed.
constexpr int32_t kStreamedRecords = 32768;

// ---- Records ----

// The tables by slot widened to hold `slot`; they come from the memory manager, which throws
// when it has no room left.
[[gnu::noinline]] void widen_tables(int32_t slot) {
    try {
        g_tim.links.resize(static_cast<size_t>(slot) * 2, 0);
        g_tim.references.resize(static_cast<size_t>(slot) * 2, 0);
        g_tim.sums.resize(static_cast<size_t>(slot) * 2, KeptSum{});
    } catch (const std::bad_alloc&) {
        sim_error_procedure("Not enough memory. Cannot proceed.");
    }
}

// A record's place from the pool, its slot to *slot, and the slot's entries in the tables
// by slot made ready; the record itself is not written.
TransitionRecord* take_record(int32_t* slot_out) {
    // Every record goes back to the pool with its slot, so a record taken again need not be
    // read: it has mostly left the cache since it was given back.
    int32_t slot = 0;
    TransitionRecord* r = g_tim.records.take(&slot);
    if (!r) sim_error_procedure("Not enough memory. Cannot proceed.");
    if (slot == 0) slot = r->slot;
    if (g_tim.links.size() <= static_cast<size_t>(slot)) {
        widen_tables(slot);
        tim_kept_sums = g_tim.sums.data();
        // Once the records alive outgrow what the caches keep (and with them the processes,
        // twice their size), a record taken again is out of the cache and is read only when
        // its transition runs, long after it was written: it is written past the cache. A
        // smaller network reads its records back while they are still cached.
        if (slot >= kStreamedRecords) g_tim.records.streamed = true;
    }
    // A slot's entries are 0 already: a record goes back only once its count is 0, with its
    // link cleared, and a new slot's were made 0. Those of the record handed out next are
    // asked for now; the transition that takes it writes them.
    size_t next = static_cast<size_t>(g_tim.records.next_slot());
    if (next > 0 && next < g_tim.links.size()) {
        __builtin_prefetch(g_tim.links.data() + next, 1);
        __builtin_prefetch(g_tim.references.data() + next, 1);
    }
    *slot_out = slot;
    return r;
}

TransitionRecord* new_record() {
    int32_t slot = 0;
    TransitionRecord* r = take_record(&slot);
    *r = TransitionRecord{};
    r->slot = slot;
    return r;
}

// Sets the cause link of a record (null: cut), in the record and in the links by slot.
void set_cause(TransitionRecord* r, TransitionRecord* cause) {
    r->cause = cause;
    if (r->slot > 0) g_tim.links[static_cast<size_t>(r->slot)] = cause && cause->slot > 0 ? cause->slot : 0;
}

// Adds one reference to a record (the root counts none: it is never released).
void add_reference(const TransitionRecord* r) {
    if (r->slot > 0) g_tim.references[static_cast<size_t>(r->slot)] += 1;
}

constexpr uint32_t kDropping = sizeof(TransitionState::dropping) / sizeof(int32_t);
static_assert((kDropping & (kDropping - 1)) == 0, "the dropped references wait in a ring");

// Counts down one reference of the record in `slot` now; at 0 it goes back to the pool and
// its cause loses a reference in turn. Only the table by slot is read: a record given back
// keeps its stale cause pointer until it is taken again, and nothing reads it before then.
void count_down_now(int32_t slot) {
    int32_t* links = g_tim.links.data();
    int32_t* references = g_tim.references.data();
    while (slot > 0) {
        if (--references[slot] > 0) return;
        int32_t cause = links[slot];
        links[slot] = 0;
        g_tim.records.give(g_tim.records.at(slot), slot);
        slot = cause;
    }
}

// Drops one reference of the record in `slot`. The count goes down a few drops later (or
// when the pools are looked at): the slot's entries in the tables, which have mostly left
// the cache, are asked for now and read then. A record whose count reaches 0 goes back to
// the pool then, and its cause's reference is dropped in the same way. Until then the
// record stays taken: nothing else can reach a record whose last reference was dropped, so
// counting down later changes no result, only which place a later record is given.
void unref_slot(int32_t slot) {
    while (slot > 0) {
        __builtin_prefetch(g_tim.references.data() + slot, 1);
        __builtin_prefetch(g_tim.links.data() + slot, 1);
        int32_t& place = g_tim.dropping[g_tim.drops++ & (kDropping - 1)];
        int32_t due = place;
        place = slot;
        slot = 0;
        if (due > 0 && --g_tim.references[static_cast<size_t>(due)] == 0) {
            slot = g_tim.links[static_cast<size_t>(due)];
            g_tim.links[static_cast<size_t>(due)] = 0;
            g_tim.records.give(g_tim.records.at(due), due);
        }
    }
}

// Counts down every reference dropped and still waiting.
void count_down_dropped() {
    for (uint32_t i = 0; i < kDropping; ++i) {
        int32_t due = g_tim.dropping[i];
        g_tim.dropping[i] = 0;
        count_down_now(due);
    }
}

// Cuts the chain below r, in `slot` (it has a cause): r loses its cause link and the cause
// a reference. Only r's link is written: the cause's slot is read from the links by slot,
// so that r, which has mostly left the cache when a whole chain is cut, need not be read.
void cut_below(TransitionRecord* r, int32_t slot) {
    int32_t below = g_tim.links[static_cast<size_t>(slot)];
    r->cause = nullptr;
    g_tim.links[static_cast<size_t>(slot)] = 0;
    unref_slot(below);
    // From the first cut on a walk with race calculations on may read records back: the
    // result module keeps their history from now on (a run whose chains are never cut
    // keeps none).
    if (!g_tim.cut_made && !sim_run().params.race_off) [[unlikely]] {
        g_tim.cut_made = true;
        sim_begin_history();
    }
}

// The same for a record at hand (the root, in slot 0, never has a cause).
void cut_below(TransitionRecord* r) { cut_below(r, r->slot); }

// ---- Signal processes ----

void apply_to_pin(Element* target, int pin, SignalProcess* s) {
    int index = elem_pin_index(target, pin);
    SignalProcess* current = target->newest[index];
    if (current == s) return;
    if (current && current->previous) {
        SignalProcess* old = current->previous;
        current->previous = nullptr;
        if (old == s) {
            s->references -= 1;
        } else {
            tim_release_process(old);
        }
    }
    if (current) {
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

// The helpers that only ask for lines are always inlined: a function that only reads and
// asks counts to the compiler as one without effect, and a call to it that is not inlined
// is dropped, prefetches and all (prefetch_next is safe: it asks the event set, whose
// code the compiler does not see).

// Asks the cache for the whole of an element: its head, pin arrays and load terms, the
// component type's pointer and the first fields of the model that follow it lie on up to
// four lines, which the evaluation reads in turn.
[[gnu::always_inline]] inline void prefetch_element(const Element* e) {
    const char* at = reinterpret_cast<const char*>(e);
    __builtin_prefetch(at);
    __builtin_prefetch(at + 64);
    __builtin_prefetch(at + 128);
    __builtin_prefetch(at + sizeof(Element) + 15);
}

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

// Whether a cause chain is its newest record alone, kept by its process (OwnedProcess).
// With race calculations off nothing reads a chain past a record's own (no race check,
// covariance, timing check or correlation walk runs; a cause is known by its number), so
// the records alive stay few enough for the caches. A run that may go on from a checkpoint
// under another parameter block keeps the queue length: with race calculations switched on
// there, its walks must find in memory what a run that had them on all along finds.
bool short_chains(const SimRun& run) { return run.params.race_off && !run.params.checkpointed; }

// Whether a record written may keep a running sum over its output's previous record (the
// first test spares the call with race calculations off, when no sum is kept).
bool sums_running(const SimRun& run) { return !run.params.race_off && tim_running_sums(); }

int queue_length_of(const SimRun& run) { return std::max<int>(run.params.queue_length, 2); }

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
    if (run.counters.transitions % 64 == 0) {
        double time = sqs_now() - run.start_time;
        if (time > 0.01) sim_console_progress(time);
    }
}

// A net is initiated once a transition of its own has taken place at its pin 1 (towards
// its first receiver, or at the pin itself when it has none), or once a driver's transition
// that it hands straight on has reached its receivers. Later transitions still pending at
// the end of a run do not undo that.
void note_initiated(const SignalProcess* s) {
    const TransitionRecord* r = s->transition;
    if (r && r->source_pin == 1 && sim_is_connection_number(r->source_element)) {
        sim_element(r->source_element)->initiated = 1;
    } else if (s->element && s->state == SIGNAL_ALL_RECEIVERS && r && r->source_element != s->element->number) {
        s->element->initiated = 1;   // an IC's transition handed straight on
    }
}

// Asks the cache for a transition record from the pool and its count by slot (it gains a
// reference for every transition it causes). A process's own record is not asked for
// ahead: asking for it too showed no gain beyond the noise of the measurements.
[[gnu::always_inline]] inline void prefetch_record(int32_t slot) {
    if (slot <= 0) return;
    __builtin_prefetch(g_tim.records.at(slot));
    __builtin_prefetch(g_tim.references.data() + slot, 1);
}

// Asks the cache for what the next transitions will read first while this one runs: the
// processes of a large network lie far apart in memory. The process after the next one
// names its record's slot in its first line, asked for a turn ago: its record and its
// second line are asked for now, two turns ahead. The next one's target and the target's
// pin arrays are named in its second line, asked for a turn ago.
void prefetch_next(SignalProcess* s) {
    Process* after = nullptr;
    Process* next = sqs_next_process_prefetched(s, &after);
    if (after && after->kind == PROCESS_SIGNAL) {
        prefetch_record(after->transition_slot);
        __builtin_prefetch(reinterpret_cast<const char*>(after) + sizeof(Process));
    }
    if (!next || next->kind != PROCESS_SIGNAL) return;
    prefetch_record(next->transition_slot);   // when it came in ahead of the one asked for
    auto* n = static_cast<SignalProcess*>(next);
    // Writing its record may keep a running sum over the output's previous record, which the
    // previous process's second line names.
    if (n->previous && sums_running(sim_run())) {
        __builtin_prefetch(reinterpret_cast<const char*>(n->previous) + sizeof(Process));
    }
    if (n->element) prefetch_element(n->element);
    if (n->pins) {
        __builtin_prefetch(n->pins);
        __builtin_prefetch(static_cast<const char*>(n->pins) + 64);
    }
}

}  // namespace

KeptSum* tim_kept_sums = g_root_sum;

// ---- Packed words ------------------------------------------------------------------------

uint32_t tim_source_word(const TransitionRecord* r) {
    return (static_cast<uint32_t>(r->source_pin) & 0x1FFu) << 23 |
           (static_cast<uint32_t>(r->source_element) & 0x7FFFFFu);
}

uint32_t tim_level_word(const TransitionRecord* r) {
    return (static_cast<uint32_t>(r->level) & 0xFu) << 28 |
           (static_cast<uint32_t>(-r->trigger_pin) & 0xFFu) << 20 |
           (r->transition_number & 0xFFFFFu);
}

uint32_t tim_record_word(const TransitionRecord* r) {
    uint32_t number = static_cast<uint32_t>(r->record > 0 ? r->record : r->cause_record);
    return (static_cast<uint32_t>(r->row) & 0x7Fu) << 25 |
           (static_cast<uint32_t>(r->column) & 0x3Fu) << 19 | (number & 0x7FFFFu);
}

// ---- Set-up --------------------------------------------------------------------------------

void tim_init() {
    SimRun& run = sim_run();
    if (!run.root) {
        run.root = mem_new<TransitionRecord>();   // slot 0: no pool slot
        if (!run.root) sim_error_procedure("Not enough memory. Cannot proceed.");
        run.root->flag = 7;
    }
    run.transition_counter = 0;
}

TransitionRecord* tim_root() { return sim_run().root; }

namespace {

// A process from the pool of those made while chains are short; out of line, so that the
// take of a run with whole chains stays as short as it was.
[[gnu::noinline]] SignalProcess* take_owned_process() { return g_tim.owned_processes.take(); }

// A signal process from the pool with its scheduler's fields set; its own fields are left
// for the caller to write, each once.
inline SignalProcess* take_signal_process() {
    bool owned = short_chains(sim_run());
    SignalProcess* s = owned ? take_owned_process() : g_tim.processes.take();
    if (!s) sim_error_procedure("Not enough memory. Cannot proceed.");
    sqs_init_process(s, transition_event_actions, PROCESS_SIGNAL);
    s->keeps_record = owned ? 1 : 0;
    return s;
}

// The own record of a process made while chains are short (keeps_record).
inline TransitionRecord* own_record(SignalProcess* s) { return &static_cast<OwnedProcess*>(s)->own; }

}  // namespace

SignalProcess* tim_new_signal_process() {
    SignalProcess* s = take_signal_process();
    s->previous = nullptr;
    s->signal = 0;
    s->time = 0.0;
    s->variance = 0.0f;
    s->transition = nullptr;
    s->transition_slot = 0;
    s->element = nullptr;
    s->pins = nullptr;
    s->references = 0;
    s->cause_record = 0;
    s->trigger_pin = 0;
    s->record = 0;
    return s;
}

namespace {

// Gives back a process whose last reference has gone, and its predecessors in turn while
// theirs go with it. Kept out of line: most releases only count down.
[[gnu::noinline]] void free_process(SignalProcess* s) {
    while (s) {
        if (s->transition_slot > 0) unref_slot(s->transition_slot);
        s->transition = nullptr;
        s->transition_slot = 0;
        SignalProcess* previous = s->previous;
        s->previous = nullptr;
        if (s->keeps_record) {
            g_tim.owned_processes.give(static_cast<OwnedProcess*>(s));
        } else {
            g_tim.processes.give(s);
        }
        s = previous;
        if (!s) return;
        s->references -= 1;
        if (s->references > 0 || s->notice) return;
    }
}

}  // namespace

void tim_release_process(SignalProcess* s) {
    if (!s) return;
    s->references -= 1;
    if (s->references > 0 || s->notice) return;
    free_process(s);
}

void tim_unref_transition(TransitionRecord* r) {
    if (r) unref_slot(r->slot);
}

void tim_release_chain(TransitionRecord* r) {
    if (!r || !r->cause) return;
    cut_below(r);
    g_tim.branchings += 1;   // a cut from outside the scheduling: no line is known whole
}

bool tim_owns_record(const SignalProcess* s) {
    return s && s->keeps_record && s->transition == &static_cast<const OwnedProcess*>(s)->own;
}

bool tim_output_deleted() { return g_tim.deleted; }
void tim_set_output_deleted(bool deleted) { g_tim.deleted = deleted; }

// ---- Transitions ----------------------------------------------------------------------------

void tim_write_result(SignalProcess* s) {
    TransitionRecord* r = s->transition;
    if (!r) return;
    SimRun& run = sim_run();
    run.counters.records += 1;
    int32_t number = run.counters.records;
    r->record = number;
    s->record = number;
    int32_t cause = r->cause_record;
    uint32_t source_word = tim_source_word(r);
    uint32_t level_word = tim_level_word(r);
    auto trigger_pin = static_cast<int16_t>(-static_cast<int>((level_word >> 20) & 0xFFu));
    auto output_pin = static_cast<int16_t>((source_word >> 23) & 0x1FFu);
    auto level = static_cast<uint8_t>(sig_level(s));
    auto element = static_cast<int32_t>(source_word & 0x7FFFFFu);
    float variance = s->variance;
    float delay_deviation = r->delay_deviation;
    QueueRecord q;
    res_set_record(q, cause, source_word, level_word, tim_record_word(r), trigger_pin, output_pin, level,
                   static_cast<uint8_t>(sig_previous_level(s)), element, variance, delay_deviation, s->time);
    // Compared before the write, with the values as they were made: read back from q after
    // it, its narrow fields would wait for the write's stores.
    bool same = tim_sums_may_be_kept() &&
                tim_same_as_written(r, cause, element, output_pin, level, delay_deviation, variance);
    bool reads_back = run.hooks.write_result && run.hooks.write_result(run.hooks.result_context, number, q) != 0;
    tim_note_written(r, same && reads_back, s->previous);
}

void transition_event_actions(Process* p) {
    auto* s = static_cast<SignalProcess*>(p);
    prefetch_next(s);
    // The output's previous record and the element that made both, which keeping a running
    // sum reads, are asked for before the record is written (the element as this record
    // names it: the sum is kept only when the previous one names the same).
    if (const SignalProcess* previous = s->previous; previous && sums_running(sim_run())) {
        if (const TransitionRecord* x = previous->transition) {
            __builtin_prefetch(x);
            if (const TransitionRecord* y = s->transition) {
                if (const Element* owner = sim_element(y->source_element)) __builtin_prefetch(&owner->loop_free);
            }
        }
    }
    Element* target = s->element;
    // What applying the transition reads first is asked for before its record is written:
    // the newest process at its pin (named in the target's pin arrays, asked for a turn
    // ago), or every receiver of the net at once, so that they come in side by side (a wide
    // net's come as they are reached).
    if (target) {
        if (s->state == SIGNAL_ONE_PIN) {
            int pin = sig_pin(s);
            if (elem_has_slot(target, pin)) {
                if (const SignalProcess* current = target->newest[elem_pin_index(target, pin)]) {
                    __builtin_prefetch(reinterpret_cast<const char*>(current) + sizeof(Process));
                }
            }
        } else if (target->outputs <= 8) {
            for (int q = 1; q <= target->outputs; ++q) {
                if (const Element* receiver = target->peer_element[elem_pin_index(target, q)]) {
                    prefetch_element(receiver);
                }
            }
        }
    }
    tim_write_result(s);
    note_initiated(s);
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
    if (sqs_current() == s) {
        sqs_passivate();
    } else if (s->notice) {
        sqs_cancel(s);
    }
    tim_release_process(s);   // it has run: the scheduled reference goes
}

namespace {

// Joins r, made by output `pin` of e going to `level` with `deviation`, to the cause chain of
// its cause, which keeps at most the queue length of records in memory; with `correlate` the
// chain's correlation terms are added to `total`.
void join_whole_chain(TransitionRecord* r, TransitionRecord* cause, Element* e, int pin, int level,
                      double deviation, bool correlate, double& total) {
    SimRun& run = sim_run();
    int queue_length = queue_length_of(run);
    if (cause) r->depth = std::min(cause->depth, queue_length) + 1;
    // Every chain holds at most the queue length of records once its newest is scheduled,
    // so the chain of r holds one more at most, and it is cut only when it holds exactly
    // one more: its last record goes. Along a single line of descent (see TransitionRecord)
    // the cause knows its exact depth and its chain's last record, whose only child is the
    // record to cut: no walk is needed. Anything else walks the chain.
    TransitionRecord* line = cause && cause->slot > 0 ? cause : nullptr;
    if (line) {
        if (line->kids > 0) g_tim.branchings += 1;
        if (line->kids == 0) line->first_child = r->slot;
        if (line->kids < 2) line->kids += 1;
    }
    bool stamped = g_tim.branchings < UINT32_MAX;
    uint32_t stamp = static_cast<uint32_t>(g_tim.branchings);
    // A line longer than the queue length (one lowered since it was scheduled: a run
    // resumed with a new parameter block) is walked, which cuts it to the new length.
    bool known = line && stamped && line->single_line && line->line_stamp == stamp &&
                 line->depth <= queue_length;
    r->line_stamp = stamp;
    r->single_line = stamped ? 1 : 0;
    r->tail_slot = r->slot;
    if (line && known) {
        r->tail_slot = line->tail_slot;   // r is the first record of its cause: no branching
    } else if (line) {
        r->single_line = 0;   // until a walk finds the line again
    }
    if (line && known && !correlate) {
        if (line->depth == queue_length) {
            const TransitionRecord* last = g_tim.records.at(line->tail_slot);
            int32_t cut = last->first_child;
            cut_below(g_tim.records.at(cut), cut);
            r->tail_slot = cut;
            r->depth = queue_length;
        }
    } else if ((cause || r->cause_record > 0) && (correlate || r->depth > queue_length)) {
        // The chain is walked for its correlation terms, or to cut it when its bound says
        // that it may hold more than the queue length. A record whose cause is not linked
        // (a process's own, see tim_drive_connection) has its chain in the result file.
        bool single = true;
        int32_t tail = r->slot;
        int depth = 1;
        TransitionRecord* cut = nullptr;
        TransitionRecord* last = nullptr;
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
        if (correlate) {
            for (TransitionRecord* a = cause; a && a != run.root; a = a->cause) {
                depth += 1;
                if (depth == queue_length) cut = a;
                if (depth <= queue_length) tail = a->slot;
                single = single && a->kids == 1;
                add_terms(a->source_element, a->source_pin, a->level, a->delay_deviation, false);
                last = a;
            }
        } else {
            // Only the cut is wanted: the walk runs over the links by slot.
            const int32_t* links = g_tim.links.data();
            int32_t cut_slot = 0;
            for (int32_t a = links[r->slot]; a != 0; a = links[a]) {
                depth += 1;
                if (depth == queue_length) cut_slot = a;
                if (depth <= queue_length) tail = a;
                // The line is looked at in the records only while it may still be single.
                single = single && stamped && g_tim.records.at(a)->kids == 1;
            }
            if (cut_slot) cut = g_tim.records.at(cut_slot);
        }
        if (correlate) {
            int32_t number = last ? (last->cause ? 0 : last->cause_record) : r->cause_record;
            while (number > 0) {
                ResultHistory q{};
                if (!sim_read_result(number, &q)) break;
                add_terms(q.element, q.output_pin, q.level, q.delay_deviation, true);
                if (q.cause >= number) break;   // a damaged file must not loop
                number = q.cause;
            }
        }
        if (cut && cut->cause && cut->cause != run.root) cut_below(cut);
        r->depth = std::min(depth, queue_length);
        r->tail_slot = tail;
        r->single_line = stamped && single ? 1 : 0;
    }
}

}  // namespace

void tim_drive_connection(Element* e, int pin, int level, double variance, double deviation,
                          double mean, TimCorrelation correlation) {
    SimRun& run = sim_run();
    if (!elem_has_pin(e, pin)) return;
    if (pin < 0) tim_set_links_reversed();
    int index = elem_pin_index(e, pin);
    if (!e->peer_element[index] && e->net_code == 0) return;

    SignalProcess* old = e->newest[index];
    SignalProcess* trigger = elem_newest(e, run.current_pin);
    if (old && old->previous) {
        SignalProcess* p = old->previous;
        old->previous = nullptr;
        if (p != trigger) {
            tim_release_process(p);
        } else {
            p->references -= 1;
        }
    }

    // Every field of the process is written below, once.
    SignalProcess* s = take_signal_process();
    s->previous = old;
    s->record = 0;
    e->newest[index] = s;
    s->references = 2;   // scheduled, and the newest of the output
    uint32_t from = old ? static_cast<uint32_t>(sig_level(old)) : static_cast<uint32_t>(LEVEL_X);
    uint32_t receiving = static_cast<uint32_t>(-e->peer_pin[index]) & 0x1FFFu;
    s->signal = (from & 7u) << 3 | receiving << 6 | (static_cast<uint32_t>(level) & 7u);
    double now = sqs_now();
    s->time = now + mean;
    if (!(s->time >= now)) s->time = now;   // no time in the past, and never NaN
    double total = static_cast<float>(variance);

    if (e->net_code == 0) {
        s->element = e->peer_element[index];
        // With no connection delay a single-driver net passes its driver's transition
        // straight to its receivers, except a CMOS net: it must see a Z to keep its level.
        s->state = (s->element && s->element->net_code == 1 && !s->element->net_cmos &&
                    run.params.connection_delay == 0.0)
                       ? SIGNAL_ALL_RECEIVERS : SIGNAL_ONE_PIN;
    } else {
        s->element = e;
        s->state = SIGNAL_ALL_RECEIVERS;
    }
    s->pins = s->element ? s->element->newest : nullptr;

    // The record is made here and written to its place once, whole, at the end: the
    // process's own with short chains, else one from the pool.
    bool owned = s->keeps_record != 0;
    TransitionRecord record{};
    TransitionRecord* place = owned ? own_record(s) : take_record(&record.slot);
    TransitionRecord* r = &record;
    r->source_element = e->number;
    r->source_pin = static_cast<int16_t>(pin);
    r->level = static_cast<uint8_t>(level);
    TransitionRecord* cause = (run.current_pin != 0 && trigger) ? trigger->transition : nullptr;
    if (!cause) {
        run.transition_counter += 1;
        r->transition_number = run.transition_counter;
        set_cause(r, run.root);
        r->depth = 1;
    } else {
        r->trigger_pin = static_cast<int16_t>(run.current_pin);
        r->transition_number = cause->transition_number;
        r->row = static_cast<uint8_t>(tim_last_row());
        r->column = static_cast<uint8_t>(tim_last_column());
        r->cause_record = cause->record;
        // An own record is not linked to, nor links to one: it goes with its process. A
        // chain that reaches one (race calculations switched on in a test's run) goes on
        // in the result file, as a cut one does.
        if (owned || cause->slot <= 0) {
            cause = nullptr;
            r->depth = 1;
        } else {
            set_cause(r, cause);
            add_reference(cause);
        }
    }
    add_reference(r);
    r->delay_deviation = static_cast<float>(deviation);
    s->transition = place;
    s->transition_slot = r->slot;
    s->cause_record = r->cause_record;
    s->trigger_pin = r->trigger_pin;

    bool correlate = correlation == TIM_WITH_CORRELATION && deviation > 0.0 && !run.params.correlation_off &&
                     !run.params.race_off;
    // Without chip design only delays of this element itself correlate, and an element
    // outside every loop never has one of its own transitions among its causes: its chain
    // would add nothing, so it is not walked for terms (the variance is the same).
    if (correlate && !run.params.chip_design && e->loop_free && !tim_links_reversed()) correlate = false;
    // An own record's chain is the record alone (its depth 1, set above), and no line is
    // kept (no walk looks at one; a chain kept whole again finds every line unknown and
    // walks it once to cut it).
    if (!owned) join_whole_chain(r, cause, e, pin, level, deviation, correlate, total);

    // Correlation terms with negative coefficients may overshoot; a variance is never
    // below 0, nor NaN.
    if (!(total > 0.0)) total = 0.0;
    s->variance = static_cast<float>(total);
    r->variance = s->variance;
    if (owned) {
        *place = record;
    } else {
        g_tim.records.put(place, record);
    }
    sqs_schedule(s, s->time);
}

void sim_initial_level(int level, int32_t element, int pin) {
    SimRun& run = sim_run();
    Element* e = sim_element(element);
    if (!e || !elem_has_slot(e, pin)) return;
    SignalProcess* s = tim_new_signal_process();
    s->signal = (static_cast<uint32_t>(-pin) & 0x1FFFu) << 6 | static_cast<uint32_t>(LEVEL_X) << 3 |
                (static_cast<uint32_t>(level) & 7u);
    s->time = 0.01;
    s->variance = 50.0f;
    s->element = e;
    s->pins = e->newest;
    s->state = SIGNAL_ONE_PIN;
    s->references = 1;   // scheduled
    TransitionRecord* r = nullptr;
    if (s->keeps_record) {
        r = own_record(s);
        *r = TransitionRecord{};
    } else {
        r = new_record();
    }
    r->level = static_cast<uint8_t>(level);
    run.transition_counter += 1;
    r->transition_number = run.transition_counter;
    set_cause(r, run.root);
    add_reference(r);
    r->variance = s->variance;
    r->depth = 1;
    s->transition = r;
    s->transition_slot = r->slot;
    sqs_schedule(s, s->time);
}

// ---- Reset --------------------------------------------------------------------------------------------

TimPoolUse tim_pool_use() {
    count_down_dropped();
    return TimPoolUse{g_tim.processes.in_use() + g_tim.owned_processes.in_use(), g_tim.records.in_use()};
}

void tim_reset_for_tests() {
    SimRun& run = sim_run();
    // Every process and record of the run came from the pools (the root aside); the SQS,
    // which may still link processes of the pool, is dropped by the scheduler's reset
    // without reading them.
    g_tim.records.clear();
    g_tim.processes.clear();
    g_tim.owned_processes.clear();
    if (run.root) mem_dispose(run.root);
    run.root = nullptr;
    g_tim = TransitionState{};
    g_root_sum[0] = KeptSum{};
    tim_kept_sums = g_root_sum;
}
