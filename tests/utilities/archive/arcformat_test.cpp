// The archive file format: packed words and records, file headers, names, text storing,
// the layout of an archive, restored bytes and writing by replacement.
#include "utilities/archive/arcformat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "testutil/testutil.h"

using testutil::read_file;
using testutil::TempDir;
using testutil::write_file;
using Records = std::vector<std::string>;

namespace {

// ---- Packing -------------------------------------------------------------------------------

TEST(ArcPacking, WordsBecomeThreeCharactersOfSixFiveAndFiveBits) {
    // Each word is split into its top 6 bits, middle 5 bits and low 5 bits, and each part is added
    // to '!' (33). For 0xFF00, 0xFF00 >> 10 is 63, giving '`' (96); (0xFF00 >> 5) & 31 is 24,
    // giving '9' (57); the low 5 bits are 0, giving '!'.
    struct Case {
        uint16_t word;
        const char* chars;
    } cases[] = {
        {0x0000, "!!!"},
        {0xFFFF, "\x60\x40\x40"},
        {0x0001, "!!\""},
        {0x0020, "!\"!"},    // bit 5 is the low bit of the middle character
        {0x0400, "\"!!"},    // bit 10 the low bit of the first
        {0xFF00, "`9!"},     // 63, 24, 0
        {0x7E41, "@3\""},    // 31, 18, 1
    };
    // Each case is checked both ways: packing the word must give the listed characters, and
    // unpacking those characters must give the word back.
    for (const Case& c : cases) {
        char out[3];
        arc_pack_word(c.word, out);
        EXPECT_EQ(std::string(out, 3), c.chars) << c.word;
        uint16_t back = 0;
        EXPECT_TRUE(arc_unpack_word(c.chars, &back));
        EXPECT_EQ(back, c.word);
    }
}

TEST(ArcPacking, EveryWordValueRoundTrips) {
    // The counter is 32 bits wide because a 16-bit counter would wrap from 0xFFFF to 0 and the
    // loop would never end.
    for (uint32_t w = 0; w <= 0xFFFF; ++w) {
        char out[3];
        arc_pack_word(static_cast<uint16_t>(w), out);
        // The first character carries 6 bits, so it ranges over the 64 characters from '!' to '`';
        // the other two carry 5 bits and range over the 32 characters from '!' to '@'.
        ASSERT_GE(out[0], '!');
        ASSERT_LE(out[0], '`');
        for (int i = 1; i < 3; ++i) {
            ASSERT_GE(out[i], '!');
            ASSERT_LE(out[i], '@');
        }
        uint16_t back = 0;
        ASSERT_TRUE(arc_unpack_word(out, &back));
        ASSERT_EQ(back, w);
    }
}

// Each string puts one character outside the range for its place: a blank or DEL lies outside
// every range, 'a' is above '`' in the first place, and 'A' is above '@' in the second or third.
TEST(ArcPacking, CharactersOutsideTheirPlaceAreRefused) {
    uint16_t w;
    for (const char* chars : {" !!", "a!!", "!A!", "!!A", "!! ", "\x7f!!"})
        EXPECT_FALSE(arc_unpack_word(chars, &w)) << chars;
}

// The even text holds each byte value once, from 255 down to 0; the odd text adds 0x80, so its
// last word has only a low byte.
TEST(ArcPacking, EveryByteValueRoundTripsInOddAndEvenLengths) {
    std::string even(256, '\0');
    for (size_t i = 0; i < even.size(); ++i) even[i] = static_cast<char>(255 - i);
    std::string odd = even + "\x80";
    for (const std::string& bytes : {even, odd}) {
        // Bytes are paired into words low byte first. Up to 25 words go into a record, after a
        // two-character, right-aligned word count and a blank.
        Records records = arc_pack_bytes(bytes);
        // 128 words: five records of 25 and one of 3; 129 words: the last holds 4.
        ASSERT_EQ(records.size(), 6u);
        for (size_t i = 0; i < 5; ++i) EXPECT_EQ(records[i].compare(0, 3, "25 "), 0);
        EXPECT_EQ(records[5].substr(0, 3), bytes.size() == 256 ? " 3 " : " 4 ");
        std::string back;
        for (const std::string& r : records) {
            // A full record is 3 characters of count and blank plus 25 times 3 characters, 78 in
            // all, within the 80 a record may hold.
            ASSERT_LE(r.size(), 80u);
            // Each call appends the bytes of one record to back, so the loop rebuilds the whole
            // text record by record.
            ASSERT_TRUE(arc_unpack_record(r, back, nullptr)) << r;
        }
        // An odd length comes back with the high byte of its last word.
        EXPECT_EQ(back, bytes.size() % 2 ? bytes + '\0' : bytes);
    }
}

// 52 zero bytes make 26 zero words: one full record of 25 words, each packed as "!!!", and one
// record of a single word. An empty text packs to no records at all.
TEST(ArcPacking, TwentySixWordsGiveTwoRecords) {
    Records records = arc_pack_bytes(std::string(52, '\0'));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], "25 " + std::string(75, '!'));
    EXPECT_EQ(records[1], " 1 !!!");
    EXPECT_TRUE(arc_pack_bytes("").empty());
}

