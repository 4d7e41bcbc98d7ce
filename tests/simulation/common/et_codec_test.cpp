// The stimuli connection file: the editor's file written and read back, and what each
// decoder says about files that are not whole.
#include "simulation/common/et_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The file the editor writes for two signals, by hand from the file's layout.
const char* const kTwoSignals =
    "1991-10-08,13:53:39\n"
    "%STIMULI DATA\n"
    "STIMULI STIMULI 0 2 0 100 0.001 1 1\n"
    "%STIMULI CONNECTIONS\n"
    "0 2\n"
    "1 1 CLK\n"
    "2 2 RESET\n";

TEST(EtCodec, WritesTheEditorsLines) {
    EXPECT_EQ(et_encode("1991-10-08,13:53:39", {"CLK", "RESET"}), kTwoSignals);
    EXPECT_EQ(et_encode("1991-10-08,13:53:39", {}),
              "1991-10-08,13:53:39\n%STIMULI DATA\nSTIMULI STIMULI 0 0 0 100 0.001 1 1\n%STIMULI CONNECTIONS\n0 0\n");
}

TEST(EtCodec, ReadsBackWhatItWrites) {
    std::vector<std::string> names = {"A", "B>Q", "DATA_7"};
    EtFile f = et_parse(et_encode("1991-10-08,13:53:39", names));
    EXPECT_TRUE(f.has_first_line);
    EXPECT_EQ(f.stamp, "1991-10-08,13:53:39");
    EtData d;
    ASSERT_EQ(et_decode_data(f, &d), ET_OK);
    EXPECT_EQ(d.model, "STIMULI");
    EXPECT_EQ(d.identity, "STIMULI");
    EXPECT_EQ(d.inputs, 0);
    EXPECT_EQ(d.outputs, 3);
    EXPECT_EQ(d.values, (std::vector<std::string>{"0", "100", "0.001", "1", "1"}));
    for (EtSearch search : {ET_ANYWHERE, ET_AFTER_DATA}) {
        EtConnections x;
        ASSERT_EQ(et_decode_connections(f, search, 3, &x), ET_OK);
        EXPECT_EQ(x.inputs, 0);
        EXPECT_EQ(x.outputs, 3);
        ASSERT_EQ(x.entries.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(x.entries[i].number, static_cast<int32_t>(i + 1));
            EXPECT_EQ(x.entries[i].middle, std::to_string(i + 1));
            EXPECT_EQ(x.entries[i].last, names[i]);
        }
    }
}

TEST(EtCodec, LineEndsAndTrailingBlanks) {
    // CR LF, a lone CR, blanks after a heading and entries that run across lines.
    EtFile f = et_parse("1991-10-08,13:53:39 \t\r\n%STIMULI DATA  \rSTIMGEN G1 1\n2 5.0 1e1 0 0.25\r\n"
                        "%STIMULI CONNECTIONS\t\n1 2 -1 IN\nX 1 Q\nQ2 2 R R2");
    EXPECT_EQ(f.stamp, "1991-10-08,13:53:39");
    EtData d;
    ASSERT_EQ(et_decode_data(f, &d), ET_OK);
    EXPECT_EQ(d.model, "STIMGEN");
    EXPECT_EQ(d.identity, "G1");
    EXPECT_EQ(d.inputs, 1);
    EXPECT_EQ(d.outputs, 2);
    double v = 0;
    ASSERT_TRUE(et_value(d, 0, &v));
    EXPECT_EQ(v, 5.0);
    ASSERT_TRUE(et_value(d, 1, &v));
    EXPECT_EQ(v, 10.0);
    ASSERT_TRUE(et_value(d, 3, &v));
    EXPECT_EQ(v, 0.25);
    EXPECT_FALSE(et_value(d, 4, &v));   // past the values
    EtConnections x;
    ASSERT_EQ(et_decode_connections(f, ET_AFTER_DATA, 3, &x), ET_OK);
    EXPECT_EQ(x.entries[0].number, -1);
    EXPECT_EQ(x.entries[0].middle, "IN");
    EXPECT_EQ(x.entries[0].last, "X");
    EXPECT_EQ(x.entries[2].middle, "R");
    EXPECT_EQ(x.entries[2].last, "R2");
}

TEST(EtCodec, StampOfEmptyAndBlankFiles) {
    EtFile empty = et_parse("");
    EXPECT_FALSE(empty.has_first_line);
    EXPECT_TRUE(empty.sections.empty());
    EtFile blank = et_parse("  \n%STIMULI CONNECTIONS\n0 0\n");
    EXPECT_TRUE(blank.has_first_line);
    EXPECT_EQ(blank.stamp, "");
    ASSERT_EQ(blank.sections.size(), 1u);
    EXPECT_EQ(blank.sections[0].heading, ET_STIMULI_CONNECTIONS);
}

