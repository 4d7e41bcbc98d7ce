// The simulator program: `simulator <design> [YES|NO]`.
//
// It shows its banner (the program of key "B" in "%PROGRAMS", default "TALVEK", and the
// version "2.0"), takes the design from argument 1 or the prompt "Design name: " and the
// result form from argument 2 or the prompt "ASCII queue file (y): " (the binary form when
// the answer begins with 'n' or 'N', else the text form), opens the network file, prepares
// the output files, builds the network and runs the scheduler until the run ends.
#pragma once

// The program's entry. Never returns: the run ends through the end of the run control
// (exit code 0, or 2 after a stimuli error) or through the error procedure (exit code 1).
// The device models must be installed in the model factory first (sim_models_install).
[[noreturn]] void sim_main(int argc, char** argv);

// The result form that an answer to "ASCII queue file (y): " (or argument 2) chooses: the
// binary form for an answer beginning with 'n' or 'N', the text form for any other.
bool sim_text_form_answer(const char* answer);
