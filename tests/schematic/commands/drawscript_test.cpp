// Texts and lines drawn from scripts on the demo design: typed texts never longer than 80
// characters (TEXT-new and -global), erasing a picked text, and a text, a circle and a spline
// that survive save and FETCH; the rotation increment asked of a text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "demo_ops.h"
#include "sch_support.h"
#include "graphics/gk.h"
#include "schematic/commands/drawask.h"
#include "schematic/commands/drawcmds.h"
#include "schematic/commands/drawops.h"
#include "schematic/kernel/defaults.h"
#include "schematic/kernel/format.h"

namespace {

const std::string kMenuPick = "pick 980 400\n";
const std::string k80(80, 'A');
const std::string k81 = std::string(80, 'B') + "C";

class DrawScript : public DemoOps {
protected:
    explicit DrawScript(const std::string& script) : DemoOps(script) {}
    void SetUp() override {
        DemoOps::SetUp();
        schtest::set_menu_view();
        scmd_drawing_reset();
    }
    void TearDown() override {
        sch_defaults_reset();
        scmd_drawing_reset();
        DemoOps::TearDown();
    }
    void run(int item) {
        menu_state().current_item = &sch_menu_items()[item];
        sch_menu_items()[item].handler();
    }
    static size_t longest_text(const Page* page) {
        size_t n = 0;
        ring_for_each<Text>(page->texts, [&](Text* t) { n = std::max(n, t->string.size()); });
        return n;
    }
    static Text* text_named(const Page* page, const std::string& s) {
        Text* found = nullptr;
        ring_for_each<Text>(page->texts, [&](Text* t) {
            if (!found && t->string == s) found = t;
        });
        return found;
    }
};

// An 81-character answer is refused where it is typed and asked again; 80 characters are kept.
class TextNewTooLong : public DrawScript {
protected:
    TextNewTooLong()
        : DrawScript("type " + k81 + "\ntype " + k80 + "\n" + schtest::demo_page_pick(30, 70) + "type \n") {}
};
TEST_F(TextNewTooLong, ALongerAnswerIsAskedAgainAndEightyCharactersAreKept) {
    const int before = ring_count(page1_->texts);
    run(163);
    EXPECT_EQ(ring_count(page1_->texts), before + 1);
    Text* t = text_named(page1_, k80);
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->x, 30, 0.3);
    EXPECT_NEAR(t->y, 70, 0.3);
    EXPECT_EQ(longest_text(page1_), 80u);
    EXPECT_TRUE(schtest::save_design("EDIT"));
}

// -global on the page-numbered text (put at row 60, column 20 first): the same for the value
// of a title-block field.
class GlobalTooLong : public DrawScript {
protected:
    GlobalTooLong()
        : DrawScript(schtest::demo_page_pick(60.5, 20.5) + "type " + k81 + "\ntype " + k80 + "\n" + kMenuPick) {}
};
TEST_F(GlobalTooLong, ALongerValueIsAskedAgainAndEightyCharactersAreKept) {
    Text* numbered = nullptr;
    ring_for_each<Text>(page1_->texts, [&](Text* t) {
        if (!numbered && (t->flags & SCH_TEXT_PAGE_NUMBERED)) numbered = t;
    });
    ASSERT_NE(numbered, nullptr);
    ASSERT_FALSE(numbered->string.empty());
    numbered->x = 60;
    numbered->y = 20;
    run(164);
    EXPECT_EQ(numbered->string, k80);
    EXPECT_EQ(longest_text(page1_), 80u);
    EXPECT_TRUE(schtest::save_design("EDIT"));
}

// Erase on a free text: it is unlinked and freed (ASan sees any later use), the other texts stay.
class EraseText : public DrawScript {
protected:
    EraseText() : DrawScript(schtest::demo_page_pick(40.5, 62) + schtest::demo_page_pick(70.5, 5) + kMenuPick) {}
};
TEST_F(EraseText, APickedTextGoesAndAMissSaysSo) {
    Text* note = sdb_new_text(40, 60, 1, 1);
    ASSERT_NE(note, nullptr);
    note->string = "NOTE";
    ring_insert_before(note, page1_->texts);
    const int before = ring_count(page1_->texts);
    run(188);
    EXPECT_EQ(ring_count(page1_->texts), before - 1);
    EXPECT_EQ(text_named(page1_, "NOTE"), nullptr);
    EXPECT_EQ(last_line(), "You missed.");
    EXPECT_TRUE(schtest::save_design("EDIT"));
}

