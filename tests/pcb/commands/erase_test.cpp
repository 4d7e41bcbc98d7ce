// Erasing: components with their label texts, edge-connector partners and the tracks that end
// on them; pad groups with their members; tracks, planes and holes with every reference to
// them; the swap-layer mode; and the erase commands run from scripts. The board checker runs
// after every scenario.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/mem.h"
#include "command_util.h"
#include "pcb/board/pads.h"
#include "pcb/commands/perase.h"
#include "pcb/editor/pstore.h"

using namespace edtest;
using namespace cmdtest;

namespace {

class Erase : public AllkindsTest {
protected:
    void TearDown() override {
        if (net_.parts) {
            // The parts ring is the test's own (a loaded netlist's belongs to its level).
            ring_for_each<DlibPart>(net_.parts, [](DlibPart* p) {
                ring_unlink(p);
                mem_delete(p);
            });
            mem_dispose(net_.parts);
            net_.parts = nullptr;
            dlib_free_netlist(net_);
        }
        pcb_editor().netlist = nullptr;
        AllkindsTest::TearDown();
    }
    bool erased(int32_t r) { return w(r, 0) == PCB_ERASED_ID; }
    // A netlist with one part placed as the element at record.
    DlibPart* part_placed_at(int32_t record, const char* label) {
        dlib_init(net_);
        net_.parts = ring_new();
        DlibPart* p = mem_new<DlibPart>();
        p->label = label;
        p->placed_record = record;
        ring_insert_before(p, net_.parts);
        pcb_editor().netlist = &net_;
        return p;
    }
    DesignNetlist net_;
};

// allkinds.pcb (tests/fixtures/pcb/make_fixtures.py): L1 R12 (IC1's label), L2 R13, P1 R14 (pad 1
// tied to T1), V1 R16, T1 R17 (P1 pad 1 to V1), E1 R19, J1 R21 with members P2 R23 and P3 R24,
// G1 R25, F1 R27, an erased text R29.
TEST_F(Erase, ComponentTakesItsLabelAndLeavesItsTrackFloating) {
    start("", 205);
    DlibPart* p = part_placed_at(14, "IC1");
    EXPECT_EQ(pcmd_erase_component(14, 0, 1), 1);
    EXPECT_TRUE(erased(14));
    EXPECT_TRUE(erased(12));   // the label text went with it
    EXPECT_FALSE(erased(13));
    // T1's start floats where it lay: record 0, the identity negated; its pad index stays.
    EXPECT_EQ(w(17, 6), 0);
    EXPECT_EQ(w(17, 8), -(2 * 4096 + 1));
    EXPECT_EQ(w(17, 12), 1);
    EXPECT_EQ(w(17, 7), 16);   // the end on the via is untouched
    EXPECT_EQ(w(16, 28), 17);
    EXPECT_EQ(p->placed_record, 0);
    EXPECT_TRUE(s_->modified);
    // P1 was not the highest P (P3 is): the highest number stays.
    EXPECT_EQ(pcb_editor().highest[PCB_COMPONENT], 3);
    EXPECT_EQ(board_faults(s_), std::vector<std::string>{});
}

TEST_F(Erase, MemberPickedDirectlyIsRefused) {
    start("", 205);
    EXPECT_EQ(pcmd_erase_component(23, 0, 1), 0);
    EXPECT_FALSE(erased(23));
    EXPECT_TRUE(dialogue_has("Pad Layout not found."));
    EXPECT_EQ(pcmd_erase_component(21, 0, 1), 0);   // a pad group is no pad-like element
    EXPECT_FALSE(erased(21));
}

TEST_F(Erase, PadGroupWithEveryMember) {
    start("", 205);
    EXPECT_EQ(pcmd_erase_pad_group(21, 0), 1);
    EXPECT_TRUE(erased(21));
    EXPECT_TRUE(erased(23));
    EXPECT_TRUE(erased(24));
    EXPECT_FALSE(erased(25));
    // P3 was the highest P: P1 is now; J1 was the only J.
    EXPECT_EQ(pcb_editor().highest[PCB_COMPONENT], 1);
    EXPECT_EQ(pcb_editor().highest[PCB_PAD_GROUP], 0);
    EXPECT_EQ(board_faults(s_), std::vector<std::string>{});
}

TEST_F(Erase, TrackLetsGoOfItsPads) {
    start("", 332);
    EXPECT_EQ(pcmd_erase_line_element(17, 0, PCMD_LINE_ERASE), 1);
    EXPECT_TRUE(erased(17));
    EXPECT_EQ(w(14, 32), 0);   // P1 pad 1
    EXPECT_EQ(w(16, 28), 0);   // V1
    EXPECT_FALSE(erased(16));  // erasing a line element keeps the via
    EXPECT_EQ(board_faults(s_), std::vector<std::string>{});
}

TEST_F(Erase, UnlinkingAnErasedTrack) {
    start("", 332);
    // A via that names no other track goes with the track.
    EXPECT_EQ(pcmd_unlink_erased_track(16, 17), 1);
    EXPECT_TRUE(erased(16));
    // At a component every connection word naming the track.
    ws_seek(s_, 14, 33);
    ws_put_word(s_, 17);
    EXPECT_EQ(pcmd_unlink_erased_track(14, 17), 0);
    EXPECT_EQ(w(14, 32), 0);
    EXPECT_EQ(w(14, 33), 0);
    EXPECT_FALSE(erased(14));
}

TEST_F(Erase, UnlinkingAtAMemberUsesItsOwnFourWords) {
    start("", 332);
    // P2 (R23) is a single-pad member: words 28-31 only; P3's record follows and must not be
    // touched though its word 0..3 hold values a 32-word scan would take for connections.
    ws_seek(s_, 23, 30);
    ws_put_word(s_, 17);
    const int32_t p3 = w(24, 0);
    ws_seek(s_, 24, 0);
    ws_put_word(s_, 17);   // as if word 32 of P2 named the track
    EXPECT_EQ(pcmd_unlink_erased_track(23, 17), 0);
    EXPECT_EQ(w(23, 30), 0);
    EXPECT_EQ(w(24, 0), 17);
    ws_seek(s_, 24, 0);
    ws_put_word(s_, p3);
}

TEST_F(Erase, UnlinkingAtATrackClearsTheTiedEnd) {
    start("", 332);
    // T2 (new) starts on T1 at vertex 1.
    const int32_t t2 = 30;
    for (int k = 1; k <= WS_RECORD_WORDS; ++k) s_->record_buffer[k] = 0;
    s_->record_buffer[1] = id(PCB_TRACK, 2);
    ws_buffer_word(s_, 6) = 17;
    ws_buffer_word(s_, 8) = id(PCB_TRACK, 1);
    ws_buffer_word(s_, 11) = 1;
    ws_buffer_word(s_, 12) = 1;
    ws_buffer_word(s_, 18) = 2;
    const int32_t pts[4] = {1200, 1000, 1200, 1500};
    ASSERT_EQ(pcb_store_element(s_, 64, PCB_STORE_AT_END, nullptr, pts, 4), t2);
    EXPECT_EQ(pcmd_unlink_erased_track(t2, 17), 0);
    for (int word : {6, 8, 12, 18}) EXPECT_EQ(w(t2, word), 0) << word;
}

TEST_F(Erase, PlaneWithItsHolesAndEverythingNamingIt) {
    Board b(4000, 3000);
    use(b.s);
    start("", 402);
    // G1 (R12) with holes G2 (R14) and G3 (R16) chained through word 26; a one-pad component P1
    // (R18) tied to G1 in its first connection word; a track T1 (R20) ending on G1.
    const int32_t g1 = b.add({id(PCB_PLANE, 1), 0, 0, 0, 1000, 1000, 0, 0, 0, 0, 7, 4}, {0, 0, 1000, 0, 1000, 1000, 0, 0, 0, 0});
    const int32_t g2 = b.add({id(PCB_PLANE, 2), 0, 100, 100, 200, 200, 0, 0, 0, 0, 7, 3}, {100, 100, 200, 100, 200, 200, 100, 100});
    const int32_t g3 = b.add({id(PCB_PLANE, 3), 0, 300, 300, 400, 400, 0, 0, 0, 0, 7, 3}, {300, 300, 400, 300, 400, 400, 300, 300});
    b.put(g1, 26, {g2});
    b.put(g2, 24, {g1, 0, g3});
    b.put(g3, 24, {g1});
    const int32_t p1 = b.add({id(PCB_COMPONENT, 1), 0, 472, 472, 528, 528, 0, 0, 0, 28, 39, 1, 500, 500}, std::vector<int32_t>(32, 0));
    b.put(p1, 32, {g1});
    const int32_t t1 = b.add({id(PCB_TRACK, 1), 0, 500, 500, 1500, 500, 0, g1, 0, id(PCB_PLANE, 1), 7, 1}, {1500, 500, 500, 500});
    ASSERT_EQ(board_faults(b.s), std::vector<std::string>{});
    // A hole alone leaves the chain: G1 then names G3.
    EXPECT_EQ(pcmd_erase_line_element(g2, 0, PCMD_LINE_ERASE), 1);
    EXPECT_EQ(ws_peek(b.s, g1, 26), g3);
    // The plane takes its last hole; the pad's tie and the track's end let go.
    EXPECT_EQ(pcmd_erase_line_element(g1, 0, PCMD_LINE_ERASE), 1);
    EXPECT_EQ(ws_peek(b.s, g3, 0), PCB_ERASED_ID);
    EXPECT_EQ(ws_peek(b.s, p1, 32), 0);
    EXPECT_EQ(ws_peek(b.s, t1, 7), 0);
    EXPECT_EQ(ws_peek(b.s, t1, 9), -id(PCB_PLANE, 1));
    EXPECT_EQ(board_faults(b.s), std::vector<std::string>{});
    pcb_editor().work_store = nullptr;
}

TEST_F(Erase, HoleChainThatLoopsAmongErasedHolesEnds) {
    // A damaged board: G1's holes G2 and G3 name each other in word 26. Erasing both holes by
    // a box that leaves G1 must end, and G1 then names no erased hole.
    Board b(4000, 3000);
    use(b.s);
    start("", 216);
    const int32_t g1 = b.add({id(PCB_PLANE, 1), 0, 0, 0, 1000, 1000, 0, 0, 0, 0, 7, 4}, {0, 0, 1000, 0, 1000, 1000, 0, 0, 0, 0});
    const int32_t g2 = b.add({id(PCB_PLANE, 2), 0, 100, 100, 200, 200, 0, 0, 0, 0, 7, 3}, {100, 100, 200, 100, 200, 200, 100, 100});
    const int32_t g3 = b.add({id(PCB_PLANE, 3), 0, 300, 300, 400, 400, 0, 0, 0, 0, 7, 3}, {300, 300, 400, 300, 400, 400, 300, 300});
    b.put(g1, 26, {g2});
    b.put(g2, 24, {g1, 0, g3});
    b.put(g3, 24, {g1, 0, g2});
    const double box[4] = {50, 50, 450, 450};
    EXPECT_EQ(pcmd_erase_in_box(box), 2);
    EXPECT_EQ(ws_peek(b.s, g2, 0), PCB_ERASED_ID);
    EXPECT_EQ(ws_peek(b.s, g3, 0), PCB_ERASED_ID);
    EXPECT_EQ(ws_peek(b.s, g1, 26), 0);
    pcb_editor().work_store = nullptr;
}

TEST_F(Erase, DoubleSidedEdgeConnectorGoesWithItsPartner) {
    Board b(4000, 3000);
    use(b.s);
    start("", 205);
    // E1 and E2: type 0, at (1000, 0) on the bottom edge, component side and the other side; E3
    // has the same point but is of type 1 (one element for both sides): no partner.
    const std::vector<int32_t> e = {0, 0, 970, 0, 1330, 275, 0, 0, 0, 100, 0, 4, 1000, 0, 931, 0, 1369, 314};
    auto edge = [&](int32_t number, int32_t word10) {
        std::vector<int32_t> words = e;
        words[0] = id(PCB_EDGE, number);
        words[10] = word10;
        return b.add(words, std::vector<int32_t>(16, 0));
    };
    const int32_t e1 = edge(1, 0);
    const int32_t e3 = edge(3, 2);
    const int32_t e2 = edge(2, 1);
    EXPECT_EQ(pcmd_edge_partner(e1), e2);   // not the next element: found by the search
    EXPECT_EQ(pcmd_edge_partner(e2), e1);
    EXPECT_EQ(pcmd_edge_partner(e3), 0);
    EXPECT_EQ(pcmd_erase_component(e2, 0, 1), 1);
    EXPECT_EQ(ws_peek(b.s, e1, 0), PCB_ERASED_ID);
    EXPECT_EQ(ws_peek(b.s, e3, 0), id(PCB_EDGE, 3));
    pcb_editor().work_store = nullptr;
}

TEST_F(Erase, DetachingAndReleasingTrackEnds) {
    start("", 205);
    pcmd_release_track_end(17, 0);
    EXPECT_EQ(w(14, 32), 0);
    pcmd_release_track_end(17, 1);
    EXPECT_EQ(w(16, 28), 0);
    pcmd_detach_tracks(16, id(PCB_VIA, 1));
    EXPECT_EQ(w(17, 7), 0);
    EXPECT_EQ(w(17, 9), -id(PCB_VIA, 1));
    EXPECT_EQ(w(17, 6), 14);
}

// A track with both ends on one via: releasing one end frees the word of that end only; the
// word the other end holds stays, also when the released end's slot is stale. With the other
// end elsewhere, every word naming the track is freed, as before.
class ReleaseEnd : public EmptyBoardTest {};

TEST_F(ReleaseEnd, FreesOnlyTheWordOfTheEndReleased) {
    const struct {
        const char* name;
        bool both_on_via;
        int32_t slot[2];             // words 18, 19 of the track
        std::vector<int32_t> words;  // via words 28-31 before, 1 standing for the track
        int end;
        std::vector<int32_t> after;
    } cases[] = {
        {"start of two", true, {0, 1}, {1, 1, 0, 0}, 0, {0, 1, 0, 0}},
        {"end of two", true, {0, 1}, {1, 1, 0, 0}, 1, {1, 0, 0, 0}},
        {"stale slot of the end", true, {0, 3}, {1, 0, 1, 0}, 1, {1, 0, 0, 0}},
        {"stale slot of the start", true, {2, 1}, {1, 1, 0, 0}, 0, {0, 1, 0, 0}},
        {"other end free", false, {0, 0}, {1, 1, 0, 0}, 0, {0, 0, 0, 0}},
    };
    int32_t number = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t y = 300 * number;
        const int32_t via = b_.add({id(PCB_VIA, number), 0, 972, y - 28, 1028, y + 28, 0, 0, 0, 0, 0, 1, 1000, y, 972,
                                    y - 28, 1028, y + 28});
        const int32_t t = b_.add({id(PCB_TRACK, number), 0, 1000, y, 1500, y + 100, via, c.both_on_via ? via : 0,
                                  id(PCB_VIA, number), c.both_on_via ? id(PCB_VIA, number) : 0, 0, 2, 1,
                                  c.both_on_via ? 1 : 0, 0, 0, 7, 14, c.slot[0], c.slot[1]},
                                 {1000, y, 1500, y + 100, 1000, y});
        ++number;
        for (int k = 0; k < 4; ++k) b_.put(via, 28 + k, {c.words[k] ? t : 0});
        pcmd_release_track_end(t, c.end);
        std::vector<int32_t> got;
        for (int k = 0; k < 4; ++k) got.push_back(w(via, 28 + k) == t ? 1 : w(via, 28 + k));
        EXPECT_EQ(got, c.after);
    }
}

