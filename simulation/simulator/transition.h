// Signal transitions: the transition records and signal processes with their pools,
// the scheduling of a new output transition with its variance and correlation, and the
// transition event that writes the result record, applies the new level at its pins and
// calls the evaluate of the elements reached.
//
// Record and transition numbers are kept in full 32 bits here; only the packed words of
// the result records (tim_level_word, tim_record_word, tim_source_word) are cut to the
// widths of the file.
#pragma once

#include <cstdint>

#include "simulation/simulator/signal_process.h"

struct Element;

// ---- Packed words of the result record --------------------------------------------------

uint32_t tim_source_word(const TransitionRecord* r);
uint32_t tim_level_word(const TransitionRecord* r);
uint32_t tim_record_word(const TransitionRecord* r);

// ---- Set-up ----------------------------------------------------------------------------

// Creates the root transition record and the free rings; the next transition number is 1.
void tim_init();
// The root record: all fields 0, flag 7; never released.
TransitionRecord* tim_root();

// ---- Transitions -----------------------------------------------------------------------

// Actions procedure of every signal process: writes the result record, counts the
// transition, applies it at its pin (or every receiving pin of a connection), calls the
// evaluate of the elements reached, and passivates.
void transition_event_actions(Process* p);

// A new result record number is given to the transition and the record handed to the
// result hook. Done by transition_event_actions.
void tim_write_result(SignalProcess* s);

// Whether a scheduled transition takes the correlation terms of its cause chain.
enum TimCorrelation : int {
    TIM_NO_CORRELATION = 0,
    TIM_WITH_CORRELATION = 1,
};
// Schedules a new transition of output `pin` to `level` at now + mean, with the variance and
// the delay's deviation; with TIM_WITH_CORRELATION the correlated delays of the cause chain
// add to its variance.
void tim_drive_connection(Element* e, int pin, int level, double variance, double deviation,
                          double mean, TimCorrelation correlation);

// An initial transition of the builder: the pin of element `element` (pin 0 of a supply
// connection, or an IC input without a link) goes from X to `level` at time 0.01 with
// variance 50.0, as a transition of its own (source word 0, a new transition number, the
// root as its cause). A number or pin outside the network is ignored.
void sim_initial_level(int level, int32_t element, int pin);

// Set once an evaluation has deleted a pending output, so that it reports and deletes only
// once; cleared before every evaluation and at the start of every output propagation.
bool tim_output_deleted();
void tim_set_output_deleted(bool deleted);

// ---- Pools ------------------------------------------------------------------------------

// A signal process from the process pool, initialised as a kind-1 process.
SignalProcess* tim_new_signal_process();
// Drops one reference of a signal process; at 0 (and not scheduled) its record is
// unreferenced and it goes back to the pool.
void tim_release_process(SignalProcess* s);
// Drops one reference of a record; at 0 it goes back to the record pool, to be handed out
// again before the pool asks the heap for more, and its cause loses a reference in turn.
// The root record is never released.
void tim_unref_transition(TransitionRecord* r);
// Cuts the chain below r: r loses its cause link and the cause a reference. The lines of
// descent that the scheduling knows whole are then walked again before they are cut.
void tim_release_chain(TransitionRecord* r);

// The signal processes and transition records of the run not given back to their pools
// (a record's references dropped a moment ago are counted down first).
struct TimPoolUse {
    int32_t processes;
    int32_t records;
};
TimPoolUse tim_pool_use();
// Whether a process keeps its transition's record itself (made while chains are short).
bool tim_owns_record(const SignalProcess* s);

// Frees every process and record of the run (used by sim_reset_for_tests).
void tim_reset_for_tests();