// The count takes exactly the first two characters, right-aligned, and must be 1 to 25; a blank
// must follow it, then exactly three characters per word. So "1 !!!" has no valid count, " 1x!!!"
// lacks the blank, and " 2 !!!" is three characters short.
TEST(ArcPacking, DamagedRecordsAreRefused) {
    struct Case {
        std::string record;
        const char* reason;
    } cases[] = {
        {"", "without its word count"},
        {"1 !!!", "without its word count"},
        {"x1 !!!", "without its word count"},
        {" 0", "of 0 words"},
        {"26 " + std::string(78, '!'), "of 26 words"},
        {" 2 !!!", "not that of its word count"},
        {" 1 !!!!", "not that of its word count"},
        {" 1x!!!", "not that of its word count"},
        {" 1 !!a", "outside the packing alphabet"},
    };
    for (const Case& c : cases) {
        std::string bytes, error;
        // The reason is looked for as a substring of the error message.
        EXPECT_FALSE(arc_unpack_record(c.record, bytes, &error)) << c.record;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.record << ": " << error;
    }
}

// ---- Headers and names ---------------------------------------------------------------------

TEST(ArcHeaders, WrittenAndRead) {
    // A header is "&&&&& " followed by the name, the type letter and the width; this binary file
    // also gives its byte length. ARC_DIRECT with a length of -1 writes D and leaves the length
    // out.
    ArcFileHeader h;
    h.name = "BOARD.pcb";
    h.type = ARC_BINARY;
    h.length = 1001;
    EXPECT_EQ(arc_header_record(h), "&&&&& BOARD.pcb B 80 1001");
    h.type = ARC_DIRECT;
    h.length = -1;
    EXPECT_EQ(arc_header_record(h), "&&&&& BOARD.pcb D 80");

    // Reading maps the letter S to ARC_TEXT, gives -1 when no length follows, and accepts extra
    // blanks around the name.
    ArcFileHeader r;
    ASSERT_TRUE(arc_parse_header("&&&&& A.TXT S 80", r, nullptr));
    EXPECT_EQ(r.name, "A.TXT");
    EXPECT_EQ(r.type, ARC_TEXT);
    EXPECT_EQ(r.width, 80);
    EXPECT_EQ(r.length, -1);
    ASSERT_TRUE(arc_parse_header("&&&&&   X.BIN  B 12 7", r, nullptr));
    EXPECT_EQ(r.name, "X.BIN");
    EXPECT_EQ(r.width, 12);
    EXPECT_EQ(r.length, 7);
    // Refused headers: a missing type or width; type letters other than the known ones, or more
    // than one letter; a width that is negative, not all digits or too large to hold; a negative
    // length; "A B C 80", whose field after the type letter is no number; and a line without the
    // "&&&&& " mark.
    for (const char* bad : {"&&&&& A.TXT", "&&&&& A.TXT S", "&&&&& A.TXT T 80", "&&&&& A.TXT SS 80",
                            "&&&&& A.TXT S -1", "&&&&& A.TXT S 8x", "&&&&& A.TXT B 80 -5",
                            "&&&&& A B C 80", "&&&&& A.TXT S 99999999999", "%%%%%A.TXT S 80"})
        EXPECT_FALSE(arc_parse_header(bad, r, nullptr)) << bad;
}

