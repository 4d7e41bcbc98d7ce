// The event trace: a transition of the result and the chain of transitions that caused
// it, one line each, read back through the records' back references.
#pragma once

#include <cstdint>
#include <string>

#include "simulation/simresult/resnet.h"
#include "simulation/simresult/resrun.h"

// The text of a value of a result record: "0", "1", "X", "Z", "N" for 0 to 4, "0" for any
// other value.
const char* restrace_value(int value);

// The trace of the transition in record (a transition record of the run): the first line
// begins "\n      The ", the others "caused by "; each gives the old and new value, the
// place ("at <label> pin <pin name>", or "from stimuli"), the signal on that pin (" signal
// <name>" or " (unconnected)"), blanks up to the time column and " Time: <mean> ns" (ns from
// the run's start: the record's time minus the start time). The
// records of signal elements are followed but not shown. The chain ends at a record
// without a back reference, one whose reference does not point to an earlier transition
// record, or one that cannot be read. Empty when record is no transition record of the run.
std::string restrace_text(ResultFile& f, const ResultRun& run, const ResultNetwork& net, int32_t record);

// Prints the event trace of the transition in a record of the loaded result
// (`res_event_trace`). False (nothing printed) when no result is loaded or the record is
// no transition record of it.
bool res_event_trace(int32_t record);
