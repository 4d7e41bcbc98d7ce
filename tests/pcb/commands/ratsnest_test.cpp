// The rats nest on a small board built here with a design library written by the test: which
// links are stored, on which layers, the label and loop conflicts, the internal supply ties and
// the closing text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_util.h"
#include "pcb/commands/pnet.h"
#include "pcb/commands/pratsnest.h"
#include "pcb/commands/ptrack.h"
#include "pcb/editor/pdialog.h"

using namespace edtest;
using namespace cmdtest;

namespace {

TEST(SupplyVoltage, NamesAndTheirVolts) {
    const struct {
        const char* name;
        int32_t volts;
    } table[] = {{"P5V", 5},  {"+5V", 5},  {"5V", 5},   {"VCC", 5},   {"P-12V", -12}, {"0V", 0},
                 {"P0V", 0},  {"gnd", 0},  {"+12V", 12}, {"CLK", PCMD_NO_VOLTAGE}, {"P5", PCMD_NO_VOLTAGE},
                 {"", PCMD_NO_VOLTAGE}, {"PV", PCMD_NO_VOLTAGE}, {"5V0", PCMD_NO_VOLTAGE}};
    for (const auto& k : table) EXPECT_EQ(pchk_supply_voltage(k.name), k.volts) << k.name;
}

// The board (4000 x 3000): one-pad components U1-U9 (records in the netlist's order):
//   A:   U1 (1000, 1000), U2 (2000, 1000), U3 (1000, 2500)          no copper
//   B:   U4 (3000, 2000), U5 (3500, 2000)                            joined by a track labelled B
//   C:   U6 (3000, 500),  U7 (3500, 500)                             a track labelled CLK on U6
//   P5V: U8 (500, 2800), a power pin of type PW; voltage layer 1 is at 5 V.
class Rats : public EmptyBoardTest {
protected:
    void SetUp() override {
        EmptyBoardTest::SetUp();
        LibMacEntry root;
        for (int i = 1; i <= 7; ++i) root.components.push_back(test_component("U" + std::to_string(i), "ONE"));
        root.components.push_back(test_component("U8", "PW"));
        root.signals = {test_signal("A", {{1, 1, 1}, {2, 1, 1}, {3, 1, 1}}), test_signal("B", {{4, 1, 1}, {5, 1, 1}}),
                        test_signal("C", {{6, 1, 1}, {7, 1, 1}})};
        TestType one = test_type("ONE", {{1, "1"}});
        TestType pw = test_type("PW", {{1, "2"}});
        pw.pcb = {{"P5V", "1"}};
        write_test_library("rats", {test_root(root), one, pw});
        dlib_init(net_);
        net_.parameter_reader = dlib_read_pcb_parameters;
        net_.show = [](const char*) {};
        net_.report = [](const char*) {};
        ASSERT_EQ(dlib_load_design("rats", net_), DLIB_OK);
        EditorState& e = pcb_editor();
        e.netlist = &net_;
        e.netlist_loaded = true;
        const int32_t xy[9][2] = {{1000, 1000}, {2000, 1000}, {1000, 2500}, {3000, 2000}, {3500, 2000},
                                  {3000, 500},  {3500, 500},  {500, 2800},  {0, 0}};
        for (int i = 0; i < 8; ++i) {
            u_[i] = pad(i + 1, xy[i][0], xy[i][1]);
            DlibPart* p = dlib_find_part(("U" + std::to_string(i + 1)).c_str(), net_.parts);
            ASSERT_NE(p, nullptr);
            p->placed_record = u_[i];
        }
        // B: U4 - U5 joined.
        const int32_t tb = track(1, 0, 3000, 2000, 3500, 2000, "B");
        tie(tb, 0, u_[3]);
        tie(tb, 1, u_[4]);
        // C: a stub labelled CLK on U6.
        const int32_t tc = track(2, 0, 3000, 500, 3000, 800, "CLK");
        tie(tc, 0, u_[5]);
        VoltageLayerTable v{};
        v.flag[1] = 1;
        v.voltage[1] = 5;
        pcb_write_voltage_table(b_.s, &v);
        pcb_editor_count_highest();
        ASSERT_EQ(board_faults(b_.s), std::vector<std::string>{});
    }
    void TearDown() override {
        pcb_editor().netlist = nullptr;
        if (net_.libraries) dlib_free_netlist(net_);
        EmptyBoardTest::TearDown();
    }
    int32_t pad(int32_t number, int32_t x, int32_t y) {
        return b_.add({id(PCB_COMPONENT, number), 0, x - 28, y - 28, x + 28, y + 28, 0, 0, 0, 28, 39, 1, x, y},
                      std::vector<int32_t>(32, 0));
    }
    int32_t track(int32_t number, int32_t layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* label) {
        const int32_t r = b_.add({id(PCB_TRACK, number), 0, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                                  std::max(y1, y2), 0, 0, 0, 0, layer, 1, 0, 0, 0, 0, 7, 14},
                                 {x1, y1, x2, y2});
        ws_put_text(b_.s, r, 20, label, 8);
        return r;
    }
    // Ties an end of a track to pad 1 of a one-pad component, in its first free word.
    void tie(int32_t t, int end, int32_t element) {
        int32_t slot = 0;
        while (w(element, 32 + slot) != 0) ++slot;
        b_.put(t, 6 + end, {element});
        b_.put(t, 8 + end, {w(element, 0)});
        b_.put(t, 12 + end, {1});
        b_.put(t, 18 + end, {slot});
        b_.put(element, 32 + slot, {t});
    }
    // The rats-nest links on the board: (start record, end record, layer, label).
    struct Link {
        int32_t from, to, layer;
        std::string label;
        bool operator==(const Link&) const = default;
    };
    std::vector<Link> links() {
        std::vector<Link> out;
        for (int32_t r = pcb_first_element(b_.s); r > 0; r = pcb_next_element(b_.s, r))
            if (pcb_id_type(w(r, 0)) == PCB_TRACK && w(r, 27) == 1)
                out.push_back({w(r, 6), w(r, 7), w(r, 10), ws_text_field(b_.s, r, 20, 8)});
        return out;
    }
    testutil::TempDir dir_{true};
    DesignNetlist net_;
    int32_t u_[8] = {};
};

TEST_F(Rats, AllNetsOnOneSide) {
    start("", 320);
    RatsOptions o;
    const RatsResult r = pchk_run_rats_nest(o);
    // A: U1-U2 1000 first, then U3 from U1 (1500; from U2 it is 1803), both on side N. B is
    // joined already. C stops at the CLK label and keeps no link. P5V: no internal ties allowed
    // and no rail, so nothing.
    EXPECT_EQ(links(), (std::vector<Link>{{u_[0], u_[1], LAYER_NC, "A"}, {u_[0], u_[2], LAYER_NC, "A"}}));
    EXPECT_EQ(r.networks, 4);
    EXPECT_EQ(r.links, 2);
    EXPECT_EQ(r.aborted, 1);
    EXPECT_TRUE(dialogue_has("{C}{CLK}  Network label conflict."));
    EXPECT_TRUE(dialogue_has("   4 networks."));
    EXPECT_TRUE(dialogue_has("   2 New connections."));
    EXPECT_TRUE(dialogue_has("NOTE! Some nets may be missing due to conflicts in data base."));
    // The links name their pads and the pads name the links; word 27 = 1, one segment.
    std::vector<int32_t> records;
    for (int32_t t = pcb_first_element(b_.s); t > 0; t = pcb_next_element(b_.s, t))
        if (pcb_id_type(w(t, 0)) == PCB_TRACK && w(t, 27) == 1) records.push_back(t);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(record_words(b_.s, records[0], 11, 13), (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(record_words(b_.s, records[0], 32, 35), (std::vector<int32_t>{1000, 1000, 2000, 1000}));
    EXPECT_EQ(record_words(b_.s, u_[0], 32, 33), (std::vector<int32_t>{records[0], records[1]}));
    EXPECT_EQ(w(u_[1], 32), records[0]);
    EXPECT_EQ(w(u_[2], 32), records[1]);
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(Rats, DoubleSidedAndInternalSupply) {
    start("", 320);
    RatsOptions o;
    o.double_sided = true;
    o.allow_internal = true;
    const RatsResult r = pchk_run_rats_nest(o);
    // U1-U3 is vertical: steeper than the board's diagonal (1500 x 4000 > 0 x 3000): side C.
    EXPECT_EQ(links(), (std::vector<Link>{{u_[0], u_[1], LAYER_NC, "A"}, {u_[0], u_[2], LAYER_C, "A"}}));
    // U8's pad is tied to voltage layer 1: -(10 + 1).
    EXPECT_EQ(w(u_[7], 32), -11);
    EXPECT_EQ(r.internal, 1);
    EXPECT_TRUE(dialogue_has("   1 Internal supply connection."));
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(Rats, SingleConnectionAndAreaAndLoop) {
    start("", 320);
    // Only A, with the routing area leaving U3 out.
    pcmd_write_routing_area(std::vector<int32_t>{0, 0, 2500, 1500}.data());
    RatsOptions o;
    o.all = false;
    o.single = "A";
    pchk_run_rats_nest(o);
    EXPECT_EQ(links(), (std::vector<Link>{{u_[0], u_[1], LAYER_NC, "A"}}));
    EXPECT_TRUE(dialogue_has("   1 network."));
    EXPECT_TRUE(dialogue_has("   1 New connection."));
    // A name that is no network.
    o.single = "NOPE";
    EXPECT_TRUE(pchk_run_rats_nest(o).not_found);
    EXPECT_TRUE(dialogue_has("NOPE not found."));
    // A second track between U4 and U5 closes a loop in B (the whole board again).
    pcmd_write_routing_area(std::vector<int32_t>{0, 0, 0, 0}.data());
    const int32_t t = track(9, 7, 3000, 2000, 3500, 2000, "B");
    tie(t, 0, u_[3]);
    tie(t, 1, u_[4]);
    o.single = "B";
    const RatsResult r = pchk_run_rats_nest(o);
    EXPECT_EQ(r.aborted, 1);
    EXPECT_TRUE(dialogue_has("B:  Loop detected. Aborting."));
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(Rats, CommandWithoutNetlist) {
    pcb_editor().netlist_loaded = false;
    start("", 320);
    pchk_rats_nest();
    EXPECT_TRUE(dialogue_has("No connections from schematic drawing."));
    EXPECT_TRUE(links().empty());
}

}  // namespace
