// Commands that change what copper and texts carry without reshaping them: highlighting a net
// and erasing its wrong tracks, renaming nets, voltages, track widths, fixing links of the rats
// nest, the routing area, ground-plane hatching, blocking-area and plane erasing, sockets, FIND,
// and the single silk-screen edits.
//
// Every handler reads its code and prompt from the current menu item and repeats until a pick
// in the menu area, which it hands back to the command loop.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 1 when the element at record is a track off the silk screen; a silk-screen line gets "\nSorry,
// not a track. It's a line in silk screen layer" and 0, as does any other element (silently).
int pcmd_copper_track(int32_t record);

// ---- Highlight, Auto erase, Rename and Assign voltage (pnet.cpp) -------------------------------

// One pad of a board element: the element's record and the pad's number in that element (a
// pad-group member's own numbering, as the drawing asks).
using PcmdPadRef = std::pair<int32_t, int32_t>;

// The board pads that the schematic puts on the net of label (compared as supply aliases): the
// pins of the signals of that name and the power pins of that supply, of every part placed on
// the board, whose pin text names a pad the element has (a pin beyond the pad count is passed
// over). Empty without a netlist.
std::vector<PcmdPadRef> pcmd_net_pads(const std::string& label);

// Takes the highlighted net off the screen: the marker list's elements and the traced pads.
void pcmd_clear_highlight();
// Highlights the net of label after clearing the previous one: every copper track and ground
// plane carrying the label goes into the marker list drawn in the highlight colour, and the
// label's pads (pcmd_net_pads) draw highlighted through the traced-net hook. Returns the number
// of tracks and planes marked; an empty label clears and marks nothing.
int32_t pcmd_highlight_label(const std::string& label);
// The label traced now ("" when none).
const std::string& pcmd_traced_label();

// CONNECTION "Highlight" (329): a pick on a component or flat-pack pad takes the pad's schematic
// net, a pick on a copper track its label, a key asks "\nNetwork name = "; "\nNetwork label: %s"
// is shown and the net highlighted.
void pcmd_highlight_net();
// 1 when the label names a net of the schematic: a signal (not a bus) or a power-pin supply, as
// supply aliases. Without a netlist 0.
int pcmd_label_in_schematic(const std::string& label);
// CONNECTION "Auto erase" (341): with nothing highlighted, every copper track whose label names no
// schematic net is highlighted ("\nNo connections to erase." when none); then each picked track
// of the highlight is erased as CONNECTION Erase-1 erases one ("\nOnly highlighted tracks,
// please" for another). Needs a netlist ("\nCan't do it, no schematic net list").
void pcmd_auto_erase_tracks();

// Writes new_label into word 20 of every copper track and ground plane carrying old_label (as
// supply aliases). Returns the number relabelled.
int32_t pcmd_rename_label(const std::string& old_label, const std::string& new_label);
// CONNECTION "Rename" (319: every track and plane of the net) and "  -1  " (321: the picked track):
// the old label from a picked track or, for 319, from "\nOld identity = " on a key; the new one from
// "\nNew identity = " (both upper-cased); an existing new label asks "%s already exists, OK to
// merge".
void pcmd_rename_net();

// An answer to "\nVoltage (N for none) = ".
enum PcmdVoltageAnswer : int {
    PCMD_VOLTAGE_EMPTY = 0,     // nothing typed: the question ends
    PCMD_VOLTAGE_NONE = 1,      // "N" in either case: no voltage
    PCMD_VOLTAGE_SET = 2,       // a whole number from -32766 to 32767
    PCMD_VOLTAGE_ILLEGAL = 3,   // anything else (trailing text, a value beyond 16 bits, -32767,
                                // which the checks read as "no voltage")
};
PcmdVoltageAnswer pcmd_parse_voltage(const char* text, int32_t* volts);
// Gives the copper at record the voltage (PCMD_VOLTAGE_NONE clears it); a hole stands for its
// plane, and a plane passes the values to its holes. 0 for no copper.
int pcmd_set_voltage(int32_t record, PcmdVoltageAnswer answer, int32_t volts);
// CONNECTION "Assign voltage" (315: a track) and GROUND PLANE "Assign voltage" (409: a plane).
void pcmd_assign_voltage();

// ---- Widths, fixing, routing area, hatching, areas and sockets (pnetcmd.cpp) -------------------

