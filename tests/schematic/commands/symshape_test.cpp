// The symbol editor's border, mirror flags, Split, Move and &Copy, the type renamed through its
// type text, PIN-ring, the symbol grid and the status panel, driven by scripts on the demo
// design and saved and fetched back where they change the design library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "symbol_script.h"
#include "schematic/commands/drawask.h"
#include "schematic/commands/symdraw.h"
#include "schematic/kernel/partdraw.h"

namespace {

// U1 (BLOCK) stands at (50, 50) unturned: symbol point (x, y) is page point (50 + x, 50 + y).
// BLOCK's symbol: width -3, height 2.0, size 1.0, head 0; the box (0, 0) (2, 0) (2, 3) (0, 3)
// (0, 0) of line type 1; the type text "BLOCK" at (-1, 0) and the identity text at (2.3, 0),
// both 0.6 high; pins IN (1, 0) -> (1, -1) and OUT (1, 3) -> (1, 4).
Placement* block_u1() { return sdb_find_component(sdb_state().root_level, "U1")->placements[0]; }

class SymbolShape : public HalfGridScript {
protected:
    explicit SymbolShape(const std::string& script) : HalfGridScript(script) {}
    // Saves the design as EDIT, fetches it again and returns the type of that name.
    CompType* saved_and_fetched(const char* type) {
        scmd_symbol_unselect();
        EXPECT_TRUE(schtest::save_design("EDIT"));
        schtest::close_design_session();
        EXPECT_TRUE(schtest::open_design_session());
        EXPECT_EQ(sch_fetch_design("EDIT"), SCH_FETCH_DONE);
        return sdb_find_component_type(type);
    }
};

// Border: (0, 0) to (0, 4) is wider than high: width 4 (kept negative, the height stays
// explicit). (0, 0) to (3, 0): the height, 3.0, since (0, 0) is not above the pins (their
// ends reach up to x = 1). (2, 1) to (4, 1), both above the pins: head height 2. (0, 0) to
// (0.2, 0.2) changes nothing. ON then shows the border: size 1.0 becomes -1.0.
class SymbolBorder : public SymbolShape {
protected:
    SymbolBorder()
        : SymbolShape(schtest::demo_page_pick(50, 50) + schtest::demo_page_pick(50, 54) +
                      schtest::demo_page_pick(50, 50) + schtest::demo_page_pick(53, 50) +
                      schtest::demo_page_pick(52, 51) + schtest::demo_page_pick(54, 51) +
                      schtest::demo_page_pick(50, 50) + schtest::demo_page_pick(50.2, 50.2) + kMenuPick) {}
};
TEST_F(SymbolBorder, WidthHeightAndHeadSetShownSavedAndFetchedBack) {
    CompType* type = sdb_find_component_type("BLOCK");
    Symbol* s = block_u1()->part->symbol;
    type->own = 0;
    edit(block_u1());
    run(905);
    EXPECT_EQ(s->width, -4);
    EXPECT_FLOAT_EQ(s->height, 3.0f);
    EXPECT_EQ(s->carried, 2);
    EXPECT_TRUE(type->own & 1);
    run(906);
    EXPECT_FLOAT_EQ(s->size, -1.0f);
    CompType* back = saved_and_fetched("BLOCK");
    ASSERT_NE(back, nullptr);
    const Symbol* b = back->parts[0]->symbol;
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->size, -1.0f);
    EXPECT_EQ(b->width, -4);
    EXPECT_FLOAT_EQ(b->height, 3.0f);
    EXPECT_EQ(b->carried, 2);
}

TEST(SymbolBorderValue, OnMakesItNegativeOffPositiveAndZeroBecomesATenth) {
    CompType type;
    struct Case {
        float size;
        bool on;
        float result;
    } cases[] = {{0.0f, true, -0.1f}, {2.5f, true, -2.5f}, {-2.5f, true, -2.5f}, {-2.5f, false, 2.5f},
                 {1.0f, false, 1.0f}, {0.0f, false, 0.0f}};
    for (const Case& c : cases) {
        Symbol s{};
        s.size = c.size;
        scmd_symbol_border_show(&type, &s, c.on);
        EXPECT_FLOAT_EQ(s.size, c.result) << c.size << (c.on ? " on" : " off");
    }
}

