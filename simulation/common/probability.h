// Probabilities of time differences between two transitions of a simulation result.
//
// A transition's cause chain is read back from the result file through the back
// references of its records; transitions that share causes are correlated, and the
// deviation of their difference takes that into account.
#pragma once

#include <cstdint>

#include "base/ring.h"
#include "simulation/common/queue_record.h"

// Reads result records by number. The result-file module supplies it.
struct ResRecordReader {
    void* context;
    // Fills *out with record number `record`; 1 on success, 0 when it cannot be read.
    int (*read)(void* context, int32_t record, QueueRecord* out);
};

// One record of a cause chain that carries a random delay.
struct CauseEntry : RingNode {
    int32_t source;           // source word of the record: who produced the delay
    int32_t key;              // record number - 1
    float variance;           // accumulated variance of the transition time there
    float deviation;          // standard deviation of that record's own delay
};

// The cause chain of the transition in `record`: a ring (head from ring_new) whose first
// entry is the transition itself and whose last is its earliest cause. Only records with
// a delay deviation greater than 0 give an entry. The walk follows the back references
// while they point to earlier records (a reference to the same or a later record, as in a
// damaged file, ends it). Null when memory is exhausted.
RingNode* res_cause_chain(const ResRecordReader& reader, int32_t record);
// Frees a chain and its head; null is ignored.
void res_free_cause_chain(RingNode* chain);

// Standard deviation of the difference of the two chains' transition times. Empty chains
// count as variance 0.
double res_difference_deviation(RingNode* first, RingNode* second);

// Values of the loaded run that the probability lines need.
struct ResRunQuality {
    double quality_percent;   // quality factor of the run, percent
    double quantile;          // its normal quantile
};

// Receives the printed text.
using ResTextSink = void (*)(void* context, const char* text);

// Prints the probabilities that the time difference exceeds the margin, for the mean
// difference (absolute, ns) and its deviation, and the quality interval of the difference.
void res_show_probability(const char* margin_text, double margin, double mean_difference,
                          double deviation, const ResRunQuality& run, ResTextSink sink,
                          void* context);