// A name is accepted when it is relative and none of its components is exactly "..", with slash or
// backslash as separator. "a..b" and "..." pass, while "x/..", drive prefixes, leading separators,
// the empty name and names holding a blank or tab are refused.
TEST(ArcNames, OnlyNamesInsideTheWorkingDirectory) {
    for (const char* good : {"A.TXT", "sub/x.prm", "sub\\x.prm", "a..b", "./x", "...", "10K"})
        EXPECT_TRUE(arc_safe_name(good)) << good;
    for (const char* bad : {"", "/etc/passwd", "\\x", "C:X", "c:\\x", "..", "../x", "a/../../x",
                            "a\\..\\x", "x/..", "a b", "a\tb"})
        EXPECT_FALSE(arc_safe_name(bad)) << bad;
}

// ---- Storing ---------------------------------------------------------------------------------

TEST(ArcStoring, TextFilesThatComeBackAsTheyWere) {
    // text says whether arc_text_records accepts the bytes as lines; records is what it gives when
    // it does. CR LF and LF both end a line, a missing last end is accepted and trailing blanks
    // are dropped. A line over 80 characters (counted before trimming), a line beginning with five
    // $, % or & marks, a NUL, or a CR not followed by LF makes the file not text.
    struct Case {
        std::string bytes;
        bool text;
        Records records;
    } cases[] = {
        {"", true, {}},
        {"a\r\nb\r\n", true, {"a", "b"}},
        {"a\nb", true, {"a", "b"}},
        {"trailing   \r\n\r\n", true, {"trailing", ""}},
        {std::string(80, 'x') + "\r\n", true, {std::string(80, 'x')}},
        {"$$$$ almost\r\n%%%% almost\r\n", true, {"$$$$ almost", "%%%% almost"}},
        {std::string(81, 'x') + "\r\n", false, {}},
        {std::string(80, 'x') + " \r\n", false, {}},
        {"ok\r\n$$$$$\r\n", false, {}},
        {"%%%%%V1\r\n", false, {}},
        {"&&&&& X S 80\r\n", false, {}},
        {std::string("nul\0here\r\n", 10), false, {}},
        {"lone\rcr\r\n", false, {}},
        {"ends in cr\r", false, {}},
    };
    for (const Case& c : cases) {
        Records records;
        EXPECT_EQ(arc_text_records(c.bytes, records), c.text) << c.bytes;
        // records is compared only for accepted cases, since the refused cases list no records.
        if (c.text) {
            EXPECT_EQ(records, c.records) << c.bytes;
        }
    }
}

// A text file is stored as its header followed by its lines. "%%%%%\r\n" is asked for as
// ARC_DIRECT, but its line is a record mark, so it is packed as binary with length 7. The first
// word, 0x2525, packs as "**&" (9, 9, 5), and the last, '\n' with a zero high byte, packs as
// "!!+".
TEST(ArcStoring, RecordsOfAFileAndTheFallBackToPacking) {
    Records r;
    ASSERT_TRUE(arc_store_records("A.TXT", ARC_TEXT, "one\r\ntwo\r\n", r));
    EXPECT_EQ(r, (Records{"&&&&& A.TXT S 80", "one", "two"}));
    r.clear();
    ASSERT_TRUE(arc_store_records("A.LIB", ARC_DIRECT, "%%%%%\r\n", r));
    EXPECT_EQ(r, (Records{"&&&&& A.LIB B 80 7", " 4 **&**&$*&!!+"}));
    r.clear();
    // An empty binary file has a header with length 0 and no packed records.
    ASSERT_TRUE(arc_store_records("A.PCB", ARC_BINARY, "", r));
    EXPECT_EQ(r, (Records{"&&&&& A.PCB B 80 0"}));
    r.clear();
    // The header must fit in a record: "&&&&& ", the name and " B 80 1".
    EXPECT_TRUE(arc_store_records(std::string(67, 'N'), ARC_BINARY, "x", r));
    // 67 characters of name make the header exactly 6 + 67 + 7 = 80 characters. One more character
    // and it no longer fits in a record, so the store fails.
    EXPECT_EQ(r.front().size(), 80u);
    EXPECT_FALSE(arc_store_records(std::string(68, 'N'), ARC_BINARY, "x", r));
    // Names that arc_safe_name refuses, such as a parent step or a drive prefix, make the store
    // fail as well.
    EXPECT_FALSE(arc_store_records("../A.TXT", ARC_TEXT, "x", r));
    EXPECT_FALSE(arc_store_records("C:A.TXT", ARC_TEXT, "x", r));
}

