// Timing checks and pin services shared by the buffer and bit-slice models: the checks of
// the type's constraints under the title each kind of check reports with, and the warning
// whose text a model writes itself (with the time and the pin on its own line). Outputs are
// driven with periph_drive (peripheral.h).
#pragma once

#include <cstdint>

struct Element;

// tim_check_timing under the title of the kind of check; 1 when a violation was reported.
int mc_setup(Element* e, int pin, int against);      // pin's set-up before `against`
int mc_hold(Element* e, int against, int pin);       // pin's hold after `against`
int mc_width(Element* e, int pin);                   // the pulse that ended at pin's newest
int mc_recovery(Element* e, int pin, int against);   // pin's recovery before `against`

// Counts a warning and, when warnings are on and the run proper has begun, writes
// `head` (a printf format of one double, given the time since the start) followed by
// " IC=%s pin= %s\n" with the instance and the pin being evaluated.
void mc_timed_warning(Element* e, const char* head);

// Gives a group's value to the IC whose entry is read and to the other count - 1 ICs of
// the entry (mg_next_ic), setting the race-check flag of each.
void mc_share(Element* e, int count, void (*take)(Element* ic, int32_t value), int32_t value);

// The level of an input (Z read as X); the newest level of an output (Z kept, X when none).
int mc_in(Element* e, int pin);
int mc_out(Element* e, int pin);
