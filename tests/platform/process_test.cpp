// Process services: environment, exit handlers, running other programs.
#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "testutil/exit_trap.h"
#include "testutil/testutil.h"

using testutil::file_exists;
using testutil::read_file;
using testutil::TempDir;

namespace {

TEST(Process, RunReturnsExitCodes) {
    EXPECT_EQ(plat_run("true", {}), 0);
    EXPECT_EQ(plat_run("false", {}), 1);
    EXPECT_EQ(plat_run("/bin/sh", {"-c", "exit 3"}), 3);
    EXPECT_EQ(plat_run("/bin/sh", {"-c", "kill -TERM $$"}), 128 + 15);
    EXPECT_EQ(plat_run("no-such-program-of-the-suite", {}), -1);
    EXPECT_EQ(plat_run("", {}), -1);
}

TEST(Process, ArgumentsAreNotSeenByAShell) {
    TempDir dir(true);
    EXPECT_EQ(plat_run("touch", {"a b;c", "$HOME", "x*"}), 0);
    EXPECT_TRUE(file_exists(dir.file("a b;c")));
    EXPECT_TRUE(file_exists(dir.file("$HOME")));
    EXPECT_TRUE(file_exists(dir.file("x*")));
}

TEST(Process, Environment) {
    {
        testutil::ScopedEnv env("CAE_PROCESS_TEST", "value");
        EXPECT_STREQ(plat_getenv("CAE_PROCESS_TEST"), "value");
        env.unset("CAE_PROCESS_TEST");
        EXPECT_EQ(plat_getenv("CAE_PROCESS_TEST"), nullptr);
    }
    EXPECT_EQ(plat_getenv("CAE_PROCESS_TEST"), nullptr);
}

// The tests' scoped environment gives back what was there before, newest first.
TEST(Process, ScopedEnvironmentGivesBackOldValues) {
    testutil::ScopedEnv outer("CAE_PROCESS_TEST", "old");
    {
        testutil::ScopedEnv inner;
        inner.set("CAE_PROCESS_TEST", "new");
        EXPECT_STREQ(plat_getenv("CAE_PROCESS_TEST"), "new");
        inner.unset("CAE_PROCESS_TEST");
        EXPECT_EQ(plat_getenv("CAE_PROCESS_TEST"), nullptr);
    }
    EXPECT_STREQ(plat_getenv("CAE_PROCESS_TEST"), "old");
}

std::string g_log;
void note(const char* s) {
    FILE* f = std::fopen(g_log.c_str(), "a");
    std::fputs(s, f);
    std::fclose(f);
}
void first() { note("1"); }
void second() { note("2"); }

// Runs body in a child process; its exit code.
template <class F>
int in_child(F body) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(99);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Process, ExitRunsTheRegisteredFunctionsInReverse) {
    TempDir dir;
    g_log = dir.file("log");
    int code = in_child([] {
        plat_at_exit(first);
        plat_at_exit(second);
        plat_at_exit(second);  // once is enough
        plat_exit(7);
    });
    EXPECT_EQ(code, 7);
    EXPECT_EQ(read_file(g_log), "21");
}

TEST(Process, ExitHookTakesTheEndOverAfterTheRegisteredFunctions) {
    TempDir dir;
    g_log = dir.file("log");
    int code = in_child([] {
        plat_at_exit(first);
        std::optional<int> ended = testutil::run_until_exit([] { plat_exit(5); });
        // Back in the harness: the registered function ran, the process lives on.
        if (ended != 5 || read_file(g_log) != "1") _exit(98);
        if (testutil::run_until_exit([] {}).has_value()) _exit(97);
        // Without the trap the next end is real again.
        plat_exit(6);
    });
    EXPECT_EQ(code, 6);
    EXPECT_EQ(plat_set_exit_hook(nullptr), nullptr);
}

TEST(Process, NormalExitRunsThemToo) {
    TempDir dir;
    g_log = dir.file("log");
    int code = in_child([] {
        plat_at_exit(first);
        std::exit(0);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(read_file(g_log), "1");
}

}  // namespace