// Mirror YES (932) on the type text (picked at (-0.8, 0.3)) and on the box (picked on its
// edge at (1, 0)); then NO (933) on the box again. The text keeps the flag, the box loses it
// and keeps its line type 1.
class SymbolMirror : public SymbolShape {
protected:
    SymbolMirror()
        : SymbolShape(schtest::demo_page_pick(49.2, 50.3) + schtest::demo_page_pick(51, 50) + kMenuPick +
                      schtest::demo_page_pick(51, 50) + kMenuPick) {}
};
TEST_F(SymbolMirror, FlagsSetAndClearedSavedAndFetchedBack) {
    Symbol* s = block_u1()->part->symbol;
    Text* t = text_named(s, "BLOCK");
    Polyline* box = last_polyline(s);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->flags & SCH_SYMBOL_MIRRORED, 0);
    edit(block_u1());
    run(932);
    EXPECT_TRUE(scmd_symbol_editor().mirror_affected);
    EXPECT_EQ(t->flags & SCH_SYMBOL_MIRRORED, SCH_SYMBOL_MIRRORED);
    EXPECT_EQ(box->line_type, 1 | SCH_SYMBOL_MIRRORED);
    EXPECT_EQ(last_line(), "This polygon will be affected by COMPONENT MIRROR.");
    run(933);
    EXPECT_EQ(box->line_type, 1);
    EXPECT_EQ(last_line(), "This polygon will NOT be affected by COMPONENT MIRROR.");
    CompType* back = saved_and_fetched("BLOCK");
    ASSERT_NE(back, nullptr);
    const Symbol* b = back->parts[0]->symbol;
    const Text* bt = text_named(b, "BLOCK");
    ASSERT_NE(bt, nullptr);
    EXPECT_EQ(bt->flags, SCH_SYMBOL_MIRRORED);
    ASSERT_NE(last_polyline(b), nullptr);
    EXPECT_EQ(last_polyline(b)->line_type, 1);
}

// Move (927): the box picked on its edge at (1, 0) is put down at (2, 1): moved by (1, 1).
// The type text picked at (-0.8, 0.3), which the grid of 0.5 takes as (-1, 0.5), is put down
// at (-2, 1.5): moved by (-1, 1) to (-2, 1). &Copy (934): the moved box
// picked at (2, 1) and put down at (2, 6) makes a second box 5 further across; then the
// moved text is picked and the copy's drag cancelled by a menu pick: no third text stays.
class SymbolMoveCopy : public SymbolShape {
protected:
    SymbolMoveCopy()
        : SymbolShape(schtest::demo_page_pick(51, 50) + schtest::demo_page_pick(52, 51) +
                      schtest::demo_page_pick(49.2, 50.3) + schtest::demo_page_pick(48, 51.5) + kMenuPick +
                      schtest::demo_page_pick(52, 51) + schtest::demo_page_pick(52, 56) +
                      schtest::demo_page_pick(48.2, 51.3) + kMenuPick) {}
};
TEST_F(SymbolMoveCopy, TextsAndLinesMovedAndCopiedSavedAndFetchedBack) {
    CompType* type = sdb_find_component_type("BLOCK");
    Symbol* s = block_u1()->part->symbol;
    type->own = 0;
    edit(block_u1());
    run(927);
    EXPECT_TRUE(type->own & 1);
    const std::vector<float> moved = {1, 1, 3, 1, 3, 4, 1, 4, 1, 1};
    ASSERT_EQ(ring_count(s->polylines), 1);
    EXPECT_EQ(last_polyline(s)->points, moved);
    Text* t = text_named(s, "BLOCK");
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->x, -2.0f);
    EXPECT_FLOAT_EQ(t->y, 1.0f);
    run(934);
    ASSERT_EQ(ring_count(s->polylines), 2);
    const std::vector<float> copied = {1, 6, 3, 6, 3, 9, 1, 9, 1, 6};
    EXPECT_EQ(last_polyline(s)->points, copied);
    EXPECT_EQ(ring_count(s->texts), 2);
    CompType* back = saved_and_fetched("BLOCK");
    ASSERT_NE(back, nullptr);
    const Symbol* b = back->parts[0]->symbol;
    ASSERT_EQ(ring_count(b->polylines), 2);
    std::vector<std::vector<float>> lines;
    ring_for_each<Polyline>(b->polylines, [&](Polyline* p) { lines.push_back(p->points); });
    EXPECT_EQ(lines[0], moved);
    EXPECT_EQ(lines[1], copied);
    const Text* bt = text_named(b, "BLOCK");
    ASSERT_NE(bt, nullptr);
    EXPECT_FLOAT_EQ(bt->x, -2.0f);
    EXPECT_FLOAT_EQ(bt->y, 1.0f);
    EXPECT_EQ(bt->carried, SCH_TEXT_TYPE);
    EXPECT_EQ(ring_count(b->texts), 2);
}

