// SILK SCREEN Polygon, Circle, Arc, Line width, Move and Swap run from scripts, and the circle
// and arc geometry they store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_util.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/psilk.h"
#include "pcb/commands/ptext.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pgeom.h"

using namespace edtest;
using namespace cmdtest;

namespace {

using Points = std::vector<int32_t>;   // x, y pairs

// ---- Geometry --------------------------------------------------------------------------------

TEST(SilkGeometry, CircleSegments) {
    struct Case {
        double r, w;
        int segments;
    };
    // floor(2 pi / (pi w / (4 r))) = floor(8 r / w), with the step at most pi / 4 (8 segments)
    // and no more than 100 segments.
    const std::vector<Case> cases = {
        {10, 10, 8},      // radius = width
        {5, 10, 8},       // smaller still: the step stays pi / 4
        {15, 10, 12},
        {19, 10, 15},     // 15.2
        {100, 10, 80},
        {125, 10, 100},
        {126, 10, 100},   // 100.8: capped
        {1000, 1, 100},   // 8000: capped
    };
    for (const Case& c : cases) EXPECT_EQ(pcmd_silk_circle_segments(c.r, c.w), c.segments) << c.r << " " << c.w;
}

// The points of an arc as stored: start, one point per step (rounded), end.
Points arc(const int32_t x[3], const int32_t y[3], int* result, double* sweep = nullptr) {
    int32_t ax[40], ay[40];
    int n = 0;
    double s = 0;
    *result = pcmd_silk_arc_points(x, y, ax, ay, &n, &s);
    if (sweep) *sweep = s;
    Points p;
    for (int k = 0; *result == PCMD_ARC_OK && k < n; ++k) {
        p.push_back(ax[k]);
        p.push_back(ay[k]);
    }
    return p;
}

// A quarter circle about (2000, 1500) of radius 1000, its middle point (600, 800) from the
// centre: 90 degrees, 9 steps of 10 degrees: 1000 (cos 10k, sin 10k) rounded.
const Points kQuarter = {3000, 1500, 2985, 1674, 2940, 1842, 2866, 2000, 2766, 2143,
                         2643, 2266, 2500, 2366, 2342, 2440, 2174, 2485, 2000, 2500};

TEST(SilkGeometry, ArcThroughThreePoints) {
    int result = -1;
    double sweep = 0;
    const int32_t x[3] = {3000, 2600, 2000}, y[3] = {1500, 2300, 2500};
    EXPECT_EQ(arc(x, y, &result, &sweep), kQuarter);
    EXPECT_EQ(result, PCMD_ARC_OK);
    EXPECT_DOUBLE_EQ(sweep, 90.0);
    // The other way round it runs clockwise through the same points.
    const int32_t rx[3] = {2000, 2600, 3000}, ry[3] = {2500, 2300, 1500};
    Points back;
    for (size_t k = kQuarter.size(); k >= 2; k -= 2) {
        back.push_back(kQuarter[k - 2]);
        back.push_back(kQuarter[k - 1]);
    }
    EXPECT_EQ(arc(rx, ry, &result, &sweep), back);
    EXPECT_DOUBLE_EQ(sweep, -90.0);
}

TEST(SilkGeometry, ArcSegmentCounts) {
    struct Case {
        int32_t x[3], y[3];
        size_t points;
        const char* what;
    };
    // Points about (2000, 1500), radius about 1000.
    const std::vector<Case> cases = {
        // 0 -> 95.0 degrees (-87, 996 from the centre) through 53 degrees: 9 segments.
        {{3000, 2600, 1913}, {1500, 2300, 2496}, 10, "95 degrees"},
        // 0 -> 9 degrees through 3: one segment, only the ends.
        {{3000, 2999, 2988}, {1500, 1552, 1656}, 2, "9 degrees"},
        // 0 -> 90 the long way, through 180: 270 degrees clockwise, 27 segments.
        {{3000, 1000, 2000}, {1500, 1500, 2500}, 28, "270 degrees"},
        // 0 -> 106.26 (-280, 960) through 53.13: 10 segments.
        {{3000, 2600, 1720}, {1500, 2300, 2460}, 11, "106 degrees"},
    };
    for (const Case& c : cases) {
        int result = -1;
        const Points p = arc(c.x, c.y, &result);
        ASSERT_EQ(result, PCMD_ARC_OK) << c.what;
        EXPECT_EQ(p.size(), 2 * c.points) << c.what;
        // The digitised ends are kept exactly.
        EXPECT_EQ(p[0], c.x[0]) << c.what;
        EXPECT_EQ(p[1], c.y[0]) << c.what;
        EXPECT_EQ(p[p.size() - 2], c.x[2]) << c.what;
        EXPECT_EQ(p[p.size() - 1], c.y[2]) << c.what;
    }
}

TEST(SilkGeometry, ArcRefusals) {
    struct Case {
        int32_t x[3], y[3];
        int result;
    };
    const std::vector<Case> cases = {
        {{1000, 1500, 2000}, {1000, 1500, 2000}, PCMD_ARC_STRAIGHT},   // on one line
        {{1000, 3000, 2000}, {1000, 1000, 1000}, PCMD_ARC_STRAIGHT},   // middle beyond the end
        {{1000, 1500, 1000}, {1000, 1000, 1000}, PCMD_ARC_TOO_CLOSE},  // start = end
        {{1000, 1000, 2000}, {1000, 1000, 1500}, PCMD_ARC_TOO_CLOSE},  // start = middle
        {{1000, 2000, 2000}, {1000, 1500, 1500}, PCMD_ARC_TOO_CLOSE},  // middle = end
    };
    for (const Case& c : cases) {
        int result = -1;
        EXPECT_TRUE(arc(c.x, c.y, &result).empty());
        EXPECT_EQ(result, c.result) << c.x[0] << "," << c.y[0] << " " << c.x[1] << "," << c.y[1];
    }
}

// ---- Commands ----------------------------------------------------------------------------------

class SilkDraw : public EmptyBoardTest {
protected:
    void SetUp() override {
        EmptyBoardTest::SetUp();
        pcmd_silk_reset();
        pcb_editor().defaults.digitise_by_default = 0;
    }
    void TearDown() override {
        ws_set_message_hook(nullptr);
        pcmd_silk_reset();
        EmptyBoardTest::TearDown();
    }
    std::vector<int32_t> elements() const { return pcb_element_starts(b_.s); }
    Points vertices(int32_t r) const {
        Points v;
        for (int32_t k = 0; k <= (w(r, 11) & 0xFF); ++k) {
            v.push_back(w(r, 32 + 2 * k));
            v.push_back(w(r, 33 + 2 * k));
        }
        return v;
    }
    // The words of a silk line element as drawn: identity, box, layer, segments, width code
    // and width; the rest 0.
    static std::vector<int32_t> line_words(int32_t number, std::vector<int32_t> box, int32_t layer, int32_t segments,
                                           int32_t code, int32_t width) {
        std::vector<int32_t> v(32, 0);
        v[0] = id(PCB_TRACK, number);
        for (int k = 0; k < 4; ++k) v[2 + k] = box[k];
        v[10] = layer;
        v[11] = segments;
        v[16] = code;
        v[17] = width;
        return v;
    }
    std::vector<int32_t> first_words(int32_t r) const {
        std::vector<int32_t> v = record_words(b_.s, r, 0, 31);
        v[1] = 0;   // the chain link
        return v;
    }
    // A silk line on layer 8 through the points; its record.
    int32_t silk_line(const Points& p, int32_t layer = LAYER_SC) {
        std::vector<int32_t> words(32, 0);
        words[0] = id(PCB_TRACK, pcb_editor().highest[PCB_TRACK] + 1);
        words[10] = layer;
        words[11] = static_cast<int32_t>(p.size() / 2 - 1);
        words[16] = 5;
        words[17] = 10;
        const int32_t r = b_.add(words, p);
        pgeo_update_bounding_box(b_.s, r);
        pcb_editor_count_highest();
        return r;
    }
    // A text on the silk screen of a side (word 10: 0 or 7) from a start point; its record.
    int32_t text(const char* t, int32_t x, int32_t y, int32_t side = 0) {
        const int32_t n = static_cast<int32_t>(std::string(t).size());
        int32_t box[4];
        pcmd_text_box(n, 117, x, y, 0, side ? -1 : 1, box);
        std::vector<int32_t> words(32, 0);
        words[0] = id(PCB_TEXT, pcb_editor().highest[PCB_TEXT] + 1);
        for (int k = 0; k < 4; ++k) words[2 + k] = box[k];
        words[9] = n, words[10] = side, words[11] = 117, words[12] = x, words[13] = y, words[18] = 1;
        const int32_t r = b_.add(words, {}, t);
        pcb_editor_count_highest();
        return r;
    }
    // Line width answered by the script.
    void set_width(const std::string& script) {
        start(script, 915);
        pcmd_silk_line_width();
    }
    void expect_sound() const { EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{}); }
};

