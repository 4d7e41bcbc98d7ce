// Timing checks of an IC's inputs against the constraint table of its type.
#include "simulation/simulator/check.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "simulation/simulator/component_type.h"
#include "simulation/simulator/covariance.h"
#include "simulation/simulator/element.h"
#include "simulation/simulator/report.h"
#include "simulation/simulator/signal_process.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/sqs.h"

// Pins are passed as negative numbers: any pin 0 or above, or a type without constraints, gives 0
// at once. The function returns 1 after reporting the first constraint found violated, and 0
// otherwise.
int tim_check_timing(Element* e, int pin_a, int pin_b, const char* title) {
    SimRun& run = sim_run();
    const SimParameters& params = run.params;
    double now = sqs_now();
    // No checks are made when race checks are off, or before the run's start time has passed.
    if (params.race_off || run.start_time <= 0.0 || now <= run.start_time) return 0;
    ComponentType* t = e->component_type;
    if (!t || t->constraints <= 0 || pin_a >= 0 || pin_b >= 0) return 0;
    if (!elem_has_pin(e, pin_a) || !elem_has_pin(e, pin_b)) return 0;

    SignalProcess* start = elem_newest(e, pin_a);
    // When both pins are the same, the interval runs from the pin's previous transition to its
    // newest, so it measures a pulse width.
    if (start && pin_a == pin_b) start = start->previous;
    SignalProcess* end = elem_newest(e, pin_b);
    if (!start || !end) return 0;
    // A start level of Z is treated as X, so it matches only constraints that accept any level.
    int level_a = sig_level(start) == LEVEL_Z ? LEVEL_X : sig_level(start);
    int level_b = elem_pin_level(e, pin_b);

    // The constraint words are sorted, with -pin_a in bits 23 and up and -pin_b in bits 15..22.
    // All words of a pin pair lie from key to key + 0x7FFF. For example, pins -2 and -3 give
    // 0x01018000 to 0x01019FFF... up to 0x0101FFFF.
    uint32_t key = static_cast<uint32_t>(-pin_a) << 23 | static_cast<uint32_t>(-pin_b) << 15;
    uint32_t last = key + 0x7FFFu;
    const uint32_t* begin = t->constraint_table;
    const uint32_t* finish = begin + t->constraints;
    for (const uint32_t* w = std::lower_bound(begin, finish, key); w != finish && *w <= last; ++w) {
        uint32_t word = *w;
        // A word holds the kind in bits 0..1, pin b's level in bits 2..4, pin a's level in bits
        // 5..7 and a limit index in bits 8..14. A required level of 2 or more accepts any level.
        uint32_t required_a = (word >> 5) & 7u;
        uint32_t required_b = (word >> 2) & 7u;
        if (required_a < 2 && static_cast<int>(required_a) != level_a) continue;
        if (required_b < 2 && static_cast<int>(required_b) != level_b) continue;
        int kind = static_cast<int>(word & 3u);
        int limit = static_cast<int>((word >> 8) & 0x7Fu);
        // The limit index must lie in 1..timing_values; it then selects the two limits l1 and l2
        // from the type's extra tables.
        if (limit < 1 || limit > t->timing_values) continue;
        double l1 = t->extra[0][limit];
        double l2 = t->extra[1][limit];

        // The interval's mean is the time between the two transitions. Its variance is the sum of
        // both variances less the covariance term for the two transitions.
        double mu = end->time - start->time;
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
        // Reports only when the chance of violation exceeds one minus the confidence probability.
        // Written as a negation, it also passes over a probability that is not a number.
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
        // The standard deviation is printed as 0 when the variance is not positive, which keeps
        // sqrt off negative values.
        sim_message("%3d %% <-%9.1lf / %6.1lf->\n", tim_percent(violated), mu, v > 0.0 ? std::sqrt(v) : 0.0);
        sim_message("* Mean time:%12.1f%21.1f\n* St. dev:%14.1f", tim_relative_time(start->time), tim_relative_time(end->time),
                    std::sqrt(std::max(0.0f, start->variance)));
        sim_message("%21.1f\n", std::sqrt(std::max(0.0f, end->variance)));
        // Each reported violation counts one error. Later constraints of the same pin pair are not
        // checked in this call.
        run.counters.errors += 1;
        return 1;
    }
    return 0;
}
