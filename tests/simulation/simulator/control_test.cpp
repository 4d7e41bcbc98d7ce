// The run control: settling and its bound, and the end of a run with the halt codes that the
// batch queue of the original machine set (nothing in this system sets them, so the tests
// do) and the restart after a pause. The ends are whole runs of sim_main in a child process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/lgn.h"
#include "platform/clock.h"
#include "run_fixture.h"
#include "simulation/common/result_file.h"
#include "simulation/simulator/models/models.h"
#include "simulation/simulator/sim_control.h"
#include "simulation/simulator/sim_main.h"
#include "simulation/simulator/sim_reset.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/sqs.h"
#include "simulation/simulator/transition.h"
#include "testutil/testutil.h"
#include "utilities/console/text_dialogue.h"

namespace {

using testutil::file_exists;
using testutil::read_file;
using testutil::write_file;

std::string g_messages;
void capture(void*, const char* text) { g_messages += text; }
void quiet(const char*) {}

// A signal process that never comes to rest: it holds 40.0 again and again.
void oscillate(Process*) { sqs_hold(40.0); }

class Settling : public ::testing::Test {
protected:
    void SetUp() override {
        sim_reset_for_tests();
        g_messages.clear();
        SimRun& run = sim_run();
        run.params.total_time = 0.0;
        run.params.confidence = 2.0;
        run.params.queue_length = 50;
        sim_derive_parameters(run.params);
        run.hooks.message = capture;
        run.hooks.console = quiet;
        tim_init();
        sqs_init(sim_control_actions);
    }
    void TearDown() override { sim_reset_for_tests(); }

    // Runs until a process of the test's own, due just before the run proper would begin,
    // has run; the control process is then waiting with state 2 (the run proper).
    static void settle(double stop_at) {
        static bool stopped;
        stopped = false;
        Process stopper;
        sqs_init_process(&stopper, [](Process*) { stopped = true; }, 5);
        sqs_schedule(&stopper, stop_at);
        for (int steps = 0; !stopped && steps < 100000; ++steps) sqs_step();
        sqs_cancel(&stopper);
        ASSERT_EQ(sqs_control()->state, 2);
    }
};

// A network that is stable at once still waits 500.0 after settling before the run proper.
TEST_F(Settling, AStableNetworkWaits500BeforeTheRun) {
    settle(499.0);
    EXPECT_DOUBLE_EQ(sqs_evtime(sqs_control()), 500.0);
    EXPECT_EQ(g_messages, "");
}

// One still switching when the bound 0.05 x total time + 10000.0 is reached (here 10000.0,
// after 200 holds of 50.0) gets the two warning lines and the run goes on 500.0 later.
TEST_F(Settling, ANetworkStillSwitchingAtTheBoundIsWarnedAbout) {
    Process p;
    sqs_init_process(&p, oscillate, PROCESS_SIGNAL);
    sqs_schedule(&p, 0.5);
    settle(10499.0);
    EXPECT_DOUBLE_EQ(sqs_evtime(sqs_control()), 10500.0);
    EXPECT_EQ(g_messages,
              "** WARNING **  Simulation started from an unstable state,\n"
              "               possibly due to open inputs.\n");
    sqs_cancel(&p);
}

// ---- The end of a run ----

// The pause looks at the halt file after each sleep; the test's sleep does what the hook of
// the case says and notes the length asked for.
enum class OnSleep { Nothing, WriteStop, RemoveFile, RemoveFileAndChangeStimuli };
OnSleep g_on_sleep = OnSleep::Nothing;

void pause_sleep(int64_t ms) {
    std::string noted = read_file("sleeps.txt");
    write_file("sleeps.txt", noted + std::to_string(ms) + "\n");
    switch (g_on_sleep) {
    case OnSleep::Nothing: break;
    case OnSleep::WriteStop:   // after the second sleep
        if (!noted.empty()) write_file("pulse.hlt", "STOP now\r\n");
        break;
    case OnSleep::RemoveFile: std::remove("pulse.hlt"); break;
    case OnSleep::RemoveFileAndChangeStimuli:
        std::remove("pulse.hlt");
        write_file("pulse.ed", "STAMP 1991-10-09\r\nO0 1\r\n");
        break;
    }
}

class RunEnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(simrun::write_design(dir_.path(), "pulse", simrun::kPulse)); }
    void TearDown() override { sim_reset_for_tests(); }

    // Runs "simulator pulse YES" in a child process with the halt code set; its exit code.
    static void run_with(SimHalt halt, OnSleep on_sleep) {
        g_on_sleep = on_sleep;
        lgn_reset_for_tests();
        txt_reset_for_tests();
        sim_reset_for_tests();
        sim_models_install();
        sim_set_halt_code(halt);
        int console = open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);   // what the run shows
        dup2(console, 1);
        plat_set_sleep_hook(pause_sleep);
        char program[] = "simulator";
        char design[] = "pulse";
        char form[] = "YES";
        char* argv[] = {program, design, form, nullptr};
        sim_main(3, argv);
    }

    std::string statistics() const { return read_file(dir_.file("pulse.sta")); }

    testutil::TempDir dir_{true};
    testutil::ScopedEnv clock_{"CAE_CLOCK", testutil::kFixedClock};
};

