// Group outlines, the point-in-outline test, polyline picks, copies, highlights and signal
// merging.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/mem.h"
#include "dialogue_support.h"
#include "design_fixture.h"
#include "graphics/editor/menu.h"
#include "graphics/gk.h"
#include "sch_support.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/fetch.h"
#include "schematic/kernel/group.h"
#include "schematic/kernel/pages.h"
#include "schematic/kernel/pageview.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"
#include "schematic/kernel/status.h"

namespace {

using schtest::demo_page_pick;

// Tests the group kernel: the point-in-outline test on closed point rings, polyline picks within a
// pick tolerance, copies of polylines and text, signal merging with its pins and page connections,
// selection of placements by an outline drawn with scripted page picks, and highlighting of a
// signal's drawn connections. The outline and free_points helpers build and dispose of point
// rings. GroupTest resets editor and group state around each test, and MergeTest adds builders for
// one-pin components, signals and routed connections in the root level. DemoGroup loads the demo
// design, shows its current page and replays a script of screen picks through a test display.
RingNode* outline(const std::vector<std::pair<double, double>>& points) {
    RingNode* ring = ring_new();
    for (const auto& [x, y] : points) ring_insert_before(sdb_new_point(x, y), ring);
    // Appends a copy of the first point so the ring ends where it starts and the last edge closes
    // the outline.
    ring_insert_before(sdb_new_point(points.front().first, points.front().second), ring);
    return ring;
}

// Unlinks each point from the ring before deleting it, then disposes of the ring head itself;
// meant for rings built by outline.
void free_points(RingNode* ring) {
    ring_for_each<Point>(ring, [](Point* p) {
        ring_unlink(p);
        mem_delete(p);
    });
    mem_dispose(ring);
}

// Resets editor and group state before every test so values one test sets, such as the pick
// tolerance in the polyline test, do not reach the next.
class GroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        schtest::reset_editor();
        sch_group_reset();
    }
    void TearDown() override { schtest::clear_editor(); }
};

