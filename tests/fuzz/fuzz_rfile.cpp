// Record files and the indexed lookup: a file of the input's bytes read as a random-access
// file through its index and as a text stream field by field. A field that cannot be read
// ends the program (trapped).
#include <cstdint>
#include <cstring>

#include "base/mem.h"
#include "base/rfile.h"
#include "fuzz_support.h"

namespace {

RecordFile* g_file = nullptr;

void close_file() {
    if (!g_file) return;
    rf_free(g_file);
    g_file = nullptr;
}

RecordFile* open(RecordFile* f, int length) {
    g_file = f;
    if (!f || rf_open(f, rf_new_buffer(length), length) != 1) {
        close_file();
        return nullptr;
    }
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    fuzz::enter_scratch();
    // The first byte chooses the record length, the second the order of the field reads.
    const int length = 1 + data[0] % 96;
    const uint8_t reads = data[1];
    fuzz::write_file("rec.dat", data + 2, size - 2);

    auto indexed = [&] {
        if (!open(rf_new_random("rec.dat/access:ronly"), length)) return;
        static const char* const keys[] = {"alpha", "beta", "", "%", "zzzzzzzz", "A B"};
        for (int mode = 0; mode < 4; ++mode)
            for (const char* key : keys)
                if (rf_find_indexed_record(key, g_file, static_cast<RfIndexMode>(mode)) != 0) rf_read_record(g_file);
        close_file();
    };
    fuzz::run_trapped(indexed);
    close_file();

    auto fields = [&] {
        if (!open(rf_new_stream("rec.dat"), length)) return;
        char text[128];
        for (int i = 0; i < 64 && rf_read_record(g_file); ++i) {
            rf_set_column(g_file, 1);
            switch ((reads >> (2 * (i % 4))) & 3) {
            case 0:
                rf_get_string(text, sizeof text, g_file, ' ');
                rf_get_chars(text, sizeof text, g_file, 5);
                break;
            case 1:
                rf_get_integer(g_file);
                break;
            case 2:
                rf_get_real(g_file);
                break;
            default:
                while (rf_next_char(g_file) != 0x1A && rf_column(g_file) <= length) rf_set_column(g_file, rf_column(g_file) + 1);
                break;
            }
        }
        close_file();
    };
    fuzz::run_trapped(fields);
    close_file();
    return 0;
}