TEST_F(Erase, SwapLayerMode) {
    const struct {
        int32_t record;
        const char* answers;
        int result;
        int32_t layer;
        const char* message;
    } cases[] = {
        {17, "type SC\n", 1, 8, ""},
        {17, "type sn\n", 1, 9, ""},
        {17, "type 3\n", 1, 3, ""},
        {17, "type c\n", 1, 0, ""},
        // Layer 7 is a voltage layer of allkinds.
        {17, "type N\ntype 2\n", 1, 2, "Sorry, that is a voltage layer."},
        {17, "type X\ntype S\ntype 1\n", 1, 1, "Illegal value."},
        {17, "type q\n", 0, 0, ""},
        {17, "key ENTER\n", 0, 0, ""},
        // A plane never goes to the silk screen.
        {25, "type SC\ntype 4\n", 1, 4, "Illegal value."},
    };
    for (const auto& k : cases) {
        ws_seek(s_, k.record, 10);
        ws_put_word(s_, k.record == 25 ? 7 : 0);
        start(k.answers, 311);
        pcb_editor().quit = false;
        EXPECT_EQ(pcmd_erase_line_element(k.record, 0, PCMD_LINE_SWAP_LAYER), k.result) << k.answers;
        EXPECT_EQ(w(k.record, 10), k.result ? k.layer : (k.record == 25 ? 7 : 0)) << k.answers;
        EXPECT_TRUE(dialogue_has("Layer to swap to (SC, SN, C, N or Layer no.) = ")) << k.answers;
        if (k.message[0]) {
            EXPECT_TRUE(dialogue_has(k.message)) << k.answers;
        }
        EXPECT_FALSE(erased(k.record));
    }
}

