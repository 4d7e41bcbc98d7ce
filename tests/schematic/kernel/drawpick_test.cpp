// The fetched design DEMO drawn on a headless screen and picked: pixels at the pin ends, route
// lines, junctions, supply symbols and texts worked out from the design; picks of parts, pins,
// routes, vertices and identities, and the place beside another part.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/lgn.h"
#include "dialogue_support.h"
#include "design_fixture.h"
#include "graphics/editor/menu.h"
#include "graphics/gk.h"
#include "graphics/tw.h"
#include "sch_support.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/fetch.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/geometry.h"
#include "schematic/kernel/libreader.h"
#include "schematic/kernel/libsource.h"
#include "schematic/kernel/libwriter.h"
#include "schematic/kernel/pages.h"
#include "schematic/kernel/pagetexts.h"
#include "schematic/kernel/partdraw.h"
#include "schematic/kernel/pageview.h"
#include "schematic/kernel/pick.h"
#include "schematic/kernel/routebuild.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"
#include "schematic/kernel/status.h"
#include "testutil/alloc_sweep.h"

namespace {

constexpr int kDrawing = 1;      // parts (the colour table's first entries, identity palette)
constexpr int kConnection = 3;

PinInstance* pin_of(Placement* p, int number) {
    for (PinInstance* i : p->pins)
        if (i && i->def && i->def->number == number) return i;
    return nullptr;
}

class DemoPage : public ::testing::Test {
protected:
    explicit DemoPage(const std::string& script = "") : screen_(script) {}
    void SetUp() override {
        sch_program_reset();
        sch_status_reset();
        ASSERT_TRUE(schtest::write_demo_design());
        ASSERT_TRUE(schtest::open_design_session());
        ASSERT_EQ(sch_fetch_design("DEMO"), SCH_FETCH_DONE);
        root_ = sdb_state().root_level;
        sch_show_page(sdb_state().current_page);
    }
    void TearDown() override {
        sch_page_view_reset();
        schtest::close_design_session();
        sch_program_reset();
    }
    // The palette entry at a page point (row, column).
    int at(double row, double column) {
        int x, y;
        screen_.device(SCH_VIEW_PAGE, column, row, &x, &y);
        return screen_.pixel(x, y);
    }
    // How many pixels of a colour a box of page points holds.
    int count(double row0, double column0, double row1, double column1, int colour) {
        int x0, y0, x1, y1, n = 0;
        screen_.device(SCH_VIEW_PAGE, column0, row0, &x0, &y0);
        screen_.device(SCH_VIEW_PAGE, column1, row1, &x1, &y1);
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y) n += screen_.pixel(x, y) == colour;
        return n;
    }
    // The world point of a page point, as picks take it.
    static void world(double row, double column, double* x, double* y) { sch_page_to_world(row, column, x, y); }

    dlgtest::Display screen_;
    Level* root_ = nullptr;
};