// Split on IC1's first gate (74LS00: four func parts sharing one symbol) gives each part its
// own copy, with the status line for part 1; a second Split says the parts are separate
// already; Split of R1 (RESISTOR, one func part) does nothing.
class SymbolSplit : public SymbolShape {
protected:
    SymbolSplit() : SymbolShape("") {}
};
TEST_F(SymbolSplit, EachFuncPartGetsItsOwnCopySavedAndFetchedBack) {
    Component* ic1 = comp("IC1");
    CompType* type = ic1->type;
    ASSERT_EQ(type->parts.size(), 4u);
    Symbol* common = type->parts[0]->symbol;
    for (const FuncPart* f : type->parts) ASSERT_EQ(f->symbol, common);
    const int texts = ring_count(common->texts), lines = ring_count(common->polylines);
    std::vector<int> kinds;
    ring_for_each<Text>(common->texts, [&](Text* t) { kinds.push_back(t->carried); });
    type->own = 0;
    edit(ic1->placements[0]);
    run(928);
    EXPECT_TRUE(type->own & 1);
    EXPECT_EQ(scmd_symbol_editor().status[3], "The symbol applies only to func. part 1");
    for (size_t i = 1; i < 4; ++i) {
        const Symbol* s = type->parts[i]->symbol;
        ASSERT_NE(s, nullptr);
        EXPECT_NE(s, common);
        EXPECT_FLOAT_EQ(s->height, common->height);
        EXPECT_EQ(s->width, common->width);
        std::vector<int> copied;
        ring_for_each<Text>(s->texts, [&](Text* t) { copied.push_back(t->carried); });
        EXPECT_EQ(copied, kinds);
        EXPECT_EQ(ring_count(s->polylines), lines);
    }
    run(928);
    EXPECT_EQ(last_line(), "The func. parts already have separate symbols --- no action.");
    edit(comp("R1")->placements[0]);
    run(928);
    EXPECT_EQ(last_line(), "There is only 1 func. part in this component --- no action.");
    CompType* back = saved_and_fetched("74LS00");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->parts.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const Symbol* s = back->parts[i]->symbol;
        ASSERT_NE(s, nullptr);
        for (size_t j = 0; j < i; ++j) EXPECT_NE(s, back->parts[j]->symbol);
        EXPECT_EQ(ring_count(s->texts), texts);
        EXPECT_EQ(ring_count(s->polylines), lines);
    }
}

// -modify (903) on R1's type text (RESISTOR's at (-1, 0), picked at (-0.8, 0.3)): "74ls00"
// names another type and is asked again; "res47" renames RESISTOR, which the saved design
// gives back under the new name for R1.
class SymbolTypeText : public SymbolShape {
protected:
    SymbolTypeText() : SymbolShape(schtest::demo_page_pick(39.2, 30.3) + "type 74ls00\ntype res47\n" + kMenuPick) {}
};
TEST_F(SymbolTypeText, AnotherTypesNameIsAmbiguousANewOneRenamesTheType) {
    CompType* type = comp("R1")->type;
    type->own = 0;
    edit(comp("R1")->placements[0]);
    run(903);
    EXPECT_EQ(type->name, "RES47");
    EXPECT_TRUE(type->own & 1);
    EXPECT_EQ(sdb_find_component_type("RESISTOR"), nullptr);
    EXPECT_EQ(scmd_symbol_editor().status[1], "Editing: RES47");
    CompType* back = saved_and_fetched("RES47");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(sdb_find_component_type("RESISTOR"), nullptr);
    Component* r1 = sdb_find_component(sdb_state().root_level, "R1");
    ASSERT_NE(r1, nullptr);
    EXPECT_EQ(r1->type, back);
    EXPECT_EQ(back->parts[0]->pins.size(), 4u);
}

