// Design library codec: ids, field rules, entries of old versions and file heads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"
#include "testutil/testutil.h"

namespace {

LibRecords records(std::initializer_list<const char*> lines) {
    LibRecords r;
    for (const char* l : lines) {
        std::string s = l;
        s.resize(80, ' ');
        r.push_back(s);
    }
    return r;
}

std::string trimmed(const std::string& s) {
    size_t e = s.find_last_not_of(' ');
    return e == std::string::npos ? "" : s.substr(0, e + 1);
}

}  // namespace

TEST(LibId, SixDigitsInBase64) {
    struct Case { int32_t n; const char* id; };
    // Digit d is d + 33 ('!'..'`'); negative numbers write 96 - d.
    const Case cases[] = {{0, "!!!!!!"},     {1, "!!!!!\""},    {63, "!!!!!`"},
                          {64, "!!!!\"!"},   {-1, "`````_"},    {686930019, "!I]<BD"},
                          {686930020, "!I]<BE"}};
    for (const Case& c : cases) EXPECT_EQ(lib_idsixbit(c.n), c.id) << c.n;
    // Ids of ascending numbers sort ascending.
    EXPECT_LT(lib_key_compare(lib_idsixbit(686930019), lib_idsixbit(686930083)), 0);
}

TEST(LibField, NamesThatBreakFieldsAreRefused) {
    EXPECT_TRUE(lib_field_ok("U1"));
    EXPECT_TRUE(lib_field_ok(std::string(79, 'A')));
    for (const std::string& bad : {std::string(), std::string("A B"), std::string("A\tB"),
                                   std::string(80, 'A'), std::string("X\x01")})
        EXPECT_FALSE(lib_field_ok(bad)) << bad;
    LibEncoder e;
    enc_string(e, "A B");
    EXPECT_TRUE(e.failed);
}

TEST(LibEncoder, FieldsWrapAtEightyColumns) {
    LibEncoder e;
    enc_string(e, std::string(76, 'A'));   // 76 characters and a blank
    enc_int(e, 12);                        // " 12" ends at column 80
    enc_int(e, 3);                         // no room: a new record
    enc_string(e, "X");                    // a blank goes in front of a string after a number
    enc_real(e, -0.001, 2);                // rounds to zero: written without its sign
    LibRecords r = enc_finish(e);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], std::string(76, 'A') + "  12");
    EXPECT_EQ(trimmed(r[1]), " 3 X  0.00");
    for (const std::string& s : r) EXPECT_EQ(s.size(), 80u);
}

TEST(LibEncoder, CountedTextGoesToANewRecordWhenItDoesNotFit) {
    LibEncoder e;
    enc_string(e, std::string(70, 'B'));
    enc_int(e, 10);
    enc_counted_body(e, "MAIN BOARD");   // 74 + 1 + 10 > 80
    enc_int(e, 5);
    LibRecords r = enc_finish(e);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(trimmed(r[0]), std::string(70, 'B') + "  10");
    EXPECT_EQ(trimmed(r[1]), "MAIN BOARD 5");
    LibDecoder d;
    dec_init(d, r, 0, 2);
    std::string s, text;
    int32_t n, five;
    ASSERT_TRUE(dec_string(d, s) && dec_int(d, n) && dec_counted_body(d, n, text) && dec_int(d, five));
    EXPECT_EQ(text, "MAIN BOARD");
    EXPECT_EQ(five, 5);
    EXPECT_TRUE(dec_at_end(d));
}

TEST(LibDecoder, BadFieldsFailWithoutEndingTheProgram) {
    LibRecords r = records({" 12 +", " X 99999999999"});
    LibDecoder d;
    dec_init(d, r, 0, 2);
    int32_t v;
    ASSERT_TRUE(dec_int(d, v));
    EXPECT_EQ(v, 12);
    EXPECT_FALSE(dec_int(d, v));   // a sign without digits
    EXPECT_FALSE(d.error.empty());
    dec_init(d, r, 1, 2);
    EXPECT_FALSE(dec_count(d, v));   // "X" is no number
    std::string x;
    dec_init(d, r, 1, 2);
    ASSERT_TRUE(dec_string(d, x));
    EXPECT_FALSE(dec_int(d, v));   // too large
    LibRecords negative = records({" -5"});
    dec_init(d, negative, 0, 1);
    EXPECT_FALSE(dec_count(d, v));   // a count below 0
}