TEST_F(DemoPage, PinsRoutesJunctionsSymbolsAndTextsAreDrawnWhereTheDesignPutsThem) {
    // IC1/1 at (10, 20): its output pin runs along row 11 from column 22 to its end at 23,
    // where the CLK route (connection colour) leaves along the row to column 26.5.
    EXPECT_EQ(at(11, 22.5), kDrawing);
    EXPECT_EQ(at(11, 25), kConnection);
    // IC1/2 at (20, 20) turned by 90 degrees: its input A runs down column 19.5 from row 20 to
    // its end at 19; the wire and the pin meet there.
    EXPECT_EQ(at(19.5, 19.5), kDrawing);
    double r, c;
    ASSERT_EQ(sch_pin_position(&r, &c, pin_of(sdb_find_component(root_, "IC1")->placements[1], -4), 20, 20), 1);
    EXPECT_DOUBLE_EQ(r, 19);
    EXPECT_DOUBLE_EQ(c, 19.5);
    // CLK along row 15.5 to the right margin.
    EXPECT_EQ(at(15.5, 60), kConnection);
    // The junction dot where the second leg leaves the first at (13.5, 26.5): filled beside
    // both lines.
    EXPECT_EQ(at(13.3, 26.25), kConnection);
    // A bus stub ends on the trunk: a dot at (10.5, 64.5) too.
    EXPECT_EQ(at(10.3, 64.25), kConnection);
    // No dot where a leg without dots meets the route: the corner at (15.5, 26.5).
    EXPECT_NE(at(15.3, 26.25), kConnection);
    // GND drawn with its symbol: a stub right of R1's pin 2 end (40.5, 33).
    EXPECT_EQ(at(40.5, 33.5), kConnection);
    // The page references of CLK in the right margin (column 116 - 19 = 97) at rows 15.5 and
    // 17.5, and the identity of OUT at (46, 57).
    EXPECT_GT(count(15.2, 97, 16.2, 101, kConnection), 0);
    EXPECT_GT(count(17.2, 97, 18.2, 98.5, kConnection), 0);
    EXPECT_EQ(count(19.2, 97, 20.2, 101, kConnection), 0);
    EXPECT_GT(count(45.7, 57, 46.7, 61, kConnection), 0);
    // IC1/1's identity "IC1/1" over its body (row 12.3) and its type under it (row 9).
    EXPECT_GT(count(12.3, 20, 12.9, 23, kDrawing), 0);
    EXPECT_GT(count(9.0, 20, 9.6, 23, kDrawing), 0);
    // Every part and connection of the page has its segment.
    ring_for_each<ReferenceCell>(sdb_state().current_page->placements, [](ReferenceCell* cell) {
        EXPECT_NE(static_cast<Placement*>(cell->target)->segment, 0);
    });
    ring_for_each<ReferenceCell>(sdb_state().current_page->connections, [](ReferenceCell* cell) {
        EXPECT_NE(static_cast<Connection*>(cell->target)->segment, 0);
    });
}

TEST_F(DemoPage, LegsAreDrawnSolidDashedOrDottedAndHiddenSymbolTextsNot) {
    // Three legs of OUT's connection across the empty middle of the page, each 30 columns long.
    Page* page = sdb_state().current_page;
    Connection* out = sdb_signal_connection_on_page(sdb_find_signal(root_, "OUT"), page, 0);
    struct Case {
        double row;
        int byte;
    };
    const Case cases[] = {{60.5, 1}, {62.5, 1 | 32}, {64.5, 3}};   // solid, dashed, dotted
    for (const Case& k : cases) schtest::add_route_leg(out, 0, k.byte, {float(k.row), 10.5f, float(k.row), 40.5f});
    // R1's symbol gets two texts beside its body: one shown, one "HIDDEN".
    Placement* r1 = sdb_find_component(root_, "R1")->placements[0];
    Text* shown = sdb_new_text(1.0, 6.0, 0.6, 0.45);
    shown->string = "SHOWN";
    Text* hidden = sdb_new_text(1.0, 12.0, 0.6, 0.45);
    hidden->string = "HIDDEN";
    ring_insert_before(shown, r1->part->symbol->texts);
    ring_insert_before(hidden, r1->part->symbol->texts);
    gk_clear_viewport(SCH_VIEW_PAGE);
    sch_select_view(SCH_VIEW_PAGE);
    sch_draw_connection(out);
    sch_draw_part(r1, 1);
    // Along a solid leg every pixel is set; a dashed and a dotted one leave gaps, the dotted
    // more of them.
    int x0, y, x1, unused;
    screen_.device(SCH_VIEW_PAGE, 10.5, 60.5, &x0, &unused);
    screen_.device(SCH_VIEW_PAGE, 40.5, 60.5, &x1, &unused);
    std::vector<int> lit;
    for (const Case& k : cases) {
        screen_.device(SCH_VIEW_PAGE, 20, k.row, &unused, &y);
        int n = 0;
        for (int x = x0; x <= x1; ++x) n += screen_.pixel(x, y) == kConnection;
        lit.push_back(n);
    }
    EXPECT_EQ(lit[0], x1 - x0 + 1);
    EXPECT_GT(lit[1], 0);
    EXPECT_LT(lit[1], lit[0]);
    EXPECT_GT(lit[2], 0);
    EXPECT_LT(lit[2], lit[1]);
    // R1 at (40, 30): the shown text from column 36 on row 41, the hidden one from column 42.
    EXPECT_GT(count(41.0, 36.0, 41.6, 38.0, kDrawing), 0);
    EXPECT_EQ(count(41.0, 42.0, 41.6, 44.5, kDrawing), 0);
}

