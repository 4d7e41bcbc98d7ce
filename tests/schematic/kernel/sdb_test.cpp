// The drawing database: name checks, orientation, lookups and the page-free cascade.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "schematic/kernel/group.h"
#include "schematic/kernel/sdb.h"
#include "schematic/library/libcodec.h"

namespace {

std::vector<std::string> g_messages;
void capture(const char* t) { g_messages.push_back(t); }

class SdbTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_messages.clear();
        sdb_state().hooks = SdbHooks{};
        sdb_state().hooks.report = capture;
        sdb_init();
    }
    void TearDown() override { sdb_free_all(); }
};

CompType* two_pin_type(const char* name, int parts) {
    CompType* t = sdb_new_component_type(name, parts);
    ring_insert_before(t, sdb_state().types);
    for (int p = 0; p < parts; ++p) {
        FuncPart* f = sdb_new_func_part(p + 1, 1, 1);
        f->pins[0] = sdb_new_pin_def(-(2 * p + 1), 0);
        f->pins[0]->texts[0] = "A";
        f->pins[1] = sdb_new_pin_def(2 * p + 2, 0);
        f->pins[1]->texts[0] = "Y";
        t->parts[p] = f;
    }
    return t;
}

// Every pin reference of every signal points at a pin of a live component or placement.
void expect_no_dangling(Level* level) {
    std::vector<PinInstance*> pins;
    for (RingNode* n = ring_first(level->components); n; n = ring_first(n))
        for (Placement* p : static_cast<Component*>(n)->placements)
            for (PinInstance* i : p->pins) pins.push_back(i);
    for (Placement* p : level->placements)
        for (PinInstance* i : p->pins) pins.push_back(i);
    for (RingNode* s = ring_first(level->signals); s; s = ring_first(s))
        for (RingNode* c = ring_first(static_cast<Signal*>(s)->pins); c; c = ring_first(c)) {
            void* target = static_cast<ReferenceCell*>(c)->target;
            bool found = false;
            for (PinInstance* i : pins) found = found || i == target;
            EXPECT_TRUE(found) << static_cast<Signal*>(s)->name;
        }
}

}  // namespace

TEST_F(SdbTest, BadNamesAreRefusedWhereTheyEnter) {
    const std::string bad[] = {"", "A B", "TAB\tX", std::string(80, 'N'), "LF\n"};
    for (const std::string& name : bad) {
        g_messages.clear();
        EXPECT_EQ(sdb_new_signal(name), nullptr);
        EXPECT_EQ(sdb_alloc_component(name, 1), nullptr);
        EXPECT_EQ(sdb_new_page(name, nullptr, sdb_state().root_level), nullptr);
        EXPECT_EQ(sdb_new_component_type(name, 1), nullptr);
        EXPECT_EQ(sdb_new_parameter(name, 1, "T"), nullptr);
        EXPECT_EQ(sdb_new_source_library(name), nullptr);
        ASSERT_EQ(g_messages.size(), 6u);
        EXPECT_EQ(g_messages[0].rfind("\nSorry, \"", 0), 0u);
    }
    EXPECT_TRUE(ring_is_empty(sdb_state().root_level->pages));
    Signal* s = sdb_new_signal(std::string(79, 'S'));
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(sdb_rename_signal(s, "TWO WORDS"));
    EXPECT_EQ(s->name, std::string(79, 'S'));
    sdb_free_signal(s);
    EXPECT_EQ(s, nullptr);
}

TEST_F(SdbTest, OrientationIsDegreesAndMirroringOnlyAFlag) {
    CompType* t = two_pin_type("G", 1);
    Component* c = sdb_add_component(sdb_state().root_level, t, "U1");
    Page* p = sdb_new_page("1", nullptr, sdb_state().root_level);
    struct Case { int in; int16_t out; };
    for (Case k : {Case{270, 270}, Case{-90, 270}, Case{450, 90}, Case{359, 359}, Case{1, 1}}) {
        sdb_place(c->placements[0], p, 1, 2, k.in, 0);
        EXPECT_EQ(c->placements[0]->orientation, k.out) << k.in;
        EXPECT_EQ(c->placements[0]->flags & 1, 0) << "an odd angle is not a mirror";
    }
    sdb_place(c->placements[0], p, 1, 2, 180, 1);
    EXPECT_EQ(c->placements[0]->orientation, 180);
    EXPECT_EQ(c->placements[0]->flags, 1);
    EXPECT_EQ(ring_count(p->placements), 1);   // placed once however often it moves
}

