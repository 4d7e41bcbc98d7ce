// PROM and RPROM: words of the content file on the outputs (highest output first), X for
// characters other than '0' and '1', short records and missing words; enables and output
// modes; the access-time rule; the output register with clock, preset and enables; content
// files shared by name; refused groups and missing files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "model_bench.h"
#include "simulation/simulator/component_type.h"
#include "simulation/simulator/models/memory.h"
#include "simulation/simulator/models/prom.h"

namespace {

using modeltest::ModelBench;

constexpr int L0 = LEVEL_LOW, L1 = LEVEL_HIGH, X = LEVEL_X, Z = LEVEL_Z;

void stdout_to_stderr() { dup2(2, 1); }

class PromTest : public ModelBench {
protected:
    void TearDown() override {
        mem_prom_reset();
        ModelBench::TearDown();
    }
    // The memory (element 1) of `inputs` and `outputs`, a source S (2) driving every input
    // (source pin k on input -k) and a sink (3) on the outputs.
    Element* build(const char* model, int inputs, int outputs, const std::string& group, const std::string& user) {
        run_of(3);
        Element* m = device(model, 1, inputs, outputs, "U1", "ROM");
        Element* s = source(2, inputs);
        for (int k = 1; k <= inputs; ++k) simtest::link(s, k, m, -k);
        Element* k = sink(3, outputs);
        for (int p = 1; p <= outputs; ++p) simtest::link(m, p, k, -p);
        read_model_group(m, group);
        read_user_group(m, user);
        m->cls->resume(m);
        m->cls->initial_evaluation(m);
        return m;
    }
    // Input pin -pin of the memory to level, then the run goes on for `settle` time units.
    void set(int pin, int level, double settle = 2.0) {
        simtest::drive(sim_element(2), pin, level, 1.0, 0.0);
        simtest::run_until(sqs_now() + settle);
    }
    // The level of an output; X while it was never driven.
    static int level(Element* m, int pin) { return newest_level(m, pin) < 0 ? X : newest_level(m, pin); }
    // Output levels d ... 1 as a text of digits (X and Z as letters).
    static std::string outputs(Element* m) {
        std::string out;
        for (int p = m->outputs; p >= 1; --p) out += "01XZ"[level(m, p)];
        return out;
    }
};

// Record "1010" of a four-output part sets output 4 to 1, 3 to 0, 2 to 1 and 1 to 0; a
// character other than '0' or '1' and a record too short for the outputs give X; a word past
// the end record is reported and drives X; an address input at X drives X.
TEST_F(PromTest, WordsGoToTheOutputsHighestFirst) {
    testutil::write_file("rom.prm", "1010\r\n0110\r\n1X1\r\n%&  \r\n1111\r\n");
    Element* m = build("PROM", 2, 4, " 2 4 0 0 0 0", "1 1 ROM.PRM");
    struct Step {
        int a1, a0;
        const char* out;
    };
    const Step steps[] = {
        {0, 0, "1010"}, {0, 1, "0110"}, {1, 0, "1X1X"}, {1, 1, "XXXX"}, {0, 0, "1010"}, {X, 0, "XXXX"},
    };
    for (const Step& s : steps) {
        set(1, s.a0);
        set(2, s.a1);
        EXPECT_EQ(outputs(m), s.out) << s.a1 << s.a0;
    }
    EXPECT_THAT(simtest::messages(),
                ::testing::HasSubstr("\nToo few words on ROM/PROM-content file for: IC = U1 type = ROM\n"
                                     "Missing word is no: 3\n"));
    EXPECT_GE(sim_run().counters.errors, 1);
}

// Files with LF line ends only, and with a Ctrl-Z or no end record, read as the PROM
// generator reads them.
TEST_F(PromTest, LineEndsAndTheEndOfTheWords) {
    struct Case {
        const char* text;
        const char* word2;    // outputs at address 2
        const char* word1;
    };
    const Case cases[] = {
        {"01\n10\n%&\n11\n", "XX", "10"},
        {"01\n10\n11", "11", "10"},
        {"01\r\r\n10\n11\x1a" "00\n", "11", "10"},
        {"01\n%\n11\n%&", "11", "XX"},   // a '%' alone is a character of a word
    };
    for (const Case& c : cases) {
        testutil::write_file("w.prm", c.text);
        Element* m = build("PROM", 2, 2, " 2 2 0 0 0 0", "0 0 w.prm");
        set(1, L0);
        set(2, L1);
        EXPECT_EQ(outputs(m), c.word2) << c.text;
        set(1, L1);
        set(2, L0);
        EXPECT_EQ(outputs(m), c.word1) << c.text;
        mem_prom_reset();
        sim_reset_for_tests();
    }
}

// Enables: the disabling level wins, then X, listed inputs inverted first; the output mode
// chooses when the part is off and the level it drives then; from mode 8 on never off.
TEST_F(PromTest, EnablesAndOutputModes) {
    testutil::write_file("one.prm", "1\n0\n%&\n");
    struct Case {
        int mode;
        int disabling;
        int e1, e2;     // -2, and -3 (listed inverted)
        int out;
    };
    const Case cases[] = {
        {7, 1, 0, 1, L1},   // inverted -3 reads 0: both at 0, enabled at 0 for mode 7
        {7, 1, 1, 1, Z},    // -2 at the disabling level: off, mode 7 drives Z
        {7, 1, 0, 0, Z},    // inverted -3 reads 1
        {7, 1, X, 1, X},    // X and no disabling input: X
        {7, 1, 1, X, Z},    // the disabling level wins over X
        {6, 1, 1, 1, X},    // mode 6 drives X when off
        {4, 1, 1, 1, L0},
        {3, 0, 0, 1, Z},    // below 4 the part is off at 0
        {3, 0, 1, 0, L1},
        {8, 1, 1, 1, L1},   // mode 8: never off
    };
    for (const Case& c : cases) {
        std::string group = " 1 1 2 " + std::to_string(c.disabling) + " 1 -3 " + std::to_string(c.mode);
        Element* m = build("PROM", 3, 1, group, "0 0 one.prm");
        set(1, L0);
        set(2, c.e1);
        set(3, c.e2);
        EXPECT_EQ(level(m, 1), c.out) << c.mode << " " << c.e1 << c.e2;
        mem_prom_reset();
        sim_reset_for_tests();
    }
}

// The PROM generator's own file: word a holds a in binary.
TEST_F(PromTest, APromGeneratorFileIsReadAsWords) {
    testutil::write_file("count.prm", testutil::read_file(testutil::fixture("promgen/count-16x8.prm")));
    Element* m = build("PROM", 4, 8, " 4 8 0 0 0 0", "1 1 count.prm");
    for (int a : {5, 15, 10}) {
        for (int bit = 0; bit < 4; ++bit) set(bit + 1, (a >> bit) & 1);
        std::string expected;
        for (int b = 7; b >= 0; --b) expected += (a >> b) & 1 ? '1' : '0';
        EXPECT_EQ(outputs(m), expected) << a;
    }
}

// Every IC naming a file shares one reading of it; the last to finish lets it go.
TEST_F(PromTest, AContentFileIsReadOncePerName) {
    testutil::write_file("c.prm", "1\n%&\n");
    const PromWords* first = mem_prom_content("c.prm");
    const PromWords* second = mem_prom_content("c.prm");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->count(), 1);
    testutil::write_file("c.prm", "1\n0\n%&\n");   // not read again while in use
    mem_prom_release(first);
    EXPECT_EQ(mem_prom_content("c.prm")->count(), 1);
    mem_prom_release(second);
    mem_prom_release(second);
    EXPECT_EQ(mem_prom_content("c.prm")->count(), 2);
}

