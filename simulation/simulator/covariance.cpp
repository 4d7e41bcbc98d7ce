// The statistics of two transition times: cause chains, covariances, the probability test.
#include "simulation/simulator/covariance.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "simulation/common/normal.h"
#include "simulation/common/queue_record.h"
#include "simulation/simulator/element.h"
#include "simulation/simulator/sim_run.h"

namespace {

struct ChainEntry {
    TransitionRecord* record;   // null for an entry read from the file
    int32_t number;             // result record number; 0 while not yet written
    int32_t cause;              // record number of its cause
    int32_t element;
    int16_t pin;
    uint8_t level;
    float deviation;
    float variance;
};

struct CovarianceState {
    bool shared_output;
    // Scratch chains of the current evaluation: the paths of the last covariance from
    // the two records down to (not including) their latest common transition.
    TransitionRecord* scratch_a;
    TransitionRecord* scratch_b;
    std::vector<ChainEntry> path_a;
    std::vector<ChainEntry> path_b;
};

CovarianceState g_cov;

ChainEntry entry_of(TransitionRecord* r) {
    ChainEntry e{};
    e.record = r;
    e.number = r->record;
    e.cause = r->cause_record;
    e.element = r->source_element;
    e.pin = r->source_pin;
    e.level = r->level;
    e.deviation = r->delay_deviation;
    e.variance = r->variance;
    return e;
}

ChainEntry entry_of(int32_t number, const QueueRecord& q) {
    ChainEntry e{};
    e.record = nullptr;
    e.number = number;
    e.cause = q.cause;
    e.element = q.element;
    e.pin = q.output_pin;
    e.level = q.level;
    e.deviation = q.delay_deviation;
    e.variance = q.variance;
    return e;
}

// Walks a cause chain from a record towards the root: in memory while the cause links
// last, then through the result file by the records' back references.
struct ChainCursor {
    ChainEntry current{};
    bool valid = false;

    explicit ChainCursor(TransitionRecord* start) {
        if (start && start != sim_run().root) {
            current = entry_of(start);
            valid = true;
        }
    }

    bool advance() {
        if (!valid) return false;
        TransitionRecord* r = current.record;
        if (r && r->cause) {
            if (r->cause == sim_run().root) return valid = false;
            current = entry_of(r->cause);
            return true;
        }
        // The rest of the chain lies in the result file (or the chain has ended).
        int32_t next = current.cause;
        if (next <= 0 || (current.number > 0 && next >= current.number)) return valid = false;
        QueueRecord q{};
        if (!sim_read_result(next, &q)) return valid = false;
        current = entry_of(next, q);
        return true;
    }
};

bool same_transition(const ChainEntry& a, const ChainEntry& b) {
    if (a.record && a.record == b.record) return true;
    return a.number > 0 && a.number == b.number;
}

// Order along a chain: unwritten transitions are the latest.
int64_t chain_order(const ChainEntry& e) {
    return e.number > 0 ? e.number : INT64_MAX;
}

// Finds the latest common transition of two chains; the entries passed on the way go to
// the two paths. Both chains fall strictly in record number, so a merge finds it.
bool common_history(TransitionRecord* a, TransitionRecord* b, std::vector<ChainEntry>& path_a,
                    std::vector<ChainEntry>& path_b, ChainEntry* common) {
    path_a.clear();
    path_b.clear();
    ChainCursor ca(a);
    ChainCursor cb(b);
    while (ca.valid && cb.valid) {
        if (same_transition(ca.current, cb.current)) {
            *common = ca.current;
            return true;
        }
        if (chain_order(ca.current) >= chain_order(cb.current)) {
            path_a.push_back(ca.current);
            ca.advance();
        } else {
            path_b.push_back(cb.current);
            cb.advance();
        }
    }
    // No common transition: both paths run to their roots.
    for (; ca.valid; ca.advance()) path_a.push_back(ca.current);
    for (; cb.valid; cb.advance()) path_b.push_back(cb.current);
    return false;
}

double element_timing_value(int32_t number, int row, int column) {
    Element* owner = sim_element(number);
    if (!owner || !owner->cls || !owner->cls->timing_value) return 0.0;
    return owner->cls->timing_value(owner, row, column);
}

// Delays of the same element on the two paths are correlated.
double same_element_terms(const std::vector<ChainEntry>& pa, const std::vector<ChainEntry>& pb) {
    std::unordered_map<int32_t, std::vector<const ChainEntry*>> by_element;
    for (const ChainEntry& b : pb) {
        if (b.deviation > 0.0f) by_element[b.element].push_back(&b);
    }
    double sum = 0.0;
    for (const ChainEntry& a : pa) {
        if (!(a.deviation > 0.0f)) continue;
        auto it = by_element.find(a.element);
        if (it == by_element.end()) continue;
        for (const ChainEntry* b : it->second) {
            double c = static_cast<double>(a.deviation) * b->deviation;
            if (!(c > SIM_CORRELATION_THRESHOLD)) continue;
            if (a.pin == b->pin && a.level == b->level) {
                sum += c;
            } else {
                sum += c * element_timing_value(a.element, a.level, b->level);
            }
        }
    }
    return sum;
}

// Delays of different chips, correlated through the chip design.
double chip_terms(Element* e, const std::vector<ChainEntry>& pa, const std::vector<ChainEntry>& pb) {
    double sum = 0.0;
    for (const ChainEntry& a : pa) {
        if (!(a.deviation > SIM_CORRELATION_THRESHOLD)) continue;
        for (const ChainEntry& b : pb) {
            if (b.element == a.element || !(b.deviation > SIM_CORRELATION_THRESHOLD)) continue;
            sum += static_cast<double>(a.deviation) * b.deviation *
                   e->cls->timing_value(e, a.level, b.level);
        }
    }
    return sum;
}

}  // namespace