// ---- The archive ---------------------------------------------------------------------------

const char* const TWO_VERSIONS =
    "LAST ACCESS: 1991-10-09,08:00:00\r\n"
    "V2 1991-10-09,08:00:00\r\n"
    "V1 1991-10-08,13:53:39   \r\n"
    "$$$$$\r\n"
    "design\r\n"
    "%%%%%V2\r\n"
    "$$$$$\r\n"
    "&&&&& A.TXT S 80\r\n"
    "a\r\n"
    "\r\n"
    "&&&&& B.DAT D 4\r\n"
    "b\r\n"
    "%%%%%V1\r\n"
    "$$$$$\n"
    "one\r"
    "two\r\n"
    "&&&&& C.BIN B 80 3\r\n"
    " 2 A\"#!!!\r\n";

// The records are the archive's lines without their ends, and a lone CR also ends a line, so
// "one\rtwo" gives two records and the text gives 18. Positions are 0-based record indexes: V2's
// section runs from its "%%%%%V2" record, 5, to "%%%%%V1", 12. A.TXT's data starts after its
// header, at 8, and ends at the next header, 10.
TEST(ArcArchive, LayoutOfTwoVersions) {
    Archive a;
    std::string error;
    ASSERT_TRUE(arc_parse(TWO_VERSIONS, a, &error)) << error;
    ASSERT_EQ(a.records.size(), 18u);
    EXPECT_EQ(a.records[2], "V1 1991-10-08,13:53:39");   // trailing blanks removed
    ASSERT_EQ(a.directory.size(), 2u);
    EXPECT_EQ(a.directory[0].id, "V2");
    EXPECT_EQ(a.directory[1].id, "V1");
    EXPECT_EQ(a.directory[1].stamp, "1991-10-08,13:53:39");
    EXPECT_EQ(a.directory[1].record, 2);
    EXPECT_EQ(a.design_comments, Records{"design"});
    EXPECT_EQ(a.sections, 5);
    ASSERT_EQ(a.versions.size(), 2u);
    const ArcVersion& v2 = a.versions[0];
    EXPECT_EQ(v2.id, "V2");
    EXPECT_EQ(v2.record, 5);
    EXPECT_EQ(v2.end, 12);
    EXPECT_TRUE(v2.comments.empty());
    ASSERT_EQ(v2.files.size(), 2u);
    EXPECT_EQ(v2.files[0].header.name, "A.TXT");
    EXPECT_EQ(v2.files[0].first, 8);
    EXPECT_EQ(v2.files[0].end, 10);
    const ArcVersion& v1 = a.versions[1];
    // A version's comments are the records between its "$$$$$" and its first file header; V2 has
    // none, V1 has two.
    EXPECT_EQ(v1.comments, (Records{"one", "two"}));
    // Lookups return a pointer into the archive's vectors, or nullptr for an id that is absent.
    EXPECT_EQ(arc_find_version(a, "V1"), &a.versions[1]);
    EXPECT_EQ(arc_find_version(a, "V3"), nullptr);
    EXPECT_EQ(arc_find_directory(a, "V2"), &a.directory[0]);

    std::string bytes;
    // A.TXT restores each of its two records with a CR LF end, the empty record as well.
    ASSERT_TRUE(arc_restore_bytes(a, v2.files[0], bytes, &error)) << error;
    EXPECT_EQ(bytes, "a\r\n\r\n");
    // B.DAT is direct with width 4, so "b" is padded with blanks to four characters.
    ASSERT_TRUE(arc_restore_bytes(a, v2.files[1], bytes, &error)) << error;
    EXPECT_EQ(bytes, "b   \r\n");
    // "A\"#" is 0x8022 (32, 1, 2), "!!!" is 0: the length 3 drops the last byte only.
    ASSERT_TRUE(arc_restore_bytes(a, v1.files[0], bytes, &error)) << error;
    EXPECT_EQ(bytes, std::string("\x22\x80\x00", 3));
}