// A text, a circle and a spline drawn by the commands, saved and fetched back. Snap 1 puts the
// picks on whole units.
//   Text: "HELLO WORLD" at (30, 70), the preset attributes 2.54, 1.905, 0.8382 mm = 1, 0.75 and
//   0.33 units.
//   Circle about (20, 80) through (20, 81): radius 1, step 0.7844 -> 8 segments, 9 points at
//   (20 + cos k*45deg, 80 + sin k*45deg), the last equal to the first (21, 80).
//   Spline through (10, 90), (12, 92), (14, 90): tangents in rows 2, 2, 2, in columns 3, 0, -3;
//   chords 2.83 -> 3 steps a span. Hermite weights at t = 1/3: h00 20/27, h10 4/27, h01 7/27,
//   h11 -2/27; at 2/3: 7/27, 2/27, 20/27, -4/27. Column at (span 1, 1/3): 90 + 3*4/27 + 2*7/27
//   = 90.96296; at 2/3: 90 + 3*2/27 + 2*20/27 = 91.70370; span 2 mirrors them.
class SaveAndFetch : public DrawScript {
protected:
    SaveAndFetch()
        : DrawScript("type HELLO WORLD\n" + schtest::demo_page_pick(30, 70) + "type \n" +
                     schtest::demo_page_pick(20, 80) + schtest::demo_page_pick(20, 81) + kMenuPick +
                     schtest::demo_page_pick(10, 90) + schtest::demo_page_pick(12, 92) +
                     schtest::demo_page_pick(14, 90) + schtest::demo_page_pick(14, 90) + "key y\n" + kMenuPick) {}
};
TEST_F(SaveAndFetch, TextCircleAndSplineComeBackAsDrawn) {
    sch_defaults().snap_x = 1;
    sch_defaults().snap_y = 1;
    const int lines_before = ring_count(page1_->polylines);
    run(163);
    run(174);
    run(176);
    ASSERT_EQ(ring_count(page1_->polylines), lines_before + 2);
    ASSERT_TRUE(schtest::save_design("EDIT"));
    schtest::close_design_session();
    ASSERT_TRUE(schtest::open_design_session());
    ASSERT_EQ(sch_fetch_design("EDIT"), SCH_FETCH_DONE);
    Page* page = sdb_find_page(sdb_state().root_level, "1");
    ASSERT_NE(page, nullptr);

    Text* t = text_named(page, "HELLO WORLD");
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->x, 30, 0.3);
    EXPECT_NEAR(t->y, 70, 0.3);
    EXPECT_FLOAT_EQ(t->height, 1.0f);
    EXPECT_FLOAT_EQ(t->width, 0.75f);
    EXPECT_FLOAT_EQ(t->spacing, 0.33f);
    EXPECT_EQ(t->orientation, 0);

    std::vector<Polyline*> lines;
    ring_for_each<Polyline>(page->polylines, [&](Polyline* p) { lines.push_back(p); });
    ASSERT_EQ(lines.size(), static_cast<size_t>(lines_before + 2));
    const Polyline* circle = lines[lines.size() - 2];
    const Polyline* spline = lines.back();

    const double h = std::sqrt(0.5);
    const double circle_xy[] = {21, 80, 20 + h, 80 + h, 20, 81, 20 - h, 80 + h, 19, 80,
                                20 - h, 80 - h, 20, 79, 20 + h, 80 - h, 21, 80};
    ASSERT_EQ(circle->points.size(), 18u);
    for (size_t i = 0; i < 18; ++i) EXPECT_NEAR(circle->points[i], circle_xy[i], 0.001) << "circle " << i;
    EXPECT_EQ(circle->line_type & 7, 1);
    EXPECT_EQ(circle->width, 1.0f);

    const double spline_xy[] = {10, 90, 10.66667, 90.96296, 11.33333, 91.70370, 12, 92,
                                12.66667, 91.70370, 13.33333, 90.96296, 14, 90};
    ASSERT_EQ(spline->points.size(), 14u);
    for (size_t i = 0; i < 14; ++i) EXPECT_NEAR(spline->points[i], spline_xy[i], 0.001) << "spline " << i;
}

