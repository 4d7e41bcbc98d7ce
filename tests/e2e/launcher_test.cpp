// The launcher "cae" run as a user runs it, and the installation's own "cae.lgn".
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/handover.h"
#include "base/lgn.h"
#include "base/mem.h"
#include "testutil/testutil.h"

namespace {

using testutil::file_exists;
using testutil::read_file;
using testutil::run_program;
using testutil::RunOptions;
using testutil::TempDir;
using testutil::write_file;

std::string touch_program() {
    return file_exists("/usr/bin/touch") ? "/usr/bin/touch" : "/bin/touch";
}

std::string dos_path(std::string s) {
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

// "NXTPRG2.BAT" as the simulation control writes it: the command, then "CAD".
std::string batch2(const std::string& command) {
    return "ECHO OFF\r\n" + command + "\r\nECHO OFF\r\ncadmenu\r\n";
}

// "NXTPRG.BAT" as a hand-over writes it.
std::string batch1(const std::string& program, const std::string& terminal) {
    return "ECHO OFF\r\n" + dos_path(program) + " " + terminal +
           "\r\nIF EXIST NXTPRG2.BAT NXTPRG2\r\nIF EXIST NXTPRG2.BAT DEL NXTPRG2.BAT\r\nECHO OFF\r\ncadmenu\r\n";
}

class LauncherTest : public ::testing::Test {
protected:
    RunOptions options() const {
        RunOptions o;
        o.cwd = dir_.path();
        o.env["CAE_CLOCK"] = testutil::kFixedClock;
        return o;
    }
    bool exists(const std::string& name) const { return file_exists(dir_.file(name)); }
    TempDir dir_;
};

TEST_F(LauncherTest, RunsTheBatchCommandDirectlyWithoutAShell) {
    write_file(dir_.file("NXTPRG2.BAT"), batch2(touch_program() + " a;b $(x) * 'q'"));
    auto r = run_program("cae", {"true"}, options());
    EXPECT_EQ(0, r.exit_code) << r.err;
    for (const char* made : {"a;b", "$(x)", "*", "'q'"}) EXPECT_TRUE(exists(made)) << made;
    for (const char* not_made : {"a", "b", "q", "x"}) EXPECT_FALSE(exists(not_made)) << not_made;
    EXPECT_FALSE(exists("NXTPRG2.BAT"));
}

TEST_F(LauncherTest, EndsWithTheExitCodeOfTheFirstProgram) {
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    const std::vector<Case> cases = {
        {{"true"}, 0},
        {{"false"}, 1},
        {{"sh", "-c", "exit 7"}, 7},
        {{"/no/such/program"}, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::filesystem::remove(dir_.file("ran"));
        write_file(dir_.file("NXTPRG2.BAT"), batch2(touch_program() + " ran"));
        auto r = run_program("cae", c.args, options());
        EXPECT_EQ(c.code, r.exit_code);
        EXPECT_TRUE(exists("ran"));   // the chain runs whatever the first program gave
        EXPECT_FALSE(exists("NXTPRG2.BAT"));
    }
}

// A program that a batch file starts and that fails makes the launcher fail with its code,
// unless a program before it failed already: the first failure is the one reported. The
// program of "CAD" that follows is not the command's.
TEST_F(LauncherTest, EndsWithTheExitCodeOfTheFirstProgramThatFailed) {
    struct Case {
        const char* what;
        std::vector<std::string> first;
        std::string batch1;   // the command of NXTPRG.BAT ("": none)
        std::string batch2;   // the command of NXTPRG2.BAT ("": none)
        int code;
    };
    const std::vector<Case> cases = {
        {"the simulator fails after the simulation control", {"true"}, "", "exit1", 1},
        {"a stimuli error", {"true"}, "", "exit2", 2},
        {"the program of the second batch file cannot start", {"true"}, "", "/no/such/program", 127},
        {"the first failure wins", {"false"}, "", "exit2", 1},
        {"the hand-over's program fails first", {"true"}, "exit3", "exit4", 3},
        {"the second batch file's program fails", {"true"}, "true", "exit4", 4},
        {"all succeed", {"true"}, "true", "true", 0},
    };
    // Programs that end with their code, named by their path in the batch files.
    for (int code = 1; code <= 4; ++code) {
        std::string name = dir_.file("exit" + std::to_string(code));
        write_file(name, "#!/bin/sh\nexit " + std::to_string(code) + "\n");
        std::filesystem::permissions(name, std::filesystem::perms::owner_all);
    }
    auto command = [&](const std::string& c) { return c.rfind("exit", 0) == 0 ? dir_.file(c) : c; };
    // "CAD" names a program that fails: what the user does next is not the command's result.
    write_file(dir_.file("cae.lgn"), "%LOGICAL NAMES\r\ncad false\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.batch1.empty()) write_file(dir_.file("NXTPRG.BAT"), batch2(command(c.batch1)));
        if (!c.batch2.empty()) write_file(dir_.file("NXTPRG2.BAT"), batch2(command(c.batch2)));
        auto r = run_program("cae", c.first, options());
        EXPECT_EQ(c.code, r.exit_code) << r.err;
        EXPECT_FALSE(exists("NXTPRG.BAT"));
        EXPECT_FALSE(exists("NXTPRG2.BAT"));
    }
}

TEST_F(LauncherTest, HandOverBatchRunsItsProgramThenTheSecondBatch) {
    write_file(dir_.file("NXTPRG.BAT"), batch1(touch_program(), "FLASH"));
    write_file(dir_.file("NXTPRG2.BAT"), batch2(touch_program() + " second"));
    auto r = run_program("cae", {"true"}, options());
    EXPECT_EQ(0, r.exit_code) << r.err;
    EXPECT_TRUE(exists("FLASH"));   // the program got the terminal type as its argument
    EXPECT_TRUE(exists("second"));
    EXPECT_FALSE(exists("NXTPRG.BAT"));
    EXPECT_FALSE(exists("NXTPRG2.BAT"));
}

TEST_F(LauncherTest, BatchNamingTheLauncherItselfThroughTheInstallationRoot) {
    // "\korvin\bin\cae" is the installation's launcher; the batch file is gone before it
    // starts, so it does not run the batch again.
    write_file(dir_.file("NXTPRG2.BAT"), batch2("\\korvin\\bin\\cae " + touch_program() + " nested"));
    auto r = run_program("cae", {"true"}, options());
    EXPECT_EQ(0, r.exit_code) << r.err;
    EXPECT_TRUE(exists("nested"));
    EXPECT_FALSE(exists("NXTPRG2.BAT"));
}

TEST_F(LauncherTest, ProgramOfCadRunsAfterABatchWhenItExists) {
    // A local "cae.lgn" makes "CAD" the launcher itself, which says how it is used when it
    // is started without arguments.
    write_file(dir_.file("cae.lgn"), "%LOGICAL NAMES\r\ncad cae\r\n");
    auto plain = run_program("cae", {"true"}, options());
    EXPECT_EQ(0, plain.exit_code);
    EXPECT_EQ("", plain.out);   // no batch file: nothing more runs

    write_file(dir_.file("NXTPRG2.BAT"), batch2(touch_program() + " sim"));
    auto chained = run_program("cae", {"true"}, options());
    EXPECT_EQ(0, chained.exit_code);
    EXPECT_TRUE(exists("sim"));
    EXPECT_NE(std::string::npos, chained.out.find("usage: cae <program>"));

    // The installation's own "CAD" names the main menu program, which is not installed here.
    std::filesystem::remove(dir_.file("cae.lgn"));
    write_file(dir_.file("NXTPRG2.BAT"), batch2(touch_program() + " sim2"));
    auto plain_cad = run_program("cae", {"true"}, options());
    EXPECT_EQ(0, plain_cad.exit_code);
    EXPECT_TRUE(exists("sim2"));
    EXPECT_EQ("", plain_cad.out);
}

TEST_F(LauncherTest, WithoutArgumentsItShowsItsUse) {
    auto r = run_program("cae", {}, options());
    EXPECT_EQ(2, r.exit_code);
    EXPECT_EQ("usage: cae <program> [arguments...]\n", r.out);
}

// ---- The installation's "cae.lgn" ------------------------------------------------------

class InstalledNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        env_.set("PATH", testutil::bin_dir() + ":/usr/bin:/bin");
        mem_reset_for_tests();
        lgn_reset_for_tests();
    }
    void TearDown() override { lgn_reset_for_tests(); }
    TempDir cwd_{true};
    testutil::ScopedEnv env_;
};

TEST_F(InstalledNamesTest, ProgramTableOfTheSuite) {
    struct Case {
        const char* key;
        const char* program;
    };
    const Case cases[] = {
        {"P", "pcblayout"}, {"N", "schematic"}, {"T", "simresult"}, {"E", "simcontrol"},
        {"G", "stimedit"},  {"A", "archive"},   {"B", "simulator"}, {"X", "artwork"},
        {"O", "O"},         {"Q", "O"},
    };
    for (const Case& c : cases) {
        char key[4];
        std::snprintf(key, sizeof key, "%s", c.key);
        char out[256];
        EXPECT_STREQ(c.program, lgn_find_program(out, sizeof out, key, 0)) << c.key;
    }
    EXPECT_FALSE(file_exists(cwd_.file("cae.err")));
}

TEST_F(InstalledNamesTest, MainMenuAndCadNameNoProgramOfTheSuite) {
    char key[4] = "M";
    char main_program[256];
    lgn_find_program(main_program, sizeof main_program, key, 0);
    ASSERT_STRNE("", main_program);
    EXPECT_FALSE(file_exists(testutil::bin_dir() + "/" + main_program));
    char cad[256];
    EXPECT_STREQ(main_program, lgn_resolve(cad, sizeof cad, "CAD", 0));
    // So every program of the suite, leaving to "M", ends without a batch file.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(ho_leave_to_program("M", "", "FLASH", "1"), ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(file_exists(cwd_.file("NXTPRG.BAT")));
}

}  // namespace