TEST_F(GroupTest, PointsInsideAndOutsideOutlines) {
    struct Case {
        const char* what;
        double x, y;
        int inside;
    };
    // A square; a point on a lower edge or corner counts inside, on an upper one outside.
    RingNode* square = outline({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    const Case square_cases[] = {
        {"centre", 5, 5, 1},        {"beyond x", 15, 5, 0},       {"beyond y", 5, 15, 0},
        {"lower x edge", 0, 5, 1},  {"upper x edge", 10, 5, 0},   {"lower y edge", 5, 0, 1},
        {"upper y edge", 5, 10, 0}, {"lower corner", 0, 0, 1},    {"upper corner", 10, 10, 0},
        {"mixed corner", 0, 10, 0}, {"other corner", 10, 0, 0},
    };
    // Each case is checked on its own, and the streamed shape and case name identify any failing
    // one.
    for (const Case& c : square_cases) EXPECT_EQ(sch_point_in_outline(square, c.x, c.y), c.inside) << "square " << c.what;
    // A U open toward larger x: the notch (x 3 .. 9, y 3 .. 6) is outside.
    RingNode* u = outline({{0, 0}, {0, 9}, {9, 9}, {9, 6}, {3, 6}, {3, 3}, {9, 3}, {9, 0}});
    // The notch point (6, 4.5) lies between the arms (y 3 .. 6) and right of x 3, so it is
    // outside; (1.5, 4.5) lies in the base strip x 0 .. 3.
    const Case u_cases[] = {{"notch", 6, 4.5, 0}, {"base", 1.5, 4.5, 1}, {"arm", 6, 1.5, 1}, {"other arm", 6, 7.5, 1}};
    for (const Case& c : u_cases) EXPECT_EQ(sch_point_in_outline(u, c.x, c.y), c.inside) << "U " << c.what;
    // A diamond: its slanted edges change both quadrant codes at once.
    RingNode* diamond = outline({{5, 0}, {10, 5}, {5, 10}, {0, 5}});
    // (2.5, 2.5) lies exactly on the edge from (0, 5) to (5, 0) and is expected outside, as is the
    // vertex (10, 5).
    const Case diamond_cases[] = {
        {"centre", 5, 5, 1},   {"inside near an edge", 4, 4, 1}, {"outside near a corner", 1, 1, 0},
        {"beyond", 9, 9, 0},   {"on the lower-left edge", 2.5, 2.5, 0}, {"top vertex", 10, 5, 0},
    };
    for (const Case& c : diamond_cases) EXPECT_EQ(sch_point_in_outline(diamond, c.x, c.y), c.inside) << "diamond " << c.what;
    for (RingNode* r : {square, u, diamond}) free_points(r);
}

TEST_F(GroupTest, PolylinesArePickedAtTheirNearestVertexOrLine) {
    RingNode* ring = ring_new();
    // Coordinates are flat x, y pairs, so this is (0, 0), (0, 10), (5, 10) with a count of six
    // floats; the cases' row is the x and column the y.
    const float l1[] = {0, 0, 0, 10, 5, 10};
    const float l2[] = {20, 20, 20, 20.5f};     // 0.5 long: hit at its ends only
    const float l3[] = {30, 30, 30, 30.7f};     // 0.7 long: a line
    Polyline* a = sdb_new_polyline(1, 0, l1, 6);
    Polyline* b = sdb_new_polyline(1, 0, l2, 4);
    Polyline* c = sdb_new_polyline(1, 0, l3, 4);
    for (Polyline* p : {a, b, c}) ring_insert_before(p, ring);
    struct Case {
        double row, column, tolerance;
        const Polyline* hit;
        int index;
    };
    // Worked case: (1, 6) is 1 from the line x = 0 but 4.12 from vertex (0, 10), so the line is
    // hit, and index 1 names its vertex nearer to y 6. The 0.5-long line with tolerance 0.5 is
    // only tested at its ends, while the 0.7-long one is tested as a line.
    const Case cases[] = {
        {0.5, 0.3, 2, a, 0},       // the line nearer than the vertex; its nearer end
        {1, 6, 2, a, 1},           // on the first line, nearer its second vertex
        {3, 10.5, 2, a, 2},        // the second line (its vertex (5, 10) lies 2.06 away)
        {50, 50, 2, nullptr, -1},
        {20.45, 20.25, 0.5, nullptr, -1},   // 0.45 from the short line, 0.51 from its ends
        {30.45, 30.35, 0.5, c, 0},          // 0.45 from the longer line
    };
    for (const Case& k : cases) {
        // Both fields are written together, keeping the squared one equal to the tolerance times
        // itself, since the state holds them separately.
        sch_group_state().pick_tolerance = k.tolerance;
        sch_group_state().pick_tolerance_squared = k.tolerance * k.tolerance;
        // Starts at 99 so the expectations show the call writes the index on a miss too, as -1.
        int index = 99;
        EXPECT_EQ(sch_pick_polyline_at(ring, k.row, k.column, &index, nullptr), k.hit) << k.row << "," << k.column;
        EXPECT_EQ(index, k.index) << k.row << "," << k.column;
    }
    // A symbol's polyline is moved by the placement's grid position.
    sch_group_reset();
    RingNode* symbol = ring_new();
    const float s[] = {0, 0, 0, 4};
    Polyline* line = sdb_new_polyline(1, 0, s, 4);
    ring_insert_before(line, symbol);
    // The placement shifts the line (0, 0)-(0, 4) to (10, 20)-(10, 24); (10.5, 23) is 0.5 from it
    // and nearer (10, 24), hence index 1.
    Placement at{};
    at.grid_x = 10;
    at.grid_y = 20;
    int index = -1;
    EXPECT_EQ(sch_pick_polyline_at(symbol, 10.5, 23, &index, &at), line);
    EXPECT_EQ(index, 1);
    // A point near the unshifted line misses, showing the grid offset is applied rather than
    // ignored.
    EXPECT_EQ(sch_pick_polyline_at(symbol, 0.5, 3, &index, &at), nullptr);
    for (RingNode* r : {ring, symbol}) {
        ring_for_each<Polyline>(r, [](Polyline* p) { sdb_free_polyline(p); });
        mem_dispose(r);
    }
}

TEST_F(GroupTest, CopiesKeepTheItemAndJoinTheRingGiven) {
    RingNode* ring = ring_new();
    const float xy[] = {1, 2, 3, 4};
    Polyline* p = sdb_new_polyline(3, 0.5, xy, 4);
    // The copy is a new polyline with equal type, width and points, inserted into the ring passed,
    // where it becomes the first item.
    Polyline* q = sdb_copy_polyline(p, ring);
    EXPECT_NE(q, p);
    EXPECT_EQ(q->line_type, 3);
    EXPECT_FLOAT_EQ(q->width, 0.5f);
    EXPECT_EQ(q->points, p->points);
    EXPECT_EQ(ring_first(ring), q);
    Text* t = sdb_new_text(5, 6, 1.2, 0.8);
    t->spacing = 0.25f;
    t->orientation = 90;
    t->flags = 3;
    t->string = "HELLO";
    // With no ring given, the copy keeps every text field but its next link stays null.
    Text* u = sdb_copy_text(t, nullptr);
    EXPECT_EQ(u->x, 5.0f);
    EXPECT_EQ(u->y, 6.0f);
    EXPECT_FLOAT_EQ(u->height, 1.2f);
    EXPECT_FLOAT_EQ(u->width, 0.8f);
    EXPECT_FLOAT_EQ(u->spacing, 0.25f);
    EXPECT_EQ(u->orientation, 90);
    EXPECT_EQ(u->flags, 3);
    EXPECT_EQ(u->string, "HELLO");
    EXPECT_EQ(u->next, nullptr);
    sdb_free_polyline(p);
    sdb_free_polyline(q);
    sdb_free_text(t);
    sdb_free_text(u);
    mem_dispose(ring);
}

// ---- Merging ------------------------------------------------------------------------------

class MergeTest : public GroupTest {
protected:
    // Makes a component type T<n> with one part holding one pin definition, adds component U<n> to
    // the root level and returns the pin instance of its first placement; made_ keeps the names
    // unique.
    PinInstance* pin() {
        CompType* t = sdb_new_component_type("T" + std::to_string(++made_), 1);
        ring_insert_before(t, sdb_state().types);
        FuncPart* f = sdb_new_func_part(1, 0, 1);
        f->pins[0] = sdb_new_pin_def(1, 0);
        t->parts[0] = f;
        Component* c = sdb_add_component(sdb_state().root_level, t, "U" + std::to_string(made_));
        return c->placements[0]->pins[0];
    }
    // The kind goes into the flags byte whose low two bits the tests read back: 0 for a plain net,
    // 1 for a bus, 2 for a member carrying a bit number.
    Signal* signal(const std::string& name, int kind, std::vector<PinInstance*> pins) {
        Signal* s = sdb_new_signal(name);
        s->flags = static_cast<uint8_t>(kind);
        ring_insert_before(s, sdb_state().root_level->signals);
        for (PinInstance* p : pins) sdb_connect_pin(s, p);
        return s;
    }
    // A routed connection (state 0 with one leg) on a page.
    Connection* routed(Signal* s, Page* page) {
        Connection* c = sdb_new_connection(page, s, true, 0);
        ring_insert_before(sdb_new_route_leg(nullptr, 0, 1), c->legs);
        return c;
    }
    int made_ = 0;
};

// sdb_merge_signals takes the second signal by reference and sets it to null once it is absorbed
// into the first.
TEST_F(MergeTest, ABusStaysABusAndANetJoinsTheBusOfItsMember) {
    PinInstance* p1 = pin();
    PinInstance* p2 = pin();
    PinInstance* p3 = pin();
    Signal* bus = signal("DATA", 1, {p1});
    Signal* member = signal("D3", 2, {p1, p2});
    member->bit = 3;
    sdb_merge_signals(bus, member, false);
    EXPECT_EQ(bus->flags & 3, 1);
    // The bus had p1 and the member p1 and p2; the shared p1 is counted once, giving 2.
    EXPECT_EQ(ring_count(bus->pins), 2);
    EXPECT_EQ(member, nullptr);
    // The member is gone: its pins, now listed by the bus, name no signal.
    EXPECT_EQ(p1->signal, nullptr);
    EXPECT_EQ(p2->signal, nullptr);

    Signal* bus2 = signal("ADDR", 1, {p3});
    Signal* member2 = signal("A7", 2, {p3});
    member2->bit = 7;
    PinInstance* p4 = pin();
    Signal* net = signal("N", 0, {p4});
    // Merging a member into a plain net turns the net into a member: it takes kind 2 and bit 7,
    // its pins and p3 name it, and bus ADDR keeps kind 1.
    sdb_merge_signals(net, member2, false);
    EXPECT_EQ(net->flags & 3, 2);
    EXPECT_EQ(net->bit, 7);
    EXPECT_EQ(p3->signal, net);
    EXPECT_EQ(p4->signal, net);
    EXPECT_EQ(bus2->flags & 3, 1);
}

TEST_F(MergeTest, AConnectionOnAPageOfItsOwnMovesAndOneOnASharedPageIsDropped) {
    // B has connections on pages 1 and 2, A only on page 1: B's page-2 connection becomes A's,
    // B's page-1 connection goes and A's is unrouted to take B's pins.
    Level* root = sdb_state().root_level;
    Page* p1 = sdb_new_page("1", nullptr, root);
    Page* p2 = sdb_new_page("2", nullptr, root);
    PinInstance* pa = pin();
    PinInstance* pb = pin();
    Signal* a = signal("A", 0, {pa});
    Signal* b = signal("B", 0, {pb});
    Connection* a1 = routed(a, p1);
    routed(b, p1);
    Connection* b2 = routed(b, p2);
    sdb_merge_signals(a, b, true);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(ring_count(a->connections), 2);
    EXPECT_EQ(b2->signal, a);
    // The low three bits hold the connection state: 0 is routed with legs kept, 1 is unrouted with
    // its legs emptied.
    EXPECT_EQ(b2->flags & 7, 0);
    EXPECT_FALSE(ring_is_empty(b2->legs));
    EXPECT_EQ(a1->flags & 7, 1);
    EXPECT_TRUE(ring_is_empty(a1->legs));
    // Page 1 keeps only A's connection once B's is dropped, and page 2 keeps the one that moved.
    EXPECT_EQ(ring_count(p1->connections), 1);
    EXPECT_EQ(ring_count(p2->connections), 1);
    EXPECT_EQ(pb->signal, a);
    EXPECT_EQ(ring_count(a->pins), 2);
}

TEST_F(MergeTest, ConnectionSymbolsPassToTheMergedSignalWhichLosesItsRoutes) {
    Page* p1 = sdb_new_page("1", nullptr, sdb_state().root_level);
    Signal* a = signal("A", 0, {pin()});
    Signal* gnd = signal("GND", 0, {pin()});
    gnd->flags |= SCH_SIGNAL_SYMBOLS;
    Connection* c = routed(a, p1);
    sdb_merge_signals(a, gnd, false);
    // A takes GND's symbols flag, and its routed connection drops to state 1 with no legs.
    EXPECT_NE(a->flags & SCH_SIGNAL_SYMBOLS, 0);
    EXPECT_EQ(c->flags & 7, 1);
    EXPECT_TRUE(ring_is_empty(c->legs));
}

// ---- On the page ----------------------------------------------------------------------------

class DemoGroup : public ::testing::Test {
protected:
    // The script is handed to the test display, which replays it as screen input during the test.
    explicit DemoGroup(const std::string& script) : screen_(script) {}
    // The design is written before the session opens and fetched before its current page is shown;
    // each step needs the one before it.
    void SetUp() override {
        sch_program_reset();
        sch_status_reset();
        sch_group_reset();
        ASSERT_TRUE(schtest::write_demo_design());
        ASSERT_TRUE(schtest::open_design_session());
        ASSERT_EQ(sch_fetch_design("DEMO"), SCH_FETCH_DONE);
        sch_show_page(sdb_state().current_page);
    }
    void TearDown() override {
        sch_page_view_reset();
        schtest::close_design_session();
        sch_program_reset();
    }
    // Each reference cell targets a placement, rendered as owner identity and part number, for
    // example IC1/1.
    std::vector<std::string> identities(RingNode* list) {
        std::vector<std::string> out;
        ring_for_each<ReferenceCell>(list, [&](ReferenceCell* c) {
            auto* p = static_cast<Placement*>(c->target);
            out.push_back(sdb_owner_component(p)->identity + "/" + std::to_string(p->part->number));
        });
        return out;
    }
    dlgtest::Display screen_;
};

class DemoOutline : public DemoGroup {
protected:
    // Around IC1/1 (10, 20), IC1/2 (20, 20) and R1 (40, 30), closed on the first point; then
    // two points and a pick in the answer field; then two points and a pick in the menus.
    DemoOutline()
        : DemoGroup(demo_page_pick(5.2, 15.3) + demo_page_pick(4.8, 35.2) + demo_page_pick(45.1, 34.7) +
                    demo_page_pick(44.8, 15.1) + demo_page_pick(5.1, 14.9) +   // closes
                    demo_page_pick(5, 5) + demo_page_pick(60, 100) + "pick 307 629\n" +
                    demo_page_pick(5, 5) + demo_page_pick(60, 100) + "pick 980 400\n") {}
};

TEST_F(DemoOutline, AnOutlinePicksThePartsItEnclosesAndLeavesNoEcho) {
    schtest::set_menu_view();
    RingNode* list = ring_new();
    // The five picks close on the first point, so the outline around IC1/1, IC1/2 and R1 selects
    // those three parts in that order.
    EXPECT_EQ(sch_select_group(list), SCH_GROUP_PARTS);
    EXPECT_EQ(identities(list), (std::vector<std::string>{"IC1/1", "IC1/2", "R1/1"}));
    EXPECT_TRUE(ring_is_empty(sdb_state().scratch_segments));
    EXPECT_TRUE(ring_is_empty(gk_state().echoes));
    sdb_free_ref_list(list);
    // Two points closed by a pick outside the page view enclose nothing.
    list = ring_new();
    EXPECT_EQ(sch_select_group(list), SCH_GROUP_EMPTY);
    EXPECT_TRUE(ring_is_empty(list));
    EXPECT_TRUE(ring_is_empty(sdb_state().scratch_segments));
    // A menu pick cancels: the echo lines go and the pick is left for the command loop.
    EXPECT_FALSE(menu_state().input_pending);
    EXPECT_EQ(sch_select_group(list), SCH_GROUP_CANCELLED);
    EXPECT_TRUE(ring_is_empty(list));
    EXPECT_TRUE(ring_is_empty(sdb_state().scratch_segments));
    EXPECT_TRUE(ring_is_empty(gk_state().echoes));
    EXPECT_TRUE(menu_state().input_pending);
    sdb_free_ref_list(list);
}

class DemoSignals : public DemoGroup {
protected:
    DemoSignals() : DemoGroup("") {}
    // Finds the pin instance whose definition has the given number, skipping empty slots and ones
    // with no definition; returns null when none matches.
    static PinInstance* pin_of(Placement* p, int number) {
        for (PinInstance* i : p->pins)
            if (i && i->def && i->def->number == number) return i;
        return nullptr;
    }
};

TEST_F(DemoSignals, EveryClashingConnectionOfAMergeIsRoutedAgain) {
    Level* root = sdb_state().root_level;
    Page* p1 = sdb_state().current_page;
    Page* p2 = sdb_find_page(root, "2");
    Signal* clk = sdb_find_signal(root, "CLK");
    Connection* c1 = sdb_signal_connection_on_page(clk, p1, 0);
    Connection* c2 = sdb_signal_connection_on_page(clk, p2, 0);
    ASSERT_FALSE(ring_is_empty(c1->legs));
    // CLK routed on page 2 too.
    schtest::add_route_leg(c2, 0, 1, {31, 40, 31, 45});
    // Clearing the low three bits marks CLK's page-2 connection as routed (state 0) now that it
    // has a leg.
    c2->flags = static_cast<uint8_t>(c2->flags & ~7);
    // A signal on free pins of IC1/1 (page 1) and IC2/1 (page 2), with a connection on each.
    Signal* b = sdb_new_signal("B");
    ring_insert_before(b, root->signals);
    // Pin number -2 on IC1/1 and IC2/1 must be free, as the assertion below checks before B claims
    // them.
    PinInstance* on1 = pin_of(sdb_find_component(root, "IC1")->placements[0], -2);
    PinInstance* on2 = pin_of(sdb_find_component(root, "IC2")->placements[0], -2);
    ASSERT_TRUE(on1 && on2 && !on1->signal && !on2->signal);
    sdb_connect_pin(b, on1);
    sdb_connect_pin(b, on2);
    // B now has a connection on page 1 and one on page 2, each clashing with a CLK connection on
    // the same page.
    sdb_new_connection(p1, b, true, 0);
    sdb_new_connection(p2, b, true, 0);
    sdb_merge_signals(clk, b, true);
    EXPECT_EQ(b, nullptr);
    // The clash on the current page came first; page 2 gained a pin too and is routed again.
    EXPECT_EQ(c1->flags & 7, 1);
    EXPECT_TRUE(ring_is_empty(c1->legs));
    EXPECT_EQ(c2->flags & 7, 1);
    EXPECT_TRUE(ring_is_empty(c2->legs));
    EXPECT_EQ(on1->signal, clk);
    EXPECT_EQ(on2->signal, clk);
    // After the merge page 2 holds only CLK's connection, B's having been dropped.
    EXPECT_EQ(ring_count(p1->connections), 7);
    EXPECT_EQ(ring_count(p2->connections), 1);
}

TEST_F(DemoSignals, HighlightsFollowTheSignalBitAndAreCounted) {
    Signal* clk = sdb_find_signal(sdb_state().root_level, "CLK");
    Connection* shown = sdb_signal_connection_on_page(clk, sdb_state().current_page, 0);
    ASSERT_NE(shown->segment, 0);
    // Bit 128 of the signal's flags selects highlighting; the next call applies it to the signal's
    // drawn connections and counts them.
    clk->flags |= 128;
    sch_highlight_connection(clk);
    // Only the connection drawn (page 1) has a segment to highlight.
    EXPECT_EQ(sch_group_state().highlighted_connections, 1);
    EXPECT_NE(gk_find_segment(shown->segment)->flags & SEG_HIGHLIGHTED, 0);
    // Clearing the bit and calling again removes the segment highlight and resets the count to
    // zero.
    clk->flags &= static_cast<uint8_t>(~128);
    sch_highlight_connection(clk);
    EXPECT_EQ(sch_group_state().highlighted_connections, 0);
    EXPECT_EQ(gk_find_segment(shown->segment)->flags & SEG_HIGHLIGHTED, 0);
}

}  // namespace
