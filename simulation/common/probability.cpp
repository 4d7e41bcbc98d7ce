// Probabilities of time differences between two transitions of a simulation result.
#include "simulation/common/probability.h"

#include <cmath>
#include <cstdio>

#include "base/mem.h"
#include "simulation/common/normal.h"

RingNode* res_cause_chain(const ResRecordReader& reader, int32_t record) {
    RingNode* head = ring_new();
    if (!head) return nullptr;
    while (record > 0 && reader.read) {
        QueueRecord r{};
        if (!reader.read(reader.context, record, &r)) break;
        if (r.delay_deviation > 0.0f) {
            CauseEntry* entry = mem_new<CauseEntry>();
            if (!entry) {
                res_free_cause_chain(head);
                return nullptr;
            }
            entry->source = r.source_word;
            entry->key = record - 1;
            entry->variance = r.variance;
            entry->deviation = r.delay_deviation;
            ring_insert_before(entry, head);
        }
        // A cause is always written before its effect; anything else is a damaged file
        // and must not send the walk round in circles.
        if (r.cause >= record) break;
        record = r.cause;
    }
    return head;
}

void res_free_cause_chain(RingNode* chain) {
    if (!chain) return;
    ring_clear(chain, RING_DISPOSE);
    mem_dispose(chain);
}

namespace {

bool is_last(CauseEntry* entry) { return ring_first(entry) == nullptr; }

double first_variance(RingNode* chain) {
    CauseEntry* first = chain ? ring_first_as<CauseEntry>(chain) : nullptr;
    return first ? first->variance : 0.0;
}

}  // namespace

double res_difference_deviation(RingNode* first, RingNode* second) {
    double covariance = 0.0;
    // Both chains run from the latest record back to the earliest, so keys fall
    // strictly along each of them and a merge finds every shared record.
    CauseEntry* a = first ? ring_first_as<CauseEntry>(first) : nullptr;
    CauseEntry* b = second ? ring_first_as<CauseEntry>(second) : nullptr;
    while (a && b) {
        if (a->key > b->key) {
            a = ring_first_as<CauseEntry>(a);
        } else if (b->key > a->key) {
            b = ring_first_as<CauseEntry>(b);
        } else {
            if (is_last(a) && is_last(b) && a->source == b->source) {
                covariance += b->variance;
            } else {
                covariance += static_cast<double>(a->deviation) * b->deviation;
            }
            a = ring_first_as<CauseEntry>(a);
            b = ring_first_as<CauseEntry>(b);
        }
    }
    double square = first_variance(first) + first_variance(second) - 2.0 * covariance;
    if (!(square > 0.0)) return 0.0;
    return std::sqrt(square);
}

namespace {

// Whole percent, truncated; a value that is not a number counts as 0.
int truncate_percent(double value) {
    if (std::isnan(value)) return 0;
    if (value > 1e9) return 1000000000;
    if (value < -1e9) return -1000000000;
    return static_cast<int>(value);
}

void emit(ResTextSink sink, void* context, const char* text) {
    if (sink) sink(context, text);
}

}  // namespace

void res_show_probability(const char* margin_text, double margin, double mean_difference,
                          double deviation, const ResRunQuality& run, ResTextSink sink,
                          void* context) {
    char line[256];
    std::snprintf(line, sizeof line, "\nProbability for time difference > %s ns = ", margin_text);
    emit(sink, context, line);

    // The 0.01 ns keeps the quotient defined for transitions without random delay; a
    // deviation that would still leave no spread decides the answer outright.
    double numerator = mean_difference - margin;
    double denominator = deviation + 0.01;
    float phi;
    if (denominator > 0.0) {
        phi = prob_normal_cdf(numerator / denominator);
    } else {
        phi = numerator > 0.0 ? 1.0f : 0.0f;
    }
    int p = truncate_percent(phi * 100.0);
    std::snprintf(line, sizeof line, "%d %% ,< %s ns = %d %%\n", p, margin_text, 100 - p);
    emit(sink, context, line);

    emit(sink, context, "With probability = ");
    std::snprintf(line, sizeof line, "%d %%  is ",
                  truncate_percent(std::fabs(2.0 * run.quality_percent - 100.0)));
    emit(sink, context, line);
    double half_width = std::fabs(deviation * run.quantile);
    std::snprintf(line, sizeof line, "%-1.1f ns < time difference < ", mean_difference - half_width);
    emit(sink, context, line);
    std::snprintf(line, sizeof line, "%-1.1f ns\n", mean_difference + half_width);
    emit(sink, context, line);
}
