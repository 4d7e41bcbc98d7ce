// The macro hierarchy operations on the demo design: new type names, Create new, the recursion
// refusal of Define, Inspect, Up and Top along the inspect path, Define everything and partial,
// the derived PIN texts of a macro pin, Copy with its consistency messages, Expand under the
// three Merge settings, the expand modes and Erase.
#include <algorithm>
#include <string>
#include <vector>

#include "demo_ops.h"
#include "schematic/commands/macroops.h"
#include "schematic/commands/netops.h"
#include "schematic/commands/partops.h"
#include "schematic/kernel/defaults.h"
#include "schematic/kernel/engine.h"
#include "base/mem.h"

namespace {

std::vector<std::string>& reports() {
    static std::vector<std::string> r;
    return r;
}
void capture(const char* text) { reports().push_back(text); }

int count_levels() { return ring_count(sdb_state().levels); }

std::vector<std::string> pin_owners(const Signal* s) {
    std::vector<std::string> out;
    ring_for_each<ReferenceCell>(s->pins, [&](ReferenceCell* r) {
        auto* pin = static_cast<PinInstance*>(r->target);
        Component* c = sdb_owner_component(pin->placement);
        out.push_back((c ? c->identity : std::string("<own>")) + " " + std::to_string(pin->def->number));
    });
    std::sort(out.begin(), out.end());
    return out;
}

class MacroOps : public DemoOps {
protected:
    explicit MacroOps(const std::string& script = "") : DemoOps(script) {}
    void SetUp() override {
        DemoOps::SetUp();
        reports().clear();
        sdb_state().hooks.report = capture;
        block_ = sdb_find_component_type("BLOCK");
        ASSERT_NE(block_, nullptr);
    }
    Placement* part(const char* identity) { return comp(identity)->placements[0]; }
    CompType* block_ = nullptr;
};

TEST_F(MacroOps, NewTypeNamesRefuseTheRootGeneratedNamesBlanksAndExistingTypes) {
    const struct {
        const char* name;
        bool ok;
        const char* message;
    } cases[] = {
        {"*#*ROOT*#*", false, "Sorry, \"*#*ROOT*#*\" is not a valid name."},
        {"_GEC7_", false, "Sorry, \"_GEC7_\" is not a valid name."},
        {"BLOCK", false, "Ambiguous type number!"},
        {"A B", false, "Space not allowed here."},
        {"NEWMAC", true, ""},
    };
    for (const auto& c : cases) {
        sch_show_prompt("\n");
        EXPECT_EQ(scmd_new_type_name_ok(c.name), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_EQ(last_line(), c.message) << c.name;
        }
    }
}

TEST_F(MacroOps, CreateNewMakesAnEmptyTypeAndDefineRefusesAMacroInsideItself) {
    const int levels = count_levels();
    CompType* t = scmd_new_macro_type("MAC1");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(count_levels(), levels + 1);
    ASSERT_NE(t->level, nullptr);
    EXPECT_EQ(t->level->type, t);
    ASSERT_EQ(t->parts.size(), 1u);
    EXPECT_TRUE(t->parts[0]->pins.empty());
    EXPECT_NE(sdb_find_page(t->level, "1"), nullptr);
    EXPECT_EQ(t->instance_count, 0);
    EXPECT_EQ(scmd_new_macro_type("MAC1"), nullptr);

    Component* c = nullptr;
    // Into its own level.
    EXPECT_EQ(scmd_define_component(t->level, t, "M1", &c), SCH_DEFINE_RECURSIVE);
    EXPECT_EQ(reports(), std::vector<std::string>{"\nTVK041 MAC1 can't be placed inside its own description."});
    EXPECT_EQ(t->instance_count, 0);
    // BLOCK inside MAC1 is fine; MAC1 inside BLOCK would then hold itself one level down.
    ASSERT_EQ(scmd_define_component(t->level, block_, "B2", &c), SCH_DEFINE_NEW);
    EXPECT_TRUE(scmd_macro_would_recurse(block_->level, t));
    EXPECT_EQ(scmd_define_component(block_->level, t, "M1", &c), SCH_DEFINE_RECURSIVE);
    EXPECT_EQ(sdb_find_component(block_->level, "M1"), nullptr);
    EXPECT_FALSE(scmd_macro_would_recurse(root_, t));
    EXPECT_FALSE(scmd_macro_would_recurse(t->level, sdb_find_component_type("74LS00")));
}

TEST_F(MacroOps, UpAtTheRootSaysSoAndChangesNothing) {
    EXPECT_EQ(scmd_level_up(), SCH_MACRO_AT_TOP);
    EXPECT_EQ(last_line(), "You ARE at the top level, can't go any higher.");
    EXPECT_EQ(sdb_state().current_level, root_);
    EXPECT_EQ(sdb_state().current_page, page1_);
    EXPECT_EQ(scmd_level_top(), SCH_MACRO_AT_TOP);
    EXPECT_EQ(sdb_state().current_page, page1_);
}

TEST_F(MacroOps, InspectUpAndTopFollowThePath) {
    ASSERT_EQ(scmd_inspect_part(part("U1")), SCH_MACRO_DONE);
    EXPECT_EQ(sdb_state().current_level, block_->level);
    EXPECT_EQ(sdb_state().current_page, ring_first_as<Page>(block_->level->pages));
    ASSERT_NE(sdb_inspect_last(), nullptr);
    EXPECT_EQ(sdb_inspect_last()->placement, part("U1"));
    ASSERT_EQ(scmd_level_up(), SCH_MACRO_DONE);
    EXPECT_EQ(sdb_state().current_level, root_);
    EXPECT_EQ(sdb_state().current_page, page1_);
    EXPECT_EQ(sdb_inspect_last(), nullptr);

    // A plain component and unknown names.
    EXPECT_EQ(scmd_inspect_part(part("R1")), SCH_MACRO_NO_DESCRIPTION);
    EXPECT_EQ(last_line(), "There is no internal description of RESISTOR");
    EXPECT_EQ(scmd_inspect_type("NOSUCH"), SCH_MACRO_REFUSED);
    EXPECT_EQ(last_line(), "NOSUCH not in library!");
    EXPECT_EQ(sdb_state().current_level, root_);

    // Top clears the path; the root's name leads to the root.
    ASSERT_EQ(scmd_inspect_part(part("U1")), SCH_MACRO_DONE);
    ASSERT_EQ(scmd_level_top(), SCH_MACRO_DONE);
    EXPECT_EQ(sdb_state().current_level, root_);
    EXPECT_EQ(sdb_inspect_last(), nullptr);
    ASSERT_EQ(scmd_inspect_type("BLOCK"), SCH_MACRO_DONE);
    ASSERT_EQ(scmd_inspect_type("*#*ROOT*#*"), SCH_MACRO_DONE);
    EXPECT_EQ(sdb_state().current_level, root_);
}

TEST_F(MacroOps, UpWithoutPathGoesToALevelHoldingAnInstanceElseTheRoot) {
    CompType* outer = scmd_new_macro_type("OUTER");
    CompType* inner = scmd_new_macro_type("INNER");
    ASSERT_TRUE(outer && inner);
    Component* c = nullptr;
    ASSERT_EQ(scmd_define_component(outer->level, inner, "I1", &c), SCH_DEFINE_NEW);
    // INNER is used only inside OUTER: Up goes there, not to the root.
    ASSERT_EQ(scmd_inspect_type("INNER"), SCH_MACRO_DONE);
    ASSERT_EQ(scmd_level_up(), SCH_MACRO_DONE);
    EXPECT_EQ(sdb_state().current_level, outer->level);
    // OUTER is used nowhere: the root.
    ASSERT_EQ(scmd_level_up(), SCH_MACRO_DONE);
    EXPECT_EQ(sdb_state().current_level, root_);
}

TEST_F(MacroOps, UpSkipsPathEntriesNoLongerPlaced) {
    CompType* outer = scmd_new_macro_type("OUTER");
    ASSERT_NE(outer, nullptr);
    Component* b2 = nullptr;
    ASSERT_EQ(scmd_define_component(outer->level, block_, "B2", &b2), SCH_DEFINE_NEW);
    Page* outer_page = ring_first_as<Page>(outer->level->pages);
    ASSERT_TRUE(sdb_place(b2->placements[0], outer_page, 20, 20, 0, 0));
    ASSERT_EQ(scmd_inspect_type("OUTER"), SCH_MACRO_DONE);
    ASSERT_EQ(scmd_inspect_part(b2->placements[0]), SCH_MACRO_DONE);
    EXPECT_EQ(sdb_state().current_level, block_->level);
    // B2 leaves its page: Up passes over it to the first level holding a BLOCK, the root.
    ASSERT_TRUE(sdb_place(b2->placements[0], nullptr, 20, 20, 0, 0));
    ASSERT_EQ(scmd_level_up(), SCH_MACRO_DONE);
    EXPECT_EQ(sdb_state().current_level, root_);
    EXPECT_EQ(sdb_inspect_last(), nullptr);
}

TEST_F(MacroOps, DefineEverythingIsRefusedBelowTheRoot) {
    ASSERT_EQ(scmd_inspect_type("BLOCK"), SCH_MACRO_DONE);
    const int levels = count_levels();
    EXPECT_EQ(scmd_macro_from_root("TOPMAC"), SCH_MACRO_NOT_TOP);
    EXPECT_EQ(last_line(), "This command is only valid at the top level.");
    EXPECT_EQ(sdb_find_component_type("TOPMAC"), nullptr);
    EXPECT_EQ(count_levels(), levels);
}

TEST_F(MacroOps, DefineEverythingPutsTheDesignUnderANewRootFirstOnTheList) {
    sdb_inspect_push(part("U1"), block_->level);
    ASSERT_EQ(scmd_macro_from_root("TOPMAC"), SCH_MACRO_DONE);
    SchematicDatabase& db = sdb_state();
    CompType* t = sdb_find_component_type("TOPMAC");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->level, root_);   // the old root is the description
    EXPECT_EQ(root_->type, t);
    ASSERT_NE(db.root_level, root_);
    EXPECT_EQ(ring_first_as<Level>(db.levels), db.root_level);
    EXPECT_EQ(db.current_level, db.root_level);
    EXPECT_EQ(db.root_level->type, nullptr);
    EXPECT_EQ(db.current_page, ring_first_as<Page>(db.root_level->pages));
    EXPECT_EQ(sdb_inspect_last(), nullptr);
    // One instance, in the middle of the A3 page (80 rows, 116 columns).
    ASSERT_EQ(ring_count(db.root_level->components), 1);
    Component* c = ring_first_as<Component>(db.root_level->components);
    EXPECT_EQ(c->type, t);
    EXPECT_EQ(c->identity, "IC0");
    EXPECT_EQ(c->placements[0]->page, db.current_page);
    EXPECT_EQ(c->placements[0]->grid_x, 40);
    EXPECT_EQ(c->placements[0]->grid_y, 58);
    EXPECT_EQ(root_->users, 1);
    EXPECT_NE(sdb_find_component(root_, "IC1"), nullptr);
    std::vector<std::string> names = saved_type_names();
    EXPECT_NE(std::find(names.begin(), names.end(), std::string("BLOCK")), names.end());
}