// Words of 32 bits: signed or unsigned decimal, kept modulo 2^32; a field with anything
// after its digits, a bare sign and a missing field are refused.
TEST(LibDecoder, WordsAreKeptModulo2To32) {
    LibRecords r = records({" 0 -1 4294967295 3221225472 -2147483648 +7 4294967296", " 4294967297 12x + "});
    LibDecoder d;
    dec_init(d, r, 0, 2);
    const uint32_t expected[] = {0u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xC0000000u, 0x80000000u, 7u, 0u, 1u};
    for (uint32_t want : expected) {
        uint32_t w = 12345;
        ASSERT_TRUE(dec_word(d, w)) << d.error;
        EXPECT_EQ(w, want);
    }
    uint32_t w = 0;
    EXPECT_FALSE(dec_word(d, w));   // "12x"
    EXPECT_NE(d.error.find("word expected at record 2"), std::string::npos) << d.error;
    LibRecords sign = records({" + 5"});
    dec_init(d, sign, 0, 1);
    EXPECT_FALSE(dec_word(d, w));
    LibRecords none = records({"   "});
    dec_init(d, none, 0, 1);
    EXPECT_FALSE(dec_word(d, w));
    EXPECT_NE(d.error.find("word missing"), std::string::npos) << d.error;
}

TEST(LibDecoder, VersionTagAbsentMeansVersionZero) {
    LibRecords r = records({"#14  2", " 3"});
    LibDecoder d;
    dec_init(d, r, 0, 2);
    EXPECT_EQ(dec_version(d), 14);
    LibRecords old = records({" 3 4"});
    dec_init(d, old, 0, 1);
    EXPECT_EQ(dec_version(d), 0);
    int32_t v;
    ASSERT_TRUE(dec_int(d, v));   // nothing was consumed
    EXPECT_EQ(v, 3);
}

TEST(LibEntries, OldSchematicVersionsTakeDefaults) {
    // Version 13: no scale; version 8: neither flags nor scale nor parameter text.
    LibRecords v13 = records({"#13 1 P1 A4 1 3 1 4 5 90 1 # 0 0 0"});
    LibDecoder d;
    dec_init(d, v13, 0, 1);
    LibSchEntry s;
    ASSERT_TRUE(lib_decode_pages(d, s)) << d.error;
    ASSERT_EQ(s.pages.size(), 1u);
    ASSERT_EQ(s.pages[0].placements.size(), 1u);
    EXPECT_EQ(s.pages[0].placements[0].orientation, 90);
    EXPECT_EQ(s.pages[0].placements[0].flags, 1);
    EXPECT_EQ(s.pages[0].placements[0].scale, 1.0f);
    LibRecords v8 = records({"#8 1 P1 A4 1 3 1 4 5 270 0 0 0"});
    dec_init(d, v8, 0, 1);
    ASSERT_TRUE(lib_decode_pages(d, s)) << d.error;
    EXPECT_EQ(s.pages[0].placements[0].orientation, 270);
    EXPECT_EQ(s.pages[0].placements[0].flags, 0);
    EXPECT_EQ(s.pages[0].placements[0].parameter_text, "#");
}

TEST(LibEntries, SymbolHeightAndNegatedPinCounts) {
    // Width 3: no height, 7.0 is taken; a part written with negated counts reads its pins.
    LibRecords sym = records({"#11 0 1.0 0 -1 3 0 1 0.0 0.0 1.0 0.0 0; 0 0"});
    LibDecoder d;
    dec_init(d, sym, 0, 1);
    LibSymEntry s;
    ASSERT_TRUE(lib_decode_symbols(d, s)) << d.error;
    ASSERT_EQ(s.symbols.size(), 1u);
    EXPECT_EQ(s.symbols[0].height, 7.0f);
    EXPECT_EQ(s.symbols[0].pin_lines.size(), 1u);
    LibRecords pin = records({" 5 1 0 0 0 0 -2 TTL # 1 0 A B C D E LONG NAME , F G H I LAST ONE;",
                              " 2 0 Y # # # # #, # # # # #;"});
    dec_init(d, pin, 0, 2);
    LibPinTypeEntry p;
    ASSERT_TRUE(lib_decode_pins(d, p)) << d.error;
    ASSERT_EQ(p.pins.size(), 2u);
    EXPECT_EQ(p.parts[0].positive, -2);
    EXPECT_EQ(p.pins[0].texts[5], "LONG NAME");
    EXPECT_EQ(p.pins[0].texts[10], "LAST ONE");
    // Old symbols carry a border instead of texts.
    LibRecords v9 = records({"#9 0 1.0 0 0 3 0 0 0 0 2 0 2 1 0 1"});
    dec_init(d, v9, 0, 1);
    ASSERT_TRUE(lib_decode_symbols(d, s)) << d.error;
    EXPECT_EQ(s.symbols[0].border.size(), 8u);
}