// An archive holding only the access record and the "$$$$$" mark parses with no directory and no
// versions; an empty text is refused.
TEST(ArcArchive, EmptyArchiveAndArchiveWithoutVersions) {
    Archive a;
    ASSERT_TRUE(arc_parse("LAST ACCESS: 1991-10-08,13:53:39\r\n$$$$$\r\n", a, nullptr));
    EXPECT_TRUE(a.directory.empty());
    EXPECT_TRUE(a.versions.empty());
    EXPECT_EQ(a.sections, 2);
    EXPECT_FALSE(arc_parse("", a, nullptr));
}

// ---- Writing --------------------------------------------------------------------------------

TEST(ArcWriting, NewArchiveReplacesTheOldOnlyWhenWritten) {
    // TempDir(true) makes relative names resolve inside dir, as the reads through dir.file show.
    // Records are written with CR LF ends and trailing blanks removed, so "a  " comes back as "a".
    TempDir dir(true);
    write_file("Demo.arc", "old archive\r\n");
    std::string error;
    ASSERT_TRUE(arc_write("DEMO.arc", "DEMO.tmp", {"LAST ACCESS: x", "", "a  "}, &error)) << error;
    // The existing case variant of the name is kept, the temporary file is gone.
    EXPECT_EQ(read_file(dir.file("Demo.arc")), "LAST ACCESS: x\r\n\r\na\r\n");
    EXPECT_FALSE(testutil::file_exists(dir.file("demo.tmp")));

    // A temporary name that cannot be created: the archive stays.
    std::filesystem::create_directories(dir.file("demo.tmp/keep"));
    EXPECT_FALSE(arc_write("DEMO.arc", "DEMO.tmp", {"new"}, &error));
    EXPECT_NE(error.find("can't create"), std::string::npos) << error;
    EXPECT_EQ(read_file(dir.file("Demo.arc")), "LAST ACCESS: x\r\n\r\na\r\n");
    std::filesystem::remove_all(dir.file("demo.tmp"));

    // A target that cannot be replaced: the archive stays and the temporary file is removed.
    std::filesystem::create_directories(dir.file("other.arc/keep"));
    EXPECT_FALSE(arc_write("OTHER.arc", "OTHER.tmp", {"new"}, &error));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("other.arc/keep")));
    EXPECT_FALSE(testutil::file_exists(dir.file("other.tmp")));

    // A new archive gets a lower-case name.
    ASSERT_TRUE(arc_write("NEW.arc", "NEW.tmp", {"x"}, &error));
    EXPECT_EQ(read_file(dir.file("new.arc")), "x\r\n");
}

// With two case variants of the archive beside each other, the one that is read (as DOS
// names are found) is the one replaced; the other stays as it was.
TEST(ArcWriting, ReplacesTheArchiveThatIsReadAmongCaseVariants) {
    // plat_read_file resolves "DEMO.arc" to DEMO.ARC here, and arc_write must replace that same
    // file, not demo.arc.
    TempDir dir(true);
    write_file("DEMO.ARC", "read\r\n");
    write_file("demo.arc", "other\r\n");
    std::string error, read;
    ASSERT_EQ(plat_read_file("DEMO.arc", read), 0);
    ASSERT_EQ(read, "read\r\n");
    ASSERT_TRUE(arc_write("DEMO.arc", "DEMO.tmp", {"new"}, &error)) << error;
    EXPECT_EQ(read_file(dir.file("DEMO.ARC")), "new\r\n");
    EXPECT_EQ(read_file(dir.file("demo.arc")), "other\r\n");
}

}  // namespace
