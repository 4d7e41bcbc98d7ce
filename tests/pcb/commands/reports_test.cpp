// The board reports Components used, Conn. status, Power connections and Label changes, and
// IDENTIFY and MEASURE, run on small boards built here; report bodies are compared line for line
// with text worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_util.h"
#include "graphics/editor/menu.h"
#include "pcb/commands/preports.h"

using namespace edtest;
using namespace cmdtest;

namespace {

class Reports : public EmptyBoardTest {
protected:
    // A pad component: label, pads, land radius (word 9), hole 39, pitch 100 and row distance
    // (0 for one row), flags of word 25, at (x, y); connection words all free unless given.
    int32_t component(int32_t number, const char* label, int32_t pads, int32_t land, int32_t flags, int32_t x, int32_t y,
                      int32_t rows = 0, std::vector<int32_t> connections = {}) {
        const int32_t words = pads == 1 ? 32 : 4 * pads;
        connections.resize(words, 0);
        const int32_t r = b_.add({id(PCB_COMPONENT, number), 0, x - 28, y - 28, x + 100 * pads, y + rows + 28, 0, 0, 0, land, 39,
                                  pads, x, y, x - 28, y - 28, x + 100 * pads, y + rows + 28, 100, rows, 0, 0, 0, 0, 0, flags},
                                 connections);
        if (label[0]) ws_put_text(b_.s, r, 6, label, 6);
        return r;
    }
    // A track of one segment on layer from (x1, y1) to (x2, y2), its ends free.
    int32_t track(int32_t number, int32_t layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        return b_.add({id(PCB_TRACK, number), 0, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), 0, 0, 0,
                       0, layer, 1, 0, 0, 0, 0, pcb_width_code(14), 14},
                      {x1, y1, x2, y2});
    }
    // An edge connector of n contacts (pitch 100, length 275) of connector type and side, keys.
    int32_t edge(int32_t number, const char* label, int32_t n, int32_t type, int32_t side, int32_t key1, int32_t key2) {
        std::vector<int32_t> connections(4 * n, 0);
        for (int32_t key : {key1, key2})
            if (key)
                for (int k = 0; k < 4; ++k) connections[4 * (key - 1) + k] = -1;
        const int32_t r = b_.add({id(PCB_EDGE, number), 0, 100, 0, 100 + 100 * n, 275, 0, 0, 0, 100, type * 2 + side, n, 100, 0,
                                  100, 0, 100 + 100 * n, 314, key1, key2, 0, 0, 0, 0, 0, 0, 0, 0, 275},
                                 connections);
        ws_put_text(b_.s, r, 6, label, 6);
        return r;
    }
    // A flat pack of 10 pads, 5 in the first row, on side 0 or 1.
    int32_t flat_pack(int32_t number, const char* label, int32_t side, int32_t x, int32_t y) {
        const int32_t r = b_.add({id(PCB_FLAT_PACK, number), 0, x - 200, y - 200, x + 200, y + 200, 0, 0, 0, 50, 10 + side, 10,
                                  x, y, 25, 70},
                                 std::vector<int32_t>(40, 0));
        if (label[0]) ws_put_text(b_.s, r, 6, label, 6);
        return r;
    }
    // A closed square plane outline (layer, hole of, blocking flag).
    int32_t plane(int32_t number, int32_t layer, int32_t hole_of, int32_t blocking, int32_t x, int32_t y, int32_t size) {
        return b_.add({id(PCB_PLANE, number), 0, x, y, x + size, y + size, 0, 0, 0, 0, layer, 4, 0, blocking, 0, 0, 0, 0, 0,
                       0, 0, 0, 0, 0, hole_of},
                      {x, y, x + size, y, x + size, y + size, x, y + size, x, y});
    }
    int32_t via(int32_t number, int32_t x, int32_t y, int32_t word28) {
        std::vector<int32_t> v = {id(PCB_VIA, number), 0, x - 28, y - 28, x + 28, y + 28, 0, 0, 0, 0, 0, 1, x, y,
                                  x - 28, y - 28, x + 28, y + 28};
        v.resize(29, 0);
        v[28] = word28;
        return b_.add(v);
    }
    // The lines written after the heading of temp.rpt (its line ends CR LF), the closing line
    // feed included.
    std::string report_body() {
        const std::string text = testutil::read_file(screen_->dir.file("temp.rpt"));
        const size_t heading = text.find("Drawn by : ");
        if (heading == std::string::npos) return "<no heading>";
        const size_t body = text.find("\r\n\r\n", heading);
        return body == std::string::npos ? "<no body>" : text.substr(body + 4);
    }
    // The lines joined as the report file holds them.
    static std::string as_file(const std::vector<std::string>& lines) {
        std::string out;
        for (const std::string& line : lines)
            for (char ch : line) out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        return out + "\r\n";
    }
    // Starts a report command whose questions are asked in the menu column.
    void start_report(const std::string& script, int code) {
        start(script, code);
        menu_state().last_event = {PCB_VIEW_MENU, '1', 2800.0, 1115.0};
    }
};

