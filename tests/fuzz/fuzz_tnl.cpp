// Read netlist: a TNL file read event by event (every event must move on, and record numbers
// stay within the file), then imported into a new design on an A3 page with the installation's
// formats and its source library caestd, in the routing mode of the input's first byte (bit 0:
// AUTOMATIC), and the design saved.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/lgn.h"
#include "base/mem.h"
#include "fuzz_support.h"
#include "schematic/commands/commands.h"
#include "schematic/commands/netimport.h"
#include "schematic/kernel/defaults.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/libreader.h"
#include "schematic/kernel/libsource.h"
#include "schematic/kernel/libwriter.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/pages.h"
#include "schematic/kernel/pagetexts.h"
#include "schematic/kernel/pageview.h"
#include "schematic/kernel/router.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/status.h"
#include "schematic/library/tnl.h"

namespace {

void quiet(const char*) {}

void read_events(const std::string& bytes) {
    TnlReader r;
    if (tnl_open(r, bytes) != TNL_OPEN_OK) return;
    TnlEvent e;
    size_t last = 0;
    for (;;) {
        const TnlEventKind k = tnl_next(r, e);
        if (e.line < 1 || static_cast<size_t>(e.line) > r.records.size()) std::abort();
        if (k != TNL_EVENT_ENTRY) return;
        // Each entry consumes at least its own record.
        if (r.next <= last) std::abort();
        last = r.next;
        for (const TnlField& f : e.fields)
            if (f.line < e.line || static_cast<size_t>(f.line) > r.records.size()) std::abort();
    }
}

bool open_session(bool automatic) {
    sch_program_reset();
    sch_status_reset();
    sch_defaults_reset();
    sch_set_routing_mode(automatic ? SCH_ROUTING_AUTOMATIC : SCH_ROUTING_OFF);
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
    if (sch_load_formats(frm) != SCH_FORMAT_LOADED || lib_add_source_library(LIB_FIRST, nullptr, "caestd") != 1)
        return false;
    SheetFormat* a3 = sch_find_format("A3");
    if (!a3 || !sch_read_format(a3)) return false;
    Page* page = sdb_new_page("1", a3, sdb_state().root_level);
    if (!page) return false;
    sch_show_page(page);
    return true;
}

void close_session() {
    net_import_reset();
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzz::enter_scratch();
    if (!fuzz::open_display_once()) return 0;
    lgn_reset_for_tests();
    mem_reset_for_tests();
    mem_enable_warnings(0);
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    read_events(bytes);
    fuzz::write_file("in.tnl", bytes);
    if (open_session(data[0] & 1)) {
        net_import_tnl("in.tnl");
        lib_write_design_library("netlist", "1", "schematic 2.2.3");
    }
    close_session();
    return 0;
}