TEST(MacroPinTexts, InputsAddUpTheirLoadsAndOutputsTakeTheDriversTexts) {
    auto def = [](int number, const char* low, const char* high, const char* kind, const char* rest) {
        PinDef d{};
        d.number = static_cast<int16_t>(number);
        d.texts[0] = "9";
        d.texts[1] = low;
        d.texts[2] = high;
        d.texts[3] = kind;
        for (int k = 4; k < 11; ++k) d.texts[k] = rest;
        return d;
    };
    PinDef a = def(-1, "-0.0004", "0.00002", "#", "A");
    PinDef b = def(-2, "-0.0008", "0.00004", "C", "B");
    PinDef h = def(-3, "#", "0.00001", "#", "H");
    PinDef q = def(3, "0.016", "-0.0004", "T", "Q");
    // Loads as typed: blanks before a number and an exponent are taken; anything after the
    // number (a letter, a blank) or no number at all makes the sum "#". "inf" and a number
    // beyond a double are loads too, and the sum is "inf".
    PinDef s = def(-4, " 0.25", "1e-5", "#", "S");
    PinDef x = def(-5, "1x", "0.5 ", "#", "X");
    PinDef e = def(-6, "", "0.001", "#", "E");
    PinDef i = def(-7, "inf", "1e999", "#", "I");
    const struct {
        std::vector<const PinDef*> inner;
        int sign;
        const char* low;
        const char* high;
        const char* kind;
        const char* rest;
    } cases[] = {
        {{&a, &b}, -1, "-0.0012", "6e-05", "C", "A"},
        {{&a, &h}, -1, "#", "3e-05", "#", "A"},
        {{&a, &q, &b}, 1, "0.016", "-0.0004", "C", "Q"},
        {{&q}, 1, "0.016", "-0.0004", "T", "Q"},
        {{}, -1, "#", "#", "#", "#"},
        {{&s, &a}, -1, "0.2496", "3e-05", "#", "S"},
        {{&x, &a}, -1, "#", "#", "#", "X"},
        {{&e, &b}, -1, "#", "0.00104", "C", "E"},
        {{&i, &a}, -1, "inf", "inf", "#", "I"},
    };
    for (const auto& c : cases) {
        std::string texts[11];
        int sign = 0;
        scmd_macro_pin_texts("NET7", c.inner, texts, &sign);
        EXPECT_EQ(sign, c.sign);
        EXPECT_EQ(texts[0], "NET7");
        EXPECT_EQ(texts[5], "NET7");
        EXPECT_EQ(texts[1], c.low);
        EXPECT_EQ(texts[2], c.high);
        EXPECT_EQ(texts[3], c.kind);
        EXPECT_EQ(texts[4], c.rest);
        EXPECT_EQ(texts[10], c.rest);
    }
}

