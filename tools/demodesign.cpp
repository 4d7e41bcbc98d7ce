// demodesign <source library directory> <output directory>: makes the design library
// "decode" from the installation's source library caestd (its entries copied as they are)
// and a top level of our own (a ".lib", ".mac" and ".sch" entry of the design's root type).
//
// The circuit: an address decoder with a flip-flop. J1 (CONN4) brings CLK, A0 and A1; U1
// (74LS04) inverts A0; two gates of U2 (74LS00) form D and N6; U3 (74LS74) latches D into
// Q, which feeds the second gate back; R1 (RESISTOR) pulls PR and CLR up from VCC. Each of
// the resistor's two pads is an input and an output of its model, so a net joins both.
// U4 (PAL20R4) is a two-bit counter programmed by the JEDEC file "count.jed" (its user
// values): CNT1 CNT0 count at the rising CLK while A0 is 1, A1 clears them, CARRY is the
// carry out of 3 and FULL is 1 while the count is 3; its output enable is on GND.
//
// The design's stimuli for a simulation run: its connection file "decode.et" and the compiled
// program "decode.sif" (CLK rises every 100 ns from 100, A0 is 1 throughout, A1 is 1 until
// 150, so that the first edge clears the counter and the others count).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "simulation/common/sif_codec.h"
#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"

