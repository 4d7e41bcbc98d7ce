// The word store in memory: positioning, words, records and text fields.
#include <cstring>

#include "board_test_util.h"

using boardtest::StoreTest;

namespace {

// Each test starts from an empty store made by ws_new, and the ASSERT stops the test before any
// call could use a null store.
class WordStoreTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        store = ws_new("pcb1.tmp");
        ASSERT_NE(store, nullptr);
    }
};

TEST_F(WordStoreTest, NewStoreIsEmptyAndUnmodified) {
    // A new store has no pages yet: last_page_index is -1 and the record count is 0, while
    // first_element_record already holds 12.
    EXPECT_EQ(store->first_element_record, 12);
    EXPECT_EQ(store->last_page_index, -1);
    EXPECT_EQ(ws_record_count(store), 0);
    EXPECT_EQ(store->modified, 0);
    EXPECT_EQ(store->file_name, "pcb1.tmp");
}

TEST_F(WordStoreTest, PositioningPastTheEndAppendsZeroPages) {
    // Seeking record 10 word 5 in an empty store appends records 1 to 10 as zero pages, so the
    // seek reads 0; page_index is zero-based, so record 10 stands on page 9.
    EXPECT_EQ(ws_seek(store, 10, 5), 0);
    EXPECT_EQ(ws_record_count(store), 10);
    EXPECT_EQ(store->page_index, 9);
    EXPECT_EQ(store->word_index, 5);
    // A write marks the store modified and moves word_index one on, so the read below must seek
    // back to word 5 to see 777.
    ws_put_word(store, 777);
    EXPECT_EQ(store->modified, 1);
    // The write moved the position one word on.
    EXPECT_EQ(store->word_index, 6);
    EXPECT_EQ(ws_seek(store, 10, 5), 777);
    // The pages form one chain from the first to the last.
    int count = 0;
    // Following next from first_page visits one page per record, and last_page's prev leads back
    // to it, so the chain is linked both ways.
    for (StorePage* p = store->first_page; p; p = p->next) ++count;
    EXPECT_EQ(count, 10);
    EXPECT_EQ(store->last_page->prev->next, store->last_page);
}

TEST_F(WordStoreTest, OffsetRunsOnIntoFollowingRecords) {
    // Offsets above 31 run into the following records: 40 = 32 + 8, so record 5 offset 40 is
    // record 6 word 8, which is page index 5.
    ws_seek(store, 6, 8);
    ws_put_word(store, 4242);
    // Offset 40 from record 5 is record 6 word 8.
    EXPECT_EQ(ws_seek(store, 5, 40), 4242);
    EXPECT_EQ(store->page_index, 5);
    EXPECT_EQ(store->word_index, 8);
    EXPECT_EQ(store->value, 4242);
}

TEST_F(WordStoreTest, WordsAreSignedSixteenBit) {
    ws_seek(store, 1, 0);
    // Only the low 16 bits are kept and reads are sign-extended: 0x9C40 has its top bit set and
    // reads as 40000 - 65536 = -25536, while 0x12345 keeps 0x2345.
    ws_put_word(store, 40000);    // low 16 bits: 0x9C40
    ws_put_word(store, 0x12345);  // low 16 bits: 0x2345
    ws_put_word(store, -1);
    EXPECT_EQ(ws_seek(store, 1, 0), 40000 - 65536);
    EXPECT_EQ(ws_seek(store, 1, 1), 0x2345);
    EXPECT_EQ(ws_seek(store, 1, 2), -1);
}

TEST_F(WordStoreTest, NextWordCrossesRecordEnds) {
    // Word 31 is the last word of record 2, so the second put lands on record 3 word 0 and appends
    // that record.
    ws_seek(store, 2, 31);
    ws_put_word(store, 11);
    ws_put_word(store, 12);  // record 3 word 0, appended
    EXPECT_EQ(ws_record_count(store), 3);
    EXPECT_EQ(ws_seek(store, 2, 31), 11);
    // ws_next_word steps from record 2 word 31 to record 3 word 0, and leaves the position there
    // as page 2, word 0.
    EXPECT_EQ(ws_next_word(store), 12);
    EXPECT_EQ(store->page_index, 2);
    EXPECT_EQ(store->word_index, 0);
}