TEST_F(SdbTest, APageListsAPartExactlyWhileThePartNamesIt) {
    CompType* t = two_pin_type("G", 1);
    Component* c = sdb_add_component(sdb_state().root_level, t, "U1");
    Placement* part = c->placements[0];
    Page* p1 = sdb_new_page("1", nullptr, sdb_state().root_level);
    Page* p2 = sdb_new_page("2", nullptr, sdb_state().root_level);
    // Each step: the page the part is put on (null: taken off), then how many times each
    // page lists it.
    struct Step { Page* to; int on_p1; int on_p2; };
    const Step steps[] = {{p1, 1, 0}, {p2, 0, 1}, {p1, 1, 0}, {p1, 1, 0}, {nullptr, 0, 0},
                          {p1, 1, 0}, {nullptr, 0, 0}, {p2, 0, 1}, {p2, 0, 1}, {p1, 1, 0}};
    int n = 0;
    for (const Step& k : steps) {
        EXPECT_EQ(sdb_place(part, k.to, 3, 4, 0, 0), true) << n;
        EXPECT_EQ(part->page, k.to) << n;
        EXPECT_EQ(ring_count(p1->placements), k.on_p1) << n;
        EXPECT_EQ(ring_count(p2->placements), k.on_p2) << n;
        ++n;
    }
}

TEST_F(SdbTest, TypeWithoutFuncPartsHasEmptyPlacementArrays) {
    CompType* t = sdb_new_component_type("BARE", 0);
    ring_insert_before(t, sdb_state().types);
    Component* c = sdb_add_component(sdb_state().root_level, t, "X1");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->placements.empty());
    EXPECT_EQ(t->instance_count, 1);
}

TEST_F(SdbTest, LookupsReturnTheFirstOfTwoNamesakes) {
    Level* root = sdb_state().root_level;
    Signal* a = sdb_new_signal("N");
    Signal* b = sdb_new_signal("N");
    ring_insert_before(a, root->signals);
    ring_insert_before(b, root->signals);
    EXPECT_EQ(sdb_find_signal(root, "N"), a);
    EXPECT_EQ(sdb_find_signal(root, "M"), nullptr);
    CompType* t = two_pin_type("G", 2);
    Component* c = sdb_add_component(root, t, "U1");
    EXPECT_EQ(sdb_find_component(root, "U1"), c);
    EXPECT_EQ(sdb_find_func_part_by_pin(t, 4), t->parts[1]);
    EXPECT_EQ(sdb_find_component_pin(c, "Y"), c->placements[0]->pins[1]);
    EXPECT_EQ(sdb_find_part_pin(c->placements[1], "Z"), nullptr);
    EXPECT_EQ(g_messages.back(), "TVK002 Missing internal pin.");
}

TEST_F(SdbTest, MergingMovesPinsAndConnectionsAndDropsClashes) {
    Level* root = sdb_state().root_level;
    CompType* t = two_pin_type("G", 1);
    Component* c = sdb_add_component(root, t, "U1");
    Page* p1 = sdb_new_page("1", nullptr, root);
    Page* p2 = sdb_new_page("2", nullptr, root);
    Signal* a = sdb_new_signal("A");
    Signal* b = sdb_new_signal("B");
    ring_insert_before(a, root->signals);
    ring_insert_before(b, root->signals);
    sdb_connect_pin(a, c->placements[0]->pins[0]);
    sdb_connect_pin(b, c->placements[0]->pins[1]);
    sdb_new_connection(p1, a, true, 0);
    sdb_new_connection(p1, b, true, 0);
    Connection* moved = sdb_new_connection(p2, b, true, 0);
    sdb_merge_signals(a, b, true);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(ring_count(a->pins), 2);
    EXPECT_EQ(c->placements[0]->pins[1]->signal, a);
    EXPECT_EQ(ring_count(a->connections), 2);
    EXPECT_EQ(moved->signal, a);
    EXPECT_EQ(ring_count(p1->connections), 1);
    EXPECT_EQ(static_cast<Connection*>(ring_first(a->connections))->flags & 7, 1);
}

