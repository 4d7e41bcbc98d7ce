// The STIMGEN element: playback of a stimuli description file (<design>.ed) record by
// record, turning its records into scheduled transitions of the element's outputs.
//
// The file is text, one record per line (lines longer than 66 characters are cut there).
// Record 1 is the stamp; playback starts at record 2. Each record holds one command: its
// first character selects it, its operands follow, separated by blanks:
//   ':'           ends a time step: waits one unit of the frame's time scale
//   'O' l p ...   drives outputs p (a range "p-q") to level l (0, 1, 2 = X, 3 = Z)
//   'T' t, '+' t  waits t times the frame's time scale, or t unscaled
//   'A' a b c s   plays records a .. b, c times, with time scale s (0: the enclosing one)
//   'B' n         jumps n - 1 records forward
//   'L'           the frame ends after its current pass
//   'P'           forgets the input that woke the process
//   'I' cond      plays the next record only when the condition holds
//   'U' cond      waits until the condition holds
//   'E' n         takes the results of condition n off the list; a false one ends the step
//   'S' ic,a b    calls the stimuli_set operation of the IC named ic with a and b
//   'M', 'W'      the rest of the frame goes on in a new process ('W': one that plays it
//                 each time an input changes); this process leaves the frame's pass
// Any other first character ends the step (the playback skips to the step's ':').
// A condition is its number n, one separating character, then groups of tests: "l:" sets
// the level l for the input numbers that follow, separated by commas, "p-q" a range of
// inputs; "O" starts an alternative group; ";" ends it; blanks are skipped everywhere,
// e.g. "7: 1:2,4-5, 0:3 O 1:1;".
#pragma once

#include <string>

struct Element;

// Reads and checks the whole description file. False after writing "\nCan't open/read
// from file: ", the name and "\n" to the console (with the record and the fault when the
// file opened); the stimuli error flag is then set.
bool stimgen_load_description(const char* name);
// The stamp (record 1, trailing blanks removed) of the loaded description.
const std::string& stimgen_stamp();

// The constructor of the model factory (number and pin counts of sim_run()).
Element* stim_new_stimgen_element();
// read_model_parameters of STIMGEN: reads the start delay, the default time scale, an
// unused real and one deviation per output from the stimuli connection file, then its
// "%STIMULI CONNECTIONS" (fatal TVK613 when missing, TVK624 when its counts differ from
// the element's), links each listed pin to the connection of its signal name (TVK625,
// TVK627), and checks the description's outputs, inputs and records against the element
// (fatal "\nTVK629  Error in stimuli file %s.\n" naming the .ed file).
void stimgen_read_parameters(Element* e, int count);
// evaluate of STIMGEN: the first call drives every output to 0 when the start delay is
// positive and starts the playback after the start delay; later calls (an input changed)
// wake the processes that wait on the inputs.
void stimgen_evaluate(Element* e);

// Frees the description, the processes and the element's state (used by the reset).
void stimgen_reset();
