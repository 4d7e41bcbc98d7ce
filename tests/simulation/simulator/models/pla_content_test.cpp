// Content files of the programmable parts: native, PALASM and JEDEC term lines decoded to
// term words worked out by hand, native OR rows, refusals of bad content, and a PLA loading
// its content from its user group in each data type.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "model_bench.h"
#include "simulation/simulator/models/pla.h"
#include "simulation/simulator/models/pla_content.h"

namespace {

using modeltest::ModelBench;

void stdout_to_stderr() { dup2(2, 1); }

std::vector<uint32_t> native(const std::string& text, int inputs, int count, bool* ok) {
    std::vector<uint32_t> words(static_cast<size_t>(la_words_per_term(inputs) * count), 0xDEADBEEF);
    ContentText c{text};
    *ok = pla_read_native_terms(c, words.data(), inputs, count);
    return words;
}

std::vector<uint32_t> palasm(const std::string& text, int inputs, int count, bool* ok) {
    std::vector<uint32_t> words(static_cast<size_t>(la_words_per_term(inputs) * count), 0xDEADBEEF);
    ContentText c{text};
    *ok = pla_read_palasm_terms(c, words.data(), inputs, count);
    return words;
}

// Native lines: 0/L must be 0 (code 2), 1/H must be 1 (code 1), X/- don't care, any case;
// blanks and line ends before each character; the rest of a line is not read.
TEST(PlaContent, NativeLinesGiveTheirTermWords) {
    struct Case {
        std::string text;
        int inputs;
        int count;
        std::vector<uint32_t> words;
    };
    const Case cases[] = {
        {"1-0X h\r\n", 4, 1, {0x48}},                  // codes 1 0 2 0: 01 00 10 00
        {"  lH\nxL rest\n", 2, 2, {0x9, 0x2}},         // 10 01; 00 10
        {"1\n-\n0\n-\n", 2, 2, {0x4, 0x8}},            // a term across lines
        {"0--------------1H\n", 17, 1, {0x80000001, 0x1}},
        {"11\r01", 2, 2, {0x5, 0x9}},                  // a lone CR; no line end at the end
    };
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_EQ(native(c.text, c.inputs, c.count, &ok), c.words) << c.text;
        EXPECT_TRUE(ok) << c.text;
    }
    for (const char* bad : {"1Z\n", "1\n", "", "1 2\n"}) {
        bool ok = true;
        native(bad, 2, 1, &ok);
        EXPECT_FALSE(ok) << bad;
    }
}

// PALASM pairs: "X-" must be 1, "-X" must be 0, "--" don't care, "XX" never; the second
// character comes right after the first.
TEST(PlaContent, PalasmPairsGiveTheirTermWords) {
    struct Case {
        std::string text;
        int inputs;
        std::vector<uint32_t> words;
    };
    const Case cases[] = {
        {"X- -X\n", 2, {0x6}},
        {"XX--\n", 2, {0xC}},
        {"\n  -- X-   comment\n", 2, {0x1}},
        {"-X" + std::string(28, '-') + "X- X-\n", 17, {0x80000001, 0x1}},
    };
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_EQ(palasm(c.text, c.inputs, 1, &ok), c.words) << c.text;
        EXPECT_TRUE(ok) << c.text;
    }
    for (const char* bad : {"X -X-\n", "x---\n", "X-0-\n", "X-"}) {
        bool ok = true;
        palasm(bad, 2, 1, &ok);
        EXPECT_FALSE(ok) << bad;
    }
}