TEST_F(SilkDraw, PolygonStoresASilkLineOnTheWorkingSilkLayer) {
    pcb_editor().work_layer = LAYER_C;
    // The middle pick of three on one line is dropped by the cleaning.
    start(at(1000, 1000) + at(1500, 1000) + at(2000, 1000) + at(2000, 2000) + menu_pick(), 912);
    pcmd_silk_polygon();
    EXPECT_EQ(pcb_editor().work_layer, LAYER_SC);
    EXPECT_TRUE(dialogue_has("Note! Working layer set to Silk screen, Component side"));
    const std::vector<int32_t> el = elements();
    ASSERT_EQ(el.size(), 1u);
    // Width 10: q = round(10 / 29) = 0, r = 10 / 2 = 5, code 5.
    EXPECT_EQ(first_words(el[0]), line_words(1, {1000, 1000, 2000, 2000}, LAYER_SC, 2, 5, 10));
    EXPECT_EQ(vertices(el[0]), (Points{1000, 1000, 2000, 1000, 2000, 2000}));
    expect_sound();
}

TEST_F(SilkDraw, PolygonRipUpAndLinesTooShort) {
    pcb_editor().work_layer = LAYER_SNC;
    // RIP-UP takes back (2000, 1000); the same point twice makes no line; a pick beside the board
    // is not taken.
    const std::string rip_up =
        "pick " + std::to_string(ndc_x(2575.0 / 2700.0 * 0.84375)) + " " + std::to_string(ndc_y(0.675)) + "\n";
    start(at(1000, 1000) + at(2000, 1000) + rip_up + at(4150, 1500) + at(1000, 2000) + menu_pick(), 912);
    pcmd_silk_polygon();
    std::vector<int32_t> el = elements();
    ASSERT_EQ(el.size(), 1u);
    EXPECT_EQ(w(el[0], 10), LAYER_SNC);
    EXPECT_EQ(vertices(el[0]), (Points{1000, 1000, 1000, 2000}));
    start(at(3000, 1000) + at(3000, 1000) + menu_pick(), 912);
    pcmd_silk_polygon();
    EXPECT_EQ(elements().size(), 1u);
    expect_sound();
}

