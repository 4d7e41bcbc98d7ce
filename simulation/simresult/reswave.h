// Loading the transitions of the testpoints for a time window from the result file, and the
// index that lets a later loading start close to the window instead of at the first record.
//
// The records are read in file order from the first transition record. Record times are
// absolute; the run's start time is subtracted from each. A record feeds every testpoint
// bit whose watch (resnet_watch) names the record's element and output pin:
// - records before the window's start only set the values at the start;
// - records from the start up to the stop are appended as transitions (a signal's transition
//   unless the last one appended has the same time and new value; a bus's unless the last
//   has the same time and text);
// - reading ends once RES_LOOK_AHEAD records in a row lie after the stop. The simulator
//   writes records nearly in time order: a record written a little after later ones (a
//   connection's own record after its driver's next) is still found, and goes into its
//   testpoint's transitions in time order.
// Before its first record a testpoint bit has the value N.
//
// The index keeps, every so many records, the values of every watched (element, pin) after
// the records before that point and the latest time among them. A loading starts at the last
// index point whose records all lie before the window's start. The index grows as far as
// loadings read; it holds at most RES_INDEX_POINTS points (when it fills, every other point
// goes and the distance doubles), so its memory does not grow with the size of the result.
// It is dropped when the set of watches changes.
#pragma once

#include <cstdint>
#include <vector>

#include "simulation/common/result_file.h"
#include "simulation/simresult/resdisplay.h"
#include "simulation/simresult/resrun.h"

constexpr int32_t RES_LOOK_AHEAD = 1024;
constexpr int32_t RES_INDEX_POINTS = 512;
constexpr int32_t RES_INDEX_FIRST_DISTANCE = 4096;

struct ResIndex {
    std::vector<ResWatch> keys;          // the watches, ordered by element and pin
    int32_t distance = RES_INDEX_FIRST_DISTANCE;
    std::vector<int32_t> record;         // [i]: the record that follows point i
    std::vector<double> latest;          // [i]: the latest time of the records before it
    std::vector<uint8_t> values;         // [i * keys + k]: the value of key k there
    int64_t records_read = 0;            // records read by loadings (for tests and benchmarks)
};

ResIndex& res_index();
// Drops the index (a new result, or tests).
void resindex_reset(ResIndex& x);

// Loads the transitions of window[0] .. window[1] into every testpoint of d (their old
// transitions are freed first) and sets each testpoint's value at the window's start; the
// window becomes d's loaded range. False when memory ran out (what was loaded stays).
bool reswave_load(ResultFile& f, const ResultRun& run, ResDisplay& d, const double window[2], ResIndex& x);

// The value a signal testpoint has just before a time inside the loaded window: its value
// at the window's start changed by its transitions before that time.
uint8_t reswave_value_before(const ResTestpoint& t, double time);
// A bus's value text just before a time inside the loaded window.
std::string reswave_text_before(const ResTestpoint& t, double time);
