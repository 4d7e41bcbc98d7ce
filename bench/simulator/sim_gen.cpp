// Generated inverter chains, fanout trees and NAND/NOR trees for the simulator's benchmarks.
#include "sim_gen.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"
#include "simulation/common/sysblock.h"

namespace {

// The gate types of the generated library: parameter key, name, inputs, mean rise and fall
// delays, the controlling value of the inputs (0 for NAND-type, 1 for NOR-type) and the
// Verilog primitive.
struct GateType {
    const char* key;
    const char* name;
    int inputs;
    int rise;
    int fall;
    int controlling;
    const char* verilog;
};
enum { INV = 0, NAND2 = 1, NOR2 = 2 };
// How long IN rests at 0, from the start of the stimuli to its first change. It is longer
// than any gate's delay: a Verilog gate primitive has an inertial delay and swallows an
// input pulse shorter than its delay, where the simulator passes it on by its own timing
// rules, so a shorter first pulse would give every gate of a NAND/NOR tree one transition
// more in the simulator than in the Verilog run.
constexpr int kStartDelay = 100;

const GateType kTypes[] = {{"!!!!!\"", "INV", 1, 9, 10, 0, "not"},
                           {"!!!!!#", "NAND2", 2, 12, 11, 0, "nand"},
                           {"!!!!!$", "NOR2", 2, 13, 10, 1, "nor"}};

// With more than one inverter type, the inverters are spread over that many types of
// real-numbered delays near the INV's: the waves then reach the gates at thousands of
// distinct times, as in a design whose delays carry load and derating terms. The generated
// types follow the three above as 3, 4, ...
int g_inverter_types = 1;
struct TypeText {
    std::string key;
    std::string name;
    std::string rise;
    std::string fall;
    double rise_value;
    double fall_value;
};
TypeText type_text(int type) {
    if (type < 3) {
        const GateType& t = kTypes[type];
        return {t.key, t.name, std::to_string(t.rise), std::to_string(t.fall), double(t.rise), double(t.fall)};
    }
    int k = type - 3 + 1;
    // Fractions of an irrational step: no two sums of a few of them along a path coincide.
    double rise = 9.0 + std::fmod(k * 0.6180339887, 1.0);
    double fall = 10.0 + std::fmod(k * 0.4142135624, 1.0);
    char text[2][32];
    std::snprintf(text[0], sizeof text[0], "%.6f", rise);
    std::snprintf(text[1], sizeof text[1], "%.6f", fall);
    std::string key = "!!!!";
    key += static_cast<char>('A' + k / 26);
    key += static_cast<char>('A' + k % 26);
    return {key, "INV" + key.substr(4), text[0], text[1], std::atof(text[0]), std::atof(text[1])};
}
int type_count() { return 3 + (g_inverter_types > 1 ? g_inverter_types - 1 : 0); }
const GateType& model_of(int type) { return kTypes[type < 3 ? type : INV]; }
// The inverter type of the gate numbered `number`.
int inverter_of(int number) {
    if (g_inverter_types <= 1) return INV;
    int k = static_cast<int>((static_cast<unsigned>(number) * 2654435761u) % static_cast<unsigned>(g_inverter_types));
    return k == 0 ? INV : 3 + k - 1;
}

// A generated network: net 0 is IN, driven by the stimulus; every gate drives one net of
// its own through its output pin 1 and reads its inputs -1, -2 from nets.
struct GenGate {
    int type;
    std::string name;
    std::vector<int> inputs;   // nets
    int output;                // net
};
struct GenNetwork {
    std::vector<std::string> nets;
    std::vector<GenGate> gates;
    int depth = 0;
    int add_net(const std::string& name) {
        nets.push_back(name);
        return static_cast<int>(nets.size()) - 1;
    }
};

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
    // Whole-numbered means (rise, fall) and no derating or load terms, so the delays are
    // those of the Verilog netlist; the deviations keep the statistical timing at work.
    const std::vector<std::string> common = {" 0 0 0 0 0 0 0 0", " 0 0 0 0", " 1 0.5 0 0 1 0 0 1 0 1",
                                             " 0 0 0 5.0 0.5", " 0 0 0 1.0 0.0"};
    auto group = [&](const GateType& t, const TypeText& x) {
        std::vector<std::string> g = {" " + std::to_string(t.inputs) + " 1 0 1 2 0 0",
                                      " 0 0 0 " + x.rise + " 1.5 0 0 0 " + x.fall + " 1.25"};
        g.insert(g.end(), common.begin(), common.end());
        return g;
    };
    LibFileBuilder par;
    par.with_amp = true;
    LibFileBuilder pin;
    for (int type = 0; type < type_count(); ++type) {
        const GateType& t = model_of(type);
        TypeText x = type_text(type);
        std::string row = " 1";
        for (int i = 1; i <= t.inputs; ++i) row += " -" + std::to_string(i);
        std::string function = std::string(" 1 ") + std::to_string(t.inputs + 1) + " 0 0 1 " +
                               std::to_string(t.controlling) + " 1 1 0";
        par.entries.push_back(par_entry(x.key.c_str(), x.name.c_str(), group(t, x), {function, " " + std::to_string(t.inputs), row}));
        LibEncoder e;
        lib_encode_pins(e, t.inputs == 1 ? pins({{-1, "A"}, {1, "Y"}}, 1, 1)
                                         : pins({{-1, "A"}, {-2, "B"}, {3, "Y"}}, 2, 1));
        LibBuiltEntry b;
        b.key = x.key;
        b.records.push_back(padded(lib_entry_first_record(x.key, "")));
        for (const std::string& r : enc_finish(e)) b.records.push_back(r);
        pin.entries.push_back(b);
    }
    write_image(design + ".par", par);
    write_image(design + ".pin", pin);
}

