// Generated inverter chains and NAND trees for the simulator's benchmarks.
#include "sim_gen.h"

#include <cstdio>
#include <fstream>
#include <vector>

#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"

namespace {

const char* const kInv = "!!!!!\"";
const char* const kNand = "!!!!!#";

std::string padded(const std::string& text) {
    std::string r = text;
    r.resize(LIB_RECORD_LENGTH, ' ');
    return r;
}

LibBuiltEntry par_entry(const char* key, const char* name, const std::vector<std::string>& group,
                        const std::vector<std::string>& model) {
    LibBuiltEntry e;
    e.key = key;
    e.records.push_back(padded(lib_entry_first_record(key, name)));
    for (const std::string& r : group) e.records.push_back(padded(r));
    e.amp = static_cast<int32_t>(e.records.size());
    e.records.push_back(padded("&GATE"));
    for (const std::string& r : model) e.records.push_back(padded(r));
    return e;
}

LibPinTypeEntry pins(const std::vector<std::pair<int, const char*>>& list, int inputs, int outputs) {
    LibPinTypeEntry p;
    p.type_number = 1;
    p.texts[1] = "TTL";
    p.parts.push_back(LibPartCounts{inputs, outputs});
    for (auto [number, name] : list) {
        LibPinRecord r;
        r.number = number;
        r.texts[0] = name;
        for (int i = 1; i < 11; ++i) r.texts[i] = "#";
        p.pins.push_back(r);
    }
    return p;
}

void write_image(const std::string& name, const LibFileBuilder& b) {
    LibImage image;
    lib_build_file(b, "LAST ACCESS: 1991-10-08,13:53:39 BENCH", image);
    std::FILE* f = std::fopen(name.c_str(), "w");
    if (f) std::fclose(f);
    lib_write_image(name.c_str(), image);
}

void write_library(const std::string& design) {
    const std::vector<std::string> common = {
        " -0.05 -0.05 0.10 0.10 -0.10 -0.10 0.05 0.05", " 0.2 0.4 0.01 0.02", " 1 0.5 0 0 1 0 0 1 0 1",
        " 0 0 0 5.0 0.5", " 0 0 0 1.0 0.0"};
    std::vector<std::string> inv = {" 1 1 0 1 2 0 0", " 3.0 9.0 15.0 9.0 1.5 3.0 10.0 15.0 10.0 1.25"};
    std::vector<std::string> nand = {" 2 1 0 1 2 0 0", " 3.0 12.0 15.0 12.0 2.0 3.0 11.0 15.0 11.0 1.0"};
    inv.insert(inv.end(), common.begin(), common.end());
    nand.insert(nand.end(), common.begin(), common.end());
    LibFileBuilder par;
    par.with_amp = true;
    par.entries.push_back(par_entry(kInv, "INV", inv, {" 1 2 0 0 1 0 1 1 0", " 1", " 1 -1"}));
    par.entries.push_back(par_entry(kNand, "NAND2", nand, {" 1 3 0 0 1 0 1 1 0", " 2", " 1 -1 -2"}));
    write_image(design + ".par", par);

    LibFileBuilder pin;
    for (auto [key, entry] : {std::pair{kInv, pins({{-1, "A"}, {1, "Y"}}, 1, 1)},
                              std::pair{kNand, pins({{-1, "A"}, {-2, "B"}, {3, "Y"}}, 2, 1)}}) {
        LibEncoder e;
        lib_encode_pins(e, entry);
        LibBuiltEntry b;
        b.key = key;
        b.records.push_back(padded(lib_entry_first_record(key, "")));
        for (const std::string& r : enc_finish(e)) b.records.push_back(r);
        pin.entries.push_back(b);
    }
    write_image(design + ".pin", pin);
}

void write_stimuli(const std::string& design, int toggles) {
    std::ofstream et(design + ".et", std::ios::binary);
    et << "1991-10-08,13:45:00\r\n%STIMULI DATA\r\nSTIMGEN GEN 0 1 10 100 0 1.5\r\n"
       << "%STIMULI CONNECTIONS\r\n0 1\r\n1 IN x\r\n";
    std::ofstream ed(design + ".ed", std::ios::binary);
    ed << "STAMP\r\n";
    for (int k = 0; k < toggles; ++k) ed << (k % 2 ? "O0 1\r\n:\r\n" : "O1 1\r\n:\r\n");
}

struct Net {
    std::string name;
    std::vector<std::pair<int, int>> pins;   // (component, model pin); (0, 0) the stimulus
};

// The network file: components (label, type, pin counts), nets, and the parameter lists.
void write_network(const std::string& design, const std::vector<std::pair<bool, std::string>>& gates,
                   const std::vector<Net>& nets) {
    std::ofstream xr(design + ".xr", std::ios::binary);
    int components = static_cast<int>(gates.size());
    xr << "LAST ACCESS: 1991-10-08,13:50:00\r\n%COMPONENT MODULES\r\n 3 gate zttl zwttl\r\n"
       << "%STIMULI CONNECTIONS\r\nIN 1 0\r\n%NETWORK DEFINITION\r\n " << components + nets.size() << ' '
       << nets.size() << "\r\n";
    std::vector<int> invs;
    std::vector<int> nands;
    for (int c = 0; c < components; ++c) {
        bool nand = gates[static_cast<size_t>(c)].first;
        (nand ? nands : invs).push_back(c + 1);
        xr << ' ' << gates[static_cast<size_t>(c)].second << (nand ? " NAND2 GATE 2 1\r\n" : " INV GATE 1 1\r\n");
    }
    for (const Net& n : nets) {
        int drivers = 0;
        int loads = 0;
        for (auto [c, p] : n.pins) (c == 0 || p > 0 ? drivers : loads) += 1;
        xr << ' ' << n.name << " CONNECTION Z" << (drivers > 1 ? "W" : "") << "TTL " << drivers << ' ' << loads
           << "\r\n";
    }
    int number = components;
    for (const Net& n : nets) {
        xr << ' ' << ++number;
        int on_line = 0;
        for (auto [c, p] : n.pins) {
            xr << ' ' << c << ' ' << p;
            if (++on_line == 8) {
                xr << "\r\n";
                on_line = 0;
            }
        }
        xr << "\r\n";
    }
    auto list = [&](const char* key, const std::vector<int>& ics) {
        xr << key << "  " << ics.size();
        int on_line = 0;
        for (int ic : ics) {
            xr << ' ' << ic;
            if (++on_line == 12) {
                xr << "\r\n";
                on_line = 0;
            }
        }
        xr << "\r\n";
    };
    int types = (invs.empty() ? 0 : 1) + (nands.empty() ? 0 : 1);
    for (const char* section : {"%SYSTEM DEFINED PARAMETERS", "%MODEL DEFINED PARAMETERS"}) {
        xr << section << "\r\n " << types << "\r\n";
        if (!invs.empty()) list(kInv, invs);
        if (!nands.empty()) list(kNand, nands);
    }
    xr << "%USER DEFINED PARAMETERS\r\n 0\r\n%&\r\n";
}

}  // namespace