TEST(LibEntries, RoundTripOfTypeMacroAndSpecialEntries) {
    LibTypeEntry t;
    t.name = "X";
    t.aliases = {"Y", "Z"};
    t.keys[LIB_PIN] = {"!!!!!\"", 12};
    t.parameters = {{"P", -3, "T"}};
    LibMacEntry m;
    m.expand = 2;
    m.components = {{"U1", "T1", "lib"}, {"U2", "T2", LIB_UNSPEC}};
    m.signals = {{"S", 2, 7, {{0, 1, -1}, {2, 1, 5}}}, {"EMPTY", 0, 0, {}}};
    m.has_parameters = true;
    m.values = {{2, {{1, "A,B", {"A", "B"}, "!!!!!#"}}}};
    LibSpecialEntry sp;
    sp.source = "lib";
    sp.value = 4;
    sp.rows = {{'I', ' ', 'E', "Count of things", ""}};
    LibEncoder e1, e2, e3;
    lib_encode_type(e1, t);
    lib_encode_macro(e2, m);
    lib_encode_special(e3, sp);
    LibRecords r1 = enc_finish(e1), r2 = enc_finish(e2), r3 = enc_finish(e3);
    LibDecoder d;
    LibTypeEntry t2;
    t2.name = "X";
    dec_init(d, r1, 0, static_cast<int32_t>(r1.size()));
    ASSERT_TRUE(lib_decode_type(d, t2)) << d.error;
    EXPECT_EQ(t2, t);
    LibMacEntry m2;
    dec_init(d, r2, 0, static_cast<int32_t>(r2.size()));
    ASSERT_TRUE(lib_decode_macro(d, m2)) << d.error;
    EXPECT_EQ(m2, m);
    LibSpecialEntry sp2;
    dec_init(d, r3, 0, static_cast<int32_t>(r3.size()));
    ASSERT_TRUE(lib_decode_special(d, sp2)) << d.error;
    EXPECT_EQ(sp2, sp);
}

TEST(LibFiles, HeadWithoutStampAndLookups) {
    testutil::TempDir dir(true);
    // Without "LAST ACCESS:" the count record comes first and the index starts at record 2.
    testutil::write_file("a.pin", " 3 7\nAA 4\nBB 6\n%AA\n 1\n%BB\n%&\n");
    LibImage image;
    ASSERT_EQ(lib_load_image("a.pin", image), 1);
    LibFileHead head;
    ASSERT_TRUE(lib_read_head(image, head));
    EXPECT_FALSE(head.has_stamp);
    EXPECT_EQ(head.first_index, 2);
    EXPECT_EQ(lib_find_entry(image, "AA"), 4);
    EXPECT_EQ(lib_find_entry(image, "BB"), 6);
    EXPECT_EQ(lib_find_entry(image, "A"), 0);    // smaller than every key
    EXPECT_EQ(lib_find_entry(image, "CC"), 0);
    // An index entry beyond the "%&" record is bad: logged, and the key counts as absent.
    testutil::write_file("b.pin", "LAST ACCESS: x\r 3 5\rAA 9\r%AA\r%&\r");
    ASSERT_EQ(lib_load_image("b.pin", image), 1);
    EXPECT_EQ(lib_find_entry(image, "AA"), 0);
    // The record-file lookup's message, its line end and the log's own (CR LF each).
    EXPECT_NE(testutil::read_file("cae.err").find("TVK???  Bad index table in file b.pin\r\n\r\n"),
              std::string::npos);
    // A record longer than 80 columns is no design library file.
    testutil::write_file("c.pin", std::string(81, 'X') + "\r\n");
    EXPECT_EQ(lib_load_image("c.pin", image), -1);
    EXPECT_EQ(lib_load_image("missing.pin", image), 0);
}