// A polyline of 300 points (rows 10 and 11 in turn, columns 0 to 99 three times over) ends at
// the same point twice. While it is drawn, the line so far stays in one rubber segment: the
// numbers handed out for segments move on by a few (the segment and the RIP-UP button), not
// one for each point.
std::string many_points() {
    std::string script;
    for (int i = 0; i < 300; ++i) script += schtest::demo_page_pick(10 + i % 2, (i / 3) % 100);
    return script + schtest::demo_page_pick(11, 99);
}
class ManyPoints : public DrawScript {
protected:
    ManyPoints() : DrawScript(many_points()) {}
};
TEST_F(ManyPoints, TheLineBeingDrawnKeepsOneRubberSegment) {
    sch_defaults().snap_x = 1;
    sch_defaults().snap_y = 1;
    std::vector<float> points;
    const int before = gk_new_segment_number();
    EXPECT_TRUE(scmd::collect_points(scmd::page_plane(), points));
    const int after = gk_new_segment_number();
    EXPECT_EQ(points.size(), 600u);
    EXPECT_LE(after - before, 6);
    EXPECT_EQ(ring_count(sdb_state().scratch_segments), 0);
}

// RIP-UP (the button below the menu, NDC 0.87-0.97 x 0.11-0.14) takes back the last point:
// (10, 10), (10, 20), RIP-UP, (12, 20) and (12, 20) again leave (10, 10) and (12, 20). RIP-UP
// on no point changes nothing; a menu pick ends the command.
class RipUp : public DrawScript {
protected:
    RipUp()
        : DrawScript("pick 941 128\n" + schtest::demo_page_pick(10, 10) + schtest::demo_page_pick(10, 20) +
                     "pick 941 128\n" + schtest::demo_page_pick(12, 20) + schtest::demo_page_pick(12, 20) +
                     schtest::demo_page_pick(30, 30) + kMenuPick) {}
};
TEST_F(RipUp, TheButtonTakesBackTheLastPoint) {
    sch_defaults().snap_x = 1;
    sch_defaults().snap_y = 1;
    std::vector<float> points;
    EXPECT_TRUE(scmd::collect_points(scmd::page_plane(), points));
    EXPECT_EQ(points, (std::vector<float>{10, 10, 12, 20}));
    EXPECT_FALSE(scmd::collect_points(scmd::page_plane(), points));
    EXPECT_EQ(points, (std::vector<float>{30, 30}));
}

// The rotation increment of a text is asked again until it is a whole number within a turn,
// blanks after it allowed: a number beyond 32 bits is refused, not wrapped into the turn
// (4294967297 once came back as 1).
class RotationIncrement : public DrawScript {
protected:
    RotationIncrement() : DrawScript("type 4294967297\ntype 360\ntype 1.5\ntype -12 \n") {}
};
TEST_F(RotationIncrement, IsAskedAgainUntilItIsAWholeNumberWithinATurn) {
    int n = 0;
    ASSERT_TRUE(scmd::ask_rotation_increment(90, &n));
    EXPECT_EQ(n, -12);
    EXPECT_TRUE(schtest::dialogue_shows("-359 to +359 degrees, please", 40, schtest::LineIs::CONTAINING));
}

// A line width (n, item 182) that is no whole number, is below 0 or beyond 32767, or has
// more than blanks after it is refused and asked again; the 3 typed next is taken.
class LineWidthRefusal : public DrawScript, public testing::WithParamInterface<const char*> {
protected:
    LineWidthRefusal() : DrawScript(std::string("type ") + GetParam() + "\ntype 3\n" + kMenuPick) {}
};
TEST_P(LineWidthRefusal, IsAskedAgain) {
    run(182);
    EXPECT_EQ(scmd_drawing_state().line_width, 3);
    EXPECT_EQ(last_line(), "Current line width = 3");
    EXPECT_TRUE(
        schtest::dialogue_shows_run({{"Illegal line width."}, {GetParam(), schtest::LineIs::CONTAINING}}, 10));
}
INSTANTIATE_TEST_SUITE_P(Typed, LineWidthRefusal,
                         testing::Values("1x", "-1", "32768", "99999999999999999999", "2.5", "x", "4 5"));

}  // namespace
