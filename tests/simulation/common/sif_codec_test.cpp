/*
 * Checks the stimulus-program codec in both directions. sif_compile_stimuli must turn signal
 * transitions into exactly the bytes the Bytes helper builds by hand. The reader calls must take
 * back compiled programs, single statements of every node kind and damaged inputs, and each
 * refusal must report its reason and byte offset. body_shape reads a program in the order a whole
 * file needs: marker word, name, declarations, statement list, then a zero word that must end the
 * input. Number formatting and parsing, the token table, and reading from a file on disk are
 * checked separately.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/mem.h"
#include "simulation/common/sif_codec.h"
#include "testutil/testutil.h"

namespace {

// ---- Bytes written out by hand from the file layout ----

struct Bytes {
    // The bytes built so far; every helper appends here and returns the builder, so calls chain.
    std::vector<uint8_t> b;
    // Little-endian: 0x8001 is appended as 01 then 80, and only the low 16 bits of v are kept.
    Bytes& u16(int v) {
        b.push_back(static_cast<uint8_t>(v & 0xFF));
        b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        return *this;
    }
    // Each int is cut to its low byte, so values are given in 0..255.
    Bytes& raw(std::initializer_list<int> bytes) {
        for (int x : bytes) b.push_back(static_cast<uint8_t>(x));
        return *this;
    }
    Bytes& text(const std::string& s) {   // counted, with its NUL
        u16(static_cast<int>(s.size() + 1));
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
        return *this;
    }
    // A zero count stands for an absent text, unlike text(""), which writes count 1 and a lone
    // NUL.
    Bytes& none() { return u16(0); }
    // A record image: zeros with the bytes given at their offsets.
    Bytes& image(int size, std::initializer_list<std::pair<int, std::vector<int>>> fields) {
        // Each field's offset plus length must lie within size, since img is indexed without a
        // check.
        std::vector<uint8_t> img(static_cast<size_t>(size), 0);
        for (const auto& [offset, bytes] : fields) {
            for (size_t i = 0; i < bytes.size(); ++i) img[static_cast<size_t>(offset) + i] = static_cast<uint8_t>(bytes[i]);
        }
        // Appended whole, so the record always takes size bytes, however many fields were set.
        b.insert(b.end(), img.begin(), img.end());
        return *this;
    }
};

// A delay expression in tokens: 0x8A "0" 0x92 <deviation> 0x8B.
std::string delay(const char* deviation) { return std::string("\x8A") + "0" + "\x92" + deviation + "\x8B"; }

// The program of two signals as the stimuli editor writes it, worked out from the tables:
// A (deviation 1.5, output 1): 0 at 0 (1.5), 1 at 10 (2.0);
// B (deviation 0.5, output 2): 1 at 0 (0.5), 0 at 10 (0.25), X at 25 (beyond 20).
std::vector<uint8_t> two_signals_by_hand() {
    Bytes x;
    // Marker word 1, the program's name, then a count of 2 declarations, one for each signal.
    x.u16(1).text("demo.sif").u16(2);
    // 1.5f = 0x3FC00000, 0.5f = 0x3F000000.
    x.u16(6).image(58, {{9, {6, 0}}, {49, {0x00, 0x00, 0xC0, 0x3F}}, {54, {1, 0}}});
    x.text("A").text("0").u16(0).text("#");
    // B's declaration differs from A's only in its name, its deviation 0.5 and its output word 2.
    x.u16(6).image(58, {{9, {6, 0}}, {49, {0x00, 0x00, 0x00, 0x3F}}, {54, {2, 0}}});
    x.text("B").text("0").u16(0).text("#");
    // A single top-level statement follows: the block that holds the whole body.
    x.u16(1);
    // A block of kind 7 named STIMULI, a zero word, then a count of 5 body statements: A and B at
    // 0, one wait, then A and B at 10. B's X at 25 lies past the maximum time 20, so it adds
    // neither an assignment nor a second wait.
    x.u16(7).image(30, {{12, {7, 0}}}).text("STIMULI").u16(0).u16(5);
    auto assign = [&x](const char* value, const char* name, const char* deviation) {
        // An assignment node, kind 2 with code 2 at offset 12, followed by the value, an absent
        // text, the signal's name and its delay expression.
        x.u16(2).image(31, {{12, {2, 0}}}).text(value).none().text(name).text(delay(deviation));
    };
    assign("0", "A", "1.500000");
    assign("1", "B", "0.500000");
    // A wait node, kind 15 with byte 14 set to 1, whose text is the time since the previous step:
    // 10 - 0 = 10.000000.
    x.u16(15).image(19, {{12, {15, 0}}, {14, {1}}}).text("10.000000");
    assign("1", "A", "2.000000");
    assign("0", "B", "0.250000");
    // Two closing zero words. sif_read_list takes the first, and the second is the end word that
    // body_shape and the file test read after the list.
    x.u16(0).u16(0);
    return x.b;
}

// The same program given as transitions {value, time, delay}. B's third one, value 2 at time 25,
// lies beyond the maximum time 20 used below and must leave no trace.
std::vector<SifSignal> two_signals() {
    return {{"A", 1.5f, {{0, 0.0f, 1.5f}, {1, 10.0f, 2.0f}}},
            {"B", 0.5f, {{1, 0.0f, 0.5f}, {0, 10.0f, 0.25f}, {2, 25.0f, 1.0f}}}};
}

TEST(SifCompile, WritesTheEditorsProgramByteForByte) {
    SifWriter w;
    ASSERT_TRUE(sif_compile_stimuli(&w, "demo.sif", two_signals(), 20.0f));
    EXPECT_EQ(w.bytes, two_signals_by_hand());
}

// The body's statement kinds in order: 'a' an assignment, 'w' a wait.
std::string body_shape(const std::vector<uint8_t>& bytes, std::vector<std::string>* waits = nullptr) {
    // Reads in the order a whole program needs: marker, name, declarations at depth 0, then the
    // top-level list. On failure r.reason is printed.
    SifReader r;
    sif_reader_memory(&r, bytes.data(), bytes.size());
    uint16_t marker = 0;
    SifText name;
    std::vector<SifDeclaration> decls;
    std::vector<SifStatement> list;
    EXPECT_TRUE(sif_read_u16(&r, &marker) && sif_read_text(&r, &name) && sif_read_declarations(&r, &decls, 0) &&
                sif_read_list(&r, &list))
        << r.reason;
    // Starts at 1 so that a failed read cannot pass the check for 0.
    uint16_t end = 1;
    EXPECT_TRUE(sif_read_u16(&r, &end));
    EXPECT_EQ(end, 0);
    EXPECT_TRUE(sif_at_end(&r));
    // "?" marks any program that is not one block with a body, so it matches no expected shape,
    // not even the empty one.
    if (list.size() != 1 || list[0].lists.empty()) return "?";
    std::string shape;
    for (const SifStatement& s : list[0].lists[0]) {
        shape += s.kind == SIF_NODE_ASSIGN ? 'a' : s.kind == SIF_NODE_WAIT ? 'w' : '?';
        // Only waits are recorded, from their first text, which holds the formatted time.
        if (s.kind == SIF_NODE_WAIT && waits) waits->push_back(*s.texts[0]);
    }
    return shape;
}

TEST(SifCompile, BodyEdgeCases) {
    struct Case {
        const char* what;
        std::vector<SifSignal> signals;
        float max_time;
        const char* shape;
        std::vector<std::string> waits;
    } cases[] = {
        {"two signals with only their initial transition", {{"A", 1, {{0, 0, 1}}}, {"B", 1, {{1, 0, 1}}}}, 100,
         "aa", {}},
        {"equal times give assignments before the next wait",
         {{"A", 1, {{0, 0, 1}, {1, 5, 1}}}, {"B", 1, {{1, 0, 1}, {0, 5, 1}}}}, 100, "aawaa", {"5.000000"}},
        {"two transitions of one signal at one time are a wait of 0 apart",
         {{"A", 1, {{0, 0, 1}, {1, 0, 1}}}}, 100, "awa", {"0.000000"}},
        {"transitions after the maximum time are left out", {{"A", 1, {{0, 0, 1}, {1, 50, 1}, {0, 150, 1}}}}, 100,
         "awa", {"50.000000"}},
        {"a transition at the maximum time is kept", {{"A", 1, {{0, 0, 1}, {1, 100, 1}}}}, 100, "awa",
         {"100.000000"}},
        {"no signals", {}, 100, "", {}},
        {"a time out of order follows a wait of 0, never a negative wait",
         {{"A", 1, {{0, 0, 1}, {1, 8, 1}, {0, 4, 1}}}}, 100, "awawa", {"8.000000", "0.000000"}},
        {"a time beyond float's integers still ends the body",
         {{"A", 1, {{0, 0, 1}, {1, 3e7f, 1}}}}, 3e7f, "awa", {"30000000.000000"}},
    };
    // A wait's time is the difference from the previous kept transition, floored at 0: times 0, 8,
    // 4 give waits 8 and 0. Different signals at one time share a step with no wait between them,
    // while two transitions of one signal at one time are split by a wait of 0.
    for (const Case& c : cases) {
        SifWriter w;
        // Every case must compile; ASSERT stops the loop at the first case that does not.
        ASSERT_TRUE(sif_compile_stimuli(&w, "x.sif", c.signals, c.max_time)) << c.what;
        std::vector<std::string> waits;
        EXPECT_EQ(body_shape(w.bytes, &waits), c.shape) << c.what;
        EXPECT_EQ(waits, c.waits) << c.what;
    }
}

TEST(SifCompile, RefusesMoreStatementsThanACountHolds) {
    std::vector<SifTransition> many;
    // Times 0..19999 with values alternating 0 and 1, so every transition gives an assignment and
    // every one but the first also a wait.
    for (int i = 0; i < 20000; ++i) many.push_back({i % 2, static_cast<float>(i), 1.0f});
    SifWriter w;
    // 20000 assignments and 19999 waits.
    EXPECT_FALSE(sif_compile_stimuli(&w, "x.sif", {{"A", 1.0f, many}}, 1e6f));
    // A refused program leaves the writer with no partial bytes.
    EXPECT_TRUE(w.bytes.empty());
    many.resize(16384);   // 16384 + 16383 = 32767 statements fit
    EXPECT_TRUE(sif_compile_stimuli(&w, "x.sif", {{"A", 1.0f, many}}, 1e6f));
}

// ---- Texts ----

TEST(SifTexts, NumbersAreFormedAsPercentFAndReadInTheCLocale) {
    // Includes values whose %f form rounds or grows: 1e-7 gives 0.000000, and 3e7 needs eight
    // integer digits.
    for (double v : {0.0, 1.5, 0.25, 10.0, 12345.678901, -5.0, 1e-7, 0.1234565, 3e7, 2.5e-6}) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%f", v);   // the program runs in the C locale
        EXPECT_EQ(sif_format_fixed(v), expected) << v;
    }
    struct Case {
        const char* text;
        size_t used;
        double value;
    } cases[] = {
        {"12.5", 4, 12.5}, {"-3", 2, -3.0}, {"+4.25x", 5, 4.25}, {".5", 2, 0.5}, {"1e3", 3, 1000.0},
        {"7,5", 1, 7.0}, {"abc", 0, 0.0}, {"-", 0, 0.0}, {"+-1", 0, 0.0}, {"", 0, 0.0},
    };
    for (const Case& c : cases) {
        double v = 0.0;
        // The result is the number of characters taken from the front. "+4.25x" stops before the x
        // at 5, "7,5" stops at the comma, and a sign with no digits takes none.
        EXPECT_EQ(sif_parse_number(c.text, std::strlen(c.text), &v), c.used) << c.text;
        // When nothing is taken, the value is not checked.
        if (c.used) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // The same token sequence the delay helper builds, with the number in %f form.
    EXPECT_EQ(sif_delay_expression(0.75), std::string("\x8A" "0\x92" "0.750000\x8B"));
}

TEST(SifTexts, TokenWords) {
    // Known tokens lie from 0x85 through 0xD1. Codes outside that range, and unused codes inside
    // it such as 0xC5, give null.
    EXPECT_STREQ(sif_token_text(0x85), "+");
    EXPECT_STREQ(sif_token_text(0x9D), ":=");
    EXPECT_STREQ(sif_token_text(0xB0), "WHEN_EVER");
    EXPECT_STREQ(sif_token_text(0xC3), "WAIT");
    EXPECT_STREQ(sif_token_text(0xD1), "]");
    EXPECT_EQ(sif_token_text(0xC5), nullptr);
    EXPECT_EQ(sif_token_text(0x84), nullptr);
    EXPECT_EQ(sif_token_text(0xD2), nullptr);
    EXPECT_EQ(sif_token_text('A'), nullptr);
    EXPECT_TRUE(sif_token_is_word(0xA1));
    EXPECT_FALSE(sif_token_is_word(0x8F));
}

// ---- Reading and writing the container ----

TEST(SifContainer, EveryNodeKindWrittenReadsBackTheSame) {
    // For each node kind, fills every part that SIF_NODE_PARTS lists for it and requires writing
    // then reading to give back the same fields.
    for (int kind = 0; kind < SIF_NODE_KINDS; ++kind) {
        SifStatement s;
        s.kind = static_cast<int16_t>(kind);
        // The last argument is the line number that sif_statement_line reads back below, 40 +
        // kind, so each kind carries a distinct line.
        s.image = sif_node_image(kind, kind, 40 + kind);
        if (s.image.size() > SIF_HEAD_SIZE) s.image[SIF_HEAD_SIZE] = 0x5A;   // a field beyond the head
        int text = 0;
        // S, N and P each take a text, D a declaration, L a statement list and V a value list;
        // other part letters add nothing here.
        for (const char* p = SIF_NODE_PARTS[kind]; *p; ++p) {
            if (*p == 'S' || *p == 'N' || *p == 'P') {
                // Odd-numbered texts are left absent, so both present and absent texts make the
                // round trip.
                s.texts.push_back(text % 2 ? SifText() : SifText("t" + std::to_string(text)));
                ++text;
            } else if (*p == 'D') {
                SifDeclaration d;
                d.kind = SIF_DECL_REAL;
                // A real declaration whose image repeats its kind at SIF_DECL_KIND and holds 1 at
                // SIF_DECL_TABLE_COUNT, alongside an 8-byte table.
                d.image.assign(SIF_DECL_IMAGE_SIZE, 0);
                d.image[SIF_DECL_KIND] = SIF_DECL_REAL;
                d.image[SIF_DECL_TABLE_COUNT] = 1;
                d.name = "R";
                d.value = "2.5";
                d.value_list = {SifText("0"), SifText()};
                d.table.assign(8, 0x11);
                d.procedure = "#";
                s.declarations.push_back(d);
            } else if (*p == 'L') {
                // Each L part holds a single print statement.
                SifStatement inner;
                inner.kind = SIF_NODE_PRINT;
                inner.image = sif_node_image(SIF_NODE_PRINT, SIF_NODE_PRINT, 1);
                inner.texts = {SifText("x")};
                s.lists.push_back({inner});
            } else if (*p == 'V') {
                s.values = {SifText("1"), SifText("2")};
            }
        }
        SifWriter w;
        sif_write_statement(&w, s);
        SifReader r;
        sif_reader_memory(&r, w.bytes.data(), w.bytes.size());
        SifStatement back;
        // ASSERT, because the checks below would otherwise inspect a partly read statement.
        ASSERT_TRUE(sif_read_statement(&r, &back)) << "kind " << kind << ": " << r.reason;
        EXPECT_TRUE(sif_at_end(&r)) << "kind " << kind;
        EXPECT_EQ(back.kind, kind);
        // The whole image must come back, including the 0x5A placed past the head.
        EXPECT_EQ(back.image, s.image) << "kind " << kind;
        EXPECT_EQ(sif_statement_line(back), 40 + kind);
        EXPECT_EQ(back.texts, s.texts) << "kind " << kind;
        ASSERT_EQ(back.declarations.size(), s.declarations.size());
        for (size_t i = 0; i < s.declarations.size(); ++i) {
            EXPECT_EQ(back.declarations[i].image, s.declarations[i].image);
            EXPECT_EQ(back.declarations[i].value_list, s.declarations[i].value_list);
            EXPECT_EQ(back.declarations[i].table, s.declarations[i].table);
            EXPECT_EQ(back.declarations[i].procedure, s.declarations[i].procedure);
        }
        // Nested lists are compared only by their count.
        EXPECT_EQ(back.lists.size(), s.lists.size());
        EXPECT_EQ(back.values, s.values);
    }
}

TEST(SifContainer, AGroupDeclarationReadsItsMemberNames) {
    Bytes x;
    // A declaration count of 1 and kind 1, then a 21-byte image with kind 1 at offset 9 and a
    // member count of 3 at offset 15, then the group's name and its three member names.
    x.u16(1).u16(1).image(21, {{9, {1, 0}}, {15, {3, 0}}}).text("BUS").text("D0").text("D1").text("D2");
    SifReader r;
    sif_reader_memory(&r, x.b.data(), x.b.size());
    std::vector<SifDeclaration> decls;
    ASSERT_TRUE(sif_read_declarations(&r, &decls, 0)) << r.reason;
    ASSERT_EQ(decls.size(), 1u);
    EXPECT_EQ(decls[0].kind, SIF_DECL_GROUP);
    EXPECT_EQ(*decls[0].name, "BUS");
    EXPECT_EQ(decls[0].members, (std::vector<SifText>{SifText("D0"), SifText("D1"), SifText("D2")}));
    EXPECT_TRUE(sif_at_end(&r));
}

// One damaged input, together with the reason and offset that sif_read_statement must report for
// it.
struct BadCase {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
    size_t offset;   // where the fault is found
};

TEST(SifContainer, DamagedStatementsAreRefusedWithTheirReason) {
    // A kind word plus a 31-byte image with the code at offset 12 make 33 bytes, so a following
    // text has its count at 33 and its characters from 35.
    auto assign_head = [](int kind, int code) {
        Bytes x;
        x.u16(kind).image(31, {{12, {code, 0}}});
        return x;
    };
    std::vector<BadCase> cases;
    {
        Bytes x = assign_head(2, 2);
        x.u16(2).raw({'1', '1'});   // no NUL
        // Count 2 claims one character plus the NUL, but byte 36 is not NUL; the fault is reported
        // at 37, just past the counted bytes.
        cases.push_back({"a string without its NUL", x.b, "a string without its NUL", 37});
    }
    {
        Bytes x = assign_head(2, 2);
        x.u16(3).raw({'1', 0, 0});
        // The NUL must be the last counted byte; an earlier one is refused, again at the end of
        // the text, 35 + 3 = 38.
        cases.push_back({"a NUL inside a string", x.b, "a NUL inside a string", 38});
    }
    {
        Bytes x = assign_head(2, 2);
        x.u16(40).raw({'1', 0});
        // Count 40 runs past the end of the input, so the fault is at 35, where the characters
        // would start.
        cases.push_back({"a string longer than the file", x.b, "the file ends early", 35});
    }
    {
        Bytes x = assign_head(2, 2);
        x.u16(0x8001);
        // 0x8001 reads as negative in a signed count, and the fault is at 35, right after the
        // count.
        cases.push_back({"a negative length", x.b, "a negative count", 35});
    }
    // Kind 21 is refused straight after its kind word, at offset 2.
    cases.push_back({"an unknown node kind", Bytes().u16(21).b, "an unknown node kind", 2});
    // Code 15 in an assignment's image is refused at 33, after the image.
    cases.push_back({"a code that does not fit the node", assign_head(2, 15).b,
                     "a statement code that does not fit its node kind", 33});
    // The END node's image is 14 bytes, so the fault is at 2 + 14 = 16.
    cases.push_back({"a code of the END node that is not 0 or 21", Bytes().u16(0).image(14, {{12, {7, 0}}}).b,
                     "a statement code that does not fit its node kind", 16});
    // Three bytes cannot hold the image, so the fault is at 2, where the image starts.
    cases.push_back({"a short image", Bytes().u16(15).raw({0, 0, 0}).b, "the file ends early", 2});
    {
        Bytes x;
        // Kind 3 with a 22-byte image, then a declaration count of 1 at 24 and declaration kind 9
        // at 26, refused at 28.
        x.u16(3).image(22, {{12, {3, 0}}}).u16(1).u16(9);
        cases.push_back({"an unknown declaration kind", x.b, "an unknown declaration kind", 28});
    }
    {
        Bytes x;
        // Kind 6 in the word but 2 in the image at offset 9; the mismatch is found after the
        // image, at 28 + 58 = 86.
        x.u16(3).image(22, {{12, {3, 0}}}).u16(1).u16(6).image(58, {{9, {2, 0}}});
        cases.push_back({"a declaration whose image holds another kind", x.b,
                         "a declaration whose image holds another kind", 86});
    }
    {
        Bytes x;
        // An absent name text at 86, refused at 88.
        x.u16(3).image(22, {{12, {3, 0}}}).u16(1).u16(6).image(58, {{9, {6, 0}}}).none();
        cases.push_back({"a declaration without a name", x.b, "a declaration without a name", 88});
    }
    {
        // Blocks nested deeper than the reader takes: each is 28 bytes (kind, image, no
        // declarations, one statement); the declarations of the block at depth 64 are one
        // level too deep.
        Bytes x;
        // SIF_MAX_DEPTH + 2 blocks, each with no declarations and a single nested statement.
        for (int i = 0; i <= SIF_MAX_DEPTH + 1; ++i) x.u16(3).image(22, {{12, {3, 0}}}).u16(0).u16(1);
        cases.push_back({"statements nested too deeply", x.b, "statements nested too deeply",
                         static_cast<size_t>(SIF_MAX_DEPTH) * 28 + 24});
    }
    for (const BadCase& c : cases) {
        SifReader r;
        sif_reader_memory(&r, c.bytes.data(), c.bytes.size());
        SifStatement s;
        EXPECT_FALSE(sif_read_statement(&r, &s)) << c.what;
        EXPECT_EQ(r.reason, c.reason) << c.what;
        EXPECT_EQ(r.fault_offset, c.offset) << c.what;
        // Nothing more is read after a fault.
        uint16_t v = 0;
        // A fault is sticky: later reads fail and keep the first reason.
        EXPECT_FALSE(sif_read_u16(&r, &v)) << c.what;
        EXPECT_EQ(r.reason, c.reason) << c.what;
    }
}

// Reads the hand-built program from a file, through sif_reader_open and the same call order as
// body_shape.
TEST(SifContainer, AFileReadsLikeTheSameBytesInMemory) {
    mem_reset_for_tests();
    testutil::TempDir dir(true);
    std::vector<uint8_t> bytes = two_signals_by_hand();
    testutil::write_file("demo.sif", std::string(bytes.begin(), bytes.end()));
    SifReader r;
    ASSERT_TRUE(sif_reader_open(&r, "demo.sif"));
    uint16_t marker = 0;
    SifText name;
    std::vector<SifDeclaration> decls;
    std::vector<SifStatement> list;
    ASSERT_TRUE(sif_read_u16(&r, &marker) && sif_read_text(&r, &name) && sif_read_declarations(&r, &decls, 0) &&
                sif_read_list(&r, &list))
        << r.reason;
    EXPECT_EQ(*name, "demo.sif");
    ASSERT_EQ(decls.size(), 2u);
    EXPECT_EQ(*decls[1].name, "B");
    // B's deviation and output come back from the image at the offsets the compiler wrote: 0.5 and
    // 2.
    EXPECT_EQ(sif_get_float(decls[1].image.data() + SIF_DECL_DEVIATION), 0.5f);
    EXPECT_EQ(le_get16(decls[1].image.data() + SIF_DECL_OUTPUT), 2);
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(list[0].lists.size(), 1u);
    // Five body statements; the third is the wait of 10.000000.
    EXPECT_EQ(list[0].lists[0].size(), 5u);
    EXPECT_EQ(*list[0].lists[0][2].texts[0], "10.000000");
    uint16_t end = 1;
    EXPECT_TRUE(sif_read_u16(&r, &end));
    EXPECT_EQ(end, 0);
    EXPECT_TRUE(sif_at_end(&r));
    // A read past the end fails with the short-input reason.
    EXPECT_FALSE(sif_read_u16(&r, &end));
    EXPECT_EQ(r.reason, "the file ends early");
    sif_reader_close(&r);
    // Opening a file that does not exist fails.
    EXPECT_FALSE(sif_reader_open(&r, "missing.sif"));
}

}  // namespace
