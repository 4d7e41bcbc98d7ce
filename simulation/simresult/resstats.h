// The statistics of a loaded result: which connections the run initialised, and the text
// of the statistics screen.
#pragma once

#include <cstdint>
#include <string>

#include "simulation/simresult/resnet.h"
#include "simulation/simresult/resrun.h"

// Reads the transition records of the run and marks every signal that no transition
// reached with RES_NOT_INITIALISED: a signal is initialised once a record of its own
// element, or of a driver on it (a component output or a stimuli output), was written.
// Returns the number of signals left uninitialised.
int32_t resstats_mark_initialised(ResultFile& f, const ResultRun& run, ResultNetwork& net);

// The statistics screen's text, up to the question that ends it: the three header texts,
// span and quality factor, component and connection counts, the connections not
// initialised with their names (a line never passes 80 columns), transitions, transitions
// to X and error messages.
std::string resstats_text(const ResultRun& run, const ResultNetwork& net);