namespace {

const char* const DESIGN = "decode";
const char* const STAMP = "LAST ACCESS: 1991-10-08,13:53:39 DEMODESIGN 1.0";
const char* const COPIED[] = {".pin", ".sym", ".pcs", ".spc"};
// The id of U4's user values: its ".par" entry.
const int32_t VALUES_ID = 1001;

bool fail(const std::string& message) {
    std::fprintf(stderr, "demodesign: %s\n", message.c_str());
    return false;
}

bool write_image(const std::string& name, const LibImage& image) {
    std::string error;
    if (plat_replace_file(name.c_str(), "", 0) != 0 || lib_write_image(name.c_str(), image, &error) != 1)
        return fail(name + ": " + error);
    return true;
}


LibMacEntry top_level() {
    LibMacEntry m;
    // Components 1 .. 6.
    for (const auto& [identity, type] : std::vector<std::pair<std::string, std::string>>{
             {"J1", "CONN4"}, {"U1", "74LS04"}, {"U2", "74LS00"}, {"U3", "74LS74"}, {"R1", "RESISTOR"},
             {"U4", "PAL20R4"}}) {
        LibMacComponent c;
        c.identity = identity;
        c.type_name = type;
        c.library = "caestd";
        m.components.push_back(c);
    }
    auto signal = [&](const std::string& name, const std::vector<LibPinRef>& pins) {
        LibMacSignal s;
        s.name = name;
        s.pins = pins;
        m.signals.push_back(s);
    };
    signal("CLK", {{1, 1, 1}, {4, 1, -3}, {6, 1, -1}});
    signal("A0", {{1, 1, 2}, {2, 1, -1}, {3, 1, -1}, {6, 1, -2}});
    signal("A1", {{1, 1, 3}, {3, 1, -2}, {6, 1, -3}});
    signal("NA0", {{2, 1, 2}, {3, 2, -4}});
    signal("D", {{3, 1, 3}, {4, 1, -2}});
    signal("Q", {{4, 1, 5}, {3, 2, -5}});
    signal("N6", {{3, 2, 6}});
    signal("PULL", {{5, 1, -1}, {5, 1, 1}, {4, 1, -4}, {4, 1, -1}});
    signal("VCC", {{5, 1, -2}, {5, 1, 2}});
    signal("GND", {{6, 1, -13}});
    signal("CNT0", {{6, 1, 16}});
    signal("CNT1", {{6, 1, 17}});
    signal("CARRY", {{6, 1, 18}});
    signal("FULL", {{6, 1, 19}});
    // U4's content file and data type, as its special data stores them.
    m.has_parameters = true;
    LibComponentValues v;
    v.component = 6;
    v.parts.push_back(LibPartValues{1, "COUNT.JED,JEDEC", {"COUNT.JED", "JEDEC"}, lib_idsixbit(VALUES_ID)});
    m.values.push_back(v);
    return m;
}

LibSchEntry top_pages() {
    LibSchEntry s;
    LibPageRecord page;
    page.name = "1";
    page.format = "A3";
    // Component, func part, grid position: U1 shows one inverter, U2 two gates, U3 one
    // flip-flop.
    const int placed[][4] = {{1, 1, 2, 10}, {2, 1, 10, 14}, {3, 1, 20, 10}, {3, 2, 20, 20},
                             {4, 1, 32, 12}, {5, 1, 32, 26}, {6, 1, 44, 8}};
    for (const auto& p : placed) {
        LibPlacementRecord q;
        q.component = p[0];
        q.part = p[1];
        q.grid_x = p[2];
        q.grid_y = p[3];
        page.placements.push_back(q);
    }
    s.pages.push_back(page);
    return s;
}

bool write_stimuli(const std::string& out) {
    const std::string et = "1991-10-08,13:53:39\r\n%STIMULI DATA\r\nSTIMULI STIMULI 0 3 0 100 0.001 1 1\r\n"
                           "%STIMULI CONNECTIONS\r\n0 3\r\n1 1 CLK\r\n2 2 A0\r\n3 3 A1\r\n";
    std::vector<SifSignal> signals = {{"CLK", 0.5f, {{0, 0.0f, 0.5f}}},
                                      {"A0", 0.5f, {{1, 0.0f, 0.5f}}},
                                      {"A1", 0.5f, {{1, 0.0f, 0.5f}, {0, 150.0f, 0.5f}}}};
    for (int t = 100; t < 1000; t += 100) {
        signals[0].transitions.push_back({1, static_cast<float>(t), 0.5f});
        signals[0].transitions.push_back({0, static_cast<float>(t + 50), 0.5f});
    }
    SifWriter w;
    if (!sif_compile_stimuli(&w, std::string(DESIGN) + ".sif", signals, 1000.0f)) return fail("stimuli too long");
    std::string et_name = out + "/" + DESIGN + ".et", sif_name = out + "/" + DESIGN + ".sif";
    if (plat_replace_file(et_name.c_str(), et.data(), et.size()) != 0) return fail("cannot write " + et_name);
    if (plat_replace_file(sif_name.c_str(), reinterpret_cast<const char*>(w.bytes.data()), w.bytes.size()) != 0)
        return fail("cannot write " + sif_name);
    return true;
}

bool make(const std::string& source, const std::string& out) {
    for (const char* ext : COPIED) {
        std::string bytes;
        std::string from = source + "/caestd" + ext;
        if (plat_read_file(from.c_str(), bytes) != 0) return fail("cannot read " + from);
        std::string to = out + "/" + DESIGN + ext;
        if (plat_replace_file(to.c_str(), bytes.data(), bytes.size()) != 0) return fail("cannot write " + to);
    }
    const std::string root_key = lib_idsixbit(1000);
    LibEncoder mac_encoder, sch_encoder;
    lib_encode_macro(mac_encoder, top_level());
    lib_encode_pages(sch_encoder, top_pages());
    LibFileBuilder mac, sch;
    mac.entries.push_back(lib_encoded_entry(root_key, "", mac_encoder));
    sch.entries.push_back(lib_encoded_entry(root_key, "", sch_encoder));
    LibImage mac_image, sch_image;
    std::vector<int32_t> mac_start, sch_start;
    std::string error;
    if (!lib_build_file(mac, STAMP, mac_image, &mac_start, &error) ||
        !lib_build_file(sch, STAMP, sch_image, &sch_start, &error))
        return fail(error);

    // The ".par": caestd's entries as they are, and U4's values.
    LibImage parameters;
    std::string from = source + "/caestd.par";
    if (lib_load_image(from.c_str(), parameters, &error) != 1) return fail(from + ": " + error);
    LibFileHead par_head;
    if (!lib_read_head(parameters, par_head, &error)) return fail(from + ": " + error);
    std::vector<LibIndexEntry> in_order = par_head.index;
    std::sort(in_order.begin(), in_order.end(),
              [](const LibIndexEntry& a, const LibIndexEntry& b) { return a.record < b.record; });
    LibFileBuilder par;
    par.with_amp = true;
    for (const LibIndexEntry& ix : in_order) {
        LibBuiltEntry e;
        e.key = ix.key;
        e.records = lib_entry_records(parameters, ix.record);
        if (ix.amp > 0) e.amp = ix.amp - ix.record;
        par.entries.push_back(e);
    }
    LibEncoder values_encoder;
    lib_encode_par_values(values_encoder, {LibParValues{1, {"COUNT.JED", "JEDEC"}}});
    par.entries.push_back(lib_encoded_entry(lib_idsixbit(VALUES_ID), "", values_encoder));
    LibImage par_image;
    if (!lib_build_file(par, par_head.stamp, par_image, nullptr, &error)) return fail(error);

    // The ".lib": caestd's entries as they are, and the root type's.
    LibImage types;
    from = source + "/caestd.lib";
    if (lib_load_image(from.c_str(), types, &error) != 1) return fail(from + ": " + error);
    LibFileHead head;
    if (!lib_read_head(types, head, &error)) return fail(from + ": " + error);
    LibFileBuilder lib;
    for (const LibIndexEntry& ix : head.index) {
        LibBuiltEntry e;
        e.key = ix.key;
        e.records = lib_entry_records(types, ix.record);
        lib.entries.push_back(e);
    }
    LibTypeEntry root;
    root.name = LIB_ROOT_TYPE;
    root.keys[LIB_MAC] = {root_key, mac_start[0]};
    root.keys[LIB_SCH] = {root_key, sch_start[0]};
    LibEncoder root_encoder;
    lib_encode_type(root_encoder, root);
    lib.entries.push_back(lib_encoded_entry(LIB_ROOT_TYPE, "1991-10-08,13:53:39", root_encoder));
    LibImage lib_image;
    if (!lib_build_file(lib, STAMP, lib_image, nullptr, &error)) return fail(error);
    return write_image(out + "/" + DESIGN + ".lib", lib_image) && write_image(out + "/" + DESIGN + ".mac", mac_image) &&
           write_image(out + "/" + DESIGN + ".sch", sch_image) && write_image(out + "/" + DESIGN + ".par", par_image) &&
           write_stimuli(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: demodesign <source library directory> <output directory>\n");
        return 2;
    }
    return make(argv[1], argv[2]) ? 0 : 1;
}
