// The symbol editor's pin commands on the demo design: pins drawn and given parameters by
// script, saved and fetched back; pins erased off their signals; a macro's own pins following;
// refused pin texts; the snap grid.
#include <gtest/gtest.h>

#include <string>

#include "symbol_script.h"
#include "graphics/editor/menu.h"
#include "schematic/commands/symedit.h"
#include "schematic/kernel/editor.h"

namespace {

PinDef* def_named(const CompType* t, const std::string& name) {
    for (const FuncPart* f : t->parts)
        for (PinDef* d : f->pins)
            if (d->texts[0] == name) return d;
    return nullptr;
}


// R1 stands at (40, 30) unturned and unmirrored: symbol point (x, y) is page point
// (40 + x, 30 + y); picks land within 0.1. PIN-make draws (0, -2) -> (0, -5): RESISTOR's pins
// are named "1" and "2" (inputs -1, -2, outputs 1, 2), so the
// new one is "3", an input numbered -3. A second try from (3, 3) to (3.3, 3.3) is too short.
// PIN-param on the new pin: "2" is taken and asked again, "A B" refused, then "9", the name
// "CTRL" and "N" (number hidden).
class DrawPins : public SymbolScript {
protected:
    DrawPins()
        : SymbolScript(schtest::demo_page_pick(40, 28) + schtest::demo_page_pick(40, 25) +
                       schtest::demo_page_pick(43, 33) + schtest::demo_page_pick(43.3, 33.3) + kMenuPick +
                       schtest::demo_page_pick(40, 26) + "type 2\ntype A B\ntype 9\ntype ctrl\ntype n\n" +
                       kMenuPick) {}
};
TEST_F(DrawPins, APinDrawnAndNamedIsSavedAndFetchedBack) {
    Placement* r1 = comp("R1")->placements[0];
    double row, column;
    sch_placement_point(r1, 0, 0, &row, &column);
    ASSERT_DOUBLE_EQ(row, 40);
    ASSERT_DOUBLE_EQ(column, 30);
    sch_placement_point(r1, 1, 2, &row, &column);
    ASSERT_DOUBLE_EQ(row, 41);
    ASSERT_DOUBLE_EQ(column, 32);
    CompType* type = comp("R1")->type;
    type->own = 0;
    edit(r1);
    run(908);
    ASSERT_EQ(r1->pins.size(), 5u);   // RESISTOR's four pins and the new one
    EXPECT_TRUE(type->own & 1);
    run(911);
    edit(nullptr);
    scmd_symbol_unselect();
    ASSERT_TRUE(schtest::save_design("EDIT"));
    schtest::close_design_session();
    ASSERT_TRUE(schtest::open_design_session());
    ASSERT_EQ(sch_fetch_design("EDIT"), SCH_FETCH_DONE);
    CompType* back = sdb_find_component_type("RESISTOR");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->parts[0]->pins.size(), 5u);
    PinDef* d = def_named(back, "9");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->number, -3);
    EXPECT_EQ(d->texts[5], "CTRL");
    EXPECT_EQ(d->texts[1], "HIDDEN");
    EXPECT_NEAR(d->x1, 0, 0.1);
    EXPECT_NEAR(d->y1, -2, 0.1);
    EXPECT_NEAR(d->x2, 0, 0.1);
    EXPECT_NEAR(d->y2, -5, 0.1);
    EXPECT_EQ(back->parts[0]->negative, 3);   // RESISTOR's two inputs and the new one
    Component* r = sdb_find_component(sdb_state().root_level, "R1");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->placements[0]->pins.size(), 5u);
}

// Snap grid: "0 -1" turns snapping off in both directions, "2 0.5" is taken as 1 and 0.5.
class SnapGrid : public SymbolScript {
protected:
    SnapGrid() : SymbolScript("type 0 -1\ntype 2 0.5\n") {}
};
TEST_F(SnapGrid, ZeroOrBelowMeansNoSnapAndStepsAreAtMostOne) {
    sch_program().symbol_snap[0] = 0.5;
    sch_program().symbol_snap[1] = 0.5;
    run(942);
    EXPECT_EQ(sch_program().symbol_snap[0], 0.0);
    EXPECT_EQ(sch_program().symbol_snap[1], 0.0);
    run(942);
    EXPECT_EQ(sch_program().symbol_snap[0], 1.0);
    EXPECT_EQ(sch_program().symbol_snap[1], 0.5);
}

