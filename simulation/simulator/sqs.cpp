// The process scheduler: the sequencing set of event notices and its operations.
#include "simulation/simulator/sqs.h"

#include <limits>
#include <map>
#include <memory_resource>
#include <new>

#include "base/mem.h"
#include "simulation/simulator/sim_error.h"

SqsState g_sqs_state{};

namespace {

SqsState& g_sqs = g_sqs_state;

// The last notice of every time in the SQS, in time order: a search by time is one look-up
// wherever the new notice lands, however many notices are pending (a propagation with race
// calculations on schedules its transitions at times spread over the whole set).
//
// The set rarely holds more than a few distinct times (a wave of transitions puts most of its
// notices at one time, a gate's delay or a connection's beyond the current one), and new times
// appear behind the current one while the earliest leave at the front. So the entries lie in
// a ring buffer, earliest first: a time is found by halving, the earliest leaves by a step of
// the start, and a time entering or leaving inside moves the entries on its shorter side.
// A design whose delays are real numbers (type delays, load terms) may have thousands of
// distinct times pending, where those moves would cost far more than a search: beyond
// kRingMost times the entries move to a tree, and back to the ring when they fall to
// kRingLeast.
struct TimeEntry {
    double time;
    EventNotice* last;   // the last notice of that time in the SQS
};
struct TimeIndex {
    TimeEntry* slots = nullptr;
    uint32_t mask = 0;       // capacity - 1 (a power of two)
    uint32_t start = 0;      // slot of the earliest time
    uint32_t count = 0;
    // The slot of the time scheduled at or searched last: a wave of transitions puts most of
    // its notices at one time, and then no search is needed. A slot holds the time of its
    // entry, or no number while it is free, so the slot holds that time's entry exactly when
    // its time is equal, however the entries moved since.
    uint32_t recent = 0;
};
TimeIndex g_index;
// A free slot: its time equals no time.
constexpr TimeEntry kFree{std::numeric_limits<double>::quiet_NaN(), nullptr};
constexpr uint32_t kRingMost = 64;
constexpr uint32_t kRingLeast = 16;

// The times while there are many: the ring is then empty (every slot free, so that the
// recent slot matches no time) and `g_in_tree` is set.
std::pmr::unsynchronized_pool_resource g_tree_memory;
using TimeTree = std::pmr::map<double, EventNotice*>;
TimeTree g_tree{&g_tree_memory};
bool g_in_tree = false;
// The entry of the time last scheduled at or searched in the tree (valid while
// `g_tree_recent_valid`).
TimeTree::iterator g_tree_recent;
bool g_tree_recent_valid = false;

uint32_t slot_of(uint32_t position) { return (g_index.start + position) & g_index.mask; }
TimeEntry& entry_at(uint32_t position) { return g_index.slots[slot_of(position)]; }

// The number of times not after `time` (the position of the first time after it).
uint32_t times_not_after(double time) {
    uint32_t low = 0;
    uint32_t high = g_index.count;
    while (low < high) {
        uint32_t middle = (low + high) / 2;
        if (time < entry_at(middle).time) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

// The slot of the entry of `time`, which is in the index: the recent one when it is of that
// time, else a search.
uint32_t slot_of_time(double time) {
    if (g_index.slots[g_index.recent].time == time) return g_index.recent;
    return slot_of(times_not_after(time) - 1);
}

// Doubles the ring buffer, its entries laid from slot 0 on.
void widen_index() {
    uint32_t capacity = g_index.slots ? (g_index.mask + 1) * 2 : 16;
    auto* slots = static_cast<TimeEntry*>(mem_alloc(capacity * sizeof(TimeEntry)));
    if (!slots) sim_error_procedure("Not enough memory. Cannot proceed.");
    for (uint32_t i = 0; i < capacity; ++i) slots[i] = i < g_index.count ? entry_at(i) : kFree;
    if (g_index.slots) mem_dispose(g_index.slots);
    g_index.slots = slots;
    g_index.mask = capacity - 1;
    g_index.start = 0;
    g_index.recent = 0;
}

// The tree's entry of `time`, which is in it: the recent one when it is of that time, else a
// search.
TimeTree::iterator tree_entry_of(double time) {
    if (g_tree_recent_valid && g_tree_recent->first == time) return g_tree_recent;
    return g_tree.find(time);
}

// Enters a time into the tree; it becomes the recent one.
void tree_insert(double time, EventNotice* last) {
    try {
        g_tree_recent = g_tree.insert_or_assign(time, last).first;
    } catch (const std::bad_alloc&) {
        sim_error_procedure("Not enough memory. Cannot proceed.");
    }
    g_tree_recent_valid = true;
}

// Moves the ring's entries into the tree: the times have become many.
[[gnu::noinline]] void move_to_tree() {
    for (uint32_t i = 0; i < g_index.count; ++i) {
        TimeEntry& entry = entry_at(i);
        tree_insert(entry.time, entry.last);
        entry = kFree;
    }
    g_index.count = 0;
    g_index.start = 0;
    g_index.recent = 0;
    g_in_tree = true;
}

// Moves the tree's entries back into the ring (wide enough for them): the times are few
// again.
void move_to_ring() {
    uint32_t i = 0;
    for (const auto& [time, last] : g_tree) g_index.slots[i++] = TimeEntry{time, last};
    g_index.count = i;
    g_index.start = 0;
    g_index.recent = 0;
    g_tree.clear();
    g_tree_recent_valid = false;
    g_in_tree = false;
}

// Removes the tree's entry `it`.
void tree_erase(TimeTree::iterator it) {
    if (g_tree_recent_valid && it == g_tree_recent) g_tree_recent_valid = false;
    g_tree.erase(it);
    if (g_tree.size() <= kRingLeast) move_to_ring();
}

// Enters a time at `position` (the entries from there on move one later); returns its slot,
// which becomes the recent one.
uint32_t insert_time(uint32_t position, double time, EventNotice* last) {
    if (g_index.count == (g_index.slots ? g_index.mask + 1 : 0)) widen_index();
    if (position < g_index.count - position) {
        g_index.start = (g_index.start - 1) & g_index.mask;
        for (uint32_t i = 0; i < position; ++i) entry_at(i) = entry_at(i + 1);
    } else {
        for (uint32_t i = g_index.count; i > position; --i) entry_at(i) = entry_at(i - 1);
    }
    g_index.count += 1;
    uint32_t slot = slot_of(position);
    g_index.slots[slot] = TimeEntry{time, last};
    g_index.recent = slot;
    return slot;
}

// Enters a time that is not in the index: at `position` of the ring, or into the tree when
// the times are many.
void add_time(uint32_t position, double time, EventNotice* last) {
    if (g_index.count >= kRingMost) move_to_tree();
    if (g_in_tree) {
        tree_insert(time, last);
    } else {
        insert_time(position, time, last);
    }
}

// Removes the entry in `slot`; the entries on its shorter side close the gap.
void erase_time(uint32_t slot) {
    uint32_t position = (slot - g_index.start) & g_index.mask;
    uint32_t behind = g_index.count - 1 - position;
    if (position <= behind) {
        for (uint32_t i = position; i > 0; --i) entry_at(i) = entry_at(i - 1);
        entry_at(0) = kFree;
        g_index.start = (g_index.start + 1) & g_index.mask;
    } else {
        for (uint32_t i = position; i < g_index.count - 1; ++i) entry_at(i) = entry_at(i + 1);
        entry_at(g_index.count - 1) = kFree;
    }
    g_index.count -= 1;
}

// The SQS is a ring with a head. Its steps are written out here, on the same links as the
// ring lists of base/ring.h, because every event takes several of them: a neighbour is
// told from the head by its address, so that finding none touches no other notice.
EventNotice* as_notice(RingNode* node) { return static_cast<EventNotice*>(node); }
EventNotice* first_notice() {
    RingNode* head = g_sqs.sqs;
    return head && head->next != head ? as_notice(head->next) : nullptr;
}
EventNotice* next_notice(EventNotice* n) { return n->next != g_sqs.sqs ? as_notice(n->next) : nullptr; }
EventNotice* previous_notice(EventNotice* n) { return n->prev != g_sqs.sqs ? as_notice(n->prev) : nullptr; }
void link_before(RingNode* node, RingNode* target) {
    node->prev = target->prev;
    node->next = target;
    target->prev = node;
    node->prev->next = node;
}
void link_after(RingNode* node, RingNode* target) {
    node->next = target->next;
    node->prev = target;
    target->next->prev = node;
    target->next = node;
}
void unlink(RingNode* node) {
    node->prev->next = node->next;
    node->next->prev = node->prev;
    node->next = nullptr;
    node->prev = nullptr;
}

// Keeps the time index after n was linked into the SQS.
void index_linked(EventNotice* n) {
    EventNotice* next = next_notice(n);
    if (next && next->time == n->time) {
        n->last = 0;
        return;
    }
    n->last = 1;
    EventNotice* previous = previous_notice(n);
    if (previous && previous->time == n->time) {
        previous->last = 0;
        if (g_in_tree) {
            tree_entry_of(n->time)->second = n;
        } else {
            g_index.slots[slot_of_time(n->time)].last = n;
        }
    } else {
        // n is the only notice of its time, and every notice in front of it is earlier.
        add_time(previous && !g_in_tree ? times_not_after(n->time) : 0, n->time, n);
    }
}

// Keeps the time index before n, the last notice of its time, leaves the SQS (or its time
// changes).
[[gnu::noinline]] void index_unlinking_last(EventNotice* n) {
    n->last = 0;
    EventNotice* previous = previous_notice(n);
    if (g_in_tree) {
        auto it = tree_entry_of(n->time);
        if (previous && previous->time == n->time) {
            previous->last = 1;
            it->second = previous;
        } else {
            tree_erase(it);
        }
        return;
    }
    if (!previous) {
        erase_time(g_index.start);   // the first notice, alone at the earliest time
        return;
    }
    uint32_t slot = slot_of_time(n->time);
    if (previous->time == n->time) {
        previous->last = 1;
        g_index.slots[slot].last = previous;
    } else {
        erase_time(slot);
    }
}

// Keeps the time index before n leaves the SQS (or its time changes): only the last notice
// of a time is in it.
void index_unlinking(EventNotice* n) {
    if (n->last) index_unlinking_last(n);
}

// Takes n out of the SQS.
void unlink_notice(EventNotice* n) {
    index_unlinking(n);
    unlink(n);
}
bool sqs_empty() { return g_sqs.sqs->next == g_sqs.sqs; }

// The notice of a process about to enter the SQS: its own.
EventNotice* take_notice(Process* p) {
    p->time = 0.0;
    p->last = 0;
    p->notice = p;
    return p;
}

// Takes a process's notice out of the SQS: it is passive.
void drop_notice(Process* p) {
    unlink_notice(p->notice);
    p->notice = nullptr;
}

// The first notice's process becomes current. It asks for nothing ahead: a signal
// transition asks for the notices after its own as it begins (sqs_next_process_prefetched),
// and asking again here, one further on, waited for a notice asked for only moments before.
void make_first_current() {
    EventNotice* first = first_notice();
    g_sqs.current = first->process;
    g_sqs.now = first->time;
}

// The earliest time a new notice may take: the current notice's (the first one's when the
// current process is passive).
double earliest_time(double time) {
    EventNotice* c = g_sqs.current ? g_sqs.current->notice : nullptr;
    if (!c || !c->next) c = first_notice();
    return c && time < c->time ? c->time : time;
}

// Links n behind `last`, the last notice of n's time, and makes n the time's last.
inline void join_time(EventNotice* n, EventNotice*& last) {
    link_after(n, last);
    last->last = 0;
    last = n;
    n->last = 1;
}

// Links n behind `after` as the only notice of its time, which enters the index at
// `position` (of the ring; the tree finds its own place).
inline void open_time(EventNotice* n, RingNode* after, uint32_t position) {
    link_after(n, after);
    n->last = 1;
    add_time(position, n->time, n);
}

// link_by_time while the times are in the tree.
[[gnu::noinline]] void link_by_time_in_tree(EventNotice* n) {
    double time = n->time;
    if (!(g_tree_recent_valid && g_tree_recent->first == time)) {
        auto it = g_tree.upper_bound(time);
        if (it == g_tree.begin()) {
            open_time(n, g_sqs.sqs, 0);
            return;
        }
        --it;
        if (it->first != time) {
            open_time(n, it->second, 0);
            return;
        }
        g_tree_recent = it;
        g_tree_recent_valid = true;
    }
    join_time(n, g_tree_recent->second);
}

// Links n after every notice of a time not after its own (at the front when there is none).
void link_by_time(EventNotice* n) {
    double time = n->time;
    if (g_index.slots[g_index.recent].time == time) {
        join_time(n, g_index.slots[g_index.recent].last);
        return;
    }
    if (g_in_tree) {
        link_by_time_in_tree(n);
        return;
    }
    uint32_t position = times_not_after(time);
    if (position == 0) {
        open_time(n, g_sqs.sqs, 0);
        return;
    }
    uint32_t slot = slot_of(position - 1);
    TimeEntry& entry = g_index.slots[slot];
    if (entry.time == time) {
        join_time(n, entry.last);
        g_index.recent = slot;
    } else {
        open_time(n, entry.last, position);
    }
}

// Links n by its time, after every notice of equal time (a time before the current
// notice's counts as the current one's).
void insert_by_time(EventNotice* n) {
    n->time = earliest_time(n->time);
    link_by_time(n);
}

}  // namespace

void sqs_init(void (*control_actions)(Process* p)) {
    g_sqs.sqs = ring_new();
    if (!g_index.slots) widen_index();
    Process* control = mem_new<Process>();
    if (!g_sqs.sqs || !control) sim_error_procedure("Not enough memory. Cannot proceed.");
    sqs_init_process(control, control_actions, PROCESS_CONTROL);
    g_sqs.control = control;
    g_sqs.current = nullptr;
    g_sqs.now = 0.0;
    sqs_schedule(control, 0.0);
    make_first_current();
}

void sqs_schedule(Process* p, double time) {
    if (!p || p->notice || p->terminated) return;
    // A time that is not a number counts as now; it must not break the order of the set.
    if (!(time >= g_sqs.now)) time = g_sqs.now;
    // The first notice, the current process's while it is in the set, is of time now: no
    // notice may be linked in front of it.
    EventNotice* n = take_notice(p);
    n->time = time;
    link_by_time(n);
}

SqsSwitch sqs_activate(SqsActivation how, Process* x, SqsWhere where, double time, Process* y) {
    if (x->terminated || (how == SQS_ACTIVATE && x->notice)) return SQS_GOES_ON;
    if (where != SQS_DIRECT && where != SQS_DELAY && where != SQS_AT && where != SQS_AFTER &&
        where != SQS_BEFORE) {
        sim_error_procedure("Illegal action code to ACTIVATE");
    }
    if ((where == SQS_AFTER || where == SQS_BEFORE) && x == y && y->notice) return SQS_GOES_ON;
    Process* was_current = g_sqs.current;
    bool was_scheduled = x->notice != nullptr;
    // The new place is found as if the old notice were still in the set: the earliest time is
    // the current notice's while it is there. The old notice then leaves before the process
    // takes its place again; among notices of equal time the process lands where it would
    // have behind its old notice.
    if (where == SQS_DELAY) time += g_sqs.now;
    if (where == SQS_DELAY || where == SQS_AT) {
        if (!(time >= g_sqs.now)) time = g_sqs.now;
        time = earliest_time(time);
    }
    if (was_scheduled) drop_notice(x);

    if (where == SQS_DIRECT) {
        EventNotice* n = take_notice(x);
        n->time = g_sqs.now;
        link_after(n, g_sqs.sqs);
        index_linked(n);
        g_sqs.current = x;
    } else if (where == SQS_DELAY || where == SQS_AT) {
        EventNotice* n = take_notice(x);
        n->time = time;
        link_by_time(n);
    } else if (y && y->notice) {
        EventNotice* n = take_notice(x);
        n->time = y->notice->time;
        if (where == SQS_BEFORE) {
            link_before(n, y->notice);
            if (y == g_sqs.current) g_sqs.current = x;
        } else {
            link_after(n, y->notice);
        }
        index_linked(n);
    }

    if (was_scheduled) {
        if (sqs_empty()) sim_error_procedure("SQS Empty");
        if (was_current == x) make_first_current();
    }
    return g_sqs.current != was_current ? SQS_SWITCHED : SQS_GOES_ON;
}

SqsSwitch sqs_hold(double delay) {
    Process* p = g_sqs.current;
    EventNotice* n = p ? p->notice : nullptr;
    if (!n) return SQS_GOES_ON;
    bool moved = delay > 0.0;
    if (moved) {
        index_unlinking(n);   // under its old time
        n->time += delay;
    }
    EventNotice* next = next_notice(n);
    if (!next || next->time > n->time) {
        if (moved) index_linked(n);
        g_sqs.now = n->time;
        return SQS_GOES_ON;
    }
    if (moved) {
        unlink(n);
    } else {
        unlink_notice(n);
    }
    make_first_current();
    insert_by_time(n);
    return SQS_SWITCHED;
}

SqsSwitch sqs_passivate() {
    Process* p = g_sqs.current;
    EventNotice* n = p ? p->notice : nullptr;
    if (n) drop_notice(p);
    if (sqs_empty()) sim_error_procedure("Passivating last Process in SQS");
    make_first_current();
    return SQS_SWITCHED;
}

SqsSwitch sqs_cancel(Process* p) {
    if (p == g_sqs.current) return sqs_passivate();
    if (!p->notice) return SQS_GOES_ON;
    drop_notice(p);
    return SQS_GOES_ON;
}

int sqs_idle(Process* p) { return p->notice ? 0 : 1; }

double sqs_evtime(Process* p) {
    if (!p->notice) sim_error_procedure("Evtime of Idle Process");
    return p->notice->time;
}

Process* sqs_next_process(Process* p) {
    if (!p || !p->notice) return nullptr;
    EventNotice* next = next_notice(p->notice);
    return next ? next->process : nullptr;
}

Process* sqs_next_process_prefetched(Process* p, Process** after) {
    if (after) *after = nullptr;
    if (!p || !p->notice) return nullptr;
    EventNotice* next = next_notice(p->notice);
    if (!next) return nullptr;
    // Each turn asks for what the turns after it read first: the notice three on (the one
    // two on was asked for on the turn before).
    if (EventNotice* second = next_notice(next)) {
        if (EventNotice* third = next_notice(second)) __builtin_prefetch(third);
        if (after) *after = second->process;
    }
    return next->process;
}

void sqs_step() {
    Process* p = g_sqs.current;
    if (p->terminated) sim_error_procedure("Activation of Terminated Process");
    p->actions(p);
}

void sqs_run() {
    for (;;) sqs_step();
}

void sqs_reset_for_tests() {
    // The notices in the SQS belong to their processes.
    if (g_index.slots) mem_dispose(g_index.slots);
    g_index = TimeIndex{};
    g_tree.clear();
    g_tree_recent_valid = false;
    g_in_tree = false;
    if (g_sqs.sqs) mem_dispose(g_sqs.sqs);
    if (g_sqs.control) mem_delete(g_sqs.control);
    g_sqs = SqsState{};
}
