// The back-annotation file reader: fields with their escapes and quotes, and the changes of a
// file as the layout editor writes it, including the damaged forms the reader must not misread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "schematic/library/backanno.h"

namespace {

std::vector<IrpField> fields(const std::string& bytes) {
    IrpReader r;
    irp_reader_init(&r, &bytes);
    std::vector<IrpField> out;
    IrpField f;
    while (irp_read_field(&r, &f)) out.push_back(f);
    return out;
}

TEST(IrpFields, EscapesQuotesAndKeywords) {
    struct Case {
        const char* input;
        const char* text;
        bool keyword;
        bool bad;
    };
    const Case cases[] = {
        {"IC12", "IC12", false, false},
        {".REN_COM", "REN_COM", true, false},
        // The writer's escapes (docs/backannotation.md): '%', '"', a leading '.'.
        {"50%0037", "50%", false, false},
        {"Q%00344", "Q\"4", false, false},
        {"%0046C5", ".C5", false, false},
        {"C.5", "C.5", false, false},
        {"%0200X", "\xc8X", false, false},
        // A quoted part keeps its blanks and drops its tabs; the closing quote ends the field.
        {"\"DEMO\tBOARD 1\"", "DEMOBOARD 1", false, false},
        // Escapes that would make a name no identity can hold, or that are no escapes.
        {"A%0000B", "A%0000B", false, true},
        {"R%00322", "R%00322", false, true},
        {"R%00092", "R%00092", false, true},
        {"X%0256", "X%0256", false, true},
        {"X%12a4", "X%12a4", false, true},
        {"X%12", "X%12", false, true},
        // A quote not closed on its line.
        {"\"OPEN", "OPEN", false, true},
    };
    for (const Case& c : cases) {
        std::vector<IrpField> f = fields(c.input);
        ASSERT_EQ(f.size(), 1u) << c.input;
        EXPECT_EQ(f[0].text, c.text) << c.input;
        EXPECT_EQ(f[0].keyword, c.keyword) << c.input;
        EXPECT_EQ(f[0].bad, c.bad) << c.input;
    }
}

// Control characters and DEL make a field bad whether they stand raw or as an escape; a
// refused escape stays as it was written, so no field ever holds a line end.
TEST(IrpFields, ControlCharactersRawOrEscapedMakeTheFieldBad) {
    struct Case {
        std::string input;
        std::string text;
        bool bad;
    };
    const Case cases[] = {
        {std::string("A\0B", 3), std::string("A\0B", 3), true},
        {"A\x01", "A\x01", true},
        {"\x1f", "\x1f", true},
        {"DEL\x7f", "DEL\x7f", true},
        {"\"Q\x02\"", "Q\x02", true},
        {"A%0010B", "A%0010B", true},
        {"A%0013", "A%0013", true},
        {"A%0001", "A%0001", true},
        {"A%0031", "A%0031", true},
        {"A%0127", "A%0127", true},
        // The neighbours stay good: '!' (33), '~' (126) and 128.
        {"A%0033", "A!", false},
        {"A%0126", "A~", false},
        {"A%0128", "A\x80", false},
        {"A\x80\xff", "A\x80\xff", false},
    };
    for (const Case& c : cases) {
        std::vector<IrpField> f = fields(c.input);
        ASSERT_EQ(f.size(), 1u) << c.input;
        EXPECT_EQ(f[0].text, c.text) << c.input;
        EXPECT_EQ(f[0].bad, c.bad) << c.input;
    }
}

TEST(IrpFields, RunOnOverLineEndsOfEveryKindAndCountLines) {
    std::vector<IrpField> f = fields("A\tB\r\nC\rD\n\n  E");
    ASSERT_EQ(f.size(), 5u);
    const char* texts[] = {"A", "B", "C", "D", "E"};
    const int lines[] = {1, 1, 2, 3, 5};
    for (size_t i = 0; i < f.size(); ++i) {
        EXPECT_EQ(f[i].text, texts[i]);
        EXPECT_EQ(f[i].line, lines[i]);
    }
    // A line far beyond 80 (or 256) characters is read whole.
    std::string long_line = std::string(300, ' ') + "PIN300";
    f = fields(long_line);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].text, "PIN300");
}