TEST_F(Reports, LabelCategories) {
    const struct {
        const char* label;
        int category;
    } cases[] = {
        {"B1", 1},   {"C12", 2},  {"D3", 3},   {"FB1", 4},  {"FC2", 5},  {"FL1", 6},  {"FS9", 7},  {"L1", 8},
        {"LK2", 9},  {"LP1", 10}, {"PL4", 11}, {"R1", 12},  {"REC1", 13}, {"RL2", 14}, {"S1", 15},  {"SK3", 16},
        {"T1", 17},  {"TP1", 18}, {"TR7", 19}, {"TS1", 20}, {"WD1", 21}, {"XL1", 22},
        // No digit after the prefix, an unknown prefix, no letters at all.
        {"RX1", 0},  {"R", 0},    {"REC", 0},  {"F1", 0},   {"IC1", 0},  {"1R", 0},   {"", 0},     {"SKA", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(pchk_label_category(c.label), c.category) << c.label;
}

TEST_F(Reports, ComponentsUsedBill) {
    component(1, "R1", 2, 28, 8, 200, 2000);   // socket (bit 3)
    component(2, "R2", 2, 28, 0, 600, 2000);
    component(3, "RX1", 2, 28, 0, 1000, 2000);
    component(4, "B1", 2, 28, 0, 1400, 2000);
    component(5, "IC1", 14, 28, 8, 200, 1000, 300);
    component(6, "IC2", 14, 28, 0, 200, 1500, 300);
    component(7, "IC3", 8, 28, 1, 2000, 1000, 300);   // quadrant 1: bit 0 is no socket
    component(8, "", 1, -1, 0, 3500, 2800, 0, std::vector<int32_t>(32, -1));   // plain hole
    component(9, "TP1", 1, 28, 1, 3500, 2500);   // one pad turned a quarter: no reference hole
    component(10, "S1", 2, 28, 0, 2000, 2000);
    component(11, "S2", 2, 28, 0, 2400, 2000);
    const int32_t g1 = plane(1, 0, 0, 0, 3000, 1000, 400);
    plane(2, 0, g1, 0, 3100, 1100, 100);   // a hole is no plane
    plane(3, 0, 0, 1, 3000, 200, 200);     // a blocking area neither
    edge(1, "CON1", 20, 0, 0, 3, 0);
    edge(2, "CON2", 10, 1, 0, 3, 4);
    via(1, 3800, 100, 0);
    // A pad group IC4 of 16 pads with its one member P12.
    const int32_t j1 = b_.add({id(PCB_PAD_GROUP, 1), 0, 1000, 200, 1800, 600, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    ws_put_text(b_.s, j1, 6, "IC4", 6);
    const int32_t p12 = b_.add({id(PCB_COMPONENT, 12), 0, 1000, 200, 1800, 600, -1, id(PCB_PAD_GROUP, 1), j1, 28, 39, 16,
                                1100, 300, 1000, 200, 1800, 600, 100, 300},
                               std::vector<int32_t>(64, 0));
    b_.put(j1, 26, {p12});
    b_.put(j1, 28, {pcb_end_record(b_.s)});
    // The hole's plane chain: g1's word 26 names its hole.
    b_.put(g1, 26, {pcb_next_element(b_.s, g1)});
    ASSERT_EQ(board_faults(b_.s), std::vector<std::string>{});
    use(b_.s);

    const std::vector<std::string> expected = {
        "\n  1 Battery",
        "\n  2 Resistors  1 requiring socket",
        "\n  2 Switches",
        "\n  1 Test point",
        "\n  1 Reference hole",
        "\n  1 Ground plane",
        "\n  1  8 pin Integrated circuit",
        "\n  2 14 pin Integrated circuits  1 requiring socket",
        "\n  1 16 pin Integrated circuit",
        "\n  1 20 pin Edge connector with polarising key in position 3",
        "\n  1 10 pin Edge connector with polarising key in position 3 and 4 double sided",
        "\n  1 Unidentified component",
    };
    EXPECT_EQ(pchk_components_lines(), expected);

    // Into temp.rpt: "Report file = temp.rpt" answered YES.
    start_report("key Y\n", 1010);
    pchk_components_report();
    EXPECT_EQ(report_body(), as_file(expected));
    const std::string text = testutil::read_file(screen_->dir.file("temp.rpt"));
    EXPECT_NE(text.find(" Component Report  "), std::string::npos) << text;
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(Reports, BatteriesAndCountsOfOne) {
    component(1, "B1", 2, 28, 0, 200, 2000);
    component(2, "B2", 2, 28, 8, 600, 2000);
    component(3, "S1", 2, 28, 0, 1000, 2000);
    component(4, "TR1", 3, 28, 8, 1400, 2000);
    use(b_.s);
    const std::vector<std::string> expected = {
        "\n  2 Batteries  1 requiring socket",
        "\n  1 Switch",
        "\n  1 Transistor  1 requiring socket",
    };
    EXPECT_EQ(pchk_components_lines(), expected);
}

TEST_F(Reports, IntegratedCircuitKindsBeyondTheTableCountAsUnidentified) {
    // Eleven distinct pad counts 2..12: the first ten kinds are listed, IC11 is not.
    for (int32_t k = 1; k <= 11; ++k) {
        const std::string label = "IC" + std::to_string(k);
        component(k, label.c_str(), k + 1, 28, 0, 100 + 150 * (k % 3), 200 + 250 * k);
    }
    component(12, "IC12", 3, 28, 0, 2000, 200);   // a kind already listed still counts
    use(b_.s);
    std::vector<std::string> expected;
    for (int32_t pads = 2; pads <= 11; ++pads)
        expected.push_back(text_format("\n%3ld%3ld pin Integrated circuit%s", pads == 3 ? 2L : 1L, static_cast<long>(pads),
                                       pads == 3 ? "s" : ""));
    expected.push_back("\n  1 Unidentified component");
    EXPECT_EQ(pchk_components_lines(), expected);
}

TEST_F(Reports, EdgeConnectorKindsBeyondTheTableCountAsUnidentified) {
    // 119 connectors of 1..119 contacts, all on the component side: 118 kinds are listed, the
    // connector of 119 contacts is not.
    for (int32_t n = 1; n <= PCHK_EDGE_KINDS + 1; ++n) edge(n, "CON", n, 0, 0, 0, 0);
    use(b_.s);
    std::vector<std::string> expected;
    for (long n = 1; n <= PCHK_EDGE_KINDS; ++n) expected.push_back(text_format("\n  1%3ld pin Edge connector", n));
    expected.push_back("\n  1 Unidentified component");
    EXPECT_EQ(pchk_components_lines(), expected);
}

TEST_F(Reports, DoubleSidedTypeZeroPairCountsOnce) {
    edge(1, "CON1", 20, 0, 0, 0, 0);
    edge(2, "CON1N", 20, 0, 1, 0, 0);   // the other face at the same point and edge
    const int32_t e3 = edge(3, "CON3", 20, 0, 0, 0, 0);
    b_.put(e3, 12, {2000});   // elsewhere on the edge: no partner
    use(b_.s);
    const std::vector<std::string> expected = {
        "\n  1 20 pin Edge connector double sided",
        "\n  1 20 pin Edge connector",
    };
    EXPECT_EQ(pchk_components_lines(), expected);
}

TEST_F(Reports, ConnStatusListsFloatingAndUnconnectedEndsTwelveToALine) {
    const int32_t p1 = component(1, "R1", 2, 28, 0, 2000, 2000);
    // T1-T13 on C with both ends free.
    for (int32_t k = 1; k <= 13; ++k) track(k, LAYER_C, 100, 100 * k, 400, 100 * k);
    // T14 on inner layer 2: start on P1 pad 1 but not tied (identity negated), end free.
    const int32_t t14 = track(14, 2, 2000, 2000, 2000, 1500);
    b_.put(t14, 6, {p1, 0, -id(PCB_COMPONENT, 1)});
    b_.put(t14, 12, {1});
    // T15 on NC: tied at both ends to P1's pads.
    const int32_t t15 = track(15, LAYER_NC, 2000, 2000, 2100, 2000);
    b_.put(t15, 6, {p1, p1, id(PCB_COMPONENT, 1), id(PCB_COMPONENT, 1)});
    b_.put(t15, 12, {1, 2});
    b_.put(p1, 32, {t15});
    b_.put(p1, 36, {t15});
    // A silk-screen line's free ends are no track ends.
    track(16, LAYER_SC, 500, 2500, 900, 2500);
    ASSERT_EQ(board_faults(b_.s), std::vector<std::string>{});
    use(b_.s);

    const std::vector<std::string> expected = {
        "\nThe following tracks have floating ends : T1C  T2C  T3C  T4C  T5C  T6C  T7C  T8C  T9C  T10C  T11C  T12C ",
        "\n T13C  T142 ",
        "\nThe following tracks have unconnected ends : T142 ",
    };
    // "Colour trace" NO, then "Report file = temp.rpt" YES.
    start_report("key N\nkey Y\n", 1002);
    pchk_track_ends_report();
    EXPECT_EQ(report_body(), as_file(expected));
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(Reports, ConnStatusOnABoardWhoseTracksAllEndOnPads) {
    const int32_t p1 = component(1, "R1", 2, 28, 0, 2000, 2000);
    const int32_t t1 = track(1, LAYER_C, 2000, 2000, 2100, 2000);
    b_.put(t1, 6, {p1, p1, id(PCB_COMPONENT, 1), id(PCB_COMPONENT, 1)});
    b_.put(t1, 12, {1, 2});
    b_.put(p1, 32, {t1});
    b_.put(p1, 36, {t1});
    ASSERT_EQ(board_faults(b_.s), std::vector<std::string>{});
    use(b_.s);
    EXPECT_TRUE(pchk_track_ends(PCHK_ENDS_FLOATING).empty());
    EXPECT_TRUE(pchk_track_ends(PCHK_ENDS_UNCONNECTED).empty());
    // Without a report file (NO, then an empty name) the lines go to the dialogue window.
    start_report("key N\nkey N\nkey ENTER\n", 1002);
    pchk_track_ends_report();
    EXPECT_TRUE(dialogue_has("No floating track ends detected."));
    EXPECT_TRUE(dialogue_has("No unconnected track ends detected."));
    EXPECT_FALSE(std::filesystem::exists(screen_->dir.file("temp.rpt")));
}

TEST_F(Reports, ConnStatusTakesAStaleTieForUnconnected) {
    const int32_t p1 = component(1, "R1", 2, 28, 0, 2000, 2000);
    const int32_t t1 = track(1, LAYER_C, 2000, 2000, 2100, 2000);
    // The start names P1's record with the identity of a P9 no longer there.
    b_.put(t1, 6, {p1, 0, id(PCB_COMPONENT, 9)});
    use(b_.s);
    EXPECT_EQ(pchk_track_ends(PCHK_ENDS_UNCONNECTED), std::vector<int32_t>{t1});
    EXPECT_EQ(pchk_track_ends(PCHK_ENDS_FLOATING), std::vector<int32_t>{t1});
}

TEST_F(Reports, PowerConnectionsByVoltageLayer) {
    VoltageLayerTable table{};
    table.flag[1] = 1;
    table.voltage[1] = 5;
    table.flag[2] = 1;
    table.voltage[2] = 0;
    table.flag[3] = 1;
    table.voltage[3] = 12;
    pcb_write_voltage_table(b_.s, &table);
    // P1 of 14 pads: pad 7 tied to layer 2 (0 V), pad 14 to layer 1 (5 V), at words 56 and 84.
    std::vector<int32_t> words(56, 0);
    words[56 - 32] = -12;
    words[84 - 32] = -11;
    component(1, "IC1", 14, 28, 0, 200, 1000, 300, words);
    for (int32_t k = 1; k <= 9; ++k) via(k, 200 * k, 2500, -11);
    via(10, 2400, 2500, 0);
    ASSERT_EQ(board_faults(b_.s), std::vector<std::string>{});
    use(b_.s);
    const std::vector<std::string> all = {
        "\n1  at 5 Volts is connected to : P1,14 V1,1 V2,1 V3,1 V4,1 V5,1 V6,1 V7,1",
        "\n           V8,1 V9,1",
        "\n2  at 0 Volts is connected to : P1,7",
        "\n3  at 12 Volts is unconnected.",
    };
    // "Single Voltage only" NO, "Colour trace" NO, "Report file = temp.rpt" YES.
    start_report("key N\nkey N\nkey Y\n", 1006);
    pchk_power_connections_report();
    EXPECT_EQ(report_body(), as_file(all));

    // One voltage, typed as a plain number: 0 is 0 V (no scaling), after a refused answer and
    // one outside the layers' voltages; the report supersedes temp.rpt.
    start_report("key Y\ntype abc\ntype 20\ntype 0\nkey N\nkey Y\nkey Y\n", 1006);
    pchk_power_connections_report();
    EXPECT_TRUE(dialogue_has("Illegal value."));
    EXPECT_TRUE(dialogue_has("Sorry, must be between 0.000000 and 12.000000"));
    EXPECT_EQ(report_body(), as_file({"\n2  at 0 Volts is connected to : P1,7"}));
    start_report("key Y\ntype 5\nkey N\nkey Y\nkey Y\n", 1006);
    pchk_power_connections_report();
    EXPECT_EQ(report_body(), as_file({all[0], all[1]}));
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(Reports, PowerConnectionsNeedAVoltageLayer) {
    via(1, 200, 200, -11);
    use(b_.s);
    start_report("", 1006);
    pchk_power_connections_report();
    EXPECT_TRUE(dialogue_has("No internal supply layer in use."));
    EXPECT_FALSE(std::filesystem::exists(screen_->dir.file("temp.rpt")));
}

TEST_F(Reports, LabelChanges) {
    const int32_t p1 = component(1, "R1", 2, 28, 0, 200, 2000);
    ws_put_text(b_.s, p1, 29, "R1", 6);
    const int32_t l1 = b_.add({id(PCB_TEXT, 1), 0, 200, 2100, 400, 2217, 0, 0, 0, 2, 0, 117, 200, 2100, 0, 0, 0, 0, 1, 0, 0,
                               0, 0, 0, p1},
                              {}, "R1");
    b_.put(p1, 24, {l1});
    const int32_t p2 = component(2, "R7", 2, 28, 0, 600, 2000);
    ws_put_text(b_.s, p2, 29, "R2", 6);
    component(3, "C1", 2, 28, 0, 1000, 2000);   // no former label: no " was <>"
    const int32_t p4 = component(4, "", 2, 28, 0, 1400, 2000);
    ws_put_text(b_.s, p4, 29, "D1", 6);
    const int32_t e1 = edge(1, "CON1", 10, 0, 1, 0, 0);
    ws_put_text(b_.s, e1, 29, "CON9", 6);   // edge connectors show no former label
    flat_pack(1, "U1", 0, 2000, 1000);
    flat_pack(2, "", 1, 3000, 1000);
    via(1, 3800, 200, 0);
    ASSERT_EQ(board_faults(b_.s), std::vector<std::string>{});
    use(b_.s);
    const std::vector<std::string> expected = {
        "\nP   1   a   <R1>",
        "\nP   2       <R7> was <R2>",
        "\nP   3       <C1>",
        "\nP   4       <> was <D1>",
        "\nE   1N      <CON1>",
        "\nF   1C      <U1>",
        "\nF   2N      <>",
        "\n2 unlabelled entities.",
    };
    start_report("key Y\n", 1015);
    pchk_label_report();
    EXPECT_EQ(report_body(), as_file(expected));
    // One unlabelled element.
    ws_put_text(b_.s, p4, 6, "D1", 6);
    const std::vector<std::string> lines = pchk_label_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "\n1 unlabelled entity.");
    EXPECT_EQ(lines[3], "\nP   4       <D1>");
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(Reports, IdentifyDescriptions) {
    const int32_t p1 = component(1, "U1", 14, 28, 0, 200, 1000, 300);
    const int32_t p2 = component(2, "", 1, 0, 0, 3500, 2800);
    const int32_t e1 = edge(1, "CON1", 10, 1, 0, 3, 4);
    const int32_t f1 = flat_pack(1, "U7", 0, 2000, 1000);
    const int32_t t1 = track(1, 3, 100, 2000, 600, 2000);
    ws_put_text(b_.s, t1, 20, "VCC", 8);
    b_.put(t1, 14, {1, 5});
    const int32_t t2 = track(2, LAYER_SNC, 100, 2200, 600, 2200);
    const int32_t l1 = b_.add({id(PCB_TEXT, 1), 0, 200, 1500, 400, 1617, 0, 0, 0, 2, 0, 117, 200, 1500, 0, 0, 0, 0, 1, 0, 0,
                               0, 0, 0, p1},
                              {}, "U1");
    b_.put(p1, 24, {l1});
    const int32_t l2 = b_.add({id(PCB_TEXT, 2), 0, 200, 1700, 400, 1800, 0, 0, 0, 3, 7, 80, 200, 1700}, {}, "ABC");
    const int32_t g1 = plane(1, LAYER_NC, 0, 0, 3000, 1000, 400);
    ws_put_text(b_.s, g1, 20, "GND", 8);
    b_.put(g1, 14, {1, 0});
    const int32_t g2 = plane(2, LAYER_NC, g1, 0, 3100, 1100, 100);
    const int32_t g3 = plane(3, 0, 0, 1, 3000, 200, 200);
    const int32_t v1 = via(1, 3800, 100, 0);
    use(b_.s);
    const struct {
        int32_t record;
        const char* text;
    } cases[] = {
        {p1, "\nComponent: U1, 14 pads\nHole = 0.039, Land = 0.056, Pindist = 0.100, Rowdist = 0.300"},
        // Land radius 0: the working default land.
        {p2, "\nComponent: <no label>, 1 pad\nHole = 0.039, Land = 0.056, Pindist = 0.100, Rowdist = 0.000"},
        {e1, "\nEdge connector: CON1, 10 contacts\nContact dist= 0.100, Contact length= 0.275, Pol. slot 1 = 3, slot 2 = 4"},
        {f1, "\nFlat pack: U7, 10 pads, Pindist= 0.050, Padwidth= 0.025, Paddepth= 0.070"},
        {t1, "\nTrack: VCC, Layer= 3, Width= 0.014, Voltage= 5"},
        {t2, "\nTrack: <no label>, Layer= SNC, Width= 0.014"},
        {l1, "\nText: Layer= SC, Silk screen side, Char. width = 0.117, attached to U1"},
        {l2, "\nText: Layer= NC, Copper side, Char. width = 0.080"},
        {g1, "\nGround plane: GND, Layer= NC, Voltage= 0"},
        {g2, "\nHole in Ground plane: <no label>, Layer= NC"},
        {g3, "\nForbidden routing area"},
        {v1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(pchk_identify_text(c.record), c.text) << c.record;
    // In millimetres: lengths "%1.2lf".
    pcb_editor().defaults.unit = 1;
    EXPECT_EQ(pchk_identify_text(f1), "\nFlat pack: U7, 10 pads, Pindist= 1.27, Padwidth= 0.64, Paddepth= 1.78");
}

TEST_F(Reports, IdentifyAPadGroupThroughItsMember) {
    const int32_t j1 = b_.add({id(PCB_PAD_GROUP, 1), 0, 1000, 200, 1800, 600, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    ws_put_text(b_.s, j1, 6, "U5", 6);
    const int32_t p1 = b_.add({id(PCB_COMPONENT, 1), 0, 1072, 272, 1228, 328, -1, id(PCB_PAD_GROUP, 1), j1, 28, 39, 2, 1100, 300,
                               1072, 272, 1228, 328, 100, 0},
                              std::vector<int32_t>(32, 0));
    b_.put(j1, 26, {p1});
    b_.put(j1, 28, {pcb_end_record(b_.s)});
    ASSERT_EQ(board_faults(b_.s), std::vector<std::string>{});
    use(b_.s);
    EXPECT_EQ(pchk_identify_text(p1), "\nComponent: U5, 2 pads");
    EXPECT_EQ(pchk_identify_text(j1), "\nComponent: U5, 2 pads");
    // Picked on the member's pad 2 at (1200, 300); a miss rings the bell; a menu pick ends.
    start(at(1200, 300) + at(2500, 2500) + menu_pick(), 1);
    pchk_identify();
    EXPECT_TRUE(dialogue_has("Component: U5, 2 pads"));
    EXPECT_TRUE(dialogue_has("You missed."));
    EXPECT_TRUE(menu_state().input_pending);
}

TEST_F(Reports, IdentifyByPicks) {
    component(1, "U1", 14, 28, 0, 1000, 1000, 300);
    via(1, 2000, 2000, 0);
    use(b_.s);
    // A pick on the via is passed over silently; a pick on U1's pad 1 describes it.
    start(at(2000, 2000) + at(1000, 1000) + menu_pick(), 1);
    pchk_identify();
    EXPECT_TRUE(dialogue_has("Component: U1, 14 pads"));
    EXPECT_TRUE(dialogue_has("Hole = 0.039, Land = 0.056, Pindist = 0.100, Rowdist = 0.300"));
    EXPECT_FALSE(dialogue_has("You missed."));
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(Reports, MeasureTexts) {
    EXPECT_EQ(pchk_distance_text(1000, 1000, 1300, 1400), " 0.500 inches  ( 12.70 mm )");
    // 1 x 1 mil apart: 1.414 rounds to 1 unit.
    EXPECT_EQ(pchk_distance_text(0, 0, 1, 1), " 0.001 inches  ( 0.03 mm )");
    EXPECT_EQ(pchk_position_text(1000, 2000), " 1.000, 2.000 inches  ( 25.40, 50.80 mm )");
    EXPECT_EQ(pchk_angle_text(2000, 1000, 1000, 1000, 1000, 2000), "90.00 degrees.");
    EXPECT_EQ(pchk_angle_text(1000, 2000, 1000, 1000, 2000, 1000), "270.00 degrees.");
    EXPECT_EQ(pchk_angle_text(2000, 1000, 1000, 1000, 0, 1000), "180.00 degrees.");
    EXPECT_EQ(pchk_angle_text(2000, 1000, 1000, 1000, 2000, 1000), "0.00 degrees.");
}

TEST_F(Reports, MeasureByPicks) {
    use(b_.s);
    // Distance: two points near (1000, 1000) and (1300, 1400), snapped to the 100 grid; twice.
    start(at(1004, 996) + at(1297, 1402) + at(0, 0) + at(0, 1000) + menu_pick(), 601);
    pchk_measure();
    EXPECT_TRUE(dialogue_has(" 0.500 inches  ( 12.70 mm )"));
    EXPECT_TRUE(dialogue_has(" 1.000 inches  ( 25.40 mm )"));
    EXPECT_TRUE(menu_state().input_pending);
    start(at(1000, 2000) + menu_pick(), 602);
    pchk_measure();
    EXPECT_TRUE(dialogue_has(" 1.000, 2.000 inches  ( 25.40, 50.80 mm )"));
    start(at(1000, 2000) + at(1000, 1000) + at(2000, 1000) + menu_pick(), 603);
    pchk_measure();
    EXPECT_TRUE(dialogue_has("270.00 degrees."));
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

}  // namespace