// OR rows: one character per output, packed four rows a word for up to 8 outputs.
TEST(PlaContent, NativeOrRowsArePacked) {
    std::string text = "101\n010\r\n001";
    ContentText c{text};
    uint32_t ors[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    ASSERT_TRUE(pla_read_native_or_rows(c, ors, 3, 3));
    EXPECT_EQ(ors[0], 0xA0402000u);
    for (const char* bad : {"1x1\n", "10\n", ""}) {
        std::string t = bad;
        ContentText b{t};
        EXPECT_FALSE(pla_read_native_or_rows(b, ors, 3, 1)) << bad;
    }
}

// A JEDEC file of a 2-input array with 2 terms: per term the fuses of input 1 (true,
// complement) then input 2; 0 is an intact fuse. L0 1001 0110: term 1 has input 1's
// complement and input 2's true column intact (/A.B: 10 01), term 2 input 1's true column
// and input 2's complement (A./B: 01 10). Blanks and line ends between states are skipped;
// a signature beyond the map is ignored; other fields are skipped.
TEST(PlaContent, AJedecMapDecodesToTermWords) {
    std::string text = "\x02JEDEC file of a test*\r\nQP20* QF8*\r\nN a note*\r\nF0*\r\nL0 10\r\n01 0110*\r\n"
                       "L00064 1111*\r\nC0000*\r\n\x03" "0000";
    std::vector<uint8_t> fuses;
    std::string why;
    ASSERT_TRUE(pla_read_jedec(text, 8, fuses, &why)) << why;
    EXPECT_EQ(fuses, (std::vector<uint8_t>{1, 0, 0, 1, 0, 1, 1, 0}));
    uint32_t terms[2] = {0, 0};
    size_t next = 0;
    pla_jedec_terms(fuses, &next, terms, 2, 2, nullptr);
    EXPECT_EQ(terms[0], 0x9u);
    EXPECT_EQ(terms[1], 0x6u);
    EXPECT_EQ(next, 8u);
}

// "F0" alone leaves every fuse intact: every input both ways, a term never true. "F1" alone
// blows them all: every term always true. F sets only the fuses that no L field sets;
// without F they are intact.
TEST(PlaContent, TheFFieldSetsOnlyFusesNoLFieldSets) {
    struct Case {
        const char* text;
        std::vector<uint8_t> fuses;
        uint32_t term;
    };
    const Case cases[] = {
        {"*F0*", {0, 0, 0, 0}, 0xF},
        {"*F1*", {1, 1, 1, 1}, 0x0},
        {"*L2 10*F1*", {1, 1, 1, 0}, 0x2},
        {"*L0 1*", {1, 0, 0, 0}, 0xB},
        {"x*f1*l1 0*", {1, 0, 1, 1}, 0x8},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> fuses;
        std::string why;
        ASSERT_TRUE(pla_read_jedec(c.text, 4, fuses, &why)) << c.text << ": " << why;
        EXPECT_EQ(fuses, c.fuses) << c.text;
        uint32_t term = 0xFF;
        size_t next = 0;
        pla_jedec_terms(fuses, &next, &term, 2, 1, nullptr);
        EXPECT_EQ(term, c.term) << c.text;
    }
}

// Inputs without fuses (type pin name "12321") take no columns of the map: with input 1
// without fuses, the fuses 1 0 are input 2's (must be 0).
TEST(PlaContent, InputsWithoutFusesTakeNoColumns) {
    std::vector<uint8_t> fuses = {1, 0, 0, 1};
    const uint8_t no_fuses[] = {1, 0};
    uint32_t terms[2] = {0xFF, 0xFF};
    size_t next = 0;
    pla_jedec_terms(fuses, &next, terms, 2, 2, no_fuses);
    EXPECT_EQ(terms[0], 0x2u);
    EXPECT_EQ(terms[1], 0x1u);
    EXPECT_EQ(next, 4u);
}

TEST(PlaContent, BadJedecFilesAreRefused) {
    struct Case {
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {"no star at all", "no field ends with '*'"},
        {"*F0*L0 0101", "field L does not end with '*'"},
        {"*L*", "L field without an address"},
        {"*L4294967296 0*", "L field address beyond 32 bits"},
        {"*L0 01x1*", "L field with the fuse state 'x'"},
        {"*F2*", "F field without a state 0 or 1"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> fuses;
        std::string why;
        EXPECT_FALSE(pla_read_jedec(c.text, 4, fuses, &why)) << c.text;
        EXPECT_EQ(why, c.why) << c.text;
    }
    std::vector<uint8_t> fuses;
    std::string why;
    EXPECT_TRUE(pla_read_jedec("*L4294967295 0*", 4, fuses, &why)) << why;   // beyond the map
}

TEST(PlaContent, DataTypesAreTheThreeNames) {
    EXPECT_EQ(pla_data_type("TALVEK"), PLA_DATA_TALVEK);
    EXPECT_EQ(pla_data_type("PALASM"), PLA_DATA_PALASM);
    EXPECT_EQ(pla_data_type("JEDEC"), PLA_DATA_JEDEC);
    EXPECT_EQ(pla_data_type("JED"), PLA_DATA_UNKNOWN);
}

// A PLA of 2 inputs and 2 outputs, one array of two terms, whose content gives both terms
// and (native) both OR rows: the group "1 4 0 2 1 | 0 0 | 0 | 2 2 | 1 1 | 1 2 | 1 2" has no
// words of its own.
class PlaLoad : public ModelBench {
protected:
    Pla* pla() {
        run_of(1);
        Element* e = device("PLA", 1, 2, 2, "U9");
        read_model_group(e, " 1 4 0 2 1 0 0 0 2 2 1 1 1 2 1 2");
        return static_cast<Pla*>(e);
    }
    void content(const std::string& name, const std::string& text) { testutil::write_file(name, text); }
};

// The same array in the three forms: term 1 /A.B into output 1, term 2 A./B into outputs 1
// and 2 (OR rows 10 and 11: 0x80C00000). PALASM and JEDEC take the OR rows of the group,
// which has none, so a group of theirs gives them.
TEST_F(PlaLoad, TheThreeFormsLoadTheSameTerms) {
    content("and.pla", "01 native\r\n10\r\n10\r\n11");
    content("and.pal", "-XX-\n X--X\n");
    content("and.jed", "\x02*QF8*F0*L0 1001 0110*\x03");
    for (const char* user : {"1 1 AND.PLA talvek", "1 1 and.pal palasm", "1 1 and.jed Jedec"}) {
        Pla* p = pla();
        read_user_group(p, user);
        ASSERT_EQ(p->loaded, 1) << user;
        EXPECT_EQ(p->array->terms[0], 2) << user;
        EXPECT_EQ(p->array->term_words[0], 0x9u) << user;
        EXPECT_EQ(p->array->term_words[1], 0x6u) << user;
        if (std::string(user).find("talvek") != std::string::npos) {
            EXPECT_EQ(p->array->or_words[0], 0x80C00000u);
        } else {
            EXPECT_EQ(p->array->or_words[0], 0u) << user;
        }
        sim_reset_for_tests();
    }
}

TEST_F(PlaLoad, BadContentStopsTheProgramWithItsMessage) {
    content("bad.pla", "01\nZ1\n");
    content("bad.jed", "*L0 0101");
    content("short.pal", "X-X-\n");
    struct Case {
        const char* user;
        const char* message;
    };
    const Case cases[] = {
        {"1 1 bad.pla LOGIC", "TVK619  Data type must be 'PALASM', 'TALVEK' or 'JEDEC' for: U9"},
        {"1 1 none.pla TALVEK", "TVK616  PLA/PAL content file not found for: U9"},
        {"1 1 bad.pla TALVEK", "TVK617  PLA/PAL content error, in file for: U9"},
        {"1 1 bad.jed JEDEC", "TVK617  PLA/PAL content error, in file for: U9"},
        {"1 1 short.pal PALASM", "TVK617  PLA/PAL content error, in file for: U9"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT((stdout_to_stderr(), read_user_group(pla(), c.user)), ::testing::ExitedWithCode(1),
                    ::testing::HasSubstr(c.message))
            << c.user;
    }
}

// A PLA whose user group never came stops the program at its first evaluation.
TEST_F(PlaLoad, APlaWithoutContentStopsAtItsFirstEvaluation) {
    Pla* p = pla();
    EXPECT_EXIT((stdout_to_stderr(), p->cls->initial_evaluation(p)), ::testing::ExitedWithCode(1),
                ::testing::HasSubstr("TVK620  PLA/PAL data not loaded. Maybe a missing <library>.SPC file"));
}

// Layout counts beyond the record are refused: array numbers 1 .. N, terms within the room,
// their OR rows within the OR room.
TEST_F(PlaLoad, LayoutCountsBeyondTheRecordAreRefused) {
    struct Case {
        const char* group;
        const char* message;
    };
    const Case cases[] = {
        {" 1 4 0 2 1 0 0 0 2 2 1 0 2 2", "AND-list array: 2 is outside 1..1"},
        {" 1 4 0 2 1 0 0 0 2 2 1 0 1 3", "AND list: 3 terms of array 1 take 3 words, the room is 2"},
        {" 1 4 0 9 1 0 0 0 2 2 1 0 1 5", "AND list: the OR rows of 5 terms of array 1 take 2 words, the room is 1"},
        {" 1 4 0 2 1 0 0 0 2 2 0 1 1 9", "OR list: the OR rows of 9 terms of array 1 take 3 words, the room is 1"},
        {" 1 4 0 2 1 0 0 0 2 2 2", "AND entries: 2 is outside 0..1"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT((stdout_to_stderr(), run_of(1), read_model_group(device("PLA", 1, 2, 2, "U9"), c.group)),
                    ::testing::ExitedWithCode(1),
                    ::testing::HasSubstr(std::string("TVK626  Bad model group !!!!!\" for: U9. ") + c.message))
            << c.group;
    }
}

}  // namespace