TEST_F(MacroOps, DefinePartialMovesEnclosedPartsAndMakesAPinPerCrossingSignal) {
    // A connector of the root holds the name "_GEC1_" already: the macro's connectors must
    // not take it.
    Component* j9 = nullptr;
    ASSERT_EQ(scmd_define_connector(root_, "_GEC", "J9", "1", &j9), SCH_DEFINE_NEW);
    ASSERT_EQ(j9->type->name, "_GEC1_");
    Component* m = nullptr;
    ASSERT_EQ(scmd_macro_from_box(page1_, {part("R1")}, "RMAC", "M1", 40, 30, &m), SCH_MACRO_DONE);
    ASSERT_NE(m, nullptr);
    CompType* t = sdb_find_component_type("RMAC");
    ASSERT_NE(t, nullptr);
    Level* inner = t->level;
    EXPECT_EQ(comp("R1"), nullptr);
    Component* r1 = sdb_find_component(inner, "R1");
    ASSERT_NE(r1, nullptr);
    EXPECT_EQ(r1->placements[0]->page, ring_first_as<Page>(inner->pages));
    EXPECT_EQ(r1->placements[0]->grid_x, 40);
    EXPECT_EQ(r1->placements[0]->grid_y, 30);
    EXPECT_EQ(m->placements[0]->page, page1_);
    // GND and OUT cross the box; R1's pins 2 and 1 drive them, so both macro pins are outputs,
    // numbered in the level's signal order.
    ASSERT_EQ(t->parts[0]->pins.size(), 2u);
    EXPECT_EQ(t->parts[0]->pins[0]->texts[0], "GND");
    EXPECT_EQ(t->parts[0]->pins[0]->number, 1);
    EXPECT_EQ(t->parts[0]->pins[1]->texts[0], "OUT");
    EXPECT_EQ(t->parts[0]->pins[1]->number, 2);
    EXPECT_EQ(t->parts[0]->pins[1]->texts[5], "OUT");
    EXPECT_EQ(pin_owners(signal("GND")), (std::vector<std::string>{"J1 4", "M1 1"}));
    EXPECT_EQ(pin_owners(signal("OUT")), (std::vector<std::string>{"M1 2", "U1 1"}));
    Signal* gnd = sdb_find_signal(inner, "GND");
    ASSERT_NE(gnd, nullptr);
    EXPECT_TRUE(gnd->flags & 4);
    EXPECT_EQ(pin_owners(gnd), (std::vector<std::string>{"<own> 1", "GND -1", "R1 -2", "R1 2"}));
    Component* k = sdb_find_component(inner, "GND");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->type->name, "_GEC2_");
    EXPECT_EQ(sdb_find_component(inner, "OUT")->type->name, "_GEC3_");
    // Nothing of R1 is left among the root's signals.
    EXPECT_EQ(pin_owners(signal("IN")), (std::vector<std::string>{"IC1 -1", "U1 -1"}));
    // RESISTOR is still used, inside RMAC.
    std::vector<std::string> names = saved_type_names();
    EXPECT_NE(std::find(names.begin(), names.end(), std::string("RESISTOR")), names.end());
}