class SymbolTypeRename : public SymbolShape {
protected:
    SymbolTypeRename() : SymbolShape("") {}
};
TEST_F(SymbolTypeRename, TheTypeNameRules) {
    CompType* type = comp("R1")->type;
    struct Case {
        std::string typed;
        SchTypeRenameResult result;
        const char* name;
    } cases[] = {
        {"", SCH_TYPE_UNCHANGED, "RESISTOR"},         {"resistor", SCH_TYPE_UNCHANGED, "RESISTOR"},
        {"74ls00", SCH_TYPE_AMBIGUOUS, "RESISTOR"},   {"A B", SCH_TYPE_REFUSED, "RESISTOR"},
        {std::string(81, 'X'), SCH_TYPE_REFUSED, "RESISTOR"}, {"new1", SCH_TYPE_RENAMED, "NEW1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scmd_symbol_rename_type(type, c.typed), c.result) << c.typed;
        EXPECT_EQ(type->name, c.name) << c.typed;
    }
}

// A type's name is the key of its ".lib" entry, whose first record holds "%", the name, a blank
// and the date-time text (19 characters) in 80 columns: 59 characters at most. A longer name
// or one with a control character is refused; the longest is saved and fetched back.
TEST_F(SymbolTypeRename, ANameTheLibraryCannotHoldIsRefused) {
    CompType* type = comp("R1")->type;
    EXPECT_EQ(scmd_symbol_rename_type(type, std::string(60, 'L')), SCH_TYPE_REFUSED);
    EXPECT_EQ(scmd_symbol_rename_type(type, std::string(79, 'L')), SCH_TYPE_REFUSED);
    EXPECT_EQ(scmd_symbol_rename_type(type, "RES\x01"), SCH_TYPE_REFUSED);
    EXPECT_EQ(type->name, "RESISTOR");
    const std::string longest(59, 'L');
    ASSERT_EQ(scmd_symbol_rename_type(type, longest), SCH_TYPE_RENAMED);
    CompType* back = saved_and_fetched(longest.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(sdb_find_component(sdb_state().root_level, "R1")->type, back);
}

// PIN-ring along a pin from (0, 0) to its end (0, -L): the ring moves the start 2.0 toward
// the end and taking it off moves it back; a pin that would keep less than half a unit is
// left alone; a pin without length that has a ring grows to the right, away from the way a
// pin without length leaves (to the left).
TEST(SymbolPinRing, StartMovesTwoUnitsAndBackShortPinsRefused) {
    struct Case {
        float length;
        uint8_t kind;
        SchSymbolResult result;
        float start;   // y1 afterwards
    } cases[] = {
        {4.0f, 0, SCH_SYMBOL_DONE, -2.0f},        {2.5f, 0, SCH_SYMBOL_DONE, -2.0f},
        {2.4f, 0, SCH_SYMBOL_TOO_SHORT, 0.0f},    {1.0f, 0, SCH_SYMBOL_TOO_SHORT, 0.0f},
        {0.0f, 1, SCH_SYMBOL_DONE, 2.0f},
    };
    for (const Case& c : cases) {
        CompType type;
        PinDef d{};
        d.kind = c.kind;
        d.y2 = -c.length;
        EXPECT_EQ(scmd_symbol_toggle_ring(&type, &d), c.result) << c.length;
        EXPECT_FLOAT_EQ(d.y1, c.start) << c.length;
        EXPECT_FLOAT_EQ(d.x1, 0.0f);
        if (c.result != SCH_SYMBOL_DONE) continue;
        EXPECT_EQ(d.kind, c.kind ^ 1);
        if (c.kind == 0) {
            // Off again: back where it started.
            EXPECT_EQ(scmd_symbol_toggle_ring(&type, &d), SCH_SYMBOL_DONE);
            EXPECT_FLOAT_EQ(d.y1, 0.0f) << c.length;
            EXPECT_EQ(d.kind, 0);
        }
    }
}

// R1 drawn 1.5 times its size at (40, 30): page row 42 is symbol x 1.333 and row 45 is 3.333.
// Both grid scripts: R1 drawn at 1.5 times its size, the symbol grid at 1, PIN-make from the
// script's two picks; the new pin (number "3") is compared with the line (x1, 0) -> (x2, 0).
class SymbolGridScript : public SymbolScript {
protected:
    using SymbolScript::SymbolScript;
    void make_pin_and_expect(float x1, float x2) {
        Placement* r1 = comp("R1")->placements[0];
        r1->scale = 1.5f;
        sch_program().symbol_snap[0] = 1.0;
        sch_program().symbol_snap[1] = 1.0;
        edit(r1);
        run(908);
        ASSERT_EQ(r1->part->pins.size(), 5u);
        const PinDef* d = nullptr;
        for (const PinDef* p : r1->part->pins)
            if (p->texts[0] == "3") d = p;
        ASSERT_NE(d, nullptr);
        EXPECT_FLOAT_EQ(d->x1, x1);
        EXPECT_FLOAT_EQ(d->y1, 0.0f);
        EXPECT_FLOAT_EQ(d->x2, x2);
        EXPECT_FLOAT_EQ(d->y2, 0.0f);
    }
};

// With the symbol grid at 1, PIN-make from page (42, 30) to (45, 30) makes the pin line
// (1, 0) -> (3, 0): the grid counts from the symbol's origin in symbol units.
class SymbolGrid : public SymbolGridScript {
protected:
    SymbolGrid() : SymbolGridScript(schtest::demo_page_pick(42, 30) + schtest::demo_page_pick(45, 30) + kMenuPick) {}
};
TEST_F(SymbolGrid, DigitisedPointsSnapInSymbolUnitsFromTheOrigin) {
    make_pin_and_expect(1.0f, 3.0f);
}

// The same part: page row 42.4 is symbol x 1.6, which the grid of 1 takes to 2 (not to 1, as
// when the pick were first put on a grid of the page and then on the symbol's). PIN-make from
// (42.4, 30) to (45, 30) makes the pin line (2, 0) -> (3, 0).
class SymbolGridOnce : public SymbolGridScript {
protected:
    SymbolGridOnce() : SymbolGridScript(schtest::demo_page_pick(42.4, 30) + schtest::demo_page_pick(45, 30) + kMenuPick) {}
};
TEST_F(SymbolGridOnce, APointIsSnappedOnlyOnTheSymbolGrid) {
    make_pin_and_expect(2.0f, 3.0f);
}

// SELECT of R1 (picked inside its box at (40.5, 31)) with a second, unplaced RESISTOR R2 in
// the design: the status panel names the type, the lock state, the note on both components
// and the one func part; Lock then shows the pin configuration locked; UNSELECT clears it.
class SymbolStatus : public SymbolScript {
protected:
    SymbolStatus() : SymbolScript(schtest::demo_page_pick(40.5, 31)) {}
};
TEST_F(SymbolStatus, SelectShowsTheStatusLinesLockAndUnselectChangeThem) {
    CompType* type = comp("R1")->type;
    ASSERT_NE(sdb_add_component(root_, type, "R2"), nullptr);
    run(901);
    ASSERT_EQ(sch_program().edited_part, comp("R1")->placements[0]);
    const SchSymbolEditor& e = scmd_symbol_editor();
    EXPECT_EQ(e.status[0], "The pin configuration is UNLOCKED");
    EXPECT_EQ(e.status[1], "Editing: RESISTOR");
    EXPECT_EQ(e.status[2], "(Please note that you will modify all 2 RESISTOR in this design.)");
    EXPECT_EQ(e.status[3], "This symbol is common for all 1 func. parts.");
    type->own = 0;
    run(929);
    EXPECT_EQ(e.status[0], "The pin configuration is LOCKED");
    EXPECT_TRUE(type->own & 1);    // Lock is an edit of the type like any other
    type->own = 0;
    run(930);
    EXPECT_EQ(e.status[0], "The pin configuration is UNLOCKED");
    EXPECT_TRUE(type->own & 1);
    run(902);
    EXPECT_FALSE(sch_program().symbol_edited);
    for (const std::string& line : e.status) EXPECT_TRUE(line.empty());
}

}  // namespace
