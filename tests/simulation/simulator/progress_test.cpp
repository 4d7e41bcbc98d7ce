// The progress line of a running simulation: "\r" and the simulated time after every 64
// transitions, as "%lf" writes it, and only when the console does not show that text
// already.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/lgn.h"
#include "platform/console.h"
#include "run_fixture.h"
#include "simulation/simulator/models/models.h"
#include "simulation/simulator/sim_main.h"
#include "simulation/simulator/sim_reset.h"
#include "simulation/simulator/sim_run.h"
#include "testutil/testutil.h"
#include "utilities/console/text_dialogue.h"

namespace {

std::string g_console;
void capture(const char* text) { g_console += text; }

std::string printf_lf(double time) {
    char text[400];
    std::snprintf(text, sizeof text, "\r%lf", time);
    return text;
}

// "simulator pulse NO" as the program runs it, its console written to console.txt; it exits.
[[noreturn]] void run_program() {
    lgn_reset_for_tests();
    txt_reset_for_tests();
    sim_reset_for_tests();
    sim_models_install();
    int console = open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(console, 1);
    char program[] = "simulator";
    char design[] = "pulse";
    char form[] = "NO";
    char* argv[] = {program, design, form, nullptr};
    sim_main(3, argv);
}

class ProgressLine : public ::testing::Test {
protected:
    void SetUp() override {
        sim_reset_for_tests();
        g_console.clear();
        sim_run().hooks.console = capture;
    }
    void TearDown() override { sim_reset_for_tests(); }
};

// Each time comes as printf's "%lf" gives it; a time whose text is on the console already
// adds nothing, until anything else has been written there.
TEST_F(ProgressLine, ShowsEachNewTextOnceAsPrintfWritesIt) {
    sim_console_progress(12.5);
    sim_console_progress(12.5);             // the same time
    sim_console_progress(12.5000000001);    // another time with the same text
    sim_console_progress(1234567.0000005);  // rounded as printf rounds
    sim_console("\n");
    sim_console_progress(1234567.0000005);  // shown again after other text
    sim_console_progress(0.015);
    sim_console_progress(0.0150000004);     // the same text: nothing
    sim_console_progress(0.015001);         // a new last digit
    sim_console_progress(1e300);            // longer than the line kept
    sim_console_progress(1e300);            // written again: that text is not kept
    std::string expected = printf_lf(12.5) + printf_lf(1234567.0000005) + "\n" + printf_lf(1234567.0000005) +
                           printf_lf(0.015) + printf_lf(0.015001) + printf_lf(1e300) + printf_lf(1e300);
    EXPECT_EQ(g_console, expected);
}

// On the screen a progress text is transient: it waits in the screen's buffer (here for as
// long as the test runs) and goes out, in order, with the next other text.
TEST_F(ProgressLine, OnTheScreenATextWaitsForTheNextOtherText) {
    sim_run().hooks.console = nullptr;
    testutil::StdoutToFile screen;
    plat_console_set_transient_interval(3600 * 1000);
    sim_console("run\n");
    sim_console_progress(12.5);
    EXPECT_EQ(screen.shown(), "run\n");
    sim_console("\n");
    EXPECT_EQ(screen.shown(), "run\n" + printf_lf(12.5) + "\n");
    plat_console_reset_for_tests();
}

// IN toggles every 5 time units from 100 to 995 through an inverter: the running program
// shows its time several times, each as "%lf" writes it, none twice in a row.
TEST(ProgressLineRun, TheRunningProgramShowsItsTimeAsItGoes) {
    testutil::TempDir dir(true);
    testutil::ScopedEnv clock("CAE_CLOCK", testutil::kFixedClock);
    SifSignal in{"IN", 0.5f, {{0, 0.0f, 0.5f}}};
    for (int k = 0; k < 180; ++k) in.transitions.push_back({k % 2 == 0 ? 1 : 0, 100.0f + 5.0f * k, 0.5f});
    SystemParameters block = simrun::run_block();
    block.sim_time = 1000.0;
    ASSERT_TRUE(simrun::write_design(dir.path(), "pulse", {in}, block));
    EXPECT_EXIT(run_program(), ::testing::ExitedWithCode(0), "");
    std::string console = testutil::read_file(dir.file("console.txt"));
    // The progress texts: what follows a "\r" up to the next "\r" or line end, when it is a
    // number and not the line that a pause or the end writes ("\r%lf\n").
    std::vector<std::string> shown;
    bool follows_progress = false;   // the text comes straight after another progress text
    for (size_t at = console.find('\r'); at != std::string::npos; at = console.find('\r', at + 1)) {
        size_t end = console.find_first_of("\r\n", at + 1);
        if (end == std::string::npos) end = console.size();
        if (end < console.size() && console[end] == '\n') {
            follows_progress = false;
            continue;
        }
        std::string text = console.substr(at + 1, end - at - 1);
        ASSERT_EQ(text.find_first_not_of("0123456789."), std::string::npos) << text;
        EXPECT_EQ("\r" + text, printf_lf(std::strtod(text.c_str(), nullptr)));
        if (follows_progress && shown.back() == text) ADD_FAILURE() << "shown twice in a row: " << text;
        follows_progress = end < console.size() && console[end] == '\r';
        shown.push_back(text);
    }
    // 180 input changes and as many of the inverter's output: five lines at least.
    ASSERT_GE(shown.size(), 5u) << console;
    for (size_t k = 1; k < shown.size(); ++k) {
        EXPECT_LE(std::strtod(shown[k - 1].c_str(), nullptr), std::strtod(shown[k].c_str(), nullptr));
    }
    EXPECT_LE(std::strtod(shown.back().c_str(), nullptr), 1000.0);
}

}  // namespace