TEST_F(MacroOps, ArrangingTheNewMacroPinsStretchesAHandRoutedWireToTheNewPinEnd) {
    // M1 stands at (40, 30) on RMAC's box 3 rows high, its outputs GND and OUT on the right in
    // the level's order: GND ends at (40 + 2, 30 + 8), OUT one row lower at (41, 38). A hand-
    // drawn OUT wire from (41, 38) to (41, 45) is tied to OUT's pin; OUT put first takes the
    // top place, (42, 38), and the wire's end goes with it, the route staying manual.
    Component* m = nullptr;
    ASSERT_EQ(scmd_macro_from_box(page1_, {part("R1")}, "RMAC", "M1", 40, 30, &m), SCH_MACRO_DONE);
    CompType* t = sdb_find_component_type("RMAC");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->parts[0]->pins.size(), 2u);
    const PinDef* out_def = t->parts[0]->pins[1];
    ASSERT_EQ(out_def->texts[0], "OUT");
    PinInstance* out_pin = nullptr;
    for (PinInstance* q : m->placements[0]->pins)
        if (q && q->def == out_def) out_pin = q;
    ASSERT_NE(out_pin, nullptr);
    Connection* out = sdb_signal_connection_on_page(signal("OUT"), page1_, 0);
    ASSERT_NE(out, nullptr);
    sdb_free_route_lists(out);
    out->flags = static_cast<uint8_t>((out->flags & ~7) | 3);
    schtest::add_route_leg(out, 0, 1, {41, 38, 41, 45}, out_pin);

    ASSERT_TRUE(scmd_arrange_macro_pins(m, {out_def}));
    EXPECT_EQ(out_def->x2, 2.0f);
    EXPECT_EQ(out_def->y2, 8.0f);
    std::vector<std::pair<float, float>> points;
    ring_for_each<RouteLeg>(out->legs, [&](RouteLeg* leg) {
        ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* q) { points.emplace_back(q->x, q->y); });
    });
    EXPECT_EQ(points, (std::vector<std::pair<float, float>>{{42, 38}, {41, 45}}));
    EXPECT_EQ(out->flags & 7, 3);
}