// Freeing a page frees its connections, takes bus pins on it off their buses, deletes
// components left without a placed part, frees signals left without pins and keeps the
// rest of the level whole (run under the sanitizers: no use of freed records).
TEST_F(SdbTest, FreeingAPageLeavesNoDanglingReference) {
    Level* root = sdb_state().root_level;
    CompType* g = two_pin_type("G", 2);
    CompType* gec = two_pin_type("_GEC1", 1);
    Page* p1 = sdb_new_page("1", nullptr, root);
    Page* p2 = sdb_new_page("2", nullptr, root);
    sdb_state().current_page = p1;
    Component* u1 = sdb_add_component(root, g, "U1");   // part 1 on page 1, part 2 on page 2
    Component* u2 = sdb_add_component(root, g, "U2");   // only on page 1
    Component* j1 = sdb_add_component(root, gec, "J1"); // only on page 1
    sdb_place(u1->placements[0], p1, 1, 1, 0, 0);
    sdb_place(u1->placements[1], p2, 1, 1, 0, 0);
    sdb_place(u2->placements[0], p1, 3, 1, 0, 0);
    sdb_place(j1->placements[0], p1, 5, 1, 0, 0);
    Signal* local = sdb_new_signal("LOCAL");   // pins only on page 1
    Signal* both = sdb_new_signal("BOTH");     // pins on both pages
    Signal* bus = sdb_new_signal("BUS");
    bus->flags = 1;
    for (Signal* s : {local, both, bus}) ring_insert_before(s, root->signals);
    sdb_connect_pin(local, u2->placements[0]->pins[0]);
    sdb_connect_pin(local, j1->placements[0]->pins[0]);
    sdb_connect_pin(both, u1->placements[0]->pins[1]);
    sdb_connect_pin(both, u1->placements[1]->pins[0]);
    sdb_connect_pin(bus, u1->placements[0]->pins[0]);
    sdb_connect_pin(bus, u1->placements[1]->pins[1]);
    Connection* c = sdb_new_connection(p1, local, true, 0);
    RouteLeg* leg = sdb_new_route_leg(nullptr, 4, 1);
    RoutePoint* rp = sdb_new_route_point(u2->placements[0]->pins[0]);
    ring_insert_before(rp, leg->points);
    ring_insert_before(leg, c->legs);
    sdb_new_connection(p1, both, true, 0);
    sdb_new_connection(p2, both, true, 0);
    Text* t = sdb_new_text(0, 0, 1, 1);
    t->string = "T";
    ring_insert_before(t, p1->texts);

    sdb_free_page(p1);
    EXPECT_EQ(p1, nullptr);
    EXPECT_EQ(sdb_state().current_page, nullptr);
    EXPECT_EQ(ring_count(root->pages), 1);
    EXPECT_EQ(sdb_find_component(root, "U2"), nullptr);
    EXPECT_EQ(sdb_find_component(root, "J1"), nullptr);
    EXPECT_EQ(sdb_find_component(root, "U1"), u1);
    EXPECT_EQ(u1->placements[0]->page, nullptr);
    EXPECT_EQ(g->instance_count, 1);
    EXPECT_EQ(sdb_find_component_type("_GEC1"), nullptr);   // nobody uses it any more
    EXPECT_EQ(sdb_find_signal(root, "LOCAL"), nullptr);
    Signal* kept = sdb_find_signal(root, "BOTH");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(ring_count(kept->pins), 2);
    EXPECT_EQ(ring_count(kept->connections), 1);
    Signal* kept_bus = sdb_find_signal(root, "BUS");
    ASSERT_NE(kept_bus, nullptr);
    EXPECT_EQ(ring_count(kept_bus->pins), 1);   // its pin on the freed page left the bus
    expect_no_dangling(root);
    // The rest of the level can still be freed page by page.
    sdb_free_page(p2);
    expect_no_dangling(root);
    EXPECT_TRUE(ring_is_empty(root->pages));
}

