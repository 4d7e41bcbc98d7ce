// Shared set-up of the fuzz harnesses (see fuzz_support.h).
#include "fuzz_support.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/elog.h"
#include "base/ring.h"
#include "graphics/gk.h"
#include "testutil/exit_trap.h"
#include "testutil/graphics_session.h"

namespace fuzz {

namespace {

std::string g_scratch;

// Messages meant for the user's screen are dropped (the log file still gets them).
void quiet(const char*) {}

// The scratch directory goes with the process, so that runs leave nothing in $TMPDIR.
void remove_scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(g_scratch, ignored);
}

}  // namespace

std::string korvin_dir() {
    const char* dir = std::getenv("CAE_TEST_KORVIN");
    return dir && *dir ? dir : CAE_FUZZ_KORVIN_DIR;
}

void enter_scratch() {
    if (g_scratch.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/cae-fuzz-XXXXXX";
        char* made = mkdtemp(pattern.data());
        if (!made) {
            std::perror("mkdtemp");
            std::abort();
        }
        g_scratch = made;
        std::atexit(remove_scratch);
        setenv("CAE_CLOCK", "1991-10-08,13:53:39", 1);
        setenv("FG_DISPLAY", "headless", 1);
        unsetenv("CAE_INPUT");
        unsetenv("CAE_HEAP_LIMIT");
        std::string path = korvin_dir() + "/bin:/usr/bin:/bin";
        setenv("PATH", path.c_str(), 1);
        // An input may ask for large files (a PROM of sixteen million words): writes past a
        // few megabytes fail instead of filling the disk.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit;
        limit.rlim_cur = limit.rlim_max = 8 << 20;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (chdir(g_scratch.c_str()) != 0) std::abort();
    // Every input starts from an empty directory.
    std::error_code ignored;
    for (const auto& e : std::filesystem::directory_iterator(g_scratch, ignored))
        std::filesystem::remove_all(e.path(), ignored);
    elog_set_output_hook(quiet);
}

void write_file(const char* name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(name, "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

void write_file(const char* name, const std::string& bytes) {
    write_file(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

int run_trapped(void (*body)(void*), void* context) {
    std::optional<int> code = testutil::run_until_exit([&] { body(context); });
    return code ? *code : -1;
}

void close_display() { testutil::reset_graphics(); }

bool open_display(const std::string& script) {
    close_display();
    write_file("input.txt", script);
    setenv("CAE_INPUT", "input.txt", 1);
    setenv("FG_DISPLAY", "headless", 1);
    return testutil::open_headless_display("fuzz");
}

namespace {

// The segments of the display as it was opened (the dialogue window's among them).
std::set<int> g_opened_segments;

std::vector<int> segment_numbers() {
    std::vector<int> numbers;
    for (Segment* seg = ring_first_as<Segment>(gk_state().segments); seg; seg = ring_first_as<Segment>(seg))
        numbers.push_back(seg->number);
    return numbers;
}

}  // namespace

bool open_display_once() {
    static bool open = false;
    if (!open) {
        open = open_display("");
        if (open)
            for (int n : segment_numbers()) g_opened_segments.insert(n);
        return open;
    }
    // What the input before drew goes: left behind, every later input would walk it (and
    // the display grow) on each segment it looks up.
    for (int n : segment_numbers())
        if (!g_opened_segments.count(n)) gk_delete_segment(n);
    return true;
}

void split(const uint8_t* data, size_t size, const std::string& separator, std::string* first,
           std::string* second) {
    std::string all(reinterpret_cast<const char*>(data), size);
    size_t at = all.find(separator);
    if (at == std::string::npos) {
        *first = all;
        second->clear();
        return;
    }
    *first = all.substr(0, at);
    *second = all.substr(at + separator.size());
}

}  // namespace fuzz