// ---- The commands, from scripts --------------------------------------------------------------

TEST_F(Erase, OneComponentByPickWithTheQuestion) {
    // A pick on P1's pad 1 at (1000, 1000): NO keeps it, the next pick and YES erase it; a pick on
    // a member of J1 (2950, 2000) erases the whole group after YES.
    start(at(1000, 1000) + "key N\n" + at(1000, 1000) + "key Y\n" + at(2950, 2000) + "key Y\n" + at(10, 10) +
              menu_pick(),
          205);
    pcmd_erase_one_component();
    EXPECT_TRUE(erased(14));
    EXPECT_TRUE(erased(12));
    EXPECT_TRUE(erased(21));
    EXPECT_TRUE(erased(23));
    EXPECT_TRUE(dialogue_has("You missed."));
    EXPECT_TRUE(menu_state().input_pending);
    EXPECT_EQ(board_faults(s_), std::vector<std::string>{});
}

TEST_F(Erase, GroupBoxTakesWhatLiesWhollyInside) {
    // A box too small (30 mils) is asked again; then 900,900 - 1600,1400 holds P1 and its label
    // text (1000..1350 x 850..967)? Its label reaches below 900: the box 900,800 - 1600,1400
    // holds P1, L1, V1 and T1, not E1 or F1.
    start(at(900, 800) + at(930, 830) + at(900, 800) + at(1600, 1400) + "key Y\n" + menu_pick(), 216);
    pcmd_erase_component_group();
    for (int32_t r : {12, 14, 16, 17}) EXPECT_TRUE(erased(r)) << r;
    for (int32_t r : {13, 19, 21, 23, 24, 25, 27}) EXPECT_FALSE(erased(r)) << r;
    EXPECT_EQ(board_faults(s_), std::vector<std::string>{});
}