void write_stimuli(const std::string& design, int toggles) {
    std::ofstream et(design + ".et", std::ios::binary);
    et << "1991-10-08,13:45:00\r\n%STIMULI DATA\r\nSTIMGEN GEN 0 1 " << kStartDelay << " 100 0 1.5\r\n"
       << "%STIMULI CONNECTIONS\r\n0 1\r\n1 IN x\r\n";
    std::ofstream ed(design + ".ed", std::ios::binary);
    ed << "STAMP\r\n";
    for (int k = 0; k < toggles; ++k) ed << (k % 2 ? "O0 1\r\n:\r\n" : "O1 1\r\n:\r\n");
}

// The network file: components (label, type, pin counts), nets with the stimulus or their
// driver first and then their loads, and the parameter lists.
void write_network(const std::string& design, const GenNetwork& g) {
    std::ofstream xr(design + ".xr", std::ios::binary);
    int components = static_cast<int>(g.gates.size());
    std::vector<std::vector<std::pair<int, int>>> pins(g.nets.size());   // (component, model pin)
    pins[0].emplace_back(0, 0);
    for (int c = 0; c < components; ++c) pins[static_cast<size_t>(g.gates[static_cast<size_t>(c)].output)].emplace_back(c + 1, 1);
    for (int c = 0; c < components; ++c) {
        const GenGate& gate = g.gates[static_cast<size_t>(c)];
        for (size_t i = 0; i < gate.inputs.size(); ++i)
            pins[static_cast<size_t>(gate.inputs[i])].emplace_back(c + 1, -static_cast<int>(i) - 1);
    }
    xr << "LAST ACCESS: 1991-10-08,13:50:00\r\n%COMPONENT MODULES\r\n 2 gate zttl\r\n"
       << "%STIMULI CONNECTIONS\r\nIN 1 0\r\n%NETWORK DEFINITION\r\n " << components + g.nets.size() << ' '
       << g.nets.size() << "\r\n";
    std::vector<std::vector<int>> of_type(static_cast<size_t>(type_count()));
    for (int c = 0; c < components; ++c) {
        const GenGate& gate = g.gates[static_cast<size_t>(c)];
        const GateType& t = model_of(gate.type);
        of_type[static_cast<size_t>(gate.type)].push_back(c + 1);
        xr << ' ' << gate.name << ' ' << type_text(gate.type).name << " GATE " << t.inputs << " 1\r\n";
    }
    for (size_t n = 0; n < g.nets.size(); ++n)
        xr << ' ' << g.nets[n] << " CONNECTION ZTTL 1 " << pins[n].size() - 1 << "\r\n";
    int number = components;
    for (const auto& net : pins) {
        xr << ' ' << ++number;
        int on_line = 0;
        for (auto [c, p] : net) {
            xr << ' ' << c << ' ' << p;
            if (++on_line == 8) {
                xr << "\r\n";
                on_line = 0;
            }
        }
        xr << "\r\n";
    }
    int types = 0;
    for (const auto& ics : of_type) types += ics.empty() ? 0 : 1;
    for (const char* section : {"%SYSTEM DEFINED PARAMETERS", "%MODEL DEFINED PARAMETERS"}) {
        xr << section << "\r\n " << types << "\r\n";
        for (size_t t = 0; t < of_type.size(); ++t) {
            if (of_type[t].empty()) continue;
            xr << type_text(static_cast<int>(t)).key << "  " << of_type[t].size();
            int on_line = 0;
            for (int ic : of_type[t]) {
                xr << ' ' << ic;
                if (++on_line == 12) {
                    xr << "\r\n";
                    on_line = 0;
                }
            }
            xr << "\r\n";
        }
    }
    xr << "%USER DEFINED PARAMETERS\r\n 0\r\n%&\r\n";
}

GenNetwork inverter_chain(int n) {
    GenNetwork g;
    int in = g.add_net("IN");
    for (int i = 1; i <= n; ++i) {
        int out = g.add_net(i == n ? std::string("OUT") : "N" + std::to_string(i));
        g.gates.push_back({inverter_of(i), "U" + std::to_string(i), {in}, out});
        in = out;
    }
    g.depth = n;
    return g;
}

