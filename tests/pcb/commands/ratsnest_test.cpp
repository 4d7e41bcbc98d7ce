// The rats nest on a small board built here with a design library written by the test: which
// links are stored, on which layers, the label and loop conflicts, the internal supply ties and
// the closing text.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "command_util.h"
#include "pcb/commands/pcleanup.h"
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
                        test_signal(third_signal(), {{6, 1, 1}, {7, 1, 1}})};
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
        tc_ = track(2, 0, 3000, 500, 3000, 800, "CLK");
        tie(tc_, 0, u_[5]);
        VoltageLayerTable v{};
        v.flag[1] = 1;
        v.voltage[1] = 5;
        pcb_write_voltage_table(b_.s, &v);
        pcb_editor_count_highest();
        ASSERT_EQ(board_faults(b_.s), std::vector<std::string>{});
    }
    // The name of the signal on U6 and U7.
    virtual const char* third_signal() const { return "C"; }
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
    int32_t tc_ = 0;   // the CLK stub on U6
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

// A track whose end names U1 with a negated identity lies on U1 without being tied to it: the
// run counts it, says so first, and adds the closing note.
TEST_F(Rats, FloatingEndsAreCounted) {
    start("", 320);
    const int32_t t = track(3, 7, 1000, 1000, 1000, 1300, "A");
    b_.put(t, 6, {u_[0], 0, -w(u_[0], 0)});
    RatsOptions o;
    o.all = false;
    o.single = "A";
    const RatsResult r = pchk_run_rats_nest(o);
    EXPECT_EQ(r.floating, 1);
    EXPECT_EQ(r.aborted, 0);
    EXPECT_TRUE(dialogue_has("1 floating track end still unconnected."));
    EXPECT_TRUE(dialogue_has("NOTE! Some nets may be missing due to conflicts in data base."));
}

