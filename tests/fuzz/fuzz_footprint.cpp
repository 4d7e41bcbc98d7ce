// Footprint libraries: the ".pcs" file of a library as the layout editor reads footprints from
// it. Every indexed entry is read with the footprint reader, from the record the index gives
// and from the record after it (a stale kept record), and the whole data of the file after its
// index is read as one footprint as well.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "pcb/netlist/footprint.h"
#include "schematic/library/libfiles.h"

namespace {

void read_entry(const LibImage& image, int32_t record, const std::string& key) {
    LibDecoder d;
    if (!lib_entry_decoder(image, record, key, d)) return;
    Footprint fp;
    std::string why;
    if (!fp_read(d, fp, &why)) return;
    // What a read footprint promises its users: dimensions and points within a board word,
    // every index of a dimension within the list.
    auto in_list = [&](int i) { return i >= -1 && i < static_cast<int>(fp.dims.size()); };
    for (int i : fp.dim)
        if (!in_list(i)) std::abort();
    for (const FpMember& m : fp.members) {
        for (int i : m.dim)
            if (!in_list(i)) std::abort();
        for (const FpPad& p : m.pads)
            if (!in_list(p.hole) || !in_list(p.land) || !in_list(p.x) || p.polygon.size() > FP_MAX_POINTS) std::abort();
    }
    if (fp.outline.size() > FP_MAX_POINTS) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch();
    fuzz::write_file("fplib.pcs", data, size);
    LibImage image;
    if (lib_load_image("fplib.pcs", image) != 1) return 0;
    LibFileHead head;
    if (lib_read_head(image, head)) {
        size_t looked = 0;
        for (const LibIndexEntry& entry : head.index) {
            if (++looked > 64) break;
            const int32_t record = lib_find_entry(image, entry.key);
            if (record > 0) read_entry(image, record, entry.key);
            read_entry(image, entry.record, entry.key);
            read_entry(image, entry.record + 1, entry.key);
        }
    }
    // The records behind the index as the data of one footprint.
    const int32_t first = head.last_index > 0 ? head.last_index : 0;
    if (first < static_cast<int32_t>(image.records.size())) {
        LibDecoder d;
        dec_init(d, image.records, first, static_cast<int32_t>(image.records.size()));
        Footprint fp;
        fp_read(d, fp);
    }
    return 0;
}
