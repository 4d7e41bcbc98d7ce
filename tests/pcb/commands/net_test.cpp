// The commands that change what copper and texts carry: widths, fixing, the routing area,
// hatching, area erasing, sockets, FIND, the silk-screen -modify and Erase-1, Highlight, Auto
// erase, Rename and Assign voltage, run on the fixture board allkinds.pcb, each scenario followed
// by the board checker.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/mem.h"
#include "command_util.h"
#include "pcb/commands/perase.h"
#include "pcb/commands/pnet.h"
#include "pcb/commands/ptrack.h"
#include "pcb/editor/pview.h"

using namespace edtest;
using namespace cmdtest;

namespace {

// allkinds.pcb (tests/fixtures/pcb/make_fixtures.py) on its 4000 x 3000 board: L1 R12 (IC1's
// label text at (1000, 850)), L2 R13 (a copper text at (500, 2500)), P1 R14 (IC1: 4 pads, pad 1
// at (1000, 1000), pitch 100, rows 300 apart), V1 R16 at (1500, 1000), T1 R17 (width 14, label
// CLOCK_SIGNAL_A, from P1 pad 1 to V1), E1 R19, J1 R21 (U5) with members P2 R23 (its pad 1 at
// (2950, 2000)) and P3 R24 (pad 2 at (3050, 2000)), G1 R25 (plane on layer 7, labelled GND,
// hatched), F1 R27, an erased text R29.
constexpr int32_t kL1 = 12, kL2 = 13, kP1 = 14, kV1 = 16, kT1 = 17, kE1 = 19, kJ1 = 21, kP2 = 23, kG1 = 25, kF1 = 27;

class Net : public AllkindsTest {
protected:
    void TearDown() override {
        pcmd_clear_highlight();
        if (net_.libraries) dlib_free_netlist(net_);
        pcb_editor().netlist = nullptr;
        AllkindsTest::TearDown();
    }
    void put(int32_t r, int32_t word, int32_t value) {
        ws_seek(s_, r, word);
        ws_put_word(s_, value);
    }
    // Appends a copper track of one segment, free at both ends; its record.
    int32_t add_track(int32_t number, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                      const char* label = nullptr, int32_t layer = 0) {
        for (int k = 1; k <= WS_RECORD_WORDS; ++k) s_->record_buffer[k] = 0;
        s_->record_buffer[1] = id(PCB_TRACK, number);
        ws_buffer_word(s_, 2) = std::min(x1, x2);
        ws_buffer_word(s_, 3) = std::min(y1, y2);
        ws_buffer_word(s_, 4) = std::max(x1, x2);
        ws_buffer_word(s_, 5) = std::max(y1, y2);
        ws_buffer_word(s_, 10) = layer;
        ws_buffer_word(s_, 11) = 1;
        ws_buffer_word(s_, 16) = pcb_width_code(width);
        ws_buffer_word(s_, 17) = width;
        const int32_t pts[4] = {x1, y1, x2, y2};
        const int32_t r = pcb_store_element(s_, 64, PCB_STORE_AT_END, nullptr, pts, 4);
        if (label) ws_put_text(s_, r, 20, label, 8);
        pcb_editor_count_highest();
        return r;
    }
    // The design "nets": IC1 of type QUAD (pins named 1, 2 and 3; power pins P5V on pad 4, P0V
    // on pad 9, which IC1 does not have), placed as P1; signals CLK on pin 1, OUT on pin 2.
    void load_design() {
        LibMacEntry root;
        root.components = {test_component("IC1", "QUAD")};
        root.signals = {test_signal("CLK", {{1, 1, -1}}), test_signal("OUT", {{1, 1, 2}})};
        TestType quad = test_type("QUAD", {{-1, "1"}, {-2, "3"}, {2, "2"}});
        quad.pcb = {{"P5V", "4"}, {"P0V", "9"}, {"PINS", "4"}};
        write_test_library("nets", {test_root(root), quad});
        dlib_init(net_);
        net_.parameter_reader = dlib_read_pcb_parameters;
        net_.show = [](const char*) {};
        net_.report = [](const char*) {};
        ASSERT_EQ(dlib_load_design("nets", net_), DLIB_OK);
        EditorState& e = pcb_editor();
        e.netlist = &net_;
        e.netlist_loaded = true;
        DlibPart* ic1 = dlib_find_part("IC1", net_.parts);
        ASSERT_NE(ic1, nullptr);
        ic1->placed_record = kP1;
    }
    int markers() const {
        int n = 0;
        ring_for_each<PcbMarker>(pcb_editor().markers, [&](PcbMarker*) { ++n; });
        return n;
    }
    bool erased(int32_t r) const { return w(r, 0) == PCB_ERASED_ID; }
    std::vector<std::string> no_faults() const { return {}; }
    testutil::TempDir dir_{true};
    DesignNetlist net_;
};

// ---- Widths ---------------------------------------------------------------------------------------

TEST_F(Net, TrackWidthsAndTheirDrawingCodes) {
    start("", 307);
    const int32_t silk = add_track(5, 200, 200, 600, 200, 10, nullptr, LAYER_SC);
    // Worked by hand: 250 / 29 = 8.62 -> q = 9; 250 / 18 = 13.9 -> r = 14; 256 x 9 + 14 = 2318.
    const struct {
        int32_t record, width;
        int result;
        int32_t word16, word17;
    } table[] = {
        {kT1, 60, 1, 527, 60}, {kT1, 250, 1, 2318, 250}, {kT1, 14, 1, 7, 14},
        {kT1, 0, 0, 7, 14},    {kT1, 251, 0, 7, 14},     {silk, 20, 0, 5, 10},
    };
    for (const auto& k : table) {
        EXPECT_EQ(pcmd_set_track_width(k.record, k.width), k.result) << k.width;
        EXPECT_EQ(w(k.record, 16), k.word16) << k.width;
        EXPECT_EQ(w(k.record, 17), k.word17) << k.width;
    }
    // The box stays the box of the vertices.
    EXPECT_EQ(record_words(s_, kT1, 2, 5), (std::vector<int32_t>{1000, 1000, 1500, 1000}));
    EXPECT_EQ(board_faults(s_), no_faults());
}

TEST_F(Net, WidthOneAsksInTheDisplayUnitWithinTheLimits) {
    start(at(1250, 1000) + "type 0.3\ntype 0.06\n" + menu_pick(), 307);
    pcmd_width_one();
    EXPECT_TRUE(dialogue_has("Track width (in) = "));
    EXPECT_TRUE(dialogue_has("Sorry, must be between 0.001000 and 0.250000"));
    EXPECT_EQ(w(kT1, 17), 60);
    EXPECT_EQ(w(kT1, 16), 527);
    EXPECT_TRUE(s_->modified);
    EXPECT_EQ(board_faults(s_), no_faults());
}

TEST_F(Net, WidthGroupChangesTracksOfTheOldWidthWhollyInside) {
    const int32_t inside_other = add_track(5, 1100, 1100, 1400, 1100, 30);
    const int32_t across = add_track(6, 1100, 1050, 1900, 1050, 14);
    start(at(900, 900) + at(900, 1200) + at(900, 900) + at(1600, 1200) + "type 0.014\ntype 0.02\n" + menu_pick(), 308);
    pcmd_width_group();
    EXPECT_TRUE(dialogue_has("A bigger rectangle, please."));
    EXPECT_TRUE(dialogue_has("Old track width (in) = "));
    EXPECT_TRUE(dialogue_has("New Track width (in) = "));
    EXPECT_EQ(w(kT1, 17), 20);
    EXPECT_EQ(w(kT1, 16), 266);       // 20 / 29 = 0.69 -> q = 1; r = 20 / 2 = 10; 256 + 10
    EXPECT_EQ(w(inside_other, 17), 30);
    EXPECT_EQ(w(across, 17), 14);     // leaves the box
    EXPECT_EQ(board_faults(s_), no_faults());
}

// ---- Fixing ---------------------------------------------------------------------------------------

TEST_F(Net, FixGroupClearsTheMarksOfItsKindAndNeverAMembersPadLength) {
    const struct {
        PcmdFixKind kind;
        int32_t fixed;
        int32_t t1, v1, p1, j1;
    } cases[] = {
        {PCMD_FIX_ALL, 4, 0, 0, 0, 0},
        {PCMD_FIX_RATS_NEST, 3, 0, 2, 0, 0},     // a match clears the whole word
        {PCMD_FIX_AUTO_ROUTED, 2, 1, 0, 1, 0},
    };
    const double board[4] = {0, 0, 4000, 3000};
    start("", 306);
    for (const auto& k : cases) {
        put(kT1, 27, 1);
        put(kV1, 27, 2);
        put(kP1, 27, 1);
        put(kJ1, 27, 3);
        put(kP2, 27, 56);   // a member's pad length
        EXPECT_EQ(pcmd_fix_in_box(board, k.kind), k.fixed) << k.kind;
        EXPECT_EQ(w(kT1, 27), k.t1) << k.kind;
        EXPECT_EQ(w(kV1, 27), k.v1) << k.kind;
        EXPECT_EQ(w(kP1, 27), k.p1) << k.kind;
        EXPECT_EQ(w(kJ1, 27), k.j1) << k.kind;
        EXPECT_EQ(w(kP2, 27), 56) << k.kind;
        EXPECT_EQ(board_faults(s_), no_faults());
    }
    // A member whose pad length reads as a rats-nest mark (57: bit 0 set) does not bring its
    // auto-routed group (2) under N.
    for (int32_t r : {kT1, kV1, kP1}) put(r, 27, 0);
    put(kJ1, 27, 2);
    put(kP2, 27, 57);
    EXPECT_EQ(pcmd_fix_in_box(board, PCMD_FIX_RATS_NEST), 0);
    EXPECT_EQ(w(kJ1, 27), 2);
    EXPECT_EQ(w(kP2, 27), 57);
}

TEST_F(Net, FixGroupAsksTheKindAndFixOneTakesAMemberForItsGroup) {
    put(kT1, 27, 1);
    put(kV1, 27, 2);
    start(at(800, 800) + at(800, 800) + at(800, 800) + at(1700, 1200) + "type x\ntype n\n" + menu_pick(), 306);
    pcmd_fix_group();
    EXPECT_TRUE(dialogue_has("A bigger box, please"));
    EXPECT_TRUE(dialogue_has("A, N or R please."));
    EXPECT_EQ(w(kT1, 27), 0);
    EXPECT_EQ(w(kV1, 27), 2);

    put(kJ1, 27, 1);
    put(kP2, 27, 56);
    start(at(2950, 2000) + menu_pick(), 305);
    pcmd_fix_one();
    EXPECT_EQ(w(kJ1, 27), 0);
    EXPECT_EQ(w(kP2, 27), 56);
    EXPECT_EQ(board_faults(s_), no_faults());
}

// ---- The routing area, hatching, areas and sockets ------------------------------------------------

TEST_F(Net, RoutingAreaWholeBoardAndPart) {
    for (int k = 22; k <= 25; ++k) put(2, k, 0);
    start(at(3000, 2000) + at(1000, 500) + menu_pick(), 330);
    pcmd_routing_area();
    EXPECT_TRUE(dialogue_has("Currently the whole board is selected for routing."));
    // Picks land on whole pixels, some 4.6 mils apart on this board.
    const int32_t want[4] = {1000, 500, 3000, 2000};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(w(2, 22 + k), want[k], 5) << k;
    start("", 331);
    pcmd_routing_area();
    EXPECT_EQ(record_words(s_, 2, 22, 25), (std::vector<int32_t>{0, 0, 4000, 3000}));
    EXPECT_TRUE(dialogue_has(" The whole board will be connected"));
}

TEST_F(Net, HatchingOfOnePlaneAllAndNone) {
    start(at(2000, 100) + menu_pick(), 412);
    pcmd_show_hatch();
    EXPECT_EQ(w(kG1, 28), 0);
    EXPECT_EQ(pcmd_set_all_hatching(true), 1);
    EXPECT_EQ(w(kG1, 28), 1);
    // A plane on a layer not shown is left alone.
    pcb_editor().layer_active[LAYER_NC] = false;
    EXPECT_EQ(pcmd_set_all_hatching(false), 1);
    EXPECT_EQ(pcmd_set_all_hatching(true), 0);
    EXPECT_EQ(w(kG1, 28), 0);
}

TEST_F(Net, ClearTakesOnlyBlockingAreasAndPlaneEraseOnlyPlanes) {
    start(at(2000, 100) + menu_pick(), 338);
    pcmd_erase_area();
    EXPECT_TRUE(dialogue_has("You missed."));
    EXPECT_FALSE(erased(kG1));
    put(kG1, 13, 1);
    start(at(2000, 100) + menu_pick(), 402);
    pcmd_erase_area();
    EXPECT_FALSE(erased(kG1));
    start(at(2000, 100) + menu_pick(), 338);
    pcmd_erase_area();
    EXPECT_TRUE(erased(kG1));
    EXPECT_EQ(board_faults(s_), no_faults());
}

TEST_F(Net, SocketFlagTogglesOnPadComponentsOnly) {
    const int32_t before = w(kP1, 25);
    start(at(1000, 1000) + at(2950, 2000) + menu_pick(), 210);
    pcmd_toggle_socket();
    EXPECT_EQ(w(kP1, 25), before ^ 8);
    EXPECT_EQ(w(kP2, 25), 0);   // a member is passed over
    start(at(1000, 1000) + menu_pick(), 210);
    pcmd_toggle_socket();
    EXPECT_EQ(w(kP1, 25), before);
}

// ---- FIND -----------------------------------------------------------------------------------------

TEST_F(Net, FindAnswers) {
    using K = PcmdFindQuery;
    const struct {
        const char* text;
        K::Kind kind;
        const char* label;
        int32_t number, vector;
    } cases[] = {
        {"ic1", K::COMPONENT, "IC1", 0, 0},
        {"IC1 3", K::COMPONENT, "IC1", 3, 0},
        {"12 2", K::TRACK, "", 12, 2},
        {"12", K::MALFORMED, "", 0, 0},          // a track needs its vector
        {"12 0", K::MALFORMED, "", 0, 0},
        {"4096 1", K::MALFORMED, "", 0, 0},      // no such track number
        {"IC1 x", K::MALFORMED, "", 0, 0},
        {"IC1 2 3", K::MALFORMED, "", 0, 0},
        {"", K::MALFORMED, "", 0, 0},
    };
    for (const auto& k : cases) {
        const PcmdFindQuery q = pcmd_parse_find(k.text);
        EXPECT_EQ(q.kind, k.kind) << k.text;
        if (q.kind == K::MALFORMED) continue;
        EXPECT_EQ(q.label, k.label) << k.text;
        EXPECT_EQ(q.number, k.number) << k.text;
        EXPECT_EQ(q.vector, k.vector) << k.text;
    }
}

TEST_F(Net, FindLocatesPadsAndVectorsAndSaysWhatIsMissing) {
    start("", 1);
    const struct {
        const char* text;
        bool found;
        int32_t x, y;
        const char* message;
    } cases[] = {
        {"IC1 3", true, 1100, 1300, nullptr},   // second row, numbered back
        {"U5 2", true, 3050, 2000, nullptr},    // pad 2 of the group: its member P3
        {"IC1", true, 1000, 1000, nullptr},     // the component's origin
        {"17 1", false, 0, 0, "T17 not found."},
        {"IC1 5", false, 0, 0, "IC1 pin 5 not found."},
        {"IC9", false, 0, 0, "IC9 not found."},
        {"1 1", true, 1250, 1000, nullptr},     // the middle of T1's only segment
        {"1 2", false, 0, 0, "Only 1 vector in track 1"},
    };
    for (const auto& k : cases) {
        const PcmdFindResult f = pcmd_locate(pcmd_parse_find(k.text));
        EXPECT_EQ(f.found, k.found) << k.text;
        if (k.found) {
            EXPECT_EQ(f.x, k.x) << k.text;
            EXPECT_EQ(f.y, k.y) << k.text;
        } else {
            EXPECT_TRUE(dialogue_has(k.message)) << k.text;
        }
    }
    const int32_t bent = add_track(2, 200, 200, 600, 200, 14);
    put(bent, 11, 1);
    EXPECT_FALSE(pcmd_locate(pcmd_parse_find("2 3")).found);
    EXPECT_TRUE(dialogue_has("Only 1 vector in track 2"));
}

TEST_F(Net, FindCentresTheWindowOnTheFoundPad) {
    start("type 1 x\ntype IC1 3\nkey ENTER\n", 1);
    pcb_editor().view.window[0] = 0;
    pui_set_drawing_window(PUI_WINDOW_KEEP, 0, 0, 1000, 1000, nullptr);
    pcmd_find();
    EXPECT_TRUE(dialogue_has("<comp. label> ( <pin number>) or"));
    // The second line of the hint names the track form in double quotes.
    EXPECT_TRUE(dialogue_has("\"<track number> <vector>\""));
    const double* w = pcb_editor().view.window;
    EXPECT_DOUBLE_EQ((w[0] + w[2]) / 2, 1100.0);
    EXPECT_DOUBLE_EQ((w[1] + w[3]) / 2, 1300.0);
    EXPECT_DOUBLE_EQ(pcb_editor().last_point[0], 1100.0);
    EXPECT_DOUBLE_EQ(pcb_editor().last_point[1], 1300.0);
}

// ---- Silk-screen items ----------------------------------------------------------------------------

TEST_F(Net, ModifyReplacesTheStringLengthAndBox) {
    start(at(600, 2550) + "type AB\n" + menu_pick(), 902);
    pcmd_modify_text();
    EXPECT_EQ(ws_text_field(s_, kL2, 28, 8), "AB");
    EXPECT_EQ(w(kL2, 9), 2);
    // (2 - 0.333) x 117 = 195.0 long, 117 high, from (500, 2500).
    EXPECT_EQ(record_words(s_, kL2, 2, 5), (std::vector<int32_t>{500, 2500, 695, 2617}));
    EXPECT_EQ(board_faults(s_), no_faults());
}

TEST_F(Net, EraseOneTakesALabelTextAndItsComponentLetsGo) {
    start(at(1100, 900) + "key Y\n" + menu_pick(), 908);
    pcmd_erase_silk_item();
    EXPECT_TRUE(erased(kL1));
    EXPECT_EQ(w(kP1, 24), 0);
    EXPECT_EQ(board_faults(s_), no_faults());
}

TEST_F(Net, EraseOneTakesSilkLinesNotCopper) {
    const int32_t silk = add_track(5, 200, 200, 600, 200, 10, nullptr, LAYER_SC);
    start(at(1250, 1000) + at(400, 200) + "key Y\n" + menu_pick(), 908);
    pcmd_erase_silk_item();
    EXPECT_FALSE(erased(kT1));
    EXPECT_TRUE(erased(silk));
    EXPECT_EQ(board_faults(s_), no_faults());
}

// ---- Highlight and Auto erase ---------------------------------------------------------------------

TEST_F(Net, NetPadsOfSignalsAndPowerPins) {
    load_design();
    EXPECT_EQ(pcmd_net_pads("CLK"), (std::vector<PcmdPadRef>{{kP1, 1}}));
    EXPECT_EQ(pcmd_net_pads("OUT"), (std::vector<PcmdPadRef>{{kP1, 2}}));
    EXPECT_EQ(pcmd_net_pads("5V"), (std::vector<PcmdPadRef>{{kP1, 4}}));
    EXPECT_EQ(pcmd_net_pads("0V"), std::vector<PcmdPadRef>{});   // pad 9 is beyond IC1's pads
    EXPECT_EQ(pcmd_net_pads("NONE"), std::vector<PcmdPadRef>{});
    EXPECT_EQ(pcmd_label_in_schematic("CLK"), 1);
    EXPECT_EQ(pcmd_label_in_schematic("0V"), 1);
    EXPECT_EQ(pcmd_label_in_schematic("CLOCK_SIGNAL_A"), 0);
}

TEST_F(Net, HighlightMarksTheCopperAndTracesThePads) {
    load_design();
    const int32_t t2 = add_track(2, 200, 200, 600, 200, 14, "CLK");
    start("key h\ntype clk\n" + menu_pick(), 329);
    pcmd_highlight_net();
    EXPECT_TRUE(dialogue_has("Network label: CLK"));
    EXPECT_EQ(markers(), 1);
    EXPECT_EQ(pcmd_traced_label(), "CLK");
    EXPECT_EQ(pcb_pad_in_traced_net(kP1, 1), 1);
    EXPECT_EQ(pcb_pad_in_traced_net(kP1, 2), 0);
    EXPECT_EQ(pcmd_highlight_label("CLOCK_SIGNAL_A"), 1);   // the previous highlight goes
    EXPECT_EQ(markers(), 1);
    EXPECT_EQ(pcb_pad_in_traced_net(kP1, 1), 0);
    pcmd_clear_highlight();
    EXPECT_EQ(markers(), 0);
    EXPECT_EQ(pcb_pad_in_traced_net(kP1, 1), 0);
    (void)t2;
}

TEST_F(Net, SuppliesAreHighlightedUnderEverySpellingFromAPowerPin) {
    load_design();
    const int32_t plus = add_track(2, 200, 200, 600, 200, 14, "+5V");
    const int32_t vcc = add_track(3, 200, 400, 600, 400, 14, "VCC");
    add_track(4, 200, 600, 600, 600, 14, "12V");
    // A pick on IC1's pad 4, which its type's power pin P5V puts on the 5 V supply.
    start(at(1000, 1300) + menu_pick(), 329);
    pcmd_highlight_net();
    EXPECT_TRUE(dialogue_has("Network label: 5V"));
    EXPECT_EQ(markers(), 2);
    EXPECT_EQ(pcb_pad_in_traced_net(kP1, 4), 1);
    bool marked[2] = {false, false};
    ring_for_each<PcbMarker>(pcb_editor().markers, [&](PcbMarker* m) {
        marked[0] = marked[0] || m->record == plus;
        marked[1] = marked[1] || m->record == vcc;
    });
    EXPECT_TRUE(marked[0] && marked[1]);
    EXPECT_EQ(pcmd_net_pads("VCC"), (std::vector<PcmdPadRef>{{kP1, 4}}));
    // Auto erase takes every spelling of a supply the schematic has for one of its nets.
    EXPECT_EQ(pcmd_label_in_schematic("P5V"), 1);
    EXPECT_EQ(pcmd_label_in_schematic("12V"), 0);
    // Rename by a typed old label takes both spellings.
    start(over(2000, 2500) + "key k\ntype vcc\ntype power\n" + menu_pick(), 319);
    pcmd_rename_net();
    EXPECT_EQ(ws_text_field(s_, plus, 20, 8), "POWER");
    EXPECT_EQ(ws_text_field(s_, vcc, 20, 8), "POWER");
    EXPECT_EQ(board_faults(s_), no_faults());
}

// The installation's 74LS types name their supply pins: the demo design's U1 (74LS00) and U2
// (74LS04) on DIL14 take 5 V on pad 14 and 0 V on pad 7, so Highlight of either supply, under
// any of its spellings, traces those pads though no signal of the design names them.
TEST_F(Net, HighlightOfASupplyTracesTheCaestdPowerPins) {
    const std::filesystem::path demo = std::filesystem::path(testutil::fixtures_dir()) / "designs";
    for (const char* ext : {".lib", ".pin", ".par", ".sym", ".mac", ".sch", ".pcs"})
        std::filesystem::copy_file(demo / (std::string("demo") + ext), std::string("demo") + ext);
    dlib_init(net_);
    net_.parameter_reader = dlib_read_pcb_parameters;
    net_.show = [](const char*) {};
    net_.report = [](const char*) {};
    ASSERT_EQ(dlib_load_design("demo", net_), DLIB_OK);
    EditorState& e = pcb_editor();
    e.netlist = &net_;
    e.netlist_loaded = true;
    // Two 14-pad components made from IC1's words, free pads, for U1 and U2.
    int32_t placed[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        ws_read_record(s_, kP1);
        s_->record_buffer[1] = id(PCB_COMPONENT, 5 + k);
        ws_buffer_word(s_, 11) = 14;
        placed[k] = pcb_store_element(s_, 32 + 14 * 4, PCB_STORE_AT_END, nullptr, nullptr, 0);
        ASSERT_NE(placed[k], 0);
    }
    pcb_editor_count_highest();
    dlib_find_part("U1", net_.parts)->placed_record = placed[0];
    dlib_find_part("U2", net_.parts)->placed_record = placed[1];

    const std::vector<PcmdPadRef> supply = {{placed[0], 14}, {placed[1], 14}};
    const std::vector<PcmdPadRef> ground = {{placed[0], 7}, {placed[1], 7}};
    for (const char* name : {"VCC", "5V", "+5V", "P5V"}) EXPECT_EQ(pcmd_net_pads(name), supply) << name;
    for (const char* name : {"GND", "0V", "P0V"}) EXPECT_EQ(pcmd_net_pads(name), ground) << name;

    start("key h\ntype vcc\n" + menu_pick(), 329);
    pcmd_highlight_net();
    EXPECT_TRUE(dialogue_has("Network label: VCC"));
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(pcb_pad_in_traced_net(placed[k], 14), 1) << k;
        EXPECT_EQ(pcb_pad_in_traced_net(placed[k], 7), 0) << k;
        EXPECT_EQ(pcb_pad_in_traced_net(placed[k], 1), 0) << k;
    }
    EXPECT_EQ(pcmd_label_in_schematic("GND"), 1);

