// The symbol editor's texts and lines drawn from scripts on the demo design's R1: a line and a
// text drawn on RESISTOR's symbol, saved and fetched back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "symbol_script.h"
#include "graphics/editor/menu.h"
#include "schematic/commands/drawops.h"
#include "schematic/commands/symdraw.h"
#include "schematic/commands/symedit.h"
#include "schematic/kernel/editor.h"
#include "schematic/kernel/partdraw.h"

namespace {

using SymbolDrawScript = HalfGridScript;

// R1 stands at (40, 30) unturned and unmirrored: symbol point (x, y) is page point
// (40 + x, 30 + y). Polyline: (1, 1), (3, 1), the same point again ends the line, a menu pick
// the command. Width 3 ("3" of Linwid) and type Dashed ("--" of Lintyp) come first, with no
// line picked. TEXT-new "HELLO" at (2, 4), then an empty answer. TEXTrot+1 on it: 0 -> 1
// degree. The defaults make the text 1 unit high (2.54 mm), 0.75 wide (1.905 mm), spacing
// 0.33 (0.8382 mm).
class SymbolLineAndText : public SymbolDrawScript {
protected:
    SymbolLineAndText()
        : SymbolDrawScript(kMenuPick + kMenuPick + schtest::demo_page_pick(41, 31) + schtest::demo_page_pick(43, 31) +
                           schtest::demo_page_pick(43, 31) + kMenuPick + "type HELLO\n" +
                           schtest::demo_page_pick(42, 34) + "type \n" + schtest::demo_page_pick(42.2, 34.2) +
                           kMenuPick) {}
};
TEST_F(SymbolLineAndText, DrawnOnTheSymbolSavedAndFetchedBack) {
    Placement* r1 = comp("R1")->placements[0];
    CompType* type = comp("R1")->type;
    Symbol* s = r1->part->symbol;
    ASSERT_NE(s, nullptr);
    const int texts = ring_count(s->texts), lines = ring_count(s->polylines);
    type->own = 0;
    edit(r1);
    run(918);   // width 3
    run(923);   // dashed
    EXPECT_EQ(scmd_drawing_state().line_width, 3);
    EXPECT_EQ(scmd_drawing_state().line_type, 2);
    run(912);
    ASSERT_EQ(ring_count(s->polylines), lines + 1);
    EXPECT_TRUE(type->own & 1);
    Polyline* p = last_polyline(s);
    ASSERT_EQ(p->points.size(), 4u);
    EXPECT_NEAR(p->points[0], 1, 0.1);
    EXPECT_NEAR(p->points[1], 1, 0.1);
    EXPECT_NEAR(p->points[2], 3, 0.1);
    EXPECT_NEAR(p->points[3], 1, 0.1);
    EXPECT_EQ(p->width, 3.0f);
    EXPECT_EQ(p->line_type & 7, 2);
    const std::vector<float> drawn = p->points;
    type->own = 0;
    run(938);
    ASSERT_EQ(ring_count(s->texts), texts + 1);
    EXPECT_TRUE(type->own & 1);
    Text* t = text_named(s, "HELLO");
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->x, 2, 0.1);
    EXPECT_NEAR(t->y, 4, 0.1);
    EXPECT_FLOAT_EQ(t->height, 1.0f);
    EXPECT_FLOAT_EQ(t->width, 0.75f);
    EXPECT_FLOAT_EQ(t->spacing, 0.33f);
    run(944);
    EXPECT_EQ(t->orientation, 1);
    const float tx = t->x, ty = t->y;
    scmd_symbol_unselect();
    ASSERT_TRUE(schtest::save_design("EDIT"));
    schtest::close_design_session();
    ASSERT_TRUE(schtest::open_design_session());
    ASSERT_EQ(sch_fetch_design("EDIT"), SCH_FETCH_DONE);
    CompType* back = sdb_find_component_type("RESISTOR");
    ASSERT_NE(back, nullptr);
    const Symbol* bs = back->parts[0]->symbol;
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(ring_count(bs->texts), texts + 1);
    ASSERT_EQ(ring_count(bs->polylines), lines + 1);
    const Polyline* bp = last_polyline(bs);
    EXPECT_EQ(bp->points, drawn);
    EXPECT_EQ(bp->width, 3.0f);
    EXPECT_EQ(bp->line_type & 7, 2);
    const Text* bt = text_named(bs, "HELLO");
    ASSERT_NE(bt, nullptr);
    EXPECT_EQ(bt->x, tx);
    EXPECT_EQ(bt->y, ty);
    EXPECT_EQ(bt->orientation, 1);
    EXPECT_FLOAT_EQ(bt->height, 1.0f);
    EXPECT_FLOAT_EQ(bt->width, 0.75f);
    EXPECT_FLOAT_EQ(bt->spacing, 0.33f);
}

}  // namespace