// U1 and U2 are both tied to a plane (their first connection words name it): the plane joins
// them, so only U3 is linked, to U1 (1500; from U2 it is 1803), and the blank plane takes A.
TEST_F(Rats, PadsTiedToAPlaneAreJoinedThroughIt) {
    start("", 320);
    const int32_t g = b_.add({id(PCB_PLANE, 1), 0, 500, 500, 2500, 1500, 0, 0, 0, 0, 1, 4},
                             {500, 500, 2500, 500, 2500, 1500, 500, 1500, 500, 500});
    for (int i : {0, 1}) {
        b_.put(u_[i], 32, {g});
        b_.put(u_[i], 25, {128});
    }
    RatsOptions o;
    o.all = false;
    o.single = "A";
    const RatsResult r = pchk_run_rats_nest(o);
    EXPECT_EQ(links(), (std::vector<Link>{{u_[0], u_[2], LAYER_NC, "A"}}));
    EXPECT_EQ(r.networks, 1);
    EXPECT_EQ(r.aborted, 0);
    EXPECT_EQ(ws_text_field(b_.s, g, 20, 8), "A");
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

// U1 is joined through a chain of 130 vias (V1-V130 at (1000, 1000 + 10 i), each tied to the
// track before and after it) to nothing else; the copper walk adds the vias to the network's
// pads beyond 128 entries. The shortest link is then V130 (1000, 2300) to U3 (1000, 2500): 200;
// with the vias cut at the 128th entry it would start at V125 (250). U2 follows from U1 (1000;
// V1 is 1000.05 away).
TEST_F(Rats, PadsAddedByTheWalkAreNotCapped) {
    start("", 320);
    std::vector<int32_t> vias;
    int32_t previous = u_[0];
    for (int i = 1; i <= 130; ++i) {
        const int32_t y = 1000 + 10 * i;
        const int32_t v = b_.add({id(PCB_VIA, i), 0, 972, y - 28, 1028, y + 28, 0, 0, 0, 0, 0, 1, 1000, y, 972, y - 28,
                                  1028, y + 28});
        const int32_t t = track(10 + i, 0, 1000, y - 10, 1000, y, "");
        if (previous == u_[0]) {
            tie(t, 0, previous);
        } else {
            b_.put(t, 6, {previous});
            b_.put(t, 8, {w(previous, 0)});
            b_.put(t, 12, {1});
            b_.put(t, 18, {1});
            b_.put(previous, 29, {t});
        }
        b_.put(t, 7, {v});
        b_.put(t, 9, {w(v, 0)});
        b_.put(t, 13, {1});
        b_.put(t, 19, {0});
        b_.put(v, 28, {t});
        vias.push_back(v);
        previous = v;
    }
    pcb_editor_count_highest();
    ASSERT_EQ(board_faults(b_.s), std::vector<std::string>{});
    RatsOptions o;
    o.all = false;
    o.single = "A";
    const RatsResult r = pchk_run_rats_nest(o);
    EXPECT_EQ(links(), (std::vector<Link>{{vias[129], u_[2], LAYER_NC, "A"}, {u_[0], u_[1], LAYER_NC, "A"}}));
    EXPECT_EQ(r.aborted, 0);
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

// A net of thousands of chained tracks: U1 to U2 over 3 937 one-segment tracks on side C in
// rows 25 mils apart, each track's start tied to the end vertex of the one before. The walk,
// the full repair pass, the tie-up, the square-up and the renumbering go through it without
// deep recursion; the chain joins U1 and U2, so A's only link is U1-U3 on side N.
TEST_F(Rats, ChainOfThousandsOfTracks) {
    start("", 320);
    auto polyline = [&](int32_t number, const std::vector<int32_t>& xy) {
        int32_t box[4] = {99999, 99999, 0, 0};
        for (size_t i = 0; i < xy.size(); i += 2) {
            box[0] = std::min(box[0], xy[i]);
            box[1] = std::min(box[1], xy[i + 1]);
            box[2] = std::max(box[2], xy[i]);
            box[3] = std::max(box[3], xy[i + 1]);
        }
        return b_.add({id(PCB_TRACK, number), 0, box[0], box[1], box[2], box[3], 0, 0, 0, 0, LAYER_C,
                       static_cast<int32_t>(xy.size() / 2) - 1, 0, 0, 0, 0, 7, 14},
                      xy);
    };
    // The points: 31 rows from y = 1100, 127 columns from x = 100, 30 apart, snaking.
    std::vector<std::pair<int32_t, int32_t>> points;
    for (int row = 0; row < 31; ++row)
        for (int col = 0; col < 127; ++col)
            points.push_back({100 + 30 * (row % 2 ? 126 - col : col), 1100 + 25 * row});
    std::vector<int32_t> chain;
    chain.push_back(polyline(10, {1000, 1000, 70, 1000, 70, 1100, points[0].first, points[0].second}));
    tie(chain[0], 0, u_[0]);
    auto follow = [&](int32_t t) {
        const int32_t before = chain.back();
        b_.put(t, 6, {before});
        b_.put(t, 8, {w(before, 0)});
        b_.put(t, 12, {w(before, 11)});
        const int32_t word = 32 + 2 * w(before, 11);
        b_.put(before, word, {-w(before, word)});
        chain.push_back(t);
    };
    for (size_t i = 0; i + 1 < points.size(); ++i)
        follow(polyline(11 + static_cast<int32_t>(i),
                        {points[i].first, points[i].second, points[i + 1].first, points[i + 1].second}));
    const auto last = points.back();
    follow(polyline(11 + static_cast<int32_t>(points.size()), {last.first, last.second, 3950, last.second, 3950, 1000, 2000, 1000}));
    tie(chain.back(), 1, u_[1]);
    pcb_editor_count_highest();
    ASSERT_EQ(chain.size(), 3938u);
    RatsOptions o;
    o.all = false;
    o.single = "A";
    const RatsResult r = pchk_run_rats_nest(o);
    EXPECT_EQ(links(), (std::vector<Link>{{u_[0], u_[2], LAYER_NC, "A"}}));
    EXPECT_EQ(r.aborted, 0);
    EXPECT_EQ(ws_text_field(b_.s, chain[2000], 20, 8), "A");
    EXPECT_EQ(pchk_check_consistency(PCHK_FULL), 0);
    EXPECT_EQ(pchk_tie_all_floating_ends(), 0);
    EXPECT_EQ(pchk_square_up_all(), 0);
    pchk_renumber();
    EXPECT_EQ(w(chain[2000], 8), w(chain[1999], 0));
    EXPECT_EQ(w(chain[0], 6), u_[0]);
    EXPECT_EQ(w(chain.back(), 7), u_[1]);
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

// The supply network of U8's power pin (5V, pad at (500, 2800)) with no voltage layer allowed:
// a rail link to the nearest point of the voltage-carrying copper of its voltage, side N before
// side C. The rail end names the segment (or vertex) it lies on; a track's vertex there gets
// the junction mark, a plane's never.
enum RailKind { TRACK_N, TRACK_C, BOTH, WRONG_VOLTAGE, PLANE_N, VERTEX_N };
struct RailCase {
    const char* what;
    RailKind rail;
    int32_t links, layer, index, x2, y2;
    bool mark;   // the rail's vertex `index` carries the junction mark
};
const RailCase kRailCases[] = {
    // (100, 2000)-(1000, 2000): the foot of (500, 2800) is (500, 2000) on segment 1.
    {"track on side N", TRACK_N, 1, LAYER_NC, 1, 500, 2000, true},
    {"track on side C", TRACK_C, 1, LAYER_C, 1, 500, 2000, true},
    {"side N before side C", BOTH, 1, LAYER_NC, 1, 500, 2000, true},
    {"a rail of 12 V only", WRONG_VOLTAGE, 0, 0, 0, 0, 0, false},
    // Outline (100, 1500), (1000, 1500), (1000, 2000), (100, 2000), (100, 1500): the top edge
    // is segment 3.
    {"plane on side N", PLANE_N, 1, LAYER_NC, 3, 500, 2000, false},
    // (500, 2100)-(900, 2100): the foot falls on vertex 0.
    {"the nearest point a vertex", VERTEX_N, 1, LAYER_NC, 0, 500, 2100, true},
};

void PrintTo(const RailCase& k, std::ostream* os) { *os << k.what; }

class RatsRail : public Rats, public ::testing::WithParamInterface<RailCase> {};

TEST_P(RatsRail, SupplyRailLinks) {
    const RailCase& k = GetParam();
    start("", 320);
    auto rail_track = [&](int32_t number, int32_t layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t volts) {
        const int32_t t = track(number, layer, x1, y1, x2, y2, "");
        b_.put(t, 14, {1, volts});
        return t;
    };
    int32_t rail = 0;
    switch (k.rail) {
    case TRACK_N: rail = rail_track(20, LAYER_NC, 100, 2000, 1000, 2000, 5); break;
    case TRACK_C: rail = rail_track(20, LAYER_C, 100, 2000, 1000, 2000, 5); break;
    case BOTH:
        rail_track(21, LAYER_C, 100, 2600, 1000, 2600, 5);
        rail = rail_track(20, LAYER_NC, 100, 2000, 1000, 2000, 5);
        break;
    case WRONG_VOLTAGE: rail_track(20, LAYER_NC, 100, 2000, 1000, 2000, 12); break;
    case PLANE_N:
        rail = b_.add({id(PCB_PLANE, 1), 0, 100, 1500, 1000, 2000, 0, 0, 0, 0, LAYER_NC, 4, 0, 0, 1, 5},
                      {100, 1500, 1000, 1500, 1000, 2000, 100, 2000, 100, 1500});
        break;
    case VERTEX_N: rail = rail_track(20, LAYER_NC, 500, 2100, 900, 2100, 5); break;
    }
    pcb_editor_count_highest();
    RatsOptions o;
    o.all = false;
    o.voltage_only = true;
    const RatsResult r = pchk_run_rats_nest(o);
    EXPECT_EQ(r.networks, 1);
    EXPECT_EQ(r.links, k.links);
    std::vector<int32_t> found;
    for (int32_t t = pcb_first_element(b_.s); t > 0; t = pcb_next_element(b_.s, t))
        if (pcb_id_type(w(t, 0)) == PCB_TRACK && w(t, 27) == 1) found.push_back(t);
    ASSERT_EQ(found.size(), static_cast<size_t>(k.links));
    if (k.links) {
        const int32_t t = found[0];
        EXPECT_EQ(record_words(b_.s, t, 6, 15),
                  (std::vector<int32_t>{u_[7], rail, w(u_[7], 0), w(rail, 0), k.layer, 1, 1, k.index, 1, 5}));
        EXPECT_EQ(record_words(b_.s, t, 32, 35), (std::vector<int32_t>{500, 2800, k.x2, k.y2}));
        EXPECT_EQ(ws_text_field(b_.s, t, 20, 8), "5V");
        EXPECT_EQ(w(u_[7], 32), t);
        EXPECT_EQ(w(rail, 32 + 2 * k.index) < 0, k.mark);
    }
    EXPECT_TRUE(dialogue_has(k.links ? "   1 New connection." : "   0 New connections."));
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Rails, RatsRail, ::testing::ValuesIn(kRailCases),
                         [](const ::testing::TestParamInfo<RailCase>& info) { return std::to_string(info.index); });

// Connect -all with the netlist loaded: a pad is tied only to a plane of its own schematic net
// (supply spellings are one net); U2 (net A) lies in a GND plane and is refused, though no
// copper on it says so.
TEST_F(Rats, ConnectAllKeepsToTheSchematicNets) {
    start("", 419);
    auto square = [&](int32_t number, int32_t x, int32_t y, const char* label) {
        const int32_t g = b_.add({id(PCB_PLANE, number), 0, x - 100, y - 100, x + 100, y + 100, 0, 0, 0, 0, 1, 4},
                                 {x - 100, y - 100, x + 100, y - 100, x + 100, y + 100, x - 100, y + 100, x - 100, y - 100});
        ws_put_text(b_.s, g, 20, label, 8);
        return g;
    };
    const int32_t g_a = square(1, 1000, 1000, "A");     // over U1 (net A)
    square(2, 2000, 1000, "GND");                       // over U2 (net A)
    const int32_t g_vcc = square(3, 500, 2800, "VCC");  // over U8 (power pin P5V)
    EXPECT_EQ(pchk_connect_all_planes(), 2);
    EXPECT_EQ(record_words(b_.s, u_[0], 32, 33), (std::vector<int32_t>{g_a, 0}));
    EXPECT_EQ(w(u_[0], 25), 128);
    EXPECT_EQ(w(u_[1], 32), 0);
    EXPECT_EQ(w(u_[1], 25), 0);
    EXPECT_EQ(w(u_[7], 32), g_vcc);
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

// The signal on U6 and U7 is VCC: it and U8's P5V power pin are one network, "+5V", whose
// three pads are tied to the 5 V layer 1 (the CLK stub made blank first takes the name).
class RatsVcc : public Rats {
protected:
    const char* third_signal() const override { return "VCC"; }
};

TEST_F(RatsVcc, PowerPinsJoinTheSupplySignal) {
    start("", 320);
    ws_put_text(b_.s, tc_, 20, "", 8);
    RatsOptions o;
    o.allow_internal = true;
    const RatsResult r = pchk_run_rats_nest(o);
    EXPECT_EQ(r.networks, 3);
    EXPECT_EQ(r.internal, 3);
    EXPECT_EQ(r.aborted, 0);
    for (int i : {5, 6, 7}) EXPECT_EQ(w(u_[i], i == 5 ? 33 : 32), -11) << i;
    EXPECT_EQ(ws_text_field(b_.s, tc_, 20, 8), "+5V");
    EXPECT_TRUE(dialogue_has("   3 Internal supply connections."));
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

}  // namespace