// An answer that does not begin with two numbers leaves the grid as it was; what follows
// the second number is not looked at ("0.25 0.75x" is taken).
struct SnapAnswer {
    const char* typed;
    double x, y;
};
class SnapGridAnswer : public SymbolScript, public testing::WithParamInterface<SnapAnswer> {
protected:
    SnapGridAnswer() : SymbolScript(std::string("type ") + GetParam().typed + "\n") {}
};
TEST_P(SnapGridAnswer, OnlyTwoNumbersChangeIt) {
    sch_program().symbol_snap[0] = 0.5;
    sch_program().symbol_snap[1] = 0.5;
    run(942);
    EXPECT_EQ(sch_program().symbol_snap[0], GetParam().x);
    EXPECT_EQ(sch_program().symbol_snap[1], GetParam().y);
}
INSTANTIATE_TEST_SUITE_P(Typed, SnapGridAnswer,
                         testing::Values(SnapAnswer{"0.25", 0.5, 0.5}, SnapAnswer{"x 0.25", 0.5, 0.5},
                                         SnapAnswer{"0.25x 0.75", 0.5, 0.5}, SnapAnswer{"0.25,0.75", 0.5, 0.5},
                                         SnapAnswer{"0.25 0.75x", 0.25, 0.75}, SnapAnswer{"0.25 0.75", 0.25, 0.75}));

class SymbolOps : public DemoOps {};

// Erasing R1's pin 2 takes its instance off GND (J1 pin 4 stays on it) and out of R1.
TEST_F(SymbolOps, ErasedPinLeavesItsSignalFirst) {
    Component* r1 = comp("R1");
    CompType* type = r1->type;
    type->own = 0;
    PinInstance* pin2 = pin_of(r1->placements[0], 2);
    ASSERT_NE(pin2, nullptr);
    Signal* gnd = signal("GND");
    ASSERT_NE(gnd, nullptr);
    ASSERT_TRUE(lists(gnd, pin2));
    const int gnd_pins = ring_count(gnd->pins);
    ASSERT_EQ(scmd_symbol_erase_pin(type, pin2->def, false), SCH_SYMBOL_DONE);
    EXPECT_EQ(r1->placements[0]->pins.size(), 3u);   // four pins before
    EXPECT_EQ(type->parts[0]->pins.size(), 3u);
    EXPECT_EQ(type->parts[0]->positive, 1);
    EXPECT_EQ(pin_of(r1->placements[0], 2), nullptr);
    gnd = signal("GND");
    ASSERT_NE(gnd, nullptr);
    EXPECT_EQ(ring_count(gnd->pins), gnd_pins - 1);
    EXPECT_TRUE(type->own & 1);
    EXPECT_TRUE(schtest::save_design("EDIT"));
}

// BLOCK (pins -1 "IN" and 1 "OUT"): the new pin's identity is the first free
// number among the names IN and OUT, "1", an input numbered -2 (IN holds -1); the level's own
// placement and U1 get an instance each, in definition order (inputs first: IN, 1, OUT).
// Erasing IN removes it from U1 and from the level's own placement.
TEST_F(SymbolOps, MacroOwnPinsFollowPinMakeAndErase) {
    Component* u1 = comp("U1");
    CompType* block = u1->type;
    ASSERT_NE(block->level, nullptr);
    Placement* own = block->level->placements[0];
    ASSERT_EQ(own->pins.size(), 2u);
    PinDef* made = nullptr;
    ASSERT_EQ(scmd_symbol_make_pin(block, 1, false, 0, 0, 0, -3, &made), SCH_SYMBOL_DONE);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->texts[0], "1");
    EXPECT_EQ(made->number, -2);
    ASSERT_EQ(own->pins.size(), 3u);
    ASSERT_EQ(u1->placements[0]->pins.size(), 3u);
    const char* order[] = {"IN", "1", "OUT"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(own->pins[i]->def->texts[0], order[i]);
        EXPECT_EQ(u1->placements[0]->pins[i]->def->texts[0], order[i]);
    }
    PinDef* in = block->parts[0]->pins[0];
    ASSERT_EQ(scmd_symbol_erase_pin(block, in, false), SCH_SYMBOL_DONE);
    ASSERT_EQ(own->pins.size(), 2u);
    EXPECT_EQ(own->pins[0]->def->texts[0], "1");
    EXPECT_EQ(u1->placements[0]->pins[0]->def->texts[0], "1");
    EXPECT_EQ(scmd_symbol_make_pin(block, 1, false, 0, 0, 0.3, 0.3), SCH_SYMBOL_TOO_SHORT);
    EXPECT_TRUE(schtest::save_design("EDIT"));
}

