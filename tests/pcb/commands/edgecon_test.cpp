// NEW_edgeconnector: the key partners of the connector types, the board side found by ray parity
// (vertices on the ray counted once), connectors placed on the four edges of a board outline and
// refused where they would run off a corner, the words of new connectors worked by hand (one
// saved and read back), the contact numbering of the types and the label of the opposite side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_util.h"
#include "pcb/board/pads.h"
#include "pcb/commands/pforms.h"
#include "pcb/commands/pnewfp.h"
#include "pcb/editor/pformat.h"

using namespace edtest;
using namespace cmdtest;

namespace {

constexpr int kRows = 10;
// Rows of the form: pads, pitch, contact length, key, side, type, C, NC, direct place, layer.
std::string field(int row) { return form_field_pick(kRows, row); }
std::string ok() { return form_ok_pick(); }
// "Direct place" at a point given in inches, the placement then accepted.
std::string direct(const char* x, const char* y) {
    return field(8) + "type " + x + "\ntype " + y + "\n";
}

TEST(EdgeKeyPartner, TypesAndKeysOutOfRange) {
    const struct {
        int type;
        int32_t n, key, partner;
    } cases[] = {
        {0, 20, 5, 0},   {1, 20, 5, 6},  {1, 20, 6, 5},   {1, 20, 20, 19}, {1, 21, 21, 0},  {2, 20, 1, 20},
        {2, 20, 5, 16},  {2, 21, 11, 0}, {3, 20, 3, 13}, {3, 20, 10, 20}, {3, 20, 11, 1},  {3, 20, 15, 5},
        {3, 20, 20, 10}, {1, 20, 0, 0},  {2, 20, 21, 0},  {3, 20, -1, 0},  {4, 20, 5, 0},
        // An odd count leaves one position with a contact on one side only: nothing lies
        // opposite it. Type 2 of 21: contacts 1-10 at positions 0-9, 11-21 at 10 down to 0;
        // type 3 of 21: 1-10 at 0-9, 11-21 at 0-10.
        {2, 21, 10, 12}, {2, 21, 12, 10}, {2, 21, 1, 21},  {3, 21, 1, 11},   {3, 21, 11, 1},
        {3, 21, 20, 10}, {3, 21, 10, 20}, {3, 21, 21, 0},  {2, 1, 1, 0},     {3, 1, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pcmd_edge_key_partner(c.type, c.n, c.key), c.partner) << c.type << " " << c.n << " " << c.key;
}

TEST(EdgeSide, RayParityWithVerticesOnTheRay) {
    const std::vector<PcbPoint> box = {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}, {0, 0}};
    // A slanted cut from (2000, 3000) down to (0, 1000) with a corner at (1000, 2000): a ray at
    // y 2000 or x 1000 passes that vertex and crosses the outline there once.
    const std::vector<PcbPoint> cut = {{0, 0}, {4000, 0}, {4000, 3000}, {2000, 3000}, {1000, 2000}, {0, 1000}};
    // A notch whose bottom lies on the ray of a right edge: the horizontal edge and its two
    // vertices together cross nothing.
    const std::vector<PcbPoint> notch = {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}, {0, 2000},
                                         {1000, 2000}, {1000, 2500}, {0, 2500}};
    const struct {
        const std::vector<PcbPoint>* outline;
        int32_t x, y;
        bool vertical;
        int side;
    } cases[] = {
        {&box, 2000, 0, false, 0},   {&box, 4000, 1500, true, 1},  {&box, 2000, 3000, false, 2},
        {&box, 0, 1500, true, 3},    {&cut, 4000, 2000, true, 1},  {&cut, 1000, 0, false, 0},
        {&cut, 3000, 3000, false, 2}, {&cut, 0, 500, true, 3},      {&notch, 4000, 2000, true, 1},
        {&notch, 4000, 2500, true, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pcmd_edge_side(c.outline->data(), static_cast<int32_t>(c.outline->size()), c.x, c.y, c.vertical), c.side)
            << c.x << "," << c.y;
}

class NewEdgeConnector : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        BoardFormat f;
        f.name = "EDGE";
        f.form = PFILE_TEXT_FORM;
        f.width = 4000;
        f.height = 3000;
        f.outline = {{{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}, {0, 0}}};
        ASSERT_EQ(pfile_apply_board_format(board_.s, f, PFILE_NEW_BOARD), PFILE_OK);
        use(board_.s);
        first_ = pcb_end_record(board_.s);
    }
    void TearDown() override {
        pcb_editor().work_store = nullptr;
        CommandTest::TearDown();
    }
    void run(const std::string& script) {
        start(script, 226);
        tw_clear();
        pcmd_new_edge_connector();
    }
    int32_t w(int32_t r, int32_t k) { return ws_peek(board_.s, r, k); }
    std::vector<int32_t> words(int32_t r, int32_t from, int32_t to) { return record_words(board_.s, r, from, to); }
    Board board_{4000, 3000};
    int32_t first_ = 0;
};

