// An installed text program run with its input held open: the test types lines, waits until
// a prompt shows, and then stops the program with a signal while it waits there. Everything
// is bounded by deadlines, so a program that hangs fails the check instead of the test run.
//
// The program runs in a process group of its own; whatever of it is still alive when the
// session ends (a program it started and left behind, for instance) is killed then.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "testutil/testutil.h"

namespace held {

class Session {
public:
    // Starts korvin/bin's program with args in cwd, env added to the environment.
    Session(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
            const std::map<std::string, std::string>& env) {
        std::string path = testutil::bin_dir() + "/" + program;
        int in_pipe[2], out_pipe[2];
        if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) return;
        std::string search = testutil::bin_dir() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            dup2(in_pipe[0], 0);
            dup2(out_pipe[1], 1);
            dup2(out_pipe[1], 2);
            if (chdir(cwd.c_str()) != 0) _exit(126);
            setenv("PATH", search.c_str(), 1);
            for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
            std::vector<char*> argv{const_cast<char*>(path.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(path.c_str(), argv.data());
            _exit(127);
        }
        if (pid_ > 0) setpgid(pid_, pid_);
        close(in_pipe[0]);
        close(out_pipe[1]);
        in_ = in_pipe[1];
        out_ = out_pipe[0];
        signal(SIGPIPE, SIG_IGN);
    }
    ~Session() {
        if (pid_ > 0) {
            kill(-pid_, SIGKILL);
            if (!reaped_) waitpid(pid_, nullptr, 0);
        }
        if (in_ >= 0) close(in_);
        if (out_ >= 0) close(out_);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool started() const { return pid_ > 0 && in_ >= 0; }

    // Types bytes on the program's input (which stays open).
    void type(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = write(in_, bytes.data() + done, bytes.size() - done);
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
    }

    // Reads the output until it holds text after what an earlier wait consumed; false when
    // the output ends or the deadline passes first.
    bool wait_for(const std::string& text, int seconds = 20) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            size_t at = out_text_.find(text, seen_);
            if (at != std::string::npos) {
                seen_ = at + text.size();
                return true;
            }
            if (!read_some(deadline)) return false;
        }
    }

    // Sends sig to the program alone and waits until every process that holds its output
    // has ended. The exit status (128 + signal when killed), or -1 when something still held
    // the output at the deadline.
    int stop(int sig, int seconds = 20) {
        kill(pid_, sig);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (read_some(deadline)) {
        }
        if (!out_ended_) return -1;
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        return -1;
    }

    const std::string& output() const { return out_text_; }

private:
    // One read of the output; false at its end or at the deadline.
    bool read_some(std::chrono::steady_clock::time_point deadline) {
        if (out_ended_) return false;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) return false;
            pollfd p{out_, POLLIN, 0};
            int r = poll(&p, 1, static_cast<int>(left));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            char buf[4096];
            ssize_t n = read(out_, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                out_ended_ = true;
                return false;
            }
            out_text_.append(buf, static_cast<size_t>(n));
            return true;
        }
    }

    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    bool reaped_ = false;
    bool out_ended_ = false;
    std::string out_text_;
    size_t seen_ = 0;
};

}  // namespace held
