// Picture-file reader: items, fields across records, texts, line ends and bad counts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/pfread.h"
#include "testutil/testutil.h"

namespace {

// Tests the picture-file reader by writing bytes to a temporary file and walking its items in
// order. pfr_next_item moves to the next record that starts an item and gives its number.
// pfr_integer, pfr_real, pfr_word, pfr_points and pfr_text then take that item's fields one at a
// time, returning 1 on success and 0 when a field is absent, malformed or out of range. Reader
// owns the directory and the PictureReader, opening in its constructor and closing in its
// destructor. Its helpers return -99 or -999, values no test file holds, so a failed read shows as
// a wrong value.
struct Reader {
    testutil::TempDir dir;
    // Zero-initialized with {} so the reader has a defined state before pfr_open, as
    // MissingFileFailsToOpen also does for a reader whose open fails.
    PictureReader r{};
    explicit Reader(const std::string& bytes) {
        testutil::write_file(dir.file("pic.gks"), bytes);
        // A failed open is recorded but construction goes on, so each later read in the test fails
        // and reports as well.
        EXPECT_EQ(pfr_open(&r, dir.file("pic.gks").c_str()), 1);
    }
    ~Reader() { pfr_close(&r); }
    int32_t item() {
        int32_t n = -99;
        // On failure n is not used, so the result is -99 whatever pfr_next_item left in it.
        return pfr_next_item(&r, &n) ? n : -99;
    }
    double real() {
        double v = -999;
        // If the read fails, -999 stays the result next to the recorded expectation failure.
        EXPECT_EQ(pfr_real(&r, &v), 1);
        return v;
    }
    int32_t integer() {
        int32_t v = -999;
        EXPECT_EQ(pfr_integer(&r, &v), 1);
        return v;
    }
};

TEST(PictureReader, ReadsTheTwoPointPolylinePicture) {
    // The header record carries no item number and is passed over; the first item found is 72,
    // with four reals.
    Reader p("GKSM TALVEK-GKS 3.2 1991-10-08,13:53:39\r\n"
             "GKSM 72 0.000000 1.000000 0.000000 1.000000\r\n"
             "GKSM 61 0 1 0 1\r\n"
             "GKSM 11 2 0.100000 0.200000 0.300000 0.400000\r\n"
             "GKSM 0\r\n");
    EXPECT_EQ(p.item(), 72);
    EXPECT_EQ(p.real(), 0.0);
    EXPECT_EQ(p.real(), 1.0);
    EXPECT_EQ(p.real(), 0.0);
    EXPECT_EQ(p.real(), 1.0);
    double extra;
    // A fifth real is refused rather than taken from the next "GKSM" record, so reads stop at the
    // item's end.
    EXPECT_EQ(pfr_real(&p.r, &extra), 0) << "the item has four fields";
    EXPECT_EQ(p.item(), 61);
    EXPECT_EQ(p.integer(), 0);
    EXPECT_EQ(p.integer(), 1);
    EXPECT_EQ(p.item(), 11);
    EXPECT_EQ(p.integer(), 2);
    float xy[4];
    // Two points are four floats, x then y; the count 2 was read as an integer just before.
    ASSERT_EQ(pfr_points(&p.r, 2, xy), 1);
    EXPECT_FLOAT_EQ(xy[0], 0.1f);
    EXPECT_FLOAT_EQ(xy[1], 0.2f);
    EXPECT_FLOAT_EQ(xy[2], 0.3f);
    EXPECT_FLOAT_EQ(xy[3], 0.4f);
    EXPECT_EQ(p.item(), 0);
    EXPECT_EQ(p.item(), -99) << "end of file";
}

TEST(PictureReader, FieldsRunOnAcrossContinuationRecordsOnly) {
    // Five points over three records; the item after it is found even when its fields
    // were not all read.
    Reader p("GKSM 11 5 0.1 0.2\n"
             " 0.3 0.4 0.5\n"
             " 0.6 0.7 0.8 0.9 1.0\n"
             "GKSM 22 3\n"
             "GKSM 11 3 0.1 0.1\n"
             " 0.2 0.2\n"
             "GKSM 23 2.5\n");
    EXPECT_EQ(p.item(), 11);
    EXPECT_EQ(p.integer(), 5);
    float xy[10];
    // Ten numbers are gathered across the two continuation records, which start with a blank.
    ASSERT_EQ(pfr_points(&p.r, 5, xy), 1);
    EXPECT_FLOAT_EQ(xy[9], 1.0f);
    // Item 22 follows at once, so exactly the ten point fields were consumed.
    EXPECT_EQ(p.item(), 22);
    EXPECT_EQ(p.integer(), 3);
    EXPECT_EQ(p.item(), 11);
    EXPECT_EQ(p.integer(), 3);
    // The item claims three points but holds two: the read fails at the next "GKSM".
    EXPECT_EQ(pfr_points(&p.r, 3, xy), 0);
    // After the refused read the reader still finds item 23 and its real, so a short item does not
    // disturb the items after it.
    EXPECT_EQ(p.item(), 23);
    EXPECT_EQ(p.real(), 2.5);
}

TEST(PictureReader, SkipsHeaderAndTitleRecordsAndUnreadFields) {
    Reader p("GKSM Track plan\n"
             "GKSM 500 EURO 160.00 100.00 1.00000 0.62500\n"
             "GKSM 11 2 0 0\n"
             " 1 1\n"
             " this continuation is never read\n"
             "GKSM Drill plan\n"
             " stray words after a title\n"
             "GKSM 0\n");
    // The title records "GKSM Track plan" and "GKSM Drill plan" give no item number and are
    // skipped together with the continuation lines under them.
    EXPECT_EQ(p.item(), 500);
    char word[16];
    // "EURO" is no number and is read as a word; the buffer must hold it and its terminator within
    // 16 bytes.
    ASSERT_EQ(pfr_word(&p.r, word, sizeof word), 1);
    EXPECT_STREQ(word, "EURO");
    EXPECT_EQ(p.real(), 160.0);
    // The remaining fields of item 500 are left unread; moving to the next item skips them.
    EXPECT_EQ(p.item(), 11);
    // Item 11's unread points, its extra continuation record, the second title and its stray
    // continuation all lie between here and item 0.
    EXPECT_EQ(p.item(), 0);
}

TEST(PictureReader, AcceptsLfCrLfAndAStrayCr) {
    // Line ends mixed: LF, CR LF, a lone CR, and a CR doubled before the LF.
    Reader p("GKSM 22 1\n"
             "GKSM 22 2\r\n"
             "GKSM 22 3\r"
             "GKSM 23 0.5\r\r\n"
             "GKSM 0");
    // LF, CR LF and the lone CR before the next "GKSM" must each end a record.
    int expected[] = {1, 2, 3};
    for (int e : expected) {
        EXPECT_EQ(p.item(), 22);
        EXPECT_EQ(p.integer(), e);
    }
    EXPECT_EQ(p.item(), 23);
    EXPECT_EQ(p.real(), 0.5);
    int32_t v;
    EXPECT_EQ(pfr_integer(&p.r, &v), 0) << "an empty record holds no field";
    EXPECT_EQ(p.item(), 0) << "the last record needs no line end";
}

TEST(PictureReader, ReadsTextsWhereverTheWriterPutThem) {
    struct Case {
        const char* name;
        std::string file;
        std::string text;
    };
    // After "GKSM 13" come eight reals and then the length 11 in column 79-80, so the record is
    // full and the text must follow on the next one.
    std::string col80 = "GKSM 13 0.123456 0.123456 0.123456 0.123456 0.123456 0.123456 0.12345 1.00000 11";
    ASSERT_EQ(col80.size(), 80u);
    std::string full(80, 'X');
    // The length alone decides how many characters are taken: with length 3, " AB" on the next
    // record keeps its blank, while behind the full 80-column record the length 11 takes "HALLO
    // WELT!" from " HALLO WELT!" without the blank.
    Case cases[] = {
        {"same record", "GKSM 13 0.500000 0.500000 2 AB\n", "AB"},
        {"leading blanks kept", "GKSM 13 0.5 0.5 4   AB\n", "  AB"},
        {"string on the next record", "GKSM 13 0.5 0.5 5\nHELLO\n", "HELLO"},
        {"next record, leading blank", "GKSM 13 0.5 0.5 3\n AB\n", " AB"},
        {"blank and string on the next record", col80 + "\n HALLO WELT!\n", "HALLO WELT!"},
        {"blank alone, string after it", col80 + "\n\n" + full.substr(0, 11) + "\n",
         full.substr(0, 11)},
        {"an 80-character string", "GKSM 13 0.5 0.5 80\n" + full + "\n", full},
        {"empty string", "GKSM 13 0.5 0.5 0\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reader p(c.file + "GKSM 0\n");
        ASSERT_EQ(p.item(), 13);
        // The reals in front of the length (x, y, or more to fill the record).
        int32_t length = -1;
        // A real such as 0.500000 fails pfr_integer without being consumed, so it is read as a
        // real and the loop tries again; for col80 that takes eight reals before 11.
        while (!pfr_integer(&p.r, &length)) {
            double x;
            ASSERT_EQ(pfr_real(&p.r, &x), 1);
        }
        // PFR_TEXT_MAX characters plus the terminating null.
        char out[PFR_TEXT_MAX + 1];
        ASSERT_EQ(pfr_text(&p.r, length, out, sizeof out), 1);
        EXPECT_EQ(std::string(out), c.text);
        // Landing on item 0 shows that no part of the text was mistaken for an item.
        EXPECT_EQ(p.item(), 0);
    }
}

TEST(PictureReader, RefusesTextLengthsTheRecordDoesNotHold) {
    struct Case {
        const char* name;
        std::string file;
        int32_t length;
    };
    Case cases[] = {
        {"longer than the record holds", "GKSM 13 0.5 0.5 9 SHORT\n", 9},
        {"longer than a record", "GKSM 13 0.5 0.5 81 X\n", 81},
        {"negative", "GKSM 13 0.5 0.5 -1 X\n", -1},
        {"missing string", "GKSM 13 0.5 0.5 4\n", 4},
        {"string would be the next item", "GKSM 13 0.5 0.5 6\nGKSM 0\n", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reader p(c.file + "GKSM 0\n");
        ASSERT_EQ(p.item(), 13);
        // x and y are consumed unchecked; only the length and what follows it matter here.
        p.real();
        p.real();
        EXPECT_EQ(p.integer(), c.length);
        char out[PFR_TEXT_MAX + 1];
        // Refused whether the length runs past the record's end, exceeds 80 columns, is negative,
        // has no string behind it or would take the next "GKSM" record as text.
        EXPECT_EQ(pfr_text(&p.r, c.length, out, sizeof out), 0);
        EXPECT_EQ(p.item(), 0) << "the reader goes on with the next item";
    }
}

TEST(PictureReader, RefusesCountsTheFileCannotHold) {
    Reader p("GKSM 11 2000000000 0.1 0.2 0.3 0.4\nGKSM 11 3 0.1 0.2 0.3 0.4 x 0.6\nGKSM 0\n");
    EXPECT_EQ(p.item(), 11);
    int32_t n = p.integer();
    EXPECT_EQ(n, 2000000000);
    // Two numbers per point: two billion points and a negative count are both judged too many,
    // while two points fit.
    EXPECT_EQ(pfr_count_fits(&p.r, n, 2), 0);
    EXPECT_EQ(pfr_count_fits(&p.r, -1, 2), 0);
    EXPECT_EQ(pfr_count_fits(&p.r, 2, 2), 1);
    std::vector<float> xy(4);
    // xy holds only four floats, so n must be refused without the points being filled in.
    EXPECT_EQ(pfr_points(&p.r, n, xy.data()), 0);
    EXPECT_EQ(p.item(), 11);
    EXPECT_EQ(p.integer(), 3);
    std::vector<float> three(6);
    EXPECT_EQ(pfr_points(&p.r, 3, three.data()), 0) << "x is not a number";
    // Both refused items still leave the reader able to reach the next item.
    EXPECT_EQ(p.item(), 0);
}

TEST(PictureReader, RefusesFieldsThatAreNoNumbers) {
    Reader p("GKSM 22 1.5 abc 99999999999 nan 1e400\nGKSM 0\n");
    EXPECT_EQ(p.item(), 22);
    int32_t v;
    double d;
    // 1.5 is no integer; the failed read leaves the field for the pfr_real that follows.
    EXPECT_EQ(pfr_integer(&p.r, &v), 0);
    EXPECT_EQ(pfr_real(&p.r, &d), 1);
    EXPECT_EQ(d, 1.5);
    // "abc" is refused as a real and then stepped over with pfr_word.
    EXPECT_EQ(pfr_real(&p.r, &d), 0);
    char word[8];
    EXPECT_EQ(pfr_word(&p.r, word, sizeof word), 1);
    EXPECT_EQ(pfr_integer(&p.r, &v), 0) << "beyond 32 bits";
    EXPECT_EQ(pfr_word(&p.r, word, sizeof word), 1);
    EXPECT_EQ(pfr_real(&p.r, &d), 0) << "nan is refused";
    EXPECT_EQ(pfr_word(&p.r, word, sizeof word), 1);
    EXPECT_EQ(pfr_real(&p.r, &d), 0) << "overflow is refused";
}

TEST(PictureReader, MissingFileFailsToOpen) {
    testutil::TempDir dir;
    PictureReader r{};
    // A missing file makes pfr_open return 0, and pfr_next_item and pfr_close can still be called
    // on the reader afterwards.
    EXPECT_EQ(pfr_open(&r, dir.file("none.p1").c_str()), 0);
    int32_t n;
    EXPECT_EQ(pfr_next_item(&r, &n), 0);
    pfr_close(&r);
}

}  // namespace
