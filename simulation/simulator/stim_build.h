// The stimuli of a run as the network builder creates them: the stimuli connection file
// read first, the stimuli input chosen by the model it names, and the stimuli element.
//
// The builder calls stim_build once the ICs and connections are built and linked, before
// the open inputs get their initial levels and before the driver types and loads are
// worked out (the stimuli's pins count there). Its model factory maps the model names
// "STIMULI" and "STIMGEN" to stim_new_stimuli_element and stim_new_stimgen_element.
#pragma once

struct Element;

// Opens "<design>.et" (fatal "\nTVK629  Error in stimuli file %s.\n" when it cannot be
// opened), keeps its first line as the run's stimuli stamp, finds "%STIMULI DATA" (fatal
// "\nTVK610 <design>.et incomplete. Missing: STIMULI DATA") and reads the model name, the
// instance name and the input and output counts. The model chooses the input: STIMULI
// loads "<design>.sif" (stim_load_program), STIMGEN reads "<design>.ed"; fatal "\nTVK605
// can't open %s" when that file does not exist, TVK629 naming it when it is refused, and
// "TVK607 No model for: %s" for another model. Then the stimuli element is created as
// element count + 1 with the instance name as both its names, entered in the element
// table, and its read_model_parameters reads on from the .et (which is closed after).
// Returns the element.
Element* stim_build(const char* design);

// Frees every part of the stimuli: the program, the description, the processes and the
// elements' own state (used by sim_reset_for_tests).
void stim_reset_for_tests();