TEST_F(DemoPage, PartsAndPinsArePickedWhereTheyAreDrawn) {
    Component* ic1 = sdb_find_component(root_, "IC1");
    double x, y;
    world(11, 21, &x, &y);
    EXPECT_EQ(sch_pick_component(x, y), ic1->placements[0]);
    world(1, 1, &x, &y);
    EXPECT_EQ(sch_pick_component(x, y), nullptr);
    struct Case {
        double row, column;
        PinInstance* pin;
    };
    const Case cases[] = {
        {11, 23, pin_of(ic1->placements[0], 3)},
        {11.3, 23.3, pin_of(ic1->placements[0], 3)},   // 0.18 from the end
        {11.4, 23.4, nullptr},                         // 0.32 from it
        {19, 19.5, pin_of(ic1->placements[1], -4)},    // a pin of the turned gate
    };
    for (const Case& k : cases) {
        world(k.row, k.column, &x, &y);
        EXPECT_EQ(sch_pick_pin(x, y), k.pin) << k.row << ", " << k.column;
    }
    Signal* clk = sdb_find_signal(root_, "CLK");
    EXPECT_EQ(sch_find_signal_pin_at(clk, 11, 23), pin_of(ic1->placements[0], 3));
    EXPECT_EQ(sch_find_signal_pin_at(clk, 32, 44), nullptr);   // its pin on page 2
    // The free gate goes beside the first: same row, the column after its two columns.
    int row = 0, column = 0;
    world(11, 21, &x, &y);
    EXPECT_EQ(sch_place_part_beside(ic1->placements[2], x, y, &row, &column), 1);
    EXPECT_EQ(row, 10);
    EXPECT_EQ(column, 22);
    world(30, 30, &x, &y);
    EXPECT_EQ(sch_place_part_beside(ic1->placements[2], x, y, &row, &column), 0);
}

TEST_F(DemoPage, RoutesAreHitAtVerticesAndLines) {
    Page* page = sdb_state().current_page;
    Signal* clk = sdb_find_signal(root_, "CLK");
    Connection* c = sdb_signal_connection_on_page(clk, page, 0);
    double x, y;
    int bits = -1;
    // The corner at (15.5, 26.5): the lines go down the column and right along the row.
    world(15.6, 26.4, &x, &y);
    EXPECT_EQ(sch_pick_connection_route(nullptr, x, y, SCH_ROUTE_PICK_DIRECTIONS, &bits), c);
    EXPECT_EQ(bits, SCH_LINE_DOWN | SCH_LINE_TO_RIGHT);
    // The junction: the second leg leaves right, the first passes through up and down.
    world(13.5, 26.5, &x, &y);
    EXPECT_EQ(sch_pick_connection_route(nullptr, x, y, SCH_ROUTE_PICK_DIRECTIONS, &bits), c);
    EXPECT_EQ(bits, SCH_LINE_DOWN | SCH_LINE_UP | SCH_LINE_TO_RIGHT);
    // A bus stub.
    Connection* bus = sdb_signal_connection_on_page(sdb_find_signal(root_, "DBUS"), page, 0);
    world(10.5, 64.5, &x, &y);
    EXPECT_EQ(sch_pick_connection_route(nullptr, x, y, SCH_ROUTE_PICK_DIRECTIONS, &bits), bus);
    EXPECT_EQ(bits, SCH_LINE_AT_PIN_STUB);
    // On a line: the connection, no directions.
    world(15.8, 60, &x, &y);
    EXPECT_EQ(sch_pick_connection_route(nullptr, x, y, SCH_ROUTE_PICK_DIRECTIONS, &bits), c);
    EXPECT_EQ(bits, 0);
    world(30, 60, &x, &y);
    EXPECT_EQ(sch_pick_connection_route(nullptr, x, y, SCH_ROUTE_PICK_FIND, nullptr), nullptr);
    // Splitting at the junction: the first leg gets the vertex, both points are collected.
    RouteLeg* first = ring_first_as<RouteLeg>(c->legs);
    ASSERT_EQ(ring_count(first->points), 4);
    world(13.5, 26.5, &x, &y);
    EXPECT_EQ(sch_pick_connection_route(nullptr, x, y, SCH_ROUTE_PICK_SPLIT, nullptr), c);
    EXPECT_EQ(ring_count(first->points), 5);
    EXPECT_EQ(ring_count(sdb_state().route_scratch2), 2);
    // A pick on a route or else a pin.
    world(11, 25, &x, &y);
    EXPECT_EQ(sch_pick_connection(x, y).connection, c);
    world(10.5, 19, &x, &y);   // IC1/1 pin A: its IN connection has no route
    SchConnectionPick pick = sch_pick_connection(x, y);
    EXPECT_EQ(pick.connection, nullptr);
    EXPECT_EQ(pick.pin, pin_of(sdb_find_component(root_, "IC1")->placements[0], -1));
}