    // The net of a pad names the supply of a power pin no signal reaches (a track begun there
    // takes it as its label), and nothing for a pad that is neither.
    std::string label;
    EXPECT_EQ(pcmd_schematic_net_of_pad(placed[0], 14, &label), 1);
    EXPECT_EQ(label, "5V");
    EXPECT_EQ(pcmd_schematic_net_of_pad(placed[1], 7, &label), 1);
    EXPECT_EQ(label, "0V");
    EXPECT_EQ(pcmd_schematic_net_of_pad(placed[0], 13, &label), 0);
    EXPECT_EQ(label, "");
}

TEST_F(Net, AutoEraseNeedsANetlist) {
    start("", 341);
    pcmd_auto_erase_tracks();
    EXPECT_TRUE(dialogue_has("Can't do it, no schematic net list"));
}

TEST_F(Net, AutoEraseUnlinksTheTrackAsTheEraseCommandsDo) {
    load_design();
    const int32_t good = add_track(2, 200, 200, 600, 200, 14, "CLK");
    start(at(400, 200) + at(1250, 1000) + menu_pick(), 341);
    pcmd_auto_erase_tracks();
    EXPECT_TRUE(dialogue_has("Only highlighted tracks, please"));
    EXPECT_FALSE(erased(good));
    EXPECT_TRUE(erased(kT1));
    EXPECT_EQ(w(kP1, 32), 0);   // P1's pad 1 lets T1 go
    EXPECT_TRUE(erased(kV1));   // the via had no other track
    EXPECT_EQ(markers(), 0);
    EXPECT_EQ(board_faults(s_), no_faults());
}