namespace {

// U1 (BLOCK) stands at (50, 50) unturned: symbol point (x, y) is page point (50 + x, 50 + y).
// BLOCK's symbol: the box (0, 0) (2, 0) (2, 3) (0, 3) (0, 0), the type text "BLOCK" at
// (-1, 0) and the identity text at (2.3, 0), both 0.6 high.
Placement* block_u1() { return sdb_find_component(sdb_state().root_level, "U1")->placements[0]; }

// Erase (926): the box picked on its edge at (1, 0) goes; the type text picked at (-0.8, 0.3)
// stays with its message. -modify (903) on the identity text at (2.5, 0.3) refuses. TEXT-new
// "NOTE" at (5, 5), then Erase picks it at (5.2, 5.2) and it goes; a pick at (8, 8) misses.
class SymbolErase : public SymbolDrawScript {
protected:
    SymbolErase()
        : SymbolDrawScript(schtest::demo_page_pick(51, 50) + schtest::demo_page_pick(49.2, 50.3) + kMenuPick +
                           schtest::demo_page_pick(52.5, 50.3) + kMenuPick + "type NOTE\n" +
                           schtest::demo_page_pick(55, 55) + "type \n" + schtest::demo_page_pick(55.2, 55.2) +
                           schtest::demo_page_pick(58, 58) + kMenuPick) {}
};
TEST_F(SymbolErase, TextsAndLinesErasedStandardTextsKept) {
    Placement* u1 = block_u1();
    CompType* type = sdb_find_component_type("BLOCK");
    Symbol* s = u1->part->symbol;
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(ring_count(s->polylines), 1);
    ASSERT_EQ(ring_count(s->texts), 2);
    type->own = 0;
    edit(u1);
    run(926);
    EXPECT_EQ(ring_count(s->polylines), 0);
    EXPECT_EQ(ring_count(s->texts), 2);
    EXPECT_NE(text_named(s, "BLOCK"), nullptr);
    EXPECT_TRUE(type->own & 1);
    EXPECT_EQ(last_line(), "This is one of the 4 standard symbol texts, can't delete it.");
    run(903);
    EXPECT_EQ(last_line(), "Please use COMPONENT Rename to alter this text.");
    EXPECT_NE(text_named(s, "IC1"), nullptr);
    run(938);
    ASSERT_EQ(ring_count(s->texts), 3);
    ASSERT_NE(text_named(s, "NOTE"), nullptr);
    run(926);
    EXPECT_EQ(ring_count(s->texts), 2);
    EXPECT_EQ(text_named(s, "NOTE"), nullptr);
    EXPECT_EQ(last_line(), "You missed");
    scmd_symbol_unselect();
    EXPECT_TRUE(schtest::save_design("EDIT"));
}

// A func part without a symbol: Polyline (1, 1) (3, 1) gives it a symbol holding that line;
// Erase at (2, 1) takes the line away again; Linwid then misses at (8, 8).
class SymbolMissing : public SymbolDrawScript {
protected:
    SymbolMissing()
        : SymbolDrawScript(schtest::demo_page_pick(51, 51) + schtest::demo_page_pick(53, 51) +
                           schtest::demo_page_pick(53, 51) + kMenuPick + schtest::demo_page_pick(52, 51) + kMenuPick +
                           schtest::demo_page_pick(58, 58) + kMenuPick) {}
};
TEST_F(SymbolMissing, DrawingGivesThePartASymbol) {
    Placement* u1 = block_u1();
    CompType* type = sdb_find_component_type("BLOCK");
    sdb_free_symbol(type->parts[0]->symbol);
    ASSERT_EQ(u1->part->symbol, nullptr);
    type->own = 0;
    edit(u1);
    run(912);
    Symbol* s = u1->part->symbol;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ring_count(s->texts), 0);
    ASSERT_EQ(ring_count(s->polylines), 1);
    EXPECT_EQ(last_polyline(s)->points, (std::vector<float>{1, 1, 3, 1}));
    EXPECT_TRUE(type->own & 1);
    run(926);
    EXPECT_EQ(ring_count(s->polylines), 0);
    run(916);
    EXPECT_EQ(scmd_drawing_state().line_width, 1);
    EXPECT_EQ(last_line(), "You missed");
    scmd_symbol_unselect();
    EXPECT_TRUE(schtest::save_design("EDIT"));
}

}  // namespace

namespace {

// TEXT-size (935) on BLOCK's type text at (-0.8, 0.3): answers that are empty or hold fewer than
// three numbers, or a height or width not above 0 or a spacing below 0 (NaN included), are
// ignored with their message; the text keeps its size (0.6 high, 0.45 wide).
struct SizeAnswer {
    const char* typed;
    const char* message;
};
const char* const kIncomplete = "Incomplete parameters....ignored.";
const char* const kRefused = "Height and width must be above 0, spacing not below 0....ignored.";
class SymbolSizeRefused : public SymbolDrawScript, public testing::WithParamInterface<SizeAnswer> {
protected:
    SymbolSizeRefused()
        : SymbolDrawScript(schtest::demo_page_pick(49.2, 50.3) + "type " + GetParam().typed + "\n" + kMenuPick) {}
};
TEST_P(SymbolSizeRefused, IsIgnoredWithItsMessage) {
    Placement* u1 = block_u1();
    Text* t = text_named(u1->part->symbol, "BLOCK");
    ASSERT_NE(t, nullptr);
    edit(u1);
    run(935);
    EXPECT_EQ(last_line(), GetParam().message);
    EXPECT_FLOAT_EQ(t->height, 0.6f);
    EXPECT_FLOAT_EQ(t->width, 0.45f);
}
INSTANTIATE_TEST_SUITE_P(Typed, SymbolSizeRefused,
                         testing::Values(SizeAnswer{"", kIncomplete}, SizeAnswer{"1 2", kIncomplete}, SizeAnswer{"1x 2 3", kIncomplete},
                                         SizeAnswer{"1 2 x", kIncomplete}, SizeAnswer{"0 1 1", kRefused},
                                         SizeAnswer{"1 -1 1", kRefused}, SizeAnswer{"1 1 -0.5", kRefused},
                                         SizeAnswer{"1 nan 1", kRefused}, SizeAnswer{"1 1e999 1", kRefused}));

}  // namespace