// The default connector, 20 contacts 100 apart, 275 long, double-sided type 0, typed at (2000,
// 0) on the bottom edge: body box along the edge from -30 to 19 x 100 + 30, across 0 to 275;
// the space-test box 39 wider except on the board's bottom. The opposite side's element J1B
// follows with the same geometry on the other side.
TEST_F(NewEdgeConnector, DefaultPairOnTheBottomEdgeSavedAndReadBack) {
    testutil::TempDir dir(true);
    run("type J1\n" + direct("2.0", "0") + ok() + "key Y\ntype J1B\n");
    const int32_t r = first_;
    ASSERT_EQ(pcb_element_records(board_.s, r), 4) << "32 + 4 x 20 words";
    const int32_t r2 = r + 4;
    ASSERT_TRUE(ws_save(board_.s, WS_KEEP_PAGES) == WS_SAVED);
    WordStore* back = ws_open("check.pcb", "pcb1.tmp", WS_LOAD);
    ASSERT_NE(back, nullptr);
    for (WordStore* s : {board_.s, back}) {
        EXPECT_EQ(record_words(s, r, 0, 31),
                  (std::vector<int32_t>{id(PCB_EDGE, 1), r2, 1970, 0, 3930, 275, chars('J', '1'), 0, 0, 100, 0, 20, 2000,
                                        0, 1931, 0, 3969, 314, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 275, 0, 0, 0}));
        EXPECT_EQ(record_words(s, r2, 6, 13), (std::vector<int32_t>{chars('J', '1'), chars('B', 0), 0, 100, 1, 20, 2000, 0}));
        EXPECT_EQ(ws_peek(s, r2, 0), id(PCB_EDGE, 2));
        for (int32_t k = 32; k < 112; ++k) ASSERT_EQ(ws_peek(s, r, k), 0) << k;
    }
    ws_free(back);
    // Contact 20 at 19 x 100 along the edge, 275 - 30 into the board; the two sides.
    int32_t x = 0, y = 0;
    ASSERT_EQ(pcb_pad_position_at(board_.s, r, PCB_EDGE, 20, &x, &y), 1);
    EXPECT_EQ(x, 3900);
    EXPECT_EQ(y, 245);
    EXPECT_EQ(pcb_pad_side(board_.s, r, PCB_EDGE, 20), 0);
    EXPECT_EQ(pcb_pad_side(board_.s, r2, PCB_EDGE, 20), 7);
    EXPECT_EQ(board_faults(board_.s), std::vector<std::string>{});
}

// Single-sided connectors of 4 contacts on each edge of the outline, the edge picked at the
// typed point: body box turned by the side's quarter turns.
TEST_F(NewEdgeConnector, TheFourEdges) {
    const struct {
        const char *x, *y;
        int side;
        int32_t px, py;
        std::vector<int32_t> box, test;
    } cases[] = {
        {"2.0", "0.05", 0, 2000, 0, {1970, 0, 2330, 275}, {1931, 0, 2369, 314}},
        {"3.95", "1.0", 1, 4000, 1000, {3725, 970, 4000, 1330}, {3686, 931, 4000, 1369}},
        {"2.0", "3.0", 2, 2000, 3000, {1670, 2725, 2030, 3000}, {1631, 2686, 2069, 3000}},
        {"0", "1.0", 3, 0, 1000, {0, 670, 275, 1030}, {0, 631, 314, 1069}},
    };
    int32_t r = first_;
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        run("type J" + std::to_string(n) + "\n" + field(4) + field(0) + "type 4\n" + direct(c.x, c.y) + ok() +
            "key Y\n");
        EXPECT_EQ(pcb_element_records(board_.s, r), 2) << "32 + 4 x 4 words";
        EXPECT_EQ(words(r, 2, 5), c.box) << n;
        EXPECT_EQ(words(r, 9, 13), (std::vector<int32_t>{100, 0, 4, c.px, c.py})) << n;
        EXPECT_EQ(words(r, 14, 17), c.test) << n;
        EXPECT_EQ(w(r, 25), c.side) << n;
        EXPECT_EQ(w(r, 28), 275) << n;
        r = pcb_end_record(board_.s);
    }
    EXPECT_EQ(board_faults(board_.s), std::vector<std::string>{});
}

