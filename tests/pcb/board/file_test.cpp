// Board files: loading, saving, the long-text table and refusing damaged files.
#include <signal.h>
#include <sys/resource.h>

#include <cstring>

#include "board_test_util.h"

using boardtest::fixture_bytes;
using boardtest::le_words;
using boardtest::messages;
using boardtest::StoreTest;
using testutil::TempDir;

namespace {

class BoardFileTest : public StoreTest {
protected:
    TempDir dir{true};

    // Loads a fixture copied into the working directory under the given name.
    WordStore* load_fixture(const std::string& fixture, const std::string& name) {
        testutil::write_file(dir.file(name), fixture_bytes(fixture));
        return ws_open(name.c_str(), name.c_str(), WS_LOAD);
    }
};

std::string text_of(WordStore* s, int32_t record, int32_t word, int n) {
    char buf[128];
    ws_get_text(s, record, word, buf, sizeof buf, n);
    return buf;
}

// Record r of a file image as 32 words (sign-extended).
std::vector<int32_t> record_words(const std::string& bytes, int r) {
    std::vector<int32_t> words;
    for (int k = 0; k < 32; ++k) {
        size_t at = static_cast<size_t>(64 * (r - 1) + 2 * k);
        words.push_back(static_cast<int16_t>(le_get16(reinterpret_cast<const unsigned char*>(bytes.data() + at))));
    }
    return words;
}

TEST_F(BoardFileTest, NewStoreSavedAtOnceIsHeaderZeroBlockAndCount) {
    store = ws_new("pcb1.tmp");
    pcb_write_fresh_header(store, 0);
    EXPECT_EQ(ws_save(store, WS_KEEP_PAGES), WS_SAVED);
    EXPECT_EQ(store->modified, 0);

    // 1991-10-08 packs to (1991 - 1980) x 512 + 10 x 32 + 8 = 5960.
    std::vector<int32_t> words(11 * 32, 0);
    words[1] = 12;
    words[2] = 5960;
    words[3] = 5960;
    words[32 + 13] = 6;  // record 2 word 13: header version after a save
    std::string expected = le_words(words) + std::string(64, '\0') + std::string(4, '\0');
    ASSERT_EQ(expected.size(), 772u);
    EXPECT_EQ(testutil::read_file(dir.file("pcb1.tmp")), expected);
}

TEST_F(BoardFileTest, UnmodifiedStoreWritesNothing) {
    store = ws_new("pcb1.tmp");
    EXPECT_EQ(ws_save(store, WS_KEEP_PAGES), WS_NOT_MODIFIED);
    EXPECT_FALSE(testutil::file_exists(dir.file("pcb1.tmp")));
    pcb_write_fresh_header(store, 0);
    ASSERT_EQ(ws_save(store, WS_KEEP_PAGES), WS_SAVED);
    std::string first = testutil::read_file(dir.file("pcb1.tmp"));
    testutil::write_file(dir.file("pcb1.tmp"), "changed on disk");
    EXPECT_EQ(ws_save(store, WS_KEEP_PAGES), WS_NOT_MODIFIED);
    EXPECT_EQ(testutil::read_file(dir.file("pcb1.tmp")), "changed on disk");
    (void)first;
}

TEST_F(BoardFileTest, MissingFileIsReportedAndGivesNoStore) {
    EXPECT_EQ(ws_open("pcb1.tmp", "nothere.pcb", WS_LOAD), nullptr);
    EXPECT_EQ(messages(), "\nCan't open file : nothere.pcb");
    EXPECT_EQ(ws_state().last_open_failure, WS_OPEN_MISSING);
}

TEST_F(BoardFileTest, NewFlagIgnoresTheFile) {
    store = ws_open("pcb1.tmp", "nothere.pcb", WS_NEW);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(ws_record_count(store), 0);
    EXPECT_EQ(messages(), "");
}

TEST_F(BoardFileTest, ThreeElementsLoadExactlyTheirBlocks) {
    store = load_fixture("three_elements.pcb", "three.pcb");
    ASSERT_NE(store, nullptr) << messages();
    EXPECT_EQ(messages(), " (OK)");
    EXPECT_EQ(ws_state().last_open_failure, WS_OPEN_OK);
    // Records 1-16 and the end record 17; the table after them is not a record.
    EXPECT_EQ(ws_record_count(store), 17);
    EXPECT_EQ(store->first_element_record, 12);
    EXPECT_EQ(store->page_index, 0);
    EXPECT_EQ(store->word_index, 0);
    EXPECT_EQ(store->modified, 0);
    EXPECT_EQ(ws_peek(store, 15, 0), 1234);
    EXPECT_EQ(pcb_first_element(store), 12);
    EXPECT_EQ(pcb_next_element(store, 12), 14);
    EXPECT_EQ(pcb_next_element(store, 14), 16);
    EXPECT_EQ(pcb_next_element(store, 16), 0);
    EXPECT_EQ(pcb_end_record(store), 17);
    EXPECT_EQ(text_of(store, 16, 28, 8), "TEXT IN TABLE");

    // Saved again, the file holds records 1-16, the zero block and the table.
    store->modified = 1;
    ASSERT_EQ(ws_save(store, WS_KEEP_PAGES), WS_SAVED);
    EXPECT_EQ(testutil::read_file(dir.file("three.pcb")), fixture_bytes("three_elements.pcb"));
}

// The store alone knows no record layout: without the board's, every word stays as the
// file has it and no long text is read into the reference table.
TEST_F(BoardFileTest, WithoutTheBoardLayoutNoWordIsTranslated) {
    ws_set_layout(nullptr);
    store = load_fixture("three_elements.pcb", "three.pcb");
    ASSERT_NE(store, nullptr) << messages();
    std::string bytes = fixture_bytes("three_elements.pcb");
    for (int r : {1, 2, 16}) {
        std::vector<int32_t> words = record_words(bytes, r);
        for (int k = 0; k < 32; ++k) EXPECT_EQ(ws_peek(store, r, k), words[k]) << r << " " << k;
    }
    EXPECT_EQ(ws_peek(store, 16, 28), 128);
    EXPECT_TRUE(store->references.empty());
}

TEST_F(BoardFileTest, TableIsReadOnlyWhenTheHeaderCountsTexts) {
    store = load_fixture("three_elements_no_count.pcb", "three.pcb");
    ASSERT_NE(store, nullptr) << messages();
    EXPECT_EQ(ws_record_count(store), 17);
    // Without a table the long-form field becomes an empty text.
    EXPECT_EQ(ws_peek(store, 16, 28), 0);
    EXPECT_EQ(text_of(store, 16, 28, 8), "");
    EXPECT_TRUE(store->references.empty());
}

TEST_F(BoardFileTest, EveryKindRoundTripsByteForByte) {
    store = load_fixture("allkinds.pcb", "allkinds.pcb");
    ASSERT_NE(store, nullptr) << messages();
    EXPECT_EQ(ws_record_count(store), 30);
    EXPECT_EQ(store->references.size(), 4u);
    EXPECT_EQ(text_of(store, 1, 6, 14), "DEMONSTRATION BOARD");
    EXPECT_EQ(text_of(store, 1, 28, 8), "KORVIN");
    EXPECT_EQ(text_of(store, 2, 6, 10), "EURO");
    EXPECT_EQ(text_of(store, 2, 26, 12), "SHEET-0001-A");
    EXPECT_EQ(text_of(store, 12, 28, 8), "IC1");
    EXPECT_EQ(text_of(store, 13, 28, 8), "THIS IS A LONG TEXT");
    EXPECT_EQ(text_of(store, 14, 6, 6), "IC1");
    EXPECT_EQ(text_of(store, 14, 20, 8), "74LS00-QUAD");
    EXPECT_EQ(text_of(store, 14, 29, 6), "IC1");
    EXPECT_EQ(text_of(store, 17, 20, 8), "CLOCK_SIGNAL_A");
    EXPECT_EQ(text_of(store, 25, 20, 8), "GND");
    // In memory a long-form field holds a handle, never the file's table index.
    EXPECT_NE(ws_text(store, ws_handle_of(ws_peek(store, 1, 7), ws_peek(store, 1, 8))), nullptr);

    std::vector<int> kinds;
    for (int32_t r = pcb_first_element(store); r > 0; r = pcb_next_element(store, r))
        kinds.push_back(pcb_id_type(ws_peek(store, r, 0)));
    EXPECT_EQ(kinds, (std::vector<int>{0, 0, 2, 7, 1, 3, 4, 2, 2, 5, 6, 15}));

    store->modified = 1;
    ASSERT_EQ(ws_save(store, WS_KEEP_PAGES), WS_SAVED);
    EXPECT_EQ(testutil::read_file(dir.file("allkinds.pcb")), fixture_bytes("allkinds.pcb"));
}

TEST_F(BoardFileTest, SavedStoreStaysUsable) {
    store = load_fixture("allkinds.pcb", "board.tmp");
    ASSERT_NE(store, nullptr);
    store->modified = 1;
    ASSERT_EQ(ws_save(store, WS_KEEP_PAGES), WS_SAVED);
    // The references survived the save: the texts can still be read and edited.
    EXPECT_EQ(text_of(store, 13, 28, 8), "THIS IS A LONG TEXT");
    ws_put_text(store, 13, 28, "AN EDITED LONG TEXT", 8);
    ws_put_text(store, 1, 6, "SHORT TITLE", 14);
    ASSERT_EQ(ws_save(store, WS_KEEP_PAGES), WS_SAVED);
    ws_free(store);
    store = ws_open("board.tmp", "board.tmp", WS_LOAD);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(text_of(store, 13, 28, 8), "AN EDITED LONG TEXT");
    EXPECT_EQ(text_of(store, 1, 6, 14), "SHORT TITLE");
    EXPECT_EQ(text_of(store, 17, 20, 8), "CLOCK_SIGNAL_A");
    // Three long texts are left; the header says so.
    EXPECT_EQ(ws_peek(store, 2, 12), 3);
    EXPECT_EQ(ws_peek(store, 2, 13), 6);
}

TEST_F(BoardFileTest, MemberConnectionWordsAreNeverTexts) {
    store = load_fixture("member_connections.pcb", "member.pcb");
    ASSERT_NE(store, nullptr) << messages();
    // The member (word 6 = -1) keeps word 20 and its connection words 28-31 as they are.
    EXPECT_EQ(ws_peek(store, 14, 20), 128);
    EXPECT_EQ(ws_peek(store, 14, 21), 7);
    EXPECT_EQ(ws_peek(store, 14, 28), 3);
    EXPECT_EQ(ws_peek(store, 14, 29), 128);
    EXPECT_EQ(ws_peek(store, 14, 30), 9);
    EXPECT_EQ(ws_peek(store, 14, 31), 11);
    EXPECT_TRUE(store->references.empty());
    store->modified = 1;
    ASSERT_EQ(ws_save(store, WS_KEEP_PAGES), WS_SAVED);
    EXPECT_EQ(testutil::read_file(dir.file("member.pcb")), fixture_bytes("member_connections.pcb"));
}

TEST_F(BoardFileTest, HighlightReferencesNeverReachAFile) {
    store = load_fixture("allkinds.pcb", "board.tmp");
    ASSERT_NE(store, nullptr);
    uint32_t ring = ws_ring_new(store);
    ws_ring(store, ring)->segments.push_back(1);
    ws_seek(store, 17, 25);  // track T1
    ws_put_word(store, static_cast<int32_t>(ring >> 16));
    ws_put_word(store, static_cast<int32_t>(ring & 0xFFFF));
    ws_seek(store, 25, 29);  // ground plane G1
    ws_put_word(store, static_cast<int32_t>(ring >> 16));
    ws_put_word(store, static_cast<int32_t>(ring & 0xFFFF));
    ASSERT_EQ(ws_save(store, WS_KEEP_PAGES), WS_SAVED);
    EXPECT_EQ(testutil::read_file(dir.file("board.tmp")), fixture_bytes("allkinds.pcb"));
    // Memory keeps them.
    EXPECT_EQ(ws_handle_of(ws_peek(store, 17, 25), ws_peek(store, 17, 26)), ring);
}

TEST_F(BoardFileTest, FailedSaveKeepsTheOldFileAndTheBoard) {
    testutil::write_file(dir.file("board.tmp"), "the old board");
    store = ws_new("board.tmp");
    pcb_write_fresh_header(store, 0);
    ws_put_text(store, 1, 6, "A TITLE THAT TAKES THE LONG FORM", 14);

    // A file-size limit below the board's 772 + 35 bytes makes the write fail.
    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    struct rlimit small = old_limit;
    small.rlim_cur = 512;
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int result = ws_save(store, WS_RELEASE_PAGES);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(testutil::read_file(dir.file("board.tmp")), "the old board");
    // The board in memory is as it was: still modified, texts and header unchanged.
    EXPECT_EQ(store->modified, 1);
    EXPECT_GT(ws_record_count(store), 0);
    EXPECT_EQ(text_of(store, 1, 6, 14), "A TITLE THAT TAKES THE LONG FORM");
    EXPECT_EQ(ws_peek(store, 2, 13), 0);
    EXPECT_EQ(ws_peek(store, 1, 7) | ws_peek(store, 1, 8), 1);  // still handle 1, not index 0

    // Once the disk takes it, the same store saves.
    EXPECT_EQ(ws_save(store, WS_KEEP_PAGES), WS_SAVED);
    EXPECT_EQ(testutil::read_file(dir.file("board.tmp")).size(), 772u + 2 + 33);
}

TEST_F(BoardFileTest, SaveFailsOnAMissingDirectory) {
    store = ws_new("nodir/board.tmp");
    pcb_write_fresh_header(store, 0);
    EXPECT_EQ(ws_save(store, WS_KEEP_PAGES), WS_SAVE_FAILED);
    EXPECT_EQ(store->modified, 1);
}

TEST_F(BoardFileTest, BrokenChainInMemoryIsNotSaved) {
    testutil::write_file(dir.file("board.tmp"), "the old board");
    store = ws_new("board.tmp");
    pcb_write_fresh_header(store, 0);
    ws_seek(store, 12, 0);
    ws_put_word(store, 7 * 4096 + 1);
    ws_put_word(store, 12);  // links to itself
    EXPECT_EQ(ws_save(store, WS_RELEASE_PAGES), WS_SAVE_FAILED);
    EXPECT_EQ(testutil::read_file(dir.file("board.tmp")), "the old board");
    EXPECT_EQ(store->modified, 1);
    EXPECT_EQ(ws_record_count(store), 12);
}

TEST_F(BoardFileTest, ReleaseFreesThePages) {
    store = ws_new("board.tmp");
    pcb_write_fresh_header(store, 0);
    ws_put_text(store, 1, 28, "A LONG DESIGNER NAME", 8);
    ASSERT_EQ(ws_save(store, WS_RELEASE_PAGES), WS_SAVED);
    EXPECT_EQ(ws_record_count(store), 0);
    EXPECT_TRUE(store->references.empty());
    EXPECT_EQ(ws_seek(store, 1, 0), 0);
    EXPECT_NE(testutil::read_file(dir.file("cae.err")).find("Seekf: Current = NIL"), std::string::npos);
    ws_free(store);
    store = ws_open("board.tmp", "board.tmp", WS_LOAD);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(text_of(store, 1, 28, 8), "A LONG DESIGNER NAME");
}

TEST_F(BoardFileTest, DeadLongTextIsSavedAsAnEmptyText) {
    store = load_fixture("three_elements.pcb", "three.pcb");
    ASSERT_NE(store, nullptr);
    uint32_t h = ws_handle_of(ws_peek(store, 16, 29), ws_peek(store, 16, 30));
    ws_reference_free(store, h);
    store->modified = 1;
    ASSERT_EQ(ws_save(store, WS_KEEP_PAGES), WS_SAVED);
    std::string bytes = testutil::read_file(dir.file("three.pcb"));
    EXPECT_EQ(record_words(bytes, 16)[28], 0);
    EXPECT_EQ(record_words(bytes, 2)[12], 0);
    EXPECT_EQ(bytes.size(), 17u * 64 + 4);
}

struct BadFile {
    const char* fixture;
    const char* reason;
};

TEST_F(BoardFileTest, DamagedFilesAreRefusedAndChangeNothing) {
    const BadFile cases[] = {
        {"bad_first_below_5.pcb", "first element record 4 below 5"},
        {"bad_first_past_end.pcb", "first element record 40 past the end of the file"},
        {"bad_link_not_rising.pcb", "element chain does not rise at record 12"},
        {"bad_link_past_end.pcb", "element chain leaves the file at record 12"},
        {"bad_short_file.pcb", "the element chain runs past the end of the file"},
        {"bad_text_count.pcb", "long-text count 1000 does not fit the file"},
        {"bad_text_length.pcb", "long text 0 does not fit the file"},
        {"bad_text_negative_length.pcb", "long text 0 does not fit the file"},
        {"bad_text_no_nul.pcb", "long text 0 does not end inside its length"},
        {"bad_text_count_cut.pcb", "long-text table cut short"},
    };
    void* warm = mem_alloc(1);  // the first allocation sets up the reserves
    mem_dispose(warm);
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.fixture);
        messages().clear();
        size_t before = mem_bytes_in_use();
        WordStore* s = load_fixture(c.fixture, "bad.pcb");
        EXPECT_EQ(s, nullptr);
        EXPECT_EQ(ws_state().last_open_failure, WS_OPEN_BAD);
        EXPECT_EQ(messages(), std::string("\nCan't load bad.pcb: ") + c.reason + ".");
        // Everything the refused load took was given back.
        EXPECT_EQ(mem_bytes_in_use(), before);
        ws_free(s);
    }
}

