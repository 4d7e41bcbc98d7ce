// A design built in code the way the editor builds one, saved by the design library writer:
// the fixture of the reader, FETCH and drawing tests (and of the end-to-end runs, which save it
// in their working directory before the program fetches it).
//
// The design "DEMO" on the sheet format A3 (80 rows, 116 columns) of the installation:
// - root page "1": IC1/1 (74LS00) at (10, 20), IC1/2 at (20, 20) turned by 90 degrees, R1
//   (RESISTOR, values "4.7K" and "5%" entered through its special data) at (40, 30), J1
//   (CONN4) at (10, 60), U1 (the design's own macro BLOCK) at (50, 50), a page text and a
//   page-numbered text of the format;
// - root page "2": IC2/1 (74LS74) at (30, 40) mirrored, a polyline;
// - signals: CLK from IC1/1 Y (page 1) to IC2/1 CLK (page 2), routed on page 1 with a junction
//   leg and its page references, unrouted on page 2; the bus DBUS over J1 pins 1 and 2 with its
//   members D0 and D1 (to IC1/2 A and B); GND (a supply net drawn with symbols) on R1 pin 2
//   and J1 pin 4; IN and OUT of U1 to IC1/1 A and R1 pin 1;
// - macro BLOCK: one func part with pins -1 "IN" and 1 "OUT", its level holding U1 (74LS04)
//   with IN and OUT joined to the macro's own pins, drawn on its page "1".
#pragma once

#include <string>
#include <vector>

struct Connection;
struct PinInstance;
struct Placement;
struct RouteLeg;

namespace schtest {

// Sets the editor up as the program does for reading and writing (formats of the
// installation, the caestd library, the hooks): the working directory and an installation on
// PATH are the caller's. False when the formats or the library cannot be had.
bool open_design_session();
// Frees what a session made: the formats, the reader's and writer's state, the database.
void close_design_session();
// Builds the design DEMO in the database (open_design_session first). False on a failure.
bool build_demo_design();
// Saves the database as the design library of that name; false when the writer fails.
bool save_design(const std::string& name);
// open_design_session, build_demo_design, save_design("DEMO") and a fresh database.
bool write_demo_design();

// Appends a route leg of page points x0 y0 x1 y1 ... to a connection, its first point at pin.
RouteLeg* add_route_leg(Connection* connection, int state, int byte, const std::vector<float>& xy,
                        PinInstance* first_pin = nullptr);

// A script pick of a page point (row, column) of the A3 page shown whole, as FETCH shows the
// design: the page window (-2, 0) - (118, 84.853) (120 columns, made higher to the page view's
// shape) on the page viewport 0.84375 x 0.59662 of the 1024 x 768 screen.
std::string demo_page_pick(double row, double column);
// Gives the menu view (view 1) its window and viewport at the right of the screen, as the
// program's menus have them, and installs the program's menu configuration without items, so
// that a pick there ("pick 980 400") is a menu pick that ends the running command.
void set_menu_view();
// Gives the answer field above the page (view 3) its window and viewport, as the program has
// them, so that a pick there asks for a typed line or finishes a command.
void set_answer_view();

// The nine file names of a design library, lower-cased, in file order.
std::string design_file(const std::string& name, int file);

}  // namespace schtest