// A pick made while the line holds 101 vertices stores it (100 segments, what a line holds)
// and begins the next line; 102 vertices could not be stored.
TEST_F(SilkDraw, PolygonFinishesAtOneHundredAndOneVertices) {
    EditorState& e = pcb_editor();
    e.defaults.grid_pitch = 10;
    std::string script;
    for (int k = 0; k < 102; ++k) script += at(100 + 30 * k, k % 2 ? 1100 : 1000);
    // The next line: two vertices.
    script += at(500, 2500) + at(1500, 2500) + menu_pick();
    start(script, 912);
    pcmd_silk_polygon();
    const std::vector<int32_t> el = elements();
    ASSERT_EQ(el.size(), 2u);
    EXPECT_EQ(w(el[0], 11), 100);
    const Points v = vertices(el[0]);
    EXPECT_EQ(v[0], 100);
    EXPECT_EQ(v[200], 100 + 30 * 100);
    EXPECT_EQ(vertices(el[1]), (Points{500, 2500, 1500, 2500}));
    expect_sound();
}

TEST_F(SilkDraw, CircleOfRadiusEqualToTheWidthHasEightSegments) {
    set_width("type 0.1\n");
    EXPECT_EQ(pcmd_silk_width(), 100);
    // Two picks on one point: too small; then centre (2000, 1500) through (2100, 1500).
    start(at(2000, 1500) + at(2000, 1500) + at(2000, 1500) + at(2100, 1500) + menu_pick(), 913);
    pcmd_silk_circle();
    EXPECT_TRUE(dialogue_has("Too small circle."));
    const std::vector<int32_t> el = elements();
    ASSERT_EQ(el.size(), 1u);
    // Width 100: q = round(100 / 29) = 3, r = round(100 / 6) = 17: 3 x 256 + 17.
    EXPECT_EQ(first_words(el[0]), line_words(1, {1900, 1400, 2100, 1600}, LAYER_SC, 8, 785, 100));
    // From the digitised point round by 45 degrees: 100 x 0.70711 = 70.7.
    EXPECT_EQ(vertices(el[0]), (Points{2100, 1500, 2071, 1571, 2000, 1600, 1929, 1571, 1900, 1500, 1929, 1429,
                                       2000, 1400, 2071, 1429, 2100, 1500}));
    expect_sound();
}