TEST_F(WordStoreTest, RandomAccessOverManyRecords) {
    const int n = 3000;
    for (int r = 1; r <= n; ++r) {
        ws_seek(store, r, 7);
        ws_put_word(store, r);
    }
    // Jump back and forth far apart; each read finds its own record.
    for (int k = 0; k < 200; ++k) {
        // A stride of 1237 modulo 3000 spreads the 200 reads over the whole store; for example, k
        // = 3 gives 1 + 3711 % 3000 = 712.
        int r = 1 + (k * 1237) % n;
        EXPECT_EQ(ws_seek(store, r, 7), r);
        EXPECT_EQ(store->page_index, r - 1);
    }
    EXPECT_EQ(ws_seek(store, n, 7), n);
    EXPECT_EQ(ws_seek(store, 1, 7), 1);
}

TEST_F(WordStoreTest, RefusedPositionsLeaveNoPositionAndIgnoreWrites) {
    testutil::TempDir dir(true);  // the refusals are logged in cae.err
    ws_seek(store, 3, 4);
    // modified is cleared after the setup write, so a write that slipped through after a refused
    // seek would show as 1.
    store->modified = 0;
    struct Case {
        int32_t record;
        int32_t offset;
    } cases[] = {{0, 0}, {-3, 0}, {1, -1}, {WS_MAX_RECORD + 1, 0}, {WS_MAX_RECORD, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.record << "," << c.offset);
        // Each case first stands on a valid position, so a null current_page shows that the
        // refusal cleared it.
        ws_seek(store, 3, 4);
        EXPECT_EQ(ws_seek(store, c.record, c.offset), 0);
        EXPECT_EQ(store->current_page, nullptr);
        // With no current page the put is dropped, leaving modified at 0, and ws_next_word returns
        // 0.
        ws_put_word(store, 99);
        EXPECT_EQ(store->modified, 0);
        EXPECT_EQ(ws_next_word(store), 0);
    }
    // The refused seeks appended nothing, and none of the 99s reached record 3 word 4.
    EXPECT_EQ(ws_record_count(store), 3);
    EXPECT_EQ(ws_peek(store, 3, 4), 0);
    EXPECT_NE(testutil::read_file(dir.file("cae.err")).find("Seekf"), std::string::npos);
    // The last possible record is still reachable.
    ws_seek(store, WS_MAX_RECORD, 31);
    ws_put_word(store, 5);
    EXPECT_EQ(ws_peek(store, WS_MAX_RECORD, 31), 5);
    EXPECT_EQ(ws_record_count(store), WS_MAX_RECORD);
}

TEST_F(WordStoreTest, ReadRecordFillsTheBufferAndStandsOnTheNextRecord) {
    for (int w = 0; w < 32; ++w) {
        ws_seek(store, 4, w);
        ws_put_word(store, w == 3 ? -7 : 100 + w);
    }
    // A negative record number still reads record 4. The buffer is one-based: record_buffer[w + 1]
    // holds word w, so [4] is word 3 (-7) and [32] is word 31 (131), while ws_buffer_word takes
    // the zero-based word. The read leaves the position on record 5 word 0, which is page 4.
    ws_read_record(store, -4);
    EXPECT_EQ(store->buffer_record, 4);
    EXPECT_EQ(store->record_buffer[1], 100);
    EXPECT_EQ(store->record_buffer[4], -7);
    EXPECT_EQ(store->record_buffer[32], 131);
    EXPECT_EQ(ws_buffer_word(store, 31), 131);
    EXPECT_EQ(store->page_index, 4);
    EXPECT_EQ(store->word_index, 0);
}

TEST_F(WordStoreTest, GetLongTakesTheFirstWordHigh) {
    // ws_get_long at word 10 reads the two words after it: word 11 is the high half and word 12
    // the unsigned low half, so 0x0001 << 16 | 0xFFFE = 0x0001FFFE.
    ws_seek(store, 2, 10);
    ws_put_word(store, 128);
    ws_put_word(store, 0x0001);
    ws_put_word(store, 0xFFFE);  // an unsigned low half
    EXPECT_EQ(ws_get_long(store, 2, 10), 0x0001FFFE);
}

TEST_F(WordStoreTest, PutZeroWords) {
    ws_seek(store, 1, 30);
    ws_put_word(store, 9);
    ws_put_word(store, 9);
    ws_put_word(store, 9);
    ws_seek(store, 1, 30);
    // The three zero words run from record 1 words 30 and 31 on into record 2 word 0.
    pcb_put_zero_words(store, 3);
    EXPECT_EQ(ws_peek(store, 1, 30), 0);
    EXPECT_EQ(ws_peek(store, 1, 31), 0);
    EXPECT_EQ(ws_peek(store, 2, 0), 0);
}

// ---- Text fields ---------------------------------------------------------------------------

