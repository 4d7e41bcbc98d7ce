// Choosing the testpoints of the timing diagram: Insert signal (201), Insert bus (202),
// Delete signal (203), Swap signal (205), and the definition of testpoints from typed names
// that Insert signal and the testpoint files use.
#pragma once

#include <string>

#include "simulation/simresult/resdisplay.h"

// How the entries that cannot be added are treated.
enum ResTestpointReport : int {
    RES_TP_QUIET = 0,     // passed over without a message (the defaults file, the design's file)
    RES_TP_REPORT = 1,    // reported: "%s is already a testpoint", "%s already a testpoint" (a
                          // bus), "%s not found" (Read testpoint)
};

// A message of the testpoint definition, on a line of its own with the bell (without it for
// the one-bit message); nothing when report is RES_TP_QUIET.
void resselect_say(ResTestpointReport report, const std::string& text, bool bell = true);

// The names of an answer to "Signal name(s):": upper-cased, a last ',' made ';' and a ';'
// appended unless it ends with one. Names are taken in turn up to the next ',', ';' or '?',
// blanks left out; the ';' ends the answer.
struct ResNames {
    std::string text;
    size_t at = 0;
    bool ended = false;
};
ResNames resnames_of(const std::string& answer);
// The next name and the character that ended it; false once the ';' has been passed.
bool resnames_next(ResNames& n, std::string* name, char* end);

// Defines testpoints from a name, in front of place (null: at the end of the list). The
// forms, tried in order: "*" (every testpoint defined by a signal name goes, then every
// driven signal but VCC and GND is appended); a name ending in "(*" digits ")" (the counted
// form with the '*' read as '0'); the name of a signal; a range "PREFIX a:b" or with an
// opening and closing character "D(a:b)" (also '-'), bit a the highest; the counted form
// "NAME(n)" whose n bits, highest first, are the next names of more; "LABEL.PIN", a
// component's output. A bus is 1 to the network's signal count bits wide. 1 when a
// testpoint was added, else 0 (the message is given unless report is RES_TP_QUIET).
int resselect_define(ResDisplay& d, const ResultNetwork& net, const std::string& name, ResTestpoint* place,
                     ResNames* more, ResTestpointReport report);
// The same on the loaded result's network and display, reporting (`res_define_testpoints`).
int res_define_testpoints(const std::string& name, ResTestpoint* place);

// The menu handlers.
void res_insert_signal();
void res_insert_bus();
void res_delete_signal();
void res_swap_signal();