TEST_F(DemoPage, TheNearestVertexAndIdentitiesArePicked) {
    Page* page = sdb_state().current_page;
    Connection* c = sdb_signal_connection_on_page(sdb_find_signal(root_, "CLK"), page, 0);
    double x, y, row = 0, column = 0;
    world(15.2, 26.7, &x, &y);
    EXPECT_EQ(sch_pick_route_vertex(x, y, 1.0, false, sdb_state().route_scratch2, &row, &column), c);
    EXPECT_DOUBLE_EQ(row, 15.5);
    EXPECT_DOUBLE_EQ(column, 26.5);
    EXPECT_EQ(ring_count(sdb_state().route_scratch2), 1);
    // The route's end at the output pin counts only on a leg in state 3.
    world(11, 23.1, &x, &y);
    EXPECT_EQ(sch_pick_route_vertex(x, y, 1.0, false, nullptr, nullptr, nullptr), nullptr);
    // OUT's identity at (46, 57): 3 characters of 1.95 columns, 0.3 below to 0.9 above.
    Connection* out = sdb_signal_connection_on_page(sdb_find_signal(root_, "OUT"), page, 0);
    Point* cell = reinterpret_cast<Point*>(1);
    world(46.8, 62.5, &x, &y);
    EXPECT_EQ(sch_pick_connection_identity(x, y, &cell), out);
    EXPECT_EQ(cell, nullptr);
    world(45.6, 58, &x, &y);
    EXPECT_EQ(sch_pick_connection_identity(x, y, &cell), nullptr);
    world(46, 63, &x, &y);
    EXPECT_EQ(sch_pick_connection_identity(x, y, &cell), nullptr);
}

// ---- Routes built by hand ------------------------------------------------------------------

using schtest::demo_page_pick;

class DemoRoute : public DemoPage {
protected:
    DemoRoute()
        : DemoPage(demo_page_pick(51.3, 60.2) + demo_page_pick(48.2, 55.4) +   // a corner, then onto OUT's route
                   demo_page_pick(30.2, 70.2) + "pick 980 400\n") {}      // a point, then the menus
};

TEST_F(DemoRoute, ARouteEndsOnAPinOrOnTheRouteItMeets) {
    const double* w = sch_page_view().window;
    ASSERT_NEAR(w[0], -2, 1e-6);
    ASSERT_NEAR(w[3], 120.0 / (0.84375 / 0.59662), 1e-3);
    Page* page = sdb_state().current_page;
    Connection* out = sdb_signal_connection_on_page(sdb_find_signal(root_, "OUT"), page, 0);
    RouteLeg* old = ring_first_as<RouteLeg>(out->legs);
    ASSERT_EQ(ring_count(old->points), 6);
    // From U1's OUT pin end (51, 54): the point snaps to its cell's centre, and the route ends
    // on the old leg's line along column 55.5, which gets the junction.
    EXPECT_EQ(sch_build_route_legs(out, 51, 54), 3);
    RouteLeg* added = ring_last_as<RouteLeg>(out->legs);
    ASSERT_NE(added, old);
    EXPECT_EQ(added->state, 3);
    EXPECT_EQ(added->byte, 1);
    std::vector<std::pair<float, float>> points;
    ring_for_each<RoutePoint>(added->points, [&](RoutePoint* p) { points.push_back({p->x, p->y}); });
    EXPECT_EQ(points, (std::vector<std::pair<float, float>>{{51, 54}, {51.5f, 60.5f}, {48.5f, 55.5f}}));
    EXPECT_EQ(ring_first_as<RoutePoint>(added->points)->pin,
              pin_of(sdb_find_component(root_, "U1")->placements[0], 1));
    EXPECT_EQ(ring_count(old->points), 7);
    EXPECT_EQ(out->flags & 7, 3);
    // A route from a free point ends with a pick in the menus (left for the command loop).
    schtest::set_menu_view();
    EXPECT_EQ(sch_build_route_legs(out, 20.5, 80.5), 2);
    EXPECT_TRUE(menu_state().input_pending);
}