TEST_F(SymbolOps, PinTextsRefuseBlanksCommasAndSemicolonsAndTakenNumbers) {
    CompType* type = comp("R1")->type;
    PinDef* d = type->parts[0]->pins[0];
    const std::string name = d->texts[0];
    struct Case {
        const char* number;
        const char* symbolic;
        SchSymbolResult result;
    } cases[] = {
        {"A B", "", SCH_SYMBOL_BAD_TEXT}, {"A,B", "", SCH_SYMBOL_BAD_TEXT}, {"A;B", "", SCH_SYMBOL_BAD_TEXT},
        {"", "X Y", SCH_SYMBOL_BAD_TEXT}, {"", "X,Y", SCH_SYMBOL_BAD_TEXT}, {"", "X;Y", SCH_SYMBOL_BAD_TEXT},
        {"2", "", SCH_SYMBOL_EXISTS},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scmd_symbol_pin_params(type, d, c.number, c.symbolic, false), c.result) << c.number << c.symbolic;
        EXPECT_EQ(d->texts[0], name);
    }
    EXPECT_EQ(scmd_symbol_pin_params(type, d, "7", "", false), SCH_SYMBOL_DONE);
    EXPECT_EQ(d->texts[0], "7");
}

// The main menu's "SYMBOL editor" opens the SYMBOL menu itself before asking for the part, so
// that its items (SELECT at row 2000) can be hit afterwards. The pick at (40.5, 31) lies inside
// R1's box (40, 30) to (41, 32).
class SymbolFromMainMenu : public SymbolScript {
protected:
    SymbolFromMainMenu() : SymbolScript(schtest::demo_page_pick(40.5, 31) + kMenuPick) {}
    void SetUp() override {
        SymbolScript::SetUp();
        sch_install_menus(sch_command_table());
    }
    void TearDown() override {
        SymbolScript::TearDown();
        menu_reset_for_tests();
    }
};
TEST_F(SymbolFromMainMenu, OpensTheSymbolMenuAndSelectsThePickedPart) {
    MenuItem* main_item = &sch_menu_items()[13];
    ASSERT_EQ(main_item->code, 9);
    menu_state().current_item = main_item;
    main_item->handler();
    EXPECT_EQ(menu_state().current_submenu, 9);
    EXPECT_EQ(menu_state().submenu_opener, main_item);
    EXPECT_TRUE(sch_program().symbol_edited);
    EXPECT_EQ(sch_program().edited_part, comp("R1")->placements[0]);
    // With menu 9 open, a pick on SELECT's row finds item 109.
    menu_state().current_item = nullptr;
    menu_state().last_event = MenuEvent{SCH_VIEW_MENU, '1', 2800, 2010};
    ASSERT_EQ(sch_dispatch_menu_pick(menu_state().current_submenu, 2800, 2010, 0), 1);
    EXPECT_EQ(menu_state().current_item, &sch_menu_items()[109]);
}

// J1's pin 1 is a member of DBUS (and of D0) and carries the bus's breakout stub, the first of
// DBUS's three legs on page 1. Erasing it leaves the bus with the trunk and pin 2's stub, both
// signals without it, and the page drawn and the design saved without touching it.
TEST_F(SymbolOps, ErasedBusPinLosesItsBreakoutAndBothSignals) {
    Component* j1 = comp("J1");
    PinInstance* pin1 = pin_of(j1->placements[0], 1);
    ASSERT_NE(pin1, nullptr);
    Signal* dbus = signal("DBUS");
    Signal* d0 = signal("D0");
    ASSERT_TRUE(lists(dbus, pin1));
    ASSERT_TRUE(lists(d0, pin1));
    Connection* bus = sdb_signal_connection_on_page(dbus, page1_, 0);
    ASSERT_NE(bus, nullptr);
    const int legs = ring_count(bus->legs);
    const int bus_pins = ring_count(dbus->pins);
    ASSERT_EQ(scmd_symbol_erase_pin(j1->type, pin1->def, false), SCH_SYMBOL_DONE);
    EXPECT_EQ(pin_of(j1->placements[0], 1), nullptr);
    dbus = signal("DBUS");
    ASSERT_NE(dbus, nullptr);
    EXPECT_EQ(ring_count(dbus->pins), bus_pins - 1);
    bus = sdb_signal_connection_on_page(dbus, page1_, 0);
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(ring_count(bus->legs), legs - 1);
    // No route point of the page's connections names a pin of J1 it no longer has.
    ring_for_each<Signal>(root_->signals, [&](Signal* s) {
        ring_for_each<Connection>(s->connections, [&](Connection* c) {
            ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
                ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* rp) {
                    if (rp->pin && rp->pin->placement == j1->placements[0]) {
                        bool kept = false;
                        for (PinInstance* q : j1->placements[0]->pins) kept = kept || q == rp->pin;
                        EXPECT_TRUE(kept) << s->name;
                    }
                });
            });
        });
    });
    sch_show_page(page1_);
    EXPECT_TRUE(schtest::save_design("EDIT"));
}