TEST(EtCodec, ValuesThatAreNoNumbers) {
    EtFile f = et_parse("s\n%STIMULI DATA\nSTIMGEN G 0 1 1.5x nan 1e999 -2\n");
    EtData d;
    ASSERT_EQ(et_decode_data(f, &d), ET_OK);
    double v = 7;
    EXPECT_FALSE(et_value(d, 0, &v));   // trailing letters
    EXPECT_FALSE(et_value(d, 1, &v));
    EXPECT_FALSE(et_value(d, 2, &v));   // not finite
    EXPECT_EQ(v, 7);
    ASSERT_TRUE(et_value(d, 3, &v));
    EXPECT_EQ(v, -2);
}

// What the decoders find wrong, one row per malformed file.
struct Case {
    const char* what;
    const char* bytes;
    EtFault data;               // et_decode_data
    EtFault anywhere;           // et_decode_connections(ET_ANYWHERE, count)
    EtFault after_data;         // et_decode_connections(ET_AFTER_DATA, count)
    size_t count;
    size_t bad_entry;           // for ET_BAD_ENTRY
};

const Case kCases[] = {
    {"whole", kTwoSignals, ET_OK, ET_OK, ET_OK, 2, 0},
    {"empty file", "", ET_NO_DATA, ET_NO_CONNECTIONS, ET_NO_CONNECTIONS, 0, 0},
    {"stamp only", "1991-10-08,13:53:39\n", ET_NO_DATA, ET_NO_CONNECTIONS, ET_NO_CONNECTIONS, 0, 0},
    {"heading on the stamp's line only", "%STIMULI DATA\nSTIMULI S 0 0\n", ET_NO_DATA, ET_NO_CONNECTIONS,
     ET_NO_CONNECTIONS, 0, 0},
    {"data without identity", "s\n%STIMULI DATA\nSTIMULI\n%STIMULI CONNECTIONS\n0 0\n", ET_BAD_DATA, ET_OK,
     ET_OK, 0, 0},
    {"count no number", "s\n%STIMULI DATA\nSTIMULI S 0 two\n%STIMULI CONNECTIONS\n0 2\n", ET_BAD_DATA, ET_BAD_ENTRY,
     ET_BAD_ENTRY, 2, 0},
    {"count beyond 32 bits", "s\n%STIMULI DATA\nSTIMULI S 0 4294967296\n", ET_BAD_DATA, ET_NO_CONNECTIONS,
     ET_NO_CONNECTIONS, 0, 0},
    {"count in the next section", "s\n%STIMULI DATA\nSTIMULI S 0\n%STIMULI CONNECTIONS\n0 0\n", ET_BAD_DATA, ET_OK,
     ET_OK, 0, 0},
    {"connections before the data", "s\n%STIMULI CONNECTIONS\n0 1\n1 1 A\n%STIMULI DATA\nSTIMULI S 0 1\n", ET_OK,
     ET_OK, ET_NO_CONNECTIONS, 1, 0},
    {"heading misspelt", "s\n%STIMULI DATA\nSTIMULI S 0 0\n%STIMULI CONECTIONS\n0 0\n", ET_OK, ET_NO_CONNECTIONS,
     ET_NO_CONNECTIONS, 0, 0},
    {"one count", "s\n%STIMULI DATA\nSTIMULI S 0 0\n%STIMULI CONNECTIONS\n0\n", ET_OK, ET_BAD_COUNTS, ET_BAD_COUNTS, 0,
     0},
    {"count with a point", "s\n%STIMULI DATA\nSTIMULI S 0 1\n%STIMULI CONNECTIONS\n0 1.0\n1 1 A\n", ET_OK,
     ET_BAD_COUNTS, ET_BAD_COUNTS, 1, 0},
    {"entry short of its name", "s\n%STIMULI DATA\nSTIMULI S 0 2\n%STIMULI CONNECTIONS\n0 2\n1 1 A\n2 2\n", ET_OK,
     ET_BAD_ENTRY, ET_BAD_ENTRY, 2, 1},
    {"entry number no number", "s\n%STIMULI DATA\nSTIMULI S 0 2\n%STIMULI CONNECTIONS\n0 2\nA 1 A\n2 2 B\n", ET_OK,
     ET_BAD_ENTRY, ET_BAD_ENTRY, 2, 0},
    {"entries stop at a heading", "s\n%STIMULI CONNECTIONS\n0 1\n%STIMULI DATA\n1 1 A\n", ET_BAD_DATA, ET_BAD_ENTRY,
     ET_NO_CONNECTIONS, 1, 0},
};

