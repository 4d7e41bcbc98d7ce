// Process services: environment, exit handlers, running other programs.
#include "platform/process.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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

// A termination signal that reaches the started program in its first moments, before it has
// become the program (Ctrl-C on a terminal reaches every process of the job at once), ends it
// as it would end the program a moment later: it is not taken by the caller's own handler in
// the new process and lost there.
volatile sig_atomic_t g_signal_at_start = 0;
void signal_the_new_process() {
    if (g_signal_at_start != 0) ::raise(g_signal_at_start);
}

TEST(Process, ATerminationSignalAsTheProgramStartsEndsIt) {
    static bool registered = false;
    if (!registered) registered = pthread_atfork(nullptr, nullptr, signal_the_new_process) == 0;
    ASSERT_TRUE(registered);
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        // The caller's own disposition: the default, which plat_run passes on.
        struct sigaction dfl {}, old {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        ASSERT_EQ(::sigaction(sig, &dfl, &old), 0);
        g_signal_at_start = sig;
        int code = plat_run("/bin/sh", {"-c", "exit 0"});
        g_signal_at_start = 0;
        ::sigaction(sig, &old, nullptr);
        EXPECT_EQ(code, 128 + sig);
    }
    // Without the signal the same program ends as it chooses.
    EXPECT_EQ(plat_run("/bin/sh", {"-c", "exit 0"}), 0);
}

// One that reaches the caller just as the program has been started goes to the program (a
// shell that would wait for its input is ended by it), and the caller then ends by it too.
volatile sig_atomic_t g_signal_caller = 0;
void signal_the_caller() {
    if (g_signal_caller != 0) ::raise(g_signal_caller);
}

TEST(Process, ATerminationSignalToTheCallerAsTheProgramStartsIsPassedOn) {
    static bool registered = false;
    if (!registered) registered = pthread_atfork(nullptr, signal_the_caller, nullptr) == 0;
    ASSERT_TRUE(registered);
    TempDir dir;
    std::string mark = dir.file("ended");
    std::fflush(nullptr);
    // in: the shell's input, held open; held: open in the caller and the shell until they end.
    int in[2], held[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(held), 0);
    pid_t pid = fork();
    if (pid == 0) {
        // The shell waits for a line that never comes, unless the signal reaches it.
        dup2(in[0], 0);
        close(in[0]);
        close(in[1]);
        close(held[0]);
        signal(SIGTERM, SIG_DFL);
        g_signal_caller = SIGTERM;
        int code = plat_run("/bin/sh", {"-c", "read line; echo > '" + mark + "'"});
        _exit(code == 128 + SIGTERM ? 90 : 91);
    }
    close(in[0]);
    close(held[1]);
    pollfd p{held[0], POLLIN, 0};
    char c;
    bool ended = false;
    while (!ended) {
        int r = poll(&p, 1, 20000);
        if (r < 0 && errno == EINTR) continue;
        ended = r > 0 && read(held[0], &c, 1) == 0;
        if (r <= 0) break;
    }
    EXPECT_TRUE(ended) << "the shell still waits for its input";
    close(in[1]);   // lets a shell that was not stopped go on and end
    close(held[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_FALSE(file_exists(mark));
}

}  // namespace
