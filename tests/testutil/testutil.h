// Helpers shared by the tests: scratch directories, whole-file reads and writes,
// and running an installed program with a scripted environment and stdin.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testutil {

// The fixed clock of the tests (the value of CAE_CLOCK): stamps, ids and golden files are
// made with it.
constexpr const char* kFixedClock = "1991-10-08,13:53:39";

// Sets environment variables for the lifetime of the object (a null value removes one)
// and gives each its old value back, newest first, on destruction.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const char* name, const char* value) { set(name, value); }
    ScopedEnv(const char* name, const std::string& value) { set(name, value.c_str()); }
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    void set(const char* name, const char* value);
    void set(const std::string& name, const std::string& value) { set(name.c_str(), value.c_str()); }
    void unset(const char* name) { set(name, nullptr); }

private:
    struct Saved {
        std::string name;
        bool had;
        std::string value;
    };
    std::vector<Saved> saved_;
};

// A fresh directory under $TMPDIR, removed with its contents on destruction.
// With enter = true the process works inside it until destruction.
class TempDir {
public:
    explicit TempDir(bool enter = false);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    std::string old_cwd_;
};

// The process's stdout (fd 1) goes to a fresh unnamed file until destruction, when what
// stdio holds is flushed there and stdout is put back. shown() is what has reached the file
// so far: what stdio still holds has not.
class StdoutToFile {
public:
    StdoutToFile();
    ~StdoutToFile();
    StdoutToFile(const StdoutToFile&) = delete;
    StdoutToFile& operator=(const StdoutToFile&) = delete;
    std::string shown() const;

private:
    int file_ = -1;
    int saved_ = -1;
};

std::string read_file(const std::string& path);          // bytes, empty when missing
bool file_exists(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
// Replaces the first `from` of text by `to`, or with `to` null cuts the text where `from`
// begins: one spoilt copy of a good fixture. False, and text unchanged, when `from` is absent.
bool replace_or_cut(std::string& text, const char* from, const char* to);
// Makes a named pipe at path and holds both of its ends open while writer runs, so that a
// program writing into it neither waits for a reader nor leaves one waiting (what it writes
// must fit the pipe's buffer); returns what came through. Throws when the pipe cannot be made
// or opened.
std::string through_named_pipe(const std::string& path, const std::function<void()>& writer);

// Directories of the build (compiled in; CAE_TEST_BIN, CAE_TEST_KORVIN and
// CAE_TEST_FIXTURES in the environment override them).
std::string bin_dir();       // the installed programs (korvin/bin of the build tree)
std::string korvin_dir();    // the installation root of the build tree
std::string fixtures_dir();  // tests/fixtures of the source tree
std::string fixture(const std::string& relative);   // fixtures_dir() + "/" + relative
// Runs a command under an X server of its own, like "xvfb-run -a -s ARGS command...", but the
// server picks its display itself, so window tests may run in parallel.
std::string xvfb_run();
// The shell helpers of the window tests (window-test.sh beside xvfb-run-here): their drive
// scripts source it and wait with it for the program to be ready instead of pausing.
std::string window_test_library();

struct RunResult {
    int exit_code = -1;      // exit status, or 128 + signal number
    std::string out;
    std::string err;
};

struct RunOptions {
    std::string cwd;                            // empty: the current directory
    std::map<std::string, std::string> env;     // added to (or replacing in) the environment
    std::vector<std::string> unset_env;         // removed from the environment
    std::string input;                          // written to the program's stdin, then closed
    bool use_pty = false;                       // stdin/stdout on a pseudo-terminal
    int timeout_seconds = 60;                   // killed after this long (exit code 137)
};

// Runs a program of korvin/bin (or a path when the name holds '/') with argv[1..].
// PATH gets korvin/bin of the build tree in front so the installation is found.
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const RunOptions& options = {});

}  // namespace testutil