TEST_F(SilkDraw, CircleIsCappedAtOneHundredSegments) {
    set_width("type 0.001\n");
    EXPECT_EQ(pcmd_silk_width(), 1);
    // Radius 500 in width 1: 4000 segments asked, 100 made; the first point closes it.
    start(at(2000, 1500) + at(2500, 1500) + menu_pick(), 913);
    pcmd_silk_circle();
    const std::vector<int32_t> el = elements();
    ASSERT_EQ(el.size(), 1u);
    EXPECT_EQ(w(el[0], 11), 100);
    const Points v = vertices(el[0]);
    EXPECT_EQ((Points{v[0], v[1], v[200], v[201]}), (Points{2500, 1500, 2500, 1500}));
    // Vertex 25 is a quarter round: (2000, 2000).
    EXPECT_EQ((Points{v[50], v[51]}), (Points{2000, 2000}));
    EXPECT_EQ(record_words(b_.s, el[0], 2, 5), (std::vector<int32_t>{1500, 1000, 2500, 2000}));
    expect_sound();
}

TEST_F(SilkDraw, CircleOrArcLeavingTheBoardIsRefused) {
    // Centre (100, 1500), radius 200: x down to -100.
    start(at(100, 1500) + at(300, 1500) + menu_pick(), 913);
    pcmd_silk_circle();
    EXPECT_TRUE(dialogue_has("No room."));
    // An arc from (3500, 2500) clockwise through (4000, 1000) to (3000, 1000): its centre is
    // (3500, 1666.7) (the bisector x = 3500, 2500 - y = sqrt(500^2 + (y - 1000)^2)), its radius
    // 833.3, so its right side reaches x 4333 on a board 4000 wide.
    start(at(3500, 2500) + at(4000, 1000) + at(3000, 1000) + menu_pick(), 914);
    pcmd_silk_arc();
    EXPECT_TRUE(dialogue_has("No room."));
    EXPECT_FALSE(dialogue_has("Points too close."));
    EXPECT_FALSE(dialogue_has("The points lie on a straight line."));
    EXPECT_TRUE(elements().empty());
    EXPECT_EQ(pcb_editor().highest[PCB_TRACK], 0);
}

