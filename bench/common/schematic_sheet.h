// Generated schematic pages for the benchmarks: a fresh database with a sheet format of R rows
// and C columns, and a gate type of four pins.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/mem.h"
#include "platform/files.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/libwriter.h"
#include "schematic/kernel/sdb.h"

namespace bench_sheet {

// A repeatable stream of numbers (a linear congruential generator).
struct Numbers {
    uint32_t state;
    int below(int n) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<uint32_t>(n));
    }
};

// A name of a prefix and a number (made without string concatenation, which GCC 12 warns about
// wrongly in optimised builds).
inline std::string numbered(const char* prefix, int n) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%d", prefix, n);
    return buffer;
}

// A fresh database with page "1" (current) on a format of R rows and C columns (band width 8,
// references 10 characters wide: margin width 19), and its grid map. The format is returned.
inline SheetFormat* fresh_database(int rows, int columns) {
    sdb_free_all();
    sch_grid_reset();
    sch_free_formats();
    mem_reset_for_tests();
    sdb_init();
    sch_install_format_hooks();
    SheetFormat* f = mem_new<SheetFormat>();
    f->name = "BENCH";
    f->texts = ring_new();
    f->polylines = ring_new();
    f->rows = static_cast<int16_t>(rows);
    f->columns = static_cast<int16_t>(columns);
    f->band_width = 8;
    f->reference_width = 10;
    ring_insert_before(f, sdb_state().formats);
    sdb_state().current_page = sdb_new_page("1", f, sdb_state().root_level);
    sch_grid_allocate(rows, columns, f->band_width);
    return f;
}

// A gate of four pins named A..D on a body of 4 x 4 grid units: two leaving left at rows 1
// and 3, two leaving right.
inline CompType* gate_type() {
    CompType* t = sdb_new_component_type("GATE", 1);
    ring_insert_before(t, sdb_state().types);
    FuncPart* f = sdb_new_func_part(1, 0, 4);
    f->symbol = sdb_new_symbol(1.0);
    f->symbol->width = 4;
    f->symbol->height = 4;
    const float lines[4][4] = {{1, 0, 1, -2}, {3, 0, 3, -2}, {1, 4, 1, 6}, {3, 4, 3, 6}};
    for (int i = 0; i < 4; ++i) {
        PinDef* d = sdb_new_pin_def(i + 1, 0);
        d->texts[0] = std::string(1, static_cast<char>('A' + i));
        d->x1 = lines[i][0];
        d->y1 = lines[i][1];
        d->x2 = lines[i][2];
        d->y2 = lines[i][3];
        f->pins[static_cast<size_t>(i)] = d;
    }
    t->parts[0] = f;
    return t;
}

// The results of a benchmark kept for comparing two builds: with BENCH_SAVE_DIR set (run the
// benchmark from that folder, with CAE_CLOCK fixed) the design libraries are written there and
// a line per operation gives a checksum of the grid map as the operation left it.
struct Results {
    std::string log;
    bool wanted() const { return std::getenv("BENCH_SAVE_DIR") != nullptr; }
    // Appends "<what> <checksum of the map's cells>".
    void map(const std::string& what) {
        if (!wanted()) return;
        const RoutingGrid& g = sch_grid();
        uint64_t h = 1469598103934665603ull;
        for (int32_t i = 0; g.words && i <= g.last_word; ++i) h = (h ^ g.words[i]) * 1099511628211ull;
        char line[64];
        std::snprintf(line, sizeof line, " %016llx\n", static_cast<unsigned long long>(h));
        log += what + line;
    }
    // Writes the design library of the database under a design name.
    void library(const char* design) {
        if (wanted()) lib_write_design_library(design, "1", "BENCH");
    }
    // Writes the log to a file of the working folder.
    void finish(const std::string& file) {
        if (wanted()) plat_replace_file(file.c_str(), log.data(), log.size());
        log.clear();
    }
};

}  // namespace bench_sheet
