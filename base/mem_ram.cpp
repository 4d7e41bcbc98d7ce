// The "%RAM" section of the logical-names file: extra heap and the video region.
// Kept apart from the allocator because it needs the logical names.
#include <cstdio>

#include "base/cfg.h"
#include "base/lgn.h"
#include "base/mem.h"

namespace {

constexpr uint32_t kChunkParagraphs = 4095;

// Adds a usable region to the budget in chunks of at most 4095 paragraphs, as the heap
// took them; a region that would overflow the count is cut where it would.
void add_region(MemoryReserves& m, uint32_t start, uint32_t end) {
    while (start < end) {
        uint32_t n = end - start < kChunkParagraphs ? end - start : kChunkParagraphs;
        uint32_t bytes = n * 16u;
        if (m.total_added > UINT32_MAX - bytes) return;
        m.total_added += bytes;
        start += n;
    }
}

}  // namespace

int mem_read_ram_section() {
    MemoryReserves& m = mem_state();
    if (m.ram_read) return 1;
    m.ram_read = true;

    char name[256];
    lgn_resolve(name, sizeof name, "cae.lgn", 0);
    TextStream* s = plat_stream_open(name, PLAT_STREAM_READ);
    if (!s) return 0;

    char line[CFG_LINE] = "";
    if (cfg_find_heading(s, line, sizeof line, "%RAM")) {
        do {
            if (line[0] == '%') break;
            char letter = 0;
            unsigned long start = 0, end = 0;
            if (std::sscanf(line, "%c %lX %lX", &letter, &start, &end) != 3) continue;
            uint32_t from = static_cast<uint32_t>(start), to = static_cast<uint32_t>(end);
            if (letter == 'N' || letter == 'n') {
                // The region is counted into the budget; there is no physical memory to
                // test here, so the write test always holds.
                add_region(m, from, to);
            } else if (letter == 'P' || letter == 'p') {
                if (m.video_paragraphs == 0 && to > from && to - from <= 0xFFFFu) {
                    m.video_start = from;
                    m.video_paragraphs = static_cast<uint16_t>(to - from);
                }
            }
        } while (cfg_read_line(line, sizeof line, s));
    }
    plat_stream_close(s);
    return 1;
}
