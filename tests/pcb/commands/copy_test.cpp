// CONNECTION Copy/&Step and GROUND PLANE Copy/&Step: supply voltages from the label aliases, the
// shifted vertex list and its room, a stepped series of track copies tied to their pads, refused
// counts and layers, and a plane copied with its hole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_util.h"
#include "pcb/commands/pcopy.h"
#include "pcb/commands/ptrack.h"

using namespace edtest;
using namespace cmdtest;

namespace {

struct Supply {
    const char* label;
    int found;
    int32_t volts;
};
class SupplyVoltage : public ::testing::TestWithParam<Supply> {};

TEST_P(SupplyVoltage, FromTheAliases) {
    const Supply s = GetParam();
    int32_t volts = -99;
    EXPECT_EQ(pcmd_supply_voltage(s.label, &volts), s.found) << s.label;
    if (s.found) {
        EXPECT_EQ(volts, s.volts) << s.label;
    }
}

INSTANTIATE_TEST_SUITE_P(Labels, SupplyVoltage,
                         ::testing::Values(Supply{"VCC", 1, 5}, Supply{"GND", 1, 0}, Supply{"P5V", 1, 5},
                                           Supply{"+12V", 1, 12}, Supply{"p12v", 1, 12}, Supply{"0V", 1, 0},
                                           Supply{"5V", 1, 5}, Supply{"P-12V", 1, -12}, Supply{"-5V", 1, -5},
                                           Supply{"P05V", 1, 5}, Supply{"DATA5", 0, 0}, Supply{"CLK", 0, 0},
                                           Supply{"5V0", 0, 0}, Supply{"", 0, 0}));

class Copy : public EmptyBoardTest {
protected:
    // A one-pad component at (x, y).
    int32_t pad(int32_t number, int32_t x, int32_t y) {
        return b_.add({id(PCB_COMPONENT, number), 0, x - 28, y - 28, x + 28, y + 28, 0, 0, 0, 28, 39, 1, x, y, x - 28,
                       y - 28, x + 28, y + 28},
                      std::vector<int32_t>(32, 0));
    }
    // A track of width 20 and 5 V from pad `from` at (x1, y1) to pad `to` at (x2, y2), tied to both.
    int32_t track(int32_t number, int32_t from, int32_t to, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        std::vector<int32_t> v = {x1, y1, x2, y2};
        v.resize(18, 0);
        const int32_t r = b_.add({id(PCB_TRACK, number), 0, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                                  std::max(y1, y2), from, to, w(from, 0), w(to, 0), 0, 1, 1, 1, 1, 5, 10, 20, 0, 0},
                                 v);
        ws_put_text(b_.s, r, 20, "#1", 8);
        b_.put(from, 32, {r});
        b_.put(to, 32, {r});
        return r;
    }
    std::vector<int32_t> tracks() {
        std::vector<int32_t> out;
        for (int32_t r : pcb_element_starts(b_.s))
            if (pcb_id_type(w(r, 0)) == PCB_TRACK) out.push_back(r);
        return out;
    }
    // Three columns of pads: P1-P3 at y 1000, P4-P6 at y 1500, x 1000, 1300, 1600; the source
    // track from P1 to P4.
    void columns() {
        for (int k = 0; k < 3; ++k) p_[k] = pad(k + 1, 1000 + 300 * k, 1000);
        for (int k = 0; k < 3; ++k) p_[3 + k] = pad(k + 4, 1000 + 300 * k, 1500);
        source_ = track(1, p_[0], p_[3], 1000, 1000, 1000, 1500);
        pcb_editor_count_highest();
        ASSERT_EQ(board_faults(b_.s), std::vector<std::string>{});
    }
    int32_t p_[6] = {};
    int32_t source_ = 0;
};

TEST_F(Copy, ShiftedVerticesMustLieStrictlyInsideTheBoard) {
    const int32_t rx[3] = {0, 100, 100}, ry[3] = {0, 0, 200};
    int32_t box[4];
    EXPECT_EQ(pcmd_shift_copy_vertices(PCB_TRACK, 2, 500, 600, box, rx, ry), 0);
    EXPECT_EQ(std::vector<int32_t>(box, box + 4), (std::vector<int32_t>{500, 600, 600, 800}));
    const EditorState& e = pcb_editor();
    EXPECT_EQ(std::vector<int32_t>(e.vertex_x, e.vertex_x + 3), (std::vector<int32_t>{500, 600, 600}));
    EXPECT_EQ(std::vector<int32_t>(e.vertex_y, e.vertex_y + 3), (std::vector<int32_t>{600, 600, 800}));
    // On the edge is not inside: x1 = 0, or x2 = the board's width (4000).
    EXPECT_EQ(pcmd_shift_copy_vertices(PCB_TRACK, 2, 0, 600, box, rx, ry), 1);
    EXPECT_EQ(pcmd_shift_copy_vertices(PCB_TRACK, 2, 3900, 600, box, rx, ry), 1);
    EXPECT_EQ(pcmd_shift_copy_vertices(PCB_TRACK, 2, 3899, 2799, box, rx, ry), 0);
    // A plane that fills outside its outline (word 12 of the buffer) is refused anywhere.
    ws_buffer_word(b_.s, 12) = 1;
    EXPECT_EQ(pcmd_shift_copy_vertices(PCB_PLANE, 2, 500, 600, box, rx, ry), 1);
    EXPECT_EQ(pcmd_shift_copy_vertices(PCB_TRACK, 2, 500, 600, box, rx, ry), 0);
    EXPECT_EQ(pcmd_shift_copy_vertices(PCB_TRACK, -1, 500, 600, box, rx, ry), 1);
}

TEST_F(Copy, StepSeriesTiesEveryCopyToItsPads) {
    columns();
    // The track picked, the first copy at P2, a negative count refused, then one more copy a
    // step further on (P3 to P6).
    start(at(1000, 1250) + at(1300, 1000) + "type -1\ntype 1\n" + menu_pick(), 335);
    pcmd_copy_net();
    EXPECT_TRUE(dialogue_has("Illegal value."));
    const std::vector<int32_t> t = tracks();
    ASSERT_EQ(t.size(), 3u);
    for (int k = 1; k < 3; ++k) {
        const int32_t r = t[static_cast<size_t>(k)], x = 1000 + 300 * k;
        EXPECT_EQ(record_words(b_.s, r, 32, 35), (std::vector<int32_t>{x, 1000, x, 1500})) << k;
        EXPECT_EQ(w(r, 6), p_[k]);
        EXPECT_EQ(w(r, 7), p_[3 + k]);
        EXPECT_EQ(w(p_[k], 32), r);
        EXPECT_EQ(w(p_[3 + k], 32), r);
        // The source's width; the voltage is decided by the ends, which carry none; the working
        // layer.
        EXPECT_EQ(record_words(b_.s, r, 14, 17), (std::vector<int32_t>{0, 0, 10, 20})) << k;
        EXPECT_EQ(w(r, 10), 0);
    }
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(Copy, CopyMakesOneCopyPerContactUntilAMenuPick) {
    columns();
    start(at(1000, 1250) + at(1300, 1000) + at(1600, 1000) + menu_pick(), 316);
    pcmd_copy_net();
    EXPECT_EQ(tracks().size(), 3u);
    EXPECT_EQ(w(p_[5], 32), tracks()[2]);
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(Copy, SilkAndVoltageWorkingLayersAreRefused) {
    columns();
    start(at(1000, 1250) + at(1300, 1000) + menu_pick(), 316);
    pcb_editor().work_layer = LAYER_SC;
    pcmd_copy_net();
    EXPECT_TRUE(dialogue_has("Silk screen layer"));
    EXPECT_EQ(tracks().size(), 1u);

    VoltageLayerTable v;
    pcb_read_voltage_table(b_.s, &v);
    v.flag[0] = 1;
    v.voltage[0] = 5;
    pcb_write_voltage_table(b_.s, &v);
    pcb_editor().work_layer = LAYER_C;
    pcmd_copy_net();
    EXPECT_TRUE(dialogue_has("Voltage layer selected"));
    EXPECT_EQ(tracks().size(), 1u);
}

TEST_F(Copy, PlaneCopiedWithItsHoleAndANewLabel) {
    int32_t g1 = 0, g2 = 0;
    plane_with_hole(b_, &g1, &g2);
    pcb_editor_count_highest();
    // Picked on its left edge at (1000, 1200), kept on its layer, placed 1000 to the right.
    start(at(1000, 1200) + "key N\n" + at(2000, 1200) + "type g9\n" + menu_pick(), 405);
    pcmd_copy_plane();
    std::vector<int32_t> planes;
    for (int32_t r : pcb_element_starts(b_.s))
        if (pcb_id_type(w(r, 0)) == PCB_PLANE) planes.push_back(r);
    ASSERT_EQ(planes.size(), 4u);
    const int32_t plane = planes[2], hole = planes[3];
    // The copy lies where the grab point went (the pick of the source is as exact as a pixel): the
    // same outline moved about 1000 to the right, the hole at its place within it.
    const std::vector<int32_t> pb = record_words(b_.s, plane, 2, 5), hb = record_words(b_.s, hole, 2, 5);
    EXPECT_NEAR(pb[0], 2000, 5);
    EXPECT_NEAR(pb[1], 1000, 5);
    EXPECT_EQ(pb[2] - pb[0], 400);
    EXPECT_EQ(pb[3] - pb[1], 400);
    EXPECT_EQ((std::vector<int32_t>{hb[0] - pb[0], hb[1] - pb[1], hb[2] - pb[0], hb[3] - pb[1]}),
              (std::vector<int32_t>{100, 100, 200, 200}));
    EXPECT_EQ(w(plane, 26), hole);
    EXPECT_EQ(w(hole, 24), plane);
    EXPECT_EQ(w(hole, 25), w(plane, 0));
    EXPECT_EQ(ws_text_field(b_.s, plane, 20, 8), "G9");
    EXPECT_EQ(ws_text_field(b_.s, hole, 20, 8), "G9");
    // The source is as it was.
    EXPECT_EQ(w(g1, 26), g2);
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(Copy, HoleCopyWritesItsLongLabelAnewAndStartsWithoutHighlight) {
    int32_t g1 = 0, g2 = 0;
    plane_with_hole(b_, &g1, &g2);
    // The hole carries a label of the long form and a highlight ring (words 29-30).
    ws_put_text(b_.s, g2, 20, "GROUNDNET1", 8);
    const uint32_t ring = ws_ring_new(b_.s);
    ASSERT_NE(ring, 0u);
    b_.put(g2, 29, {static_cast<int32_t>(ring >> 16), static_cast<int32_t>(ring & 0xFFFF)});
    pcb_editor_count_highest();
    // Picked on its right edge at (1200, 1150), the copy digitised at (1300, 1200): about 100 to
    // the right and 50 up, within the plane.
    start(at(1200, 1150) + at(1300, 1200) + menu_pick(), 405);
    pcmd_copy_plane();
    std::vector<int32_t> planes;
    for (int32_t r : pcb_element_starts(b_.s))
        if (pcb_id_type(w(r, 0)) == PCB_PLANE) planes.push_back(r);
    ASSERT_EQ(planes.size(), 3u);
    const int32_t copy = planes[2];
    EXPECT_NEAR(w(copy, 2), 1200, 5);
    EXPECT_NEAR(w(copy, 3), 1150, 5);
    // Linked in at the front of the plane's hole chain.
    EXPECT_EQ(w(g1, 26), copy);
    EXPECT_EQ(w(copy, 26), g2);
    EXPECT_EQ(w(copy, 24), g1);
    EXPECT_EQ(record_words(b_.s, copy, 29, 30), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(ws_text_field(b_.s, copy, 20, 8), "GROUNDNET1");
    // The copy's label is its own: clearing the source's (which frees its long text) leaves it.
    ws_clear_text(b_.s, g2, 20);
    EXPECT_EQ(ws_text_field(b_.s, copy, 20, 8), "GROUNDNET1");
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

}  // namespace
