// The rule for names that become file names of the simulation programs: design names of
// the simulation control and stimuli names of the stimuli editor.
#pragma once

// Longest design or stimuli name.
constexpr int SIM_NAME_MAX = 46;

// True for 1 to 46 characters of [A-Za-z0-9_-] whose first is not '-'. Such a name is safe
// as a file name in the working directory and as an argument on a command line.
bool sim_valid_design_name(const char* name);