struct ShortCase {
    const char* text;
    // The field holds (capacity + 1) / 2 words, two characters to a word with the first in the
    // high byte: 5 or 6 characters take 3 words, and 14 take 7.
    int capacity;
    std::vector<int32_t> words;  // the field's words, unsigned
};

TEST_F(WordStoreTest, ShortTextsAtTheirBoundaries) {
    const ShortCase cases[] = {
        // Exactly n characters: no NUL.
        {"ABCDEF", 6, {0x4142, 0x4344, 0x4546}},
        {"ABCDEFGH", 8, {0x4142, 0x4344, 0x4546, 0x4748}},
        {"TITLE-OF-BOARD", 14, {0x5449, 0x544C, 0x452D, 0x4F46, 0x2D42, 0x4F41, 0x5244}},
        // Shorter: a NUL, then zero words.
        {"ABCDE", 6, {0x4142, 0x4344, 0x4500}},
        {"AB", 8, {0x4142, 0x0000, 0x0000, 0x0000}},
        {"", 6, {0, 0, 0}},
        // An odd capacity puts the last character alone in the high byte.
        {"ABCDE", 5, {0x4142, 0x4344, 0x4500}},
        // Bytes of 128 and above are ordinary characters.
        {"\xC4\xD6Z", 6, {0xC4D6, 0x5A00, 0}},
        {"\x80" "A", 6, {0x8041, 0, 0}},
    };
    for (const ShortCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Every case rewrites the same field at record 3 word 4, so the zero words checked after a
        // shorter text show that leftovers of the previous case are cleared. The mask is needed
        // because reads are sign-extended, as with 0xC4D6.
        ws_put_text(store, 3, 4, c.text, c.capacity);
        for (size_t i = 0; i < c.words.size(); ++i)
            EXPECT_EQ(ws_peek(store, 3, 4 + static_cast<int>(i)) & 0xFFFF, c.words[i]) << i;
        char back[64];
        // ws_get_text returns the text's length and NUL-terminates the destination; the references
        // stay empty because every text here fits its field.
        EXPECT_EQ(ws_get_text(store, 3, 4, back, sizeof back, c.capacity),
                  static_cast<int32_t>(std::strlen(c.text)));
        EXPECT_STREQ(back, c.text);
        EXPECT_TRUE(store->references.empty());
    }
}

TEST_F(WordStoreTest, OneCharacterMoreTakesTheLongForm) {
    // Thirteen characters overflow a 12-character field, so word 26 becomes the marker 128 and
    // words 27 and 28 hold a handle, which ws_handle_of builds from those two words.
    ws_put_text(store, 2, 26, "SHEET-0001-AB", 12);
    EXPECT_EQ(ws_peek(store, 2, 26), 128);
    uint32_t h = ws_handle_of(ws_peek(store, 2, 27), ws_peek(store, 2, 28));
    ASSERT_NE(ws_text(store, h), nullptr);
    EXPECT_STREQ(ws_text(store, h), "SHEET-0001-AB");
    EXPECT_EQ(static_cast<uint32_t>(ws_get_long(store, 2, 26)), h);
    char back[64];
    EXPECT_EQ(ws_get_text(store, 2, 26, back, sizeof back, 12), 13);
    EXPECT_STREQ(back, "SHEET-0001-AB");
    // A short destination gets what fits; the length tells the whole.
    char tiny[5];
    // tiny holds four characters and the NUL, yet the return value is still 13, so a caller can
    // detect that the text was cut short.
    EXPECT_EQ(ws_get_text(store, 2, 26, tiny, sizeof tiny, 12), 13);
    EXPECT_STREQ(tiny, "SHEE");
}

TEST_F(WordStoreTest, LongFormIsReusedAndFreedWhenTheTextFits) {
    ws_put_text(store, 1, 6, "A TITLE LONGER THAN 14", 14);
    uint32_t h = ws_handle_of(ws_peek(store, 1, 7), ws_peek(store, 1, 8));
    // A second long text in the same field keeps the handle and replaces its text, so the store
    // still holds a single reference.
    ws_put_text(store, 1, 6, "ANOTHER LONG TITLE TEXT", 14);
    EXPECT_EQ(ws_handle_of(ws_peek(store, 1, 7), ws_peek(store, 1, 8)), h);
    EXPECT_STREQ(ws_text(store, h), "ANOTHER LONG TITLE TEXT");
    EXPECT_EQ(store->references.size(), 1u);
    // A text that fits the field again frees the handle: ws_text returns null and the references
    // are empty.
    ws_put_text(store, 1, 6, "SHORT", 14);
    EXPECT_EQ(ws_text(store, h), nullptr);
    EXPECT_TRUE(store->references.empty());
    char back[32];
    ws_get_text(store, 1, 6, back, sizeof back, 14);
    EXPECT_STREQ(back, "SHORT");
}

