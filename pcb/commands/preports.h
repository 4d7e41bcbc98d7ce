// The CHECKING menu's board reports (Components used, Conn. status, Power connections, Label
// changes), the main menu's IDENTIFY and the MEASURE submenu. They only read the board.
//
// Every report line begins with "\n" (the heading ends its own last line); a report without a
// report file goes to the dialogue window, without the heading. See docs/layout-editing.md,
// "Board reports, IDENTIFY and MEASURE".
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// ---- Components used (preports.cpp) ------------------------------------------------------------

// The category of a label by its letter prefix: 1 battery ... 22 crystal (the prefix's leading
// letters followed by a digit), 0 for any other label (unidentified).
int pchk_label_category(const std::string& label);

// Kinds of integrated circuit (distinct pad counts) and of edge connector (contacts, keys and
// sides) the bill lists; a part of a further kind counts as unidentified.
constexpr int PCHK_IC_KINDS = 10;
constexpr int PCHK_EDGE_KINDS = 118;

// The lines of the bill of components of the working board, each beginning with "\n".
std::vector<std::string> pchk_components_lines();
// "Components used  " (1010).
void pchk_components_report();

// ---- Conn. status (preports.cpp) ----------------------------------------------------------------

// Which track ends a pass of Conn. status lists.
enum PchkEndKind : int {
    PCHK_ENDS_FLOATING = 0,      // an end with no element (word 8 or 9 is 0)
    PCHK_ENDS_UNCONNECTED = 1,   // an end lying on an element without a tie (a negative identity,
                                 // or one the element named no longer carries)
};
// The copper tracks with an end of the kind, in chain order.
std::vector<int32_t> pchk_track_ends(PchkEndKind kind);
// The report lines of one pass: "\nThe following tracks have %s ends :" with " T%ld" and the
// layer tag of each track, a new line ("\n") after every 12 tracks; "\nNo %s track ends
// detected." without any.
std::vector<std::string> pchk_track_end_lines(PchkEndKind kind, const std::vector<int32_t>& tracks);
// "Conn. status     " (1002).
void pchk_track_ends_report();

// ---- Power connections (preports.cpp) ---------------------------------------------------------

// The lines of the voltage layers in use (only those of the voltage when only_voltage is true):
// the layer tag, " at %ld Volts " and "is connected to :" with " %c%ld,%ld" for every pad of a
// component or via tied to the layer, 8 to a line, continued with "\n" and 10 blanks; "is
// unconnected." without any. When pads is not null the pads listed are added to it as (record,
// pad) pairs.
std::vector<std::string> pchk_power_lines(bool only_voltage, int32_t voltage,
                                          std::vector<std::pair<int32_t, int32_t>>* pads);
// "Power connections" (1006).
void pchk_power_connections_report();

// ---- Label changes (preports.cpp) -------------------------------------------------------------

// The lines of the label report: one per component, edge connector, flat pack and pad group
// (members left out), then the count of unlabelled ones when there are any.
std::vector<std::string> pchk_label_lines();
// "Label changes    " (1015).
void pchk_label_report();

// ---- IDENTIFY and MEASURE (pidentify.cpp) -----------------------------------------------------

// The description IDENTIFY shows for the element at record (a pad-group member: its group);
// empty for a via and for anything IDENTIFY does not describe.
std::string pchk_identify_text(int32_t record);
// The main menu's "IDENTIFY" (1): describes every element picked until a menu pick.
void pchk_identify();

// The texts MEASURE shows: the distance between two points (rounded to whole board units), a
// position, and the angle at the apex from the start to the finish (0 to 360 degrees).
std::string pchk_distance_text(double x1, double y1, double x2, double y2);
std::string pchk_position_text(double x, double y);
std::string pchk_angle_text(double sx, double sy, double ax, double ay, double fx, double fy);
// MEASURE "Distance" (601), "Show position" (602) and "Angle" (603): repeats until a menu pick.
void pchk_measure();