TEST_F(MacroOps, DefinePartialRefusesAnEmptyBoxAndAClash) {
    EXPECT_EQ(scmd_macro_from_box(page1_, {}, "RMAC", "M1", 40, 30, nullptr), SCH_MACRO_NOTHING);
    EXPECT_EQ(last_line(), "No components enclosed.");
    // Only one of IC1's two placed parts enclosed: IC1 stays.
    EXPECT_EQ(scmd_macro_from_box(page1_, {part("IC1")}, "RMAC", "M1", 40, 30, nullptr), SCH_MACRO_NOTHING);
    EXPECT_EQ(scmd_macro_from_box(page1_, {part("R1")}, "RMAC", "J1", 40, 30, nullptr), SCH_MACRO_REFUSED);
    EXPECT_EQ(last_line(), "J1 already exists!");
    EXPECT_EQ(sdb_find_component_type("RMAC"), nullptr);
    EXPECT_NE(comp("R1"), nullptr);
    // DBUS lists a pin of IC1 outside the box besides J1's.
    ASSERT_EQ(sdb_add_unique_ref(signal("DBUS")->pins, pin_of(part("IC1"), 1)), SDB_REF_ADDED);
    EXPECT_EQ(scmd_macro_from_box(page1_, {part("J1")}, "JMAC", "M1", 10, 60, nullptr), SCH_MACRO_REFUSED);
    EXPECT_EQ(last_line(), "Sorry, DBUS is a bus!");
    EXPECT_NE(comp("J1"), nullptr);
    EXPECT_EQ(sdb_find_component_type("JMAC"), nullptr);
}

TEST_F(MacroOps, DefinePartialTakesABusWhollyInsideAndFreesTheMembersOutside) {
    Component* m = nullptr;
    ASSERT_EQ(scmd_macro_from_box(page1_, {part("J1")}, "JMAC", "M1", 10, 60, &m), SCH_MACRO_DONE);
    Level* inner = sdb_find_component_type("JMAC")->level;
    Signal* bus = sdb_find_signal(inner, "DBUS");
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->flags & 3, 1);
    EXPECT_EQ(signal("DBUS"), nullptr);
    // D0 crosses: a member inside, where its bus is, and a plain net outside.
    ASSERT_NE(signal("D0"), nullptr);
    EXPECT_EQ(signal("D0")->flags & 3, 0);
    EXPECT_EQ(pin_owners(signal("D0")), (std::vector<std::string>{"IC1 -4", "M1 1"}));
    ASSERT_NE(sdb_find_signal(inner, "D0"), nullptr);
    EXPECT_EQ(sdb_find_signal(inner, "D0")->flags & 3, 2);
}

TEST_F(MacroOps, CopyMakesATypeWithItsOwnSymbolsAndLevel) {
    Component* u1 = comp("U1");
    ASSERT_EQ(scmd_copy_macro(comp("R1"), "X"), SCH_MACRO_NO_DESCRIPTION);
    EXPECT_EQ(last_line(), "No internal description of that component.");
    ASSERT_EQ(scmd_copy_macro(u1, "BLOCK2"), SCH_MACRO_DONE);
    CompType* t = sdb_find_component_type("BLOCK2");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(u1->type, t);
    EXPECT_EQ(u1->macro_level, t->level);
    EXPECT_EQ(block_->instance_count, 0);
    EXPECT_EQ(t->instance_count, 1);
    EXPECT_EQ(block_->level->users, 0);
    EXPECT_EQ(t->level->users, 1);
    ASSERT_NE(t->parts[0]->symbol, nullptr);
    EXPECT_NE(t->parts[0]->symbol, block_->parts[0]->symbol);
    EXPECT_NE(t->parts[0]->pins[0], block_->parts[0]->pins[0]);
    EXPECT_EQ(u1->placements[0]->part, t->parts[0]);
    EXPECT_EQ(u1->placements[0]->pins[0]->def, t->parts[0]->pins[0]);
    Level* l = t->level;
    Component* inner = sdb_find_component(l, "U1");
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner, sdb_find_component(block_->level, "U1"));
    Signal* in = sdb_find_signal(l, "IN");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(pin_owners(in), (std::vector<std::string>{"<own> -1", "U1 -1"}));
    ring_for_each<ReferenceCell>(in->pins, [&](ReferenceCell* r) {
        auto* pin = static_cast<PinInstance*>(r->target);
        if (!sdb_owner_component(pin->placement)) {
            EXPECT_EQ(pin->placement, l->placements[0]);
            EXPECT_EQ(pin->def, t->parts[0]->pins[0]);
        }
    });
    Page* page = sdb_find_page(l, "1");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(ring_count(page->placements), 2);
    EXPECT_TRUE(reports().empty());
    // The original goes; the copy keeps symbols and pins of its own (ASan watches).
    CompType* gone = block_;
    ASSERT_EQ(scmd_erase_macro(gone), SCH_MACRO_DONE);
    EXPECT_EQ(sdb_find_component_type("BLOCK"), nullptr);
    std::vector<std::string> names = saved_type_names();
    EXPECT_EQ(std::find(names.begin(), names.end(), std::string("BLOCK")), names.end());
    EXPECT_EQ(t->parts[0]->symbol->height, 2.0f);
}

