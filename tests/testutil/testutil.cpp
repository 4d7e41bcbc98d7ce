// Helpers shared by the tests: scratch directories, files, fixtures and running programs.
#include "testutil/testutil.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testutil {

namespace fs = std::filesystem;

// mkdtemp replaces the trailing XXXXXX in place, so the pattern is copied into a writable,
// terminated buffer; an empty TMPDIR counts as unset.
TempDir::TempDir(bool enter) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/cae-test-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
    if (enter) {
        // The old directory is kept only when entering; a non-empty old_cwd_ is what tells the
        // destructor to go back.
        old_cwd_ = fs::current_path().string();
        fs::current_path(path_);
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // Going back first keeps the process out of the directory being removed; the error_code forms
    // keep the destructor from throwing when either step fails.
    if (!old_cwd_.empty()) fs::current_path(old_cwd_, ec);
    fs::remove_all(path_, ec);
}

StdoutToFile::StdoutToFile() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/cae-stdout-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    file_ = mkstemp(buf.data());
    if (file_ < 0) throw std::runtime_error("mkstemp failed");
    // Unlinking at once leaves the file reachable only through file_, so nothing stays on disk
    // afterwards.
    unlink(buf.data());
    // Flushing before the switch sends what stdio already holds to the old stdout, not into the
    // file.
    std::fflush(stdout);
    saved_ = dup(1);
    dup2(file_, 1);
}

StdoutToFile::~StdoutToFile() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
    close(file_);
}

std::string StdoutToFile::shown() const {
    std::string text;
    char chunk[4096];
    for (off_t at = 0;;) {
        // pread leaves alone the offset that fd 1 shares with file_, so reading here does not
        // disturb later writes; an error or end of file ends the read.
        ssize_t n = pread(file_, chunk, sizeof chunk, at);
        if (n <= 0) return text;
        text.append(chunk, static_cast<size_t>(n));
        at += n;
    }
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool file_exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool replace_or_cut(std::string& text, const char* from, const char* to) {
    const size_t at = text.find(from);
    if (at == std::string::npos) return false;
    if (to) {
        text.replace(at, std::char_traits<char>::length(from), to);
    } else {
        text.erase(at);
    }
    return true;
}

std::string through_named_pipe(const std::string& path, const std::function<void()>& writer) {
    if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("cannot make the pipe " + path);
    // Opening the reading end without blocking first lets the blocking open for writing below
    // return at once, since a reader then exists.
    const int in = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (in < 0) throw std::runtime_error("cannot open the pipe " + path + " for reading");
    const int out = ::open(path.c_str(), O_WRONLY);
    if (out < 0) {
        ::close(in);
        throw std::runtime_error("cannot open the pipe " + path + " for writing");
    }
    writer();
    ::close(out);
    // Once out is closed the pipe may have no writer left, so reads drain what is buffered until 0
    // (or an error) ends the loop.
    std::string received;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(in, chunk, sizeof chunk)) > 0) received.append(chunk, static_cast<size_t>(n));
    ::close(in);
    return received;
}

void ScopedEnv::set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // The old value is saved even for a name already set here; undoing newest first means setting
    // A twice gives A back its value from before the first set.
    saved_.push_back({name, old != nullptr, old ? old : ""});
    if (value) setenv(name, value, 1);
    else unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->had) setenv(it->name.c_str(), it->value.c_str(), 1);
        else unsetenv(it->name.c_str());
    }
}

static std::string env_or(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    // An empty value counts as unset, so the fallback is used.
    return v && *v ? v : fallback;
}

// The environment may point a test run elsewhere; the build's own paths are the default.
std::string bin_dir() { return env_or("CAE_TEST_BIN", CAE_TEST_BIN_DIR); }
std::string korvin_dir() { return env_or("CAE_TEST_KORVIN", CAE_TEST_KORVIN_DIR); }
std::string fixtures_dir() { return env_or("CAE_TEST_FIXTURES", CAE_TEST_FIXTURES_DIR); }
std::string fixture(const std::string& relative) { return fixtures_dir() + "/" + relative; }
std::string xvfb_run() { return CAE_TEST_XVFB_RUN; }

std::string window_test_library() {
    std::string run = xvfb_run();
    size_t slash = run.rfind('/');
    // The library is looked for beside xvfb_run, or in the current directory when that path has no
    // slash.
    return (slash == std::string::npos ? std::string(".") : run.substr(0, slash)) + "/window-test.sh";
}