TEST_F(Net, AutoEraseWithNothingToErase) {
    load_design();
    ws_put_text(s_, kT1, 20, "OUT", 8);
    start("", 341);
    pcmd_auto_erase_tracks();
    EXPECT_TRUE(dialogue_has("No connections to erase."));
}

// ---- Rename ---------------------------------------------------------------------------------------

TEST_F(Net, RenameEveryCopperOfTheLabelOrTheSingleTrack) {
    const int32_t t2 = add_track(2, 200, 200, 600, 200, 14, "CLOCK_SIGNAL_A");
    const int32_t t3 = add_track(3, 200, 400, 600, 400, 14, "GND");
    start(at(1250, 1000) + "type clk\n" + menu_pick(), 319);
    pcmd_rename_net();
    EXPECT_TRUE(dialogue_has("Old identity = CLOCK_SIGNAL_A"));
    EXPECT_EQ(ws_text_field(s_, kT1, 20, 8), "CLK");
    EXPECT_EQ(ws_text_field(s_, t2, 20, 8), "CLK");

    // -1: only the picked track; an existing label asks, NO asks again.
    start(at(400, 200) + "type gnd\nkey N\ntype gnd\nkey Y\n" + menu_pick(), 321);
    pcmd_rename_net();
    EXPECT_EQ(ws_text_field(s_, t2, 20, 8), "GND");
    EXPECT_EQ(ws_text_field(s_, kT1, 20, 8), "CLK");
    EXPECT_EQ(ws_text_field(s_, t3, 20, 8), "GND");

    // A typed old label: the tracks and the plane of GND.
    start(over(2000, 2500) + "key k\ntype nowhere\n" + over(2000, 2500) + "key k\ntype gnd\ntype ground\n" +
              menu_pick(),
          319);
    pcmd_rename_net();
    EXPECT_TRUE(dialogue_has("NOWHERE not found.", 20));
    EXPECT_EQ(ws_text_field(s_, t2, 20, 8), "GROUND");
    EXPECT_EQ(ws_text_field(s_, t3, 20, 8), "GROUND");
    EXPECT_EQ(ws_text_field(s_, kG1, 20, 8), "GROUND");
    EXPECT_EQ(ws_text_field(s_, kT1, 20, 8), "CLK");
    EXPECT_EQ(board_faults(s_), no_faults());
}

