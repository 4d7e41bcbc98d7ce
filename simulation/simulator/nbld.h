// The network builder: reads the network file (<design>.xr, written by the network
// compiler, docs/simulator-parameter-layout.md section 10) and builds the network of
// elements through the model factory, links their pins, gives the ICs their component
// types from the design library, lets the models read their parameters, creates the
// stimuli element, and gives supply nets and open inputs their levels and every
// connection its driver type and load.
//
// Every number of the file is checked before it is used: a bad one stops the program
// through the error procedure with "TVK606  Bad XR file %s. " and what is wrong where
// (which element, connection or section), and no element is left half-built.
#pragma once

#include <cstdint>

#include "simulation/common/xr_codec.h"

struct Process;

// Reads the network file of the run's design (sim_set_design) into xr and takes its head:
// the network stamp from the first line, the element count after "%NETWORK DEFINITION",
// and makes the element table. Fatal "<design>.xr could not be found", "Incomplete XR file.
// Can't find NETWORK DEFINITION", TVK606 for a count that is not 0 .. 8388606 (element
// numbers fit 23 bits of the packed words).
void nbld_open_network(XrParsed* xr);

// Builds the network from the network file that nbld_open_network read, writing
// "Building network" and " (OK)\n" to the console; creates the scheduler with the control
// process first. Opens the design library files (the parameter file stays open for the
// models), closes the pin file when done with it and empties xr.
void nbld_build_network(XrParsed* xr, void (*control_actions)(Process*));

// Marks every element of the run's network (the stimuli element too) with whether it lies
// outside every loop of links: transitions travel from an element's outputs to the pins
// linked to them, so an element outside loops never finds a transition of its own among
// the causes of its transitions. Called by nbld_build_network once everything is linked.
void nbld_find_loops();

// For models reading their model parameters: the next number of the network file, which
// must be an IC of the network of the type of the entry being read that was not named in
// a model entry before. Fatal TVK606 otherwise.
int32_t nbld_read_ic_number();

// Stops the program through the error procedure with "TVK606  Bad XR file <design>.xr. "
// and the detail: for models that find the network unfit for them.
[[noreturn]] void nbld_refuse(const char* format, ...) __attribute__((format(printf, 1, 2)));
