// The process scheduler: the sequencing set of event notices and its operations.
#include "simulation/simulator/sqs.h"

#include "base/mem.h"
#include "simulation/simulator/pool.h"
#include "simulation/simulator/sim_error.h"

namespace {

SqsState g_sqs{};
// Notices not in the SQS: the one given back last is handed out first.
SimPool<EventNotice> g_notices;

constexpr int kInitialNotices = 50;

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
bool sqs_empty() { return g_sqs.sqs->next == g_sqs.sqs; }

EventNotice* take_notice() {
    EventNotice* n = g_notices.take();
    if (!n) sim_error_procedure("Not enough memory. Cannot proceed.");
    n->time = 0.0;
    n->process = nullptr;
    return n;
}

void free_notice(EventNotice* n) {
    n->process = nullptr;
    g_notices.give(n);
}

// Before a notice leaves the SQS the hint must not point at it.
void move_hint_off(EventNotice* n) {
    if (g_sqs.hint != n) return;
    EventNotice* next = next_notice(n);
    g_sqs.hint = next ? next : previous_notice(n);
}

void make_first_current() {
    EventNotice* first = first_notice();
    g_sqs.current = first->process;
    g_sqs.now = first->time;
}

// Links n by its time, after every notice of equal time.
void insert_by_time(EventNotice* n) {
    EventNotice* c = g_sqs.current ? g_sqs.current->notice : nullptr;
    if (!c || !c->next) {
        // No current notice in the set (the very first one): search from the front.
        c = first_notice();
        if (!c) {
            link_before(n, g_sqs.sqs);
            return;
        }
    }
    EventNotice* start;
    if (n->time == c->time) {
        start = c;
    } else if (n->time < c->time) {
        n->time = c->time;
        start = c;
    } else {
        start = (g_sqs.hint && g_sqs.hint->next) ? g_sqs.hint : c;
        g_sqs.hint = n;
    }
    if (start->time > n->time) {
        EventNotice* walk = previous_notice(start);
        while (walk && walk->time > n->time) walk = previous_notice(walk);
        if (walk) {
            link_after(n, walk);
        } else {
            link_after(n, g_sqs.sqs);
        }
    } else {
        EventNotice* walk = next_notice(start);
        while (walk && walk->time <= n->time) walk = next_notice(walk);
        if (walk) {
            link_before(n, walk);
        } else {
            link_before(n, g_sqs.sqs);
        }
    }
}

}  // namespace

SqsState& sqs_state() { return g_sqs; }

void sqs_init_process(Process* p, void (*actions)(Process* p), uint8_t kind) {
    p->next = nullptr;
    p->prev = nullptr;
    p->head = 0;
    p->notice = nullptr;
    p->terminated = 0;
    p->state = 0;
    p->actions = actions;
    p->kind = kind;
}

void sqs_init(void (*control_actions)(Process* p)) {
    g_sqs.sqs = ring_new();
    Process* control = mem_new<Process>();
    if (!g_sqs.sqs || !control) sim_error_procedure("Not enough memory. Cannot proceed.");
    EventNotice* first[kInitialNotices];
    for (EventNotice*& n : first) n = take_notice();
    for (EventNotice* n : first) free_notice(n);
    sqs_init_process(control, control_actions, PROCESS_CONTROL);
    g_sqs.control = control;
    g_sqs.current = nullptr;
    g_sqs.hint = nullptr;
    g_sqs.now = 0.0;
    sqs_schedule(control, 0.0);
    make_first_current();
}

void sqs_schedule(Process* p, double time) {
    if (!p || p->notice || p->terminated) return;
    // A time that is not a number counts as now; it must not break the order of the set.
    if (!(time >= g_sqs.now)) time = g_sqs.now;
    EventNotice* n = take_notice();
    n->time = time;
    n->process = p;
    p->notice = n;
    insert_by_time(n);
}

SqsSwitch sqs_activate(SqsActivation how, Process* x, SqsWhere where, double time, Process* y) {
    if (x->terminated || (how == SQS_ACTIVATE && x->notice)) return SQS_GOES_ON;
    EventNotice* old = x->notice;
    Process* was_current = g_sqs.current;

    if (where == SQS_DIRECT) {
        EventNotice* n = take_notice();
        n->time = g_sqs.now;
        n->process = x;
        x->notice = n;
        link_after(n, g_sqs.sqs);
        g_sqs.current = x;
    } else if (where == SQS_DELAY || where == SQS_AT) {
        if (where == SQS_DELAY) time += g_sqs.now;
        if (!(time >= g_sqs.now)) time = g_sqs.now;
        EventNotice* n = take_notice();
        n->time = time;
        n->process = x;
        x->notice = n;
        insert_by_time(n);
    } else if (where == SQS_AFTER || where == SQS_BEFORE) {
        if (!y || !y->notice) {
            x->notice = nullptr;
        } else {
            if (x == y) return SQS_GOES_ON;
            EventNotice* n = take_notice();
            n->time = y->notice->time;
            n->process = x;
            x->notice = n;
            if (where == SQS_BEFORE) {
                link_before(n, y->notice);
                if (y == g_sqs.current) g_sqs.current = x;
            } else {
                link_after(n, y->notice);
            }
        }
    } else {
        sim_error_procedure("Illegal action code to ACTIVATE");
    }

    if (old) {
        move_hint_off(old);
        unlink(old);
        free_notice(old);
        if (sqs_empty()) sim_error_procedure("SQS Empty");
        if (was_current == x) make_first_current();
    }
    return g_sqs.current != was_current ? SQS_SWITCHED : SQS_GOES_ON;
}

SqsSwitch sqs_hold(double delay) {
    Process* p = g_sqs.current;
    EventNotice* n = p ? p->notice : nullptr;
    if (!n) return SQS_GOES_ON;
    if (delay > 0.0) n->time += delay;
    EventNotice* next = next_notice(n);
    if (!next || next->time > n->time) {
        g_sqs.now = n->time;
        return SQS_GOES_ON;
    }
    move_hint_off(n);
    unlink(n);
    make_first_current();
    insert_by_time(n);
    return SQS_SWITCHED;
}

SqsSwitch sqs_passivate() {
    Process* p = g_sqs.current;
    EventNotice* n = p ? p->notice : nullptr;
    if (n) {
        move_hint_off(n);
        unlink(n);
        free_notice(n);
        p->notice = nullptr;
    }
    if (sqs_empty()) sim_error_procedure("Passivating last Process in SQS");
    make_first_current();
    return SQS_SWITCHED;
}

SqsSwitch sqs_cancel(Process* p) {
    if (p == g_sqs.current) return sqs_passivate();
    if (!p->notice) return SQS_GOES_ON;
    EventNotice* n = p->notice;
    move_hint_off(n);
    unlink(n);
    free_notice(n);
    p->notice = nullptr;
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

Process* sqs_current() { return g_sqs.current; }
Process* sqs_control() { return g_sqs.control; }
double sqs_now() { return g_sqs.now; }

void sqs_step() {
    Process* p = g_sqs.current;
    if (p->terminated) sim_error_procedure("Activation of Terminated Process");
    p->actions(p);
}

void sqs_run() {
    for (;;) sqs_step();
}

void sqs_reset_for_tests() {
    // Every notice, in the SQS or not, belongs to the pool.
    g_notices.clear();
    if (g_sqs.sqs) mem_dispose(g_sqs.sqs);
    if (g_sqs.control) mem_delete(g_sqs.control);
    g_sqs = SqsState{};
}