// ---- Assign voltage -------------------------------------------------------------------------------

TEST_F(Net, VoltageAnswers) {
    const struct {
        const char* text;
        PcmdVoltageAnswer answer;
        int32_t volts;
    } cases[] = {
        {"5", PCMD_VOLTAGE_SET, 5},          {"-12", PCMD_VOLTAGE_SET, -12},
        {"n", PCMD_VOLTAGE_NONE, 0},         {"N", PCMD_VOLTAGE_NONE, 0},
        {"x", PCMD_VOLTAGE_ILLEGAL, 0},      {"5x", PCMD_VOLTAGE_ILLEGAL, 0},
        {"5 V", PCMD_VOLTAGE_ILLEGAL, 0},    {"NO", PCMD_VOLTAGE_ILLEGAL, 0},
        {"32767", PCMD_VOLTAGE_SET, 32767},  {"32768", PCMD_VOLTAGE_ILLEGAL, 0},
        {"-32766", PCMD_VOLTAGE_SET, -32766}, {"-32767", PCMD_VOLTAGE_ILLEGAL, 0},
        {"70000", PCMD_VOLTAGE_ILLEGAL, 0},  {"", PCMD_VOLTAGE_EMPTY, 0},
    };
    for (const auto& k : cases) {
        int32_t v = 0;
        EXPECT_EQ(pcmd_parse_voltage(k.text, &v), k.answer) << k.text;
        if (k.answer == PCMD_VOLTAGE_SET) {
            EXPECT_EQ(v, k.volts) << k.text;
        }
    }
}

