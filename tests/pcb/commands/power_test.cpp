// COMPONENT Power connect and SILK SCREEN Auto label run from scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "command_util.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/ppower.h"
#include "pcb/commands/ptext.h"

using namespace edtest;
using namespace cmdtest;

namespace {

using Power = AllkindsTest;

// allkinds.pcb: P1 R14 is IC1, pad 1 at (1000, 1000) tied to T1 in word 32.
void power_layer(WordStore* s, int layer, int16_t voltage) {
    VoltageLayerTable t{};
    pcb_read_voltage_table(s, &t);
    t.flag[layer] = 1;
    t.voltage[layer] = voltage;
    pcb_write_voltage_table(s, &t);
}

TEST_F(Power, ConnectThenDisconnectAPad) {
    power_layer(s_, 3, 5);
    const int32_t tie = w(14, 32);
    start("type 7\ntype x\ntype 5\n" + at(1000, 1000) + at(1000, 1000) + menu_pick(), 227);
    pcmd_power_connect();
    EXPECT_TRUE(dialogue_has("No such power layer"));
    EXPECT_TRUE(dialogue_has("Illegal value."));
    EXPECT_TRUE(dialogue_has("IC1, pad 1 connected"));
    EXPECT_TRUE(dialogue_has("IC1, pad 1 disconnected"));
    EXPECT_EQ(w(14, 32), tie);
    EXPECT_EQ(w(14, 33), 0);
    EXPECT_EQ(board_faults(s_), std::vector<std::string>{});
}

TEST_F(Power, ConnectWritesTheLayerCodeInTheFirstFreeWord) {
    power_layer(s_, 3, 5);
    start("type 5\n" + at(1000, 1000) + menu_pick(), 227);
    pcmd_power_connect();
    EXPECT_EQ(w(14, 33), -13);
    EXPECT_EQ(w(14, 34), 0);
    EXPECT_EQ(board_faults(s_), std::vector<std::string>{});
}

TEST_F(Power, AFullPadReportsTheConnectionLimit) {
    power_layer(s_, 2, 12);
    for (int k = 33; k <= 35; ++k) pcmd_put(s_, 14, k, -11);
    start("type 12\n" + at(1000, 1000) + menu_pick(), 227);
    pcmd_power_connect();
    EXPECT_TRUE(dialogue_has("No more connections possible. P1,1"));
    for (int k = 33; k <= 35; ++k) EXPECT_EQ(w(14, k), -11) << k;
}

TEST_F(Power, AnEmptyVoltageEndsTheCommand) {
    power_layer(s_, 3, 5);
    start("type\n", 227);
    pcmd_power_connect();
    EXPECT_EQ(w(14, 33), 0);
}

TEST(TextBox, LengthAndTurns) {
    EXPECT_EQ(pcmd_text_length(2, 117), 195);    // 1.667 x 117 = 195.04
    EXPECT_EQ(pcmd_text_length(6, 100), 567);
    // Half lengths are rounded on their own: 3 characters of 117 are 312.04 long, 156.02 half.
    EXPECT_EQ(pcmd_text_half_length(3, 117), 156);
    EXPECT_EQ(pcmd_text_half_length(6, 100), 283);    // 283.35
    EXPECT_EQ(pcmd_text_half_length(2, 117), 98);     // 97.52
    struct Case {
        int quadrant, mirror;
        std::vector<int32_t> box;
    };
    // Three characters of size 100 (length 267) at (1000, 500).
    const std::vector<Case> cases = {
        {0, 1, {1000, 500, 1267, 600}},
        {1, 1, {900, 500, 1000, 767}},
        {2, 1, {733, 400, 1000, 500}},
        {3, 1, {1000, 233, 1100, 500}},
        {0, -1, {733, 500, 1000, 600}},
        {1, -1, {1000, 500, 1100, 767}},
    };
    for (const Case& c : cases) {
        int32_t box[4];
        pcmd_text_box(3, 100, 1000, 500, c.quadrant, c.mirror, box);
        EXPECT_EQ(std::vector<int32_t>(box, box + 4), c.box) << c.quadrant << " " << c.mirror;
    }
}

class AutoLabel : public EmptyBoardTest {
protected:
    // A one-pad component labelled `label` with the box given; its record.
    int32_t component(int32_t number, const char* label, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        std::vector<int32_t> words(32, 0);
        words[0] = id(PCB_COMPONENT, number);
        words[2] = x1, words[3] = y1, words[4] = x2, words[5] = y2;
        words[11] = 1;
        words[12] = (x1 + x2) / 2, words[13] = (y1 + y2) / 2;
        words[14] = x1, words[15] = y1, words[16] = x2, words[17] = y2;
        const int32_t r = b_.add(words, std::vector<int32_t>(32, 0));
        ws_put_text(b_.s, r, 6, label, 6);
        pcb_editor_count_highest();
        return r;
    }
};

TEST_F(AutoLabel, LabelsGoBelowOrToTheFirstFreeSide) {
    const int32_t r1 = component(1, "R1", 1000, 1000, 1400, 1200);
    const int32_t r2 = component(2, "R2", 2000, 50, 2400, 250);   // too near the bottom edge
    start("key Y\n", 904);
    pcmd_auto_label();
    EXPECT_EQ(pcb_editor().work_layer, LAYER_SC);
    // R1: half length round(1.667 x 117 / 2) = 98, height 117, 39 below the box.
    const int32_t l1 = w(r1, 24);
    ASSERT_GT(l1, 0);
    EXPECT_EQ(w(l1, 0), id(PCB_TEXT, 1));
    const std::vector<int32_t> want1 = {1102, 844, 1298, 961, 0, 0, 0, 2, 0, 117, 1102, 844, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, r1, 0};
    EXPECT_EQ(cmdtest::record_words(b_.s, l1, 2, 25), want1);
    EXPECT_EQ(ws_text_field(b_.s, l1, 28, 8), "R1");
    // R2: below leaves the board; vertical, right of the box: x 2439-2556, y 150 -/+ 98.
    const int32_t l2 = w(r2, 24);
    ASSERT_GT(l2, 0);
    EXPECT_EQ(w(l2, 0), id(PCB_TEXT, 2));
    const std::vector<int32_t> box2 = {2439, 52, 2556, 248};
    EXPECT_EQ(cmdtest::record_words(b_.s, l2, 2, 5), box2);
    EXPECT_EQ(w(l2, 12), 2556);
    EXPECT_EQ(w(l2, 13), 52);
    EXPECT_EQ(w(l2, 25), 1);
    EXPECT_EQ(w(l2, 24), r2);
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(AutoLabel, ALabelledComponentIsSkippedAndAnotherTextBlocksAPlace) {
    const int32_t r1 = component(1, "R1", 1000, 1000, 1400, 1200);
    start("key Y\n", 904);
    pcmd_auto_label();
    const int32_t l1 = w(r1, 24);
    ASSERT_GT(l1, 0);
    // R2 overlaps R1 from above: its place below would cover R1's label (844-961), so its label
    // goes to the right, vertical: x 1439-1556, y 1200 -/+ 98. R1 keeps its label.
    const int32_t r2 = component(2, "R2", 1000, 1100, 1400, 1300);
    start("key Y\n", 904);
    pcmd_auto_label();
    EXPECT_EQ(w(r1, 24), l1);
    const int32_t l2 = w(r2, 24);
    ASSERT_GT(l2, 0);
    const std::vector<int32_t> box2 = {1439, 1102, 1556, 1298};
    EXPECT_EQ(cmdtest::record_words(b_.s, l2, 2, 5), box2);
    EXPECT_EQ(w(l2, 25), 1);
    // Both labelled: a further run stores nothing.
    const int32_t end = pcb_end_record(b_.s);
    start("key Y\n", 904);
    pcmd_auto_label();
    EXPECT_EQ(pcb_end_record(b_.s), end);
}

TEST_F(AutoLabel, TextSizeAnsweredAndHiddenSilkNoted) {
    const int32_t r1 = component(1, "U12", 1000, 1000, 1400, 1200);
    pcb_editor().layer_active[LAYER_SC] = false;
    start("key N\ntype 0.1\n", 904);
    pcmd_auto_label();
    EXPECT_EQ(pcb_editor().defaults.text_size, 100);
    const int32_t l1 = w(r1, 24);
    ASSERT_GT(l1, 0);
    // Half length round(2.667 x 100 / 2) = 133: x 1067-1333, y 1000 - 39 - 100.
    const std::vector<int32_t> box = {1067, 861, 1333, 961};
    EXPECT_EQ(cmdtest::record_words(b_.s, l1, 2, 5), box);
    EXPECT_EQ(w(l1, 11), 100);
    EXPECT_TRUE(dialogue_has("Note! Screen print on component side not displayed"));
}

// A crowded board for comparing label passes: components, edge connectors and flat packs of
// both sides at scattered places, many overlapping, with labels of one to eight characters,
// a few texts already on the silk screens, and some elements near the board's edges.
void crowded_board(Board& b, uint32_t seed) {
    uint32_t v = seed;
    auto next = [&v](int32_t lo, int32_t hi) {
        v = v * 1664525u + 1013904223u;
        return lo + static_cast<int32_t>((v >> 8) % static_cast<uint32_t>(hi - lo + 1));
    };
    static const char* const labels[] = {"R", "C12", "U7", "IC103", "CONN1", "X", "RESNET22", "Q4"};
    for (int k = 0; k < 120; ++k) {
        const int kind = next(0, 9);
        const int type = kind < 7 ? PCB_COMPONENT : kind == 7 ? PCB_EDGE : kind == 8 ? PCB_FLAT_PACK : PCB_TEXT;
        std::vector<int32_t> words(32, 0);
        words[0] = id(type, k + 1);
        const int32_t x1 = next(0, 3700), y1 = next(0, 2700);
        const int32_t x2 = x1 + next(60, 500), y2 = y1 + next(60, 400);
        words[2] = x1, words[3] = y1, words[4] = x2, words[5] = y2;
        words[10] = type == PCB_TEXT ? (next(0, 1) ? 8 : 9) : next(0, 1);
        words[11] = 1;
        words[12] = (x1 + x2) / 2, words[13] = (y1 + y2) / 2;
        words[14] = x1 - 39, words[15] = y1 - 39, words[16] = x2 + 39, words[17] = y2 + 39;
        words[18] = type == PCB_TEXT ? 1 : 0;
        const int32_t r = b.add(words, std::vector<int32_t>(32, 0));
        if (type != PCB_TEXT) ws_put_text(b.s, r, 6, labels[next(0, 7)], 6);
    }
}

// Every word of the store as one list, each element's text fields by their texts: a text
// in the long form is held through a handle that differs from store to store.
std::vector<std::string> board_contents(WordStore* s) {
    std::vector<std::string> out;
    std::vector<int32_t> starts = pcb_element_starts(s);
    for (int32_t r = 1; r <= ws_record_count(s); ++r) {
        const bool start = std::find(starts.begin(), starts.end(), r) != starts.end();
        const bool text = start && pcb_id_type(ws_peek(s, r, 0)) == PCB_TEXT;
        const int field = text ? 28 : 6;
        std::string line = std::to_string(r) + ":";
        for (int k = 0; k < WS_RECORD_WORDS; ++k) {
            const bool handle = start && (k == field + 1 || k == field + 2) && ws_peek(s, r, field) == WS_LONG_MARKER;
            line += " " + (handle ? std::string("h") : std::to_string(ws_peek(s, r, k)));
        }
        if (start) line += " \"" + ws_text_field(s, r, field, text ? 8 : 6) + "\"";
        out.push_back(line);
    }
    return out;
}

class LabelPass : public CommandTest {
protected:
    // Labels every element of the board as the bench does, with the clearance test given;
    // counts the labels placed and the elements without room.
    void label_all(Board& b, PcmdSpaceTest test, int* placed_count, int* no_room_count) {
        use(b.s);
        start("", 904);
        pcb_editor().work_layer = LAYER_SC;
        *placed_count = *no_room_count = 0;
        for (int32_t r : pcb_element_starts(b.s)) {
            bool placed = false, no_room = false;
            if (test)
                pcmd_place_label_by(r, &placed, &no_room, test);
            else
                pcmd_place_label(r, &placed, &no_room);
            *placed_count += placed;
            *no_room_count += no_room;
        }
        pcb_editor().work_store = nullptr;
    }
};

// The pass through the editor's index writes the board that the walk over the whole board
// writes, on crowded boards where labels try several places and some find none.
TEST_F(LabelPass, TheIndexedPassWritesWhatTheWholeBoardWalkWrites) {
    for (uint32_t seed : {1u, 77u, 4242u}) {
        Board walked{4000, 3000}, indexed{4000, 3000};
        crowded_board(walked, seed);
        crowded_board(indexed, seed);
        ASSERT_EQ(board_contents(walked.s), board_contents(indexed.s));
        int placed_walk = 0, no_room_walk = 0, placed_index = 0, no_room_index = 0;
        label_all(walked, pgeo_space_test, &placed_walk, &no_room_walk);
        label_all(indexed, nullptr, &placed_index, &no_room_index);
        EXPECT_EQ(placed_index, placed_walk) << seed;
        EXPECT_EQ(no_room_index, no_room_walk) << seed;
        EXPECT_EQ(board_contents(indexed.s), board_contents(walked.s)) << seed;
        // The boards are crowded enough that both outcomes occur.
        EXPECT_GT(placed_walk, 30) << seed;
        EXPECT_GT(no_room_walk, 3) << seed;
    }
}

}  // namespace