// Access-time rule: address -1 changes give their data after 30, the enable (-2) after 5. The
// address changes at 100 (data valid at 130); the enable at 110 would show the word at 115,
// so the output goes to X at 115 and to the word at 130 (the larger of 5 and 130 - 110).
TEST_F(PromTest, TheAccessTimeRuleHoldsDataBackUntilValid) {
    testutil::write_file("one.prm", "0\n1\n%&\n");
    run_of(3);
    Element* m = device("PROM", 1, 2, 1, "U1", "ROM");
    ComponentType* t = ctype_new(2, 1, 0, 2, 1, 0, 1);
    ASSERT_NE(t, nullptr);
    t->condition_words[2] = 1u << COND_BAND_SHIFT;
    t->mean_table[0] = 30.0f;
    t->mean_table[1] = 5.0f;
    m->component_type = t;
    Element* s = source(2, 2);
    simtest::link(s, 1, m, -1);
    simtest::link(s, 2, m, -2);
    simtest::link(m, 1, sink(3, 1), -1);
    read_model_group(m, "#1 1 1 1 1 0 7");
    read_user_group(m, "0 0 one.prm");
    m->cls->initial_evaluation(m);
    simtest::drive(s, 1, L0, 1.0, 0.0);
    simtest::drive(s, 2, L1, 1.0, 0.0);
    simtest::run_until(50.0);
    simtest::drive(s, 1, L1, 100.0 - sqs_now(), 0.0);
    simtest::drive(s, 2, L0, 110.0 - sqs_now(), 0.0);
    simtest::run_until(200.0);
    std::vector<QueueRecord> out = simtest::records_of(1, 1);
    ASSERT_GE(out.size(), 2u);
    const QueueRecord& x = out[out.size() - 2];
    const QueueRecord& word = out.back();
    EXPECT_EQ(x.level, X);
    EXPECT_DOUBLE_EQ(x.time, 115.0);
    EXPECT_EQ(word.level, L1);
    EXPECT_DOUBLE_EQ(word.time, 130.0);
}