double tim_transition_covariance(Element* e, int, TransitionRecord* a, TransitionRecord* b) {
    const SimParameters& params = sim_run().params;
    g_cov.shared_output = false;
    g_cov.scratch_a = nullptr;
    g_cov.scratch_b = nullptr;
    if (!a || !b || params.race_off) return 0.0;
    if (a->transition_number != b->transition_number && params.correlation_off) return 0.0;
    ChainEntry common{};
    bool found = common_history(a, b, g_cov.path_a, g_cov.path_b, &common);
    g_cov.scratch_a = a;
    g_cov.scratch_b = b;
    double sum = 0.0;
    if (found) {
        sum += common.variance;
        if (common.element == e->number) g_cov.shared_output = true;
    }
    if (!params.correlation_off) sum += same_element_terms(g_cov.path_a, g_cov.path_b);
    return 2.0 * sum;
}

double tim_scratch_covariance(Element* e, int, TransitionRecord* r) {
    const SimParameters& params = sim_run().params;
    if (!r || params.race_off || params.correlation_off || !params.chip_design) return 0.0;
    if (g_cov.scratch_a != r) {
        SignalProcess* trigger = elem_newest(e, sim_run().current_pin);
        if (!trigger || !trigger->transition) return 0.0;
        ChainEntry common{};
        common_history(r, trigger->transition, g_cov.path_a, g_cov.path_b, &common);
        g_cov.scratch_a = r;
        g_cov.scratch_b = trigger->transition;
    }
    return 2.0 * chip_terms(e, g_cov.path_a, g_cov.path_b);
}

void tim_clear_scratch() {
    g_cov.scratch_a = nullptr;
    g_cov.scratch_b = nullptr;
    g_cov.path_a.clear();
    g_cov.path_b.clear();
}

bool tim_shared_output() { return g_cov.shared_output; }

double tim_confidence_squared() {
    const SimParameters& p = sim_run().params;
    return p.confidence > 0.0 ? p.confidence_squared : 0.0;
}

float tim_probability(double difference, double variance) {
    if (std::isnan(difference) || std::isnan(variance)) return 0.5f;
    if (variance > 0.0001) return prob_normal_cdf(difference / std::sqrt(variance));
    if (variance > 0.0) return prob_normal_cdf(difference / variance);
    return difference > 0.0 ? 1.0f : 0.0f;
}

TimOrder tim_order_test(double difference, double variance, float* probability) {
    float p = tim_probability(difference, variance);
    if (probability) *probability = p;
    TimOrder certain = difference > 0.0 ? TIM_ORDER_HOLDS : TIM_ORDER_FAILS;
    if (!(variance > 0.0)) return certain;
    if (difference * difference > tim_confidence_squared() * variance) return certain;
    return TIM_ORDER_UNCERTAIN;
}

int tim_is_cause(Element* e, SignalProcess* input, int pin) {
    SignalProcess* n = elem_newest(e, pin);
    if (!n || !input || !n->transition || !input->transition) return 0;
    TransitionRecord* r = n->transition;
    if (r->cause) return r->cause == input->transition ? 1 : 0;
    return (r->cause_record > 0 && r->cause_record == input->transition->record) ? 1 : 0;
}

int elem_is_cause_of(SignalProcess* a, SignalProcess* b) {
    if (!a || !b || !a->transition || !b->transition) return 0;
    ChainEntry target = entry_of(a->transition);
    ChainCursor cursor(b->transition);
    while (cursor.advance()) {
        if (same_transition(cursor.current, target)) return 1;
        if (target.number > 0 && cursor.current.number > 0 && cursor.current.number < target.number) return 0;
    }
    return 0;
}

void tim_covariance_reset_for_tests() { g_cov = CovarianceState{}; }
