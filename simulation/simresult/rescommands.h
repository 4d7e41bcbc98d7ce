// The commands of the result analysis's menu: the handler of each command code. Commands
// not built yet answer "<label>: not available yet.".
#pragma once

#include <cstdint>

#include "simulation/simresult/resmenu.h"

// The handler of a command code (titles open their list; QUIT ends the analysis).
ResHandler res_command_handler(int code);

// The handlers.
void res_quit();                 // 1: ends the analysis (resmain.h)
void res_trace_event();          // 103: the event trace of transitions
void res_not_available();        // the commands still to come

// Prints the event trace of the transition in a record of the loaded result
// (`res_event_trace`). False (nothing printed) when no result is loaded or the record is
// no transition record of it.
bool res_event_trace(int32_t record);

// Leaves a pick for the command loop to dispatch next: a command that reads picks ends on a
// pick in the command strip and hands it on this way.
void res_pass_pick(double x, double y);
// Takes the pick left by res_pass_pick; false when there is none.
bool res_take_pick(double* x, double* y);