TEST(LineAngle, TheSwitchRestrictsTheDirection) {
    sch_status_reset();
    struct Case {
        int mode;   // ANY, 90, 45
        double r, c, er, ec;
    };
    const double s = std::sqrt(2.0);
    const Case cases[] = {
        {0, 3, 1, 3, 1},
        {1, 3, 1, 3, 0},                  // the larger offset stays
        {1, 1, 3, 0, 3},
        {1, 2, 2, 2, 0},                  // a tie keeps the row offset
        {2, 3, 1, std::sqrt(10.0), 0},    // 71.6 degrees: turned to 90, the length kept
        {2, 2, 1.8, std::hypot(2, 1.8) / s, std::hypot(2, 1.8) / s},
        {2, -2, -2.1, -std::hypot(2, 2.1) / s, -std::hypot(2, 2.1) / s},
    };
    for (const Case& k : cases) {
        sch_status_panel().entries[SCH_STATUS_LINE_ANGLE].value = static_cast<int16_t>(k.mode);
        double r = k.r, c = k.c;
        // From (0, 0): rows up, columns across.
        sch_constrain_line_angle(0, 0, &r, &c);
        EXPECT_NEAR(r, k.er, 1e-9) << k.mode << " " << k.r << " " << k.c;
        EXPECT_NEAR(c, k.ec, 1e-9) << k.mode << " " << k.r << " " << k.c;
    }
    sch_status_reset();
}

TEST_F(DemoPage, LinesAreSplitWhereOtherLegsEndOnThem) {
    Page* page = sdb_state().current_page;
    Connection* clk = sdb_signal_connection_on_page(sdb_find_signal(root_, "CLK"), page, 0);
    RouteLeg* first = ring_first_as<RouteLeg>(clk->legs);
    // The line (11, 26.5) - (15.5, 26.5) of the first leg: the second leg starts on it at
    // (13.5, 26.5).
    RoutePoint* p = ring_first_as<RoutePoint>(ring_first_as<RoutePoint>(first->points));
    RoutePoint* q = ring_first_as<RoutePoint>(p);
    EXPECT_EQ(sch_split_line_at_leg_ends(clk, first, p, q, true), 1);
    std::vector<std::pair<float, float>> points;
    ring_for_each<RoutePoint>(first->points, [&](RoutePoint* r) { points.push_back({r->x, r->y}); });
    EXPECT_EQ(points, (std::vector<std::pair<float, float>>{{11, 23}, {11, 26.5f}, {13.5f, 26.5f}, {15.5f, 26.5f}, {15.5f, 96}}));
    // The line from the pin end (11, 23) to (11, 26.5): nothing ends on it but at the pin.
    RoutePoint* a = ring_first_as<RoutePoint>(first->points);
    EXPECT_EQ(sch_split_line_at_leg_ends(clk, first, a, ring_first_as<RoutePoint>(a), false), 0);
    // Legs of a bus stub (state 4) are left alone: the trunk's line holds their ends.
    Connection* bus = sdb_signal_connection_on_page(sdb_find_signal(root_, "DBUS"), page, 0);
    RouteLeg* trunk = ring_last_as<RouteLeg>(bus->legs);
    RoutePoint* t0 = ring_first_as<RoutePoint>(trunk->points);
    EXPECT_EQ(sch_split_line_at_leg_ends(bus, trunk, t0, ring_first_as<RoutePoint>(t0), false), 0);
    EXPECT_EQ(ring_count(trunk->points), 2);
}

