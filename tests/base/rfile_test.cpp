// Record files: the on-disk layout of every kind, field reading and writing, fatal read
// errors and the sorted-index lookup.
#include "base/rfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/lgn.h"
#include "base/mem.h"
#include "platform/files.h"
#include "platform/ports.h"
#include "testutil/testutil.h"

namespace {

using testutil::read_file;
using testutil::TempDir;
using testutil::write_file;

// Each test runs with a fixed clock value and fresh memory and log state. Any descriptor still
// listed in files_ is freed afterwards, so a failing assertion partway through does not leave
// descriptors open for the next test.
class RecordFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With the clock fixed, each log entry starts with the same timestamp line, so the
        // fatal-error and bad-index tests can compare the whole log text.
        env_.set("CAE_CLOCK", testutil::kFixedClock);
        mem_reset_for_tests();
        lgn_reset_for_tests();
    }
    void TearDown() override {
        // Only descriptors still listed are freed here; finish() removes its own first, so none is
        // freed twice.
        for (RecordFile* f : files_) rf_free(f);
    }

    // Opens a descriptor with a fresh buffer; freed at the end of the test.
    RecordFile* open(RecordFile* f, int length) {
        // EXPECT rather than ASSERT: a null descriptor is recorded as a failure and handed back as
        // nullptr without being listed for freeing.
        EXPECT_NE(f, nullptr);
        if (!f) return nullptr;
        // Listed before rf_open, so a descriptor whose open fails is still freed in TearDown.
        files_.push_back(f);
        // The buffer is made for the same record length that rf_open is given, and each open gets
        // a new one.
        EXPECT_EQ(1, rf_open(f, rf_new_buffer(length), length));
        return f;
    }
    // Closes and frees a descriptor opened by open().
    void finish(RecordFile* f) {
        EXPECT_EQ(1, rf_close(f));
        // Removing it from files_ keeps TearDown from freeing it again.
        std::erase(files_, f);
        rf_free(f);
    }
    // The log without carriage returns.
    std::string log() const {
        // cae.err is the log the library writes into the temporary directory; stripping CR lets
        // expected texts use plain \n line ends.
        std::string s = read_file(dir_.file("cae.err"));
        std::erase(s, '\r');
        return s;
    }

    // Files the tests name bare, such as "r.dat", are read back through dir_.file(name), so the
    // descriptors' relative names land in this directory.
    TempDir dir_{true};
    std::vector<RecordFile*> files_;
    // Holds the environment variables the tests set: the clock here, and a port redirection in the
    // device test.
    testutil::ScopedEnv env_;
};

// Records padded to a length and ended with CR LF: the random-file layout.
std::string random_records(int length, const std::vector<std::string>& records) {
    // Precondition: no record is longer than length, since the pad count length - r.size() is
    // unsigned. Example: length 4 and "ab" give "ab  \r\n", six bytes per record.
    std::string out;
    for (const std::string& r : records) out += r + std::string(length - r.size(), ' ') + "\r\n";
    return out;
}

// ---- Layout of every kind --------------------------------------------------------------

TEST_F(RecordFileTest, SeekOffsetsOfRandomAndBinaryRecords) {
    // A random record takes length + 2 bytes for its CR LF and a binary one exactly length, so
    // record n starts at (n - 1) times that size.
    RecordFile* r = open(rf_new_random("r.dat"), 10);
    RecordFile* b = open(rf_new_binary("b.dat"), 10);
    EXPECT_EQ(24, rf_seek_record(r, 3));   // (3 - 1) x (10 + 2)
    EXPECT_EQ(20, rf_seek_record(b, 3));   // (3 - 1) x 10
    // A seek sets the position to the record number, not to the byte offset.
    EXPECT_EQ(3, rf_position(r));
    EXPECT_EQ(0, rf_seek_record(r, 1));
}

// One write scenario: the factory for the kind, the name with any qualifier, the record length,
// what the file held before, the writes, and the exact bytes expected afterwards.
struct WriteCase {
    const char* label;
    RecordFile* (*make)(const char*);
    const char* name;
    int length;
    std::string existing;                              // file content before, if any
    std::vector<std::pair<int32_t, std::string>> put;  // record number to seek (0: next), text
    std::string expected;
};

