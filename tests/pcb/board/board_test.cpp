// Meaning of the words: identities, layers, header, dates, board drawing, element chain.
#include <cstring>

#include "board_test_util.h"

using boardtest::fixture_bytes;
using boardtest::messages;
using boardtest::StoreTest;
using testutil::TempDir;

namespace {

// ---- Identities and layers ------------------------------------------------------------------

TEST(ElementId, PrintedWithTheTypeLetter) {
    // Each case ties a type and number to the identity type * 4096 + number and to its printed
    // text, the type's letter then the number. For example, 1 * 4096 + 12 = 4108 prints "T12".
    struct Case {
        int type;
        int32_t number;
        int32_t id;
        const char* text;
    } cases[] = {
        {0, 1, 1, "L1"},           {1, 12, 4108, "T12"},       {2, 1, 8193, "P1"},
        {3, 7, 12295, "E7"},       {4, 2, 16386, "J2"},        {5, 30, 20510, "G30"},
        {6, 4095, 28671, "F4095"}, {7, 1, 28673, "V1"},        {8, 1, 32769, "B1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(pcb_make_id(c.type, c.number), c.id);
        EXPECT_EQ(pcb_id_type(c.id), c.type);
        EXPECT_EQ(pcb_id_number(c.id), c.number);
        char buf[16];
        EXPECT_STREQ(pcb_id_text(buf, sizeof buf, c.id), c.text);
    }
    // Stored as a signed word, an identity of type 8 or more is negative.
    EXPECT_EQ(pcb_id_type(static_cast<int16_t>(32769)), 8);
    // The erased identity has type 15, which has no letter, so it prints "?0".
    EXPECT_EQ(pcb_id_type(PCB_ERASED_ID), 15);
    EXPECT_EQ(pcb_id_number(PCB_ERASED_ID), 0);
    char buf[16];
    EXPECT_STREQ(pcb_id_text(buf, sizeof buf, PCB_ERASED_ID), "?0");
}

TEST(ElementId, NumbersOutsideOneTo4095AreRefused) {
    // The number must be 1 to 4095 and the type 0 to 8; anything else gives identity 0.
    EXPECT_EQ(pcb_make_id(2, 0), 0);
    EXPECT_EQ(pcb_make_id(2, 4096), 0);
    EXPECT_EQ(pcb_make_id(9, 1), 0);
    EXPECT_EQ(pcb_make_id(-1, 1), 0);
}

TEST(ElementKinds, PadTypes) {
    // Types 2, 3, 6, 7 and 31 count as pads; the others tried, including 15 of an erased element,
    // do not.
    for (int type : {2, 3, 6, 7, 31}) EXPECT_EQ(pcb_is_pad_type(type), 1) << type;
    for (int type : {0, 1, 4, 5, 8, 15, 30}) EXPECT_EQ(pcb_is_pad_type(type), 0) << type;
}

TEST(ElementKinds, LayerNames) {
    // Layers 0, 7, 8 and 9 have letter names, layer 3 its digit, and layer 10 gives "?".
    EXPECT_STREQ(pcb_layer_name(0), "C");
    EXPECT_STREQ(pcb_layer_name(3), "3");
    EXPECT_STREQ(pcb_layer_name(7), "NC");
    EXPECT_STREQ(pcb_layer_name(8), "SC");
    EXPECT_STREQ(pcb_layer_name(9), "SNC");
    EXPECT_STREQ(pcb_layer_name(10), "?");
    // Each table entry holds four chars, room for "SNC" and its terminating zero.
    EXPECT_EQ(sizeof PCB_LAYER_NAMES[0], 4u);
}

TEST(ElementKinds, TextFieldsByType) {
    // words stands for an element's 32 words, with word 0 its identity. f receives up to three
    // fields, each a start word and a capacity, and the call returns how many it filled.
    int32_t words[32] = {};
    PcbTextField f[3];
    words[0] = pcb_make_id(PCB_TEXT, 1);
    // A text element has one field, at word 28 with capacity 8.
    ASSERT_EQ(pcb_element_text_fields(words, f), 1);
    EXPECT_EQ(f[0].word, 28);
    EXPECT_EQ(f[0].capacity, 8);
    for (int type : {PCB_TRACK, PCB_PLANE}) {
        words[0] = pcb_make_id(type, 1);
        ASSERT_EQ(pcb_element_text_fields(words, f), 1);
        EXPECT_EQ(f[0].word, 20);
    }
    // These four types have fields at words 6, 20 and 29, but only while word 6 is 0.
    for (int type : {PCB_COMPONENT, PCB_EDGE, PCB_PAD_GROUP, PCB_FLAT_PACK}) {
        words[0] = pcb_make_id(type, 1);
        words[6] = 0;
        ASSERT_EQ(pcb_element_text_fields(words, f), 3);
        EXPECT_EQ(f[0].word, 6);
        EXPECT_EQ(f[1].word, 20);
        EXPECT_EQ(f[2].word, 29);
        // A member of a pad group: word 6 negative, no text fields at all.
        words[6] = -3;
        EXPECT_EQ(pcb_element_text_fields(words, f), 0);
        words[6] = 0xFFFD;  // the same word unsigned
        // Word 6 written as 0xFFFD counts as -3 too, so it is read as a signed 16-bit value.
        EXPECT_EQ(pcb_element_text_fields(words, f), 0);
    }
    words[6] = 0;
    words[0] = pcb_make_id(PCB_VIA, 1);
    // Neither a via nor an erased element has text fields.
    EXPECT_EQ(pcb_element_text_fields(words, f), 0);
    words[0] = PCB_ERASED_ID;
    EXPECT_EQ(pcb_element_text_fields(words, f), 0);
}

TEST(ElementKinds, PadConnectionWords) {
    // Each case gives the type, words 6 and 11, the pad asked for, and the first word and count
    // expected for that pad's connections.
    struct Case {
        int type;
        int32_t word6, word11, pad;
        int32_t first, count;
    } cases[] = {
        {PCB_VIA, 0, 1, 1, 28, 4},          // a via: words 28-31
        {PCB_COMPONENT, -2, 1, 1, 28, 4},   // a single-pad member
        {PCB_COMPONENT, -1, 3, 2, 32, 4},   // second pad of a pad-row member
        {PCB_COMPONENT, 0, 1, 1, 32, 32},   // a one-pad component: 32 words
        {PCB_COMPONENT, 0, 14, 3, 40, 4},
        {PCB_FLAT_PACK, 0, 8, 2, 36, 4},
        {PCB_EDGE, 0, 1, 1, 32, 32},
    };
    // For pads of a many-pad component or flat pack, the first word is 32 + 4 * (pad - 1), so pad
    // 3 is at 40 and pad 2 at 36. A pad-row member counts from 28, putting its pad 2 at 32. A
    // one-pad component or an edge gets all 32 words from 32.
    for (const Case& c : cases) {
        int32_t first = -1;
        EXPECT_EQ(pcb_pad_connection_words(c.type, c.word6, c.word11, c.pad, &first), c.count);
        EXPECT_EQ(first, c.first);
    }
}

// ---- Dates ------------------------------------------------------------------------------------

TEST(PackedDate, TextChecksMonthAndReadsTheWordUnsigned) {
    // A packed date is (year - 1980) * 512 + month * 32 + day, so 11 * 512 + 10 * 32 + 8 = 5960 is
    // 8 Oct 1991.
    struct Case {
        int32_t packed;
        const char* text;
    } cases[] = {
        {5960, "08-Oct-91"},                       // 1991-10-08
        {(1980 - 1980) * 512 + 1 * 32 + 1, "01-Jan-80"},
        {(1999 - 1980) * 512 + 12 * 32 + 31, "31-Dec-99"},
        {(2044 - 1980) * 512 + 12 * 32 + 31 - 65536, "31-Dec-44"},  // bit 15 set
        {(2005 - 1980) * 512 + 3 * 32 + 17, "17-Mar-05"},          // two digits past 1999
        {(2000 - 1980) * 512 + 1 * 32 + 1, "01-Jan-00"},
        {(1991 - 1980) * 512 + 13 * 32 + 1, ""},  // month 13
        {(1991 - 1980) * 512 + 15 * 32 + 1, ""},  // month 15
        {(1991 - 1980) * 512 + 0 * 32 + 9, ""},   // month 0
        {32, ""},
        {0, ""},
    };
    // The buffer starts as "x", so an empty expected text shows that a refused date overwrites it.
    // 32 is month 1 with day 0, and 0 is month 0; both give "".
    for (const Case& c : cases) {
        char buf[32] = "x";
        EXPECT_STREQ(pcb_date_text(buf, sizeof buf, c.packed), c.text) << c.packed;
    }
    EXPECT_EQ(pcb_pack_date(1991, 10, 8), 5960);
    // 64 * 512 + 12 * 32 + 31 = 33183 sets bit 15. Unpacking its signed form, 33183 - 65536, still
    // gives 2044.
    EXPECT_EQ(pcb_pack_date(2044, 12, 31), 33183);
    int y, m, d;
    pcb_unpack_date(33183 - 65536, &y, &m, &d);
    EXPECT_EQ(y, 2044);
    EXPECT_EQ(m, 12);
    EXPECT_EQ(d, 31);
}

// ---- Header -----------------------------------------------------------------------------------

class HeaderTest : public StoreTest {};

TEST_F(HeaderTest, FreshHeader) {
    store = ws_new("pcb1.tmp");
    // Records 1 and 2 are written. Word 1 is 12, the record where elements begin, words 2 and 3
    // are both 5960, word 13 is the revision given (-1 here), and every other word is zero.
    pcb_write_fresh_header(store, -1);
    EXPECT_EQ(ws_record_count(store), 2);
    EXPECT_EQ(store->modified, 1);
    const int32_t expected[14] = {0, 12, 5960, 5960, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1};
    for (int w = 0; w < 14; ++w) EXPECT_EQ(ws_peek(store, 1, w), expected[w]) << w;
    for (int w = 14; w < 32; ++w) EXPECT_EQ(ws_peek(store, 1, w), 0) << w;
    for (int w = 0; w < 16; ++w) EXPECT_EQ(ws_peek(store, 2, w), 0) << w;
    PcbHeader h;
    pcb_read_header(store, &h);
    EXPECT_TRUE(pcb_header_is_legal(&h));
    EXPECT_EQ(h.created, 5960);
    EXPECT_EQ(h.revision, -1);
}

// Each word after the flags packs two byte values as high * 256 + low, such as 200 * 256 + 14. The
// three flags set here give 8 + 64 + 128 in word 0. The checks mask to 16 bits, since a high byte
// of 128 or more makes the stored word negative.
TEST_F(HeaderTest, DefaultBytesAreUnsigned) {
    WorkingDefaults d{};
    d.space_tolerance = 200;
    d.track_width = 14;
    d.outline_clearance = 39;
    d.text_size = 250;
    d.grid_pitch = 100;
    d.pad_hole_diameter = 127;
    d.pad_land_diameter = 255;
    d.snap = 1;
    d.draw_pad1_square = 1;
    d.elongated_nc_only = 1;
    int32_t words[5];
    pcb_defaults_to_words(&d, words);
    EXPECT_EQ(words[0], 8 + 64 + 128);
    EXPECT_EQ(words[1] & 0xFFFF, 200 * 256 + 14);
    EXPECT_EQ(words[2] & 0xFFFF, 39 * 256 + 250);
    EXPECT_EQ(words[4] & 0xFFFF, 127 * 256 + 255);

    store = ws_new("pcb1.tmp");
    pcb_write_fresh_header(store, 0);
    // The five words go to header words 14 to 18, where pcb_read_header takes the defaults from.
    ws_seek(store, 1, 14);
    for (int32_t w : words) ws_put_word(store, w);
    EXPECT_LT(ws_peek(store, 1, 15), 0);  // the high byte 200 makes the word negative
    PcbHeader h;
    pcb_read_header(store, &h);
    // 200 and 255 read back from negative words, so each byte is taken unsigned.
    EXPECT_EQ(h.defaults.space_tolerance, 200);
    EXPECT_EQ(h.defaults.track_width, 14);
    EXPECT_EQ(h.defaults.text_size, 250);
    EXPECT_EQ(h.defaults.pad_land_diameter, 255);
    EXPECT_EQ(h.defaults.snap, 1);
    EXPECT_EQ(h.defaults.unit, 0);
    EXPECT_EQ(h.defaults.elongated_nc_only, 1);
    EXPECT_EQ(h.defaults.draw_pad1_square, 1);
}

TEST_F(HeaderTest, WritesDefaultsAndVoltageLayers) {
    store = ws_new("pcb1.tmp");
    pcb_write_fresh_header(store, 0);
    WorkingDefaults d = pcb_default_working_defaults();
    EXPECT_EQ(d.grid_pitch, 100);
    EXPECT_EQ(d.displayed_pitch, 1);
    d.unit = 1;
    pcb_write_working_defaults(store, &d);
    // Flags: unit (bit 0) and snap (bit 3); 14 x 256 + 14; 39 x 256 + 117; 100; 39 x 256 + 56.
    const int32_t expected[5] = {9, 3598, 10101, 100, 10040};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(ws_peek(store, 1, 14 + k), expected[k]) << k;

    VoltageLayerTable t{};
    t.flag[0] = 1;
    t.voltage[0] = 5;
    t.flag[7] = 1;
    t.voltage[7] = -12;
    t.voltage[3] = 99;  // a voltage without its flag is kept but not a voltage layer
    pcb_write_voltage_table(store, &t);
    // Flag k is bit k of word 19, so flags 0 and 7 give 0x81. Voltage k goes to word 20 + k.
    EXPECT_EQ(ws_peek(store, 1, 19), 0x81);
    EXPECT_EQ(ws_peek(store, 1, 20), 5);
    EXPECT_EQ(ws_peek(store, 1, 27), -12);
    PcbHeader h;
    pcb_read_header(store, &h);
    // Layer 3 keeps its voltage of 99 while its flag stays 0.
    EXPECT_EQ(h.voltages.flag[0], 1);
    EXPECT_EQ(h.voltages.flag[3], 0);
    EXPECT_EQ(h.voltages.voltage[3], 99);
    EXPECT_EQ(h.voltages.voltage[7], -12);
    EXPECT_EQ(h.defaults.unit, 1);
    EXPECT_EQ(h.defaults.text_size, 117);
}

TEST_F(HeaderTest, ReadsTheBoardHeader) {
    TempDir dir(true);
    testutil::write_file(dir.file("a.pcb"), fixture_bytes("allkinds.pcb"));
    // The fixture's header gives record 12 as the first element and four long texts.
    store = ws_open("a.pcb", "a.pcb", WS_LOAD);
    ASSERT_NE(store, nullptr) << messages();
    PcbHeader h;
    pcb_read_header(store, &h);
    EXPECT_TRUE(pcb_header_is_legal(&h));
    EXPECT_EQ(h.first_element_record, 12);
    EXPECT_EQ(h.created, 5960);
    EXPECT_EQ(h.revised, 5960);
    EXPECT_EQ(h.board_width, 4000);
    EXPECT_EQ(h.board_height, 3000);
    EXPECT_EQ(h.revision, 3);
    EXPECT_EQ(h.defaults.snap, 1);
    EXPECT_EQ(h.defaults.draw_pad1_square, 1);
    EXPECT_EQ(h.defaults.socket_on_dil, 0);
    EXPECT_EQ(h.defaults.space_tolerance, 14);
    EXPECT_EQ(h.defaults.track_width, 14);
    EXPECT_EQ(h.defaults.outline_clearance, 39);
    EXPECT_EQ(h.defaults.text_size, 117);
    EXPECT_EQ(h.defaults.grid_pitch, 100);
    EXPECT_EQ(h.defaults.pad_hole_diameter, 39);
    EXPECT_EQ(h.defaults.pad_land_diameter, 56);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(h.voltages.flag[k], 0) << k;
    EXPECT_EQ(h.voltages.flag[7], 1);
    EXPECT_EQ(h.voltages.voltage[7], 5);
    EXPECT_EQ(h.format_width, 4000);
    EXPECT_EQ(h.long_text_count, 4);
    EXPECT_EQ(h.header_version, 6);
    EXPECT_EQ(h.routing_area[2], 4000);
    EXPECT_EQ(h.routing_area[3], 3000);

    PcbBoardDrawing d;
    pcb_read_board_drawing(store, &d);
    EXPECT_FALSE(d.old_layout);
    ASSERT_EQ(d.outline.size(), 1u);
    ASSERT_EQ(d.outline[0].size(), 5u);
    EXPECT_EQ(d.outline[0][2].x, 4000);
    EXPECT_EQ(d.outline[0][2].y, 3000);
    EXPECT_TRUE(d.inner_artwork.empty());
    ASSERT_EQ(d.reference_marks.size(), 1u);
    ASSERT_EQ(d.reference_marks[0].size(), 3u);
    EXPECT_EQ(d.reference_marks[0][0].x, -197);
    EXPECT_EQ(d.reference_marks[0][2].y, -197);
}

// Word 0 of 1 with elements from record 5 is not taken as a board header, unlike the fresh
// header's 0 and 12.
TEST_F(HeaderTest, GroupFileHeaderIsNotABoard) {
    store = ws_new("grp.sub");
    ws_seek(store, 1, 0);
    ws_put_word(store, 1);
    ws_put_word(store, 5);
    PcbHeader h;
    pcb_read_header(store, &h);
    EXPECT_FALSE(pcb_header_is_legal(&h));
}

// Word 1 of 5 leaves records 2 to 4 before the elements. Record 2's word 11 gives the last point's
// index, 3, so four x, y pairs are read from record 3.
TEST_F(HeaderTest, OldLayoutOutlineIsOnePolylineOfPairs) {
    store = ws_new("old.pcb");
    ws_seek(store, 1, 1);
    ws_put_word(store, 5);
    ws_seek(store, 2, 11);
    ws_put_word(store, 3);  // index of the last point
    ws_seek(store, 3, 0);
    for (int32_t v : {0, 0, 2000, 0, 2000, 1000, 0, 0}) ws_put_word(store, v);
    PcbBoardDrawing d;
    pcb_read_board_drawing(store, &d);
    EXPECT_TRUE(d.old_layout);
    ASSERT_EQ(d.outline.size(), 1u);
    ASSERT_EQ(d.outline[0].size(), 4u);
    EXPECT_EQ(d.outline[0][2].x, 2000);
    EXPECT_EQ(d.outline[0][2].y, 1000);
}

TEST_F(HeaderTest, DrawingStopsAtTheFirstElement) {
    store = ws_new("cut.pcb");
    ws_seek(store, 1, 1);
    ws_put_word(store, 6);  // room: records 3-5, 96 words
    ws_seek(store, 3, 0);
    // A polyline is a point count then x, y pairs; this one has 2 points, (0, 0) and (10, 10).
    for (int32_t v : {2, 0, 0, 10, 10}) ws_put_word(store, v);
    ws_put_word(store, 60);  // 60 points would run past the header
    PcbBoardDrawing d;
    pcb_read_board_drawing(store, &d);
    ASSERT_EQ(d.outline.size(), 1u);
    EXPECT_EQ(d.outline[0].size(), 2u);
}

// ---- Element chain ------------------------------------------------------------------------------

class ElementTest : public StoreTest {
protected:
    // Each element test starts from an empty board whose header puts elements from record 12.
    void SetUp() override {
        StoreTest::SetUp();
        store = ws_new("pcb1.tmp");
        pcb_write_fresh_header(store, 0);
    }
    // record_buffer counts from 1, so index k holds word k - 1. The identity goes to word 0 and x
    // to words 2 and 12, while word 1, the chain link, is set by the store.
    void fill(int32_t id, int32_t x) {
        for (int k = 1; k <= 32; ++k) store->record_buffer[k] = 0;
        store->record_buffer[1] = id;
        store->record_buffer[3] = x;
        store->record_buffer[13] = x;
    }
};

TEST_F(ElementTest, StoresAtTheEndRecord) {
    EXPECT_EQ(pcb_first_element(store), 0);
    EXPECT_EQ(pcb_end_record(store), 12);
    // The end has room for WS_MAX_RECORD - 12 records, from record 12 to the last, and no more.
    EXPECT_EQ(pcb_room_at_end(store, WS_MAX_RECORD - 12), 1);
    EXPECT_EQ(pcb_room_at_end(store, WS_MAX_RECORD - 11), 0);
    int32_t highest = 0;
    fill(pcb_new_element_id(store, PCB_TEXT, &highest), 500);
    EXPECT_EQ(highest, 1);
    // 28 + 4 = 32 words fit in record 12, whose link names 13, the new end. The label exceeds the
    // field's capacity of 8, yet it reads back whole through ws_get_text, and word 28 then holds
    // 128.
    EXPECT_EQ(pcb_store_element(store, 28 + 4, PCB_STORE_AT_END, "A LABEL LONGER THAN 8", nullptr, 0), 12);
    EXPECT_EQ(ws_peek(store, 12, 0), 1);
    EXPECT_EQ(ws_peek(store, 12, 1), 13);
    EXPECT_EQ(ws_peek(store, 12, 2), 500);
    EXPECT_EQ(ws_peek(store, 12, 28), 128);
    char text[64];
    ws_get_text(store, 12, 28, text, sizeof text, 8);
    EXPECT_STREQ(text, "A LABEL LONGER THAN 8");
    // The element is read back into the buffer.
    EXPECT_EQ(store->buffer_record, 12);
    EXPECT_EQ(store->record_buffer[2], 13);

    // A track of three vertices with room for nine: 50 words, two records.
    highest = 0;
    fill(pcb_new_element_id(store, PCB_TRACK, &highest), 100);
    store->record_buffer[12] = 2;  // word 11: last vertex index
    const int32_t vertices[] = {100, 100, 300, 100, 300, 400};
    // 50 words take records 13 and 14. The vertices start at word 32, which is record 14's word 0,
    // and the six unused vertex slots stay zero.
    EXPECT_EQ(pcb_store_element(store, 32 + 2 * 9, PCB_STORE_AT_END, nullptr, vertices, 6), 13);
    EXPECT_EQ(ws_peek(store, 13, 1), 15);
    EXPECT_EQ(ws_peek(store, 14, 4), 300);
    EXPECT_EQ(ws_peek(store, 14, 5), 400);
    EXPECT_EQ(ws_peek(store, 14, 6), 0);
    // The end record 15 is all zero. Record 13 links to it, so the walk finds no element after 13.
    EXPECT_EQ(pcb_end_record(store), 15);
    for (int w = 0; w < 32; ++w) EXPECT_EQ(ws_peek(store, 15, w), 0);
    EXPECT_EQ(pcb_first_element(store), 12);
    EXPECT_EQ(pcb_next_element(store, 12), 13);
    EXPECT_EQ(pcb_next_element(store, 13), 0);
    EXPECT_EQ(pcb_element_records(store, 13), 2);
}

TEST_F(ElementTest, ErasedRecordsAreReusedWhenTheSizeMatches) {
    int32_t texts = 0, vias = 0;
    fill(pcb_new_element_id(store, PCB_TEXT, &texts), 1);
    pcb_store_element(store, 32, PCB_STORE_AT_END, "LONGER THAN EIGHT", nullptr, 0);  // R12
    // h is the long text's handle, made from words 29 and 30 of record 12.
    uint32_t h = ws_handle_of(ws_peek(store, 12, 29), ws_peek(store, 12, 30));
    fill(pcb_new_element_id(store, PCB_VIA, &vias), 2);
    pcb_store_element(store, 32, PCB_STORE_AT_END, nullptr, nullptr, 0);  // R13
    fill(pcb_new_element_id(store, PCB_TEXT, &texts), 3);
    pcb_store_element(store, 32, PCB_STORE_AT_END, "T2", nullptr, 0);  // R14, L2

    // The erased record keeps its link, so the chain still runs through 12, and its long text and
    // word 28 are cleared. The highest text number falls back to 2, held by record 14.
    pcb_erase_element(store, 12);
    EXPECT_EQ(ws_peek(store, 12, 0), PCB_ERASED_ID);
    EXPECT_EQ(ws_peek(store, 12, 1), 13);  // it keeps its place in the chain
    EXPECT_EQ(ws_text(store, h), nullptr);
    EXPECT_EQ(ws_peek(store, 12, 28), 0);
    EXPECT_EQ(pcb_highest_number(store, PCB_TEXT), 2);

    // Two records do not fit the one-record gap: the element goes to the end.
    fill(pcb_make_id(PCB_COMPONENT, 1), 4);
    // The component takes records 15 and 16, so once the gap is used the next via goes to 17.
    EXPECT_EQ(pcb_store_element(store, 64, PCB_STORE_REUSE, nullptr, nullptr, 0), 15);
    // One record does, when reuse is asked for.
    fill(pcb_make_id(PCB_VIA, 2), 5);
    // The via takes record 12 and keeps its link to 13.
    EXPECT_EQ(pcb_store_element(store, 32, PCB_STORE_REUSE, nullptr, nullptr, 0), 12);
    EXPECT_EQ(ws_peek(store, 12, 1), 13);
    EXPECT_EQ(ws_peek(store, 12, 2), 5);
    fill(pcb_make_id(PCB_VIA, 3), 6);
    EXPECT_EQ(pcb_store_element(store, 32, PCB_STORE_REUSE, nullptr, nullptr, 0), 17);
}

// The store keeps the end record it found and the count of erased elements: what it keeps
// must follow every change of the chain, or elements would be written over.
TEST_F(ElementTest, KeptEndRecordFollowsTheChain) {
    fill(pcb_make_id(PCB_VIA, 1), 1);
    ASSERT_EQ(pcb_store_element(store, 32, PCB_STORE_AT_END, nullptr, nullptr, 0), 12);
    EXPECT_EQ(pcb_end_record(store), 13);
    // Reuse finds no erased element, counts none, and stores at the end.
    fill(pcb_make_id(PCB_VIA, 2), 2);
    ASSERT_EQ(pcb_store_element(store, 32, PCB_STORE_REUSE, nullptr, nullptr, 0), 13);
    EXPECT_TRUE(store->erased_counted);
    EXPECT_EQ(store->erased_count, 0);
    // An erased element is counted, and reused.
    pcb_erase_element(store, 12);
    EXPECT_EQ(store->erased_count, 1);
    fill(pcb_make_id(PCB_VIA, 3), 3);
    EXPECT_EQ(pcb_store_element(store, 32, PCB_STORE_REUSE, nullptr, nullptr, 0), 12);
    EXPECT_EQ(store->erased_count, 0);
    // The end record is taken again while it still ends the chain.
    EXPECT_EQ(pcb_end_record(store), 14);
    // The first element record moved behind the kept end record (a header grown by a board
    // format): the kept record no longer counts.
    ws_seek(store, 1, 1);
    ws_put_word(store, 20);
    ws_seek(store, 20, 0);
    pcb_put_zero_words(store, 32);
    EXPECT_EQ(pcb_end_record(store), 20);
    // A chain cut short by hand, with the store told: the walk finds the new end.
    ws_seek(store, 1, 1);
    ws_put_word(store, 12);
    ws_seek(store, 13, 1);
    ws_put_word(store, 0);
    pcb_forget_chain_end(store);
    // Record 13's link of 0 makes it the end record. Forgetting the chain end also drops the
    // erased count.
    EXPECT_EQ(pcb_end_record(store), 13);
    EXPECT_FALSE(store->erased_counted);
}

// Two planes take records 12 and 13. After the erase the highest number is found again from the
// chain, so number 2 is handed out anew.
TEST_F(ElementTest, ErasingTheHighestNumberFreesIt) {
    int32_t highest = 0;
    fill(pcb_new_element_id(store, PCB_PLANE, &highest), 1);
    pcb_store_element(store, 32, PCB_STORE_AT_END, nullptr, nullptr, 0);
    fill(pcb_new_element_id(store, PCB_PLANE, &highest), 2);
    int32_t r = pcb_store_element(store, 32, PCB_STORE_AT_END, nullptr, nullptr, 0);
    EXPECT_EQ(pcb_id_number(ws_peek(store, r, 0)), 2);
    // A highlight ring goes with the element.
    uint32_t ring = ws_ring_new(store);
    // The ring handle goes in words 29 and 30, high half first, the order ws_handle_of reads a
    // text handle in.
    ws_seek(store, r, 29);
    ws_put_word(store, static_cast<int32_t>(ring >> 16));
    ws_put_word(store, static_cast<int32_t>(ring & 0xFFFF));
    pcb_erase_element(store, r);
    EXPECT_EQ(ws_ring(store, ring), nullptr);
    highest = pcb_highest_number(store, PCB_PLANE);
    EXPECT_EQ(highest, 1);
    EXPECT_EQ(pcb_new_element_id(store, PCB_PLANE, &highest), pcb_make_id(PCB_PLANE, 2));
}

TEST_F(ElementTest, IllegalIdentitiesAreRefused) {
    // 4096 * 2 is type 2 with number 0, and 32769 held signed is the type-8 identity of number 1.
    // Both, and the erased identity, are refused here.
    for (int32_t id : {0, 4096 * 2, static_cast<int32_t>(static_cast<int16_t>(32769)), PCB_ERASED_ID}) {
        messages().clear();
        fill(id, 1);
        EXPECT_EQ(pcb_store_element(store, 32, PCB_STORE_AT_END, nullptr, nullptr, 0), 0) << id;
        EXPECT_EQ(messages(), "\nIllegal element identity.");
    }
    // Nothing refused was stored: the end record is still 12 and the store still has 2 records.
    EXPECT_EQ(pcb_end_record(store), 12);
    EXPECT_EQ(ws_record_count(store), 2);
}

TEST_F(ElementTest, NumbersNeverPass4095) {
    int32_t highest = 0;
    // Vias 1 to 4095 fill records 12 to 4106, one record each.
    for (int32_t n = 1; n <= PCB_MAX_NUMBER; ++n) {
        int32_t id = pcb_new_element_id(store, PCB_VIA, &highest);
        ASSERT_EQ(id, 7 * 4096 + n);
        fill(id, n);
        ASSERT_EQ(pcb_store_element(store, 32, PCB_STORE_AT_END, nullptr, nullptr, 0), 11 + n);
    }
    EXPECT_EQ(highest, 4095);
    // A number given up again is handed out once the count has reached 4095.
    pcb_erase_element(store, 12 + 16);  // V17
    int32_t id = pcb_new_element_id(store, PCB_VIA, &highest);
    EXPECT_EQ(id, 7 * 4096 + 17);
    fill(id, 17);
    // Reuse puts V17 back in its erased record, 28.
    EXPECT_EQ(pcb_store_element(store, 32, PCB_STORE_REUSE, nullptr, nullptr, 0), 28);
    // Every number taken: no identity, and nothing is stored.
    messages().clear();
    EXPECT_EQ(pcb_new_element_id(store, PCB_VIA, &highest), 0);
    EXPECT_EQ(messages(), "\nBoard full: no V number left.");
    fill(0, 1);
    EXPECT_EQ(pcb_store_element(store, 32, PCB_STORE_AT_END, nullptr, nullptr, 0), 0);
    // The end record stays just after the last via, at 12 + 4095 = 4107.
    EXPECT_EQ(pcb_end_record(store), 12 + 4095);
    // Other types still have their numbers.
    int32_t tracks = 0;
    // Numbers are counted per type, so the first track is 1 * 4096 + 1.
    EXPECT_EQ(pcb_new_element_id(store, PCB_TRACK, &tracks), 4096 + 1);
}

TEST_F(ElementTest, HugeSizesAreRefusedAsFull) {
    // Sizes are in words. The two largest lie where rounding up to whole 32-word records would
    // pass INT32_MAX, yet all three are refused with "Board full." and nothing is stored.
    for (int32_t size : {WS_MAX_RECORD * 32, INT32_MAX - 30, INT32_MAX}) {
        messages().clear();
        fill(pcb_make_id(PCB_PLANE, 1), 1);
        EXPECT_EQ(pcb_store_element(store, size, PCB_STORE_AT_END, nullptr, nullptr, 0), 0) << size;
        EXPECT_EQ(messages(), "\nBoard full.");
    }
    EXPECT_EQ(pcb_end_record(store), 12);
    EXPECT_EQ(ws_record_count(store), 2);
}

TEST_F(ElementTest, LinksNeverPass32767) {
    TempDir dir(true);
    // One element from record 12 to 32766 leaves the end record at 32767.
    fill(pcb_make_id(PCB_PLANE, 1), 1);
    // (WS_MAX_RECORD - 12) * 32 words fill every record from 12 up to just below WS_MAX_RECORD.
    // That record's number becomes the link and the end record.
    const int32_t records = WS_MAX_RECORD - 12;
    ASSERT_EQ(pcb_store_element(store, records * 32, PCB_STORE_AT_END, nullptr, nullptr, 0), 12);
    EXPECT_EQ(ws_peek(store, 12, 1), WS_MAX_RECORD);
    EXPECT_EQ(pcb_end_record(store), WS_MAX_RECORD);
    EXPECT_EQ(pcb_room_at_end(store, 0), 1);
    EXPECT_EQ(pcb_room_at_end(store, 1), 0);
    fill(pcb_make_id(PCB_VIA, 1), 1);
    messages().clear();
    EXPECT_EQ(pcb_store_element(store, 32, PCB_STORE_AT_END, nullptr, nullptr, 0), 0);
    EXPECT_EQ(messages(), "\nBoard full.");
    // The refused via left the end record's words 0 and 1 at zero.
    EXPECT_EQ(ws_peek(store, WS_MAX_RECORD, 0), 0);
    EXPECT_EQ(ws_peek(store, WS_MAX_RECORD, 1), 0);
    // The full board saves and loads again.
    ASSERT_EQ(ws_save(store, WS_KEEP_PAGES), WS_RELEASE_PAGES);
    // The saved file holds WS_MAX_RECORD records of 64 bytes, 32 two-byte words each, plus 4
    // bytes.
    EXPECT_EQ(testutil::read_file(dir.file("pcb1.tmp")).size(), static_cast<size_t>(WS_MAX_RECORD) * 64 + 4);
    WordStore* again = ws_open("x", "pcb1.tmp", WS_LOAD);
    ASSERT_NE(again, nullptr) << messages();
    EXPECT_EQ(ws_record_count(again), WS_MAX_RECORD);
    EXPECT_EQ(pcb_end_record(again), WS_MAX_RECORD);
    ws_free(again);
}

}  // namespace

TEST(WidthCode, QuotientAndHalfWidthPerStrand) {
    struct Case {
        int32_t width, code;
    };
    // q = round(w / 29); r = round(w / 2) when q is 0, else round(w / 2q).
    const Case cases[] = {{14, 7}, {60, 527}, {10, 5}, {15, 256 + 8}, {29, 256 + 15}, {100, 3 * 256 + 17}};
    // The code is q * 256 + r. Width 60 gives q = round(60 / 29) = 2 and r = round(60 / 4) = 15,
    // so 527. Width 15 gives q = 1 and r = round(7.5) = 8, so 264: a half rounds up.
    for (const Case& c : cases) EXPECT_EQ(pcb_width_code(c.width), c.code) << c.width;
}

TEST(NetLabels, SupplySpellingsMatchAndOtherLabelsOnlyThemselves) {
    struct Case {
        const char* a;
        const char* b;
        int match;
    };
    // VCC, 5V, +5V and P5V are one supply, as are 0V, GND and +0V, and 12V, +12V and P12V. These
    // match without regard to case. Other labels match only their exact spelling, so "clk" and
    // "CLK" differ, and near spellings such as "5V1" or "-5V" are not supplies.
    const Case cases[] = {
        {"5V", "+5V", 1},     {"5V", "P5V", 1},   {"VCC", "+5V", 1},  {"vcc", "p5v", 1},   {"VCC", "5V", 1},
        {"0V", "GND", 1},     {"gnd", "+0V", 1},  {"12V", "P12V", 1}, {"+12V", "12V", 1},  {"CLK", "CLK", 1},
        {"", "", 1},          {"5V", "12V", 0},   {"VCC", "GND", 0},  {"5V", "0V", 0},     {"clk", "CLK", 0},
        {"#3", "#4", 0},      {"", "GND", 0},     {"P5", "5V", 0},    {"+V", "V", 0},      {"5V1", "5V", 0},
        {"PV", "P0V", 0},     {"-5V", "5V", 0},   {"VCC1", "5V", 0},
    };
    for (const Case& c : cases) {
        // Each pair is checked both ways round, so a match must not depend on the order of the
        // labels.
        EXPECT_EQ(pcb_net_labels_match(c.a, c.b), c.match) << c.a << " " << c.b;
        EXPECT_EQ(pcb_net_labels_match(c.b, c.a), c.match) << c.b << " " << c.a;
    }
}