// A second connection of a signal on one page is a plain record the page does not
// reference; it goes with the page, and freeing the level after freeing its pages touches
// no freed page (run under the sanitizers).
TEST_F(SdbTest, PlainConnectionGoesWithItsPage) {
    Level* root = sdb_state().root_level;
    Page* p1 = sdb_new_page("1", nullptr, root);
    Page* p2 = sdb_new_page("2", nullptr, root);
    Signal* s = sdb_new_signal("S");
    ring_insert_before(s, root->signals);
    Connection* kept = sdb_new_connection(p2, s, true, 0);
    sdb_new_connection(p1, s, true, 0);
    sdb_new_connection(p1, s, false, 0);   // plain record on page 1
    sdb_new_connection(p2, s, false, 0);   // plain record on page 2
    sdb_free_page(p1);
    EXPECT_EQ(ring_count(s->connections), 2);
    for (RingNode* c = ring_first(s->connections); c; c = ring_first(c))
        EXPECT_EQ(static_cast<Connection*>(c)->page, p2);
    EXPECT_EQ(static_cast<Connection*>(ring_first(s->connections)), kept);
    Level* level = root;
    sdb_free_level(level);   // page 2 goes first, then the signal with its connections
    EXPECT_EQ(level, nullptr);
    EXPECT_EQ(sdb_state().root_level, nullptr);
}

TEST_F(SdbTest, SpecialDataRowCountStaysInSixteenBits) {
    SpecialData* s = sdb_new_special_data("LIB", 1, 40000, "SET");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->rows, 32767);
    EXPECT_EQ(s->prompts.size(), 32767u);
    EXPECT_EQ(s->chars[0].size(), 32767u);
}

// A macro whose level comes before the level that uses it in the list: freeing the
// database never reaches the first level again through the second's components (the
// sanitizer build reports the use of freed memory).
TEST_F(SdbTest, ResetFreesMacroLevelsInAnyOrder) {
    CompType* inner = two_pin_type("INNER", 1);
    CompType* outer = two_pin_type("OUTER", 1);
    for (CompType* t : {inner, outer}) {
        Level* l = sdb_new_level(1);
        ring_insert_before(l, sdb_state().levels);
        l->type = t;
        t->level = l;
    }
    Component* c = sdb_add_component(outer->level, inner, "I1");
    ASSERT_EQ(c->macro_level, inner->level);
    sdb_add_component(sdb_state().root_level, outer, "O1");
    sdb_free_all();
    EXPECT_EQ(sdb_state().levels, nullptr);
    sdb_init();   // for TearDown
}

// Freeing the current type, page or library through the state's own pointer frees the record
// and clears the pointer (the record used to stay on its list, unfreed, with the pointer gone).
TEST_F(SdbTest, FreeingThroughTheStatesOwnPointerFreesTheRecord) {
    SchematicDatabase& db = sdb_state();
    db.current_type = two_pin_type("GONE", 1);
    ASSERT_NE(sdb_find_component_type("GONE"), nullptr);
    sdb_delete_component_type(db.current_type);
    EXPECT_EQ(db.current_type, nullptr);
    EXPECT_EQ(sdb_find_component_type("GONE"), nullptr);

    db.current_page = sdb_new_page("9", nullptr, db.root_level);
    sdb_free_page(db.current_page);
    EXPECT_EQ(db.current_page, nullptr);
    EXPECT_EQ(sdb_find_page(db.root_level, "9"), nullptr);

    Library* lib = sdb_new_source_library("mine");
    ring_insert_before(lib, db.libraries);
    db.current_library = lib;
    sdb_free_library(db.current_library);
    EXPECT_EQ(db.current_library, nullptr);
    EXPECT_EQ(sdb_find_source_library("mine"), nullptr);
}