TEST_F(MacroOps, CopyClearsReferencesWithoutACopyAndSaysSo) {
    Level* l = block_->level;
    Page* inner_page = sdb_find_page(l, "1");
    Signal* in = sdb_find_signal(l, "IN");
    // A breakout leg at a pin of the root, a connection on a root page, and a page reference
    // to a connection of the root: none of them has a copy.
    Connection* on_inner = sdb_new_connection(inner_page, in, true, 0);
    schtest::add_route_leg(on_inner, 4, 17, {1, 2, 3, 4}, pin_of(part("R1"), 1));
    Connection* elsewhere = sdb_new_connection(page2_, in, false, SCH_ROUTE_UNROUTED);
    Connection* root_conn = sdb_signal_connection_on_page(signal("CLK"), page1_, 0);
    ASSERT_NE(root_conn, nullptr);
    sdb_add_unique_ref(inner_page->connections, root_conn);
    ASSERT_EQ(scmd_copy_macro(comp("U1"), "BLOCK2"), SCH_MACRO_DONE);
    EXPECT_EQ(reports(), (std::vector<std::string>{"\nTVK035 Missing breakout pointer.", "\nTVK017 Missing duplicate page.",
                                                   "\nTVK016 Missing duplicate connection."}));
    Level* copy = sdb_find_component_type("BLOCK2")->level;
    Signal* in2 = sdb_find_signal(copy, "IN");
    Page* page = sdb_find_page(copy, "1");
    int on_page = 0, pageless = 0;
    ring_for_each<Connection>(in2->connections, [&](Connection* c) {
        if (c->page == page) {
            ++on_page;
            RouteLeg* leg = ring_first_as<RouteLeg>(c->legs);
            ASSERT_NE(leg, nullptr);
            EXPECT_EQ(ring_first_as<RoutePoint>(leg->points)->pin, nullptr);
        } else {
            EXPECT_EQ(c->page, nullptr);
            ++pageless;
        }
    });
    EXPECT_EQ(on_page, 1);
    EXPECT_EQ(pageless, 1);
    EXPECT_EQ(ring_count(page->connections), 1);
    // Taken back before the design is freed: neither belongs to the level.
    ring_for_each<ReferenceCell>(inner_page->connections, [&](ReferenceCell* r) {
        if (r->target == root_conn) {
            ring_unlink(r);
            mem_delete(r);
        }
    });
    sdb_free_connection(elsewhere);
}

TEST_F(MacroOps, ExpandSplicesTheDescriptionInAndMergesThroughTheMacroPins) {
    ASSERT_EQ(scmd_inspect_part(part("U1")), SCH_MACRO_DONE);
    ASSERT_EQ(scmd_level_top(), SCH_MACRO_DONE);
    sdb_inspect_push(part("U1"), block_->level);
    Component* u1 = comp("U1");
    ASSERT_EQ(scmd_expand_macro(u1), SCH_MACRO_DONE);
    EXPECT_EQ(u1, nullptr);
    EXPECT_EQ(comp("U1"), nullptr);
    EXPECT_EQ(sdb_inspect_last(), nullptr);
    EXPECT_EQ(block_->instance_count, 0);
    EXPECT_EQ(block_->level->users, 0);
    Component* inv = comp("U1>U1");
    ASSERT_NE(inv, nullptr);
    Page* page = sdb_find_page(root_, "U1>1");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(inv->placements[0]->page, page);
    EXPECT_EQ(inv->placements[0]->grid_x, 10);
    EXPECT_EQ(inv->placements[0]->grid_y, 20);
    // The inner IN and OUT join the outer nets of U1's pins.
    EXPECT_EQ(pin_owners(signal("IN")), (std::vector<std::string>{"IC1 -1", "U1>U1 -1"}));
    EXPECT_EQ(pin_owners(signal("OUT")), (std::vector<std::string>{"R1 -1", "R1 1", "U1>U1 2"}));
    EXPECT_EQ(sdb_find_signal(root_, "U1>IN"), nullptr);
    EXPECT_NE(sdb_find_macro_level("BLOCK"), nullptr);
}

// A net of the macro that reaches no macro pin, named as a net of the root.
class ExpandMerge : public MacroOps {
protected:
    explicit ExpandMerge(const std::string& script = "") : MacroOps(script) {}
    void add_inner_clk() {
        Component* inv = sdb_find_component(block_->level, "U1");
        Signal* s = sdb_new_signal("CLK");
        ring_insert_before(s, block_->level->signals);
        sdb_connect_pin(s, pin_of(inv->placements[1], -3));
        sdb_connect_pin(s, pin_of(inv->placements[2], -5));
    }
    void expand() {
        Component* u1 = comp("U1");
        ASSERT_EQ(scmd_expand_macro(u1), SCH_MACRO_DONE);
    }
};
class ExpandAsked : public ExpandMerge {
protected:
    ExpandAsked() : ExpandMerge("key Y\n") {}
};
class ExpandDeclined : public ExpandMerge {
protected:
    ExpandDeclined() : ExpandMerge("key N\n") {}
};
class ExpandClosed : public ExpandMerge {
protected:
    ExpandClosed() : ExpandMerge("close\n") {}
};

