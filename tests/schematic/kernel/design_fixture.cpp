// The design DEMO built in code and saved by the design library writer.
#include "design_fixture.h"

#include <cmath>
#include <string>
#include <vector>

#include "base/lgn.h"
#include "base/mem.h"
#include "graphics/gk.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/editor.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/libreader.h"
#include "schematic/kernel/libsource.h"
#include "schematic/kernel/libwriter.h"
#include "schematic/kernel/pagetexts.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"
#include "schematic/library/libfiles.h"

namespace schtest {

namespace {

// Finds a placement's pin instance by the number of its definition, which may be negative as the
// callers use it. Empty slots and instances without a definition are skipped, and nullptr comes
// back when no pin has that number.
PinInstance* pin_of(Placement* p, int number) {
    for (PinInstance* i : p->pins)
        if (i && i->def && i->def->number == number) return i;
    return nullptr;
}

// The flags are narrowed to 8 bits and the bit to 16. The signal is linked into the level's signal
// ring before the pins are connected in the order given.
Signal* add_signal(Level* level, const char* name, int flags, int bit, const std::vector<PinInstance*>& pins) {
    Signal* s = sdb_new_signal(name);
    s->flags = static_cast<uint8_t>(flags);
    s->bit = static_cast<int16_t>(bit);
    ring_insert_before(s, level->signals);
    for (PinInstance* p : pins) sdb_connect_pin(s, p);
    return s;
}

// Text 0 is the pin's name and texts 1 to 10 are "#". The arguments r1, c1 and r2, c2 become the
// definition's x1, y1 and x2, y2.
PinDef* make_pin(int number, const char* name, float r1, float c1, float r2, float c2) {
    PinDef* d = sdb_new_pin_def(number, 0);
    d->texts[0] = name;
    for (int i = 1; i < 11; ++i) d->texts[i] = "#";
    d->x1 = r1;
    d->y1 = c1;
    d->x2 = r2;
    d->y2 = c2;
    return d;
}

// The spacing is fixed at 0.15, and kind is narrowed to 16 bits into carried.
Text* make_text(float row, float column, float height, float width, int kind, const char* s) {
    Text* t = sdb_new_text(row, column, height, width);
    t->spacing = 0.15f;
    t->carried = static_cast<int16_t>(kind);
    t->string = s;
    return t;
}

// The design's own macro type BLOCK with its level.
CompType* build_block(SheetFormat* a3) {
    SchematicDatabase& db = sdb_state();
    CompType* block = sdb_new_component_type("BLOCK", 1);
    block->own = 1;
    ring_insert_before(block, db.types);
    FuncPart* f = sdb_new_func_part(1, 1, 1);
    f->pins[0] = make_pin(-1, "IN", 1, 0, 1, -1);
    f->pins[1] = make_pin(1, "OUT", 1, 3, 1, 4);
    Symbol* s = sdb_new_symbol(1.0);
    s->width = -3;
    s->height = 2.0f;
    // Five points as ten floats, the first repeated at the end to close the box; the count given
    // must be 10.
    const float box[] = {0, 0, 2, 0, 2, 3, 0, 3, 0, 0};
    ring_insert_before(sdb_new_polyline(1, 0.0, box, 10), s->polylines);
    ring_insert_before(make_text(-1.0f, 0, 0.6f, 0.45f, -1, "BLOCK"), s->texts);
    ring_insert_before(make_text(2.3f, 0, 0.6f, 0.45f, -2, "IC1"), s->texts);
    f->symbol = s;
    block->parts[0] = f;

    Level* level = sdb_new_level(1);
    ring_insert_before(level, db.levels);
    // The level and its type refer to each other: level->type and block->level.
    level->type = block;
    block->level = level;
    // The macro's own part placed on its level with two pin slots. The slots are filled before the
    // signals below use them through own->pins.
    Placement* own = sdb_new_placement(level, f, 2);
    own->pins[0] = sdb_new_pin_instance(own, f->pins[0]);
    own->pins[1] = sdb_new_pin_instance(own, f->pins[1]);
    level->placements[0] = own;
    // 74LS04 is found only because build_demo_design reads it from caestd before calling
    // build_block.
    CompType* inverter = sdb_find_component_type("74LS04");
    Component* u1 = sdb_add_component(level, inverter, "U1");
    Page* page = sdb_new_page("1", a3, level);
    sdb_place(u1->placements[0], page, 10, 20, 0, 0);
    sdb_place(own, page, 10, 5, 0, 0);
    // IN joins the macro's pin -1 to U1's pin -1, and OUT joins its pin 1 to U1's pin 2.
    add_signal(level, "IN", 0, 0, {own->pins[0], pin_of(u1->placements[0], -1)});
    add_signal(level, "OUT", 0, 0, {own->pins[1], pin_of(u1->placements[0], 2)});
    return block;
}

void quiet(const char*) {}

}  // namespace

// The formats, the writer's state and the reader's state are freed before the database itself.
void close_design_session() {
    sch_free_formats();
    lib_writer_clear();
    lib_reader_reset();
    sdb_free_all();
}

// Reads xy in pairs; a trailing odd value is dropped by the i + 1 < size test. Only the first
// point is tied to first_pin, so {11, 23, 11, 26.5f} gives the points (11, 23) at the pin and (11,
// 26.5).
RouteLeg* add_route_leg(Connection* c, int state, int byte, const std::vector<float>& xy, PinInstance* first_pin) {
    RouteLeg* leg = sdb_new_route_leg(nullptr, state, byte);
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        RoutePoint* p = sdb_new_route_point(i == 0 ? first_pin : nullptr);
        p->x = xy[i];
        p->y = xy[i + 1];
        ring_insert_before(p, leg->points);
    }
    ring_insert_before(leg, c->legs);
    return leg;
}

