// librelink <library base>: lays the files of a source library (e.g. korvin/lib/caestd) out
// again after entries were added by hand. New entries are appended before "%&" of each file
// (".pin", ".par", ".sym", ".pcs", ".cif", ".spc") and of ".lib", whose new type entries may
// give any record number with their keys. The tool rebuilds every index from the entries in
// data order (sorted by key, the ".par" index with its '&' records), then rewrites each ".lib"
// type entry with the record numbers its keys now have; the ".spc" key is written with record
// 0. A library whose files already agree comes out byte for byte as it was; one that does not
// read (a key without its entry, fields a type entry does not account for, ...) is refused
// and no file is changed.
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"

namespace {

bool fail(const std::string& message) {
    std::fprintf(stderr, "librelink: %s\n", message.c_str());
    return false;
}

// The entries of a file in data order: every record from the one after the index up to the
// last "%&" record, cut where a record begins with '%'.
bool read_entries(const std::string& name, bool with_amp, std::string& stamp, LibFileBuilder& b) {
    LibImage image;
    std::string error;
    if (lib_load_image(name.c_str(), image, &error) != 1) return fail(name + ": " + error);
    LibFileHead head;
    if (!lib_read_head(image, head, &error)) return fail(name + ": " + error);
    if (!head.has_stamp) return fail(name + ": no \"LAST ACCESS: \" record");
    stamp = head.stamp;
    size_t end = image.records.size();
    while (end > 0 && image.records[end - 1].find_first_not_of(' ') == std::string::npos) --end;
    if (end == 0 || image.records[end - 1].substr(0, 2) != "%&") return fail(name + ": no \"%&\" record at its end");
    b.with_amp = with_amp;
    for (size_t r = static_cast<size_t>(head.last_index); r + 1 < end; ++r) {
        const std::string& record = image.records[r];
        if (record.empty() || record[0] != '%') {
            if (b.entries.empty()) return fail(name + ": data before the first entry at record " + std::to_string(r + 1));
            if (with_amp && record[0] == '&') b.entries.back().amp = static_cast<int32_t>(b.entries.back().records.size());
            b.entries.back().records.push_back(record);
            continue;
        }
        LibBuiltEntry e;
        size_t blank = record.find(' ');
        e.key = record.substr(1, blank == std::string::npos ? std::string::npos : blank - 1);
        e.records.push_back(record);
        b.entries.push_back(e);
    }
    return true;
}

// Lays a file out; starts (when asked) receives the record where each entry begins.
bool lay_out(const std::string& name, const LibFileBuilder& b, const std::string& stamp,
             LibImage& image, std::map<std::string, int32_t>* starts) {
    std::vector<int32_t> begin;
    std::string error;
    if (!lib_build_file(b, stamp, image, &begin, &error)) return fail(name + ": " + error);
    if (starts)
        for (size_t i = 0; i < b.entries.size(); ++i) (*starts)[b.entries[i].key] = begin[i];
    return true;
}

// Every file is laid out and checked before the first one is written, so a library that
// does not read is left as it was; each file is then replaced by a new one.
bool relink(const std::string& base) {
    std::map<std::string, int32_t> starts[LIB_FILES];
    bool present[LIB_FILES] = {};
    std::vector<std::pair<std::string, LibImage>> out;
    for (int k = 1; k < LIB_FILES; ++k) {
        std::string name = base + lib_extensions[k];
        if (!plat_exists(name.c_str())) continue;
        present[k] = true;
        std::string stamp;
        LibFileBuilder b;
        LibImage image;
        if (!read_entries(name, k == LIB_PAR, stamp, b) || !lay_out(name, b, stamp, image, &starts[k])) return false;
        out.emplace_back(name, image);
    }
    std::string name = base + lib_extensions[LIB_LIB];
    std::string stamp;
    LibFileBuilder types;
    if (!read_entries(name, false, stamp, types)) return false;
    LibFileBuilder lib;
    for (const LibBuiltEntry& entry : types.entries) {
        LibImage one;
        one.records = entry.records;
        LibDecoder d;
        std::string rest;
        LibTypeEntry t;
        if (!lib_entry_decoder(one, 1, entry.key, d, &rest) || !lib_decode_type(d, t))
            return fail(name + ": type " + entry.key + " does not read: " + d.error);
        // Fields the entry does not account for would be lost when it is written again.
        if (!dec_at_end(d)) return fail(name + ": type " + entry.key + " has fields after its parameters");
        t.name = entry.key;
        for (int k = 1; k < LIB_FILES; ++k) {
            if (t.keys[k].key == "#") continue;
            auto at = starts[k].find(t.keys[k].key);
            if (!present[k] || at == starts[k].end())
                return fail("type " + t.name + ": no entry " + t.keys[k].key + " in " + base + lib_extensions[k]);
            // The special-data key is written with record 0.
            t.keys[k].record = k == LIB_SPC ? 0 : at->second;
        }
        LibEncoder e;
        lib_encode_type(e, t);
        lib.entries.push_back(lib_encoded_entry(t.name, rest, e));
    }
    LibImage image;
    if (!lay_out(name, lib, stamp, image, nullptr)) return false;
    out.emplace_back(name, image);
    for (const auto& [file, laid] : out) {
        std::string bytes = lib_image_bytes(laid);
        if (plat_replace_file(file.c_str(), bytes.data(), bytes.size()) != 0) return fail(file + ": can't write");
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: librelink <library base, e.g. korvin/lib/caestd>\n");
        return 2;
    }
    return relink(argv[1]) ? 0 : 1;
}
