// The IC default output propagation, races, deleted pulses and outputs driven to X.
#include "simulation/simulator/race.h"

#include <algorithm>
#include <cmath>

#include "simulation/common/normal.h"
#include "simulation/simulator/component_type.h"
#include "simulation/simulator/covariance.h"
#include "simulation/simulator/delay.h"
#include "simulation/simulator/element.h"
#include "simulation/simulator/report.h"
#include "simulation/simulator/signal_process.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/sqs.h"
#include "simulation/simulator/transition.h"

namespace {

// The input transition that caused the output's newest transition, if it is still one of
// the two processes attached to that input (as tim_is_cause decides). The race check asks
// it on every input transition: the output's process carries its record's trigger pin and
// cause number, and each input process its own record's number, so no record is read but
// the output's for a cause that had no number yet when it was made. A cause with a number
// is the input record of that number: the numbers of the records alive are distinct, and a
// record keeps its number.
SignalProcess* cause_input(Element* e, int pin, int* input_pin) {
    SignalProcess* n = elem_newest(e, pin);
    if (!n || !n->transition) return nullptr;
    int q = n->trigger_pin;
    *input_pin = q;
    if (q == 0 || !elem_has_pin(e, q)) return nullptr;
    int32_t cause = n->cause_record;
    const TransitionRecord* r = cause > 0 ? nullptr : n->transition;
    auto caused = [r, cause](const SignalProcess* input) {
        const TransitionRecord* t = input->transition;
        if (!t) return false;
        return r ? r->cause == t : input->record == cause;
    };
    SignalProcess* i = e->newest[elem_pin_index(e, q)];
    if (!i) return nullptr;
    if (caused(i)) return i;
    if (i->previous && caused(i->previous)) return i->previous;
    return nullptr;
}

void set_level_x(SignalProcess* s) {
    s->signal = (s->signal & ~7u) | LEVEL_X;
    if (s->transition) s->transition->level = LEVEL_X;
}

}  // namespace

// ---- Output propagation ----------------------------------------------------------------------

void ic_drive_output(Element* e, int pin, int level) { propagate_output(e, level, pin); }

void propagate_output(Element* e, int level, int pin) {
    SimRun& run = sim_run();
    const SimParameters& params = run.params;
    if (!elem_has_pin(e, pin)) return;
    int index = elem_pin_index(e, pin);
    tim_set_output_deleted(false);
    enum class Outcome { Create, Restart, Report };

    for (;;) {
        if (!e->peer_element[index] && !sim_is_connection_number(e->number)) return;
        SignalProcess* n = e->newest[index];
        int current = n ? sig_level(n) : LEVEL_X;
        if (current == level) return;

        int trigger_pin = run.current_pin;
        SignalProcess* trigger = elem_newest(e, trigger_pin);
        // The trigger's level as elem_pin_level reads it, from the process just found.
        int trigger_level = elem_level_at(trigger, trigger_pin);
        const ClassDescriptor* cls = e->cls;
        double mean;
        double deviation;
        if (cls->delay_mean == ic_delay_mean && cls->delay_deviation == ic_delay_deviation) {
            mean = ic_delay_mean_and_deviation(e, pin, current, level, trigger_pin, trigger_level, &deviation);
        } else {
            mean = cls->delay_mean(e, pin, current, level, trigger_pin, trigger_level);
            deviation = cls->delay_deviation(e, tim_last_row(), tim_last_column());
        }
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
            double k2 = tim_confidence_squared();
            outcome = Outcome::Report;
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
                    // Certain by less than twice the margin asked: as the spread grows along
                    // a line, the checks further on will walk the pair's chains.
                    if (stage == 0 && a * a < 4.0 * k2 * vr) tim_expect_line_walks();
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

        if (outcome == Outcome::Restart) continue;

        if (outcome == Outcome::Report) {
            if (!tim_output_deleted()) {
                float no_pulse = tim_probability(-b, v + wv);
                float accepted = tim_probability(a, v + rv);
                double sd = v > 0.0001 ? std::sqrt(v) : (v > 0.0 ? v : 0.0);
                elem_report_race(e, x_pin, trigger_pin, pin, true, no_pulse, accepted, d, sd);
            }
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
                if (!tim_output_deleted()) {
                    elem_report_correction(e, pin, sig_level(n), n->time, n->variance, now, n->variance);
                }
                tim_drive_connection(e, pin, LEVEL_X, n->variance, n_deviation, 0.0, TIM_NO_CORRELATION);
            }
        }

        // Create.
        if (tim_output_deleted()) {
            SignalProcess* after = e->newest[index];
            if ((after ? sig_level(after) : LEVEL_X) == level) return;
        }
        tim_drive_connection(e, pin, level, deviation * deviation + trigger_variance, deviation, mean,
                             TIM_WITH_CORRELATION);
        return;
    }
}

