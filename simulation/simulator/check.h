// Timing checks of an IC's inputs (set-up, hold, pulse widths) against the constraint
// table of its type, each violation reported with the probability that it occurs.
#pragma once

struct Element;

// Timing check of input pins a and b against the type's constraint table (constraint word:
// kind bits 0-1, required level of b bits 2-4 and of a bits 5-7 (2 and above: any), limit
// pair 1..timing values bits 8-14, -b bits 15-22, -a bits 23-31). The interval runs from
// pin a's newest transition (the one before it when a = b) to pin b's newest. A constraint
// is reported when the probability that it is violated is greater than 1 - the confidence
// probability, that is when it is not met with the chosen confidence; the first such entry
// is reported and counted as an error. 1 when a violation was reported. Only with race
// calculations on and after settling.
int tim_check_timing(Element* e, int pin_a, int pin_b, const char* title);
