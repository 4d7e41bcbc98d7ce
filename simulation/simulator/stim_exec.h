// Execution of stimuli programs: the stimuli processes, the executors of the statement
// codes, the driving of the stimuli element's outputs and the run-time errors.
//
// A stimuli process runs a statement list: it keeps a stack of frames (the list being run,
// the statement in it and that statement's state), so that a statement that holds or
// waits is entered again where it stopped when the process runs again. A statement marked
// to be released is freed once it has run. A run-time error is written to the console
// ("\nError at line: %d", the statement printed from its tokens, the message) and ends the
// run at once with the stimuli status SIM_STIMULI_FAILED and the run's end hook.
#pragma once

#include <cstdint>

struct Element;
struct StimStatement;

// Process kinds of the stimuli elements.
enum : uint8_t { PROCESS_STIMULI = 2, PROCESS_PLAYBACK = 3 };

// Drives a stimuli output: pending transitions of the output not earlier than now + delay
// are cancelled; when the output's level (X without a transition) then differs from level,
// a transition after delay with the variance and delay deviation is scheduled, without
// correlation.
void stim_drive_output(Element* e, int pin, int level, double delay, double variance,
                       double deviation);
// The variance of the newest transition at an input pin (0 for none or pin 0).
double stim_pin_variance(Element* e, int pin);

// Starts the procedure STIMULI of the loaded program for the stimuli element: its body
// statements, except those that hold a procedure, are marked to be released after they
// have run (a released statement goes once no process is at it any more), and a stimuli
// process whose list holds one call of it is scheduled now. Fatal "Cannot find stimuli procedure
// STIMULI" when the program has none.
void stim_start(Element* e);
// Schedules now every stimuli process that waits on a condition, with the input pin as
// its waking pin.
void stim_wake_waiting(int pin);

// Ends the run after a stimuli error: the status, the line and the time go to the run
// state and the run's end hook is called.
void stim_fail_run(int line);

// Frees the processes (used by the reset).
void stim_exec_reset();
