// The records of a signal transition: the signal process that carries a new level to a
// pin at its time, and the transition record that keeps its cause for the result file and
// the covariance of later transitions. Plain data on top of the scheduler's Process; the
// timing modules create, schedule and release them.
#pragma once

#include <cstdint>

#include "simulation/simulator/sqs.h"

struct Element;

struct TransitionRecord {
    int32_t source_element;       // element that caused the transition
    int16_t source_pin;           // its output pin
    uint8_t level;                // new level
    uint8_t flag;                 // 7 for the root record
    int16_t trigger_pin;          // negative pin number of the triggering input; 0: none
    uint8_t row;                  // delay-table row and column of the delay
    uint8_t column;
    uint32_t transition_number;
    int32_t cause_record;         // result record number of the cause; 0: none
    int32_t record;               // own result record number once written; 0 before
    // Holds one reference of its cause (a link to the root, never released, holds none);
    // null once cut off. A process's own record (OwnedProcess::own) links to the root when
    // no input caused it, to nothing otherwise.
    TransitionRecord* cause;
    float delay_deviation;        // deviation of the delay that produced it
    float variance;               // variance of the transition time
    // At least the number of records of its chain in memory (itself included): a chain
    // whose bound stays within the queue length needs no cut.
    int32_t depth;
    // Its slot in the record pool (0: the root, and a process's own record). Its reference
    // count and its cause's slot are kept by slot in a table beside the pool
    // (transition.cpp), so that releasing a record reads a few bytes of that table and not
    // the record, which has long left the cache by then.
    int32_t slot;
    // Set when written, when the result file gives the record back with these values (the
    // text form rounds its reals): only then may a sum over it be kept for later walks.
    uint8_t file_exact;
    // The line of descent that lets a chain be cut without walking it. `kids` counts the
    // records ever caused by this one (up to 2), `first_child` is the slot of the first.
    // While `single_line` is set and `line_stamp` is the count of branchings of the run
    // (tim_drive_connection), `depth` is the exact number of records of its chain and
    // `tail_slot` the slot of the chain's last record, and every record of the chain below
    // this one has caused exactly one record: no other line of descent can have cut it.
    uint8_t kids;
    uint8_t single_line;
    // Set once a covariance walk has kept a sum on this record (tim_kept_sum): until then
    // the walks do not look for one, which would read the table of sums for nothing.
    uint8_t has_kept_sum;
    int32_t tail_slot;
    int32_t first_child;
    uint32_t line_stamp;
};

// The covariance walk of a record with an earlier one (partner, its record number; 0:
// none), kept for the walks of the transitions they cause: the sum of the terms of the same
// elements on the two paths and their latest common transition. Kept beside the records
// (tim_kept_sum), as only the race calculations read it. It belongs to the record whose
// number is `owner`: a slot's entry is not cleared when the slot is taken again, so one
// whose owner is not the slot's record now is none.
struct KeptSum {
    double terms;
    int32_t owner;
    int32_t partner;
    int32_t common_element;
    float common_variance;
    uint8_t common;               // 1 when the two have a common transition
};
// The kept sums by slot beside the record pool (transition.cpp), slot 0 the root's (and
// that of every process's own record, which no sum is kept for: none is kept with race
// calculations off, and a sum is the record's only by its number): read inline, as the
// walks and the writing of every record look at them while sums are kept.
extern KeptSum* tim_kept_sums;
// The kept sum of a record's slot (the record pool of the transitions keeps them by slot);
// it is the record's only while its owner is the record's number.
inline KeptSum& tim_kept_sum(const TransitionRecord* r) { return tim_kept_sums[r->slot]; }

// Signal word: new level bits 0-2, previous level bits 3-5, receiving pin (negated)
// bits 6-18 (wider than a byte, so that a net of more than 255 drivers reaches every one),
// model fields from bit 19.
// The scheduler's fields fill the process's first cache line (with the pool slot of
// `transition`, transition_slot, read to release it); these fill the second.
struct SignalProcess : Process {
    SignalProcess* previous;      // the process this one replaced at its pin
    TransitionRecord* transition;
    Element* element;             // target
    double time;                  // mean time
    uint32_t signal;
    float variance;
    int32_t references;           // 1 while scheduled, +1 per pin where newest, +1 as predecessor
    // Its record's cause_record and trigger_pin, which never change once the record is made
    // (0 without a record): the race check finds the input transition that caused an
    // output's newest transition from the output's process, without reading its record.
    int32_t cause_record;
    // The pin arrays of the target (its `newest`, which begin the block; null: none known), so
    // that they can be asked for a turn before the process runs, with the target itself.
    const void* pins;
    int16_t trigger_pin;          // its record's, as cause_record above (here, where it fits)
    // 1 when the process is an OwnedProcess (below), made while chains are short.
    uint8_t keeps_record;
    // Its record's number once written (tim_write_result; 0 before), so that the race check
    // tells the input transition that caused an output's without reading the input's record.
    int32_t record;
};
static_assert(sizeof(SignalProcess) <= 128, "a signal process fills at most two cache lines");

// A signal process made while chains are short (race calculations off: no walk reads a
// record past the transition's own), from a pool of its own. Its transition's record is
// `own`, on its third line: made, read and given back with the process, with no slot in the
// record pool, no reference count and no cause link (its cause is known by `cause_record`).
// The processes of a run with whole chains keep two lines.
struct OwnedProcess : SignalProcess {
    TransitionRecord own;
};
static_assert(sizeof(OwnedProcess) <= 192, "a process that keeps its record fills at most three cache lines");

// State byte of a signal process: it reaches one pin, or every receiver of a connection.
enum : uint8_t { SIGNAL_ONE_PIN = 0, SIGNAL_ALL_RECEIVERS = 1 };

inline int sig_level(const SignalProcess* s) { return static_cast<int>(s->signal & 7u); }
inline int sig_previous_level(const SignalProcess* s) { return static_cast<int>((s->signal >> 3) & 7u); }
inline int sig_pin(const SignalProcess* s) { return -static_cast<int>((s->signal >> 6) & 0x1FFFu); }

// True while a signal process waits for its time (scheduled and not running).
inline bool tim_is_pending(const SignalProcess* s) {
    return s && s->notice && static_cast<const Process*>(s) != sqs_current();
}
