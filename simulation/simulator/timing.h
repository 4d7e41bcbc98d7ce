// Statistical timing: signal transitions, the delay model, scheduling of output
// transitions with their variance and correlation, the race and pulse decisions of the
// IC output propagation, the probability test and the timing checks.
//
// A transition's time is a normal random variable (a mean and a variance). The order of
// two events is decided only when it holds with the chosen confidence; otherwise a race
// is reported, a pulse that is surely too short deleted, or a timing violation flagged
// with its probability. Reports go to the message file and never stop the run.
//
// Record and transition numbers are kept in full 32 bits here; only the packed words of
// the result records (tim_level_word, tim_record_word, tim_source_word) are cut to the
// widths of the file.
#pragma once

#include <cstdint>

#include "simulation/common/queue_record.h"
#include "simulation/simulator/element.h"
#include "simulation/simulator/sqs.h"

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
    TransitionRecord* cause;      // holds one reference; null once cut off
    int32_t references;
    float delay_deviation;        // deviation of the delay that produced it
    float variance;               // variance of the transition time
    TransitionRecord* next_free;
};

// Signal word: new level bits 0-2, previous level bits 3-5, receiving pin (negated)
// bits 6-18 (wider than a byte, so that a net of more than 255 drivers reaches every one),
// model fields from bit 19.
struct SignalProcess : Process {
    SignalProcess* previous;      // the process this one replaced at its pin
    uint32_t signal;
    double time;                  // mean time
    float variance;
    TransitionRecord* transition;
    Element* element;             // target
    int32_t references;           // 1 while scheduled, +1 per pin where newest, +1 as predecessor
};

enum : uint8_t { SIGNAL_ONE_PIN = 0, SIGNAL_ALL_RECEIVERS = 1 };

inline int sig_level(const SignalProcess* s) { return static_cast<int>(s->signal & 7u); }
inline int sig_previous_level(const SignalProcess* s) { return static_cast<int>((s->signal >> 3) & 7u); }
inline int sig_pin(const SignalProcess* s) { return -static_cast<int>((s->signal >> 6) & 0x1FFFu); }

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

// Schedules a new transition of an output; see the scheduling rules. correlation != 0
// asks for the correlation terms of the cause chain.
void tim_drive_connection(Element* e, int pin, int level, double variance, double deviation,
                          double mean, int correlation);

// The IC default output propagation: decides whether and how output `pin` changes to
// `level` after the current input transition (race and pulse decisions).
void propagate_output(Element* e, int level, int pin);
// Slot 15 of the IC defaults: propagate_output with the slot's argument order.
void ic_drive_output(Element* e, int pin, int level);

// Deletes the pending newest transition of an output (with a note when notes are on).
// 1 for the first deletion of a propagation (the caller decides again), else 0.
int tim_delete_pending_output(Element* e, int pin);
// Cancels the pending newest transition of an output and releases it; its predecessor
// becomes the newest.
void tim_cancel_output(Element* e, int pin);
// 1 when the input transition is the cause of the output's newest transition.
int tim_is_cause(Element* e, SignalProcess* input, int pin);
// True while a signal process waits for its time (scheduled and not running).
bool tim_is_pending(const SignalProcess* s);

// Twice the covariance of the times of records a and b, from their latest common
// transition and the delays of the same elements on the two paths. Sets
// tim_shared_output() when that common transition came from this element. 0 when a record
// is missing or race calculations are off, and when the transition numbers differ with
// correlation off.
double tim_transition_covariance(Element* e, int pin, TransitionRecord* a, TransitionRecord* b);
// The further term of delays of different chips (chip design on), over the chains of the
// last covariance (the scratch chains of this evaluation), or, for another record, over
// its chain and that of the current pin's newest transition.
double tim_scratch_covariance(Element* e, int pin, TransitionRecord* r);
// Forgets the scratch chains (done before every evaluation).
void tim_clear_scratch();
// The shared-output flag of the last tim_transition_covariance.
bool tim_shared_output();

