// Fault coverage (402): the share of the design's connections that the run made visible, as
// it grew over the simulated time.
//
// A clean transition (0 to 1 or Z, 1 or Z to 0) makes its connection visible, and so do the
// connections of the transitions that caused it, found through the records' back references.
// The walk follows a reference only to an earlier record at or after the first transition
// record, and never walks a record twice (a mark per record), so a whole result is read once
// in order and every record is walked at most once. The causes are found in a window of the
// records read last; older ones are read from the file.
//
// The share counts every connection except the supply nets named VCC and GND, which never
// change (the "*" form of the signal names leaves them out too).
#pragma once

#include <cstdint>
#include <vector>

#include "simulation/common/result_file.h"
#include "simulation/simresult/resnet.h"
#include "simulation/simresult/resrun.h"

struct ResCoveragePoint {
    double time;       // ns from the run's start
    double percent;
};

struct ResCoverage {
    int32_t total = 0;                     // connections counted
    int32_t visible = 0;                   // of those, made visible
    std::vector<ResCoveragePoint> curve;   // one point per record that raised the share
    std::vector<int32_t> invisible;        // the counted signal elements left invisible
};

// Whether a signal counts for the coverage (every one but VCC and GND).
bool rescover_counted(const ResSignal& s);
// Reads the result's records in order and works out the coverage.
ResCoverage rescover_compute(ResultFile& f, const ResultRun& run, const ResultNetwork& net);
// The coverage in whole percent (100 when no connection counts).
double rescover_percent(int32_t visible, int32_t total);

// The menu handler: the coverage screen, the list of invisible connections when asked for,
// then the timing diagram again.
void res_fault_coverage();