TEST_F(RecordFileTest, EveryKindWritesItsLayoutByteForByte) {
    const std::string nul10(10, '\0');
    // Gaps left by seeking ahead are NUL-filled: 12 bytes for a random record of 10 plus CR LF, 10
    // for a binary one. Sequential records lose their trailing blanks and a blank one becomes CR
    // LF alone. Without the append qualifier the old content is replaced; with it, the new record
    // follows "old\r\n".
    const std::vector<WriteCase> cases = {
        {"random, in order", rf_new_random, "r1.dat", 10, "", {{0, "ab"}, {0, "cdefghijkl"}},
         "ab        \r\ncdefghijkl\r\n"},
        {"random, record 3 before 1", rf_new_random, "r2.dat", 10, "", {{3, "third"}, {1, "first"}},
         "first     \r\n" + std::string(12, '\0') + "third     \r\n"},
        {"random, rewrite in place", rf_new_random, "r3.dat", 4, "aaaa\r\nbbbb\r\ncccc\r\n", {{2, "XY"}},
         "aaaa\r\nXY  \r\ncccc\r\n"},
        {"binary, record 3 before 1", rf_new_binary, "b1.dat", 10, "", {{3, "xyz"}, {1, "ab"}},
         "ab        " + nul10 + "xyz       "},
        {"sequential, trimmed, blank record is CR LF", rf_new_sequential, "s1.txt", 10, "old\r\n",
         {{0, "ab"}, {0, ""}, {0, "  x"}}, "ab\r\n\r\n  x\r\n"},
        {"sequential append", rf_new_sequential, "s2.txt/access:append", 10, "old\r\n", {{0, "new  "}},
         "old\r\nnew\r\n"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The on-disk name is the part before any '/': "s2.txt/access:append" becomes "s2.txt".
        // With no '/', find gives npos and substr keeps the whole name.
        std::string file = std::string(c.name).substr(0, std::string(c.name).find('/'));
        if (!c.existing.empty()) write_file(dir_.file(file), c.existing);
        RecordFile* f = open(c.make(c.name), c.length);
        for (const auto& [record, text] : c.put) {
            // Record 0 means write at the current position without seeking.
            if (record) rf_seek_record(f, record);
            // Clearing first keeps text from the previous record out of this one; in the in-place
            // rewrite, the blanks after "XY" come from here.
            rf_clear_record(f);
            rf_put_string(f, text.c_str());
            EXPECT_EQ(1, rf_write_record(f));
        }
        finish(f);
        // finish() closes before the file is read, so anything still pending is in it.
        EXPECT_EQ(c.expected, read_file(dir_.file(file)));
    }
}

TEST_F(RecordFileTest, DeviceKindSendsTrimmedRecordsToThePort) {
    std::string out = dir_.file("printer.out");
    // Output for the port LPT1 goes to this file instead of to a device.
    env_.set("CAE_PORT_LPT1", out);
    RecordFile* f = rf_new_device("LPT1/param:none");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(RF_DEVICE, rf_kind(f));
    EXPECT_EQ(1, rf_access(f));
    open(f, 12);
    rf_put_string(f, "hello  ");
    EXPECT_EQ(1, rf_write_record(f));
    EXPECT_EQ(1, rf_write_record(f));   // an empty record: CR LF alone
    rf_put_integer(f, 42, 4);           // left pending: rf_close writes it
    finish(f);
    // The port is closed by its handle and the redirect removed before the output is read back.
    plat_port_close(0x0100);
    env_.unset("CAE_PORT_LPT1");
    // Port records are trimmed: "hello  " goes out as "hello", and the pending integer 42 in width
    // 4 as "  42".
    EXPECT_EQ("hello\r\n\r\n  42\r\n", read_file(out));
}

TEST_F(RecordFileTest, DeviceKindTakesOnlyAWholePortName) {
    struct Case {
        const char* name;
        int opened;
        int port;
    };
    // A name opens a port only when the whole name, in any case, is a port name, optionally
    // followed by ':' or a '/' qualifier. For the other names rf_new_device still returns a
    // descriptor, but rf_open returns 0 and the handle stays -1.
    const Case cases[] = {
        {"printer.txt", 0, -1},
        {"COM1X.pcb", 0, -1},        // begins like a port but is a file name
        {"lpt2.txt", 0, -1},
        {"par3x", 0, -1},
        {"lpt2", 1, 0x0101},
        {"PAR3:", 1, 0x0110},
        {"Com2/param:none", 1, 0x0001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordFile* f = rf_new_device(c.name);
        ASSERT_NE(f, nullptr);
        // Listed for freeing by hand because open() is bypassed here, so the test can check what
        // rf_open returns.
        files_.push_back(f);
        EXPECT_EQ(c.opened, rf_open(f, rf_new_buffer(8), 8));
        EXPECT_EQ(c.port, f->handle);
    }
}

TEST_F(RecordFileTest, QualifiersSetTheAccessAndAreCutOffTheName) {
    struct Case {
        RecordFile* (*make)(const char*);
        const char* name;
        int kind;
        int access;
        const char* stored;
    };
    // Names are stored lowercased and without the qualifier. Read-only and append give access 1,
    // no qualifier gives 3, and the device name gives 0.
    const Case cases[] = {
        {rf_new_random, "Design.PAR/access:ronly", RF_RANDOM, 1, "design.par"},
        {rf_new_random, "design.par", RF_RANDOM, 3, "design.par"},
        {rf_new_binary, "X.BIN/ACCESS:RONLY", RF_BINARY, 1, "x.bin"},
        {rf_new_sequential, "Out.Txt/access:append", RF_SEQUENTIAL, 1, "out.txt"},
        {rf_new_sequential, "out.txt", RF_SEQUENTIAL, 3, "out.txt"},
        {rf_new_device, "COM1", RF_DEVICE, 0, "com1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordFile* f = c.make(c.name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(c.kind, rf_kind(f));
        EXPECT_EQ(c.access, rf_access(f));
        EXPECT_STREQ(c.stored, f->name);
        // Never opened, so it is freed directly rather than listed.
        rf_free(f);
    }
}

TEST_F(RecordFileTest, RecordLengthLeavesRoomForTheColumnBehindIt) {
    // The column runs up to length + 1 and is held in 16 bits, so 32766 is the longest record.
    EXPECT_EQ(nullptr, rf_new_buffer(32767));
    RecordFile* big = rf_new_sequential("big.txt");
    ASSERT_NE(big, nullptr);
    files_.push_back(big);
    char* buffer = static_cast<char*>(mem_alloc(32767 + 2));
    // Even a buffer of the needed size is refused by rf_open for 32767, so the limit applies to
    // the length itself and not only to rf_new_buffer.
    EXPECT_EQ(0, rf_open(big, buffer, 32767));

    RecordFile* f = open(rf_new_sequential("long.txt"), 32766);
    const std::string full(32766, 'a');
    rf_put_string(f, full.c_str());
    // A record filled to its end leaves the column at length + 1.
    EXPECT_EQ(32767, rf_column(f));
    rf_put_char(f, 'b');   // past the record: the full record goes out first
    EXPECT_EQ(2, rf_column(f));
    finish(f);
    // Both records keep their content: 32766 'a's, then "b" in a record of its own.
    EXPECT_EQ(full + "\r\nb\r\n", read_file(dir_.file("long.txt")));
}

TEST_F(RecordFileTest, NewBufferIsBlankPaddedAndTerminated) {
    char* b = rf_new_buffer(5);
    ASSERT_NE(b, nullptr);
    // A buffer for length 5 holds six blanks, one more than the record, then a NUL: 7 bytes in
    // all.
    EXPECT_EQ(std::string("      ") + '\0', std::string(b, 7));
    mem_dispose(b);
}

TEST_F(RecordFileTest, ReadOnlyOpenOfAMissingFileFails) {
    RecordFile* f = rf_new_random("missing.dat/access:ronly");
    files_.push_back(f);
    // A read-only random file is checked when it is opened, so the failure shows as rf_open
    // returning 0.
    EXPECT_EQ(0, rf_open(f, rf_new_buffer(10), 10));
    // A stream over a missing file fails already at creation, so there is no descriptor to free.
    EXPECT_EQ(nullptr, rf_new_stream("missing.txt"));
}

// ---- Reading ---------------------------------------------------------------------------

TEST_F(RecordFileTest, RandomRecordsReadBySeekAndInTurn) {
    write_file(dir_.file("r.dat"), random_records(10, {"first", "second 42", "third"}));
    RecordFile* f = open(rf_new_random("r.dat/access:ronly"), 10);
    rf_seek_record(f, 2);
    ASSERT_EQ(1, rf_read_record(f));
    // After the read, the buffer holds the record's length bytes, padding included, followed by a
    // NUL.
    EXPECT_EQ(std::string("second 42 ") + '\0', std::string(rf_buffer(f), 11));
    // The position is now the record the next read would take.
    EXPECT_EQ(3, rf_position(f));
    char word[16];
    EXPECT_STREQ("second", rf_get_string(word, sizeof word, f, ' '));
    // The string read stopped at the blank, so the integer read skips that blank and takes 42.
    EXPECT_EQ(42, rf_get_integer(f));
    ASSERT_EQ(1, rf_read_record(f));
    EXPECT_STREQ("third", rf_get_string(word, sizeof word, f, ' '));
    // Past the last record, the read returns 0.
    EXPECT_EQ(0, rf_read_record(f));
}

TEST_F(RecordFileTest, StreamLinesArePaddedCutAndAcceptEveryLineEnd) {
    write_file(dir_.file("s.txt"), "one\ntwo\r\nthree-is-long\n\nlast");
    RecordFile* f = open(rf_new_stream("S.TXT"), 5);
    // LF and CR LF both end a line. A longer line is cut to the record length, an empty one
    // becomes all blanks, and a final line without an ending is still a record.
    const char* expected[] = {"one  ", "two  ", "three", "     ", "last "};
    for (const char* e : expected) {
        ASSERT_EQ(1, rf_read_record(f)) << e;
        EXPECT_STREQ(e, rf_buffer(f));
    }
    EXPECT_EQ(0, rf_read_record(f));
}

TEST_F(RecordFileTest, StreamPositionCanBeReturnedTo) {
    write_file(dir_.file("s.txt"), "aa\nbb\ncc\n");
    RecordFile* f = open(rf_new_stream("s.txt"), 4);
    ASSERT_EQ(1, rf_read_record(f));
    int32_t at = rf_position(f);
    ASSERT_EQ(1, rf_read_record(f));
    EXPECT_STREQ("bb  ", rf_buffer(f));
    // The value from rf_position names the record the next read gives, so seeking back to it
    // repeats "bb".
    rf_seek_record(f, at);
    ASSERT_EQ(1, rf_read_record(f));
    EXPECT_STREQ("bb  ", rf_buffer(f));
}

TEST_F(RecordFileTest, NextCharWalksRecordsAndGives1AAtEndOfFile) {
    write_file(dir_.file("s.txt"), "ab\nc\n");
    RecordFile* f = open(rf_new_stream("s.txt"), 2);
    ASSERT_EQ(1, rf_read_record(f));
    // rf_next_char moves to the next record by itself once the column passes the record length:
    // after the 'b' of a 2-column record comes 'c', then the blank that pads "c".
    EXPECT_EQ('a', rf_next_char(f));
    EXPECT_EQ('b', rf_next_char(f));
    EXPECT_EQ('c', rf_next_char(f));
    EXPECT_EQ(' ', rf_next_char(f));
    // At end of file every further call gives 0x1A.
    EXPECT_EQ(0x1A, rf_next_char(f));
    EXPECT_EQ(0x1A, rf_next_char(f));
}

TEST_F(RecordFileTest, IntegerFields) {
    struct Case {
        std::vector<std::string> lines;
        int32_t value;
        int next;   // character after the field
    };
    // A field skips blanks, takes an optional sign and digits, and stops at the first other
    // character, which is left for rf_next_char; "+0012" reads as 12.
    const std::vector<Case> cases = {
        {{"  42"}, 42, ' '},
        {{"-7x"}, -7, 'x'},
        {{"+0012 9"}, 12, ' '},
        {{"      ", "  5"}, 5, ' '},          // blanks carry on into the next record
        {{"99999999999"}, INT32_MAX, ' '},    // held at the 32-bit limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines[0]);
        std::string text;
        for (const std::string& l : c.lines) text += l + "\n";
        write_file(dir_.file("i.txt"), text);
        // Length 12 leaves room for the 11-digit line, so the clamp, not the record end, limits
        // the value.
        RecordFile* f = open(rf_new_stream("i.txt"), 12);
        ASSERT_EQ(1, rf_read_record(f));
        EXPECT_EQ(c.value, rf_get_integer(f));
        EXPECT_EQ(c.next, rf_next_char(f));
        // Each case closes its descriptor, since the next case rewrites i.txt.
        finish(f);
    }
}

TEST_F(RecordFileTest, RealFields) {
    struct Case {
        const char* line;
        float value;
        int next;
    };
    // Real fields take at most one point and one exponent letter. In "2e-3" the 'e' is consumed
    // with no exponent digits after it, so the value is 2 and '-' comes next.
    const Case cases[] = {
        {"  2.25", 2.25f, ' '},
        {"-.5", -0.5f, ' '},
        {"1.5e3,", 1500.0f, ','},
        {"2e-3", 2.0f, '-'},     // a sign after the exponent letter is not part of the field
        {"+7 8", 7.0f, ' '},
        {"3.5.1", 3.5f, '.'},    // one point only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        write_file(dir_.file("f.txt"), std::string(c.line) + "\n");
        RecordFile* f = open(rf_new_stream("f.txt"), 8);
        ASSERT_EQ(1, rf_read_record(f));
        EXPECT_FLOAT_EQ(c.value, rf_get_real(f));
        EXPECT_EQ(c.next, rf_next_char(f));
        finish(f);
    }
}

TEST_F(RecordFileTest, StringAndCharacterFieldsKeepToTheirBuffers) {
    write_file(dir_.file("t.txt"), "  ab,cd  \n  abcdefgh\nxyz\n");
    RecordFile* f = open(rf_new_stream("t.txt"), 10);
    ASSERT_EQ(1, rf_read_record(f));
    char s[4];
    // s has room for 3 characters plus the NUL.
    EXPECT_STREQ("ab", rf_get_string(s, sizeof s, f, ','));
    // Columns: blanks at 1 and 2, "ab" at 3 and 4, the comma at 5, so the next column is 6.
    EXPECT_EQ(6, rf_column(f));   // the comma is consumed
    EXPECT_STREQ("cd", rf_get_string(s, sizeof s, f, ' '));
    EXPECT_EQ(8, rf_column(f));   // a blank delimiter is not
    // Only blanks remain: the field comes from the next record, cut at the buffer.
    EXPECT_STREQ("abc", rf_get_string(s, sizeof s, f, ' '));
    // The whole field "abcdefgh", columns 3 to 10, is consumed though only "abc" fits in s. The
    // column is then 11, past the record of 10.
    EXPECT_EQ(11, rf_column(f));
    char c[8];
    // Column 11 is past the record, so the characters come from the next record, "xyz".
    EXPECT_STREQ("xyz", rf_get_chars(c, sizeof c, f, 3));
    rf_set_column(f, 2);
    EXPECT_STREQ("yz     ", rf_get_chars(c, sizeof c, f, 20));   // no further than the record
    // From column 2 the read runs to the end of the record at column 10, leaving column 11, while
    // c keeps only the first 7 of those 9 characters.
    EXPECT_EQ(11, rf_column(f));
    // At end of file a string field comes back empty rather than ending the program, unlike the
    // integer and character reads below.
    EXPECT_STREQ("", rf_get_string(c, sizeof c, f, ' '));    // end of file
}

// ---- Fatal read errors -----------------------------------------------------------------

struct FatalCase {
    const char* label;
    std::string text;   // the file
    // The record length of the stream descriptor that reads the file.
    int length;
    // True reads the field with rf_get_real, false with rf_get_integer.
    bool real;
    std::string logged;
};

TEST_F(RecordFileTest, FieldErrorsAreLoggedAndEndTheProgramWithAnError) {
    const std::vector<FatalCase> cases = {
        {"sign in the last column", "   +\n", 4, false,
         "\nCXE014 - Can't read integer from f.txt\nRecord:\n   +\nLocation:2, Pos:4\n"},
        {"real sign in the last column", "   -\n", 4, true,
         "\nCXE015 - Can't read float from f.txt\nRecord:\n   -\nLocation:2, Pos:4\n"},
        {"no digits", " abc\n", 4, false,
         "\nCXE013 - Can't read integer from f.txt\nRecord:\n abc\nLocation:2, Pos:2\n"},
        {"sign without digits", " - 5\n", 4, false,
         "\nCXE013 - Can't read integer from f.txt\nRecord:\n - 5\nLocation:2, Pos:3\n"},
        {"real without digits", " .e1\n", 4, true,
         "\nCXE016 - Can't read float from f.txt\nRecord:\n .e1\nLocation:2, Pos:2\n"},
        {"end of file while skipping blanks", "    \n", 4, false,
         "\nCXE011 - Can't read record from f.txt\nRecord:\n    \nLocation:2, Pos:5\n"},
    };
    // In the fast style the read runs in a child process that must exit with code 1. The parent
    // still sees what the child logged, because the log is a file.
    GTEST_FLAG_SET(death_test_style, "fast");
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.label);
        write_file(dir_.file("f.txt"), c.text);
        // Emptied for each case so the log holds only this case's entry.
        testutil::write_file(dir_.file("cae.err"), "");
        RecordFile* f = open(rf_new_stream("f.txt"), c.length);
        ASSERT_EQ(1, rf_read_record(f));
        if (c.real)
            EXPECT_EXIT(rf_get_real(f), ::testing::ExitedWithCode(1), "");
        else
            EXPECT_EXIT(rf_get_integer(f), ::testing::ExitedWithCode(1), "");
        // Each entry is the clock line, a blank line, the message with its code and file, the
        // record, and the column where reading stopped. " - 5" gives Pos:3, the blank after the
        // sign; blanks read to the end of a 4-column record give Pos:5.
        EXPECT_EQ("1991-10-08,13:53:39\n" + c.logged + "\n", log());
        // The exit happened in the child, so the descriptor here is still open and is closed
        // normally.
        finish(f);
    }
}

// A record that cannot be written whole no longer ends the program: the write returns 0,
// CXE006 is logged once, nothing more goes to the file (a later record would stand beside
// a gap), the close says so, and the next open of the descriptor starts clean. Every kind
// that writes to a file, and the failure at the first, a middle and the last write.
TEST_F(RecordFileTest, AFailedWriteIsReturnedLoggedOnceAndReportedByTheClose) {
    // The kept text shows the records before the failing write plus part of the failing one: with
    // failure at write 2 of a binary file, "r1  " and then "r2".
    struct Case {
        const char* name;
        RecordFile* (*make)(const char*);
        int fail;            // the write that fails (1-based)
        const char* kept;    // the file after three records "r1", "r2", "r3" of length 4
    } cases[] = {
        {"seq1.txt", rf_new_sequential, 1, "r1"},
        {"seq2.txt", rf_new_sequential, 2, "r1\r\nr2"},
        {"rand3.txt", rf_new_random, 3, "r1  \r\nr2  \r\nr3 "},
        {"bin2.bin", rf_new_binary, 2, "r1  r2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed so the search below finds only this case's message.
        std::filesystem::remove(dir_.file("cae.err"));
        RecordFile* f = c.make(c.name);
        ASSERT_NE(f, nullptr);
        files_.push_back(f);
        ASSERT_EQ(1, rf_open(f, rf_new_buffer(4), 4));
        // Makes the numbered write fail. Setting 0 afterwards turns this off before the close and
        // the reopen.
        plat_write_fail_after(c.fail);
        for (int r = 1; r <= 3; ++r) {
            // Setting column 1 instead of clearing reuses the buffer; each text "rN" overwrites
            // the same two columns.
            rf_set_column(f, 1);
            rf_put_string(f, ("r" + std::to_string(r)).c_str());
            // 1 for the writes before the failing one, 0 for that write and every later one.
            EXPECT_EQ(rf_write_record(f), r < c.fail ? 1 : 0) << "record " << r;
            // The failed flag stays set once a write has failed.
            EXPECT_EQ(rf_write_failed(f), r >= c.fail ? 1 : 0) << "record " << r;
        }
        plat_write_fail_after(0);
        EXPECT_EQ(rf_position(f), 4);   // the caller's loop went on to its end
        // The close returns 0 when any write failed.
        EXPECT_EQ(rf_close(f), 0);
        EXPECT_EQ(read_file(dir_.file(c.name)), c.kept);
        const std::string logged = log();
        const std::string message = std::string("CXE006 - Can't write complete record for ") + c.name;
        ASSERT_NE(logged.find(message), std::string::npos) << logged;
        // The first and last occurrences being at the same offset means the message appears
        // exactly once.
        EXPECT_EQ(logged.find(message), logged.rfind(message)) << "logged more than once:\n" << logged;

        // Opened again, the descriptor writes and closes as usual.
        ASSERT_EQ(1, rf_open(f, rf_new_buffer(4), 4));
        EXPECT_EQ(rf_write_failed(f), 0);
        rf_put_string(f, "ok");
        EXPECT_EQ(rf_write_record(f), 1);
        EXPECT_EQ(rf_close(f), 1);
    }
}

TEST_F(RecordFileTest, CharsPastTheLastRecordAreFatal) {
    GTEST_FLAG_SET(death_test_style, "fast");
    write_file(dir_.file("f.txt"), "ab\n");
    RecordFile* f = open(rf_new_stream("f.txt"), 2);
    ASSERT_EQ(1, rf_read_record(f));
    // Column 3 is past the 2-column record, so reading even one character needs another record,
    // and the file has none.
    rf_set_column(f, 3);
    char c[4];
    // Unlike a string field at end of file, this ends the process with code 1 and logs CXE011.
    EXPECT_EXIT(rf_get_chars(c, sizeof c, f, 1), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(std::string::npos, log().find("\nCXE011 - Can't read record from f.txt\n"));
}

// ---- Writing fields --------------------------------------------------------------------

TEST_F(RecordFileTest, NumberFieldsAreAlignedOrStarred) {
    struct Case {
        const char* label;
        void (*put)(RecordFile*);
        const char* field;
    };
    // A width too small fills the field with '*', and width -1 writes the number after one blank.
    // Reals take the given number of decimals; 0.1 prints as 0.1000000015 because it passes
    // through single precision first.
    const Case cases[] = {
        {"integer too wide", [](RecordFile* f) { rf_put_integer(f, 123456, 4); }, "****"},
        {"integer right-aligned", [](RecordFile* f) { rf_put_integer(f, 123456, 8); }, "  123456"},
        {"integer free-form", [](RecordFile* f) { rf_put_integer(f, 123456, -1); }, " 123456"},
        {"negative integer", [](RecordFile* f) { rf_put_integer(f, -42, 5); }, "  -42"},
        {"real", [](RecordFile* f) { rf_put_real(f, 3.14159, 2, 8); }, "    3.14"},
        {"real too wide", [](RecordFile* f) { rf_put_real(f, 1234.5, 1, 5); }, "*****"},
        {"real free-form", [](RecordFile* f) { rf_put_real(f, 2.5, 3, -1); }, " 2.500"},
        {"real rounded to single precision", [](RecordFile* f) { rf_put_real(f, 0.1, 10, 12); },
         "0.1000000015"},
        {"character", [](RecordFile* f) { rf_put_char(f, 'Q'); }, "Q"},
    };
    RecordFile* f = open(rf_new_sequential("o.txt"), 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        rf_clear_record(f);
        c.put(f);
        std::string field = c.field;
        // The buffer must be the field followed by blanks to 20 columns, and the column the one
        // just after the field.
        EXPECT_EQ(field + std::string(20 - field.size(), ' '), rf_buffer(f));
        EXPECT_EQ(static_cast<int>(1 + field.size()), rf_column(f));
    }
}

TEST_F(RecordFileTest, FieldsThatDoNotFitStartTheNextRecord) {
    struct Case {
        const char* label;
        int length;
        std::vector<std::string> texts;
        std::string expected;
    };
    // A field that would end past the record sends the pending record first and starts at column
    // 1. A field longer than the record is cut to it, leaving the column at length + 1, so "z"
    // goes to a new record.
    const std::vector<Case> cases = {
        {"ends exactly at the record", 10, {"abcdef", "ghij"}, "abcdefghij\r\n"},
        {"would end one column past", 10, {"abcdef", "ghijk"}, "abcdef\r\nghijk\r\n"},
        {"longer than a record, from column 1", 5, {"abcdefghij"}, "abcde\r\n"},
        {"longer than a record, after a field", 5, {"xy", "abcdefghij", "z"}, "xy\r\nabcde\r\nz\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RecordFile* f = open(rf_new_sequential("p.txt"), c.length);
        for (const std::string& t : c.texts) rf_put_string(f, t.c_str());
        finish(f);   // the pending record is written on close
        EXPECT_EQ(c.expected, read_file(dir_.file("p.txt")));
    }
}

TEST_F(RecordFileTest, CharacterPastTheRecordStartsTheNext) {
    RecordFile* f = open(rf_new_sequential("c.txt"), 3);
    // Three characters fill the 3-column record; 'd' sends "abc" out and goes to column 1 of a new
    // record.
    for (char c : std::string("abcd")) rf_put_char(f, c);
    finish(f);
    EXPECT_EQ("abc\r\nd\r\n", read_file(dir_.file("c.txt")));
}

TEST_F(RecordFileTest, BinaryRecordsKeepTheirColumnButFieldsStayInside) {
    RecordFile* f = open(rf_new_binary("b.dat"), 4);
    rf_put_string(f, "abc");
    rf_put_string(f, "defgh");   // writes "abc " first, then "defg" in column 1
    EXPECT_EQ(5, rf_column(f));
    rf_put_char(f, 'x');          // past the record: "defg" goes out, 'x' in column 1
    finish(f);
    // Binary records are written untrimmed. After "defg" goes out only column 1 is replaced, so
    // the last record is "xefg", whereas the sequential kind writes "d" alone.
    EXPECT_EQ(std::string("abc defgxefg"), read_file(dir_.file("b.dat")));
}

TEST_F(RecordFileTest, PutTextAtCopiesIntoTheBuffer) {
    char buf[8] = "       ";
    // Column 3 is 1-based, so copying starts at index 2. At most 3 characters are copied and no
    // NUL is added, so the blanks after them stay.
    rf_put_text_at(buf, 3, "abcdef", 3);
    EXPECT_STREQ("  abc  ", buf);
    rf_put_text_at(buf, 6, "z", 4);   // stops at the end of the text
    EXPECT_STREQ("  abcz ", buf);
}

// ---- Indexed lookup --------------------------------------------------------------------

struct LookupCase {
    const char* key;
    RfIndexMode mode;
    // The found record number, negated in the relative modes, or 0 when the key is not found or
    // the index is bad.
    int32_t result;
    const char* next_record;   // what the next read gives when found
};

// A key that is found returns its target and leaves the file positioned so that the next read
// gives the target record.
TEST_F(RecordFileTest, IndexAfterALastAccessRecord) {
    // LAST ACCESS, count "4 6", entries beta -> 5 and delta -> 6, then the two records.
    write_file(dir_.file("index.dat"), read_file(testutil::fixture("base/rfile/index_last.dat")));
    RecordFile* f = open(rf_new_random("index.dat/access:ronly"), 32);
    const LookupCase cases[] = {
        {"beta", RF_INDEX_TARGET, 5, "beta record"},
        {"delta", RF_INDEX_TARGET, 6, "delta record"},
        {"alpha", RF_INDEX_TARGET, 0, nullptr},   // below every entry
        {"4", RF_INDEX_TARGET, 0, nullptr},       // below every entry, and the count record's first field
        {"LAST", RF_INDEX_TARGET, 0, nullptr},
        {"gamma", RF_INDEX_TARGET, 0, nullptr},   // above every entry
        {"bet", RF_INDEX_TARGET, 0, nullptr},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.result, rf_find_indexed_record(c.key, f, c.mode));
        if (c.next_record) {
            ASSERT_EQ(1, rf_read_record(f));
            // Compares the record text plus two of its padding blanks.
            EXPECT_EQ(std::string(c.next_record) + "  ", std::string(rf_buffer(f), std::strlen(c.next_record) + 2));
        }
    }
    // Keys that are not found log nothing; only a bad index is logged.
    EXPECT_EQ("", log());
}

TEST_F(RecordFileTest, IndexModesAndRelativeEntries) {
    struct FileCase {
        const char* label;
        std::vector<std::string> records;
        LookupCase lookup;
    };
    // In the first record, "3 5", the cases show the index's last record, 3, and the highest
    // target, 5: entries fill records 2 and 3, and targets may reach 5. RF_INDEX_SKIP passes over
    // a number between the key and the target. In the relative modes, a further number after the
    // target negates the result and leaves the next read at an index record, "alpha" in both
    // cases.
    const std::vector<FileCase> cases = {
        {"mode 0, count first", {"3 5", "alpha 4", "beta 5", "rec4", "rec5"}, {"alpha", RF_INDEX_TARGET, 4, "rec4"}},
        {"count record never an entry", {"3 5", "alpha 4", "beta 5", "rec4", "rec5"}, {"3", RF_INDEX_TARGET, 0, nullptr}},
        {"mode 1 skips a number", {"3 5", "alpha 77 4", "beta 88 5", "rec4", "rec5"}, {"beta", RF_INDEX_SKIP, 5, "rec5"}},
        {"mode 2 without k", {"3 5", "alpha 4", "beta 5", "rec4", "rec5"}, {"beta", RF_INDEX_RELATIVE, 5, "rec5"}},
        {"mode 2 relative", {"3 5", "alpha 4", "beta 5 2", "rec4", "rec5"}, {"beta", RF_INDEX_RELATIVE, -5, "alpha"}},
        {"mode 3 relative", {"3 5", "alpha 0 4 1", "beta 0 5", "rec4", "rec5"}, {"alpha", RF_INDEX_SKIP_RELATIVE, -4, "alpha"}},
        {"index ends before it begins", {"LAST ACCESS:", "1 5", "rec3"}, {"LAST", RF_INDEX_TARGET, 0, nullptr}},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.label);
        write_file(dir_.file("idx.dat"), random_records(12, c.records));
        RecordFile* f = open(rf_new_random("idx.dat/access:ronly"), 12);
        EXPECT_EQ(c.lookup.result, rf_find_indexed_record(c.lookup.key, f, c.lookup.mode));
        if (c.lookup.next_record) {
            ASSERT_EQ(1, rf_read_record(f));
            char word[16];
            EXPECT_STREQ(c.lookup.next_record, rf_get_string(word, sizeof word, f, ' '));
        }
        finish(f);
    }
    EXPECT_EQ("", log());
}

// Each bad table makes the lookup of "beta" return 0, and the same single message is logged.
TEST_F(RecordFileTest, BadIndexIsLoggedAndNotFollowed) {
    const std::vector<std::vector<std::string>> files = {
        {"3 5", "alpha 4", "beta 9", "rec4", "rec5"},   // target above the maximum
        {"3 5", "alpha 4", "beta 0", "rec4", "rec5"},   // no record 0
        {"3 5", "alpha 4", "beta x", "rec4", "rec5"},   // no target
        {"x y", "alpha 4", "beta 5"},                   // no count
        {"9 9", "alpha 4", "beta 5"},                   // index beyond the file
    };
    for (const auto& records : files) {
        SCOPED_TRACE(records[2]);
        // Emptied so that the log must match exactly one entry per case.
        write_file(dir_.file("cae.err"), "");
        write_file(dir_.file("idx.dat"), random_records(12, records));
        RecordFile* f = open(rf_new_random("idx.dat/access:ronly"), 12);
        EXPECT_EQ(0, rf_find_indexed_record("beta", f, RF_INDEX_TARGET));
        EXPECT_EQ("1991-10-08,13:53:39\nTVK???  Bad index table in file idx.dat\n\n", log());
        finish(f);
    }
}

}  // namespace