TEST_F(SilkDraw, ArcStoresTheQuarterAndRefusesBadPoints) {
    // On one line, then start = end, then the quarter about (2000, 1500).
    start(at(1000, 1000) + at(1500, 1500) + at(2000, 2000) + at(1000, 1000) + at(1500, 1000) + at(1000, 1000) +
              at(3000, 1500) + at(2600, 2300) + at(2000, 2500) + menu_pick(),
          914);
    pcmd_silk_arc();
    EXPECT_TRUE(dialogue_has("The points lie on a straight line."));
    EXPECT_TRUE(dialogue_has("Points too close."));
    const std::vector<int32_t> el = elements();
    ASSERT_EQ(el.size(), 1u);
    EXPECT_EQ(first_words(el[0]), line_words(1, {2000, 1500, 3000, 2500}, LAYER_SC, 9, 5, 10));
    EXPECT_EQ(vertices(el[0]), kQuarter);
    expect_sound();
}

TEST_F(SilkDraw, RefusedStoreIsReported) {
    ws_set_message_hook([](const char* text) { pui_message(text, 0); });
    // An element of 32755 records leaves no room for a line.
    for (int k = 1; k <= WS_RECORD_WORDS; ++k) b_.s->record_buffer[k] = 0;
    b_.s->record_buffer[1] = id(PCB_TEXT, 1);
    ASSERT_NE(pcb_store_element(b_.s, 32755 * WS_RECORD_WORDS, PCB_STORE_AT_END, "X", nullptr, 0), 0);
    start(at(2000, 1500) + at(2100, 1500) + menu_pick(), 913);
    pcmd_silk_circle();
    EXPECT_TRUE(dialogue_has("Board full."));
    EXPECT_EQ(elements().size(), 1u);
    EXPECT_EQ(pcb_editor().highest[PCB_TRACK], 0);
}

TEST_F(SilkDraw, LineWidthAnswers) {
    struct Case {
        std::string script;
        int32_t width;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"type 0.02\n", 20, "Line width /0.010000/ (in) = "},
        {"key ENTER\n", 10, "Line width /0.010000/ (in) = "},
        {"type 0.3\ntype wide\ntype 0.0504\n", 50, "Sorry, must be between 0.001000 and 0.250000"},
        {"type 0.3\ntype wide\ntype 0.0504\n", 50, "Illegal value."},
    };
    for (const Case& c : cases) {
        pcmd_silk_reset();
        set_width(c.script);
        EXPECT_EQ(pcmd_silk_width(), c.width) << c.script;
        EXPECT_TRUE(dialogue_has(c.message)) << c.message;
    }
    // In millimetres the width is shown and read in millimetres: 0.5 mm = 19.7 mils.
    pcmd_silk_reset();
    pcb_editor().defaults.unit = 1;
    set_width("type 0.5\n");
    EXPECT_TRUE(dialogue_has("Line width /0.254000/ (mm) = "));
    EXPECT_EQ(pcmd_silk_width(), 20);
}

// ---- Move and Swap -----------------------------------------------------------------------------