TEST_F(WordStoreTest, OnlyTheMarkerWordMeansTheLongForm) {
    // 0x0080 is the marker; 0x8000 and 0x8080 are texts beginning with byte 128.
    ws_seek(store, 5, 0);
    // 0x8080 then 0x4100 spell byte 128 twice, then 'A' and a NUL, which gives a length of 3.
    ws_put_word(store, 0x8080);
    ws_put_word(store, 0x4100);
    ws_put_word(store, 0);
    char back[16];
    EXPECT_EQ(ws_get_text(store, 5, 0, back, sizeof back, 6), 3);
    EXPECT_STREQ(back, "\x80\x80" "A");
    // A marker whose handle is not a live text reads as empty.
    ws_seek(store, 5, 0);
    // The marker is followed by handle words 0 and 77, which name no live text.
    ws_put_word(store, 0x0080);
    ws_put_word(store, 0);
    ws_put_word(store, 77);
    EXPECT_EQ(ws_get_text(store, 5, 0, back, sizeof back, 6), 0);
    EXPECT_STREQ(back, "");
}

TEST_F(WordStoreTest, FieldsTooShortForTheLongFormNeverFreeAText) {
    // A field of 4 characters has two words: a first word 128 there is no long-form
    // marker, and the words after the field are not its reference.
    uint32_t h = ws_text_new(store, "SOMEBODY ELSE'S TEXT");
    ASSERT_EQ(h, 1u);
    store->record_buffer[30] = 128;
    store->record_buffer[31] = 0;
    store->record_buffer[32] = 1;  // looks like handle 1 after the field
    ws_set_buffer_text(store, 30, "AB", 4);
    EXPECT_EQ(store->record_buffer[30], 0x4142);
    EXPECT_EQ(store->record_buffer[31], 0);
    EXPECT_EQ(store->record_buffer[32], 1);
    EXPECT_STREQ(ws_text(store, h), "SOMEBODY ELSE'S TEXT");
    // At the buffer's end nothing past the last entry is read either.
    store->record_buffer[31] = 128;
    store->record_buffer[32] = 0;
    store->buffer_record = 1;
    ws_set_buffer_text(store, 31, "CD", 4);
    EXPECT_EQ(store->record_buffer[31], 0x4344);
    EXPECT_STREQ(ws_text(store, h), "SOMEBODY ELSE'S TEXT");

    // The same rule applies through the store: a 4-character field at word 4 covers words 4 and 5,
    // so handle 1 in word 6 is never read as its reference.
    ws_seek(store, 3, 4);
    ws_put_word(store, 128);
    ws_put_word(store, 0);
    ws_put_word(store, 1);
    ws_put_text(store, 3, 4, "EF", 4);
    EXPECT_EQ(ws_peek(store, 3, 4), 0x4546);
    EXPECT_EQ(ws_peek(store, 3, 5), 0);
    EXPECT_EQ(ws_peek(store, 3, 6), 1);  // the word after the field is left alone
    EXPECT_STREQ(ws_text(store, h), "SOMEBODY ELSE'S TEXT");
}

TEST_F(WordStoreTest, BufferTextsFollowTheSameRules) {
    // "IC12" fills two words, and the third word of the 6-character field is zeroed.
    ws_set_buffer_text(store, 7, "IC12", 6);
    EXPECT_EQ(store->record_buffer[7], 0x4943);
    EXPECT_EQ(store->record_buffer[8], 0x3132);
    EXPECT_EQ(store->record_buffer[9], 0);
    ws_set_buffer_text(store, 7, "\xE9\xE8", 6);
    EXPECT_EQ(store->record_buffer[7], static_cast<int16_t>(0xE9E8));  // sign-extended
    char back[32];
    // ws_get_buffer_text takes the destination first and then the index and capacity, unlike
    // ws_get_text.
    EXPECT_EQ(ws_get_buffer_text(store, back, sizeof back, 7, 6), 2);
    EXPECT_STREQ(back, "\xE9\xE8");

    ws_set_buffer_text(store, 7, "LONGLABEL", 6);
    // Nine characters overflow the 6-character field; ws_buffer_long_ref reads the handle behind
    // the marker at entry 7.
    uint32_t h = ws_buffer_long_ref(store, 7);
    EXPECT_EQ(store->record_buffer[7], 128);
    EXPECT_STREQ(ws_text(store, h), "LONGLABEL");
    EXPECT_EQ(ws_get_buffer_text(store, back, sizeof back, 7, 6), 9);
    EXPECT_STREQ(back, "LONGLABEL");
    // Releasing the field zeroes its marker and frees its text.
    ws_buffer_release_text(store, 7);
    EXPECT_EQ(store->record_buffer[7], 0);
    EXPECT_EQ(ws_text(store, h), nullptr);
}