TEST(EtCodec, MalformedFiles) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EtFile f = et_parse(c.bytes);
        EtData d;
        EXPECT_EQ(et_decode_data(f, &d), c.data);
        EtConnections x;
        EXPECT_EQ(et_decode_connections(f, ET_ANYWHERE, c.count, &x), c.anywhere);
        if (c.anywhere == ET_BAD_ENTRY) {
            EXPECT_EQ(x.bad_entry, c.bad_entry);
            EXPECT_EQ(x.entries.size(), c.bad_entry);   // the entries before the bad one are kept
        }
        EXPECT_EQ(et_decode_connections(f, ET_AFTER_DATA, c.count, &x), c.after_data);
    }
}

TEST(EtCodec, CountsAloneReadNoEntries) {
    // A count far beyond the entries the file holds: the counts decode, the entries do not.
    EtFile f = et_parse("s\n%STIMULI DATA\nSTIMULI S 0 2000000000\n%STIMULI CONNECTIONS\n0 2000000000\n1 1 A\n");
    EtConnections x;
    ASSERT_EQ(et_decode_connection_counts(f, ET_AFTER_DATA, &x), ET_OK);
    EXPECT_EQ(x.outputs, 2000000000);
    EXPECT_TRUE(x.entries.empty());
    EXPECT_EQ(et_decode_connections(f, ET_AFTER_DATA, 2000000000u, &x), ET_BAD_ENTRY);
    EXPECT_EQ(x.bad_entry, 1u);
}

// A whole number as each reading takes it: ET_STRICT digits with an optional sign alone,
// ET_LENIENT a real read from the field's start that is whole and within 32 bits.
TEST(EtCodec, WholeNumbersOfEachReading) {
    struct Row {
        const char* field;
        bool strict;
        bool lenient;
        int32_t value;      // when taken
    };
    const Row rows[] = {
        {"12", true, true, 12},        {"-3", true, true, -3},         {"+4", true, true, 4},
        {"2.0", false, true, 2},       {"1e1", false, true, 10},       {"2x", false, true, 2},
        {".5e1", false, true, 5},      {"2.5", false, false, 0},       {"x2", false, false, 0},
        {"", false, false, 0},         {"1e10", false, false, 0},      {"nan", false, false, 0},
        {"2147483647", true, true, 2147483647},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.field);
        int32_t v = -77;
        EXPECT_EQ(et_whole(ET_STRICT, r.field, &v), r.strict);
        if (r.strict) {
            EXPECT_EQ(v, r.value);
        }
        v = -77;
        EXPECT_EQ(et_whole(ET_LENIENT, r.field, &v), r.lenient);
        EXPECT_EQ(v, r.lenient ? r.value : -77);
    }
}

// The lenient reading through the decoders: a heading on the first line opens its section,
// counts, entry numbers and values are read as reals from the start of their fields.
TEST(EtCodec, LenientReading) {
    const std::string bytes =
        "%STIMULI DATA\nSTIMGEN G 0.0 2e0 1.5ns 100\n%STIMULI CONNECTIONS\n0 2.0\n1x A A2\n2.0 B B2\n";
    EtFile strict = et_parse(bytes);
    EtData d;
    EXPECT_EQ(et_decode_data(strict, &d), ET_NO_DATA);   // the first line is the stamp only
    EtFile f = et_parse(bytes, ET_LENIENT);
    EXPECT_EQ(f.stamp, "%STIMULI DATA");
    ASSERT_EQ(et_decode_data(f, &d), ET_OK);
    EXPECT_EQ(d.inputs, 0);
    EXPECT_EQ(d.outputs, 2);
    double v = 0;
    ASSERT_TRUE(et_value(d, 0, &v));
    EXPECT_EQ(v, 1.5);
    EtConnections x;
    ASSERT_EQ(et_decode_connections(f, ET_AFTER_DATA, 2, &x), ET_OK);
    EXPECT_EQ(x.outputs, 2);
    EXPECT_EQ(x.entries[0].number, 1);
    EXPECT_EQ(x.entries[1].number, 2);
    EXPECT_EQ(x.entries[1].last, "B2");
    // A count that is not whole is refused in either reading.
    EtFile half = et_parse("s\n%STIMULI DATA\nSTIMGEN G 0 1.5\n%STIMULI CONNECTIONS\n0 1.5\n", ET_LENIENT);
    EXPECT_EQ(et_decode_data(half, &d), ET_BAD_DATA);
    EXPECT_EQ(et_decode_connection_counts(half, ET_AFTER_DATA, &x), ET_BAD_COUNTS);
}

}  // namespace
