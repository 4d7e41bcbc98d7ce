// The INPUT / OUTPUT commands that exchange files with the other programs of the suite: back
// annotation from the layout editor, page dumps for the laser plotter and the testpoint file
// of the result analysis (docs/design-library.md, "Back annotation, dumps and testpoints").
#pragma once

#include <string>
#include <vector>

#include "schematic/kernel/sdb.h"
#include "schematic/library/backanno.h"

// ---- Back annotation ------------------------------------------------------------------------

// Back annotation (1104): asks for "<design>.irp" (or another name), applies its renames and
// swaps to the components of the root level and adds the file to the files read, which the
// next save offers to delete.
void net_back_annotate();

// What applying the changes of a file did, for the caller's report and for tests.
struct NetBackAnnotation {
    int renamed = 0;
    int swapped = 0;          // pin pairs whose signals were exchanged
    int skipped = 0;          // changes or pairs passed over with a message
    std::vector<std::string> duplicated;   // identities more than one component has at the end
};
// Applies the changes of a parsed file in order (the command's reading, without the file
// question): TVK039, TVK040, TVK042 and TVK043 and the messages of refused names are reported
// and their change or pair skipped; a component missing or refused skips every pair of its
// record. Renames are made as they come, also onto an identity another component has (the
// layout editor exchanges two identities through such a temporary duplicate); the identities
// still given to more than one component at the end are reported once each. `file` names the
// file in messages.
NetBackAnnotation net_apply_back_annotation(const std::vector<IrpChange>& changes, const std::string& file);

// Every pin instance of the component (over all its placements) whose pin definition's first
// text is the name: a new ReferenceCell list of PinInstance, or null when none has the name.
RingNode* net_find_named_pins(Component* component, const std::string& name);
// Gives the component the identity (refused names are reported and change nothing), moves it
// to the end of the root level's components and redraws its parts on the page shown (the
// segments of parts on other pages are deleted). True when renamed.
bool net_rename_component(Component* component, const std::string& identity);
// Exchanges the signals of two pin sets: the first pins go to the signal of the last of the
// second, the second pins to the signal of the last of the first. Bus breakouts at the pins
// follow them, and a bus that listed a pin lists its replacement instead. The signals concerned
// join `affected` (ReferenceCell -> Signal, each once). Both pin lists are freed.
void net_swap_pin_signals(RingNode*& first, RingNode*& second, RingNode* affected);
// Brings the signals of the list up to date after swaps: in AUTOMATIC routing their
// connections are unrouted and routed again; otherwise they are highlighted for the user to
// route. The list is emptied.
void net_finish_swaps(RingNode* affected);

// ---- Page dumps -------------------------------------------------------------------------------

// Dump current page (1101) and Dump all pages (1106).
void net_dump_page();
void net_dump_all_pages();

// The picture viewport of a page window w wide and h high: x and y extents. False, with nothing
// set, for a window without width or height.
bool net_dump_viewport(double w, double h, double* x, double* y);
// The "GKSM 500" sheet record of a dump: format name, its two numbers (the paper width and
// height in millimetres), the viewport extents.
std::string net_sheet_record(const std::string& format, int width_mm, int height_mm, double x, double y);
// The dump file of each page of the list, in order: "p<name>.mf" lower-cased, with '/', '\' and
// ':' made '_' so that it stays a file of the working directory, and a name that an earlier
// page took already (the case of letters ignored) followed by "~<n>", the first n free.
std::vector<std::string> net_dump_file_names(const std::vector<std::string>& page_names);
// True when a page-numbered text shows in a dump: its number n is not negative and its string
// has a character at position n.
bool net_dump_shows_numbered_text(int number, const std::string& string);
// Dumps a page into a picture file (the page is the current page and set up), showing
// "\nProducing: <name>" once the file is made: 1, or 0 when the file cannot be opened, -1
// when the page window has no extent, -2 when a record of the picture could not be written.
int net_write_dump(const char* name, bool heading);

// ---- Testpoints -------------------------------------------------------------------------------

// Testpoints (1103): signals picked on the page, written to "<design>.ntp".
void net_write_testpoints();
// The testpoint file of the signals in their order: "TESTPOINTS", then "0 <name>" per net and
// "<members - 1> <bus>" with the member names from the highest bit down per bus that has
// members; bus members and buses without members write nothing.
std::string net_testpoint_text(const std::vector<Signal*>& signals);
