// Runs a harness over files and directories of inputs, as libFuzzer would run them one by
// one, without libFuzzer: the normal sanitizer build replays the committed corpus this way.
// As under libFuzzer, an input that runs too long or asks for too much memory at once is a
// finding too: it ends the replay with the input's name instead of holding up the tests.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// One allocation of more than 2 GB is reported by AddressSanitizer (libFuzzer's
// -malloc_limit_mb, which tools/fuzz.sh sets through -rss_limit_mb=2048).
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=2048"; }

namespace {

// Seconds an input may take (tools/fuzz.sh gives libFuzzer -timeout=20; the replay runs
// under heavier sanitizers on slower machines).
constexpr unsigned kSecondsPerInput = 60;

char g_current[4096];

void on_timeout(int) {
    static const char head[] = "\nfuzz replay: input ran out of time: ";
    (void)!write(2, head, sizeof head - 1);
    (void)!write(2, g_current, std::strlen(g_current));
    (void)!write(2, "\n", 1);
    _exit(1);
}

void run_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A copy of exactly the input's size, so that a read past its end is caught.
    uint8_t* copy = new uint8_t[bytes.size() ? bytes.size() : 1];
    std::copy(bytes.begin(), bytes.end(), copy);
    std::snprintf(g_current, sizeof g_current, "%s", path.c_str());
    // Named before it runs, so that a sanitizer's report can be traced to its input.
    std::fprintf(stderr, "Running: %s\n", g_current);
    alarm(kSecondsPerInput);
    LLVMFuzzerTestOneInput(copy, bytes.size());
    alarm(0);
    delete[] copy;
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGALRM, on_timeout);
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path p = std::filesystem::absolute(argv[i]);
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(p)) {
            for (const auto& e : std::filesystem::directory_iterator(p))
                if (e.is_regular_file()) files.push_back(e.path());
        } else {
            files.push_back(p);
        }
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            run_file(f);
            ++count;
        }
    }
    std::printf("%d inputs replayed\n", count);
    return count > 0 ? 0 : 1;
}