GenNetwork fanout_tree(int depth) {
    GenNetwork g;
    std::vector<int> drivers = {g.add_net("IN")};
    for (int k = 0; k < depth; ++k) {
        std::vector<int> level;
        for (int net : drivers) {
            for (int j = 0; j < (k == 0 ? 1 : 2); ++j) {
                int number = static_cast<int>(g.gates.size()) + 1;
                int out = g.add_net("N" + std::to_string(number));
                g.gates.push_back({inverter_of(number), "U" + std::to_string(number), {net}, out});
                level.push_back(out);
            }
        }
        drivers = level;
    }
    g.depth = depth;
    return g;
}

GenNetwork nand_nor_tree(int depth) {
    GenNetwork g;
    int in = g.add_net("IN");
    // Levels from the leaves: level k has 2^(depth-1-k) gates.
    std::vector<int> below;
    for (int k = 0; k < depth; ++k) {
        std::vector<int> level;
        int count = 1 << (depth - 1 - k);
        for (int j = 0; j < count; ++j) {
            int number = static_cast<int>(g.gates.size()) + 1;
            int out = g.add_net(k == depth - 1 ? std::string("OUT") : "N" + std::to_string(number));
            std::vector<int> inputs = k == 0 ? std::vector<int>{in, in}
                                             : std::vector<int>{below[static_cast<size_t>(2 * j)],
                                                                below[static_cast<size_t>(2 * j + 1)]};
            g.gates.push_back({k % 2 == 0 ? NAND2 : NOR2, "G" + std::to_string(number), inputs, out});
            level.push_back(out);
        }
        below = level;
    }
    g.depth = depth;
    return g;
}

GenNetwork network(SimGenKind kind, int size) {
    switch (kind) {
    case SIMGEN_CHAIN: return inverter_chain(size);
    case SIMGEN_FANOUT: return fanout_tree(size);
    case SIMGEN_NAND_NOR: return nand_nor_tree(size);
    }
    return {};
}

}  // namespace

void simgen_set_inverter_types(int types) { g_inverter_types = types < 1 ? 1 : types; }

SimGenDesign simgen_write(const std::string& design, SimGenKind kind, int size, int toggles) {
    GenNetwork g = network(kind, size);
    write_network(design, g);
    write_library(design);
    write_stimuli(design, toggles);
    return {static_cast<int>(g.gates.size()), g.depth};
}

void simgen_write_verilog(const std::string& design, SimGenKind kind, int size, int toggles) {
    GenNetwork g = network(kind, size);
    std::ofstream v(design + ".v", std::ios::binary);
    // Net delays are not taken by every Verilog simulator: the delay of 1 of each net is
    // added to the gate that drives it, and IN changes 1 after the stimulus, when the
    // simulator's IN connection does. So every net switches when it does in the simulator,
    // and the dump holds one change per transition that the simulator counts (IN's and the
    // gates').
    v << "`timescale 1ns/1ns\n// " << design << ": " << g.gates.size() << " gates, generated for the simulator's benchmark.\n"
      << "module " << design << ";\n  reg IN;\n  integer k;\n";
    for (size_t n = 1; n < g.nets.size(); ++n) v << "  wire " << g.nets[n] << ";\n";
    for (const GenGate& gate : g.gates) {
        const GateType& t = model_of(gate.type);
        TypeText x = type_text(gate.type);
        v << "  " << t.verilog << " #(" << x.rise_value + 1 << ',' << x.fall_value + 1 << ") " << gate.name << " ("
          << g.nets[static_cast<size_t>(gate.output)];
        for (int in : gate.inputs) v << ", " << g.nets[static_cast<size_t>(in)];
        v << ");\n";
    }
    // The stimulus: 0 at the start (500), then 1, 0, ... every 100 from 500 + kStartDelay.
    v << "  initial begin\n    $dumpfile(\"" << design << ".vcd\");\n    $dumpvars(0, " << design << ");\n"
      << "    #501 IN = 0;\n    #" << kStartDelay << ";\n    for (k = 0; k < " << toggles << "; k = k + 1) begin\n"
      << "      IN = (k % 2 == 0);\n      #100;\n    end\n"
      << "    #" << 15 * g.depth << " $finish;\n  end\nendmodule\n";
}

void simgen_write_block(const std::string& design, const SimGenDesign& d, int toggles, bool off) {
    SystemParameters b;
    b.sim_time = simgen_run_time(d, toggles);
    b.quality = 2.0;
    b.wire_delay = 1.0;
    b.queue_length = 50;
    b.race = b.correlation = off ? 1 : 0;
    b.corrections = b.warnings = b.notes = 1;
    std::string bytes = sys_block_encode(b);
    std::ofstream(design + ".sys", std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

double simgen_run_time(const SimGenDesign& d, int toggles) { return kStartDelay + 100.0 * toggles + 15.0 * d.depth; }