TEST_F(Erase, AutoEraseMarksForeignComponentsAndRestoresTheirWords) {
    // The netlist knows IC1 and X1: the foreign ones are F1 (U7) only; J1 (U5) is a pad group
    // and its members are skipped. A pick on IC1 is refused; the pick on F1's pad... is answered
    // NO, so every mark goes again and word 25 is as it was.
    DlibPart* p = part_placed_at(14, "IC1");
    DlibPart* x = mem_new<DlibPart>();
    x->label = "X1";
    ring_insert_before(x, net_.parts);
    (void)p;
    pcb_editor().netlist_loaded = true;
    ws_seek(s_, 27, 25);
    ws_put_word(s_, 0x0020);   // a pin 1 offset of 8: pad 1 stays where it was
    // F1's pad 1: 8 pads, 2 a row (word 10 = 4), body 400 x 400 at (2000, 2000), pitch 50.
    int32_t px = 0, py = 0;
    ws_read_record(s_, 27);
    ASSERT_EQ(pcb_pad_position(s_, PCB_FLAT_PACK, 1, &px, &py), 1);
    start(at(1000, 1000) + at(px, py + 15) + "key N\n" + menu_pick(), 228);
    pcb_editor().netlist_loaded = true;
    pcb_editor().netlist = &net_;
    pcmd_auto_erase();
    EXPECT_TRUE(dialogue_has("Only highlighted components, please"));
    EXPECT_FALSE(dialogue_has("You missed"));   // F1 was picked and NO kept it
    EXPECT_FALSE(erased(27));
    EXPECT_EQ(w(27, 25), 0x0020);
    EXPECT_EQ(w(14, 25), 0);
    // Without a loaded netlist nothing is marked.
    pcb_editor().netlist_loaded = false;
    pcmd_auto_erase();
    EXPECT_TRUE(dialogue_has("Can't do it, no schematic net list"));
}

