// The editor's write path into the board: storing fixed and line elements (with the room a
// line element reserves), finding labels, pad connection words and net labels, the network
// attributes of plane holes, erasing, moving element groups, tying track ends and the
// highlight marks of redrawn segments.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/mem.h"
#include "editor_test_util.h"
#include "graphics/gk.h"
#include "pcb/board/pads.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/pmove.h"
#include "pcb/editor/pspace.h"
#include "pcb/editor/pstore.h"
#include "screen_util.h"

using namespace edtest;

namespace {

class ElementStore : public ScreenBoardTest {
protected:
    WordStore* s() { return board_.s; }
    // Puts words 0.. of an element into the record buffer (the rest 0).
    void buffer(const std::vector<int32_t>& words) {
        for (int k = 1; k <= WS_RECORD_WORDS; ++k) s()->record_buffer[k] = 0;
        for (size_t k = 0; k < words.size(); ++k) s()->record_buffer[k + 1] = words[k];
    }
    // Digitised points into the vertex buffer.
    void vertices(const std::vector<PcbPoint>& points) {
        EditorState& e = pcb_editor();
        e.vertex_count = static_cast<int>(points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            e.vertex_x[i] = points[i].x;
            e.vertex_y[i] = points[i].y;
        }
    }
    // A track of count vertices in a row from (100, 100), 50 apart.
    void track_in_buffer(int32_t number, int32_t count) {
        std::vector<PcbPoint> p;
        for (int32_t i = 0; i < count; ++i) p.push_back({100 + 50 * i, 100});
        vertices(p);
        buffer({id(PCB_TRACK, number), 0, 0, 0, 0, 0, 0, 0, 0, 0, LAYER_C, count - 1, 0, 0, 0, 0, 0, 14});
    }
    std::string label_at(int32_t record, int word = 6, int n = 6) { return ws_text_field(s(), record, word, n); }
};

TEST_F(ElementStore, LineElementsReserveRoomForLaterEditing) {
    const struct {
        int32_t vertices;
        PgeoLineMode mode;
        int32_t reserved;
    } cases[] = {
        {3, PGEO_LINE_COMMAND, 9},    {50, PGEO_LINE_COMMAND, 99},  {60, PGEO_LINE_COMMAND, 101},
        {101, PGEO_LINE_COMMAND, 101}, {5, PGEO_LINE_RATS_NEST, 21}, {41, PGEO_LINE_RATS_NEST, 41},
    };
    for (const auto& k : cases) EXPECT_EQ(pgeo_reserved_vertices(k.vertices - 1, k.mode), k.reserved) << k.vertices;
}

TEST_F(ElementStore, TrackOfMoreThan101VerticesIsRefused) {
    track_in_buffer(1, 102);
    const int32_t end = pcb_end_record(s());
    EXPECT_EQ(pgeo_insert_line_element(PGEO_LINE_COMMAND, PGEO_AT_END), 0);
    EXPECT_EQ(pcb_end_record(s()), end);
    EXPECT_EQ(pcb_first_element(s()), 0);
}

TEST_F(ElementStore, LineElementTakesItsVerticesAndReservedRecords) {
    track_in_buffer(1, 50);
    ASSERT_EQ(pgeo_insert_line_element(PGEO_LINE_COMMAND, PGEO_AT_END), 1);
    // 32 words and 99 reserved vertices: 230 words, 8 records.
    const int32_t r = s()->buffer_record;
    EXPECT_EQ(r, 12);
    EXPECT_EQ(pcb_element_records(s(), r), 8);
    EXPECT_EQ(ws_peek(s(), r, 0), id(PCB_TRACK, 1));
    EXPECT_EQ(ws_peek(s(), r, 32 + 2 * 49), 100 + 50 * 49);
    EXPECT_EQ(ws_peek(s(), r, 32 + 2 * 50), 0);
    EXPECT_EQ(pcb_editor().last_point[0], 100 + 50 * 49);
    EXPECT_TRUE(pcb_editor().design_modified);
}

// The rats nest reserved 21 vertices even for a longer track, which then ran into the next
// element's records: the element now takes what its vertices need.
TEST_F(ElementStore, RatsNestTrackLongerThan21VerticesKeepsTheNextElementWhole) {
    track_in_buffer(1, 41);
    ASSERT_EQ(pgeo_insert_line_element(PGEO_LINE_RATS_NEST, PGEO_AT_END), 1);
    const int32_t track = s()->buffer_record;
    EXPECT_EQ(pcb_element_records(s(), track), 4);   // 32 + 82 words
    buffer({id(PCB_VIA, 1), 0, 972, 972, 1028, 1028, 0, 0, 0, 0, 0, 1, 1000, 1000});
    const int32_t via = pgeo_insert_fixed_element(32, PGEO_AT_END, nullptr, nullptr);
    ASSERT_EQ(via, track + 4);
    EXPECT_EQ(ws_peek(s(), via, 0), id(PCB_VIA, 1));
    EXPECT_EQ(ws_peek(s(), via, 12), 1000);
    EXPECT_EQ(ws_peek(s(), track, 32 + 2 * 40), 100 + 50 * 40);
}

TEST_F(ElementStore, FixedElementsTextsPointPairsAndPlacedParts) {
    // A text longer than 8 characters takes the long form.
    buffer({id(PCB_TEXT, 1), 0, 100, 100, 900, 217, 0, 0, 0, 11, 0, 117, 100, 100});
    const int32_t text = pgeo_insert_fixed_element(32, PGEO_AT_END, "HELLO WORLD", nullptr);
    ASSERT_GT(text, 0);
    EXPECT_EQ(s()->buffer_record, text);
    EXPECT_EQ(ws_peek(s(), text, 28), WS_LONG_MARKER);
    EXPECT_EQ(label_at(text, 28, 8), "HELLO WORLD");
    // A pad group takes word 11 + 1 point pairs from the vertex buffer; the part is placed.
    vertices({{10, 20}, {30, 40}, {50, 60}});
    buffer({id(PCB_PAD_GROUP, 1), 0, 0, 0, 100, 100, 0, 0, 0, 2, 0, 2, 50, 50});
    DlibPart part{};
    const int32_t group = pgeo_insert_fixed_element(64, PGEO_AT_END, "IGNORED", &part);
    ASSERT_EQ(group, text + 1);
    EXPECT_EQ(part.placed_record, group);
    const std::vector<int32_t> want = {10, 20, 30, 40, 50, 60, 0};
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(ws_peek(s(), group, 32 + static_cast<int>(i)), want[i]) << i;
    // The text goes only to a text element.
    EXPECT_EQ(ws_peek(s(), group, 28), 0);
    EXPECT_EQ(pcb_element_records(s(), group), 2);
}

TEST_F(ElementStore, ErasedSlotOfTheSameSizeIsReused) {
    buffer({id(PCB_VIA, 1), 0, 0, 0, 56, 56, 0, 0, 0, 0, 0, 1, 28, 28});
    const int32_t first = pgeo_insert_fixed_element(32, PGEO_AT_END, nullptr, nullptr);
    buffer({id(PCB_VIA, 2), 0, 0, 0, 56, 56, 0, 0, 0, 0, 0, 1, 128, 28});
    const int32_t second = pgeo_insert_fixed_element(32, PGEO_AT_END, nullptr, nullptr);
    ws_read_record(s(), first);
    pcmd_erase_element(PCMD_ERASE);
    buffer({id(PCB_VIA, 3), 0, 0, 0, 56, 56, 0, 0, 0, 0, 0, 1, 228, 28});
    EXPECT_EQ(pgeo_insert_fixed_element(32, PGEO_REUSE, nullptr, nullptr), first);
    // No erased element is left: the next goes to the end without a walk finding one.
    buffer({id(PCB_VIA, 4), 0, 0, 0, 56, 56, 0, 0, 0, 0, 0, 1, 328, 28});
    EXPECT_EQ(pgeo_insert_fixed_element(32, PGEO_REUSE, nullptr, nullptr), second + 1);
}

TEST_F(ElementStore, ErasingTheHighestNumberGivesItOutAgain) {
    EditorState& e = pcb_editor();
    std::vector<int32_t> records;
    for (int n = 1; n <= 3; ++n) {
        buffer({pcb_new_element_id(s(), PCB_VIA, &e.highest[PCB_VIA]), 0, 0, 0, 56, 56, 0, 0, 0, 0, 0, 1, 28, 28});
        records.push_back(pgeo_insert_fixed_element(32, PGEO_AT_END, nullptr, nullptr));
    }
    EXPECT_EQ(e.highest[PCB_VIA], 3);
    // The netlist part placed as V3 and a marker naming it go with it.
    DlibPart part{};
    part.placed_record = records[2];
    DesignNetlist net;
    net.parts = ring_new();
    ring_insert_before(&part, net.parts);
    e.netlist = &net;
    pgeo_add_marker(e.markers, 4000, records[2]);
    pgeo_add_marker(e.markers, 4001, records[0]);
    e.design_modified = false;
    ws_read_record(s(), records[2]);
    pcmd_erase_element(PCMD_ERASE);
    EXPECT_EQ(ws_peek(s(), records[2], 0), PCB_ERASED_ID);
    EXPECT_EQ(part.placed_record, 0);
    EXPECT_EQ(ring_first_as<PcbMarker>(e.markers)->record, records[0]);
    EXPECT_EQ(ring_first_as<PcbMarker>(ring_first_as<PcbMarker>(e.markers)), nullptr);
    EXPECT_TRUE(e.design_modified);
    EXPECT_EQ(e.highest[PCB_VIA], 2);
    EXPECT_EQ(pcb_new_element_id(s(), PCB_VIA, &e.highest[PCB_VIA]), id(PCB_VIA, 3));
    // Undrawing alone changes nothing.
    ws_read_record(s(), records[1]);
    pcmd_erase_element(PCMD_UNDRAW_ONLY);
    EXPECT_EQ(ws_peek(s(), records[1], 0), id(PCB_VIA, 2));
    e.netlist = nullptr;
    ring_unlink(&part);
    mem_dispose(net.parts);
}

TEST_F(ElementStore, FindLabelPassesOverGroupMembersAndTheSkippedElement) {
    WordStore* store = load_allkinds();
    ASSERT_NE(store, nullptr);
    const struct {
        const char* label;
        int32_t skip;
        int found;
        int32_t record, number;
    } cases[] = {
        {"IC1", 0, 1, 14, 1},   // a pad component
        {"X1", 0, 1, 19, 1},    // an edge connector
        {"U5", 0, 1, 21, 1},    // a pad group
        {"U7", 0, 1, 27, 1},    // a flat pack
        {"IC1", 14, 0, 0, 0},   // skipped
        {"SOT23", 0, 0, 0, 0},  // the group's word 20, not a label
        {"", 0, 0, 0, 0},
        {"ic1", 0, 0, 0, 0},
    };
    for (const auto& k : cases) {
        int32_t number = -1;
        EXPECT_EQ(pgeo_find_label(k.label, k.skip, &number), k.found) << k.label;
        if (!k.found) continue;
        EXPECT_EQ(store->buffer_record, k.record) << k.label;
        EXPECT_EQ(number, k.number) << k.label;
    }
    unload(store);
}

TEST_F(ElementStore, FreeConnectionWordsOfPads) {
    // A via (words 28-31), a one-pad component (32 words from 32), a two-pad component (4 a pad).
    const int32_t via = board_.add({id(PCB_VIA, 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    const int32_t single =
        board_.add({id(PCB_COMPONENT, 1), 0, 0, 0, 0, 0, 0, 0, 0, 28, 39, 1}, std::vector<int32_t>(32, 0));
    const int32_t pair =
        board_.add({id(PCB_COMPONENT, 2), 0, 0, 0, 0, 0, 0, 0, 0, 28, 39, 2}, std::vector<int32_t>(32, 0));
    const struct {
        int32_t record, pad, accepted;
    } cases[] = {{via, 1, 4}, {single, 1, 32}, {pair, 1, 4}, {pair, 2, 4}};
    for (const auto& k : cases) {
        int32_t slot = -2;
        for (int32_t i = 0; i < k.accepted; ++i) {
            ASSERT_EQ(pgeo_find_free_pad_slot(k.record, k.pad, &slot), 0) << k.record;
            EXPECT_EQ(slot, i);
            int32_t first;
            pcb_pad_connection_words(pcb_id_type(ws_peek(s(), k.record, 0)), 0, ws_peek(s(), k.record, 11), k.pad,
                                     &first);
            board_.put(k.record, first + slot, {17});
        }
        EXPECT_EQ(pgeo_find_free_pad_slot(k.record, k.pad, &slot), 1) << k.record;
        EXPECT_EQ(slot, -1);
    }
    // Pad 1 of the pair filled pad 1's four words only: pad 2 started free.
    EXPECT_EQ(ws_peek(s(), pair, 36), 17);
}

TEST_F(ElementStore, NetLabelOfAPadComesFromItsFirstTrackOrPlane) {
    const int32_t unlabelled = board_.add({id(PCB_TRACK, 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {0, 0, 10, 0});
    const int32_t labelled = board_.add({id(PCB_TRACK, 2), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {0, 0, 10, 0});
    ws_put_text(s(), labelled, 20, "CLOCK_SIGNAL", 8);
    const int32_t plane = board_.add({id(PCB_PLANE, 1), 0});
    ws_put_text(s(), plane, 20, "GND", 8);
    const int32_t via = board_.add({id(PCB_VIA, 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    char label[64];
    EXPECT_EQ(pgeo_pad_net_label(label, sizeof label, via, 1), 0);
    EXPECT_STREQ(label, "");
    // Free, a plane tie and the via itself (not a track) are passed over: the labelled track
    // is the first track named.
    board_.put(via, 28, {0, -12, via, labelled});
    EXPECT_EQ(pgeo_pad_net_label(label, sizeof label, via, 1), 1);
    EXPECT_STREQ(label, "CLOCK_SIGNAL");
    // A ground plane counts as a track does.
    board_.put(via, 29, {plane});
    EXPECT_EQ(pgeo_pad_net_label(label, sizeof label, via, 1), 1);
    EXPECT_STREQ(label, "GND");
    // The first track named has no label: that is the pad's label, whatever follows it.
    board_.put(via, 29, {unlabelled});
    strcpy(label, "stale");
    EXPECT_EQ(pgeo_pad_net_label(label, sizeof label, via, 1), 0);
    EXPECT_STREQ(label, "");
}

TEST_F(ElementStore, PlaneAttributesGoToItsHolesOnly) {
    // A plane of 5 V labelled "+5V" with two holes, and a pad group with one member.
    const int32_t plane = board_.add({id(PCB_PLANE, 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 5});
    ws_put_text(s(), plane, 20, "+5V", 8);
    const int32_t hole1 = board_.add({id(PCB_PLANE, 2), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ws_put_text(s(), hole1, 20, "OLD", 8);
    const int32_t hole2 = board_.add({id(PCB_PLANE, 3), 0});
    board_.put(plane, 26, {hole1});
    board_.put(hole1, 24, {plane, 0, hole2});
    board_.put(hole2, 24, {plane});
    pgeo_copy_net_attributes(PGEO_COPY_VOLTAGE, plane);
    for (int32_t hole : {hole1, hole2}) {
        EXPECT_EQ(ws_peek(s(), hole, 14), 1);
        EXPECT_EQ(ws_peek(s(), hole, 15), 5);
    }
    EXPECT_EQ(label_at(hole1, 20, 8), "OLD");
    pgeo_copy_net_attributes(PGEO_COPY_LABEL, plane);
    EXPECT_EQ(label_at(hole1, 20, 8), "+5V");
    EXPECT_EQ(label_at(hole2, 20, 8), "+5V");

    const int32_t group = board_.add({id(PCB_PAD_GROUP, 1), 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 5});
    ws_put_text(s(), group, 20, "NET", 8);
    const int32_t member = board_.add({id(PCB_COMPONENT, 1), 0, 0, 0, 0, 0, -1, id(PCB_PAD_GROUP, 1), group, 28, 39, 1,
                                       0, 0, 77, 78, 79, 80, 0, 0, 81, 82});
    board_.put(group, 26, {member});
    pgeo_copy_net_attributes(PGEO_COPY_VOLTAGE, group);
    pgeo_copy_net_attributes(PGEO_COPY_LABEL, group);
    for (int w = 14; w <= 21; ++w) EXPECT_EQ(ws_peek(s(), member, w), w < 18 ? 77 + w - 14 : w < 20 ? 0 : 81 + w - 20);
}

TEST_F(ElementStore, EndIndicesAboveTheInsertionShift) {
    const int32_t target = board_.add({id(PCB_TRACK, 1), 0});
    const int32_t a = board_.add({id(PCB_TRACK, 2), 0, 0, 0, 0, 0, target, target, id(PCB_TRACK, 1),
                                  id(PCB_TRACK, 1), 0, 0, 3, 5});
    const int32_t b = board_.add({id(PCB_TRACK, 3), 0, 0, 0, 0, 0, target, 0, -id(PCB_TRACK, 1), 0, 0, 0, 7, 0});
    const int32_t c = board_.add({id(PCB_TRACK, 4), 0, 0, 0, 0, 0, 0, target, 0, id(PCB_TRACK, 1), 0, 0, 0, 2});
    pgeo_shift_end_indices(target, 3, 2);
    EXPECT_EQ(ws_peek(s(), a, 12), 3);   // at the from index: stays
    EXPECT_EQ(ws_peek(s(), a, 13), 7);
    EXPECT_EQ(ws_peek(s(), b, 12), 7);   // an unconnected end (negative identity) stays
    EXPECT_EQ(ws_peek(s(), c, 13), 2);
    EXPECT_EQ(ws_peek(s(), target, 12), 0);
}

TEST_F(ElementStore, TurningAComponentByAQuadrantTurnsItsPads) {
    // A two-pad component at the origin: pad 2 at (100, 0).
    const int32_t r = board_.add({id(PCB_COMPONENT, 1), 0, -28, -28, 128, 28, 0, 0, 0, 28, 39, 2, 0, 0, -39, -39, 139,
                                  39, 100, 0, 0, 0, 0, 0, 0, 0x20},
                                 std::vector<int32_t>(32, 0));
    pgeo_transform_element_group(r, 0, 0, 0, 0, 1, 0, 1);
    int32_t x = 0, y = 0;
    ASSERT_EQ(pcb_pad_position_at(s(), r, PCB_COMPONENT, 2, &x, &y), 1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 100);
    // The boxes turn and stay ordered; the flags above the quadrant stay.
    const std::vector<int32_t> box = {-28, -28, 28, 128}, space = {-39, -39, 39, 139};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(ws_peek(s(), r, 2 + k), box[k]) << k;
        EXPECT_EQ(ws_peek(s(), r, 14 + k), space[k]) << k;
    }
    EXPECT_EQ(ws_peek(s(), r, 25), 0x21);
    // A plain move: new origin (1000, 500), the quadrant kept.
    pgeo_transform_element_group(r, 0, 0, 1000, 500, 1, 1, 1);
    ASSERT_EQ(pcb_pad_position_at(s(), r, PCB_COMPONENT, 2, &x, &y), 1);
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(y, 600);
    EXPECT_EQ(ws_peek(s(), r, 12), 1000);
    EXPECT_EQ(ws_peek(s(), r, 13), 500);
}

TEST_F(ElementStore, PadGroupMovesWithItsMembersAndMirrors) {
    WordStore* store = load_allkinds();
    ASSERT_NE(store, nullptr);
    // J1 at (3000, 2000), members P2 at (2950, 2000) and P3 at (3050, 2000); its outline's
    // first point (2950, 1950) carries the pen-up mark. Mirrored (m = -1) and turned from
    // quadrant 0 to 1 about a new origin (1000, 1000): x m, turned a quarter, x m again is a
    // quarter turn clockwise, (x, y) -> (y, -x).
    pgeo_transform_element_group(21, 3000, 2000, 1000, 1000, 1, 0, -1);
    EXPECT_EQ(ws_peek(store, 21, 12), 1000);
    EXPECT_EQ(ws_peek(store, 21, 25) & 3, 3);
    EXPECT_EQ(ws_peek(store, 23, 12), 1000);   // P2: (-50, 0) -> (0, 50)
    EXPECT_EQ(ws_peek(store, 23, 13), 1050);
    EXPECT_EQ(ws_peek(store, 23, 25) & 3, 3);
    EXPECT_EQ(ws_peek(store, 24, 12), 1000);   // P3: (50, 0) -> (0, -50)
    EXPECT_EQ(ws_peek(store, 24, 13), 950);
    const std::vector<int32_t> outline = {-950, 1050, 950, 950};   // (-50, -50) and (50, -50)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(ws_peek(store, 22, k), outline[k]) << k;
    const std::vector<int32_t> box = {972, 1022, 1028, 1078};      // P2's box, ordered
    for (int k = 0; k < 4; ++k) EXPECT_EQ(ws_peek(store, 23, 2 + k), box[k]) << k;
    // Without a turn the two mirrorings cancel: a plain move back.
    pgeo_transform_element_group(21, 1000, 1000, 3000, 2000, 3, 3, -1);
    EXPECT_EQ(ws_peek(store, 23, 12), 3000);
    EXPECT_EQ(ws_peek(store, 23, 13), 2050);
    // Other elements stay.
    EXPECT_EQ(ws_peek(store, 14, 12), 1000);
    EXPECT_EQ(ws_peek(store, 27, 12), 2000);
    unload(store);
}

TEST_F(ElementStore, TiedVertexMovesWithItsMarkAndTakesTheTracksEndingOnIt) {
    // T1: (100, 100) - (500, 100) - (500, 500), vertex 1 a junction; T2 ends on T1's segment 2
    // (vertex index 2) at (500, 300).
    const int32_t t1 = board_.add({id(PCB_TRACK, 1), 0, 100, 100, 500, 500, 0, 0, 0, 0, LAYER_C, 2, 0, 0, 0, 0, 0, 14},
                                  {100, 100, -500, 100, 500, 500});
    const int32_t t2 = board_.add({id(PCB_TRACK, 2), 0, 300, 300, 500, 300, 0, t1, 0, id(PCB_TRACK, 1), LAYER_C, 1, 0,
                                   2, 0, 0, 0, 14},
                                  {300, 300, 500, 300});
    // Move T1's vertex 1 (segment 2, end 0) to (700, 100): segment 2 now runs (700, 100) -
    // (500, 500); T2's end goes to its nearest point there.
    ws_read_record(s(), t2);
    pcmd_tie_to_track(t1, 0, 2, 700, 100);
    EXPECT_EQ(s()->buffer_record, t2);
    EXPECT_EQ(ws_peek(s(), t1, 34), -700);
    EXPECT_EQ(ws_peek(s(), t1, 35), 100);
    EXPECT_EQ(ws_peek(s(), t1, 4), 700);   // the box
    // The nearest point of (500, 300) on (700, 100)-(500, 500): t = 0.6, (580, 340).
    EXPECT_EQ(ws_peek(s(), t2, 34), 580);
    EXPECT_EQ(ws_peek(s(), t2, 35), 340);
    EXPECT_EQ(ws_peek(s(), t2, 4), 580);
    // A vertex without the mark moves alone: T1's last vertex (end 1 of segment 2).
    pcmd_tie_to_track(t1, 1, 2, 500, 900);
    EXPECT_EQ(ws_peek(s(), t1, 36), 500);
    EXPECT_EQ(ws_peek(s(), t1, 37), 900);
    EXPECT_EQ(ws_peek(s(), t2, 35), 340);
}

// Two tracks of a damaged board, each with both ends tied to the other's first segment at
// junction vertices: every moved end would move two ends again, without end. Each vertex
// moves once.
TEST_F(ElementStore, TracksTiedToEachOtherMoveEachVertexOnce) {
    const int32_t a = board_.add({id(PCB_TRACK, 1), 0, 100, 100, 300, 100, 0, 0, 0, 0, LAYER_C, 1, 1, 1, 0, 0, 0, 14},
                                 {-100, 100, -300, 100});
    const int32_t b = board_.add({id(PCB_TRACK, 2), 0, 100, 300, 300, 300, a, a, id(PCB_TRACK, 1), id(PCB_TRACK, 1),
                                  LAYER_C, 1, 1, 1, 0, 0, 0, 14},
                                 {-100, 300, -300, 300});
    board_.put(a, 6, {b, b, id(PCB_TRACK, 2), id(PCB_TRACK, 2)});
    // A's start to (200, 200): segment 1 of A runs (200, 200) - (300, 100), and B's start
    // (100, 300) goes to its nearest point there, the end (200, 200).
    pcmd_tie_to_track(a, 0, 1, 200, 200);
    EXPECT_EQ(ws_peek(s(), a, 32), -200);
    EXPECT_EQ(ws_peek(s(), a, 33), 200);
    EXPECT_EQ(ws_peek(s(), b, 32), -200);
    EXPECT_EQ(ws_peek(s(), b, 33), 200);
}

// A track tied at the very vertex that moves goes with it to the new place: at vertex 0 it holds
// index 0 (not the segment number 1 the move is given), and at the last vertex it goes to the
// vertex, not to the point of the turned segment nearest to where it was.
TEST_F(ElementStore, TracksTiedAtAMovedEndVertexGoWithIt) {
    const struct {
        const char* name;
        int end;             // the end of A that moves to (x, y)
        int32_t held;        // the index B's end holds on A
        std::vector<int32_t> a, b;
        int32_t x, y;
        std::vector<int32_t> b_after;
    } cases[] = {
        // A (100, 100)-(500, 100); its start goes to (100, 300), B ends at A's vertex 0.
        {"start", 0, 0, {-100, 100, 500, 100}, {100, 500, 100, 100}, 100, 300, {100, 500, 100, 300}},
        // A (100, 1000)-(500, 1000); its end goes to (500, 1200), B ends at A's vertex 1 (the
        // nearest point of the turned segment would be (420, 1160)).
        {"end", 1, 1, {100, 1000, -500, 1000}, {500, 1500, 500, 1000}, 500, 1200, {500, 1500, 500, 1200}},
    };
    int32_t number = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t a = board_.add({id(PCB_TRACK, number), 0, 0, 0, 0, 0, 0, 0, 0, 0, LAYER_C, 1, 0, 0, 0, 0, 0, 14},
                                     c.a);
        const int32_t b = board_.add({id(PCB_TRACK, number + 1), 0, 0, 0, 0, 0, 0, a, 0, id(PCB_TRACK, number), LAYER_C,
                                      1, 0, c.held, 0, 0, 0, 14},
                                     c.b);
        number += 2;
        pcmd_tie_to_track(a, c.end, 1, c.x, c.y);
        EXPECT_EQ(ws_peek(s(), a, 32 + 2 * c.end), -c.x);   // the mark stays
        EXPECT_EQ(ws_peek(s(), a, 33 + 2 * c.end), c.y);
        std::vector<int32_t> got;
        for (int32_t k = 32; k < 36; ++k) got.push_back(ws_peek(s(), b, k));
        EXPECT_EQ(got, c.b_after);
    }
}

TEST_F(ElementStore, HighlightMarksFollowRedrawnSegments) {
    const int32_t t = board_.add({id(PCB_TRACK, 1), 0, 100, 100, 500, 100, 0, 0, 0, 0, LAYER_C, 2},
                                 {100, 100, 300, 100, 500, 100});
    const uint32_t handle = ws_ring_new(s());
    ws_ring(s(), handle)->segments = {1, 2};
    board_.put(t, 25, {static_cast<int32_t>(handle >> 16), static_cast<int32_t>(handle & 0xFFFF)});
    gk_set_linewidth(1.0);
    pgeo_update_highlight_marks(t, 2, PGEO_HIGHLIGHT_PEN);
    EXPECT_EQ(gk_state().linewidth, 3.0);
    EXPECT_EQ(gk_state().line_colour, PCB_COLOUR_BACKGROUND);
    pgeo_update_highlight_marks(t, 2, PGEO_HIGHLIGHT_REMOVE);
    EXPECT_EQ(ws_ring(s(), handle)->segments, std::vector<int32_t>{1});
    // Segment 3 is not marked: the pen keeps its width.
    gk_set_linewidth(1.0);
    pgeo_update_highlight_marks(t, 3, PGEO_HIGHLIGHT_PEN);
    EXPECT_EQ(gk_state().linewidth, 1.0);
    // The last mark gone, the ring goes and the words are cleared.
    pgeo_update_highlight_marks(t, 1, PGEO_HIGHLIGHT_REMOVE);
    EXPECT_EQ(ws_ring(s(), handle), nullptr);
    EXPECT_EQ(ws_peek(s(), t, 25), 0);
    EXPECT_EQ(ws_peek(s(), t, 26), 0);
}

TEST_F(ElementStore, CopyLongsCopiesEntriesZeroToN) {
    const int32_t src[4] = {1, 2, 3, 4};
    int32_t dst[4] = {0, 0, 0, 0};
    pcb_copy_longs(dst, src, 2);
    EXPECT_EQ(dst[0], 1);
    EXPECT_EQ(dst[2], 3);
    EXPECT_EQ(dst[3], 0);
}

}  // namespace
