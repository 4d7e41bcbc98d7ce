// demolib <source library directory> <output directory>: makes the design library "demo" of
// the layout demo from the installation's source library caestd. The types' entries of the
// ".pin", ".par", ".sym", ".pcs" and ".spc" files are caestd's files as they are; the ".lib"
// holds caestd's type entries and the design's root type, the ".mac" the top level.
//
// The circuit: J1 (CONN4) brings VCC (pin 1), IN (pin 2) and GND (pin 4) and takes OUT
// (pin 3); both inputs of a gate of U1 (74LS00) take IN, its output N1 drives an inverter
// of U2 (74LS04), whose output is OUT; R1 (RESISTOR) pulls OUT up to VCC.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"

namespace {

const char* const kDesign = "demo";
const char* const kSource = "caestd";
// A fixed stamp, so that the files come out the same on every run.
const char* const kStamp = "LAST ACCESS: 1991-10-08,13:53:39 DEMOLIB 1.0";
const char* const kEntryStamp = "1991-10-08,13:53:39";
const char* const kCopied[] = {".pin", ".par", ".sym", ".pcs", ".spc"};

bool fail(const std::string& message) {
    std::fprintf(stderr, "demolib: %s\n", message.c_str());
    return false;
}

bool write_image(const std::string& name, const LibImage& image) {
    std::string error;
    if (plat_replace_file(name.c_str(), "", 0) != 0) return fail("cannot write " + name);
    if (lib_write_image(name.c_str(), image, &error) != 1) return fail(name + ": " + error);
    return true;
}

// An entry of one encoded item: its first record and the encoder's records.
LibBuiltEntry encoded_entry(const std::string& key, const std::string& rest, LibEncoder& e) {
    LibBuiltEntry b;
    b.key = key;
    b.records.push_back(lib_entry_first_record(key, rest));
    for (const std::string& r : enc_finish(e)) b.records.push_back(r);
    return b;
}

// The top level: components 1-4 and the signals on their pins (component, func part, pin;
// a negative pin counts the type's input pins).
LibMacEntry top_level() {
    LibMacEntry m;
    for (const auto& [identity, type] : std::vector<std::pair<std::string, std::string>>{
             {"U1", "74LS00"}, {"U2", "74LS04"}, {"J1", "CONN4"}, {"R1", "RESISTOR"}}) {
        LibMacComponent c;
        c.identity = identity;
        c.type_name = type;
        c.library = kSource;
        m.components.push_back(c);
    }
    auto signal = [&](const std::string& name, const std::vector<LibPinRef>& pins) {
        LibMacSignal s;
        s.name = name;
        s.pins = pins;
        m.signals.push_back(s);
    };
    signal("VCC", {{3, 1, 1}, {4, 1, 1}});
    signal("GND", {{3, 1, 4}});
    signal("IN", {{3, 1, 2}, {1, 1, -1}, {1, 1, -2}});
    signal("N1", {{1, 1, 3}, {2, 1, -1}});
    signal("OUT", {{2, 1, 2}, {3, 1, 3}, {4, 1, 2}});
    return m;
}

bool make(const std::string& source, const std::string& out) {
    const std::string from = source + "/" + kSource;
    const std::string to = out + "/" + kDesign;
    for (const char* ext : kCopied) {
        std::string bytes;
        if (plat_read_file((from + ext).c_str(), bytes) != 0) return fail("cannot read " + from + ext);
        if (plat_replace_file((to + ext).c_str(), bytes.data(), bytes.size()) != 0)
            return fail("cannot write " + to + ext);
    }

    // ".mac": the root's entry.
    const std::string root_key = lib_idsixbit(1000);
    LibEncoder mac_encoder;
    lib_encode_macro(mac_encoder, top_level());
    LibFileBuilder mac;
    mac.entries.push_back(encoded_entry(root_key, "", mac_encoder));
    LibImage mac_image;
    std::vector<int32_t> mac_start;
    std::string error;
    if (!lib_build_file(mac, kStamp, mac_image, &mac_start, &error)) return fail(error);

    // ".lib": caestd's type entries as they are, then the root type's.
    LibImage types;
    if (lib_load_image((from + ".lib").c_str(), types, &error) != 1) return fail(from + ".lib: " + error);
    LibFileHead head;
    if (!lib_read_head(types, head, &error)) return fail(from + ".lib: " + error);
    LibFileBuilder lib;
    for (const LibIndexEntry& ix : head.index) {
        LibBuiltEntry e;
        e.key = ix.key;
        e.records = lib_entry_records(types, ix.record);
        if (e.records.empty()) return fail(from + ".lib: no entry at record " + std::to_string(ix.record));
        lib.entries.push_back(e);
    }
    LibTypeEntry root;
    root.name = LIB_ROOT_TYPE;
    root.keys[LIB_MAC] = {root_key, mac_start[0]};
    LibEncoder root_encoder;
    lib_encode_type(root_encoder, root);
    lib.entries.push_back(encoded_entry(LIB_ROOT_TYPE, kEntryStamp, root_encoder));
    LibImage lib_image;
    if (!lib_build_file(lib, kStamp, lib_image, nullptr, &error)) return fail(error);

    return write_image(to + ".lib", lib_image) && write_image(to + ".mac", mac_image);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: demolib <source library directory> <output directory>\n");
        return 2;
    }
    return make(argv[1], argv[2]) ? 0 : 1;
}
