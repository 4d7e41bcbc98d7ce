// Help page viewer: page names, drawing a page with pads and arcs, the page list.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/lgn.h"
#include "dialogue_support.h"
#include "graphics/forms.h"
#include "graphics/gk.h"
#include "graphics/help.h"
#include "platform/files.h"

namespace {

// The help transformation of the tests: the page (0..1 square) on NDC 0..0.75 square, so a
// page unit is 0.75 x 1023 = 767.25 pixels across and 0.75 x 767 / 0.75 = 767 up.
constexpr int kHelp = 2;

struct HelpScreen : dlgtest::Display {
    explicit HelpScreen(const std::string& script = "") : dlgtest::Display(script) {
        testutil::write_file(dir.file("cae.lgn"), "%LOGICAL NAMES\nhelptest_doc help/\n%&\n");
        lgn_reset_for_tests();
        std::string help = dir.file("help");
        EXPECT_EQ(plat_make_directory(help.c_str()), 0);
        for (const char* page : {"pads.p1", "pads.p2"})
            testutil::write_file(help + "/" + page, testutil::read_file(testutil::fixture(std::string("graphics/dialogue/help/") + page)));
        const float viewport[4] = {0, 0, 0.75f, 0.75f};
        gk_set_viewport(kHelp, viewport);
        gk_select_transformation(kHelp);
    }
    int at(double x, double y) const {
        return pixel(static_cast<int>(std::lround(x * 767.25)), static_cast<int>(std::lround(y * 767)));
    }
    // 1 when a pixel of colour 1 lies within one pixel of the page point.
    bool near(double x, double y) const {
        int cx = static_cast<int>(std::lround(x * 767.25)), cy = static_cast<int>(std::lround(y * 767));
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (pixel(cx + dx, cy + dy) == 1) return true;
        return false;
    }
};

TEST(Help, PageNamesComeFromTheLogicalName) {
    HelpScreen h;
    char name[256];
    help_page_name(name, sizeof name, "HelpTest", "C3", 2);
    EXPECT_STREQ(name, "help/c3.p2");
    // Without a logical name the pages are looked for under the name itself, lower-cased.
    help_page_name(name, sizeof name, "NoDoc", "Topic", 1);
    EXPECT_STREQ(name, "nodoc_doctopic.p1");
}

TEST(Help, PadsArcsAndTextsAreDrawn) {
    HelpScreen h;
    ASSERT_EQ(help_draw_page("help/pads.p1"), 1);
    // Ring pad at (0.2, 0.2): outer radius 0.05, hole 0.02.
    EXPECT_EQ(h.at(0.2, 0.2), 0) << "hole";
    EXPECT_EQ(h.at(0.2 + 0.035, 0.2), 1) << "ring";
    EXPECT_EQ(h.at(0.2, 0.2 - 0.035), 1);
    EXPECT_EQ(h.at(0.2 + 0.06, 0.2), 0) << "outside";
    // Oval pad at (0.5, 0.2), 0.2 by 0.08 with a hole of 0.02: semicircular ends of radius
    // 0.04 around (0.44, 0.2) and (0.56, 0.2).
    EXPECT_EQ(h.at(0.5, 0.2), 0) << "hole";
    EXPECT_EQ(h.at(0.5, 0.23), 1);
    EXPECT_EQ(h.at(0.41, 0.2), 1) << "left end";
    EXPECT_EQ(h.at(0.405, 0.165), 0) << "rounded corner";
    EXPECT_EQ(h.at(0.44, 0.165), 1) << "straight side";
    // Square pad at (0.8, 0.2), 0.1 by 0.1 (negative sizes): square corners, no hole.
    EXPECT_EQ(h.at(0.755, 0.155), 1);
    EXPECT_EQ(h.at(0.8, 0.2), 1);
    EXPECT_EQ(h.at(0.86, 0.2), 0);
    // Disc at (0.2, 0.5), radius 0.03.
    EXPECT_EQ(h.at(0.2, 0.5), 1);
    EXPECT_EQ(h.at(0.24, 0.5), 0);
    // Counter-clockwise arc around (0.6, 0.6), radius 0.2, from 0 to 1.570796: the sweep
    // holds 8.9999994 steps of 0.1745329, so 8 whole steps of 11.25 degrees (9 points);
    // nothing at 180 degrees.
    double a = 45 * 3.14159265358979 / 180;
    EXPECT_TRUE(h.near(0.6 + 0.2 * std::cos(a), 0.6 + 0.2 * std::sin(a)));
    EXPECT_FALSE(h.near(0.4, 0.6));
    // The radial stroke at its start reaches half the line width (0.01) beyond the radius.
    EXPECT_TRUE(h.near(0.808, 0.6));
    EXPECT_FALSE(h.near(0.808, 0.64));
    // Clockwise arc (negative radius) around (0.25, 0.85), radius 0.1, from 0 to 90
    // degrees the long way: through 270 and 180 degrees, not through 45.
    EXPECT_TRUE(h.near(0.15, 0.85));
    EXPECT_TRUE(h.near(0.25, 0.75));
    EXPECT_FALSE(h.near(0.25 + 0.0707, 0.85 + 0.0707));
    // The polyline whose second point is on a continuation record.
    EXPECT_TRUE(h.near(0.5, 0.3));
    // Texts: the one whose string is on the next record is drawn whole; the items that
    // claim more than they hold are left out.
    Segment* s = gk_find_segment(help_state().segment);
    ASSERT_TRUE(s && s->lists);
    ASSERT_EQ(ring_count(s->lists->texts), 1);
    auto* t = ring_first_as<TextPrimitive>(s->lists->texts);
    EXPECT_STREQ(t->text, "THIS TEXT STARTS ON THE RECORD AFTER ITS LENGTH, SIXTY CHARS");
    // The polyline of 5 points that holds 2 is left out: the lines are the arcs with their
    // end strokes, then the track.
    ASSERT_EQ(ring_count(s->lists->polylines), 2 * 3 + 1);
    std::vector<const PolylinePrimitive*> lines;
    for (auto* p = ring_first_as<PolylinePrimitive>(s->lists->polylines); p; p = ring_first_as<PolylinePrimitive>(p))
        lines.push_back(p);
    // The first arc: 9 points, its second at 11.25 degrees (device units of the page).
    ASSERT_EQ(lines[0]->count, 2 * 9);
    double b = 11.25 * 3.14159265358979 / 180;
    EXPECT_NEAR(lines[0]->points[2], (0.6 + 0.2 * std::cos(b)) * 767.25, 0.01);
    EXPECT_NEAR(lines[0]->points[3], (0.6 + 0.2 * std::sin(b)) * 767, 0.01);
    EXPECT_EQ(lines[1]->count, 4);
    EXPECT_EQ(lines[2]->count, 4);
    // The clockwise arc sweeps 1.570796 - 2 pi = -4.712389: 27.0000004 steps, so 27
    // (28 points), the second at -10 degrees.
    ASSERT_EQ(lines[3]->count, 2 * 28);
    double c = -4.712389 / 27;
    EXPECT_NEAR(lines[3]->points[2], (0.25 + 0.1 * std::cos(c)) * 767.25, 0.01);
    EXPECT_NEAR(lines[3]->points[3], (0.85 + 0.1 * std::sin(c)) * 767, 0.01);
    EXPECT_EQ(lines[6]->count, 4) << "the track of two points";
}

TEST(Help, ArcSweepsBeyondOneTurnDrawOneCircle) {
    // Radius 0.2 around (0.5, 0.5), line width 0.02. A sweep of more than a full turn draws
    // the circle once: 2 pi / 0.1745329 = 36.000005 steps, so 37 points; the end strokes
    // stay at a0 and a0 + sweep.
    struct Case {
        const char* item;
        double end_angle;   // a0 + sweep
        double turn;        // the sign of the drawn circle
    } cases[] = {
        {"GKSM 301 0.5 0.5 0.2 0 1000", 1000, 1},
        {"GKSM 301 0.5 0.5 0.2 0 3e8", 3e8, 1},
        {"GKSM 301 0.5 0.5 -0.2 0 -1000", -1000, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        HelpScreen h;
        testutil::write_file(h.dir.file("help/arc.p1"), std::string("GKSM 23 0.02\n") + c.item + "\nGKSM 0\n");
        ASSERT_EQ(help_draw_page("help/arc.p1"), 1);
        Segment* s = gk_find_segment(help_state().segment);
        ASSERT_TRUE(s && s->lists);
        ASSERT_EQ(ring_count(s->lists->polylines), 3);
        std::vector<const PolylinePrimitive*> lines;
        for (auto* p = ring_first_as<PolylinePrimitive>(s->lists->polylines); p; p = ring_first_as<PolylinePrimitive>(p))
            lines.push_back(p);
        ASSERT_EQ(lines[0]->count, 2 * 37);
        double step = c.turn * 2 * 3.14159265358979 / 36;
        EXPECT_NEAR(lines[0]->points[2], (0.5 + 0.2 * std::cos(step)) * 767.25, 0.01);
        EXPECT_NEAR(lines[0]->points[3], (0.5 + 0.2 * std::sin(step)) * 767, 0.01);
        EXPECT_NEAR(lines[0]->points[72], (0.5 + 0.2) * 767.25, 0.01) << "back at the start";
        // The stroke at the end angle runs from radius 0.19 to 0.21.
        ASSERT_EQ(lines[2]->count, 4);
        double a = c.end_angle;
        EXPECT_NEAR(lines[2]->points[0], (0.5 + 0.19 * std::cos(a)) * 767.25, 0.01);
        EXPECT_NEAR(lines[2]->points[1], (0.5 + 0.19 * std::sin(a)) * 767, 0.01);
        EXPECT_NEAR(lines[2]->points[2], (0.5 + 0.21 * std::cos(a)) * 767.25, 0.01);
        EXPECT_NEAR(lines[2]->points[3], (0.5 + 0.21 * std::sin(a)) * 767, 0.01);
    }
}

TEST(Help, ViewerOffersThePagesAndQuits) {
    // The list sits in the top right corner of the help viewport: box 0.63..0.75 by
    // 0.66..0.75, three rows ("<- QUIT ->", "P1", "P2"), ten columns for the longest entry.
    // P2 (row 3) at NDC (0.646, 0.6767), QUIT (row 1) at NDC (0.668, 0.7233).
    std::string script = "snap one.png\npick 661 692\nwait 300\nsnap two.png\npick 683 740\nwait 300\n";
    HelpScreen h(script);
    EXPECT_EQ(help_show_pages("HelpTest", "pads", kHelp, -1), 1);
    EXPECT_EQ(gk_find_segment(help_state().segment), nullptr);
    EXPECT_TRUE(ring_is_empty(form_state().forms));
    std::string one = testutil::read_file(h.dir.file("one.png")), two = testutil::read_file(h.dir.file("two.png"));
    EXPECT_FALSE(one.empty());
    EXPECT_FALSE(two.empty());
    EXPECT_NE(one, two) << "page 2 replaced page 1";
    EXPECT_EQ(testutil::read_file(h.dir.file("cae.err")), "");
}

// The page-by-page viewer: the question's answers, and the lines of the page on the screen
// each time it is asked (page 1 has 7, page 2 one).
std::vector<int> g_answers;
std::vector<int> g_lines_when_asked;
int answer_more() {
    Segment* s = gk_find_segment(help_state().segment);
    g_lines_when_asked.push_back(s && s->lists ? ring_count(s->lists->polylines) : -1);
    int a = g_answers.empty() ? 0 : g_answers.front();
    if (!g_answers.empty()) g_answers.erase(g_answers.begin());
    return a;
}

TEST(Help, PageByPageAsksAfterEveryPageUntilNoOrTheLast) {
    struct Case {
        std::vector<int> answers;
        std::vector<int> asked;   // lines on the screen at each question
    };
    const std::vector<Case> cases = {
        {{0}, {7}},           // no after page 1
        {{1, 0}, {7, 1}},     // yes shows page 2, no ends
        {{1, 1}, {7, 1}},     // yes after the last page ends too
    };
    for (const Case& c : cases) {
        HelpScreen h;
        g_answers = c.answers;
        g_lines_when_asked.clear();
        EXPECT_EQ(help_show_page_by_page("HelpTest", "pads", kHelp, -1, answer_more), 1);
        EXPECT_EQ(g_lines_when_asked, c.asked);
        EXPECT_EQ(gk_find_segment(help_state().segment), nullptr) << "the page goes from the screen";
        EXPECT_EQ(testutil::read_file(h.dir.file("cae.err")), "");
    }
    HelpScreen h;
    g_lines_when_asked.clear();
    EXPECT_EQ(help_show_page_by_page("HelpTest", "pads", 77, -1, answer_more), 0);
    EXPECT_EQ(help_show_page_by_page("HelpTest", "nothing", kHelp, -1, answer_more), 1);
    EXPECT_TRUE(g_lines_when_asked.empty());
    EXPECT_NE(testutil::read_file(h.dir.file("cae.err")).find("Can't open help/nothing.p1"), std::string::npos);
}

TEST(Help, MissingPageAndMissingTransformation) {
    HelpScreen h;
    EXPECT_EQ(help_show_pages("HelpTest", "pads", 77, -1), 0);
    EXPECT_EQ(help_show_pages("HelpTest", "nothing", kHelp, -1), 1);
    EXPECT_NE(testutil::read_file(h.dir.file("cae.err")).find("Can't open help/nothing.p1"), std::string::npos);
    EXPECT_EQ(help_draw_page("help/nothing.p1"), 0);
}

}  // namespace