// Gives the track at record the width (words 17 and 16, the drawing code of pcb_width_code) and
// draws it anew. 0, changing nothing, for no copper track or a width outside the limits.
int pcmd_set_track_width(int32_t record, int32_t width);
// Every copper track whose box lies wholly inside box and whose width is old_width gets
// new_width. Returns the number changed.
int32_t pcmd_change_widths_in_box(const double box[4], int32_t old_width, int32_t new_width);
// CONNECTION "Width-1" (307) and "-group" (308).
void pcmd_width_one();
void pcmd_width_group();

// What FIX -group clears: any mark, the rats-nest bit, the auto-routed bit.
enum PcmdFixKind : int {
    PCMD_FIX_ALL = 0,
    PCMD_FIX_RATS_NEST = 1,
    PCMD_FIX_AUTO_ROUTED = 2,
};
// Clears word 27 of the element at record (a pad-group member stands for its group) when it is
// not 0 and draws it anew. 1 when something was cleared.
int pcmd_fix_element(int32_t record);
// Every copper track, component, edge connector, pad group, flat pack and via (pad-group
// members never: their word 27 is pad data) wholly inside box whose word 27 matches the kind
// gets word 27 = 0. Returns the number fixed.
int32_t pcmd_fix_in_box(const double box[4], PcmdFixKind kind);
// CONNECTION "FIX-1" (305) and "-group" (306).
void pcmd_fix_one();
void pcmd_fix_group();

// Header record 2 words 22-25: the routing area x1, y1, x2, y2 (all 0: the whole board).
void pcmd_read_routing_area(int32_t area[4]);
void pcmd_write_routing_area(const int32_t area[4]);
// CONNECTION "ROUTE-part" (330) and "-all" (331).
void pcmd_routing_area();

// GROUND PLANE "SHOW-1" (412), "-all " (413) and "OFF" (417): the hatch switch (word 28) of one
// picked plane toggled, of every plane on an active layer set, or of every plane cleared.
void pcmd_show_hatch();
// Sets the hatch switch of every plane (not a hole) on an active layer (on) or of every plane
// (off); returns the number changed.
int32_t pcmd_set_all_hatching(bool on);

// CONNECTION "-clear" (338: a blocking area) and GROUND PLANE "Erase" (402: a ground plane or a
// hole): the picked element erased with its references.
void pcmd_erase_area();

// COMPONENT "Socket ON/OFF" (210): the socket flag (word 25, bit value 8) of a picked pad
// component toggled; a pad-group member is passed over silently.
void pcmd_toggle_socket();

// ---- FIND and the silk-screen items (pfind.cpp) -----------------------------------------------

// An answer to FIND's "\nIdentity = ".
struct PcmdFindQuery {
    enum Kind : int {
        MALFORMED = 0,
        COMPONENT = 1,   // label, with pin 0 when no pin was given
        TRACK = 2,       // track number and vector (segment) number
    } kind = MALFORMED;
    std::string label;   // upper-cased
    int32_t number = 0;  // the pin, or the track number
    int32_t vector = 0;
};
// Reads "<label> [<pin>]" or "<track number> <vector>": a first word of digits is a track
// number (1-4095) and needs a vector number (1 or more); otherwise the first word is a component
// label, optionally followed by a pin number (1 or more). Anything more makes it malformed.
PcmdFindQuery pcmd_parse_find(const char* text);

// Where FIND found an element: the point marked and centred.
struct PcmdFindResult {
    bool found = false;
    int32_t x = 0, y = 0;
    int32_t record = 0;
};
// Looks the query up on the working board; on failure shows the message ("\n%s not found.",
// "\nOnly %ld vector%s in track %ld") and returns not found.
PcmdFindResult pcmd_locate(const PcmdFindQuery& q);
// The main menu's "FIND" (code 1): asks "\nIdentity = " until an empty answer; a found pad or
// segment is centred in the drawing window and marked with the point marker.
void pcmd_find();

// Replaces the string of the text at record (word 28, long form when longer than 8) and its
// length (word 9), and its box from the character size, turn and side. 0 for no text or an
// empty string.
int pcmd_set_text(int32_t record, const std::string& text);
// SILK SCREEN "-modify" (902): "\nNew Text = " for each picked text.
void pcmd_modify_text();
// SILK SCREEN "Erase-1" (908): a picked text or silk-screen line, highlighted and confirmed with
// "Are you sure", is erased (a label text also clears its component's word 24).
void pcmd_erase_silk_item();
