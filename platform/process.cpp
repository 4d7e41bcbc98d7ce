// Environment, exit with clean-up, and running other programs without a shell.
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

struct ProcessState {
    static constexpr int kMaxExitFunctions = 32;
    void (*exit_functions[kMaxExitFunctions])() = {};
    int exit_count = 0;
    bool hooked = false;
    bool running = false;
    PlatExitHook exit_hook = nullptr;
};

ProcessState& state() {
    static ProcessState s;
    return s;
}

// The program that plat_run waits for, and a termination signal that reached the caller
// meanwhile; the signal handler writes them, hence plain atomic words.
volatile sig_atomic_t g_waited_child = 0;
volatile sig_atomic_t g_termination = 0;

// The signals that end a program: a caller waiting for a program passes them on.
constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kTerminationCount = sizeof kTerminationSignals / sizeof kTerminationSignals[0];

void pass_on_termination(int sig) {
    g_termination = sig;
    pid_t child = g_waited_child;
    if (child > 0) ::kill(child, sig);
}

// Catches the termination signals that end the caller by default; the others keep what
// someone set. hooked[i] tells which were caught, saved[i] what they had.
void catch_termination(struct sigaction* saved, bool* hooked) {
    g_termination = 0;
    g_waited_child = 0;
    for (int i = 0; i < kTerminationCount; ++i) {
        hooked[i] = false;
        if (::sigaction(kTerminationSignals[i], nullptr, &saved[i]) != 0) continue;
        // Ignored, or handled elsewhere: left as it is.
        if ((saved[i].sa_flags & SA_SIGINFO) || saved[i].sa_handler != SIG_DFL) continue;
        struct sigaction sa {};
        sa.sa_handler = pass_on_termination;
        sigemptyset(&sa.sa_mask);
        hooked[i] = ::sigaction(kTerminationSignals[i], &sa, nullptr) == 0;
    }
}

// Puts back what catch_termination replaced (async-signal-safe: also used after fork).
void release_termination(const struct sigaction* saved, const bool* hooked) {
    for (int i = 0; i < kTerminationCount; ++i)
        if (hooked[i]) ::sigaction(kTerminationSignals[i], &saved[i], nullptr);
}

void run_exit_functions() {
    ProcessState& s = state();
    if (s.running) return;
    s.running = true;
    while (s.exit_count > 0) {
        void (*fn)() = s.exit_functions[--s.exit_count];
        if (fn) fn();
    }
    s.running = false;
}

}  // namespace

const char* plat_getenv(const char* name) { return name ? std::getenv(name) : nullptr; }

void plat_at_exit(void (*fn)()) {
    ProcessState& s = state();
    if (!fn || s.exit_count >= ProcessState::kMaxExitFunctions) return;
    for (int i = 0; i < s.exit_count; ++i)
        if (s.exit_functions[i] == fn) return;
    s.exit_functions[s.exit_count++] = fn;
    if (!s.hooked) {
        s.hooked = true;
        std::atexit(run_exit_functions);
    }
}

PlatExitHook plat_set_exit_hook(PlatExitHook hook) {
    PlatExitHook old = state().exit_hook;
    state().exit_hook = hook;
    return old;
}

void plat_exit(int code) {
    run_exit_functions();
    std::fflush(stdout);
    std::fflush(stderr);
    if (PlatExitHook hook = state().exit_hook) hook(code);
    std::exit(code);
}

int plat_run(const std::string& program, const std::vector<std::string>& args) {
    if (program.empty()) return -1;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The child reports a failed exec through a pipe that a successful exec closes.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return -1;
    std::fflush(stdout);
    std::fflush(stderr);
    // A termination signal that comes while the program runs goes to the program too, so
    // that it does not stay behind waiting for input once its caller is gone.
    // They are held back until the program's number is known in the caller and, in the new
    // process, until the caller's dispositions are back: one that comes meanwhile is then
    // passed on, or ends the new process as it would end the program.
    sigset_t termination, mask;
    sigemptyset(&termination);
    for (int sig : kTerminationSignals) sigaddset(&termination, sig);
    ::pthread_sigmask(SIG_BLOCK, &termination, &mask);
    struct sigaction saved[kTerminationCount];
    bool hooked[kTerminationCount];
    catch_termination(saved, hooked);
    pid_t pid = ::fork();
    if (pid < 0) {
        release_termination(saved, hooked);
        ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
        ::close(report[0]);
        ::close(report[1]);
        return -1;
    }
    if (pid == 0) {
        // The program starts with the signal dispositions and mask of its caller.
        release_termination(saved, hooked);
        ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
        ::close(report[0]);
        ::execvp(program.c_str(), argv.data());
        int err = errno;
        ssize_t ignored = ::write(report[1], &err, sizeof err);
        (void)ignored;
        ::_exit(127);
    }
    g_waited_child = pid;
    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    ::close(report[1]);
    int err = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &err, sizeof err);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    // The program's number is forgotten while the ended program still holds it, and only then
    // is the program reaped: a signal passed on meanwhile can only reach this program, never
    // a process that got the number after it.
    siginfo_t ended{};
    int waited;
    while ((waited = ::waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT)) < 0 && errno == EINTR) {
    }
    g_waited_child = 0;
    int status = 0;
    if (waited == 0) {
        while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
    }
    release_termination(saved, hooked);
    if (int sig = g_termination) {
        // The caller was asked to end: it ends by the same signal, now that the program has.
        g_termination = 0;
        std::fflush(stdout);
        std::fflush(stderr);
        ::signal(sig, SIG_DFL);
        ::raise(sig);
    }
    if (waited < 0) return -1;
    if (got == static_cast<ssize_t>(sizeof err)) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}
