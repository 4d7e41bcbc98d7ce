// Saving and loading stimuli: the commands "Load", "Save current" and "Save all".
//
// A save writes "<name>.gsd", "<name>.et" and "<name>.sif" in this order, each to a new file
// beside the old one; only when all three are written are they renamed over the old files,
// so a failed or refused save leaves the old files as they were.
#pragma once

#include <string>

struct Stimuli;

// Saves a stimuli: names it first when it has no name of the user's (asking
// "\n%s: Stimuli name = "), asks before superseding a "<name>.gsd" that this buffer was not
// loaded from or saved to, and writes the three files. The stimuli is marked as saved (not
// modified, named) only when all three were written. 1 on success, 0 when cancelled,
// refused or failed (the reason shown in the dialogue window).
int se_save_stimuli(Stimuli* stimuli);

// Writes "<name>.et" and "<name>.sif" alone. 1 on success, 0 on failure.
int se_write_simulation_files(Stimuli* stimuli);

// The commands.
void se_load_stimuli();
void se_save_current_stimuli();
void se_save_all_stimuli();

// True when saving a stimuli would replace a "<name>.gsd" that it was not loaded from or
// saved to, so that the user is asked first.
bool se_supersede_needed(const Stimuli* stimuli);

// True for a name that a stimuli may take: the rule of design names (1 to 46 of
// [A-Za-z0-9_-], not beginning with '-').
bool se_valid_stimuli_name(const char* name);
// se_valid_stimuli_name, and otherwise "\nIllegal stimuli name: %s" with the bell.
bool se_check_stimuli_name(const std::string& name);