TEST_F(WordStoreTest, LongReferencesInBufferAndStore) {
    uint32_t h = ws_text_new(store, "A REFERENCED TEXT");
    ws_buffer_set_long_ref(store, h, 21);
    EXPECT_EQ(ws_buffer_long_ref(store, 21), h);
    // ws_write_long_ref puts the marker and handle into record 8 from word 20, so ws_get_text
    // follows the reference.
    ws_write_long_ref(store, h, 8, 20);
    EXPECT_EQ(ws_peek(store, 8, 20), 128);
    char back[32];
    ws_get_text(store, 8, 20, back, sizeof back, 8);
    EXPECT_STREQ(back, "A REFERENCED TEXT");
    // Clearing zeroes the marker and both handle words and frees the text.
    ws_clear_text(store, 8, 20);
    EXPECT_EQ(ws_peek(store, 8, 20), 0);
    EXPECT_EQ(ws_peek(store, 8, 21), 0);
    EXPECT_EQ(ws_peek(store, 8, 22), 0);
    EXPECT_EQ(ws_text(store, h), nullptr);
}

TEST_F(WordStoreTest, HandlesAreNeverReused) {
    uint32_t a = ws_text_new(store, "FIRST");
    ws_reference_free(store, a);
    // The freed handle a is not handed out again for "SECOND".
    uint32_t b = ws_text_new(store, "SECOND");
    EXPECT_NE(a, b);
    EXPECT_EQ(ws_text(store, a), nullptr);
    // Rings draw from the same handles as texts, and each lookup checks the kind: ws_text on a
    // ring handle and ws_ring on a text handle both return null.
    uint32_t ring = ws_ring_new(store);
    ASSERT_NE(ws_ring(store, ring), nullptr);
    ws_ring(store, ring)->segments.push_back(3);
    EXPECT_EQ(ws_text(store, ring), nullptr);
    EXPECT_EQ(ws_ring(store, b), nullptr);
    ws_reference_free(store, ring);
    EXPECT_EQ(ws_ring(store, ring), nullptr);
}

TEST_F(WordStoreTest, HandlesOfOneStoreNeverNameAnotherStoresText) {
    // Words copied from one store into another (a group file and the board) keep the
    // handle of the first store: in the second it must not stand for a text of its own.
    WordStore* group = ws_new("grp.sub");
    ASSERT_NE(group, nullptr);
    ws_put_text(group, 5, 28, "A GROUP LABEL TEXT", 8);
    ws_put_text(store, 1, 6, "THE BOARD'S OWN TITLE", 14);
    // Words 28 to 31 of the group's record 5 are copied as they stand, marker and handle included.
    for (int w = 28; w < 32; ++w) {
        ws_seek(store, 12, w);
        ws_put_word(store, ws_peek(group, 5, w));
    }
    char back[64];
    // In the board the copied handle names no text, so it reads as empty and clearing it frees
    // nothing; the title and the group's label both survive.
    EXPECT_EQ(ws_get_text(store, 12, 28, back, sizeof back, 8), 0);
    EXPECT_STREQ(back, "");
    ws_clear_text(store, 12, 28);
    ws_get_text(store, 1, 6, back, sizeof back, 14);
    EXPECT_STREQ(back, "THE BOARD'S OWN TITLE");
    ws_get_text(group, 5, 28, back, sizeof back, 8);
    EXPECT_STREQ(back, "A GROUP LABEL TEXT");
    ws_free(group);
}

TEST(WordStoreName, WorkingFileIsNamedByTheInstance) {
    char a[32], b[32];
    // The name is prefix, then instance, then ".tmp"; a two-digit instance gives pcb12.tmp.
    EXPECT_STREQ(ws_temp_file_name(a, sizeof a, "pcb", "1"), "pcb1.tmp");
    EXPECT_STREQ(ws_temp_file_name(b, sizeof b, "pcb", "2"), "pcb2.tmp");
    EXPECT_STREQ(ws_temp_file_name(b, sizeof b, "pcb", "12"), "pcb12.tmp");
}

}  // namespace
