// The STIMULI element: the extra element that runs the loaded stimuli program and drives
// the network's stimuli signals from its outputs.
//
// Its pins are the program's signals: a signal declaration's output number p > 0 names
// the output that drives it, p < 0 the input -p at which the program watches it. Its
// outputs are dominant drivers (pin kind 3), so they take no part in the driver-type
// agreement of a net.
#pragma once

struct Element;

// The constructor of the model factory: an element of the values being built (number and
// pin counts of sim_run()) with the STIMULI operations. Fatal when memory is exhausted.
Element* stim_new_stimuli_element();

// read_model_parameters of STIMULI: links each signal of the loaded program to the network
// connection of its name, taking a free driver pin of it for an output and a free receiver
// pin for an input. Fatal "TVK625  Can not connect stimuli to: %s" when the connection has
// no free pin, or the signal's pin number is 0, outside the element's pins or used by an
// earlier signal; fatal "TVK627  Stimuli signal(s) not found in network" when fewer
// signals were linked than the element has outputs.
void stim_connect_signals(Element* e, int count);
// evaluate of STIMULI: its first call (from the run control, no current pin) starts the
// procedure STIMULI; a call for an input transition stores the arriving level in the
// value of the signal watched there and wakes the processes that wait on a condition.
void stim_evaluate_stimuli(Element* e);

// Frees the element's own state (used by the reset).
void stim_element_reset();