TEST_F(DemoPage, NamesakesOfAPinArePickedWithIt) {
    // A pin alone on its part with its name (the first PIN text, caestd's pin identity).
    Component* ic1 = sdb_find_component(root_, "IC1");
    Placement* gate = ic1->placements[0];
    RingNode* list = ring_new();
    EXPECT_EQ(sdb_add_pin_with_namesakes(list, pin_of(gate, -1)), SDB_REF_ADDED);
    EXPECT_EQ(ring_count(list), 1);
    EXPECT_EQ(sdb_add_pin_with_namesakes(list, pin_of(gate, -1)), SDB_REF_PRESENT);
    // Two pins of one name on the part come together, the other gates' pins not.
    pin_of(gate, -2)->def->texts[0] = pin_of(gate, 3)->def->texts[0];
    RingNode* other = ring_new();
    EXPECT_EQ(sdb_add_pin_with_namesakes(other, pin_of(gate, 3)), SDB_REF_ADDED);
    EXPECT_EQ(ring_count(other), 2);
    EXPECT_EQ(static_cast<ReferenceCell*>(ring_last(other))->target, pin_of(gate, -2));
    sdb_free_ref_list(list);
    sdb_free_ref_list(other);
}

class DemoText : public DemoPage {
protected:
    // A string, a pick above the sheet (row 84.5: the page view reaches to 84.85), then one on it.
    DemoText() : DemoPage("type HELLO\n" + demo_page_pick(84.5, 50) + demo_page_pick(40.2, 60.2)) {}
};

TEST_F(DemoText, ATextIsPlacedOnTheSheetOnly) {
    Text* t = sdb_new_text(0, 0, 1, 1);
    ASSERT_EQ(sch_place_text(t), 1);
    EXPECT_STREQ(tw_line_text(0), "You must put it somewhere on the sheet.");
    EXPECT_EQ(t->string, "HELLO");
    EXPECT_NEAR(t->x, 40.2, 0.1);
    EXPECT_NEAR(t->y, 60.2, 0.1);
    sdb_free_text(t);
}

}  // namespace

