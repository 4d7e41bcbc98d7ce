// FETCH DESIGN: a design library read into the schematic's drawing database as the editor reads
// it (the installation's formats and its source library caestd at hand), every page of the top
// level shown on the headless display (connections saved unrouted are routed then, as in the
// editor), the design saved again, fetched again in a new session
// and saved once more. The input's first byte sets the Libraries switch (bit 0: LOCK); the rest
// holds the files of the design library "design" in the order of their numbers (".lib", ".pin",
// ".par", ".sym", ".mac", ".sch", ".pcs", ".cif", ".spc"), separated by lines "@@". What the
// editor saves it fetches again, and a design saved from a fetch of its own save is saved with
// the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/lgn.h"
#include "base/mem.h"
#include "fuzz_support.h"
#include "schematic/commands/commands.h"
#include "schematic/kernel/defaults.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/fetch.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/libreader.h"
#include "schematic/kernel/libsource.h"
#include "schematic/kernel/libwriter.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/pages.h"
#include "schematic/kernel/pagetexts.h"
#include "schematic/kernel/pageview.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"
#include "schematic/kernel/status.h"
#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"

namespace {

void quiet(const char*) {}

// The editor's state for reading and writing designs, as the program sets it up.
bool open_session(bool locked) {
    sch_program_reset();
    sch_status_reset();
    sch_defaults_reset();
    if (locked) sch_status_panel().entries[SCH_STATUS_LIBRARIES].value = SCH_LIBRARIES_LOCK;
    SdbHooks& h = sdb_state().hooks;
    h = SdbHooks{};
    h.show = quiet;
    h.report = quiet;
    if (!sdb_init()) return false;
    scmd_install_route_hooks();
    sch_install_format_hooks();
    sch_install_page_text_hook();
    char frm[256];
    lgn_resolve(frm, sizeof frm, "schematic.frm", 0);
    return sch_load_formats(frm) == SCH_FORMAT_LOADED && lib_add_source_library(LIB_FIRST, nullptr, "caestd") == 1;
}

void close_session() {
    sch_page_view_reset();
    sch_draw_reset();
    sch_grid_reset();
    sch_free_pick_lists();
    sch_free_formats();
    lib_writer_clear();
    lib_reader_reset();
    sdb_free_all();
    sch_program_reset();
    sch_status_reset();
    sch_defaults_reset();
}

// Every page of the fetched design's top level shown, as the page chooser shows them.
void show_pages() {
    Level* root = sdb_state().root_level;
    if (!root) return;
    ring_for_each<Page>(root->pages, [](Page* page) {
        if (Page* old = sdb_state().current_page; old && old != page) sch_erase_page_segments(old, 1);
        sch_show_page(page);
    });
    if (Page* page = sdb_state().current_page) sch_erase_page_segments(page, 1);
}

std::string library_bytes(const std::string& name) {
    std::string all;
    for (int k = 0; k < LIB_FILES; ++k) {
        std::string file = lib_file_name(name, k);
        FILE* f = std::fopen(file.c_str(), "rb");
        all += "@@";
        if (!f) continue;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) all.append(buffer, n);
        std::fclose(f);
    }
    return all;
}

// Fetches a design in a new session and saves it under another name; false when the fetch or
// the save fails.
bool fetch_and_save(const std::string& design, const std::string& saved, bool locked, bool draw) {
    bool done = open_session(locked) && sch_fetch_design(design) == SCH_FETCH_DONE;
    if (done && draw) show_pages();
    done = done && lib_write_design_library(saved.c_str(), "1", "schematic 2.2.3") == 1;
    close_session();
    return done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzz::enter_scratch();
    if (!fuzz::open_display_once()) return 0;
    lgn_reset_for_tests();
    mem_reset_for_tests();
    mem_enable_warnings(0);
    const bool locked = data[0] & 1;
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    // The files the input holds; those after its last part are missing.
    bool more = true;
    for (int k = 0; k < LIB_FILES && more; ++k) {
        size_t at = rest.find("\n@@\n");
        fuzz::write_file(lib_file_name("DESIGN", k).c_str(), rest.substr(0, at));
        more = at != std::string::npos;
        if (more) rest.erase(0, at + 4);
    }
    if (!fetch_and_save("DESIGN", "AGAIN", locked, true)) return 0;
    // What was saved is read back, and saved from there it stays as it is.
    if (!fetch_and_save("AGAIN", "THIRD", locked, false)) std::abort();
    if (library_bytes("AGAIN") != library_bytes("THIRD")) std::abort();
    return 0;
}
