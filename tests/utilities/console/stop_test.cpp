// A termination signal ends a text program at once while it waits at a prompt, whether the
// program was started alone or by the launcher: nothing of it stays behind waiting for
// input, and what it had written stays whole.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>

#include <map>
#include <string>
#include <vector>

#include "testutil/testutil.h"
#include "utilities/console/held_session.h"

namespace {

using testutil::file_exists;
using testutil::read_file;
using testutil::TempDir;
using testutil::write_file;

class StopAtAPrompt : public ::testing::Test {
protected:
    TempDir dir_;

    void SetUp() override {
        write_file(dir_.file("device.ini"), "%TERMINAL\nVGA\n%&\n");
        write_file(dir_.file("cae.lgn"),
                   "%LOGICAL NAMES\n%PROGRAMS\nmenu M\npromgen R\narchive A\ndrc DRC\nlaserplot L\n"
                   "simulator B\n%&\n");
    }
    std::map<std::string, std::string> env() const {
        return {{"CAE_CLOCK", testutil::kFixedClock}, {"FG_DISPLAY", "headless"}};
    }
};

TEST_F(StopAtAPrompt, EveryTextProgramEndsAtOnceAloneAndUnderTheLauncher) {
    struct Row {
        std::vector<std::string> command;   // the program and its arguments
        std::string typed;                  // answers given before the prompt
        std::string prompt;                 // where the program waits when it is stopped
    };
    const Row rows[] = {
        {{"promgen"}, "", "PROM file name = "},
        {{"promgen"}, "p.prm\n", "Number of words in ROM  /0/ = "},
        {{"archive"}, "demo\n", "A>"},
        {{"archive"}, "demo\nARC\n\nV1\n", "Comments for this design (end with '$'):\n"},
        {{"drc"}, "", "\nDesign = "},
        {{"laserplot"}, "", "Printer port (LPT1) : "},
        {{"laserplot"}, "\n", "Metafile name : "},
        {{"simulator"}, "", "Design name: "},
        {{"simulator"}, "demo\n", "ASCII queue file (y): "},
    };
    for (bool launcher : {false, true}) {
        for (const Row& row : rows) {
            std::vector<std::string> command = row.command;
            if (launcher) command.insert(command.begin(), "cae");
            SCOPED_TRACE((launcher ? "cae " : "") + row.command[0] + " at \"" + row.prompt + "\"");
            std::vector<std::string> args(command.begin() + 1, command.end());
            held::Session run(command[0], args, dir_.path(), env());
            ASSERT_TRUE(run.started());
            run.type(row.typed);
            ASSERT_TRUE(run.wait_for(row.prompt)) << run.output();
            // -1: something of the program still held its output, waiting for input.
            EXPECT_EQ(run.stop(SIGTERM, 10), 128 + SIGTERM) << run.output();
            // Nothing was stored, and the launcher ran nothing after it.
            EXPECT_FALSE(file_exists(dir_.file("p.prm")));
            EXPECT_FALSE(file_exists(dir_.file("demo.arc")));
            EXPECT_FALSE(file_exists(dir_.file("demo.tmp")));
            EXPECT_FALSE(file_exists(dir_.file("NXTPRG.BAT")));
        }
    }
}

// Stopped while a program of a batch file waits, the launcher ends with it and runs nothing
// after it: the second batch file stays as it was.
TEST_F(StopAtAPrompt, TheLauncherRunsNothingMoreOnceStopped) {
    write_file(dir_.file("NXTPRG.BAT"), "promgen\r\n");
    write_file(dir_.file("NXTPRG2.BAT"), "archive\r\n");
    held::Session run("cae", {"askyn", "yn"}, dir_.path(), env());
    ASSERT_TRUE(run.started());
    run.type("y");
    ASSERT_TRUE(run.wait_for("PROM file name = ")) << run.output();
    EXPECT_EQ(run.stop(SIGTERM, 10), 128 + SIGTERM) << run.output();
    EXPECT_FALSE(file_exists(dir_.file("NXTPRG.BAT")));
    EXPECT_EQ(read_file(dir_.file("NXTPRG2.BAT")), "archive\r\n");
    EXPECT_EQ(run.output().find("archive 2.2.3"), std::string::npos) << run.output();
}

// A word stored in the editor is in the file at once: a stop right after keeps it, and the
// file stays a whole PROM file.
TEST_F(StopAtAPrompt, WordsStoredBeforeTheStopAreKept) {
    for (bool launcher : {false, true}) {
        SCOPED_TRACE(launcher ? "under the launcher" : "alone");
        std::vector<std::string> args;
        if (launcher) args.push_back("promgen");
        held::Session run(launcher ? "cae" : "promgen", args, dir_.path(), env());
        ASSERT_TRUE(run.started());
        run.type("w.prm\n3\nn\nn\n4\n0101\n");
        ASSERT_TRUE(run.wait_for("    1 :1111  ")) << run.output();
        EXPECT_EQ(run.stop(SIGTERM, 10), 128 + SIGTERM) << run.output();
        EXPECT_EQ(read_file(dir_.file("w.prm")), "0101\r\n1111\r\n1111\r\n%&  \r\n");
        std::remove(dir_.file("w.prm").c_str());
    }
}

}  // namespace