TEST_F(ExpandMerge, MergeNoJoinsTheNetUnderTheInstancesName) {
    add_inner_clk();
    sch_defaults().merge = SCH_MERGE_NO;
    expand();
    EXPECT_EQ(pin_owners(sdb_find_signal(root_, "U1>CLK")), (std::vector<std::string>{"U1>U1 -3", "U1>U1 -5"}));
    EXPECT_EQ(pin_owners(signal("CLK")), (std::vector<std::string>{"IC1 3", "IC2 -3"}));
}

TEST_F(ExpandMerge, MergeYesMergesWithTheNetOfTheSameName) {
    add_inner_clk();
    sch_defaults().merge = SCH_MERGE_YES;
    expand();
    EXPECT_EQ(sdb_find_signal(root_, "U1>CLK"), nullptr);
    EXPECT_EQ(pin_owners(signal("CLK")), (std::vector<std::string>{"IC1 3", "IC2 -3", "U1>U1 -3", "U1>U1 -5"}));
}

TEST_F(ExpandAsked, MergeAskedAndAnsweredYesMerges) {
    add_inner_clk();
    sch_defaults().merge = SCH_MERGE_QUE;
    expand();
    EXPECT_EQ(pin_owners(signal("CLK")), (std::vector<std::string>{"IC1 3", "IC2 -3", "U1>U1 -3", "U1>U1 -5"}));
}

TEST_F(ExpandDeclined, MergeAskedAndAnsweredNoJoinsUnderTheInstancesName) {
    add_inner_clk();
    sch_defaults().merge = SCH_MERGE_QUE;
    expand();
    EXPECT_EQ(pin_owners(sdb_find_signal(root_, "U1>CLK")), (std::vector<std::string>{"U1>U1 -3", "U1>U1 -5"}));
    EXPECT_EQ(pin_owners(signal("CLK")), (std::vector<std::string>{"IC1 3", "IC2 -3"}));
}

// The window closed at the merge question: its NO is no answer, and the instance stays whole.
TEST_F(ExpandClosed, MergeAskedAndTheWindowClosedExpandsNothing) {
    add_inner_clk();
    sch_defaults().merge = SCH_MERGE_QUE;
    Component* const before = comp("U1");
    Component* u1 = before;
    EXPECT_NE(scmd_expand_macro(u1), SCH_MACRO_DONE);
    EXPECT_EQ(comp("U1"), before);
    EXPECT_EQ(sdb_find_signal(root_, "U1>CLK"), nullptr);
    EXPECT_EQ(comp("U1>U1"), nullptr);
    EXPECT_EQ(pin_owners(signal("CLK")), (std::vector<std::string>{"IC1 3", "IC2 -3"}));
}

TEST_F(ExpandMerge, NetsLeftWithoutPinsAreFreed) {
    // Inside, IN keeps only the macro's own pin; outside, U1's pin is on no net: the copy of IN
    // has no pin left once the instance goes.
    Signal* in = sdb_find_signal(block_->level, "IN");
    sdb_remove_pin_from_signal(in, pin_of(sdb_find_component(block_->level, "U1")->placements[0], -1));
    sdb_remove_pin_from_signal(signal("IN"), pin_of(part("U1"), -1));
    sch_defaults().merge = SCH_MERGE_NO;
    expand();
    EXPECT_EQ(sdb_find_signal(root_, "U1>IN"), nullptr);
    EXPECT_EQ(pin_owners(signal("IN")), (std::vector<std::string>{"IC1 -1"}));
    EXPECT_EQ(pin_owners(signal("OUT")), (std::vector<std::string>{"R1 -1", "R1 1", "U1>U1 2"}));
}

TEST_F(ExpandMerge, UnnamedNetsTakeTheNextFreeGeneratedNamesOfTheLevel) {
    // The root has "_GEC1_" and "_GEC3_"; inside BLOCK three unnamed nets follow IN and OUT.
    auto add = [](Level* level, const char* name, PinInstance* pin) {
        Signal* s = sdb_new_signal(name);
        ring_insert_before(s, level->signals);
        sdb_connect_pin(s, pin);
    };
    add(root_, "_GEC1_", pin_of(comp("IC1")->placements[1], 6));
    add(root_, "_GEC3_", pin_of(comp("IC2")->placements[0], 5));
    Component* inv = sdb_find_component(block_->level, "U1");
    add(block_->level, "_GEC1_", pin_of(inv->placements[1], -3));
    add(block_->level, "_GEC2_", pin_of(inv->placements[1], 4));
    add(block_->level, "_GEC5_", pin_of(inv->placements[2], -5));
    sch_defaults().merge = SCH_MERGE_YES;   // generated names never merge by name
    expand();
    // In the macro's order: "_GEC2_", then "_GEC4_" (3 is taken), then "_GEC5_".
    EXPECT_EQ(pin_owners(signal("_GEC1_")), (std::vector<std::string>{"IC1 6"}));
    EXPECT_EQ(pin_owners(signal("_GEC2_")), (std::vector<std::string>{"U1>U1 -3"}));
    EXPECT_EQ(pin_owners(signal("_GEC3_")), (std::vector<std::string>{"IC2 5"}));
    EXPECT_EQ(pin_owners(signal("_GEC4_")), (std::vector<std::string>{"U1>U1 4"}));
    EXPECT_EQ(pin_owners(signal("_GEC5_")), (std::vector<std::string>{"U1>U1 -5"}));
    EXPECT_EQ(signal("_GEC6_"), nullptr);
}