int tim_delete_pending_output(Element* e, int pin) {
    SimRun& run = sim_run();
    SignalProcess* n = elem_newest(e, pin);
    if (!n || !tim_is_pending(n)) return 0;
    if (!tim_output_deleted() && run.params.notes && run.start_time > 0.0) {
        int a_pin = 0;
        SignalProcess* x = cause_input(e, pin, &a_pin);
        tim_report_deleted_pulse(e, pin, a_pin, x ? x->time : elem_last_transition_time(e, a_pin));
        run.counters.notes += 1;
    }
    tim_cancel_output(e, pin);
    if (tim_output_deleted()) return 0;
    tim_set_output_deleted(true);
    return 1;
}

void tim_cancel_output(Element* e, int pin) {
    SignalProcess* n = elem_newest(e, pin);
    if (!n || !tim_is_pending(n)) return;
    sqs_cancel(n);
    e->newest[elem_pin_index(e, pin)] = n->previous;   // predecessor -> newest: count unchanged
    n->previous = nullptr;
    n->references -= 1;                                // no longer the newest
    tim_release_process(n);                            // nor scheduled
}

// ---- Races merged into a pending output ------------------------------------------------------

int tim_resolve_race(Element* e, int pin, int input_pin, TimRaceForm form) {
    SimRun& run = sim_run();
    if (run.params.race_off || run.start_time == 0.0) return 0;
    SignalProcess* n = elem_newest(e, pin);
    SignalProcess* in = elem_newest(e, input_pin);
    if (!n || !in || !tim_is_pending(n) || !n->transition || !in->transition) return 0;
    // A merge asks at its end whether the output's transition before is still pending: that
    // process was last used a whole wave ago, and is asked for now, ahead of the walk.
    if (n->previous) __builtin_prefetch(n->previous);
    int trigger = n->transition->trigger_pin;
    if (trigger == 0 || trigger == input_pin || !elem_has_pin(e, trigger)) return 0;
    Element* feed_a = e->peer_element[elem_pin_index(e, trigger)];
    Element* feed_b = e->peer_element[elem_pin_index(e, input_pin)];
    if (feed_a && feed_a == feed_b) return 0;

    double m = in->time + e->cls->delay_mean(e, pin, sig_previous_level(n), sig_level(n), input_pin,
                                             elem_pin_level(e, input_pin));
    double dev = e->cls->delay_deviation(e, tim_last_row(), tim_last_column());
    double own_variance = static_cast<double>(in->variance) + dev * dev;
    double v = own_variance + n->variance - 2.0 * dev * n->transition->delay_deviation;
    double d = form == TIM_RACE_MINIMUM ? n->time - m : m - n->time;
    if (d * d >= 4.0 * v) return 0;
    SignalProcess* trigger_process = elem_newest(e, trigger);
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
    double sign = form == TIM_RACE_MINIMUM ? -1.0 : 1.0;
    double merged_mean = m * p + n->time * q + sign * theta_phi;
    // Variance of the maximum (minimum) of two normal times, taken about N's time so that
    // large times lose no precision.
    double shift = m - n->time;
    double centred = shift * p + sign * theta_phi;
    double second_moment = (shift * shift + own_variance) * p + static_cast<double>(n->variance) * q +
                           sign * shift * theta_phi;
    double merged_variance = std::max(0.0, second_moment - centred * centred);

    double now = sqs_now();
    if (merged_mean < now) {
        elem_report_correction(e, pin, sig_level(n), n->time, n->variance, now, merged_variance);
        n->time = now;
    } else {
        n->time = merged_mean;
    }
    n->variance = static_cast<float>(merged_variance);
    n->transition->variance = n->variance;
    sqs_cancel(n);
    sqs_schedule(n, n->time);
    SignalProcess* p_old = n->previous;
    if (p_old && tim_is_pending(p_old) && p_old->time > merged_mean) {
        sqs_cancel(p_old);
        tim_release_process(p_old);   // it will not run: its scheduled reference goes
    }
    return 0;
}

// ---- Outputs driven to X ------------------------------------------------------------------------

void elem_drive_undefined(Element* e, int pin) {
    SignalProcess* n = elem_newest(e, pin);
    if (!n) return;
    if (tim_is_pending(n)) {
        set_level_x(n);
        return;
    }
    if (sig_level(n) == LEVEL_X) return;
    double now = sqs_now();
    elem_report_correction(e, pin, sig_level(n), n->time, n->variance, now, n->variance);
    tim_drive_connection(e, pin, LEVEL_X, n->variance, n->transition ? n->transition->delay_deviation : 0.0,
                         0.0, TIM_NO_CORRELATION);
}