TEST_F(Net, AssignVoltageToATrackAndToAPlaneWithItsHole) {
    start(at(1250, 1000) + "type x\ntype 5\n" + at(1250, 1000) + "type n\n" + menu_pick(), 315);
    put(kT1, 14, 0);
    // After the first answer the voltage is 5; the second clears it.
    pcmd_assign_voltage();
    EXPECT_TRUE(dialogue_has("Illegal value.", 20));
    EXPECT_EQ(w(kT1, 14), 0);
    EXPECT_EQ(w(kT1, 15), 0);

    start(at(1250, 1000) + "type 12\n" + menu_pick(), 315);
    pcmd_assign_voltage();
    EXPECT_EQ(w(kT1, 14), 1);
    EXPECT_EQ(w(kT1, 15), 12);

    // A hole in G1 is picked for its plane, which passes the voltage on to it.
    for (int k = 1; k <= WS_RECORD_WORDS; ++k) s_->record_buffer[k] = 0;
    s_->record_buffer[1] = id(PCB_PLANE, 2);
    for (int k = 2; k <= 5; ++k) ws_buffer_word(s_, k) = k < 4 ? 1000 : 1200;
    ws_buffer_word(s_, 10) = 7;
    ws_buffer_word(s_, 11) = 4;
    ws_buffer_word(s_, 24) = kG1;
    const int32_t outline[10] = {1000, 1000, 1200, 1000, 1200, 1200, 1000, 1200, 1000, 1000};
    const int32_t hole = pcb_store_element(s_, 42, PCB_STORE_AT_END, nullptr, outline, 10);
    put(kG1, 26, hole);
    EXPECT_EQ(pcmd_set_voltage(hole, PCMD_VOLTAGE_SET, 24), 1);
    EXPECT_EQ(record_words(s_, kG1, 14, 15), (std::vector<int32_t>{1, 24}));
    EXPECT_EQ(record_words(s_, hole, 14, 15), (std::vector<int32_t>{1, 24}));
    start(at(2000, 100) + "type -5\n" + menu_pick(), 409);
    pcmd_assign_voltage();
    EXPECT_EQ(record_words(s_, kG1, 14, 15), (std::vector<int32_t>{1, -5}));
    EXPECT_EQ(record_words(s_, hole, 14, 15), (std::vector<int32_t>{1, -5}));
    EXPECT_EQ(board_faults(s_), no_faults());
}

}  // namespace