TEST_F(MacroOps, ExpandChecksEveryNameBeforeChangingAnything) {
    const int pages = ring_count(root_->pages);
    // A page of the root has the name the macro's page would take.
    ASSERT_NE(scmd_add_page(root_, "U1>1", page1_->format), nullptr);
    Component* u1 = comp("U1");
    EXPECT_EQ(scmd_expand_macro(u1), SCH_MACRO_REFUSED);
    EXPECT_EQ(last_line(), "U1>1 already exists!");
    EXPECT_EQ(u1, comp("U1"));
    EXPECT_EQ(ring_count(root_->pages), pages + 1);
    // An identity of 78 characters makes names of 80.
    const std::string long_id(78, 'U');
    ASSERT_TRUE(sdb_set_identity(u1, long_id));
    EXPECT_EQ(scmd_expand_macro(u1), SCH_MACRO_REFUSED);
    EXPECT_NE(comp(long_id.c_str()), nullptr);
    EXPECT_EQ(ring_count(root_->components), 5);
    EXPECT_EQ(block_->instance_count, 1);
    EXPECT_EQ(pin_owners(signal("IN")), (std::vector<std::string>{"IC1 -1", long_id + " -1"}));
}

TEST_F(MacroOps, ExpandAndEraseRefuseWhatTheyCannotDo) {
    Component* r1 = comp("R1");
    EXPECT_EQ(scmd_expand_macro(r1), SCH_MACRO_NO_DESCRIPTION);
    EXPECT_EQ(last_line(), "No internal description of that component");
    // A level holding an instance of its own type (made behind Define's back).
    Component* self = sdb_add_component(block_->level, block_, "SELF");
    ASSERT_NE(self, nullptr);
    Component* u1 = comp("U1");
    EXPECT_TRUE(scmd_macro_hierarchy_loops(block_));
    EXPECT_EQ(scmd_expand_macro(u1), SCH_MACRO_REFUSED);
    EXPECT_EQ(reports(), std::vector<std::string>{"\nTVK041 BLOCK can't be placed inside its own description."});
    EXPECT_NE(comp("U1"), nullptr);
    sdb_delete_component(self);
    EXPECT_FALSE(scmd_macro_hierarchy_loops(block_));

    CompType* t = block_;
    EXPECT_EQ(scmd_erase_macro(t), SCH_MACRO_USED);
    EXPECT_EQ(last_line(), "BLOCK is used (*#*ROOT*#*), can't delete it!");
    ASSERT_EQ(scmd_inspect_type("BLOCK"), SCH_MACRO_DONE);
    EXPECT_EQ(scmd_erase_macro(t), SCH_MACRO_INSPECTED);
    EXPECT_EQ(last_line(), "You are INSPECTing BLOCK, can't delete it");
    EXPECT_NE(sdb_find_component_type("BLOCK"), nullptr);
}

TEST_F(MacroOps, EraseAfterExpandFreesTheLevelAndPurgesThePath) {
    Component* u1 = comp("U1");
    Placement* p = u1->placements[0];
    ASSERT_EQ(scmd_expand_macro(u1), SCH_MACRO_DONE);
    const int levels = count_levels();
    // A step into the level, as a path made before would hold.
    sdb_inspect_push(p == nullptr ? nullptr : part("IC1"), block_->level);
    CompType* t = block_;
    ASSERT_EQ(scmd_erase_macro(t), SCH_MACRO_DONE);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(sdb_find_component_type("BLOCK"), nullptr);
    EXPECT_EQ(count_levels(), levels - 1);
    EXPECT_EQ(sdb_inspect_last(), nullptr);
}

TEST_F(MacroOps, ExpandModesSetTheLevelAndSaySo) {
    const struct {
        int mode;
        const char* message;
    } cases[] = {
        {1, "BLOCK will be expanded before simulating."},
        {2, "BLOCK will NOT be expanded before simulating."},
        {0, "The standard expand rules will be applied for BLOCK."},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(scmd_set_expand_mode(block_, c.mode), SCH_MACRO_DONE);
        EXPECT_EQ(block_->level->expand, c.mode);
        EXPECT_EQ(last_line(), c.message);
    }
    EXPECT_EQ(scmd_set_expand_mode(sdb_find_component_type("RESISTOR"), 1), SCH_MACRO_NO_DESCRIPTION);
}

}  // namespace