// A block of the layout editor with each kind of record, as docs/backannotation.md shows it.
const std::string kBlock =
    ".HEA\n.TIM         1991 10 08 13 53 39\n.JOB         \"DEMONSTRATION BOARD\"\n"
    ".APP         \"pcblayout\"\n.TYP         INCREMENTAL\n"
    ".REN_COM\n             IC12                    IC3\n"
    ".SWA_PIN     U7\n             3                       5\n"
    ".SWA_GAT\n            U1                      U2\n             1                       4\n"
    "             2                       5\n.END\n";

TEST(IrpParse, ABlockGivesItsThreeChangesInOrder) {
    std::vector<IrpChange> c = irp_parse(kBlock + kBlock);
    ASSERT_EQ(c.size(), 6u);   // two blocks, applied in order
    EXPECT_EQ(c[0].kind, IRP_RENAME);
    ASSERT_EQ(c[0].pairs.size(), 1u);
    EXPECT_EQ(c[0].pairs[0].first.text, "IC12");
    EXPECT_EQ(c[0].pairs[0].second.text, "IC3");
    EXPECT_EQ(c[0].pairs[0].second.line, 7);
    EXPECT_EQ(c[1].kind, IRP_SWAP_PINS);
    EXPECT_EQ(c[1].first.text, "U7");
    ASSERT_EQ(c[1].pairs.size(), 1u);
    EXPECT_EQ(c[1].pairs[0].first.text, "3");
    EXPECT_EQ(c[1].pairs[0].second.text, "5");
    EXPECT_EQ(c[2].kind, IRP_SWAP_GATES);
    EXPECT_EQ(c[2].first.text, "U1");
    EXPECT_EQ(c[2].second.text, "U2");
    ASSERT_EQ(c[2].pairs.size(), 2u);
    EXPECT_EQ(c[2].pairs[1].first.text, "2");
    EXPECT_EQ(c[2].pairs[1].second.text, "5");
    EXPECT_EQ(c[3].pairs[0].first.text, "IC12");
}

TEST(IrpParse, AKeywordWhereANameBelongsStartsItsOwnChange) {
    // The rename's second pair is cut by ".SWA_PIN", whose part is cut by ".REN_COM": neither
    // keyword is taken for a name.
    std::vector<IrpChange> c = irp_parse(".REN_COM\n A B\n C\n.SWA_PIN\n.REN_COM\n D E\n");
    ASSERT_EQ(c.size(), 2u);
    ASSERT_EQ(c[0].pairs.size(), 1u);
    EXPECT_EQ(c[0].pairs[0].second.text, "B");
    EXPECT_EQ(c[1].kind, IRP_RENAME);
    ASSERT_EQ(c[1].pairs.size(), 1u);
    EXPECT_EQ(c[1].pairs[0].first.text, "D");
}

TEST(IrpParse, OnePairALineAndStrayFieldsPassedWithTheirLine) {
    // Stray fields before any record go with their line; what follows a pair of a rename or a
    // pin swap on its line is passed over; gate swap pairs run on.
    std::vector<IrpChange> c = irp_parse("junk .REN_COM X Y\n.REN_COM\n A B C D\n E F\n.SWA_GAT G H 1 2 3 4\n");
    ASSERT_EQ(c.size(), 2u);
    ASSERT_EQ(c[0].pairs.size(), 2u);
    EXPECT_EQ(c[0].pairs[0].second.text, "B");
    EXPECT_EQ(c[0].pairs[1].first.text, "E");
    ASSERT_EQ(c[1].pairs.size(), 2u);
    EXPECT_EQ(c[1].pairs[1].second.text, "4");
}

TEST(IrpParse, EmptyAndHeaderOnlyFilesGiveNoChange) {
    EXPECT_TRUE(irp_parse("").empty());
    EXPECT_TRUE(irp_parse(".HEA\n.TIM 1991\n.END\n").empty());
    EXPECT_TRUE(irp_parse(".SWA_GAT U1").empty());
}

}  // namespace