const char* const kCounts = "Number of notes given = 1\r\n";

TEST_F(RunEnd, AStopRequestEndsTheRunAndDeletesTheHaltFile) {
    write_file(dir_.file("pulse.hlt"), "STOP\r\n");
    EXPECT_EXIT(run_with(SIM_HALT_STOP, OnSleep::Nothing), ::testing::ExitedWithCode(0), "");
    EXPECT_NE(statistics().find(std::string(kCounts) + "Simulator stopped on user request\r\n"), std::string::npos)
        << statistics();
    EXPECT_FALSE(file_exists(dir_.file("pulse.hlt")));
    EXPECT_FALSE(file_exists(dir_.file("sleeps.txt")));
}

// A paused run rests (600 s at a time) while the halt file is there; "STOP" in it ends the
// run and deletes it, any other word lets it rest again.
TEST_F(RunEnd, APausedRunRestsUntilTheHaltFileSaysStop) {
    struct Case {
        const char* halt_file;
        OnSleep on_sleep;
        const char* sleeps;
    };
    const Case cases[] = {{"STOP\r\n", OnSleep::Nothing, "600000\n"}, {"WAIT\r\n", OnSleep::WriteStop, "600000\n600000\n"}};
    for (const Case& c : cases) {
        std::remove(dir_.file("sleeps.txt").c_str());
        ASSERT_TRUE(simrun::write_design(dir_.path(), "pulse", simrun::kPulse));
        write_file(dir_.file("pulse.hlt"), c.halt_file);
        EXPECT_EXIT(run_with(SIM_HALT_PAUSE, c.on_sleep), ::testing::ExitedWithCode(0), "");
        EXPECT_NE(statistics().find(std::string(kCounts) +
                                    "Simulator halted on user request ----- resting in batch queue\r\n"),
                  std::string::npos)
            << statistics();
        EXPECT_FALSE(file_exists(dir_.file("pulse.hlt"))) << c.halt_file;
        EXPECT_EQ(read_file(dir_.file("sleeps.txt")), c.sleeps) << c.halt_file;
    }
}

// When the halt file goes away the run resumes for what is left of its time (nothing here,
// as it paused at its stop time): the run's header comes again on the console, the
// statistics are written anew and the result is complete, with the same records.
TEST_F(RunEnd, APausedRunResumesWhenTheHaltFileIsGone) {
    write_file(dir_.file("pulse.hlt"), "WAIT\r\n");
    EXPECT_EXIT(run_with(SIM_HALT_PAUSE, OnSleep::RemoveFile), ::testing::ExitedWithCode(0), "");
    std::string sta = statistics();
    EXPECT_EQ(sta.find("resting in batch queue"), std::string::npos) << sta;
    EXPECT_NE(sta.find("Number of transitions = 4\r\n"), std::string::npos) << sta;
    EXPECT_EQ(read_file(dir_.file("sleeps.txt")), "600000\n");
    const std::string header = "\nCurrent time                        Total time\n";
    std::string console = read_file(dir_.file("console.txt"));
    size_t first = console.find(header);
    ASSERT_NE(first, std::string::npos) << console;
    EXPECT_NE(console.find(header + "============                        ==========\n\n0.0                                 0.000000",
                           first + 1),
              std::string::npos)
        << console;
    ResultFile f;
    ASSERT_EQ(res_file_open(f, dir_.file("pulse.sir").c_str()), RES_OPENED);
    ResultHeader h;
    ASSERT_TRUE(res_file_header(f, &h));
    res_file_close(f);
    EXPECT_EQ(h.status, RES_STATUS_COMPLETE);
    EXPECT_EQ(h.records, 13);
    EXPECT_DOUBLE_EQ(h.current_time, 700.0);
}

// A run whose stimuli description was changed while it rested cannot go on.
TEST_F(RunEnd, AChangedStimuliDescriptionStopsTheResumedRun) {
    write_file(dir_.file("pulse.et"), "1991-10-08,13:45:00\r\n%STIMULI DATA\r\nSTIMGEN GEN 0 1 0 100 0 0.5\r\n"
                                      "%STIMULI CONNECTIONS\r\n0 1\r\n1 IN x\r\n");
    write_file(dir_.file("pulse.ed"), "STAMP 1991-10-08\r\nO0 1\r\n");
    write_file(dir_.file("pulse.hlt"), "WAIT\r\n");
    EXPECT_EXIT(run_with(SIM_HALT_PAUSE, OnSleep::RemoveFileAndChangeStimuli), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(read_file(dir_.file("console.txt")).find("Message: Stimuli modified since checkpoint, can't handle yet\n"),
              std::string::npos);
}

}  // namespace