// Near a corner the body box runs off the board: "No room." and new coordinates asked; an
// empty answer ends the command with nothing stored. A point inside the board misses the
// outline.
TEST_F(NewEdgeConnector, RefusedNearCornersAndOffTheOutline) {
    for (const auto& at : {std::pair<const char*, const char*>{"3.0", "0"}, {"0", "0.5"}, {"3.95", "2.9"}}) {
        run("type J9\n" + field(4) + direct(at.first, at.second) + ok() + "key ENTER\n");
        EXPECT_TRUE(dialogue_has("No room.")) << at.first << "," << at.second;
        EXPECT_EQ(pcb_end_record(board_.s), first_);
    }
    run("type J9\n" + field(4) + direct("2.0", "1.5") + ok() + "key ENTER\n");
    EXPECT_TRUE(dialogue_has("You missed"));
    EXPECT_EQ(pcb_end_record(board_.s), first_);
}

// The types 1-3 carry both sides in one element; the key and the contact opposite it get -1 in
// their connection words. Type 3 with the key beyond n / 2 finds its partner below, inside the
// element (not 25 of 20).
TEST_F(NewEdgeConnector, TypesNumberingAndKeys) {
    const struct {
        int picks;           // on the type field
        const char* y;       // on the top (3.0) or bottom (0) edge
        const char* x;
        int32_t x0;          // the placement point's x
        int32_t key, partner;
        int32_t contact, cx, side;   // a contact's position along the edge and its side
    } cases[] = {
        {1, "3.0", "3.0", 3000, 5, 6, 4, 2900, 7},
        {2, "0", "2.0", 2000, 5, 16, 11, 2900, 7},
        {3, "3.0", "1.5", 1500, 15, 5, 11, 1500, 7},
        {3, "0", "0.5", 500, 3, 13, 10, 1400, 0},
    };
    int32_t r = first_;
    int n = 0;
    for (const auto& c : cases) {
        std::string picks;
        for (int k = 0; k < c.picks; ++k) picks += field(5);
        ++n;
        run("type K" + std::to_string(n) + "\n" + picks + field(3) + "type " + std::to_string(c.key) + "\n" +
            direct(c.x, c.y) + ok() + "key Y\n");
        ASSERT_EQ(pcb_element_records(board_.s, r), 4) << n;
        EXPECT_EQ(w(r, 10), c.picks * 2) << n;
        EXPECT_EQ(words(r, 18, 19), (std::vector<int32_t>{c.key, c.partner})) << n;
        const bool top = c.y[0] == '3';
        // Body box along the edge over 10 positions: -30 to 930 (turned twice on the top edge).
        const std::vector<int32_t> box = top ? std::vector<int32_t>{c.x0 - 930, 2725, c.x0 + 30, 3000}
                                             : std::vector<int32_t>{c.x0 - 30, 0, c.x0 + 930, 275};
        EXPECT_EQ(words(r, 2, 5), box) << n;
        EXPECT_EQ(w(r, 25), top ? 2 : 0) << n;
        for (int32_t pad = 1; pad <= 20; ++pad) {
            const int32_t expected = pad == c.key || pad == c.partner ? -1 : 0;
            for (int32_t k = 0; k < 4; ++k) ASSERT_EQ(w(r, 32 + 4 * (pad - 1) + k), expected) << n << " pad " << pad;
        }
        int32_t x = 0, y = 0;
        ASSERT_EQ(pcb_pad_position_at(board_.s, r, PCB_EDGE, c.contact, &x, &y), 1);
        EXPECT_EQ(x, c.cx) << n;
        EXPECT_EQ(y, top ? 2755 : 245) << n;
        EXPECT_EQ(pcb_pad_side(board_.s, r, PCB_EDGE, c.contact), c.side) << n;
        EXPECT_EQ(pcb_end_record(board_.s), r + 4) << "one element for both sides";
        r = pcb_end_record(board_.s);
    }
    EXPECT_EQ(board_faults(board_.s), std::vector<std::string>{});
}

