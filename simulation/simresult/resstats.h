// The statistics of a loaded result: which connections the run initialised, and the text
// of the statistics screen.
#pragma once

#include <cstdint>
#include <string>

#include "simulation/simresult/resnet.h"
#include "simulation/simresult/resrun.h"

// Reads the transition records of the run and marks every signal that the run never
// initialised with RES_NOT_INITIALISED, by the simulator's rule for its statistics file (a
// transition has taken place at the connection's first receiver, or at its own pin 1 when
// it has none) as the records show it: a record of the signal's own element at its output
// pin 1; or, in a run without connection delay, a record of the one driver of a signal with
// the single-driver flag whose model is not a CMOS one (such a net hands its driver's
// transition to the receivers and writes none of its own). Returns the number of signals
// left uninitialised.
int32_t resstats_mark_initialised(ResultFile& f, const ResultRun& run, ResultNetwork& net);

// The statistics screen's text, up to the question that ends it: the three header texts,
// span and quality factor, component and connection counts, the connections not
// initialised with their names (they wrap where their own running length, starting at 1,
// would pass 80), transitions, transitions to X and error messages.
std::string resstats_text(const ResultRun& run, const ResultNetwork& net);
