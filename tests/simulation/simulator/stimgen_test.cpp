#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "stimuli_fixture.h"

namespace {

using namespace stimtest;

const double kInitial = std::sqrt(0.001);   // the deviation of the outputs driven to 0 at start

std::string lines(std::initializer_list<const char*> list) {
    std::string text;
    for (const char* l : list) text += std::string(l) + "\n";
    return text;
}

// The .et of a STIMGEN element: start delay, time scale, an unused real, the deviations.
std::string stimgen_et(const char* counts_and_reals, const char* connections) {
    return std::string("1991-10-08,13:53:39\n%STIMULI DATA\nSTIMGEN GEN ") + counts_and_reals +
           "\n%STIMULI CONNECTIONS\n" + connections;
}

// Outputs, a time step, a scaled and an unscaled wait, a frame played twice with its own
// time scale, a jump over the frame's records and a range of outputs. Start delay 10, time
// scale 100, evaluated at 100: worked out by hand from the record commands.
TEST_F(StimuliBench, PlaybackOfADescriptionGivesTheHandWorkedTransitions) {
    make_network({"A", "B"});
    testutil::write_file("demo.et", stimgen_et("0 2 10 100 0 1.5 0.5", "0 2\n1 A x\n2 B x\n"));
    // The frame plays records 12 to 15 twice with time scale 10, so A toggles at 260, 270, 280 and
    // 290. Its closing ':' ends at 300, and the unscaled '+ 5' puts the Z range at 305. 'B 5' then
    // jumps past the frame's own records so they do not play again.
    testutil::write_file("demo.ed", lines({"STAMP 1991-10-08", "O1 1", "O0 2", ":", "O0 1", "T 0.5", "O1 2",
                                           "A 12 15 2 10", "+ 5", "O3 1-2", "B 5", "O1 1", ":", "O0 1", ":"}));
    Element* gen = stim_build("demo");
    EXPECT_EQ(gen, sim_element(3));
    EXPECT_STREQ(gen->instance_name, "GEN");
    EXPECT_STREQ(sim_run().stimuli_stamp, "1991-10-08,13:53:39");
    EXPECT_EQ(stimgen_stamp(), "STAMP 1991-10-08");
    start_and_run(gen, 100.0, 1000.0);
    // A and B appear first at 100 at level 0 with kInitial because the start drives every output.
    // 'O0 2' adds no entry because B is already low.
    expect_seen({
        {100, "A", 0, kInitial, SIM_CORRELATION_THRESHOLD},
        {100, "B", 0, kInitial, SIM_CORRELATION_THRESHOLD},
        {110, "A", 1, 1.5, 1.5},
        {210, "A", 0, 1.5, 1.5},
        {260, "B", 1, 0.5, 0.5},
        {260, "A", 1, 1.5, 1.5},
        {270, "A", 0, 1.5, 1.5},
        {280, "A", 1, 1.5, 1.5},
        {290, "A", 0, 1.5, 1.5},
        {305, "A", LEVEL_Z, 1.5, 1.5},
        {305, "B", LEVEL_Z, 0.5, 0.5},
    });
    EXPECT_EQ(console(), "");
}

// 'U' waits for the input; the waking input's variance is added until 'P' clears it; a false
// 'I' skips its record.
TEST_F(StimuliBench, PlaybackWaitsForAnInputAndCarriesItsVariance) {
    // B is recorder 1 and CLK is recorder 2, so sim_element(2) below is CLK and the .et pin -1 is
    // its input.
    make_network({"B", "CLK"});
    testutil::write_file("demo.et", stimgen_et("1 1 0 100 0 0.5", "1 1\n-1 CLK x\n1 B x\n"));
    testutil::write_file("demo.ed", lines({"STAMP", "U 1: 1:1;", "O1 1", "I 2: 0:1;", "O0 1", "T 1", "P", "O0 1"}));
    Element* gen = stim_build("demo");
    // CLK rises at 40 with 4.0 passed as its variance. B's deviation becomes sqrt(0.5² + 4.0) =
    // sqrt(4.25) until 'P' at 140 drops it back to 0.5.
    simtest::drive(sim_element(2), 1, 1, 40.0, 4.0);
    start_and_run(gen, 0.0, 1000.0);
    expect_seen({{40, "B", 1, std::sqrt(4.25), 0.5}, {140, "B", 0, 0.5, 0.5}});
}

// A true 'I' plays its record and keeps the step's ':' from waiting; 'E' of a false result
// ends the step (the playback skips to its ':', which does not wait either).
TEST_F(StimuliBench, ConditionResultsEndAStep) {
    make_network({"B", "CLK"});
    testutil::write_file("demo.et", stimgen_et("1 1 0 100 0 0.5", "1 1\n-1 CLK x\n1 B x\n"));
    testutil::write_file("demo.ed", lines({"STAMP", "I 3: 1:1;", "O1 1", ":", "E 3", "I 4: 0:1;", "O0 1", "E 4",
                                           "O0 1", ":", "T 2", "O0 1"}));
    Element* gen = stim_build("demo");
    // CLK is already high at 5, before the start at 10, so 'I 3' is true and 'O1 1' plays at 10.
    // The expected B low at 210 is 10 plus 'T 2' times the scale of 100.
    simtest::drive(sim_element(2), 1, 1, 5.0, 0.0);
    start_and_run(gen, 10.0, 1000.0);
    expect_seen({{10, "B", 1, 0.5, 0.5}, {210, "B", 0, 0.5, 0.5}});
}

// 'M' hands the rest of its frame to a new process that runs at once; the parent goes on
// behind the frame.
TEST_F(StimuliBench, AForkedProcessPlaysTheRestOfItsFrame) {
    make_network({"A", "B"});
    testutil::write_file("demo.et", stimgen_et("0 2 0 10 0 1 1", "0 2\n1 A x\n2 B x\n"));
    // The frame holds records 6 to 9. The forked child drives A high at 0 and low at 20, which is
    // 'T 2' times the element's scale of 10. The parent continues after record 2 and drives B high
    // at 50 after 'T 5'.
    testutil::write_file("demo.ed", lines({"STAMP", "A 6 9 1 0", "T 5", "O1 2", "B 5", "M", "O1 1", "T 2", "O0 1"}));
    Element* gen = stim_build("demo");
    start_and_run(gen, 0.0, 1000.0);
    expect_seen({{0, "A", 1, 1, 1}, {20, "A", 0, 1, 1}, {50, "B", 1, 1, 1}});
}

// 'W' leaves a watcher that plays the rest of its frame at every input change.
TEST_F(StimuliBench, AWatcherPlaysAtEveryInputChange) {
    make_network({"A", "CLK"});
    testutil::write_file("demo.et", stimgen_et("1 1 0 10 0 1", "1 1\n-1 CLK x\n1 A x\n"));
    testutil::write_file("demo.ed", lines({"STAMP", "W", "I 1: 1:1;", "O1 1", "I 2: 0:1;", "O0 1"}));
    Element* gen = stim_build("demo");
    // Each CLK change, high at 10 and low at 30, wakes the watcher, and one of its two conditions
    // then drives A to match.
    simtest::drive(sim_element(2), 1, 1, 10.0, 0.0);
    simtest::drive(sim_element(2), 1, 0, 30.0, 0.0);
    start_and_run(gen, 0.0, 1000.0);
    expect_seen({{10, "A", 1, 1, 1}, {30, "A", 0, 1, 1}});
}

TEST_F(StimuliBench, TheEditorsFilesBuildAStimuliElementThatRunsTheProgram) {
    make_network({"A", "B"});
    SifWriter w;
    // The compiled program gives A deviation 1.0 and B 0.25 with two timed steps each. Started at
    // 500, the steps land at the start and at offsets 10 and 20. The .et names the STIMULI model,
    // so the build reads demo.sif and not a .ed.
    ASSERT_TRUE(sif_compile_stimuli(&w, "demo.sif",
                                    {{"A", 1.0f, {{0, 0.0f, 1.0f}, {1, 10.0f, 2.0f}}},
                                     {"B", 0.25f, {{1, 0.0f, 0.25f}, {3, 20.0f, 0.5f}}}},
                                    100.0f));
    write_bytes("demo.sif", w.bytes);
    testutil::write_file("demo.et", "1991-10-08,13:53:39\n%STIMULI DATA\nSTIMULI STIMULI 0 2 0 100 0.001 1 1\n"
                                    "%STIMULI CONNECTIONS\n0 2\n1 1 A\n2 2 B\n");
    Element* stimuli = stim_build("demo");
    EXPECT_EQ(stimuli, sim_element(3));
    EXPECT_STREQ(sim_run().stimuli_stamp, "1991-10-08,13:53:39");
    EXPECT_EQ(stimuli->cls->pin_kind(stimuli, 1), 3);
    start_and_run(stimuli, 500.0, 1000.0);
    expect_seen({{500, "A", 0, 1, 1}, {500, "B", 1, 0.25, 0.25}, {510, "A", 1, 2, 2}, {520, "B", LEVEL_Z, 0.5, 0.5}});
}

// Two frames that play each other's records nest without end: the run ends with a stimuli
// error instead of filling the memory.
TEST_F(StimuliBench, FramesThatPlayEachOtherEndTheRun) {
    make_network({"A"});
    testutil::write_file("demo.et", stimgen_et("0 1 0 10 0 1", "0 1\n1 A x\n"));
    // Record 2 plays records 4 and 5, and record 4 plays records 2 and 3 again. The nesting grows
    // until the limit trips, and the error names record 4. end_calls confirms that the run was
    // ended exactly once.
    testutil::write_file("demo.ed", lines({"STAMP", "A 4 5 1 0", ":", "A 2 3 1 0", ":"}));
    Element* gen = stim_build("demo");
    start_and_run(gen, 0.0, 100.0);
    EXPECT_EQ(console(), "\nStimuli error. Frames nested too deeply at record 4\n");
    EXPECT_EQ(sim_run().stimuli_status, SIM_STIMULI_FAILED);
    EXPECT_EQ(sim_run().stimuli_error_line, 4);
    EXPECT_EQ(end_calls(), 1);
}

// ---- Refused stimuli files --------------------------------------------------------------------

void stdout_to_stderr() { dup2(2, 1); }

TEST_F(StimuliBench, StimuliFilesThatCannotBeUsedStopTheBuild) {
    // The threadsafe style re-runs the test binary for each death test, so each case starts in a
    // fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string fatal = "\nExecution terminated due to call of error procedure\nMessage: ";
    const std::string head = "1991-10-08,13:53:39\n%STIMULI DATA\n";
    const std::string good_ed = lines({"STAMP", "O1 1"});
    struct Case {
        const char* what;
        const char* et;     // null: no .et
        std::string body;   // after the head
        std::string ed;     // empty: no .ed
        bool sif;           // write a good .sif
        std::string message;
    } cases[] = {
        {"no .et", nullptr, "", "", false, "\nTVK629  Error in stimuli file demo.et.\n"},
        {"no STIMULI DATA", "1991-10-08,13:53:39\n%OTHER\n", "", "", false,
         "\nTVK610 demo.et incomplete. Missing: STIMULI DATA"},
        {"a model that does not exist", "", "FOO GEN 0 1\n", "", false, "TVK607 No model for: FOO"},
        {"counts that are not numbers", "", "STIMULI GEN x 1\n", "", false, "\nTVK629  Error in stimuli file demo.et.\n"},
        {"no .sif", "", "STIMULI STIMULI 0 1 0 100 0.001 1 1\n", "", false, "\nTVK605 can't open demo.sif"},
        {"no .ed", "", "STIMGEN GEN 0 1 0 100 0 1\n", "", false, "\nTVK605 can't open demo.ed"},
        {"no STIMULI CONNECTIONS", "", "STIMGEN GEN 0 1 0 100 0 1\n", good_ed, false,
         "TVK613  demo.et incomplete. Missing: STIMULI CONNECTIONS"},
        {"counts that differ", "", "STIMGEN GEN 0 1 0 100 0 1\n%STIMULI CONNECTIONS\n1 1\n", good_ed, false,
         "TVK624  Mismatch between parameters in demo.et."},
        {"a deviation missing", "", "STIMGEN GEN 0 1 0 100 0\n", good_ed, false,
         "TVK624  Mismatch between parameters in demo.et."},
        {"a pin used twice", "", "STIMGEN GEN 0 2 0 100 0 1 1\n%STIMULI CONNECTIONS\n0 2\n1 A x\n1 B x\n", good_ed,
         false, "TVK625  Can not connect stimuli to: B"},
        {"an output the element does not have", "", "STIMGEN GEN 0 1 0 100 0 1\n%STIMULI CONNECTIONS\n0 1\n1 A x\n",
         lines({"STAMP", "O1 1-2"}), false, "\nTVK629  Error in stimuli file demo.ed.\n"},
        {"an input the element does not have", "", "STIMGEN GEN 0 1 0 100 0 1\n%STIMULI CONNECTIONS\n0 1\n1 A x\n",
         lines({"STAMP", "U 1: 1:1;"}), false, "\nTVK629  Error in stimuli file demo.ed.\n"},
        {"a frame outside the file", "", "STIMGEN GEN 0 1 0 100 0 1\n", lines({"STAMP", "A 2 9 1 0"}), false,
         "\nTVK629  Error in stimuli file demo.ed.\n"},
        {"operands that do not read", "", "STIMGEN GEN 0 1 0 100 0 1\n", lines({"STAMP", "T soon"}), false,
         "\nTVK629  Error in stimuli file demo.ed.\n"},
        {"a condition without a level", "", "STIMGEN GEN 0 1 0 100 0 1\n", lines({"STAMP", "I 1: 3;"}), false,
         "\nTVK629  Error in stimuli file demo.ed.\n"},
        {"a .sif that is refused", "", "STIMULI STIMULI 0 1 0 100 0.001 1 1\n", "", true,
         "\nTVK629  Error in stimuli file demo.sif.\n"},
    };
    for (const Case& c : cases) {
        make_network({"A", "B"});
        // Files from the previous case are removed so that a case without a .et, .ed or .sif
        // really has none.
        for (const char* f : {"demo.et", "demo.ed", "demo.sif"}) std::remove(f);
        // An empty et string stands for the normal header, so only the body after it differs.
        if (c.et) testutil::write_file("demo.et", (*c.et ? std::string(c.et) : head) + c.body);
        if (!c.ed.empty()) testutil::write_file("demo.ed", c.ed);
        // Only four bytes are written, too few for a full program, so the .sif reader refuses it.
        if (c.sif) testutil::write_file("demo.sif", std::string("\x01\x00\x03\x00", 4));   // cut short
        EXPECT_EXIT((stdout_to_stderr(), stim_build("demo")), ::testing::ExitedWithCode(1),
                    ::testing::HasSubstr(fatal + c.message + "\n"))
            << c.what;
    }
}

TEST_F(StimuliBench, ARefusedDescriptionNamesItsRecord) {
    make_network({"A"});
    // Record 3 has a frame end that is not a number. The second file's frame ends past the file's
    // last record. The third file's frame on record 3 covers records 2 to 4 and so holds record 3
    // itself.
    testutil::write_file("demo.ed", lines({"STAMP", "O1 1", "A 3 x 1 0"}));
    EXPECT_FALSE(stimgen_load_description("demo.ed"));
    EXPECT_EQ(console(), "\nCan't open/read from file: demo.ed\nRecord 3: operands that do not read\n");
    console().clear();
    testutil::write_file("demo.ed", lines({"STAMP", "O1 1", "A 2 9 1 0"}));
    EXPECT_FALSE(stimgen_load_description("demo.ed"));
    EXPECT_EQ(console(), "\nCan't open/read from file: demo.ed\nRecord 3: records outside the file\n");
    console().clear();
    testutil::write_file("demo.ed", lines({"STAMP", "O1 1", "A 2 4 1 0", ":"}));
    EXPECT_FALSE(stimgen_load_description("demo.ed"));
    EXPECT_EQ(console(), "\nCan't open/read from file: demo.ed\nRecord 3: a frame that holds its own record\n");
    console().clear();
    EXPECT_FALSE(stimgen_load_description("none.ed"));
    EXPECT_EQ(console(), "\nCan't open/read from file: none.ed\n");
}

}  // namespace