void simgen_inverter_chain(const std::string& design, int n, int toggles) {
    std::vector<std::pair<bool, std::string>> gates;
    std::vector<Net> nets;
    nets.push_back({"IN", {{0, 0}, {1, -1}}});
    for (int i = 1; i <= n; ++i) {
        gates.emplace_back(false, "U" + std::to_string(i));
        Net net{i == n ? std::string("OUT") : "N" + std::to_string(i), {{i, 1}}};
        if (i < n) net.pins.emplace_back(i + 1, -1);
        nets.push_back(net);
    }
    write_network(design, gates, nets);
    write_library(design);
    write_stimuli(design, toggles);
}

void simgen_nand_tree(const std::string& design, int depth, int toggles) {
    std::vector<std::pair<bool, std::string>> gates;
    std::vector<Net> nets;
    Net in{"IN", {{0, 0}}};
    // Levels from the leaves: level k has 2^(depth-1-k) NANDs, numbered in order.
    std::vector<int> below;
    int number = 0;
    for (int k = 0; k < depth; ++k) {
        std::vector<int> level;
        int count = 1 << (depth - 1 - k);
        for (int j = 0; j < count; ++j) {
            int g = ++number;
            gates.emplace_back(true, "G" + std::to_string(g));
            level.push_back(g);
            if (k == 0) {
                in.pins.emplace_back(g, -1);
                in.pins.emplace_back(g, -2);
            } else {
                nets.push_back({"N" + std::to_string(below[2 * j]), {{below[2 * j], 1}, {g, -1}}});
                nets.push_back({"N" + std::to_string(below[2 * j + 1]), {{below[2 * j + 1], 1}, {g, -2}}});
            }
        }
        below = level;
    }
    nets.push_back({"OUT", {{below[0], 1}}});
    nets.insert(nets.begin(), in);
    write_network(design, gates, nets);
    write_library(design);
    write_stimuli(design, toggles);
}

double simgen_end_time(int depth_of_network, int toggles) {
    return 500.0 + 10.0 + 100.0 * toggles + 15.0 * depth_of_network;
}
