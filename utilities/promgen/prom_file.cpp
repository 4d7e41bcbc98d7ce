// Reading the word records of a PROM file.
#include "utilities/promgen/prom_file.h"

#include <cstring>

#include "platform/files.h"

bool prom_read_words(const char* file_name, PromWords* out, int32_t max_words) {
    out->text.clear();
    out->start.assign(1, 0);
    out->ended = false;
    PlatStream* s = plat_stream_open(file_name, PLAT_STREAM_READ_BYTES);
    if (!s) return false;
    const size_t mark = std::strlen(PROM_END_MARK);
    size_t begin = 0;       // where the record being read begins in text
    bool any = false;       // the record being read has a character (a last line without LF)
    for (;;) {
        int c = plat_stream_getc(s);
        bool end_of_file = c < 0 || c == 0x1A;
        if (!end_of_file && c != '\n') {
            if (c == '\r') continue;
            any = true;
            if (out->text.size() - begin < static_cast<size_t>(PROM_MAX_FILE_BITS))
                out->text.push_back(static_cast<char>(c));
            continue;
        }
        if (end_of_file && !any) break;
        if (out->text.compare(begin, mark, PROM_END_MARK) == 0) {
            out->ended = true;
            break;
        }
        // Offsets are 32-bit: a file too large for them ends where they would overflow.
        if (out->count() >= max_words || out->text.size() > UINT32_MAX - 2u * PROM_MAX_FILE_BITS) break;
        begin = out->text.size();
        out->start.push_back(static_cast<uint32_t>(begin));
        any = false;
        if (end_of_file) break;
    }
    plat_stream_close(s);
    // The end record, or a record beyond the limit, is not kept.
    out->text.resize(out->start.back());
    return true;
}