TEST_F(SilkDraw, MoveATextAndRefuseAnotherTextOfItsLayer) {
    EditorState& e = pcb_editor();
    e.work_layer = LAYER_C;
    const int32_t hello = text("HELLO", 500, 400);
    const int32_t other = text("AB", 1000, 1000);   // on the same silk layer
    const int32_t far = text("CD", 3000, 2000, 7);  // on the other side's
    // Onto AB: no room; onto CD of the other side: moved, start (2500, 2000).
    start(at(600, 450) + "type 1.0, 1.0\n" + at(2000, 2000) + "type 2.5, 2.0\n" + at(2000, 2000) + menu_pick(), 909);
    pcmd_silk_move_or_swap();
    EXPECT_TRUE(dialogue_has("Digitise new start position of Text."));
    EXPECT_TRUE(dialogue_has("No room."));
    // "HELLO": round(4.667 x 117) = 546 long, 117 high.
    EXPECT_EQ(record_words(b_.s, hello, 2, 5), (std::vector<int32_t>{2500, 2000, 3046, 2117}));
    EXPECT_EQ(record_words(b_.s, hello, 12, 13), (std::vector<int32_t>{2500, 2000}));
    EXPECT_EQ(w(hello, 10), 0);
    EXPECT_EQ(w(other, 12), 1000);
    EXPECT_EQ(w(far, 12), 3000);
    EXPECT_EQ(e.work_layer, LAYER_C);
    expect_sound();
}

// The working layer is the text's own while it is positioned and comes back however the
// command ends: the text placed, or left by a menu pick while it is positioned.
TEST_F(SilkDraw, MoveGivesTheWorkingLayerBack) {
    EditorState& e = pcb_editor();
    // Mirrored from its start (800, 400): x 254 to 800.
    const int32_t t = text("HELLO", 800, 400, 7);
    const std::vector<std::string> scripts = {
        at(600, 450) + "type 1.0, 1.0\n" + at(2000, 2000) + menu_pick(),
        at(700, 1050) + "type 2.0, 2.0\n" + menu_pick(),
    };
    for (const std::string& s : scripts) {
        e.work_layer = LAYER_1;
        start(s, 909);
        pcmd_silk_move_or_swap();
        EXPECT_EQ(e.work_layer, LAYER_1) << s;
    }
    // The first moved it: mirrored about its start point (1000, 1000).
    EXPECT_EQ(record_words(b_.s, t, 2, 5), (std::vector<int32_t>{454, 1000, 1000, 1117}));
    expect_sound();
}

TEST_F(SilkDraw, MoveASilkLineButNeverACopperTrack) {
    const int32_t line = silk_line({1000, 1000, 2000, 1000, 2000, 1500});
    std::vector<int32_t> copper_words(32, 0);
    copper_words[0] = id(PCB_TRACK, 2), copper_words[2] = 1000, copper_words[3] = 2500, copper_words[4] = 3000,
    copper_words[5] = 2500, copper_words[11] = 1, copper_words[16] = 7, copper_words[17] = 14;
    const int32_t copper = b_.add(copper_words, {1000, 2500, 3000, 2500});
    pcb_editor_count_highest();
    // The copper track: missed. The line by its first vertex to (3500, 2000): its end would
    // lie at x 4500, no room; then to (1200, 500).
    start(at(2000, 2500) + at(1000, 1000) + at(3500, 2000) + at(1200, 500) + menu_pick(), 909);
    pcmd_silk_move_or_swap();
    EXPECT_TRUE(dialogue_has("You missed."));
    EXPECT_TRUE(dialogue_has("No room."));
    EXPECT_EQ(vertices(line), (Points{1200, 500, 2200, 500, 2200, 1000}));
    EXPECT_EQ(record_words(b_.s, line, 2, 5), (std::vector<int32_t>{1200, 500, 2200, 1000}));
    EXPECT_EQ(vertices(copper), (Points{1000, 2500, 3000, 2500}));
    EXPECT_EQ(record_words(b_.s, copper, 2, 5), (std::vector<int32_t>{1000, 2500, 3000, 2500}));
    expect_sound();
}

