// Environment, exit with clean-up, and running other programs without a shell.
#include "platform/process.h"

#include <fcntl.h>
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
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return -1;
    }
    if (pid == 0) {
        ::close(report[0]);
        ::execvp(program.c_str(), argv.data());
        int err = errno;
        ssize_t ignored = ::write(report[1], &err, sizeof err);
        (void)ignored;
        ::_exit(127);
    }
    ::close(report[1]);
    int err = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &err, sizeof err);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (got == static_cast<ssize_t>(sizeof err)) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}
