// Process scheduler and sequencing set (SQS).
//
// Every activity of the simulator is a process. The SQS is a ring of event notices in
// time order; its first notice belongs to the current process, whose event time is the
// current time. The loop calls the current process's actions procedure again and again.
// A process "waits" by returning from its actions after a hold or passivate has
// rearranged the set, and resumes at the point recorded in its state byte: before each
// hold or passivate it stores the state at which it must continue; when the hold returns
// 1 another process is current and it returns at once; when it returns 0 it goes on.
//
// Notices of equal time keep the order of their insertion (first in, first out), except
// where DIRECT or BEFORE place a notice explicitly. Fatal conditions stop the program
// through sim_error_procedure.
#pragma once

#include <cstdint>

#include "base/ring.h"

struct EventNotice;
struct Process;

// A place in the SQS. Every process carries its own (a process is never in the set twice),
// so scheduling takes nothing from a pool and the set's walk reads the processes themselves.
struct EventNotice : RingNode {
    double time;
    Process* process;       // the process whose notice this is
    uint8_t last;           // 1: the last notice of its time in the SQS (the time index holds it)
};

// The fields of the scheduler share the process's first cache line with its notice.
struct Process : EventNotice {
    uint8_t terminated;     // non-zero: may not run again
    uint8_t state;          // resumption point of the actions procedure
    uint8_t kind;           // 1 signal transition; 0 control; others belong to their creators
    // A signal process's transition record, as its slot in the record pool (0: none; other
    // kinds leave it 0). It lies in the first line, which the scheduler asks for turns
    // ahead, so that the record can be asked for before the process's other line arrives.
    int32_t transition_slot;
    EventNotice* notice;    // null while passive; its own notice while in the SQS
    void (*actions)(Process* p);
};
static_assert(sizeof(Process) <= 64, "the scheduler's part of a process fills at most one cache line");

enum : uint8_t { PROCESS_CONTROL = 0, PROCESS_SIGNAL = 1 };

// The result of the operations that may hand over: whether the caller goes on or must
// return to the loop because another process is now current.
enum SqsSwitch : int {
    SQS_GOES_ON = 0,
    SQS_SWITCHED = 1,
};
// ACTIVATE a passive process or REACTIVATE one that may be active.
enum SqsActivation : int {
    SQS_ACTIVATE = 0,
    SQS_REACTIVATE = 1,
};
// Where an activation places the process's notice.
enum SqsWhere : int {
    SQS_DIRECT,   // now, at the very front: X becomes current
    SQS_DELAY,    // now + time
    SQS_AT,       // max(time, now)
    SQS_AFTER,    // behind Y's notice
    SQS_BEFORE,   // in front of Y's notice
};

struct SqsState {
    RingNode* sqs;          // notices in time order
    Process* current;
    Process* control;       // the first process created
    double now;             // equals the first notice's time
};

// The scheduler's state; its operations below keep it.
extern SqsState g_sqs_state;
inline SqsState& sqs_state() { return g_sqs_state; }

// Creates the SQS and the control process (kind 0) with the given actions, current at time
// 0.0. Fatal when memory is exhausted.
void sqs_init(void (*control_actions)(Process* p));
// Clears links, notice, terminated and state; sets actions and kind.
inline void sqs_init_process(Process* p, void (*actions)(Process* p), uint8_t kind) {
    p->next = nullptr;
    p->prev = nullptr;
    p->head = 0;
    p->time = 0.0;
    p->process = p;
    p->last = 0;
    p->notice = nullptr;
    p->terminated = 0;
    p->state = 0;
    p->actions = actions;
    p->kind = kind;
    p->transition_slot = 0;
}

// Schedules a passive, non-terminated process at max(time, now), after every notice of
// equal time. Does nothing for any other process.
void sqs_schedule(Process* p, double time);

// ACTIVATE or REACTIVATE X where `where` says (AFTER and BEFORE beside Y's notice; X ends
// passive when Y is null or passive). A terminated X, or an active X with SQS_ACTIVATE, is
// left alone. REACTIVATE removes X's old notice. SQS_SWITCHED when the current process
// changed. A value of `where` outside the enumeration is fatal.
SqsSwitch sqs_activate(SqsActivation how, Process* x, SqsWhere where, double time, Process* y);

// Delays the current process (a delay of 0 or less keeps its time). SQS_GOES_ON: the same
// process goes on at once (nothing else is due before it); SQS_SWITCHED: another process
// is now current and the caller must return to the loop. A hold of 0.0 lets every other
// process due at the same time run first.
SqsSwitch sqs_hold(double delay);
// Removes the current process from the SQS; the next one becomes current. Returns
// SQS_SWITCHED. Fatal when the SQS would be empty.
SqsSwitch sqs_passivate();
// Removes a process's notice: as sqs_passivate for the current process, otherwise
// SQS_GOES_ON.
SqsSwitch sqs_cancel(Process* p);

// 1 when the process has no notice.
int sqs_idle(Process* p);
// The event time of an active process; fatal for a passive one.
double sqs_evtime(Process* p);
// The process of the notice after p's notice, or null (walks the SQS from the current).
Process* sqs_next_process(Process* p);
// As sqs_next_process, and asks the cache for the process of the notice after that one and
// the notice after that in turn, so that a loop calling it once a turn finds them loaded.
// The process after the next one (whose first line was asked for on the turn before) goes
// to *after when given (null when there is none), for the caller to ask for what it reads.
Process* sqs_next_process_prefetched(Process* p, Process** after = nullptr);
inline Process* sqs_current() { return g_sqs_state.current; }
inline Process* sqs_control() { return g_sqs_state.control; }
inline double sqs_now() { return g_sqs_state.now; }

// One turn of the loop: calls the current process's actions (fatal when it is
// terminated).
void sqs_step();
// The scheduler loop; never returns.
[[noreturn]] void sqs_run();

// Frees the control process and clears the state (for tests). Other processes, and the
// notices they carry, belong to their creators.
void sqs_reset_for_tests();