// Records 1-11 of a header whose first element is record 12 and whose record 2 word 12
// counts texts, then the given element records (identity, link), as file bytes.
std::string chain_file(int32_t text_count, const std::vector<std::pair<int32_t, int32_t>>& elements) {
    std::vector<int32_t> words((11 + elements.size()) * 32, 0);
    words[1] = 12;
    words[32 + 12] = text_count;
    for (size_t i = 0; i < elements.size(); ++i) {
        words[(11 + i) * 32 + 0] = elements[i].first;
        words[(11 + i) * 32 + 1] = elements[i].second;
    }
    return le_words(words);
}

std::string table_of(const std::vector<std::string>& texts) {
    std::string out;
    uint32_t n = static_cast<uint32_t>(texts.size());
    for (int k = 0; k < 4; ++k) out += static_cast<char>((n >> (8 * k)) & 0xFF);
    for (const std::string& t : texts) {
        size_t len = t.size() + 1;
        out += static_cast<char>(len & 0xFF);
        out += static_cast<char>((len >> 8) & 0xFF);
        out += t;
        out += '\0';
    }
    return out;
}

TEST_F(BoardFileTest, ChainEndingBeforeTheFileIsRefused) {
    const int32_t via1 = 7 * 4096 + 1, via2 = 7 * 4096 + 2, via3 = 7 * 4096 + 3;
    const std::string zero_record(64, '\0');
    const std::string long_text(100, 'A');
    struct Case {
        const char* label;
        std::string bytes;
        const char* refusal;   // null: loads
        int32_t records;       // records held after a load
    } cases[] = {
        // The first element's link is 0: it is taken for the end record, but two more
        // elements and the real end record follow.
        {"first link 0", chain_file(0, {{via1, 0}, {via2, 14}, {via3, 15}}) + zero_record + table_of({}),
         "element chain ends at record 12 before the end of the file", 0},
        {"link 0 in the middle", chain_file(0, {{via1, 13}, {via2, 0}, {via3, 15}}) + zero_record + table_of({}),
         "element chain ends at record 13 before the end of the file", 0},
        // With a counted table the records come after it.
        {"records behind a counted table",
         chain_file(1, {{via1, 13}, {0, 0}}) + table_of({"TEXT"}) + le_words({via2, 15}) + std::string(60, '\0'),
         "element chain ends at record 13 before the end of the file", 0},
        // What loads as before: a negative link at the real end, no table, an uncounted
        // table (however long), one trailing byte, a part of a record, zero padding.
        {"negative link", chain_file(0, {{via1, 13}, {via2, -5}}) + table_of({}), nullptr, 13},
        {"no table", chain_file(0, {{via1, 13}, {0, 0}}), nullptr, 13},
        {"uncounted table", chain_file(0, {{via1, 13}, {0, 0}}) + table_of({long_text}), nullptr, 13},
        {"one trailing byte", chain_file(1, {{via1, 13}, {0, 0}}) + table_of({"TEXT"}) + "x", nullptr, 13},
        {"63 trailing bytes", chain_file(0, {{via1, 13}, {0, 0}}) + std::string(63, '\x55'), nullptr, 13},
        {"zero records behind", chain_file(1, {{via1, 13}, {0, 0}}) + table_of({"TEXT"}) + zero_record + zero_record,
         nullptr, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        messages().clear();
        testutil::write_file(dir.file("chain.pcb"), c.bytes);
        WordStore* s = ws_open("chain.pcb", "chain.pcb", WS_LOAD);
        if (c.refusal) {
            EXPECT_EQ(s, nullptr);
            EXPECT_EQ(ws_state().last_open_failure, WS_OPEN_BAD);
            EXPECT_EQ(messages(), std::string("\nCan't load chain.pcb: ") + c.refusal + ".");
            EXPECT_EQ(testutil::read_file(dir.file("chain.pcb")), c.bytes) << "the file is left alone";
        } else {
            ASSERT_NE(s, nullptr) << messages();
            EXPECT_EQ(messages(), " (OK)");
            EXPECT_EQ(ws_record_count(s), c.records);
        }
        ws_free(s);
    }
}

TEST_F(BoardFileTest, ChainLinksOfZeroOrLessEndTheLoad) {
    // An element whose link is negative is the end record: what follows is the table.
    std::vector<int32_t> words(13 * 32, 0);
    words[1] = 12;
    words[11 * 32 + 0] = 7 * 4096 + 1;
    words[11 * 32 + 1] = -5;
    std::string bytes = le_words(words) + std::string(4, '\0');
    testutil::write_file(dir.file("neg.pcb"), bytes);
    store = ws_open("neg.pcb", "neg.pcb", WS_LOAD);
    ASSERT_NE(store, nullptr) << messages();
    EXPECT_EQ(ws_record_count(store), 12);
    EXPECT_EQ(pcb_first_element(store), 0);
}

}  // namespace
