// Design-library files of all nine kinds: the first byte chooses the kind, the rest is the
// file. Its head and index are read, every indexed entry is looked up and decoded with the
// decoder of its kind, and an entry that decodes is encoded and decoded again.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"

namespace {

// Decodes an entry with a decoder; what decodes is encoded and decoded again.
template <class Entry>
void round_trip(LibDecoder& d, bool (*decode)(LibDecoder&, Entry&), void (*encode)(LibEncoder&, const Entry&)) {
    Entry value{};
    if (!decode(d, value)) return;
    LibEncoder e;
    encode(e, value);
    LibRecords records = enc_finish(e);
    if (e.failed) return;
    LibDecoder again;
    dec_init(again, records, 0, static_cast<int32_t>(records.size()));
    Entry copy{};
    decode(again, copy);
}

// Decodes the entry at record with the decoder of its kind.
void decode(const LibImage& image, int kind, int32_t record, const std::string& key) {
    LibDecoder d;
    std::string rest;
    if (!lib_entry_decoder(image, record, key, d, &rest)) return;
    switch (kind) {
    case LIB_LIB:
        round_trip(d, lib_decode_type, lib_encode_type);
        break;
    case LIB_PIN:
        // The pin decoder takes a third argument with a default: the form of a stamped file.
        round_trip<LibPinTypeEntry>(
            d, [](LibDecoder& dd, LibPinTypeEntry& p) { return lib_decode_pins(dd, p); }, lib_encode_pins);
        break;
    case LIB_SYM:
        round_trip(d, lib_decode_symbols, lib_encode_symbols);
        break;
    case LIB_MAC:
        round_trip(d, lib_decode_macro, lib_encode_macro);
        break;
    case LIB_SCH:
        round_trip(d, lib_decode_pages, lib_encode_pages);
        break;
    case LIB_SPC:
        round_trip(d, lib_decode_special, lib_encode_special);
        break;
    case LIB_PAR: {
        std::vector<LibParValues> parts;
        static const std::vector<int32_t> counts = {1, 2, 0, 3};
        if (lib_decode_par_values(d, counts, parts)) {
            LibEncoder e;
            lib_encode_par_values(e, parts);
        }
        break;
    }
    default: {
        // ".pcs" and ".cif" entries are read field by field and as texts.
        std::string field;
        for (int i = 0; i < 200 && dec_string(d, field); ++i) {
        }
        std::vector<LibText> texts;
        LibDecoder t;
        if (lib_entry_decoder(image, record, key, t)) lib_decode_texts(t, texts);
        lib_entry_records(image, record);
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzz::enter_scratch();
    const int kind = data[0] % LIB_FILES;
    std::string name = std::string("design") + lib_extensions[kind];
    fuzz::write_file(name.c_str(), data + 1, size - 1);
    LibImage image;
    if (lib_load_image(name.c_str(), image) != 1) return 0;
    LibFileHead head;
    if (!lib_read_head(image, head)) return 0;
    size_t looked = 0;
    for (const LibIndexEntry& entry : head.index) {
        if (++looked > 64) break;
        int32_t amp = 0;
        int32_t record = lib_find_entry(image, entry.key, &amp);
        if (record > 0) decode(image, kind, record, entry.key);
        // The index's own record number, also when the lookup refused it.
        decode(image, kind, entry.record, entry.key);
    }
    lib_find_entry(image, "NO SUCH KEY");
    lib_find_entry(image, "");
    return 0;
}