TEST_F(PromTest, BadGroupsAndMissingFilesStopTheRun) {
    testutil::write_file("one.prm", "1\n%&\n");
    struct Case {
        const char* model;
        int inputs, outputs;
        const char* group;
        const char* user;
        const char* message;
    };
    const Case cases[] = {
        {"PROM", 31, 1, " 31 1 0 0 0 0", "0 0 one.prm", "address inputs: 31 is outside 0..30"},
        {"PROM", 2, 1, " 1 1 0 0 0 0", "0 0 one.prm", "the IC has 2 inputs and 1 outputs, the model needs 1 and 1"},
        {"PROM", 3, 1, " 1 1 2 1 1 -1 7", "0 0 one.prm", "inverted input pin: -1 is outside -3..-2"},
        {"RPROM", 3, 1, " 1 1 1 0 0 0 7 3", "0 0 one.prm", "preset flag: 3 is outside 0..2"},
        {"RPROM", 3, 1, " 1 1 1 1 0 0 7 0", "0 0 one.prm", "the IC has 3 inputs and 1 outputs, the model needs 4 and 1"},
        {"PROM", 1, 1, " 1 1 0 0 0 0", "0 0 none.prm", "TVK615  Prom content file can't be found for: U1"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT((stdout_to_stderr(), build(c.model, c.inputs, c.outputs, c.group, c.user)),
                    ::testing::ExitedWithCode(1), ::testing::HasSubstr(c.message))
            << c.group;
    }
}

// ---- RPROM ----
// a = 1, d = 2, synchronous enable -2, asynchronous enable -3, clock -4, preset -5 (flag 1),
// mode 7: the outputs are off (Z) while the enable in force is 1.
class RpromTest : public PromTest {
protected:
    Element* rprom(const char* content, int preset = 1) {
        testutil::write_file("r.prm", content);
        Element* r = build("RPROM", preset > 0 ? 5 : 4, 2, " 1 2 1 1 0 0 7 " + std::to_string(preset), "0 0 r.prm");
        return r;
    }
    void clock() {
        set(4, L0);
        set(4, L1);
    }
};

TEST_F(RpromTest, TheRegisterTakesTheWordAtTheClockAndThePresetWordAtOnce) {
    Element* r = rprom("01\n10\n11\n%&\n");
    EXPECT_EQ(outputs(r), "ZZ");   // off at the start
    set(5, L1);
    set(3, L0);
    set(2, L0);
    set(1, L1);
    EXPECT_EQ(outputs(r), "ZZ");   // still off: the latched synchronous enable is 1 until a clock
    clock();
    EXPECT_EQ(outputs(r), "10");
    set(1, L0);
    EXPECT_EQ(outputs(r), "10");   // the address counts only at the clock
    clock();
    EXPECT_EQ(outputs(r), "01");
    set(5, L0);                    // the preset loads word 2^a at once
    EXPECT_EQ(outputs(r), "11");
    set(5, L1);
    set(3, L1);                    // the asynchronous group turns the outputs off
    EXPECT_EQ(outputs(r), "ZZ");
    set(3, L0);
    set(2, L1);                    // the synchronous group counts at the next clock
    EXPECT_EQ(outputs(r), "11");
    clock();
    EXPECT_EQ(outputs(r), "ZZ");
}

// A clock from X loads X; a preset at the clock (flag 2) loads the preset word.
TEST_F(RpromTest, AClockFromXLoadsXAndAPresetAtTheClockLoadsThePresetWord) {
    Element* r = rprom("01\n10\n11\n%&\n", 2);
    set(3, L0);
    set(2, L0);
    set(1, L0);
    set(5, L1);
    set(4, X);
    set(4, L1);
    EXPECT_EQ(outputs(r), "XX");
    clock();
    EXPECT_EQ(outputs(r), "01");
    set(5, L0);
    EXPECT_EQ(outputs(r), "01");   // flag 2: only at the clock
    clock();
    EXPECT_EQ(outputs(r), "11");
}

// In a file of exactly 2^a words the record after them is the end record: the preset word
// is missing, reported, and loads X.
TEST_F(RpromTest, APresetWordBeyondTheFileIsAMissingWord) {
    Element* r = rprom("01\n10\n%&\n");
    set(3, L0);
    set(2, L0);
    set(1, L1);
    set(5, L1);
    clock();
    EXPECT_EQ(outputs(r), "10");
    set(5, L0);
    EXPECT_EQ(outputs(r), "XX");
    EXPECT_THAT(simtest::messages(), ::testing::HasSubstr("Missing word is no: 2\n"));
}

}  // namespace