TEST_F(SilkDraw, SwapATextToEachLayer) {
    struct Case {
        const char* answers;
        int32_t side, silk;
        std::vector<int32_t> box;
        const char* message;
    };
    // "HELLO" from (1000, 1000): 546 long, mirrored about its start on the non-component side.
    const std::vector<Case> cases = {
        {"type sn\n", 7, 1, {454, 1000, 1000, 1117}, nullptr},
        {"type X\ntype C\n", 0, 0, {1000, 1000, 1546, 1117}, "Illegal layer."},
        {"type N\n", 7, 0, {454, 1000, 1000, 1117}, nullptr},
        {"type SC\n", 0, 1, {1000, 1000, 1546, 1117}, nullptr},
    };
    const int32_t t = text("HELLO", 1000, 1000);
    std::vector<int32_t> before = {1000, 1000, 1546, 1117};
    for (const Case& c : cases) {
        // A pick in the middle of the text's box as it lies.
        start(at((before[0] + before[2]) / 2.0, (before[1] + before[3]) / 2.0) + c.answers + menu_pick(), 916);
        pcmd_silk_move_or_swap();
        EXPECT_EQ(w(t, 10), c.side) << c.answers;
        EXPECT_EQ(w(t, 18), c.silk) << c.answers;
        EXPECT_EQ(record_words(b_.s, t, 2, 5), c.box) << c.answers;
        EXPECT_EQ(record_words(b_.s, t, 12, 13), (std::vector<int32_t>{1000, 1000}));
        if (c.message) {
            EXPECT_TRUE(dialogue_has(c.message)) << c.message;
        }
        before = c.box;
        expect_sound();
    }
}

TEST_F(SilkDraw, SwapRefusals) {
    EditorState& e = pcb_editor();
    e.work_layer = LAYER_SC;
    VoltageLayerTable v;
    pcb_read_voltage_table(b_.s, &v);
    v.flag[LAYER_NC] = 1;
    v.voltage[LAYER_NC] = 5;
    pcb_write_voltage_table(b_.s, &v);
    // Near the left edge: mirrored it would reach x -246.
    const int32_t edge = text("HELLO", 300, 400);
    // Over a one-pad component at (2100, 1000): no room on copper.
    const int32_t over = text("AB", 2000, 1000);
    std::vector<int32_t> pad(32, 0);
    pad[0] = id(PCB_COMPONENT, 1), pad[2] = 2070, pad[3] = 970, pad[4] = 2130, pad[5] = 1030;
    pad[9] = 30, pad[10] = 28, pad[11] = 1, pad[12] = 2100, pad[13] = 1000;
    pad[14] = 2070, pad[15] = 970, pad[16] = 2130, pad[17] = 1030;
    b_.add(pad, std::vector<int32_t>(32, 0));
    pcb_editor_count_highest();
    start(at(400, 450) + "type SN\n" + at(400, 450) + "type N\nkey ENTER\n" + at(2050, 1050) + "type C\n" +
              menu_pick(),
          916);
    pcmd_silk_move_or_swap();
    EXPECT_TRUE(dialogue_has("No room."));
    EXPECT_TRUE(dialogue_has("Sorry, that is a voltage layer."));
    EXPECT_EQ(record_words(b_.s, edge, 2, 5), (std::vector<int32_t>{300, 400, 846, 517}));
    EXPECT_EQ(w(edge, 10), 0);
    EXPECT_EQ(w(over, 18), 1);
    EXPECT_EQ(record_words(b_.s, over, 2, 5), (std::vector<int32_t>{2000, 1000, 2195, 1117}));
    EXPECT_EQ(e.work_layer, LAYER_SC);
    // Moved aside it goes to copper.
    start(at(2050, 1050) + "type 0.5, 2.0\n" + at(2000, 2000) + menu_pick(), 909);
    pcmd_silk_move_or_swap();
    start(at(550, 2050) + "type C\n" + menu_pick(), 916);
    pcmd_silk_move_or_swap();
    EXPECT_EQ(w(over, 18), 0);
    EXPECT_EQ(record_words(b_.s, over, 2, 5), (std::vector<int32_t>{500, 2000, 695, 2117}));
    expect_sound();
}

}  // namespace
