/*
 * Runs the stimuli element end to end. Programs are built from statement records, or compiled from
 * the editor's per-signal lists, written as .sif files, loaded with stim_load_program and started
 * at a chosen time; the transitions are then compared with hand-worked lists. Other tests check
 * that broken files are refused at load with a reason, that run-time errors and END close the run
 * with their status, note and exit code, and that a stimuli element which cannot be connected ends
 * the process. body_size shows statements being released as they run and streamed bodies being
 * read in a wait at a time.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "stimuli_fixture.h"

namespace {

using namespace stimtest;

constexpr double kEps = 1e-9;

// Gives -1 when the procedure is not loaded; otherwise the number of statements still in its first
// list.
int body_size(const char* name = "STIMULI") {
    StimStatement* p = stim_find_procedure(name);
    return p ? ring_count(p->lists[0]) : -1;
}

// ---- Hand-worked programs ------------------------------------------------------------------

// Assignments with deviations (given, negative, none), an assignment to the level already
// there, a pending transition cancelled by a shorter delay, waits, and a loop. Started at
// 100; the list is worked out by hand from the assignment and wait rules.
TEST_F(StimuliBench, AssignmentsWaitsAndALoopGiveTheHandWorkedTransitions) {
    // Trace from 100: A 0 and B 1 at 100. The wait ends at 110, and A := 1 AFTER 30 is pending for
    // 140. The pair wait (5,2) waits its mean and ends at 115. A := 0 AFTER 10 would fall at 125,
    // which removes the pending 140, and since A is already 0 nothing is seen. After the wait to
    // 120, A is 1. Each loop round gives B 0 at +2 and B 1 at +6 and lasts 8, so 122 to 142; the
    // loop ends at 144, where A goes to X.
    std::vector<SifStatement> body = {
        assign("A", "0", pair("0", "1.5"), 2),
        assign("B", "1", pair("0", "-1"), 3),         // negative: B's default 2.0
        wait_for("10", 4),
        assign("A", "1", pair("30", "0.5"), 5),       // pending at 140
        assign("B", "1", pair("0", "3"), 6),          // B is 1 already: nothing
        wait_for(pair("5", "2"), 7),                  // the mean of a pair is the wait
        assign("A", "0", pair("10", "1"), 8),         // cancels the 1 at 140; A is 0: nothing
        wait_for("5", 9),
        assign("A", "1", "0", 10),                    // no deviation given: A's default 1.5
        loop("3",
             {assign("B", "0", pair("2", "1"), 12), wait_for("4", 13), assign("B", "1", pair("2", "1"), 14),
              wait_for("4", 15)},
             11),
        assign("A", "X", pair("0", "0.25"), 16),
    };
    make_network({"A", "B"});
    write_bytes("t.sif", program({signal("A", 1.5f, 1), signal("B", 2.0f, 2)}, {procedure("STIMULI", body)}));
    ASSERT_EQ(stim_load_program("t.sif"), 1) << console();
    Element* stimuli = make_stimuli(0, 2);
    start_and_run(stimuli, 100.0, 1000.0);
    expect_seen({
        {100, "A", 0, 1.5, 1.5},  {100, "B", 1, 2.0, 2.0},  {120, "A", 1, 1.5, 1.5}, {122, "B", 0, 1, 1},
        {126, "B", 1, 1, 1},      {130, "B", 0, 1, 1},      {134, "B", 1, 1, 1},     {138, "B", 0, 1, 1},
        {142, "B", 1, 1, 1},      {144, "A", LEVEL_X, 0.25, 0.25},
    });
    EXPECT_EQ(sim_run().stimuli_status, SIM_STIMULI_RUNNING);
    EXPECT_EQ(end_calls(), 0);
    EXPECT_EQ(console(), "");
    EXPECT_EQ(body_size(), 0);   // every statement of the body was released after it ran
}

// Each signal has a default deviation and a list of (level, time, deviation). Per kEditorSeen, B's
// entries 2 and 3 appear as LEVEL_X and LEVEL_Z.
const std::vector<SifSignal> kEditorSignals = {
    {"A", 1.0f, {{0, 0.0f, 1.0f}, {1, 10.0f, 2.0f}, {0, 35.0f, 0.5f}}},
    {"B", 0.25f, {{1, 0.0f, 0.25f}, {0, 10.0f, 0.75f}, {2, 20.0f, 1.0f}, {3, 40.0f, 0.5f}}},
};

// The editor's times shifted by the start at 1000, each with the deviation its entry gave.
const std::vector<Seen> kEditorSeen = {
    {1000, "A", 0, 1.0, 1.0},      {1000, "B", 1, 0.25, 0.25}, {1010, "A", 1, 2.0, 2.0},
    {1010, "B", 0, 0.75, 0.75},    {1020, "B", LEVEL_X, 1.0, 1.0}, {1035, "A", 0, 0.5, 0.5},
    {1040, "B", LEVEL_Z, 0.5, 0.5},
};

// The compiled body is read a part at a time. At load it holds only the first part, up to its
// first wait. After the assignments run, only the wait is left. At 1012 the next part has been
// read up to its own wait, so the count is again 1, and stim_stream_pending reports that more is
// still to be read. After the last part the body is empty.
TEST_F(StimuliBench, TheEditorsProgramIsStreamedWaitByWait) {
    SifWriter w;
    ASSERT_TRUE(sif_compile_stimuli(&w, "demo.sif", kEditorSignals, 50.0f));
    make_network({"A", "B"});
    write_bytes("demo.sif", w.bytes);
    ASSERT_EQ(stim_load_program("demo.sif"), 1) << console();
    EXPECT_EQ(body_size(), 3);   // two assignments and the first wait
    Element* stimuli = make_stimuli(0, 2);
    start_and_run(stimuli, 1000.0, 1005.0);
    EXPECT_EQ(body_size(), 1);   // the assignments ran and went; the wait holds
    simtest::run_until(1012.0);
    EXPECT_EQ(body_size(), 1);   // the next part was read up to its wait
    StimStatement* wait = static_cast<StimStatement*>(ring_first(stim_find_procedure("STIMULI")->lists[0]));
    EXPECT_TRUE(stim_stream_pending(wait));
    simtest::run_until(2000.0);
    EXPECT_EQ(body_size(), 0);
    expect_seen(kEditorSeen);
    EXPECT_EQ(console(), "");
}

// The same stimuli written as a program that is read whole (line numbers, no streaming).
TEST_F(StimuliBench, TheSameStimuliReadWholeRunTheSameSequence) {
    // Waits of 10, 10, 15 and 5 reproduce the editor's times 0, 10, 20, 35 and 40. The delays from
    // sif_delay_expression carry the same deviations, so the sequence matches kEditorSeen, but all
    // 11 statements are present from load.
    std::vector<SifStatement> body = {
        assign("A", "0", sif_delay_expression(1.0), 2),   assign("B", "1", sif_delay_expression(0.25), 3),
        wait_for("10.000000", 4),                         assign("A", "1", sif_delay_expression(2.0), 5),
        assign("B", "0", sif_delay_expression(0.75), 6),  wait_for("10.000000", 7),
        assign("B", "X", sif_delay_expression(1.0), 8),   wait_for("15.000000", 9),
        assign("A", "0", sif_delay_expression(0.5), 10),  wait_for("5.000000", 11),
        assign("B", "Z", sif_delay_expression(0.5), 12),
    };
    make_network({"A", "B"});
    write_bytes("t.sif", program({signal("A", 1.0f, 1), signal("B", 0.25f, 2)}, {procedure("STIMULI", body)}));
    ASSERT_EQ(stim_load_program("t.sif"), 1) << console();
    EXPECT_EQ(body_size(), 11);   // read whole
    Element* stimuli = make_stimuli(0, 2);
    start_and_run(stimuli, 1000.0, 2000.0);
    expect_seen(kEditorSeen);
}

TEST_F(StimuliBench, AWatchedInputWakesAConditionAndItsVarianceIsAdded) {
    std::string condition = "CLK" + tok(SIF_TOK_EQUAL) + "1";
    make_network({"A", "CLK"});
    write_bytes("t.sif", program({signal("A", 1.5f, 1), signal("CLK", 0.0f, -1)},
                                 {procedure("STIMULI", {wait_until(condition, 2), assign("A", "1", SifText(), 3)})}));
    ASSERT_EQ(stim_load_program("t.sif"), 1) << console();
    Element* stimuli = make_stimuli(1, 1);
    Element* clk = sim_element(2);
    // The input pin -1 of the stimuli element is linked to CLK, which is recorder element 2.
    ASSERT_EQ(stimuli->peer_element[elem_pin_index(stimuli, -1)], clk);
    start_and_run(stimuli, 0.0, 10.0);
    EXPECT_TRUE(seen().empty());
    simtest::drive(clk, 1, 0, 20.0, 1.0);    // CLK 0 at 30: the condition stays false
    simtest::drive(clk, 1, 1, 50.0, 4.0);    // CLK 1 at 60, variance 4
    simtest::run_until(100.0);
    // A's deviation 1.5 squared plus the waking input's variance 4: 6.25.
    expect_seen({{60, "A", 1, 2.5, 1.5}});
}

// ---- Programs refused at load ----------------------------------------------------------------

struct BadProgram {
    // Describes what the file is, for the failure messages.
    const char* what;
    std::vector<uint8_t> bytes;
    // A part of the text that the console must contain after the refusal.
    const char* reason;
};

// The compile result is not checked here; the good-program test above shows that these signals
// compile.
std::vector<uint8_t> editor_program() {
    SifWriter w;
    sif_compile_stimuli(&w, "demo.sif", kEditorSignals, 50.0f);
    return w.bytes;
}

// A is output 1 and CLK is a watched input. The extra declarations come after them, so a second A
// is the duplicate.
std::vector<uint8_t> with_body(std::vector<SifStatement> body, std::vector<SifDeclaration> decls = {}) {
    std::vector<SifDeclaration> all = {signal("A", 1.0f, 1), signal("CLK", 1.0f, -1)};
    all.insert(all.end(), decls.begin(), decls.end());
    return program(all, {procedure("STIMULI", std::move(body))});
}

TEST_F(StimuliBench, BadProgramsAreRefusedBeforeTheRunWithTheirReason) {
    make_network({"A"});
    std::vector<BadProgram> cases;
    {
        std::vector<uint8_t> b = editor_program();
        b.resize(b.size() - 5);   // past the first wait: only the whole-file check sees it
        cases.push_back({"a file cut short in its streamed body", b, "the file ends early at byte"});
    }
    {
        std::vector<uint8_t> b = editor_program();
        b.push_back(0);
        cases.push_back({"a byte after the end", b, "data after the end of the program"});
    }
    {
        // The search walks back from a point close to the end until it finds the described
        // pattern, so the byte changed lies late in the streamed body, which only the whole-file
        // check at load reaches.
        std::vector<uint8_t> b = editor_program();
        // The last wait's kind (15) turned into 99, well behind the first wait.
        size_t at = b.size() - 4 - 19 - 2;
        for (; at > 0; --at) {
            if (b[at] == 15 && b[at + 1] == 0 && b[at + 2 + 12] == 15) break;
        }
        b[at] = 99;
        cases.push_back({"an unknown node kind late in the body", b, "an unknown node kind"});
    }
    cases.push_back({"an undeclared name", with_body({assign("C", "1", SifText())}), "a name that is not declared: C"});
    cases.push_back({"a value text that gives no level", with_body({assign("A", "Q", SifText())}),
                     "a value text that gives no level: Q"});
    cases.push_back({"an expression with an operand missing", with_body({wait_for("10" + tok(SIF_TOK_PLUS))}),
                     "an expression in error (an operand is missing)"});
    cases.push_back({"a name in an expression not declared", with_body({wait_for("T" + tok(SIF_TOK_PLUS) + "1")}),
                     "an expression in error (a name that is not declared: T)"});
    cases.push_back({"a call of a procedure not in the file",
                     with_body({node(SIF_NODE_CALL, 2, {std::string("NOPE"), SifText()})}),
                     "a call of a procedure that is not loaded: NOPE"});
    {
        SifStatement a = assign("A", "1", SifText());
        // Delay mode 1 in place of the 0 the loader accepts.
        a.image[SIF_ASSIGN_DELAY_MODE] = 1;
        cases.push_back({"a delay mode other than 0", with_body({a}), "an unknown delay mode"});
    }
    cases.push_back({"a name declared twice", with_body({}, {signal("A", 1.0f, 2)}), "a name declared twice: A"});
    {
        // A block with one empty list that declares a signal of its own.
        SifStatement block = node(SIF_NODE_BLOCK, 2, {}, {{}});
        block.declarations = {signal("S", 1.0f, 3)};
        cases.push_back({"a signal declared inside a statement", with_body({block}),
                         "a signal declared inside a statement: S"});
    }
    cases.push_back({"an assignment to a watched input", with_body({assign("CLK", "1", SifText())}),
                     "an assignment to a watched input: CLK"});
    cases.push_back({"a wait without its time", with_body({node(SIF_NODE_WAIT, 2, {SifText()})}),
                     "a statement without a text it needs"});
    cases.push_back({"limits out of order", with_body({}, {variable(SIF_DECL_INTEGER, "N", "1", 1, {"5", "0"})}),
                     "limits that are not two numbers in order: N"});
    cases.push_back({"an integer that is not whole", with_body({}, {variable(SIF_DECL_INTEGER, "N", "2.5")}),
                     "a value its kind refuses: N"});
    {
        // A group of one member, written with a single byte at the count offset, whose member D9
        // is never declared. The reason names the group.
        SifDeclaration group;
        group.kind = SIF_DECL_GROUP;
        group.image.assign(SIF_GROUP_IMAGE_SIZE, 0);
        group.image[SIF_DECL_KIND] = SIF_DECL_GROUP;
        group.image[SIF_DECL_GROUP_COUNT] = 1;
        group.name = "BUS";
        group.members = {SifText("D9")};
        cases.push_back({"a group of an undeclared item", with_body({}, {group}),
                         "a group member that is not declared: BUS"});
    }
    // Every refusal returns 0, begins the console with the can't-open message, names its reason
    // after it, sets the program error flag and leaves no blocks loaded.
    for (const BadProgram& c : cases) {
        console().clear();
        write_bytes("bad.sif", c.bytes);
        EXPECT_EQ(stim_load_program("bad.sif"), 0) << c.what;
        EXPECT_EQ(console().rfind("\nCan't open/read from file: bad.sif\n", 0), 0u) << c.what << ": " << console();
        EXPECT_NE(console().find(c.reason), std::string::npos) << c.what << ": " << console();
        EXPECT_TRUE(stim_program_error()) << c.what;
        EXPECT_TRUE(stim_blocks().empty()) << c.what;
    }
    console().clear();
    // A missing file gives only the can't-open message.
    EXPECT_EQ(stim_load_program("none.sif"), 0);
    EXPECT_EQ(console(), "\nCan't open/read from file: none.sif\n");
    // The good program still loads after all that.
    write_bytes("demo.sif", editor_program());
    // A good load after the refusals clears the error flag.
    EXPECT_EQ(stim_load_program("demo.sif"), 1);
    EXPECT_FALSE(stim_program_error());
}

// ---- Run-time errors -------------------------------------------------------------------------

struct RuntimeError {
    const char* what;
    SifStatement statement;
    int line;
    const char* console;
};

TEST_F(StimuliBench, ARunTimeErrorEndsTheRunWithItsMessageAndAFailureStatus) {
    SifStatement loop_statement = loop("2.5", {wait_for("1")}, 5);
    // N is limited to 0..5 by restriction 1. 1=2 can never change, because no input appears in it,
    // so waiting on it is refused. Each case's line is the one it reports.
    const RuntimeError cases[] = {
        {"a negative wait", wait_for("-5.000000", 7), 7,
         "\nError at line: 7\nWAIT -5.000000\nIllegal result of time expr: -5\n"},
        {"a value out of the variable's limits", assign("N", "7", SifText(), 3), 3,
         "\nError at line: 3\nN := 7\n?Result of expression: 7\nout of bounds for variable: N"
         "\n?Value out of range, must be between:\nlower limit: 0\nupper limit: 5\n"},
        {"a negative delay", assign("A", "1", pair("-3", "1"), 4), 4,
         "\nError at line: 4\nA := 1 AFTER (-3,1)\nIllegal result of time expr: -3\n"},
        {"a loop count that is not whole", loop_statement, 5,
         "\nError at line: 5\nLOOP 2.5\nIllegal loop count: 2.5\n"},
        {"a condition no input can change", wait_until("1" + tok(SIF_TOK_EQUAL) + "2", 6), 6,
         "\nError at line: 6\nWAIT 1=2\nMay not suspend stimuli execution\n"},
        {"a division by zero", wait_for("1" + tok(SIF_TOK_DIVIDE) + "0", 9), 9,
         "\nError at line: 9\nWAIT 1/0\n?Error in expression at line: 9\n1/0\n"},
        {"a condition that is not boolean", wait_until("5", 2), 2,
         "\nError at line: 2\nWAIT 5 not a boolean expression.\n"},
    };
    for (const RuntimeError& c : cases) {
        std::vector<SifDeclaration> decls = {signal("A", 1.0f, 1), signal("B", 1.0f, 2),
                                             variable(SIF_DECL_INTEGER, "N", "0", 1, {"0", "5"})};
        make_network({"A", "B"});
        write_bytes("t.sif", program(decls, {procedure("STIMULI", {assign("A", "1", SifText(), 1), c.statement,
                                                                    assign("B", "1", SifText(), 20)})}));
        ASSERT_EQ(stim_load_program("t.sif"), 1) << c.what << console();
        console().clear();
        seen().clear();
        end_calls() = 0;
        Element* stimuli = make_stimuli(0, 2);
        start_and_run(stimuli, 50.0, 500.0);
        EXPECT_EQ(console(), c.console) << c.what;
        EXPECT_EQ(sim_run().stimuli_status, SIM_STIMULI_FAILED) << c.what;
        EXPECT_EQ(sim_run().stimuli_error_line, c.line) << c.what;
        EXPECT_EQ(end_calls(), 1) << c.what;
        EXPECT_EQ(sim_end_exit_code(), SIM_EXIT_STIMULI_ERROR) << c.what;
        // A ran, B behind the error did not.
        ASSERT_EQ(seen().size(), 1u) << c.what;
        EXPECT_EQ(seen()[0].signal, "A");
    }
}

// The error falls at 60, and the note counts from the start time: 60 - 40 = 20.0.
TEST_F(StimuliBench, TheStatisticsNoteOfAStimuliErrorNamesItsLineAndTime) {
    // The run proper started at 40; the error comes at 50 + 10.
    make_network({"A"});
    write_bytes("t.sif", program({signal("A", 1.0f, 1)},
                                 {procedure("STIMULI", {wait_for("10", 2), wait_for("-1", 3)})}));
    ASSERT_EQ(stim_load_program("t.sif"), 1);
    sim_run().start_time = 40.0;
    EXPECT_EQ(sim_stimuli_note(), "");
    EXPECT_EQ(sim_end_exit_code(), 0);
    start_and_run(make_stimuli(0, 1), 50.0, 100.0);
    EXPECT_EQ(sim_stimuli_note(), "Stimuli error at line: 3 ----- simulation ended at time: 20.0\n");
    EXPECT_DOUBLE_EQ(sim_run().stimuli_error_time, 20.0);
}

// END stops the run before A := 0, with status ENDED, exit code 0, one end-hook call and no note.
TEST_F(StimuliBench, AnEndStatementEndsTheRunAsComplete) {
    make_network({"A"});
    write_bytes("t.sif", program({signal("A", 1.0f, 1)},
                                 {procedure("STIMULI", {assign("A", "1", SifText(), 2), node(SIF_NODE_END, 3, {}),
                                                        assign("A", "0", SifText(), 4)})}));
    ASSERT_EQ(stim_load_program("t.sif"), 1);
    start_and_run(make_stimuli(0, 1), 0.0, 100.0);
    EXPECT_EQ(sim_run().stimuli_status, SIM_STIMULI_ENDED);
    EXPECT_EQ(end_calls(), 1);
    EXPECT_EQ(sim_end_exit_code(), 0);
    EXPECT_EQ(sim_stimuli_note(), "");
    expect_seen({{0, "A", 1, 1.0, 1.0}});
}

// ---- Fatal ends --------------------------------------------------------------------------------

void stdout_to_stderr() { dup2(2, 1); }

// Each case must exit with code 1 and print the fatal text. The child sends stdout to stderr
// first, so that the message can be matched against stderr. The threadsafe style runs each death
// test in a fresh copy of the test program. The cases are: no STIMULI procedure; an output number
// above the count, used twice, or 0; and a signal that has no recorder in the network.
TEST_F(StimuliBench, FatalEndsOfTheStimuliElement) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string fatal = "\nExecution terminated due to call of error procedure\nMessage: ";
    struct Case {
        const char* what;
        std::vector<SifDeclaration> decls;
        std::vector<SifStatement> statements;
        int outputs;
        const char* message;
    } cases[] = {
        {"no procedure STIMULI", {signal("A", 1, 1)}, {procedure("OTHER", {})}, 1,
         "Cannot find stimuli procedure STIMULI"},
        {"an output number beyond the outputs", {signal("A", 1, 1), signal("B", 1, 3)},
         {procedure("STIMULI", {})}, 2, "TVK625  Can not connect stimuli to: B"},
        {"an output number used twice", {signal("A", 1, 1), signal("B", 1, 1)}, {procedure("STIMULI", {})}, 2,
         "TVK625  Can not connect stimuli to: B"},
        {"an output number 0", {signal("A", 1, 0)}, {procedure("STIMULI", {})}, 1,
         "TVK625  Can not connect stimuli to: A"},
        {"a signal the network does not have", {signal("A", 1, 1), signal("C", 1, 2)}, {procedure("STIMULI", {})},
         2, "TVK627  Stimuli signal(s) not found in network"},
    };
    for (const auto& c : cases) {
        make_network({"A", "B"});
        write_bytes("t.sif", program(c.decls, c.statements));
        ASSERT_EQ(stim_load_program("t.sif"), 1) << c.what;
        EXPECT_EXIT((stdout_to_stderr(), start_and_run(make_stimuli(0, c.outputs), 0.0, 10.0)),
                    ::testing::ExitedWithCode(1), ::testing::HasSubstr(fatal + c.message + "\n"))
            << c.what;
    }
    // A connection whose driver pin is taken already.
    make_network({"A", "B"});
    write_bytes("t.sif", program({signal("A", 1, 1)}, {procedure("STIMULI", {})}));
    ASSERT_EQ(stim_load_program("t.sif"), 1);
    // The pin the stimuli element would drive for A is taken before the element is made, so
    // make_stimuli itself must end the process.
    simtest::link(sim_element(2), 1, sim_element(1), -1);
    EXPECT_EXIT((stdout_to_stderr(), make_stimuli(0, 1)), ::testing::ExitedWithCode(1),
                ::testing::HasSubstr(fatal + "TVK625  Can not connect stimuli to: A\n"));
}

}  // namespace