// Type 3 of 21 contacts keyed at 21: contact 21 is the last position's only contact, so word 19
// stays 0 and contact 11 (opposite contact 1) keeps its free connection words.
TEST_F(NewEdgeConnector, KeyWithoutAContactOppositeIt) {
    run("type K9\n" + field(5) + field(5) + field(5) + field(0) + "type 21\n" + field(3) + "type 21\n" +
        direct("2.0", "0") + ok() + "key Y\n");
    const int32_t r = first_;
    ASSERT_EQ(pcb_element_records(board_.s, r), 4) << "32 + 4 x 21 words";
    EXPECT_EQ(words(r, 9, 11), (std::vector<int32_t>{100, 6, 21}));
    EXPECT_EQ(words(r, 18, 19), (std::vector<int32_t>{21, 0}));
    // 11 positions along the edge: -30 to 10 x 100 + 30.
    EXPECT_EQ(words(r, 2, 5), (std::vector<int32_t>{1970, 0, 3030, 275}));
    for (int32_t pad = 1; pad <= 21; ++pad)
        for (int32_t k = 0; k < 4; ++k) ASSERT_EQ(w(r, 32 + 4 * (pad - 1) + k), pad == 21 ? -1 : 0) << "pad " << pad;
    EXPECT_EQ(board_faults(board_.s), std::vector<std::string>{});
}

// The opposite side's label: an empty answer asks again, a label in use is refused.
TEST_F(NewEdgeConnector, LabelForTheOppositeSide) {
    run("type J1\n" + direct("2.0", "0") + ok() + "key Y\nkey ENTER\ntype j1\ntype J2\n");
    EXPECT_TRUE(dialogue_has("Label already exists."));
    EXPECT_EQ(w(first_ + 4, 6), chars('J', '2'));
    EXPECT_EQ(w(first_ + 4, 10), 1);
    EXPECT_EQ(board_faults(board_.s), std::vector<std::string>{});
}

// An odd count for a double-sided type 0 is refused; the form's other refusals.
TEST_F(NewEdgeConnector, FormRefusals) {
    run("type J1\n" + field(0) + "type 21\ntype 22\n" + field(4) + field(5) + field(0) + "type 21\n" + field(4) +
        menu_pick());
    EXPECT_TRUE(dialogue_has("Only even number of pins for this type of connector.", 30));
    EXPECT_TRUE(dialogue_has("Not relevant for single sided connector.", 30));
    EXPECT_TRUE(dialogue_has("Can't make a type 0 double sided connector with odd number of pins.", 30));
    EXPECT_EQ(pcb_end_record(board_.s), first_);
}

// The checker sees broken key words and partners: a key partner past the contacts (as the
// -1 words once written into the next element), a key pad still free, and two type 0 halves on
// one side with different pitches.
TEST(EdgeInvariants, KeyWordsAndPartners) {
    Board b{4000, 3000};
    const std::vector<int32_t> free_pads(16, 0);
    std::vector<int32_t> keyed = free_pads;
    for (int k = 4; k < 8; ++k) keyed[k] = -1;   // pad 2
    const int32_t r1 = b.add({id(PCB_EDGE, 1), 0, 0, 0, 0, 0, 0, 0, 0, 100, 6, 4, 1000, 0, 0, 0, 0, 0, 2, 5}, keyed);
    const int32_t r2 = b.add({id(PCB_EDGE, 2), 0, 0, 0, 0, 0, 0, 0, 0, 100, 0, 4, 2000, 0, 0, 0, 0, 0, 1}, free_pads);
    const int32_t r3 = b.add({id(PCB_EDGE, 3), 0, 0, 0, 0, 0, 0, 0, 0, 100, 0, 4, 2000, 0, 0, 0, 0, 0, 1}, free_pads);
    b.put(r3, 9, {50});
    const std::string at1 = "R" + std::to_string(r1) + ": ", at2 = "R" + std::to_string(r2) + ": ";
    const std::string partner = "R" + std::to_string(r3);
    EXPECT_EQ(board_faults(b.s),
              (std::vector<std::string>{at1 + "key words 2, 5 outside 0..4", at2 + "key pad 1 word 32 is not -1",
                                        at2 + "key pad 1 word 33 is not -1", at2 + "key pad 1 word 34 is not -1",
                                        at2 + "key pad 1 word 35 is not -1",
                                        at2 + "edge connector on the same side as " + partner,
                                        at2 + "partner " + partner + " differs in word 9",
                                        "R" + std::to_string(r3) + ": key pad 1 word 32 is not -1",
                                        "R" + std::to_string(r3) + ": key pad 1 word 33 is not -1",
                                        "R" + std::to_string(r3) + ": key pad 1 word 34 is not -1",
                                        "R" + std::to_string(r3) + ": key pad 1 word 35 is not -1"}));
}

TEST_F(NewEdgeConnector, NeedsACopperSide) {
    pcb_editor().work_layer = 3;
    run("");
    EXPECT_TRUE(dialogue_has("First select C or NC side as working layer, please."));
}

}  // namespace
