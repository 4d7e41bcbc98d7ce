// A termination signal that reaches a caller of plat_run just as its program has ended is
// never passed on to the program's number once the program is reaped: the number is free
// then, and may already be another process's. The waits are watched (the link wraps waitpid,
// waitid and kill): the moment a wait reaps the program, SIGTERM is raised in the caller, and
// a kill that would then go to the reaped number is caught and noted instead of sent.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/process.h"

extern "C" {
pid_t __real_waitpid(pid_t pid, int* status, int options);
int __real_waitid(idtype_t type, id_t id, siginfo_t* info, int options);
int __real_kill(pid_t pid, int sig);
}

namespace {

volatile sig_atomic_t g_armed = 0;     // raise SIGTERM at the next reaping
volatile sig_atomic_t g_reaped = 0;    // the number of the last program reaped
volatile sig_atomic_t g_passed_on = 0; // kills sent to a living program
int g_report = -1;                     // where a kill of a reaped number is noted

void note(const char* text) {
    if (g_report < 0) return;
    ssize_t ignored = ::write(g_report, text, std::strlen(text));
    (void)ignored;
}

void reaped(pid_t pid) {
    g_reaped = pid;
    if (g_armed) {
        g_armed = 0;
        ::raise(SIGTERM);
    }
}

}  // namespace

extern "C" pid_t __wrap_waitpid(pid_t pid, int* status, int options) {
    pid_t r = __real_waitpid(pid, status, options);
    if (r > 0) reaped(r);
    return r;
}

extern "C" int __wrap_waitid(idtype_t type, id_t id, siginfo_t* info, int options) {
    int r = __real_waitid(type, id, info, options);
    if (r == 0 && !(options & WNOWAIT) && info && info->si_pid > 0) reaped(info->si_pid);
    return r;
}

extern "C" int __wrap_kill(pid_t pid, int sig) {
    if (pid > 0 && pid == g_reaped) {
        note("a signal was passed on to a reaped program's number\n");
        errno = ESRCH;
        return -1;
    }
    if (pid > 0) g_passed_on = g_passed_on + 1;
    return __real_kill(pid, sig);
}

namespace {

struct Outcome {
    int status = 0;        // of the caller
    std::string noted;     // what the kill wrapper noted
};

// Runs plat_run(program) in a new caller process with SIGTERM raised the moment the program
// is reaped; the caller then ends by that signal.
Outcome run_with_termination_at_reaping(const std::string& program, const std::vector<std::string>& args) {
    Outcome o;
    int pipe_fds[2];
    EXPECT_EQ(::pipe(pipe_fds), 0);
    pid_t caller = ::fork();
    if (caller == 0) {
        ::close(pipe_fds[0]);
        g_report = pipe_fds[1];
        ::signal(SIGTERM, SIG_DFL);
        g_armed = 1;
        plat_run(program, args);
        note("the caller went on after the termination signal\n");
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    char chunk[256];
    ssize_t n;
    while ((n = ::read(pipe_fds[0], chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) o.noted.append(chunk, static_cast<size_t>(n));
    ::close(pipe_fds[0]);
    while (__real_waitpid(caller, &o.status, 0) < 0 && errno == EINTR) {
    }
    return o;
}

TEST(ProcessReaping, ATerminationAtTheProgramsEndIsNotPassedOnToItsFreedNumber) {
    const struct {
        const char* program;
        std::vector<std::string> args;
    } cases[] = {
        {"true", {}},
        {"/bin/sh", {"-c", "exit 3"}},
        {"/bin/sh", {"-c", "kill -TERM $$"}},
        {"no-such-program-of-the-suite", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        Outcome o = run_with_termination_at_reaping(c.program, c.args);
        EXPECT_EQ(o.noted, "");
        // The signal came (the wait reaped the program) and ended the caller as it asked.
        EXPECT_TRUE(WIFSIGNALED(o.status) && WTERMSIG(o.status) == SIGTERM) << o.status;
    }
}

}  // namespace