TEST_F(Erase, AutoEraseErasesAMarkedComponent) {
    part_placed_at(14, "IC1");
    int32_t px = 0, py = 0;
    ws_read_record(s_, 27);
    ASSERT_EQ(pcb_pad_position(s_, PCB_FLAT_PACK, 1, &px, &py), 1);
    // The pad lies on the body's edge: picked a little inside.
    start(at(px, py + 15) + "key Y\n" + menu_pick(), 228);
    pcb_editor().netlist_loaded = true;
    pcb_editor().netlist = &net_;
    pcmd_auto_erase();
    EXPECT_TRUE(erased(27));
    // E1 (X1) stays marked until the end, then gets its word back.
    EXPECT_EQ(w(19, 25), 0);
    EXPECT_EQ(board_faults(s_), std::vector<std::string>{});
}

TEST_F(Erase, TrackByPickClearsItsEndsAndTakesAnOrphanVia) {
    // A pick on T1's middle: the via at its end names no other track and goes too.
    start(at(1250, 1000) + "key Y\n" + menu_pick(), 332);
    pcmd_erase_track();
    EXPECT_TRUE(erased(17));
    EXPECT_TRUE(erased(16));
    EXPECT_EQ(w(14, 32), 0);
    EXPECT_EQ(board_faults(s_), std::vector<std::string>{});
}