TEST(LibFiles, BuiltFileHasCountIndexAndEnd) {
    LibFileBuilder b;
    b.with_amp = true;
    b.entries.push_back({"BB", records({"%BB", " 1", "&X"}), 2});
    b.entries.push_back({"AA", records({"%AA"}), -1});
    LibImage image;
    std::vector<int32_t> starts;
    ASSERT_TRUE(lib_build_file(b, "LAST ACCESS: now", image, &starts));
    std::vector<std::string> lines;
    for (const std::string& r : image.records) lines.push_back(trimmed(r));
    EXPECT_EQ(lines, (std::vector<std::string>{"LAST ACCESS: now", " 4 9", "AA 8 0", "BB 5 7", "%BB",
                                               " 1", "&X", "%AA", "%&"}));
    EXPECT_EQ(starts, (std::vector<int32_t>{5, 8}));
    b.entries.push_back({"AA", records({"%AA"}), -1});
    EXPECT_FALSE(lib_build_file(b, "LAST ACCESS: now", image));   // a key twice
    // One entry begins at record 4: a key of 78 characters and " 4" fill the 80 columns
    // of its index record; with 79 the record number would be cut.
    LibFileBuilder one;
    std::string fits(78, 'K'), too_long(79, 'K');
    one.entries.push_back({fits, LibRecords{"%" + fits}, -1});
    ASSERT_TRUE(lib_build_file(one, "LAST ACCESS: now", image));
    EXPECT_EQ(image.records[2], fits + " 4");
    EXPECT_EQ(lib_find_entry(image, fits), 4);
    one.entries[0] = {too_long, LibRecords{"%" + too_long}, -1};
    std::string error;
    EXPECT_FALSE(lib_build_file(one, "LAST ACCESS: now", image, nullptr, &error));
    EXPECT_NE(error.find("too long"), std::string::npos);
}

// A record that begins with '%' is the next entry to every reader (and one that begins
// with '&' the '&' record of a ".par" entry), so data never start a record with them.
TEST(LibEncoder, NoRecordOfDataBeginsWithAnEntryMark) {
    struct Case {
        std::string before;   // a string field written first ("" for none)
        std::string field;
        std::vector<std::string> expected;   // the records, trailing blanks trimmed
    };
    const Case cases[] = {
        // 78 characters and a blank: "%X" does not fit and goes behind a blank.
        {std::string(78, 'A'), "%X", {std::string(78, 'A'), " %X"}},
        {"", "&V", {" &V"}},
        {"", "#10", {"#10"}},   // other fields keep column 1
        {"", "X%", {"X%"}},
    };
    for (const Case& c : cases) {
        LibEncoder e;
        if (!c.before.empty()) enc_string(e, c.before);
        enc_string(e, c.field);
        LibRecords r = enc_finish(e);
        std::vector<std::string> got;
        for (const std::string& s : r) got.push_back(trimmed(s));
        EXPECT_EQ(got, c.expected) << c.field;
        LibDecoder d;
        dec_init(d, r, 0, static_cast<int32_t>(r.size()));
        std::string text;
        if (!c.before.empty()) {
            ASSERT_TRUE(dec_string(d, text));
        }
        ASSERT_TRUE(dec_string(d, text));
        EXPECT_EQ(text, c.field);
    }
}

