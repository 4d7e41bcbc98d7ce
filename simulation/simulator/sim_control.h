// Run control of the simulator: the parameter block of the run, the output files, the
// control process that drives a run through its phases (initial evaluation, settling, the
// run proper, the end), and the end of a run with its halt, checkpoint and restart handling.
//
// The control process is the scheduler's first process. Its state byte says where it goes
// on: 0 initial evaluation of every IC (last IC first) and the result header of status 0;
// 1 settling, holding 50.0 at a time while a signal transition is pending, at most until
// 0.05 x total time + 10000.0 (a network still switching then gets a warning in the message
// file); after a hold of 500.0, 2 the run proper: the start time is taken, the header of
// status 1 written and the stimuli started, then a hold of the total time; 3 the progress
// line, then a hold of 0.0 so that everything due at the stop time runs first; 4 the end.
#pragma once

#include <cstdint>

#include "simulation/common/result_codec.h"

struct Process;

// Halt codes of a run. Nothing in this system requests a pause or a stop; the end of a run
// handles them as the batch queue of the original machine asked for them.
enum SimHalt : int32_t {
    SIM_HALT_NONE = 0,
    SIM_HALT_PAUSE = 1,       // rest until the halt file goes away or says "STOP"
    SIM_HALT_RESUMING = 2,    // a pause ended: the run goes on for the rest of its time
    SIM_HALT_STOP = 3,        // stop now and delete the halt file
};

// Reads the parameter block <design>.sys (for a resumed run the file named by a line of
// the console instead), checks it, sets the run's parameters and their derived values and
// the checkpoint name, and deletes the file. Fatal "TVK602  <file> could not be found"
// when it cannot be read and "TVK630  Bad parameter block <file>: <what>" when it is not a
// sound block (simulation/common/sysblock.h); a refused file is kept.
void sim_read_system_parameters();

// Prepares the output of a run: the root transition record and the free rings, the message
// file <design>.mes (created on the first message), the parameter block, the statistics
// file <design>.sta and the result file <design>.sir in the form given with its blank
// header records. Fatal as sim_read_system_parameters, sim_statistics_create and
// sim_result_create are.
void sim_open_output_files(ResForm form);

// The actions procedure of the control process (sqs_init gives it to the scheduler).
void sim_control_actions(Process* p);

// Ends the run at once: the progress line and the end of state 4. The run's end hook, for
// the limit of transitions to X and for stimuli that end the run. It returns only when a
// restart lets the run go on.
void sim_end_run();

// The checkpoint dump of a run: this system keeps no checkpoints, so it writes nothing and
// returns -1, which the end of the run reports as "Dump failure, RESTART not possible.".
int sim_dump(const char* name, int mode);

// The run's halt code; the end of the run obeys it (tests set it, nothing else does).
SimHalt sim_halt_code();
void sim_set_halt_code(SimHalt code);
// The checkpoint name of the parameter block ("" when none).
const char* sim_checkpoint_name();

// Clears the run control's state (for tests).
void sim_control_reset_for_tests();
