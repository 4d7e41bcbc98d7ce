/*
 * Tests the stimuli language in two ways. The Expressions fixture builds a scope straight from
 * declaration records, with no file, sets signal levels by hand and evaluates token texts,
 * checking numbers, deviations, booleans, texts and the exact error messages. The StimuliBench
 * tests build whole programs from statement records, write them as t.sif, load them, start the
 * stimuli element and compare the transitions the recorders saw, the console text and the run
 * status with lists worked out by hand. Each bench test loads its own program, so the order of
 * tests does not matter.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/mem.h"
#include "simulation/simulator/stim_decl.h"
#include "simulation/simulator/stim_expr.h"
#include "stimuli_fixture.h"

namespace {

using namespace stimtest;

// A short alias for tok(), so that token texts in the cases stay on one line.
std::string T(uint8_t t) { return tok(t); }

// Each double goes into the table as its 8 raw bytes, lowest byte first, so {1.5, 2.5} gives 16
// bytes. The entry count is then written into the declaration's image at SIF_DECL_TABLE_COUNT, so
// that image must already reach that offset. memcpy reads the bits without breaking aliasing
// rules.
SifDeclaration with_table(SifDeclaration d, std::vector<double> values) {
    d.table.assign(values.size() * 8, 0);
    for (size_t i = 0; i < values.size(); ++i) {
        uint64_t bits;
        std::memcpy(&bits, &values[i], sizeof bits);
        for (int b = 0; b < 8; ++b) d.table[i * 8 + static_cast<size_t>(b)] = static_cast<uint8_t>(bits >> (8 * b));
    }
    le_put16(d.image.data() + SIF_DECL_TABLE_COUNT, static_cast<uint16_t>(values.size()));
    return d;
}

// A group declaration made by hand: an image of SIF_GROUP_IMAGE_SIZE zero bytes holding the group
// kind and a 16-bit little-endian member count, plus the member names in the order given. In the
// compound test below, BUS := 1 sets D0 to 1 and D1 to 0, so the first member is the lowest bit.
SifDeclaration group(const std::string& name, std::vector<std::string> members) {
    SifDeclaration d;
    d.kind = SIF_DECL_GROUP;
    d.image.assign(SIF_GROUP_IMAGE_SIZE, 0);
    d.image[SIF_DECL_KIND] = SIF_DECL_GROUP;
    le_put16(d.image.data() + SIF_DECL_GROUP_COUNT, static_cast<uint16_t>(members.size()));
    d.name = name;
    for (const std::string& m : members) d.members.push_back(m);
    return d;
}

// ---- Expressions ------------------------------------------------------------------------------

class Expressions : public StimuliBench {
protected:
    // Each declaration is made with stim_new_decl against scope_ and pushed before the next one is
    // made, so the group BUS comes after D0 to D2. An ASSERT failure here only leaves SetUp early,
    // and the test body still runs. The levels set afterwards give S1 = 1, SX = X and BUS bits 1,
    // 0, 1.
    void SetUp() override {
        StimuliBench::SetUp();
        make_network({"A"});
        std::vector<SifDeclaration> decls = {
            signal("S1", 1, 1), signal("SX", 1, 2), variable(SIF_DECL_INTEGER, "N", "4"),
            with_table(variable(SIF_DECL_REAL, "R", "2.5"), {1.5, 2.5}), variable(SIF_DECL_BOOLEAN, "F", "FALSE"),
            variable(SIF_DECL_TEXT, "TX", "hello"), signal("D0", 1, 3), signal("D1", 1, 4), signal("D2", 1, 5),
            group("BUS", {"D0", "D1", "D2"}),
        };
        scope_ = mem_new<StimScope>();
        for (const SifDeclaration& sd : decls) {
            std::string why;
            StimDecl* d = stim_new_decl(sd, scope_, &why);
            ASSERT_NE(d, nullptr) << why;
            scope_->decls.push_back(d);
        }
        set("S1", "1");
        set("SX", "X");
        set("D0", "1");
        set("D1", "0");
        set("D2", "1");
    }
    // The scope is freed before the bench's TearDown, because the bench owns the run that the
    // scope's signals came from.
    void TearDown() override {
        stim_free_scope(scope_);
        StimuliBench::TearDown();
    }
    // The name must be declared in scope_, because the looked-up declaration is used without a
    // null check; the value is stored as text.
    void set(const std::string& name, const std::string& value) { stim_lookup(scope_, name, true)->value = value; }
    StimValue eval(const std::string& text) {
        StimValue v;
        std::string error;
        EXPECT_TRUE(stim_evaluate(text, scope_, 1, &v, &error)) << stim_print_text(text) << ": " << error;
        return v;
    }
    std::string error_of(const std::string& text) {
        StimValue v;
        std::string error;
        EXPECT_FALSE(stim_evaluate(text, scope_, 4, &v, &error)) << stim_print_text(text);
        return error;
    }
    StimScope* scope_ = nullptr;
};

// Operators of equal rank go left to right (10-4-3 = 3, 12/4/3 = 1). A pair (mean, deviation)
// carries a deviation: a sum of two pairs adds the deviations in quadrature, so sqrt(9+16) = 5;
// adding or subtracting a plain number leaves the deviation as it is; multiplying or dividing by a
// number scales it (3*2 = 6, 3/2 = 1.5). N*R uses R's value 2.5, while R[0] reads the table's
// first entry, 1.5.
TEST_F(Expressions, NumbersPairsAndArithmetic) {
    struct Case {
        std::string text;
        double value;
        double deviation;   // negative: none
    } cases[] = {
        {"1" + T(SIF_TOK_PLUS) + "2" + T(SIF_TOK_TIMES) + "3", 7, -1},
        {T(SIF_TOK_OPEN) + "1" + T(SIF_TOK_PLUS) + "2" + T(SIF_TOK_CLOSE) + T(SIF_TOK_TIMES) + "3", 9, -1},
        {"10" + T(SIF_TOK_MINUS) + "4" + T(SIF_TOK_MINUS) + "3", 3, -1},
        {"12" + T(SIF_TOK_DIVIDE) + "4" + T(SIF_TOK_DIVIDE) + "3", 1, -1},
        {T(SIF_TOK_MINUS) + "3" + T(SIF_TOK_PLUS) + "-2.5", -5.5, -1},
        {"  7.25 ", 7.25, -1},
        {pair("10", "3"), 10, 3},
        {pair("10", "3") + T(SIF_TOK_PLUS) + pair("5", "4"), 15, 5},   // sqrt(9 + 16)
        {pair("10", "3") + T(SIF_TOK_MINUS) + "4", 6, 3},
        {pair("10", "3") + T(SIF_TOK_TIMES) + "2", 20, 6},
        {"2" + T(SIF_TOK_TIMES) + pair("10", "3"), 20, 6},
        {pair("10", "3") + T(SIF_TOK_DIVIDE) + "2", 5, 1.5},
        {"N" + T(SIF_TOK_TIMES) + "R", 10, -1},
        {"R" + T(SIF_TOK_LEFT_BRACKET) + "0" + T(SIF_TOK_RIGHT_BRACKET), 1.5, -1},
        {"S1" + T(SIF_TOK_PLUS) + "1", 2, -1},
        {"BUS", 5, -1},   // D0 = 1, D1 = 0, D2 = 1
    };
    // A negative deviation in a case means the result must have none, and the evaluator shows this
    // as a negative deviation.
    for (const auto& c : cases) {
        StimValue v = eval(c.text);
        EXPECT_EQ(v.kind, STIM_VALUE_NUMBER) << stim_print_text(c.text);
        EXPECT_DOUBLE_EQ(v.number, c.value) << stim_print_text(c.text);
        if (c.deviation < 0) {
            EXPECT_LT(v.deviation, 0.0) << stim_print_text(c.text);
        } else {
            EXPECT_DOUBLE_EQ(v.deviation, c.deviation) << stim_print_text(c.text);
        }
    }
}

// A signal at X is not a number, so it only equals the quoted text "X". A bus with any member that
// has no number value, here D1 at Z, evaluates to the text "X".
TEST_F(Expressions, ConditionsTextsAndTime) {
    struct Case {
        std::string text;
        bool value;
    } cases[] = {
        {"2" + T(SIF_TOK_LESS) + "3", true},
        {"2" + T(SIF_TOK_GREATER_EQUAL) + "3", false},
        {"N" + T(SIF_TOK_EQUAL) + "4", true},
        {"N" + T(SIF_TOK_NOT_EQUAL) + "4", false},
        {"S1" + T(SIF_TOK_EQUAL) + "1", true},
        {"SX" + T(SIF_TOK_EQUAL) + "1", false},   // X is no number
        {"SX" + T(SIF_TOK_EQUAL) + T(SIF_TOK_QUOTE) + "X" + T(SIF_TOK_QUOTE), true},
        {"TX" + T(SIF_TOK_EQUAL) + T(SIF_TOK_APOSTROPHE) + "hello" + T(SIF_TOK_APOSTROPHE), true},
        {T(SIF_TOK_TRUE) + T(SIF_TOK_AND) + T(SIF_TOK_NOT) + "F", true},
        {"F" + T(SIF_TOK_OR) + "1" + T(SIF_TOK_GREATER) + "2", false},
        {T(SIF_TOK_TRUE) + T(SIF_TOK_XOR) + T(SIF_TOK_TRUE), false},
        {T(SIF_TOK_NOT) + T(SIF_TOK_NOT) + T(SIF_TOK_TRUE), true},
    };
    for (const auto& c : cases) {
        StimValue v = eval(c.text);
        EXPECT_EQ(v.kind, STIM_VALUE_BOOLEAN) << stim_print_text(c.text);
        EXPECT_EQ(v.boolean, c.value) << stim_print_text(c.text);
    }
    set("D1", "Z");
    StimValue bus = eval("BUS");
    EXPECT_EQ(bus.kind, STIM_VALUE_TEXT);
    EXPECT_EQ(bus.text, "X");
    // NOW counts from the run's start time: a start at 40 and a run to 65 give 25.
    sim_run().start_time = 40.0;
    simtest::run_until(65.0);
    EXPECT_DOUBLE_EQ(eval(T(SIF_TOK_NOW)).number, 25.0);
    EXPECT_EQ(stim_value_text(eval(T(SIF_TOK_TRUE))), "TRUE");
    // Numbers print with as many digits as a double needs to read back exactly, so 0.1+0.2 shows
    // its rounding error, while 4/8 prints as 0.5.
    EXPECT_EQ(stim_value_text(eval("0.1" + T(SIF_TOK_PLUS) + "0.2")), "0.30000000000000004");
    EXPECT_EQ(stim_value_text(eval("N" + T(SIF_TOK_DIVIDE) + "8")), "0.5");
}

// R has a two-entry table, so index 2 is out of bounds and 0.5 is not a whole index. Both a
// division by zero and a number added to TRUE fall to the generic message, which repeats the
// expression with its tokens printed as words.
TEST_F(Expressions, ErrorsGiveTheirMessages) {
    const std::string index = T(SIF_TOK_LEFT_BRACKET);
    const std::string close = T(SIF_TOK_RIGHT_BRACKET);
    EXPECT_EQ(error_of("R" + index + "2" + close), "Array index out of bounds\n");
    EXPECT_EQ(error_of("R" + index + "0.5" + close), "\nIllegal index: 0.5\n");
    EXPECT_EQ(error_of("R" + index + "1"), "\nMissing ']' (right square bracket)\n");
    EXPECT_EQ(error_of("1" + T(SIF_TOK_DIVIDE) + "0"), "\n?Error in expression at line: 4\n1/0\n");
    EXPECT_EQ(error_of("1" + T(SIF_TOK_PLUS) + T(SIF_TOK_TRUE)), "\n?Error in expression at line: 4\n1+ TRUE\n");
    EXPECT_EQ(error_of("1 2"), "\n?Error in expression at line: 4\n1 2\n");
    EXPECT_EQ(error_of(T(SIF_TOK_OPEN) + "1"), "\n?Error in expression at line: 4\n(1\n");
    EXPECT_EQ(error_of("NOPE"), "\n?Error in expression at line: 4\nNOPE\n");
    // 65 nines plus "/0" is longer than the echo allows: only the first 60 characters are printed,
    // followed by " ...etc".
    std::string long_text(65, '9');
    EXPECT_EQ(error_of(long_text + T(SIF_TOK_DIVIDE) + "0"),
              "\n?Error in expression at line: 4\n" + std::string(60, '9') + " ...etc\n");
    // Nesting beyond what the parser takes is an error, not a crash.
    std::string deep;
    // 5000 opening brackets with no closing ones test the depth limit: the parser must give the
    // generic error rather than overflow.
    for (int i = 0; i < 5000; ++i) deep += T(SIF_TOK_OPEN);
    EXPECT_NE(error_of(deep + "1").find("?Error in expression"), std::string::npos);
    std::string reason;
    // The third argument decides whether a comma-separated list is allowed. With false, "1,2" is
    // refused and reason names the cause.
    EXPECT_TRUE(stim_check_expression("1" + T(SIF_TOK_COMMA) + "2", scope_, true, &reason));
    EXPECT_FALSE(stim_check_expression("1" + T(SIF_TOK_COMMA) + "2", scope_, false, &reason));
    EXPECT_EQ(reason, "more than one expression");
}

// A delay built from 1.5 prints as a pair with mean 0 and a deviation shown to six decimals. AND
// is printed with a space on each side, NOT with one after it, and <= with none. The high bytes
// 0xC5 and 0xD2 come out unchanged.
TEST(StimuliText, TokensPrintAsTheirWords) {
    EXPECT_EQ(stim_print_text(sif_delay_expression(1.5)), "(0,1.500000)");
    EXPECT_EQ(stim_print_text("A" + T(SIF_TOK_AND) + "B"), "A AND B");
    EXPECT_EQ(stim_print_text(T(SIF_TOK_NOT) + "A" + T(SIF_TOK_LESS_EQUAL) + "3"), "NOT A<=3");
    EXPECT_EQ(stim_print_text(std::string("x") + static_cast<char>(0xC5) + static_cast<char>(0xD2)),
              std::string("x") + static_cast<char>(0xC5) + static_cast<char>(0xD2));
}

// ---- Statements ---------------------------------------------------------------------------------

SifStatement call(const std::string& name, std::vector<std::string> args, bool activate, int line) {
    // A CALL node holds the procedure name and an empty text, and the arguments go into values.
    // The form byte is 1 for ACTIVATE, which runs the procedure in a process of its own, and 0 for
    // a call that runs in place.
    SifStatement s = node(SIF_NODE_CALL, line, {name, SifText()});
    for (const std::string& a : args) s.values.push_back(a);
    s.image[SIF_CALL_FORM] = activate ? 1 : 0;
    return s;
}

// IF, FOR over a bus, a call with an argument and RETURN, PRINT, an array element, LET,
// CHECK, ACTIVATE, and an assignment that stops the process. Started at 100, the end of
// settling; the list is worked out by hand.
TEST_F(StimuliBench, CompoundStatementsRunAsWorkedByHand) {
    // Trace from the start at 100. FLAG is TRUE, so B is 1 at 100. FOR N = 1..3 puts N on BUS
    // every 10: D0 1 and D1 0 at 100, D0 0 and D1 1 at 110, D0 1 at 120 while D1 stays 1. PULSE 5
    // runs in place: A 1 at 130, waits W = 5, A 0 at 135, and RETURN skips its last assignment.
    // PRINT gives "hello 3 35" because NOW counts from 100. C is 1 at 135, and the CHECK passes.
    // The activated PULSE 2 sets A 1 at 135 and 0 at 137. The main process waits to 145, sets B 0
    // and stops, so C := 0 never runs.
    make_network({"A", "B", "C", "D0", "D1"});
    sim_run().start_time = 100.0;
    std::vector<SifDeclaration> decls = {
        signal("A", 1, 1), signal("B", 1, 2), signal("C", 1, 3), signal("D0", 1, 4), signal("D1", 1, 5),
        group("BUS", {"D0", "D1"}), variable(SIF_DECL_INTEGER, "N", "0"),
        with_table(variable(SIF_DECL_REAL, "R", "0"), {0, 0, 0}), variable(SIF_DECL_BOOLEAN, "FLAG", "TRUE"),
        variable(SIF_DECL_TEXT, "TX", "hello"),
    };
    // An END node whose head code is changed to RETURN, so it leaves PULSE instead of ending the
    // run.
    SifStatement ret = node(SIF_NODE_END, 25, {});
    le_put16(ret.image.data() + SIF_HEAD_CODE, SIF_CODE_RETURN);
    SifStatement pulse = procedure("PULSE",
                                   {assign("A", "1", pair("0", "1"), 21), wait_for("W", 22),
                                    assign("A", "0", SifText(), 23), ret, assign("A", "1", SifText(), 26)},
                                   20, {variable(SIF_DECL_INTEGER, "W", "0")});
    // An assignment that also stops its process: B := 0 with no delay. The run itself stays
    // RUNNING afterwards.
    SifStatement stop = node(SIF_NODE_ASSIGN_STOP, 12, {std::string("0"), SifText(), std::string("B"), SifText()});
    std::vector<SifStatement> body = {
        node(SIF_NODE_IF, 2, {std::string("FLAG")},
             {{assign("B", "1", SifText(), 3)}, {assign("B", "0", SifText(), 4)}}),
        node(SIF_NODE_FOR, 5, {std::string("1"), std::string("1"), std::string("3"), std::string("N")},
             {{node(SIF_NODE_BUS, 6, {std::string("N"), std::string("BUS"), SifText()}), wait_for("10", 7)}}),
        call("PULSE", {"5"}, false, 8),
        node(SIF_NODE_PRINT, 9, {"TX" + T(SIF_TOK_COMMA) + "N" + T(SIF_TOK_COMMA) + T(SIF_TOK_NOW)}),
        node(SIF_NODE_ARRAY_ASSIGN, 10, {std::string("2.5"), std::string("1"), std::string("R"), SifText()}),
        node(SIF_NODE_PRINT, 10, {"R" + T(SIF_TOK_LEFT_BRACKET) + "1" + T(SIF_TOK_RIGHT_BRACKET)}),
        node(SIF_NODE_LET, 11, {std::string("C"), std::string("1")}),
        node(SIF_NODE_CHECK, 11, {std::string("A"), std::string("B"), std::string("1")}),
        call("PULSE", {"2"}, true, 11),
        wait_for("10", 11),
        stop,
        assign("C", "0", SifText(), 13),
    };
    write_bytes("t.sif", program(decls, {pulse, procedure("STIMULI", body)}));
    ASSERT_EQ(stim_load_program("t.sif"), 1) << console();
    start_and_run(make_stimuli(0, 5), 100.0, 1000.0);
    expect_seen({
        {100, "B", 1, 1, 1},  {100, "D0", 1, 1, 1}, {100, "D1", 0, 1, 1}, {110, "D0", 0, 1, 1},
        {110, "D1", 1, 1, 1}, {120, "D0", 1, 1, 1}, {130, "A", 1, 1, 1},  {135, "A", 0, 1, 1},
        {135, "C", 1, 1, 1},  {135, "A", 1, 1, 1}, {137, "A", 0, 1, 1},  {145, "B", 0, 1, 1},
    });
    EXPECT_EQ(console(), "hello 3 35\n2.5\n");
    EXPECT_EQ(sim_run().stimuli_status, SIM_STIMULI_RUNNING);
    // The procedure called twice kept its statements; the started body is gone.
    EXPECT_EQ(ring_count(stim_find_procedure("PULSE")->lists[0]), 5);
}

// A watcher started with ACTIVATE answers every rise of an input; WHILE counts; WHEN waits
// for a level that is there already.
TEST_F(StimuliBench, ConditionalStatementsFollowTheWatchedInput) {
    // WATCH runs in its own process from 0 and answers each rise of CLK (at 5 and 25) with a pulse
    // on A lasting 1. WHILE raises N at 0, 10 and 20 and leaves the loop at 30 with N = 3. WHEN
    // finds CLK already at 1 since 25, so B rises at 30 without waiting. CLK is declared with pin
    // -1, which makes it a watched input, and it is recorder element 3 because there are no ICs
    // before it.
    make_network({"A", "B", "CLK"});
    std::string high = "CLK" + T(SIF_TOK_EQUAL) + "1";
    SifStatement watch = procedure(
        "WATCH",
        {node(SIF_NODE_WHEN_EVER, 31, {high},
              {{assign("A", "1", SifText(), 32), wait_for("1", 33), assign("A", "0", SifText(), 34)}})},
        30);
    std::vector<SifStatement> body = {
        call("WATCH", {}, true, 2),
        node(SIF_NODE_WHILE, 3, {"N" + T(SIF_TOK_LESS) + "3"},
             {{node(SIF_NODE_LET, 4, {std::string("N"), "N" + T(SIF_TOK_PLUS) + "1"}), wait_for("10", 5)}}),
        node(SIF_NODE_WHEN, 6, {high}, {{assign("B", "1", SifText(), 7)}}),
    };
    write_bytes("t.sif", program({signal("A", 1, 1), signal("B", 1, 2), signal("CLK", 1, -1),
                                  variable(SIF_DECL_INTEGER, "N", "0")},
                                 {watch, procedure("STIMULI", body)}));
    ASSERT_EQ(stim_load_program("t.sif"), 1) << console();
    // One input for CLK and two outputs for A and B.
    Element* stimuli = make_stimuli(1, 2);
    Element* clk = sim_element(3);
    simtest::drive(clk, 1, 1, 5.0, 0.0);
    simtest::drive(clk, 1, 0, 15.0, 0.0);
    simtest::drive(clk, 1, 1, 25.0, 0.0);
    start_and_run(stimuli, 0.0, 100.0);
    expect_seen({{5, "A", 1, 1, 1}, {6, "A", 0, 1, 1}, {25, "A", 1, 1, 1}, {26, "A", 0, 1, 1}, {30, "B", 1, 1, 1}});
    // N is read back from the first block's scope, where the program declared it.
    EXPECT_EQ(stim_lookup(stim_blocks()[0]->scope, "N", true)->value, "3");
}

// The started body run by a second process (ACTIVATE STIMULI from inside it): a statement
// released after it has run stays until the last process at it has left it. Worked by hand:
// the first process activates the second and waits at 0 to 10; the second starts at that
// wait (the ACTIVATE is gone) and waits 0 to 10 too; at 10 the first sets A and waits to
// 15, the second finds the assignment gone and waits to 15 beside it; at 15 the first
// clears A and both end.
TEST_F(StimuliBench, ABodyRunByTwoProcessesKeepsAStatementUntilBothHaveLeftIt) {
    // Once both processes have left every statement, the body is empty (ring count 0), and nothing
    // was printed.
    make_network({"A"});
    std::vector<SifStatement> body = {
        call("STIMULI", {}, true, 2), wait_for("10", 3), assign("A", "1", SifText(), 4), wait_for("5", 5),
        assign("A", "0", SifText(), 6),
    };
    write_bytes("t.sif", program({signal("A", 1, 1)}, {procedure("STIMULI", body)}));
    ASSERT_EQ(stim_load_program("t.sif"), 1) << console();
    start_and_run(make_stimuli(0, 1), 0.0, 100.0);
    expect_seen({{10, "A", 1, 1, 1}, {15, "A", 0, 1, 1}});
    EXPECT_EQ(console(), "");
    EXPECT_EQ(sim_run().stimuli_status, SIM_STIMULI_RUNNING);
    EXPECT_EQ(ring_count(stim_find_procedure("STIMULI")->lists[0]), 0);
}

// A statement of the started body that holds a procedure is not released: the procedure,
// started by ACTIVATE inside the block, runs on after the block has ended, and is called
// again later. Worked by hand: Q runs in its own process from 0 (A 1 at 5, 0 at 10); the
// block ends at 1; the call at 21 runs Q in place (A 1 at 26, 0 at 31).
TEST_F(StimuliBench, AStatementHoldingAProcedureStaysAfterItHasRun) {
    // The block keeps its one statement because it holds Q, and Q keeps all four of its
    // statements, because its own process and the later in-place call both run them.
    make_network({"A"});
    SifStatement q = procedure("Q",
                               {wait_for("5", 11), assign("A", "1", SifText(), 12), wait_for("5", 13),
                                assign("A", "0", SifText(), 14)},
                               10);
    std::vector<SifStatement> body = {
        node(SIF_NODE_BLOCK, 2, {}, {{q, call("Q", {}, true, 3), wait_for("1", 4)}}),
        wait_for("20", 5),
        call("Q", {}, false, 6),
    };
    write_bytes("t.sif", program({signal("A", 1, 1)}, {procedure("STIMULI", body)}));
    ASSERT_EQ(stim_load_program("t.sif"), 1) << console();
    start_and_run(make_stimuli(0, 1), 0.0, 100.0);
    expect_seen({{5, "A", 1, 1, 1}, {10, "A", 0, 1, 1}, {26, "A", 1, 1, 1}, {31, "A", 0, 1, 1}});
    EXPECT_EQ(console(), "");
    EXPECT_EQ(ring_count(stim_find_procedure("STIMULI")->lists[0]), 1);   // the block
    EXPECT_EQ(ring_count(stim_find_procedure("Q")->lists[0]), 4);
}

// The ICs U1 and U2 are elements 1 and 2. SET U2,3,2*2 evaluates its arguments and records "U2 3
// 4". SET U9 finds no IC, so it prints its error and fails the run, and no further set is
// recorded.
TEST_F(StimuliBench, SetCallsTheStimuliOperationOfTheICNamed) {
    make_network({"A"}, {"U1", "U2"});
    std::vector<SifStatement> body = {
        node(SIF_NODE_SET, 2, {std::string("U2"), std::string("3"), "2" + T(SIF_TOK_TIMES) + "2"}),
        node(SIF_NODE_SET, 3, {std::string("U9"), std::string("1"), std::string("1")}),
    };
    write_bytes("t.sif", program({signal("A", 1, 1)}, {procedure("STIMULI", body)}));
    ASSERT_EQ(stim_load_program("t.sif"), 1) << console();
    start_and_run(make_stimuli(0, 1), 0.0, 10.0);
    EXPECT_EQ(sets(), std::vector<std::string>{"U2 3 4"});
    EXPECT_EQ(console(), "\nError at line: 3\nSET U9,1,1\nStimuli error. Cannot find ic = U9\n");
    EXPECT_EQ(sim_run().stimuli_status, SIM_STIMULI_FAILED);
}

TEST_F(StimuliBench, MoreRunTimeErrorsOfStatements) {
    struct Case {
        const char* what;
        std::vector<SifStatement> body;
        const char* console;
    } cases[] = {
        {"two changes too close",
         {assign("A", "1", SifText(), 2), assign("B", "1", pair("0.5", "1"), 3),
          node(SIF_NODE_CHECK, 4, {std::string("A"), std::string("B"), std::string("1")})},
         "\nError at line: 4\nCHECK A,B,1\nToo short time between A and B\n"},
        {"a bus value too wide",
         {node(SIF_NODE_BUS, 2, {std::string("4"), std::string("BUS"), SifText()})},
         "\nError at line: 2\nBUS := 4\nIllegal bus value: 4\n"},
        {"a bit number out of the bus",
         {node(SIF_NODE_BUS_BIT, 2, {std::string("1"), std::string("BUS"), std::string("2"), SifText()})},
         "\nError at line: 2\nBUS[2] := 1\nIllegal value for bit number in bus \n\nIs 2, but should be between 0 and 1\n"},
        {"a bit number that is not whole",
         {node(SIF_NODE_BUS_BIT, 2, {std::string("1"), std::string("BUS"), std::string("0.5"), SifText()})},
         "\nError at line: 2\nBUS[0.5] := 1\nIllegal bus index: 0.5 for bus: BUS\n"},
        {"a FOR loop of step 0",
         {node(SIF_NODE_FOR, 2, {std::string("1"), std::string("0"), std::string("3"), std::string("N")}, {{}})},
         "\nError at line: 2\nFOR N := 1 STEP 0 UNTIL 3 DO => illegal result in FOR-loop\n"},
        {"a SET value that is not whole",
         {node(SIF_NODE_SET, 2, {std::string("U1"), std::string("1.5"), std::string("1")})},
         "\nError at line: 2\nSET U1,1.5,1 => illegal result in SET-statement\n"},
        {"a PRINT of a wrong expression",
         {node(SIF_NODE_PRINT, 2, {"1" + T(SIF_TOK_DIVIDE) + "0"})},
         "\nError at line: 2\nPRINT 1/0\nError in PRINT-statement:\n\n?Error in expression at line: 2\n1/0\n"},
        {"a LET that gives a signal no level",
         {node(SIF_NODE_LET, 2, {std::string("A"), std::string("7")})},
         "\nError at line: 2\nA := 7\n?Result of expression: 7\nout of bounds for variable: A"
         "\n?Value out of range, must be one of the following:\n0\n1\nX\nZ\nL\nH\n"},
        {"a procedure that calls itself without end",
         {procedure("LOOPER", {call("LOOPER", {}, false, 31)}, 30), call("LOOPER", {}, false, 2)},
         "\nError at line: 31\nLOOPER\nProcedure calls nested too deeply\n"},
        {"an IF whose condition is a number",
         {node(SIF_NODE_IF, 2, {std::string("1")}, {{}, {}})},
         "\nError at line: 2\nIF 1 THEN not a boolean expression.\n"},
    };
    // The network and the console are made fresh for each case, so each console check sees only
    // that case's text.
    for (const auto& c : cases) {
        make_network({"A", "B", "D0", "D1"}, {"U1"});
        console().clear();
        write_bytes("t.sif", program({signal("A", 1, 1), signal("B", 1, 2), signal("D0", 1, 3), signal("D1", 1, 4),
                                      group("BUS", {"D0", "D1"}), variable(SIF_DECL_INTEGER, "N", "0")},
                                     {procedure("STIMULI", c.body)}));
        ASSERT_EQ(stim_load_program("t.sif"), 1) << c.what << console();
        start_and_run(make_stimuli(0, 4), 0.0, 100.0);
        EXPECT_EQ(console(), c.console) << c.what;
        EXPECT_EQ(sim_run().stimuli_status, SIM_STIMULI_FAILED) << c.what;
    }
}

}  // namespace