namespace {

void quiet(const char*) {}

bool open_fetched_demo() {
    SdbHooks& h = sdb_state().hooks;
    h = SdbHooks{};
    h.show = quiet;
    h.report = quiet;
    if (!sdb_init()) return false;
    sch_install_format_hooks();
    sch_install_page_text_hook();
    char frm[256];
    lgn_resolve(frm, sizeof frm, "schematic.frm", 0);
    return sch_load_formats(frm) == SCH_FORMAT_LOADED && lib_add_source_library(LIB_FIRST, nullptr, "caestd") == 1 &&
           sch_fetch_design("DEMO") == SCH_FETCH_DONE;
}

void close_fetched_demo() {
    sch_page_view_reset();
    sch_free_pick_lists();
    sch_free_formats();
    lib_writer_clear();
    lib_reader_reset();
    ring_clear(sdb_state().route_scratch2, RING_DISPOSE);
    sdb_free_all();
    sch_program_reset();
}

// On the fetched page drawn: its routes picked and split, its page references made again and
// the connection drawn with them, its page texts made again; n: the allocation call that fails
// (0: none). Returns the number of allocation calls made for these.
int64_t draw_and_pick(int64_t n) {
    Page* page = sdb_state().current_page;
    sch_show_page(page);
    const int64_t calls_before = mem_allocation_calls();
    mem_fail_after(n);
    Connection* clk = sdb_signal_connection_on_page(sdb_find_signal(sdb_state().root_level, "CLK"), page, 0);
    double x, y;
    sch_page_to_world(13.5, 26.5, &x, &y);
    EXPECT_EQ(sch_pick_connection_route(nullptr, x, y, SCH_ROUTE_PICK_SPLIT, nullptr), clk);
    RouteLeg* first = ring_first_as<RouteLeg>(clk->legs);
    RoutePoint* p = ring_first_as<RoutePoint>(ring_first_as<RoutePoint>(first->points));
    sch_split_line_at_leg_ends(clk, first, p, ring_first_as<RoutePoint>(p), true);
    sch_make_page_references(clk, page);
    sch_take_page_references(clk);
    sch_draw_connection(clk);
    ring_for_each<Text>(page->texts, [](Text* t) {
        if (t->flags & SCH_TEXT_PAGE_NUMBERED) sdb_free_text(t);
    });
    sch_make_page_texts(page);
    sch_erase_page_segments(page, 1);
    EXPECT_FALSE(mem_failure_pending() && n > 0) << "call " << n << " was never made";
    mem_fail_after(0);
    return mem_allocation_calls() - calls_before;
}

// The drawing and picking above while memory runs out at each of its allocations in turn:
// nothing is written through a record that was never made, and closing the session gives
// everything back.
TEST(DrawAndPickAllocationSweep, EndsCleanly) {
    dlgtest::Display screen;
    sch_program_reset();
    sch_status_reset();
    ASSERT_TRUE(schtest::write_demo_design());
    // A first run makes what the program keeps once made (the routing grid map, fonts).
    mem_reset_for_tests();
    mem_enable_warnings(0);
    ASSERT_TRUE(open_fetched_demo());
    draw_and_pick(0);
    close_fetched_demo();
    const size_t before = testutil::mem_live_bytes();
    ASSERT_TRUE(open_fetched_demo());
    const int64_t calls = draw_and_pick(0);
    close_fetched_demo();
    ASSERT_GT(calls, 10);
    for (int64_t n = 1; n <= calls; ++n) {
        SCOPED_TRACE("failing allocation call " + std::to_string(n));
        mem_reset_for_tests();
        mem_enable_warnings(0);
        ASSERT_TRUE(open_fetched_demo());
        draw_and_pick(n);
        close_fetched_demo();
        EXPECT_EQ(testutil::mem_live_bytes(), before);
    }
    mem_reset_for_tests();
}

// A route built by hand on the fetched page (the picks of DemoRoute) while memory runs out at
// each of its allocations in turn; n: the failing call (0: none). Returns the number of
// allocation calls of the building.
std::string g_demo_files[LIB_FILES];   // the saved design DEMO, "" for a file it lacks

int64_t build_route(int64_t n) {
    dlgtest::Display screen(demo_page_pick(51.3, 60.2) + demo_page_pick(48.2, 55.4));
    for (int k = 0; k < LIB_FILES; ++k)
        if (!g_demo_files[k].empty()) testutil::write_file(schtest::design_file("DEMO", k), g_demo_files[k]);
    EXPECT_TRUE(open_fetched_demo());
    Page* page = sdb_state().current_page;
    sch_show_page(page);
    Connection* out = sdb_signal_connection_on_page(sdb_find_signal(sdb_state().root_level, "OUT"), page, 0);
    const int64_t calls_before = mem_allocation_calls();
    mem_fail_after(n);
    int points = sch_build_route_legs(out, 51, 54);
    EXPECT_TRUE(points == 3 || n > 0);
    EXPECT_FALSE(mem_failure_pending() && n > 0) << "call " << n << " was never made";
    mem_fail_after(0);
    const int64_t calls = mem_allocation_calls() - calls_before;
    close_fetched_demo();
    return calls;
}

TEST(BuildRouteAllocationSweep, EndsCleanly) {
    sch_program_reset();
    sch_status_reset();
    {
        testutil::ScopedEnv env;
        dlgtest::use_installation(env);
        testutil::TempDir dir(true);
        ASSERT_TRUE(schtest::write_demo_design());
        for (int k = 0; k < LIB_FILES; ++k)
            if (std::filesystem::exists(schtest::design_file("DEMO", k)))
                g_demo_files[k] = testutil::read_file(schtest::design_file("DEMO", k));
    }
    mem_reset_for_tests();
    mem_enable_warnings(0);
    build_route(0);
    const int64_t calls = build_route(0);
    ASSERT_GT(calls, 3);
    for (int64_t n = 1; n <= calls; ++n) {
        SCOPED_TRACE("failing allocation call " + std::to_string(n));
        mem_reset_for_tests();
        mem_enable_warnings(0);
        const size_t before = testutil::mem_live_bytes();
        build_route(n);
        EXPECT_EQ(testutil::mem_live_bytes(), before);
    }
    mem_reset_for_tests();
}

}  // namespace