// The links kept for speed: the level's buses follow the signals listed and freed, and
// deleting components and parts goes through the cells they keep. Each link left stale by a
// change made behind the database's back is named by the check.
TEST_F(SdbTest, KeptBusesAndCellsFollowTheChangesAndAStaleOneIsNamed) {
    Level* root = sdb_state().root_level;
    CompType* t = two_pin_type("G", 1);
    Page* page = sdb_new_page("1", nullptr, root);
    std::vector<Component*> parts;
    for (const char* id : {"U1", "U2", "U3"}) {
        parts.push_back(sdb_add_component(root, t, id));
        ASSERT_TRUE(sdb_place(parts.back()->placements[0], page, 10, 10 * static_cast<int>(parts.size()), 0, 0));
    }
    Signal* net = sdb_new_signal("N");
    Signal* member = sdb_new_signal("D0");
    member->flags = 2;
    Signal* bus = sdb_new_signal("DBUS");
    bus->flags = 1;
    for (Signal* s : {net, member}) sdb_list_signal(root, s);
    EXPECT_TRUE(sdb_level_buses(root).empty());
    sdb_list_signal(root, bus);
    ASSERT_EQ(sdb_level_buses(root), std::vector<Signal*>{bus});
    sdb_connect_pin(net, parts[0]->placements[0]->pins[1]);
    sdb_connect_pin(net, parts[1]->placements[0]->pins[0]);
    sdb_connect_pin(member, parts[1]->placements[0]->pins[1]);
    sdb_connect_pin(member, parts[2]->placements[0]->pins[0]);
    for (PinInstance* pin : {parts[1]->placements[0]->pins[1], parts[2]->placements[0]->pins[0]})
        ring_insert_before(sdb_new_ref_cell(pin), bus->pins);
    Connection* first = sdb_new_connection(page, net, true, 0);
    sdb_new_connection(page, bus, true, 0);
    EXPECT_EQ(sdb_stale_links(page), "");

    // U2's pins leave the net and the bus through the bus list; U2 leaves its type's list.
    Component* u2 = parts[1];
    sdb_delete_component(u2, root);
    EXPECT_EQ(ring_count(net->pins), 1);
    EXPECT_EQ(ring_count(bus->pins), 1);
    EXPECT_EQ(ring_count(t->instances), 2);
    EXPECT_EQ(ring_count(page->placements), 2);
    EXPECT_EQ(sdb_stale_links(page), "");
    expect_no_dangling(root);

    Signal* other = sdb_new_signal("EBUS");
    other->flags = 1;
    ReferenceCell* moved = first->page_cell;
    Component* u3 = parts[2];
    const struct {
        const char* name;
        std::function<void()> change, undo;
        const char* stale;
    } cases[] = {
        {"bus listed by hand", [&] { ring_insert_before(other, root->signals); }, [&] { ring_unlink(other); },
         "stale list of buses\n"},
        {"connection moved first by hand", [&] { ring_insert_before(moved, page->connections); },
         [&] { ring_insert_after(moved, page->connections); }, "connection out of page order\n"},
        {"type cell unlinked by hand", [&] { ring_unlink(u3->type_cell); },
         [&] { ring_insert_before(u3->type_cell, t->instances); }, "stale type cell of a component\n"},
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_EQ(sdb_stale_links(page), c.stale) << c.name;
        c.undo();
        EXPECT_EQ(sdb_stale_links(page), "") << c.name;
    }
    sdb_free_signal(other);

    // A bus freed leaves the list; one listed through the database joins it.
    sdb_free_signal(bus);
    EXPECT_TRUE(sdb_level_buses(root).empty());
    Signal* again = sdb_new_signal("FBUS");
    again->flags = 1;
    sdb_list_signal(root, again);
    EXPECT_EQ(sdb_level_buses(root), std::vector<Signal*>{again});
    EXPECT_EQ(sdb_stale_links(page), "");
}

namespace {

Level* g_reading_level = nullptr;
// A listener that looks at the level's buses whenever it is told of a change, as a map that
// follows the buses' connections may.
void read_buses(SdbChange, const void*, const Page*) {
    if (g_reading_level) sdb_level_buses(g_reading_level);
}

}  // namespace

// A bus freed while a listener reads the level's buses (told of the bus's connection going
// with it): the list read during the free must not outlive the free with the freed bus in it.
TEST_F(SdbTest, ABusFreedUnderAListenerThatReadsTheBusesLeavesNoStaleList) {
    Level* root = sdb_state().root_level;
    Page* page = sdb_new_page("1", nullptr, root);
    Signal* bus = sdb_new_signal("DBUS");
    bus->flags = 1;
    sdb_list_signal(root, bus);
    ASSERT_NE(sdb_new_connection(page, bus, true, 0), nullptr);
    ASSERT_EQ(sdb_level_buses(root), std::vector<Signal*>{bus});
    g_reading_level = root;
    sdb_set_change_listener(read_buses);
    sdb_free_signal(bus);
    sdb_set_change_listener(nullptr);
    g_reading_level = nullptr;
    EXPECT_EQ(bus, nullptr);
    EXPECT_EQ(sdb_stale_links(page), "");
    EXPECT_TRUE(sdb_level_buses(root).empty());
}