TEST_F(Erase, NetByTypedLabelOnTheWorkingLayer) {
    // T1 carries CLOCK_SIGNAL_A (a long label) on layer C.
    start(over(2000, 1500) + "key A\ntype clock_signal_a\nkey Y\nkey B\ntype NONE\n" + menu_pick(), 309);
    pcmd_erase_net();
    EXPECT_TRUE(erased(17));
    EXPECT_TRUE(dialogue_has("NONE not found."));
    EXPECT_EQ(board_faults(s_), std::vector<std::string>{});
}

TEST_F(Erase, TrackGroupByKindWidthAndLayer) {
    const struct {
        const char* answers;
        bool erased;
    } cases[] = {
        {"type 0\nkey N\nkey N\nkey Y\n", true},
        {"type 1\nkey N\nkey N\nkey Y\n", false},                    // T1 is not rats-nested
        {"type 3\ntype 0\nkey N\nkey N\nkey Y\n", true},             // "0, 1 or 2, please."
        {"type 0\nkey Y\ntype 0.015\nkey N\nkey Y\n", false},        // width 14 only
        {"type 0\nkey Y\ntype 0.014\nkey N\nkey Y\n", true},
        {"type 0\nkey N\nkey Y\ntype N\nkey Y\n", false},            // layer NC only
        {"type 0\nkey N\nkey Y\ntype x\ntype c\nkey Y\n", true},     // "Illegal value."
        {"type 0\nkey N\nkey Y\ntype q\n", false},                   // Q abandons
    };
    for (const auto& k : cases) {
        WordStore* fresh = load_allkinds();
        ASSERT_NE(fresh, nullptr);
        ws_free(s_);
        s_ = fresh;
        use(s_);
        // The box 900,900 - 1600,1100 holds T1 only.
        start(at(900, 900) + at(1600, 1100) + k.answers + menu_pick(), 310);
        pcmd_erase_track_group();
        EXPECT_EQ(erased(17), k.erased) << k.answers;
        EXPECT_EQ(board_faults(s_), std::vector<std::string>{}) << k.answers;
    }
}

TEST_F(Erase, SilkGroupTakesSilkLinesAndTextsAndClearsTheirOwners) {
    // The working layer becomes the component side's silk screen; the box holds L1 (IC1's silk
    // label) but not the copper text L2.
    start(at(950, 800) + at(1400, 1000) + "key Y\n" + menu_pick(), 910);
    pcmd_erase_silk_group();
    EXPECT_EQ(pcb_editor().work_layer, LAYER_SC);
    EXPECT_TRUE(dialogue_has("Note! Working layer set to Silk screen, Component side"));
    EXPECT_TRUE(erased(12));
    EXPECT_FALSE(erased(14));
    EXPECT_EQ(w(14, 24), 0);
    EXPECT_EQ(board_faults(s_), std::vector<std::string>{});
}

}  // namespace