// Probability that the order of two events holds, m2 - m1 being the difference of their
// means and v its variance: Phi((m2 - m1) / sqrt(v)) in single precision, with sqrt(v)
// taken only for v > 0.0001 (a smaller positive v is used as it is). With no spread
// (v <= 0) the answer is decided: 1 when m2 - m1 > 0, else 0 (two exact times that
// coincide are not in order).
float tim_probability(double difference, double variance);
// The probability test with the run's confidence factor k: +1 when the order holds for
// certain (difference^2 > k^2 * v and difference > 0), -1 when it fails for certain, 0 when
// it is uncertain; *probability (may be null) receives tim_probability. With no spread
// the answer is always certain. A factor k of 0 or less decides by the means alone.
int tim_order_test(double difference, double variance, float* probability);

// Timing check of input pins a and b against the type's constraint table (constraint word:
// kind bits 0-1, required level of b bits 2-4 and of a bits 5-7 (2 and above: any), limit
// pair 1..timing values bits 8-14, -b bits 15-22, -a bits 23-31). The interval runs from
// pin a's newest transition (the one before it when a = b) to pin b's newest. A constraint
// is reported when the probability that it is violated is greater than 1 - the confidence
// probability, that is when it is not met with the chosen confidence; the first such entry
// is reported and counted as an error. 1 when a violation was reported. Only with race
// calculations on and after settling.
int tim_check_timing(Element* e, int pin_a, int pin_b, const char* title);

// Drops one reference of a record; at 0 it is released (to the free list while it holds
// fewer than the free-list cap) and its cause loses a reference in turn. The root record
// is never released.
void tim_unref_transition(TransitionRecord* r);
// Cuts the chain below r: r loses its cause link and the cause a reference.
void tim_release_chain(TransitionRecord* r);

// Merges a race between input `input_pin`'s newest transition and the output's pending
// transition into that transition (maximum form, or minimum form when minimum != 0).
// Always returns 0.
int tim_resolve_race(Element* e, int pin, int input_pin, int minimum);

// ---- Pin services that rest on the transitions --------------------------------------

// Drives an output to X: a pending transition is turned to X; one already in the past is
// corrected and a new X transition scheduled.
void elem_drive_undefined(Element* e, int pin);
// 1 when a's transition lies on the cause chain of b's.
int elem_is_cause_of(SignalProcess* a, SignalProcess* b);

// ---- Reports ---------------------------------------------------------------------------

// Counts a correction and reports it (corrections switch): the transition to `level` at
// the pin with its mean time and variance, and where it should have occurred.
void elem_report_correction(Element* e, int pin, int level, double mean, double variance,
                            double new_mean, double new_variance);
// Writes a race report: the inputs x_pin and trigger_pin, the output, and with
// with_pulse the probabilities of no pulse and of an accepted pulse; then the length of
// the output pulse with its deviation and the interval at the run's confidence.
void elem_report_race(Element* e, int x_pin, int trigger_pin, int output_pin, bool with_pulse,
                      double no_pulse, double accepted_pulse, double length, double deviation);

// ---- Delay model (IC defaults) ---------------------------------------------------------

// Transition kind of from -> to (0..11; -1 for no transition). Codes above 3 count as X.
int tim_transition_kind(int from, int to);
// True for the kinds that use the rising coefficients: 0, 1, 2, 7, 8.
bool tim_kind_is_rising(int kind);
double ic_delay_mean(Element* e, int pin, int from, int to, int trigger, int trigger_level);
double ic_load_delay(Element* e, double mean, int pin, int kind);
double ic_delay_deviation(Element* e, int row, int column);
double ic_timing_value(Element* e, int row, int column);
// Row and column chosen by the last delay_mean.
int tim_last_row();
int tim_last_column();
void tim_set_last_row_column(int row, int column);

// ---- Free rings ------------------------------------------------------------------------

// A signal process from the free ring (or a new one), initialised as a kind-1 process.
SignalProcess* tim_new_signal_process();
// Drops one reference of a signal process; at 0 (and not scheduled) its record is
// unreferenced and it goes to the free ring.
void tim_release_process(SignalProcess* s);

// Frees every process and record of the run (used by sim_reset_for_tests).
void tim_reset_for_tests();
