// The statistics of two transition times: their covariance through the cause chains
// (the latest common transition and the correlated delays on the two paths), the
// probability that their order holds, and the cause relations of transitions.
//
// A cause chain runs in memory while the cause links last and then through the result
// file by the records' back references (the read hook of the run).
#pragma once

#include <cstdint>

#include "simulation/common/queue_record.h"
#include "simulation/simulator/signal_process.h"
#include "simulation/simulator/sim_run.h"

struct Element;

// Twice the covariance of the times of records a and b, from their latest common
// transition and the delays of the same elements on the two paths. Sets
// tim_shared_output() when that common transition came from this element. 0 when a record
// is missing or race calculations are off, and when the transition numbers differ with
// correlation off.
//
// Without chip design, two written transitions of one element outside every loop have the
// sum of their causes plus their own term: the walk steps down such pairs to one whose sum
// a walk before has kept (on the later record of the pair), so that a long loop-free chain
// is not walked again for each of its transitions. A sum is kept only when every record
// on its paths reads back from the result file as it is in memory, so a later walk, which
// may find the same records only in the file, gives the same value to the bit.
double tim_transition_covariance(Element* e, int pin, TransitionRecord* a, TransitionRecord* b);
// The further term of delays of different chips (chip design on), over the chains of the
// last covariance (the scratch chains of this evaluation), or, for another record, over
// its chain and that of the current pin's newest transition.
double tim_scratch_covariance(Element* e, int pin, TransitionRecord* r);
// Whether the covariance walks may keep their sums: race calculations on, chip design off.
inline bool tim_sums_may_be_kept() {
    const SimParameters& params = sim_run().params;
    return !params.race_off && !params.chip_design;
}
// Whether the record about to be written holds the values that a walk takes from r in
// memory: its cause, element, output pin, level, delay deviation and variance as written.
// Asked with the values themselves before the write, and only while sums may be kept:
// read back from the record written, they would wait for the write's stores.
bool tim_same_as_written(const TransitionRecord* r, int32_t cause, int32_t element, int16_t output_pin,
                         uint8_t level, float delay_deviation, float variance);
// Notes, for a record just written, whether reading it back gives the record's own values:
// `exact` when the file gives back what was written (the write hook says so) and that was
// the record's own (tim_same_as_written); only while the covariance walks may keep their
// sums. `previous` is the process of the same output before r's (null: none): the sum of
// its transition and r is kept when the sum of their causes is.
void tim_note_written(TransitionRecord* r, bool exact, const SignalProcess* previous);
// Told by a race check whose order held by a small margin only: sums of two transitions of
// an output in a row are kept from now on as they are written (tim_note_written), as a
// walk of such a pair would switch them on.
void tim_expect_line_walks();
// Whether sums of two transitions of an output in a row are kept as they are written (a
// record written then reads the output's previous record).
bool tim_running_sums();
// Forgets the scratch chains (done before every evaluation).
void tim_clear_scratch();
// The shared-output flag of the last tim_transition_covariance.
bool tim_shared_output();
// Set once a pin other than an output has been driven (tim_drive_connection): a transition
// may then have gone against the links, and an element outside every loop may find its own
// transitions among its causes, so no walk may step by that. Cleared with the run.
void tim_set_links_reversed();
bool tim_links_reversed();

// k squared of the run's confidence factor k, or 0 when k is 0 or less.
double tim_confidence_squared();
// Probability that the order of two events holds, m2 - m1 being the difference of their
// means and v its variance: Phi((m2 - m1) / sqrt(v)) in single precision, with sqrt(v)
// taken only for v > 0.0001 (a smaller positive v is used as it is). With no spread
// (v <= 0) the answer is decided: 1 when m2 - m1 > 0, else 0 (two exact times that
// coincide are not in order).
float tim_probability(double difference, double variance);
// The answers of the probability test.
enum TimOrder : int {
    TIM_ORDER_FAILS = -1,     // the order fails for certain
    TIM_ORDER_UNCERTAIN = 0,
    TIM_ORDER_HOLDS = 1,      // the order holds for certain
};
// The probability test with the run's confidence factor k: the order holds for certain when
// difference^2 > k^2 * v and difference > 0, fails for certain when difference^2 > k^2 * v
// and difference <= 0, and is uncertain otherwise; *probability (may be null) receives
// tim_probability. With no spread the answer is always certain. A factor k of 0 or less
// decides by the means alone.
TimOrder tim_order_test(double difference, double variance, float* probability);

// 1 when the input transition is the cause of the output's newest transition.
int tim_is_cause(Element* e, SignalProcess* input, int pin);
// 1 when a's transition lies on the cause chain of b's.
int elem_is_cause_of(SignalProcess* a, SignalProcess* b);

// Forgets the scratch chains and the shared-output flag (for tests).
void tim_covariance_reset_for_tests();