bool open_design_session() {
    // Closing first lets a session open over one left by an earlier test or step.
    close_design_session();
    mem_reset_for_tests();
    SdbHooks& h = sdb_state().hooks;
    // Every hook is replaced, so a hook set before this call is lost; callers set report after
    // opening.
    h = SdbHooks{};
    h.show = quiet;
    sdb_init();
    sch_install_format_hooks();
    sch_install_page_text_hook();
    char frm[256];
    lgn_resolve(frm, sizeof frm, "schematic.frm", 0);
    if (sch_load_formats(frm) != SCH_FORMAT_LOADED) return false;
    // True only when the formats load and caestd is added as the first source library.
    return lib_add_source_library(LIB_FIRST, nullptr, "caestd") == 1;
}

bool build_demo_design() {
    SchematicDatabase& db = sdb_state();
    SheetFormat* a3 = sch_find_format("A3");
    // A3 must be found and its specification read before the pages below use it.
    if (!a3 || !sch_read_format(a3)) return false;
    // The five caestd types must be read before any component is added; failing to read any one of
    // them ends the build with false.
    for (const char* name : {"74LS00", "74LS04", "74LS74", "RESISTOR", "CONN4"})
        if (!lib_read_component(name, "caestd", nullptr)) return false;
    CompType* block = build_block(a3);
    Level* root = db.root_level;
    Page* p1 = sdb_new_page("1", a3, root);
    Page* p2 = sdb_new_page("2", a3, root);
    db.current_page = p1;

    Component* ic1 = sdb_add_component(root, sdb_find_component_type("74LS00"), "IC1");
    Component* ic2 = sdb_add_component(root, sdb_find_component_type("74LS74"), "IC2");
    Component* r1 = sdb_add_component(root, sdb_find_component_type("RESISTOR"), "R1");
    Component* j1 = sdb_add_component(root, sdb_find_component_type("CONN4"), "J1");
    Component* u1 = sdb_add_component(root, block, "U1");
    sdb_place(ic1->placements[0], p1, 10, 20, 0, 0);
    sdb_place(ic1->placements[1], p1, 20, 20, 90, 0);
    sdb_place(r1->placements[0], p1, 40, 30, 0, 0);
    sdb_place(j1->placements[0], p1, 10, 60, 0, 0);
    sdb_place(u1->placements[0], p1, 50, 50, 0, 0);
    // IC2 goes on page "2" with the last argument 1, which the header describes as mirrored.
    sdb_place(ic2->placements[0], p2, 30, 40, 0, 1);
    const std::vector<std::string> answers = {"4.7K", "5%"};
    // R1's two values are stored through its special data; any other result ends the build with
    // false.
    if (lib_read_special_data(r1->placements[0], &answers) != LIB_SPECIAL_STORED) return false;

    Placement* gate = ic1->placements[0];
    Signal* clk = add_signal(root, "CLK", 0, 0, {pin_of(gate, 3), pin_of(ic2->placements[0], -3)});
    // DBUS gets flags 1, its members D0 and D1 flags 2 with bits 0 and 1, and GND flags 4.
    Signal* dbus = add_signal(root, "DBUS", 1, 0, {pin_of(j1->placements[0], 1), pin_of(j1->placements[0], 2)});
    Signal* d0 = add_signal(root, "D0", 2, 0, {pin_of(j1->placements[0], 1), pin_of(ic1->placements[1], -4)});
    Signal* d1 = add_signal(root, "D1", 2, 1, {pin_of(j1->placements[0], 2), pin_of(ic1->placements[1], -5)});
    Signal* gnd = add_signal(root, "GND", 4, 0, {pin_of(r1->placements[0], 2), pin_of(j1->placements[0], 4), pin_of(r1->placements[0], -2)});
    Signal* in = add_signal(root, "IN", 0, 0, {pin_of(u1->placements[0], -1), pin_of(gate, -1)});
    Signal* out = add_signal(root, "OUT", 0, 0, {pin_of(u1->placements[0], 1), pin_of(r1->placements[0], 1), pin_of(r1->placements[0], -1)});

    // CLK: routed on page 1 to the right margin, with a leg that joins it in a junction.
    Connection* c = sdb_new_connection(p1, clk, true, SCH_CONNECTION_NO_IDENTITY);
    c->x = 15.5f;
    c->y = 97.0f;
    // The points are (11, 23), (11, 26.5), (15.5, 26.5) and (15.5, 96). The second leg starts at
    // (13.5, 26.5), on the line from (11, 26.5) to (15.5, 26.5), which gives the junction.
    add_route_leg(c, 0, 1, {11, 23, 11, 26.5f, 15.5f, 26.5f, 15.5f, 96});
    add_route_leg(c, 0, 17, {13.5f, 26.5f, 13.5f, 30.5f});
    Connection* c2 = sdb_new_connection(p2, clk, true, SCH_ROUTE_UNROUTED);
    c2->x = 32.0f;
    c2->y = 97.0f;
    // Page references are made and then taken, first for page 1's connection, then for page 2's.
    sch_make_page_references(c, p1);
    sch_take_page_references(c);
    sch_make_page_references(c2, p2);
    sch_take_page_references(c2);
    // DBUS: the stubs of J1's pins 1 and 2 on a trunk.
    Connection* bus = sdb_new_connection(p1, dbus, true, 0);
    bus->x = 9.0f;
    bus->y = 65.0f;
    // The stubs are in state 4, each starting at J1's pin 1 or 2, and end at row 64.5 on the
    // trunk's line from (9.5, 64.5) to (12.5, 64.5).
    add_route_leg(bus, 4, 17, {10.5f, 62, 10.5f, 64.5f}, pin_of(j1->placements[0], 1));
    add_route_leg(bus, 4, 17, {11.5f, 62, 11.5f, 64.5f}, pin_of(j1->placements[0], 2));
    add_route_leg(bus, 0, 17, {9.5f, 64.5f, 12.5f, 64.5f});
    sdb_new_connection(p1, d0, true, SCH_ROUTE_UNROUTED);
    sdb_new_connection(p1, d1, true, SCH_ROUTE_UNROUTED);
    sdb_new_connection(p1, gnd, true, 0);
    sdb_new_connection(p1, in, true, SCH_ROUTE_UNROUTED);
    Connection* o = sdb_new_connection(p1, out, true, 0);
    o->x = 46.0f;
    o->y = 57.0f;
    ReferenceText* name = sdb_new_reference_text(p1);
    name->text = "OUT";
    ring_insert_before(name, o->names);
    // Six points, from U1's OUT pin end at (51, 54) to (40.5, 29).
    add_route_leg(o, 0, 1, {51, 54, 51, 55.5f, 44.5f, 55.5f, 44.5f, 28.5f, 40.5f, 28.5f, 40.5f, 29});

    Text* title = sdb_new_text(75, 5, 1.2, 0.8);
    title->string = "DEMO BOARD";
    ring_insert_before(title, p1->texts);
    const float rule[] = {5, 5, 5, 30};
    ring_insert_before(sdb_new_polyline(2, 0.0, rule, 4), p2->polylines);
    return true;
}