TEST(LibEncoder, CountedTextWithAnEntryMarkMovesWithItsLength) {
    LibEncoder e;
    enc_string(e, std::string(70, 'B'));
    enc_counted_text(e, 10, "%NOTE TEXT");   // 71 + " 10" + 1 + 10 > 80
    enc_int(e, 5);
    enc_counted_text(e, -4, "&A  ");         // a reference text, length negated
    enc_int(e, 1024);
    LibRecords r = enc_finish(e);
    ASSERT_FALSE(e.failed) << e.error;
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(trimmed(r[0]), std::string(70, 'B'));
    EXPECT_EQ(trimmed(r[1]), " 10 %NOTE TEXT 5 -4 &A   1024");
    LibDecoder d;
    dec_init(d, r, 0, 2);
    std::string s, text, ref;
    int32_t n, five, m, align;
    ASSERT_TRUE(dec_string(d, s) && dec_int(d, n) && dec_counted_body(d, n, text) &&
                dec_int(d, five) && dec_int(d, m) && dec_counted_body(d, -m, ref) &&
                dec_int(d, align));
    EXPECT_EQ(text, "%NOTE TEXT");
    EXPECT_EQ(five, 5);
    EXPECT_EQ(ref, "&A  ");
    EXPECT_EQ(align, 1024);
    // Too long to share a record with its length: refused rather than written.
    LibEncoder longer;
    enc_string(longer, "X");
    enc_counted_text(longer, 78, "%" + std::string(77, 'L'));
    EXPECT_TRUE(longer.failed);
    // Rows of special data are records of their own.
    for (LibSpecialRow row : {LibSpecialRow{'S', ',', ' ', "%off", "1"},
                              LibSpecialRow{'S', ',', ' ', "Value", "&1"},
                              LibSpecialRow{'%', ',', ' ', "Value", "1"}}) {
        LibSpecialEntry sp;
        sp.source = "lib";
        sp.rows = {row};
        LibEncoder x;
        lib_encode_special(x, sp);
        EXPECT_TRUE(x.failed) << row.prompt << " " << row.default_text;
    }
}

TEST(LibEntries, ReferenceTextLengthOutOfRangeIsRefused) {
    // Page 1 with one connection whose name list holds one text: its length is read
    // from the file and checked before it is used.
    for (const char* length : {"-2147483648", "81", "-81"}) {
        std::string line = std::string("#14 1 P A 0 1 S 0 0 0 0 1 ") + length + " X 0 0 0 0 0";
        LibRecords r = records({line.c_str()});
        LibDecoder d;
        dec_init(d, r, 0, 1);
        LibSchEntry s;
        EXPECT_FALSE(lib_decode_pages(d, s)) << length;
        EXPECT_FALSE(d.error.empty());
    }
}

// The hashed index gives what the binary search gives, including the refusal of a record
// outside the data and of a file whose head does not parse.
TEST(LibFiles, HashedIndexAgreesWithTheLookup) {
    testutil::TempDir dir(true);
    testutil::write_file("a.par", "LAST ACCESS: x\r\n 5 9\r\nAA 6 7\r\nBB 8 0\r\nCC 12 0\r\n%AA\r\n&G\r\n%BB\r\n%&\r\n");
    LibImage image;
    ASSERT_EQ(lib_load_image("a.par", image), 1);
    LibIndexTable table;
    ASSERT_TRUE(lib_index_load(image, table));
    for (const char* key : {"AA", "BB", "CC", "A", "ZZ"}) {
        int32_t amp1 = -1, amp2 = -1;
        EXPECT_EQ(lib_index_find(image, table, key, &amp1), lib_find_entry(image, key, &amp2)) << key;
        EXPECT_EQ(amp1, amp2) << key;
    }
    int32_t amp = 0;
    EXPECT_EQ(lib_index_find(image, table, "AA", &amp), 6);
    EXPECT_EQ(amp, 7);
    EXPECT_EQ(lib_index_find(image, table, "CC"), 0);   // beyond "%&"
    testutil::write_file("b.par", "LAST ACCESS: x\r\n 3 x\r\n");
    ASSERT_EQ(lib_load_image("b.par", image), 1);
    EXPECT_FALSE(lib_index_load(image, table));
    EXPECT_EQ(lib_index_find(image, table, "AA"), 0);
    EXPECT_NE(testutil::read_file("cae.err").find("Bad index table in file b.par"), std::string::npos);
}

TEST(LibEntries, PcbParametersAreNameValuePairs) {
    LibRecords r = records({" 2", "PACKAGE DIL14", "PINS 14"});
    LibDecoder d;
    dec_init(d, r, 0, 3);
    std::vector<LibPcbParameter> p;
    ASSERT_TRUE(lib_decode_pcb_parameters(d, p)) << d.error;
    EXPECT_EQ(p, (std::vector<LibPcbParameter>{{"PACKAGE", "DIL14"}, {"PINS", "14"}}));
    // A count that the entry does not hold fails and keeps what was read.
    r = records({" 2 PACKAGE DIL14"});
    dec_init(d, r, 0, 1);
    EXPECT_FALSE(lib_decode_pcb_parameters(d, p));
    EXPECT_EQ(p, (std::vector<LibPcbParameter>{{"PACKAGE", "DIL14"}}));
}