namespace {

// Writes until all data is out, going on after short writes and EINTR; any other error ends it
// with the rest unwritten.
void write_all(int fd, const std::string& data) {
    size_t off = 0;
    while (off < data.size()) {
        ssize_t n = ::write(fd, data.data() + off, data.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        off += static_cast<size_t>(n);
    }
}

}  // namespace

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const RunOptions& options) {
    // A bare name is taken from bin_dir; a name with a slash is used as given.
    std::string path = program.find('/') != std::string::npos ? program : bin_dir() + "/" + program;
    int in_pipe[2], out_pipe[2], err_pipe[2];
    int master = -1;
    if (pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
    // With a pty the slave end serves as both stdin and stdout and the master is the parent's only
    // end; stderr is a pipe in both modes, so err never mixes with out.
    if (options.use_pty) {
        if (openpty(&master, &in_pipe[0], nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        in_pipe[1] = -1;
        out_pipe[0] = -1;
        out_pipe[1] = in_pipe[0];
    } else {
        if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
    }

    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (options.use_pty) {
            // A new session lets the slave become the child's controlling terminal.
            setsid();
            ioctl(in_pipe[0], TIOCSCTTY, 0);
            dup2(in_pipe[0], 0);
            dup2(in_pipe[0], 1);
            close(master);
        } else {
            dup2(in_pipe[0], 0);
            dup2(out_pipe[1], 1);
            close(in_pipe[1]);
            close(out_pipe[0]);
        }
        dup2(err_pipe[1], 2);
        close(err_pipe[0]);
        // 126 marks a directory that could not be entered and 127 a program that could not be
        // started, so both show in exit_code.
        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
        std::string p = bin_dir() + ":" + env_or("PATH", "/usr/bin:/bin");
        setenv("PATH", p.c_str(), 1);
        // PATH changes only in the child; unset_env goes before env, so a name in both ends up
        // set.
        for (const auto& name : options.unset_env) unsetenv(name.c_str());
        for (const auto& [k, v] : options.env) setenv(k.c_str(), v.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(path.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }

    RunResult result;
    // The parent closes the child's ends so that its reads see end of file once the child has
    // gone.
    close(err_pipe[1]);
    int in_fd, out_fd;
    if (options.use_pty) {
        close(in_pipe[0]);
        in_fd = master;
        out_fd = master;
    } else {
        close(in_pipe[0]);
        close(out_pipe[1]);
        in_fd = in_pipe[1];
        out_fd = out_pipe[0];
    }
    // Ignored for the whole test process, so writing input to a program that has already exited
    // fails with an error instead of ending the test.
    signal(SIGPIPE, SIG_IGN);
    // Feed the input in one go; on a pseudo-terminal end of input is Ctrl-D on an empty line.
    write_all(in_fd, options.input);
    // Closing the pipe lets the program see end of input; the pty master stays open because it is
    // also the output end.
    if (!options.use_pty) close(in_fd);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
    bool out_open = true, err_open = true;
    char buf[4096];
    while (out_open || err_open) {
        pollfd fds[2];
        int n = 0;
        if (out_open) fds[n++] = {out_fd, POLLIN, 0};
        if (err_open) fds[n++] = {err_pipe[0], POLLIN, 0};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        // At the deadline the child is killed and reading stops; the wait below then sees signal
        // 9, giving exit code 128 + 9 = 137.
        if (left <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        int r = poll(fds, n, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) continue;
        for (int i = 0; i < n; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t got = read(fds[i].fd, buf, sizeof buf);
            bool is_out = fds[i].fd == out_fd && out_open;
            // A read of 0 or an error closes that stream for the loop; on a pty the master gives
            // an error once the child's side is closed, which ends output the same way.
            if (got <= 0) {
                if (is_out) out_open = false; else err_open = false;
            } else if (is_out) {
                result.out.append(buf, static_cast<size_t>(got));
            } else {
                result.err.append(buf, static_cast<size_t>(got));
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // In pty mode out_fd is the master, the same descriptor as in_fd, so this one close serves
    // both.
    close(out_fd);
    close(err_pipe[0]);
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) result.exit_code = 128 + WTERMSIG(status);
    return result;
}

}  // namespace testutil

// Blocks that the system's display libraries (reached through SDL) keep until the process
// ends are not leaks of ours; every test binary links this file, so LeakSanitizer reads
// this list without any setting.
extern "C" const char* __lsan_default_suppressions() {
    // One suppression a line, each matching leaks whose stack passes through the named library.
    return "leak:libdbus-1.so\nleak:libX11.so\nleak:libSDL2\n";
}