// The writer returns 1 on success; any other value is false.
bool save_design(const std::string& name) { return lib_write_design_library(name.c_str(), "1", "schematic 2.2.3") == 1; }

bool write_demo_design() {
    // Short-circuit evaluation stops at the first failing step, but the session is always closed
    // after it, so the caller gets a fresh database either way.
    bool ok = open_design_session() && build_demo_design() && save_design("DEMO");
    close_design_session();
    return ok;
}

std::string design_file(const std::string& name, int file) { return lib_file_name(name, file); }

std::string demo_page_pick(double row, double column) {
    // The column is placed in the page window, which starts at -2 and is 120 columns wide, on a
    // viewport 0.84375 of the screen wide. The row is placed in the window height 120 / (0.84375 /
    // 0.59662) on a viewport 0.59662 high. Both are then scaled to the 1023 by 767 screen, the y
    // through 0.75, so row 0 and column -2 give "pick 0 0".
    double nx = (column + 2) / 120.0 * 0.84375, ny = row / (120.0 / (0.84375 / 0.59662)) * 0.59662;
    return "pick " + std::to_string(std::lround(nx * 1023.0)) + " " + std::to_string(std::lround(ny * 767.0 / 0.75)) +
           "\n";
}

void set_menu_view() {
    const float window[4] = {2700, 550, 3200, 2400};
    const float viewport[4] = {0.84375f, 0.171875f, 1.0f, 0.75f};
    // The window is set before the viewport; both are fixed values.
    gk_set_window(SCH_VIEW_MENU, window);
    gk_set_viewport(SCH_VIEW_MENU, viewport);
    // The program's menu configuration (without the items), as the program installs it: an
    // input on the menus ends the running command.
    sch_install_menus(SchCommandTable{});
}

void set_answer_view() {
    const float window[4] = {0, 1909.188f, 2700, 2045};
    const float viewport[4] = {0.0f, 0.59662f, 0.84375f, 0.63906f};
    // The answer view sits at the viewport's top, just above the page's viewport height of
    // 0.59662.
    gk_set_window(SCH_VIEW_ANSWER, window);
    gk_set_viewport(SCH_VIEW_ANSWER, viewport);
}

}  // namespace schtest