// R1's pin 1 lies on OUT, routed on page 1 to U1's output. Erasing it, redrawing the page and
// saving must not reach the freed pin.
TEST_F(SymbolOps, ErasedPinOfARoutedConnection) {
    Component* r1 = comp("R1");
    PinInstance* pin1 = pin_of(r1->placements[0], 1);
    ASSERT_NE(pin1, nullptr);
    Signal* out = signal("OUT");
    ASSERT_TRUE(lists(out, pin1));
    const int out_pins = ring_count(out->pins);
    ASSERT_EQ(scmd_symbol_erase_pin(r1->type, pin1->def, false), SCH_SYMBOL_DONE);
    out = signal("OUT");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(ring_count(out->pins), out_pins - 1);
    sch_show_page(page1_);
    EXPECT_TRUE(schtest::save_design("EDIT"));
}

// Erasing BLOCK's OUT takes the level's own pin off the level's signal OUT (U1 inside keeps
// its pin there) and U1's pin off the root's OUT; the macro's page and the root page are
// drawn and the design saved afterwards.
TEST_F(SymbolOps, ErasedMacroPinLeavesTheLevelSignals) {
    Component* u1 = comp("U1");
    CompType* block = u1->type;
    Level* level = block->level;
    ASSERT_NE(level, nullptr);
    Signal* inner = sdb_find_signal(level, "OUT");
    ASSERT_NE(inner, nullptr);
    const int inner_pins = ring_count(inner->pins);
    Signal* outer = signal("OUT");
    const int outer_pins = ring_count(outer->pins);
    PinDef* out_def = block->parts[0]->pins[1];
    ASSERT_EQ(out_def->texts[0], "OUT");
    ASSERT_EQ(scmd_symbol_erase_pin(block, out_def, false), SCH_SYMBOL_DONE);
    EXPECT_EQ(level->placements[0]->pins.size(), 1u);
    inner = sdb_find_signal(level, "OUT");
    if (inner) {
        EXPECT_EQ(ring_count(inner->pins), inner_pins - 1);
    }
    outer = signal("OUT");
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(ring_count(outer->pins), outer_pins - 1);
    sch_show_page(page1_);
    EXPECT_TRUE(schtest::save_design("EDIT"));
    schtest::close_design_session();
    ASSERT_TRUE(schtest::open_design_session());
    ASSERT_EQ(sch_fetch_design("EDIT"), SCH_FETCH_DONE);
    CompType* back = sdb_find_component_type("BLOCK");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->parts[0]->pins.size(), 1u);
    EXPECT_EQ(back->parts[0]->pins[0]->texts[0], "IN");
}

// A pin drawn on BLOCK (pins -1 "IN" and 1 "OUT") gets the identity "1" but a pin number of
// its own, -2 (the library keeps pin lines by number); its pin line and IN's come back from
// the saved design as drawn: IN from (1, 0) to (1, -1), the new one from (0, 0) to (0, -3).
TEST_F(SymbolOps, PinDrawnOnAMacroTypeIsFetchedBackWithItsLine) {
    CompType* block = comp("U1")->type;
    PinDef* made = nullptr;
    ASSERT_EQ(scmd_symbol_make_pin(block, 1, false, 0, 0, 0, -3, &made), SCH_SYMBOL_DONE);
    ASSERT_TRUE(schtest::save_design("EDIT"));
    schtest::close_design_session();
    ASSERT_TRUE(schtest::open_design_session());
    ASSERT_EQ(sch_fetch_design("EDIT"), SCH_FETCH_DONE);
    CompType* back = sdb_find_component_type("BLOCK");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->parts[0]->pins.size(), 3u);
    PinDef* in = def_named(back, "IN");
    PinDef* one = def_named(back, "1");
    ASSERT_NE(in, nullptr);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(in->number, -1);
    EXPECT_EQ(one->number, -2);
    EXPECT_FLOAT_EQ(in->x1, 1);
    EXPECT_FLOAT_EQ(in->y1, 0);
    EXPECT_FLOAT_EQ(in->x2, 1);
    EXPECT_FLOAT_EQ(in->y2, -1);
    EXPECT_FLOAT_EQ(one->x1, 0);
    EXPECT_FLOAT_EQ(one->y1, 0);
    EXPECT_FLOAT_EQ(one->x2, 0);
    EXPECT_FLOAT_EQ(one->y2, -3);
}

}  // namespace
