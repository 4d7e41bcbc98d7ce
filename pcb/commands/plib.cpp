// Loading the source libraries named in the logical-names file.
#include "pcb/commands/plib.h"

#include <cstring>

#include "base/lgn.h"
#include "base/text.h"
#include "platform/files.h"
#include "schematic/library/libfiles.h"

namespace {

// The library that is current for the source-library commands and Define; plib_reset clears it to
// null.
PlibState g_plib;
DesignNetlist g_netlist;

constexpr char kHeading[] = "%LIBRARY INSERT";

}  // namespace

PlibState& plib_state() { return g_plib; }

DesignNetlist& pcb_netlist() { return g_netlist; }

void plib_reset() {
    dlib_free_netlist(g_netlist);
    // The state is cleared after the netlist is freed, so current never keeps pointing at a
    // descriptor of the freed ring.
    g_plib = PlibState{};
}

LibraryFiles* plib_new_library(const std::string& name) {
    DesignNetlist& net = g_netlist;
    // The ring is created on first use, so a library can be added whether or not the start-up load
    // ran.
    if (!net.libraries) dlib_init(net);
    LibraryFiles* library = dlib_new_library(net, name);
    if (!library) return nullptr;
    for (std::string& file : library->file_names) {
        char translated[256];
        // Each file name of the descriptor is replaced in place by its translation through the
        // logical names, in a 256-byte buffer.
        lgn_resolve(translated, sizeof translated, file.c_str(), 0);
        file = translated;
    }
    return library;
}

void plib_load_source_libraries() {
    char name[256];
    lgn_resolve(name, sizeof name, "cae.lgn", 0);
    PlatStream* s = plat_stream_open(name, PLAT_STREAM_READ);
    if (!s) return;
    DesignNetlist& net = g_netlist;
    if (!net.libraries) dlib_init(net);
    dlib_show(net, "\nLoading source libraries");
    std::string line;
    bool in_section = false;
    while (plat_stream_getline(s, line)) {
        if (!in_section) {
            // Only the start of a line is compared, so text after "%LIBRARY INSERT" does not
            // matter; the heading line itself is consumed and never read as a library.
            in_section = line.compare(0, std::strlen(kHeading), kHeading) == 0;
            continue;
        }
        // A line beginning with '%' opens the next section and ends the list; blank lines inside
        // the section are only skipped.
        if (!line.empty() && line[0] == '%') break;
        std::string library = text_trimmed(line, TEXT_TRIM_BOTH, TEXT_BLANKS_SPACE_TAB);
        text_lower(library.data());
        if (!library.empty()) plib_new_library(library);
    }
    plat_stream_close(s);
    // The first descriptor of the ring becomes current, which right after plib_reset is the first
    // library named in the section.
    LibraryFiles* first = ring_first_as<LibraryFiles>(net.libraries);
    if (first) {
        g_plib.current = first;
        dlib_open_library_file(net, first, LIB_LIB);
    }
    dlib_show(net, " (OK)");
}

int plib_seek_library_entry(LibraryFiles* library, int k, const std::string& name, int32_t* cached, LibDecoder& d,
                            int32_t* number) {
    DesignNetlist& net = g_netlist;
    if (!library || name.empty() || !dlib_open_library_file(net, library, k)) return 0;
    const LibImage& image = *library->images[k];
    // A kept number of 0 or less counts as none, so the index is asked straight away.
    const bool kept = cached && *cached > 0;
    if (!kept || !lib_entry_decoder(image, *cached, name, d)) {
        const int32_t record = lib_index_find(image, *library->indexes[k], name);
        if (record <= 0 || !lib_entry_decoder(image, record, name, d)) {
            if (cached) *cached = 0;
            return 0;
        }
        // The warning is logged only when a kept number existed and failed; a first lookup with
        // *cached at 0 is silent.
        if (kept)
            dlib_report(net, text_format("\nTVK030 Warning, slow access to data in file %s",
                                         library->file_names[k].c_str()));
        if (cached) *cached = record;
    }
    if (number) {
        // The integer is read from a copy, so d moves past it only when the read succeeds and
        // otherwise stays at the start of the data.
        LibDecoder probe = d;
        int32_t value = 0;
        if (dec_int(probe, value)) {
            *number = value;
            d = probe;
        } else {
            *number = 0;
        }
    }
    return 1;
}
