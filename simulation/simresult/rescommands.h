// The commands of the result analysis's menu: the handler of each command code, and the
// hand-over of the pick that ends a command.
#pragma once

#include <cstdint>

#include "simulation/simresult/resmenu.h"

// The handler of a command code (titles open their list; QUIT ends the analysis); null for a
// code the menu does not have.
ResHandler res_command_handler(int code);

// QUIT (1): ends the analysis (resmain.h).
void res_quit();

// Prints the event trace of the transition in a record of the loaded result
// (`res_event_trace`). False (nothing printed) when no result is loaded or the record is
// no transition record of it.
bool res_event_trace(int32_t record);

// Leaves a pick for the command loop to dispatch next: a command that reads picks ends on a
// pick in the command strip and hands it on this way.
void res_pass_pick(double x, double y);
// Takes the pick left by res_pass_pick; false when there is none.
bool res_take_pick(double* x, double* y);
