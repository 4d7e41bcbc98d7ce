// Group files: the .sub layout written by GRPSAVE, the checks of a file, and GRPRECALL placing a
// group turned by quarter turns with its references remapped, its tracks tied again by the track
// rules and the board left sound.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "command_util.h"
#include "pcb/commands/pgroupfile.h"
#include "pcb/editor/pdialog.h"

using namespace edtest;
using namespace cmdtest;

namespace {

class GroupFile : public EmptyBoardTest {
protected:
    testutil::TempDir dir_{true};
    void TearDown() override {
        ws_free(g_);
        EmptyBoardTest::TearDown();
    }
    int32_t via(int32_t number, int32_t x, int32_t y) {
        return b_.add({id(PCB_VIA, number), 0, x - 28, y - 28, x + 28, y + 28, 0, 0, 0, 0, 0, 1, x, y, x - 28, y - 28,
                       x + 28, y + 28});
    }
    // A copper track on layer 0 with free ends.
    int32_t track(int32_t number, std::vector<int32_t> xy, const char* label) {
        int32_t x1 = INT32_MAX, y1 = INT32_MAX, x2 = 0, y2 = 0;
        for (size_t i = 0; i < xy.size(); i += 2) {
            x1 = std::min(x1, xy[i]);
            x2 = std::max(x2, xy[i]);
            y1 = std::min(y1, xy[i + 1]);
            y2 = std::max(y2, xy[i + 1]);
        }
        const int32_t n = static_cast<int32_t>(xy.size() / 2) - 1;
        xy.resize(2 * 9, 0);   // the room a stored track reserves
        const int32_t r = b_.add({id(PCB_TRACK, number), 0, x1, y1, x2, y2, 0, 0, 0, 0, 0, n, 0, 0, 0, 0, 7, 14}, xy);
        ws_put_text(b_.s, r, 20, label, 8);
        return r;
    }
    // A one-pad component labelled, with a label text above it naming it.
    int32_t component(int32_t number, int32_t x, int32_t y, const char* label, int32_t* text) {
        const int32_t r = b_.add({id(PCB_COMPONENT, number), 0, x - 28, y - 28, x + 28, y + 28, 0, 0, 0, 28, 39, 1, x, y,
                                  x - 28, y - 28, x + 28, y + 28},
                                 std::vector<int32_t>(32, 0));
        ws_put_text(b_.s, r, 6, label, 6);
        ws_put_text(b_.s, r, 29, label, 6);
        // A text of 2 characters, size 100, at (x, y + 50): box (x, y + 50)-(x + 167, y + 150).
        *text = b_.add({id(PCB_TEXT, number), 0, x, y + 50, x + 167, y + 150, 0, 0, 0, 2, 0, 100, x, y + 50}, {}, label);
        b_.put(*text, 24, {r});
        b_.put(r, 24, {*text});
        return r;
    }
    // The elements of a type on the working store, by record.
    std::vector<int32_t> of_type(int type) {
        std::vector<int32_t> out;
        for (int32_t r : pcb_element_starts(b_.s))
            if (pcb_id_type(ws_peek(b_.s, r, 0)) == type) out.push_back(r);
        return out;
    }
    // The group of the box around the via V1 at (1000, 1000) and the track from (1100, 1000).
    void collect(const int32_t rect[4], int32_t rx = 1000, int32_t ry = 1000) {
        ws_free(g_);
        g_ = ws_new("grp.sub");
        stored_ = pfile_collect_group(g_, rx, ry, rect);
    }
    // The via V1 at (1100, 1000) and the track T1 from it to (1100, 1200), labelled, collected as a
    // group about (1000, 1000).
    void via_and_track(const char* label) {
        via(1, 1100, 1000);
        track(1, {1100, 1000, 1100, 1200}, label);
        const int32_t rect[4] = {1000, 900, 1300, 1300};
        collect(rect);
    }
    // Runs the recall with a plan and ties the tracks.
    PfileRecall recall(int quadrant, int32_t x, int32_t y, bool strip = false) {
        start("", 1);
        menu_state().current_item = &pcb_menu_items()[10];
        pcb_editor_count_highest();   // the elements were built behind the editor's back
        PfileRecallPlan plan;
        plan.quadrant = quadrant;
        plan.x = x;
        plan.y = y;
        plan.strip = strip;
        tracks_.clear();
        const PfileRecall how = pfile_place_group(g_, plan, &tracks_);
        pfile_tie_recalled_tracks(tracks_);
        return how;
    }
    WordStore* g_ = nullptr;
    int32_t stored_ = 0;
    std::vector<int32_t> tracks_;
};

std::vector<unsigned char> file_bytes(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}
int32_t le16(const std::vector<unsigned char>& b, size_t at) {
    return static_cast<int16_t>(b[at] | (b[at + 1] << 8));
}

TEST_F(GroupFile, SubBytesHoldHeaderAndElementsInsideTheRectangle) {
    via(1, 1000, 1000);
    const int32_t t1 = track(1, {1000, 1000, 1200, 1000}, "A");
    track(2, {1200, 1000, 2500, 1000}, "A");   // cut by the rectangle: not stored
    (void)t1;
    const int32_t rect[4] = {900, 900, 1300, 1100};
    collect(rect);
    EXPECT_EQ(stored_, 2);
    ASSERT_EQ(ws_save(g_, WS_KEEP_PAGES), WS_SAVED);
    const std::vector<unsigned char> b = file_bytes("grp.sub");
    // Records 1-4, the via (1 record), the track (1 + 9 vertices = 2 records), the end record and
    // the long-text count: 8 records and 4 bytes.
    ASSERT_EQ(b.size(), 8u * 64 + 4);
    const std::vector<int32_t> header = {1, 5, 972, 972, 1028, 1028, 6, 0, 0, 0, 0, 0, 1000, 1000};
    for (size_t k = 0; k < header.size(); ++k) EXPECT_EQ(le16(b, 2 * k), header[k]) << "word " << k;
    EXPECT_EQ(le16(b, 4 * 64 + 0), id(PCB_VIA, 1));
    EXPECT_EQ(le16(b, 4 * 64 + 2), 6);   // the link to the track
    EXPECT_EQ(le16(b, 5 * 64 + 0), id(PCB_TRACK, 1));
    EXPECT_EQ(le16(b, 5 * 64 + 2), 8);
    EXPECT_EQ(le16(b, 5 * 64 + 40), ('A' << 8));   // the label, word 20
    EXPECT_EQ(le16(b, 6 * 64 + 0), 1000);          // vertex 0 (x, y), board coordinates
    EXPECT_EQ(le16(b, 6 * 64 + 2), 1000);
    EXPECT_EQ(le16(b, 6 * 64 + 4), 1200);
    for (size_t at = 7 * 64; at < b.size(); ++at) EXPECT_EQ(b[at], 0) << at;

    // Read back, the file is a legal group file.
    WordStore* back = ws_open("grp.sub", "grp.sub", WS_LOAD);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(pfile_group_file_is_legal(back), 1);
    ws_free(back);
}

TEST_F(GroupFile, NothingStoredLeavesTheExtentZero) {
    via(1, 1000, 1000);
    const int32_t rect[4] = {2000, 2000, 2500, 2500};
    collect(rect);
    EXPECT_EQ(stored_, 0);
    EXPECT_EQ(record_words(g_, 1, 0, 6), (std::vector<int32_t>{1, 5, 0, 0, 0, 0, 6}));
    EXPECT_EQ(recall(0, 1000, 1000), PFILE_RECALL_EMPTY);
}

// A via at (+100, 0) from the reference point and a track from it to (+100, +200), recalled about
// the new reference point (2000, 1500) at each orientation.
struct Turn {
    int quadrant;
    int32_t via_x, via_y;     // the via's new origin
    int32_t end_x, end_y;     // the track's far vertex
};
class GroupTurn : public GroupFile, public ::testing::WithParamInterface<Turn> {};

TEST_P(GroupTurn, ViaAndTrackLandTurnedAndTiedTogether) {
    const Turn t = GetParam();
    via_and_track("#1");
    ASSERT_EQ(stored_, 2);
    ASSERT_EQ(recall(t.quadrant, 2000, 1500), PFILE_RECALLED);
    const std::vector<int32_t> vias = of_type(PCB_VIA), tracks = of_type(PCB_TRACK);
    ASSERT_EQ(vias.size(), 2u);
    ASSERT_EQ(tracks.size(), 2u);
    const int32_t v = vias[1], r = tracks[1];
    EXPECT_EQ(ws_peek(b_.s, v, 0), id(PCB_VIA, 2));
    EXPECT_EQ(record_words(b_.s, v, 12, 13), (std::vector<int32_t>{t.via_x, t.via_y}));
    EXPECT_EQ(record_words(b_.s, v, 2, 5), (std::vector<int32_t>{t.via_x - 28, t.via_y - 28, t.via_x + 28, t.via_y + 28}));
    EXPECT_EQ(record_words(b_.s, r, 32, 35), (std::vector<int32_t>{t.via_x, t.via_y, t.end_x, t.end_y}));
    // The track's start was tied to the recalled via by the tie-up.
    EXPECT_EQ(ws_peek(b_.s, r, 6), v);
    EXPECT_EQ(ws_peek(b_.s, r, 8), id(PCB_VIA, 2));
    EXPECT_EQ(ws_peek(b_.s, v, 28), r);
    EXPECT_EQ(ws_peek(b_.s, r, 7), 0);
    // A generated label is never taken over: it would merge with the board's own net "#1".
    EXPECT_NE(ws_text_field(b_.s, r, 20, 8), "#1");
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Orientations, GroupTurn,
                         ::testing::Values(Turn{0, 2100, 1500, 2100, 1700}, Turn{1, 2000, 1600, 1800, 1600},
                                           Turn{2, 1900, 1500, 1900, 1300}, Turn{3, 2000, 1400, 2200, 1400}));

// Two free texts of 2 characters, size 100 (167 long): A on the component side starting at
// (0, +100) from the reference point (1000, 1000), B on the non-component side (read mirrored,
// so its box runs left of its start) at (0, +300); recalled about (2000, 1500). Each new box is
// the old one turned with the board; B's quadrant turns the other way.
struct TextTurn {
    int quadrant;
    int32_t a[7];   // start x, y, quadrant, box x1, y1, x2, y2
    int32_t b[7];
};
class GroupTextTurn : public GroupFile, public ::testing::WithParamInterface<TextTurn> {};

TEST_P(GroupTextTurn, TextsTurnWithTheGroup) {
    const TextTurn t = GetParam();
    b_.add({id(PCB_TEXT, 1), 0, 1000, 1100, 1167, 1200, 0, 0, 0, 2, 0, 100, 1000, 1100}, {}, "AB");
    b_.add({id(PCB_TEXT, 2), 0, 833, 1300, 1000, 1400, 0, 0, 0, 2, 1, 100, 1000, 1300}, {}, "CD");
    const int32_t rect[4] = {800, 1050, 1300, 1450};
    collect(rect);
    ASSERT_EQ(stored_, 2);
    ASSERT_EQ(recall(t.quadrant, 2000, 1500), PFILE_RECALLED);
    const std::vector<int32_t> texts = of_type(PCB_TEXT);
    ASSERT_EQ(texts.size(), 4u);
    for (int k = 0; k < 2; ++k) {
        const int32_t r = texts[2 + static_cast<size_t>(k)];
        const int32_t* want = k == 0 ? t.a : t.b;
        EXPECT_EQ(record_words(b_.s, r, 12, 13), (std::vector<int32_t>{want[0], want[1]})) << k;
        EXPECT_EQ(w(r, 25) & 3, want[2]) << k;
        EXPECT_EQ(record_words(b_.s, r, 2, 5), (std::vector<int32_t>(want + 3, want + 7))) << k;
        EXPECT_EQ(ws_text_field(b_.s, r, 28, 8), k == 0 ? "AB" : "CD");
    }
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Orientations, GroupTextTurn,
    ::testing::Values(TextTurn{0, {2000, 1600, 0, 2000, 1600, 2167, 1700}, {2000, 1800, 0, 1833, 1800, 2000, 1900}},
                      TextTurn{1, {1900, 1500, 1, 1800, 1500, 1900, 1667}, {1700, 1500, 3, 1600, 1333, 1700, 1500}},
                      TextTurn{2, {2000, 1400, 2, 1833, 1300, 2000, 1400}, {2000, 1200, 2, 2000, 1100, 2167, 1200}},
                      TextTurn{3, {2100, 1500, 3, 2100, 1333, 2200, 1500}, {2300, 1500, 1, 2300, 1500, 2400, 1667}}),
    [](const ::testing::TestParamInfo<TextTurn>& info) { return "quadrant" + std::to_string(info.param.quadrant); });

TEST_F(GroupFile, LabelsTextsAndSecondRecall) {
    int32_t text = 0;
    const int32_t p1 = component(1, 1000, 1000, "U1", &text);
    const int32_t rect[4] = {900, 900, 1300, 1300};
    collect(rect);
    ASSERT_EQ(stored_, 2);
    // In the file the component's label word is 0 and its text names the component's file record.
    EXPECT_EQ(ws_peek(g_, 5, 24), 0);
    EXPECT_EQ(ws_peek(g_, 7, 24), 5);
    // The board's U1 is renamed, so the first recall keeps the label; the second loses it.
    ws_put_text(b_.s, p1, 6, "X9", 6);
    ASSERT_EQ(recall(0, 2000, 1000), PFILE_RECALLED);
    ASSERT_EQ(recall(0, 3000, 1000), PFILE_RECALLED);
    const std::vector<int32_t> parts = of_type(PCB_COMPONENT), texts = of_type(PCB_TEXT);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(ws_text_field(b_.s, parts[1], 6, 6), "U1");
    EXPECT_EQ(ws_text_field(b_.s, parts[2], 6, 6), "");
    // The first copy's label text came along and names it; the second copy has none.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(ws_peek(b_.s, parts[1], 24), texts[1]);
    EXPECT_EQ(ws_peek(b_.s, texts[1], 24), parts[1]);
    EXPECT_EQ(record_words(b_.s, texts[1], 2, 5), (std::vector<int32_t>{2000, 1050, 2167, 1150}));
    EXPECT_EQ(ws_peek(b_.s, parts[2], 24), 0);
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(GroupFile, KeyContactsAndPlainHolesAreBlockedAgainOnRecall) {
    // The edge connector E1 of 4 contacts (type 0, component side, pitch 100) at (1000, 1000), its
    // key on contact 2 (connection words 36-39 hold -1), and the plain-hole component P1 (word 9 =
    // -1, one pad: words 32-63 hold -1) at (1200, 1050).
    const int32_t e1 = b_.add({id(PCB_EDGE, 1), 0, 1000, 1000, 1300, 1100, 0, 0, 0, 100, 0, 4, 1000, 1000, 1000, 1000,
                               1300, 1100, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100},
                              std::vector<int32_t>(32, 0));
    ws_put_text(b_.s, e1, 6, "J1", 6);
    b_.put(e1, 36, {-1, -1, -1, -1});
    const int32_t p1 = b_.add({id(PCB_COMPONENT, 1), 0, 1172, 1022, 1228, 1078, 0, 0, 0, -1, 39, 1, 1200, 1050, 1172,
                               1022, 1228, 1078},
                              std::vector<int32_t>(32, -1));
    ws_put_text(b_.s, p1, 6, "H1", 6);
    const int32_t rect[4] = {900, 900, 1500, 1200};
    collect(rect);
    ASSERT_EQ(stored_, 2);
    // A quarter turn about the new reference point (2000, 2000): (x, y) from the reference point
    // becomes (-y, x).
    ASSERT_EQ(recall(1, 2000, 2000), PFILE_RECALLED);
    const std::vector<int32_t> edges = of_type(PCB_EDGE), parts = of_type(PCB_COMPONENT);
    ASSERT_EQ(edges.size(), 2u);
    ASSERT_EQ(parts.size(), 2u);
    const int32_t e2 = edges[1], p2 = parts[1];
    EXPECT_EQ(record_words(b_.s, e2, 12, 13), (std::vector<int32_t>{2000, 2000}));
    EXPECT_EQ(w(e2, 25) & 3, 1);
    // Contact 2 keeps its key; the others are free.
    EXPECT_EQ(record_words(b_.s, e2, 32, 47), (std::vector<int32_t>{0, 0, 0, 0, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0}));
    // (200, 50) from the reference point turns to (-50, 200); the box (172, 22)-(228, 78) to
    // (-78, 172)-(-22, 228).
    EXPECT_EQ(record_words(b_.s, p2, 12, 13), (std::vector<int32_t>{1950, 2200}));
    EXPECT_EQ(record_words(b_.s, p2, 2, 5), (std::vector<int32_t>{1922, 2172, 1978, 2228}));
    EXPECT_EQ(w(p2, 9), -1);
    EXPECT_EQ(record_words(b_.s, p2, 32, 63), std::vector<int32_t>(32, -1));
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(GroupFile, PlaneSavedWithItsHolesAndRecalledWithTheChainRemapped) {
    int32_t g1 = 0, g2 = 0;
    plane_with_hole(b_, &g1, &g2);
    // The hole alone inside the rectangle is not saved without its plane.
    const int32_t hole_only[4] = {1050, 1050, 1250, 1250};
    collect(hole_only);
    EXPECT_EQ(stored_, 0);
    const int32_t rect[4] = {900, 900, 1500, 1500};
    collect(rect);
    ASSERT_EQ(stored_, 2);
    ASSERT_EQ(recall(0, 2000, 2000), PFILE_RECALLED);
    const std::vector<int32_t> planes = of_type(PCB_PLANE);
    ASSERT_EQ(planes.size(), 4u);
    const int32_t plane = planes[2], hole = planes[3];
    EXPECT_EQ(ws_peek(b_.s, plane, 26), hole);
    EXPECT_EQ(ws_peek(b_.s, hole, 24), plane);
    EXPECT_EQ(ws_peek(b_.s, hole, 25), ws_peek(b_.s, plane, 0));
    EXPECT_EQ(record_words(b_.s, hole, 2, 5), (std::vector<int32_t>{2100, 2100, 2200, 2200}));
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(GroupFile, NoRoomStoresNothing) {
    via_and_track("A");
    const int32_t end = pcb_end_record(b_.s);
    // The track's far vertex would land at y 3100, beyond the board's 3000.
    EXPECT_EQ(recall(0, 2000, 2900), PFILE_RECALL_NO_ROOM);
    EXPECT_EQ(pcb_end_record(b_.s), end);
    EXPECT_EQ(of_type(PCB_VIA).size(), 1u);
}

TEST_F(GroupFile, DifferentRealLabelsAreNeverTied) {
    // The recalled track "A" ends on a via whose track carries "B": its end stays free.
    via(1, 1100, 1000);
    track(1, {1100, 1000, 1100, 1200}, "A");
    const int32_t rect[4] = {1000, 990, 1300, 1300};   // the track alone: the via's box reaches below
    collect(rect);
    ASSERT_EQ(stored_, 1);
    const int32_t v2 = via(2, 2100, 2000);
    const int32_t t2 = track(2, {2100, 2000, 2500, 2000}, "B");
    b_.put(t2, 6, {v2});
    b_.put(t2, 8, {id(PCB_VIA, 2)});
    b_.put(t2, 12, {1});
    b_.put(v2, 28, {t2});
    ASSERT_EQ(recall(0, 2000, 2000), PFILE_RECALLED);
    ASSERT_EQ(tracks_.size(), 1u);
    EXPECT_EQ(ws_peek(b_.s, tracks_[0], 6), 0);
    EXPECT_EQ(ws_text_field(b_.s, tracks_[0], 20, 8), "A");
    EXPECT_EQ(ws_peek(b_.s, v2, 29), 0);
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

// Damaged headers and chains: each is refused whole.
struct Damage {
    const char* what;
    int32_t record, word, value;
    int32_t record2 = 0, word2 = 0, value2 = 0;   // a second word, when record2 is not 0
};
class GroupDamage : public GroupFile, public ::testing::WithParamInterface<Damage> {};

TEST_P(GroupDamage, IsIllegal) {
    const Damage d = GetParam();
    via_and_track("A");
    ASSERT_EQ(pfile_group_file_is_legal(g_), 1);
    ws_seek(g_, d.record, d.word);
    ws_put_word(g_, d.value);
    if (d.record2) {
        ws_seek(g_, d.record2, d.word2);
        ws_put_word(g_, d.value2);
    }
    EXPECT_EQ(pfile_group_file_is_legal(g_), 0) << d.what;
    // The recall refuses it too, with the board unchanged.
    const int32_t end = pcb_end_record(b_.s);
    EXPECT_EQ(recall(0, 2000, 1500), PFILE_RECALL_NO_ROOM) << d.what;
    EXPECT_EQ(pcb_end_record(b_.s), end);
}

INSTANTIATE_TEST_SUITE_P(Headers, GroupDamage,
                         ::testing::Values(Damage{"word 0", 1, 0, 0}, Damage{"first element", 1, 1, 4},
                                           Damage{"version", 1, 6, 7}, Damage{"backward link", 6, 1, 5},
                                           Damage{"link past the file", 5, 1, 400}, Damage{"type 9", 5, 0, 9 * 4096 + 1},
                                           Damage{"vertices beyond the span", 6, 11, 40},
                                           Damage{"hole without a plane", 6, 0, 5 * 4096 + 1, 6, 24, 5},
                                           Damage{"member without a group", 5, 0, 2 * 4096 + 1, 5, 6, -1},
                                           Damage{"text naming a track", 5, 0, 1, 5, 24, 6}));

TEST_F(GroupFile, EdgeConnectorKeyWordsBeyondItsContactsAreIllegal) {
    // The edge connector E1 of 4 contacts (type 0), no key, saved alone: its words 18 and 19 are
    // damaged in the file.
    const int32_t e1 = b_.add({id(PCB_EDGE, 1), 0, 1000, 1000, 1300, 1100, 0, 0, 0, 100, 0, 4, 1000, 1000, 1000, 1000,
                               1300, 1100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100},
                              std::vector<int32_t>(32, 0));
    (void)e1;
    const int32_t rect[4] = {900, 900, 1500, 1200};
    const struct {
        const char* what;
        int32_t key, opposite;
        int legal;
    } cases[] = {{"key on contact 4", 4, 0, 1},
                 {"key past the contacts", 5, 0, 0},
                 {"negative key", -2, 0, 0},
                 {"opposite past the contacts", 1, 24672, 0},
                 {"opposite on a type 0 connector", 1, 3, 0}};
    for (const auto& k : cases) {
        collect(rect);
        ASSERT_EQ(stored_, 1);
        ws_seek(g_, 5, 18);
        ws_put_word(g_, k.key);
        ws_put_word(g_, k.opposite);
        EXPECT_EQ(pfile_group_file_is_legal(g_), k.legal) << k.what;
        if (k.legal) continue;
        const int32_t end = pcb_end_record(b_.s);
        EXPECT_EQ(recall(0, 2000, 1500), PFILE_RECALL_NO_ROOM) << k.what;
        EXPECT_EQ(pcb_end_record(b_.s), end) << k.what;
    }
}

TEST_F(GroupFile, RecallCommandRefusesABackwardLinkFileWithoutAHang) {
    via_and_track("A");
    ws_seek(g_, 6, 1);
    ws_put_word(g_, 5);   // the track links back to the via
    // Written as it stands (the store's own save refuses a chain that does not rise).
    std::vector<unsigned char> bytes;
    for (int32_t r = 1; r <= ws_record_count(g_); ++r)
        for (int k = 0; k < 32; ++k) {
            const int32_t w = ws_peek(g_, r, k);
            bytes.push_back(static_cast<unsigned char>(w & 0xFF));
            bytes.push_back(static_cast<unsigned char>((w >> 8) & 0xFF));
        }
    bytes.insert(bytes.end(), 4, 0);
    const int32_t end = pcb_end_record(b_.s);
    start("type bad.x\n", 1);
    menu_state().current_item = &pcb_menu_items()[10];
    std::ofstream("bad.sub", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(std::ifstream("bad.sub").good());
    pfile_groups();
    // The store's reader refuses a chain that does not rise.
    EXPECT_TRUE(dialogue_has("Can't open bad.sub"));
    EXPECT_EQ(pcb_end_record(b_.s), end);
}

TEST_F(GroupFile, SaveAndRecallThroughTheCommand) {
    via(1, 1100, 1000);
    track(1, {1100, 1000, 1100, 1200}, "A");
    // GRPSAVE: the name, the reference point on the via (snapped to its centre), the rectangle.
    // GRPRECALL: orientation 5 is refused, 1 taken; the new reference point; no stripping.
    pcb_editor_count_highest();
    start("type part.x\n" + at(1105, 1003) + at(1000, 900) + at(1300, 1300) + "type part\ntype 5\ntype 1\n" +
              at(2000, 2000) + "key N\n",
          1);
    menu_state().current_item = &pcb_menu_items()[9];
    pfile_groups();
    WordStore* g = ws_open("part.sub", "part.sub", WS_LOAD);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(record_words(g, 1, 12, 13), (std::vector<int32_t>{1100, 1000}));
    ws_free(g);
    menu_state().current_item = &pcb_menu_items()[10];
    pfile_groups();
    EXPECT_TRUE(dialogue_has("0, 1, 2 or 3, please"));
    const std::vector<int32_t> vias = of_type(PCB_VIA);
    ASSERT_EQ(vias.size(), 2u);
    EXPECT_EQ(record_words(b_.s, vias[1], 12, 13), (std::vector<int32_t>{2000, 2000}));
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
    EXPECT_TRUE(pcb_editor().design_modified);
}

// allkinds.pcb: the pad group J1 (R21-R22, label "U5", origin (3000, 2000), outline points
// (-2950, 1950) (pen up) and (3050, 1950)) with its members P2 (R23) at (2950, 2000) and P3
// (R24) at (3050, 2000).
class GroupAllkinds : public AllkindsTest {
protected:
    testutil::TempDir dir_{true};
    void TearDown() override {
        ws_free(g_);
        AllkindsTest::TearDown();
    }
    int32_t collect(const int32_t rect[4]) {
        ws_free(g_);
        g_ = ws_new("grp.sub");
        return pfile_collect_group(g_, 3000, 2000, rect);
    }
    WordStore* g_ = nullptr;
};

TEST_F(GroupAllkinds, PadGroupTravelsWithItsMembersAndIsChainedAnewOnRecall) {
    // A member alone is not saved.
    const int32_t member_only[4] = {2900, 1960, 2990, 2040};
    EXPECT_EQ(collect(member_only), 0);
    const int32_t rect[4] = {2900, 1900, 3100, 2100};
    ASSERT_EQ(collect(rect), 3);
    // In the file: J1 at records 5-6, P2 at 7, P3 at 8, the end record at 9; references name
    // file records.
    EXPECT_EQ(record_words(g_, 1, 2, 5), (std::vector<int32_t>{2922, 1950, 3078, 2028}));
    EXPECT_EQ(ws_peek(g_, 5, 0), id(PCB_PAD_GROUP, 1));
    EXPECT_EQ(ws_peek(g_, 5, 1), 7);
    EXPECT_EQ(ws_peek(g_, 5, 26), 7);
    EXPECT_EQ(ws_peek(g_, 5, 28), 9);
    EXPECT_EQ(ws_peek(g_, 5, 24), 0);
    EXPECT_EQ(record_words(g_, 7, 0, 1), (std::vector<int32_t>{id(PCB_COMPONENT, 2), 8}));
    EXPECT_EQ(ws_peek(g_, 7, 8), 5);
    EXPECT_EQ(ws_peek(g_, 7, 26), 8);
    EXPECT_EQ(ws_peek(g_, 8, 8), 5);
    EXPECT_EQ(ws_peek(g_, 8, 26), 0);
    EXPECT_EQ(pfile_group_file_is_legal(g_), 1);

    // Recalled half a turn about (1000, 2500): (x, y) from the reference point becomes (-x, -y).
    start("", 1);
    const int32_t end = pcb_end_record(s_);
    PfileRecallPlan plan;
    plan.quadrant = 2;
    plan.x = 1000;
    plan.y = 2500;
    std::vector<int32_t> tracks;
    ASSERT_EQ(pfile_place_group(g_, plan, &tracks), PFILE_RECALLED);
    const int32_t j = end, p2 = end + 2, p3 = end + 3;
    EXPECT_EQ(ws_peek(s_, j, 0), id(PCB_PAD_GROUP, 2));
    EXPECT_EQ(ws_peek(s_, p2, 0), id(PCB_COMPONENT, 4));
    EXPECT_EQ(ws_peek(s_, p3, 0), id(PCB_COMPONENT, 5));
    // The board's J1 holds "U5": the copy's label is cleared.
    EXPECT_EQ(ws_text_field(s_, j, 6, 6), "");
    EXPECT_EQ(record_words(s_, j, 2, 5), (std::vector<int32_t>{922, 2472, 1078, 2550}));
    EXPECT_EQ(record_words(s_, j, 12, 13), (std::vector<int32_t>{1000, 2500}));
    EXPECT_EQ(ws_peek(s_, j, 25) & 3, 2);
    // (-50, -50) turns to (50, 50), its pen-up mark kept; (50, -50) to (-50, 50).
    EXPECT_EQ(record_words(s_, j, 32, 35), (std::vector<int32_t>{-1050, 2550, 950, 2550}));
    EXPECT_EQ(ws_peek(s_, j, 26), p2);
    EXPECT_EQ(ws_peek(s_, j, 28), p3 + 1);
    EXPECT_EQ(record_words(s_, p2, 7, 8), (std::vector<int32_t>{id(PCB_PAD_GROUP, 2), j}));
    EXPECT_EQ(ws_peek(s_, p2, 26), p3);
    EXPECT_EQ(record_words(s_, p2, 12, 13), (std::vector<int32_t>{1050, 2500}));
    EXPECT_EQ(record_words(s_, p3, 7, 8), (std::vector<int32_t>{id(PCB_PAD_GROUP, 2), j}));
    EXPECT_EQ(ws_peek(s_, p3, 26), 0);
    EXPECT_EQ(record_words(s_, p3, 12, 13), (std::vector<int32_t>{950, 2500}));
    // The board's own group is as it was.
    EXPECT_EQ(ws_peek(s_, 21, 26), 23);
    EXPECT_EQ(ws_peek(s_, 23, 8), 21);
    EXPECT_EQ(board_faults(s_), std::vector<std::string>{});
}

TEST(GroupFileName, ExtensionReplaced) {
    EXPECT_EQ(pfile_group_file_name("part"), "part.sub");
    EXPECT_EQ(pfile_group_file_name("part.pcb"), "part.sub");
}

}  // namespace
