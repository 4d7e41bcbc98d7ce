// Generated PROM, STATRAM and DYNRAM networks for the simulator's memory benchmarks.
#include "mem_gen.h"

#include <cstdio>
#include <fstream>
#include <utility>
#include <vector>

#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"
#include "utilities/promgen/prom_file.h"

namespace {

// The type key names the memory's entry in both the .par and .pin libraries and is listed in the
// network's system and model parameter sections. The user key appears only when the network has a
// user group.
constexpr const char* kTypeKey = "!!!!!%";
constexpr const char* kUserKey = "!!!!!&";
// Written into the STIMGEN record of the .et file and counted again at the start of
// memgen_run_time, so the run covers the stimulus from its first step.
constexpr int kStartDelay = 100;

// What the generator decides for one memory: its model, pins, groups and stimulus steps.
struct MemNetwork {
    // Both stay empty only until a generator fills them; prom, statram and dynram each set the
    // two.
    const char* model = "";
    const char* type = "";
    std::vector<std::string> inputs;    // signal names, input pin -1, -2, ... in order
    std::vector<std::string> outputs;   // net names of outputs 1, 2, ...
    std::vector<std::string> model_group;
    std::vector<std::string> user_group;   // empty: none
    // Each step: the stimulus outputs (1-based, input pin -k is output k) and their levels.
    std::vector<std::vector<std::pair<int, int>>> steps;
};

// A text followed by a number. Built by appending: GCC 12 reports the inlined copy of
// `"text" + std::to_string(n)` as an overlapping memcpy (-Wrestrict), which it is not.
std::string numbered(const char* text, int64_t n) {
    std::string r = text;
    r += std::to_string(n);
    return r;
}

// resize pads with spaces up to LIB_RECORD_LENGTH and also cuts any longer text to that length.
std::string padded(const std::string& text) {
    std::string r = text;
    r.resize(LIB_RECORD_LENGTH, ' ');
    return r;
}

// Numbers as records of at most eight fields.
void add_numbers(std::vector<std::string>& records, const std::vector<int64_t>& values) {
    // Each value is written after a space. Ten values, for example, give one record of eight and
    // one of two, and an empty list adds no record.
    std::string line;
    int on_line = 0;
    for (int64_t v : values) {
        line += ' ' + std::to_string(v);
        if (++on_line == 8) {
            records.push_back(line);
            line.clear();
            on_line = 0;
        }
    }
    if (!line.empty()) records.push_back(line);
}

void write_image(const std::string& name, const LibFileBuilder& b) {
    // The access stamp is fixed, so the library bytes are the same on every run. The fopen with
    // "w" leaves an empty file at the name before lib_write_image writes the image.
    LibImage image;
    lib_build_file(b, "LAST ACCESS: 1991-10-08,13:53:39 BENCH", image);
    std::FILE* f = std::fopen(name.c_str(), "w");
    if (f) std::fclose(f);
    lib_write_image(name.c_str(), image);
}

LibPinRecord pin_record(int number, const std::string& name) {
    LibPinRecord r;
    r.number = number;
    for (std::string& t : r.texts) t.assign(1, '#');
    r.texts[0] = name;
    return r;
}

// One delay row with a rise and a fall column for every output, no timing checks.
void write_library(const std::string& design, const MemNetwork& g) {
    LibFileBuilder par;
    par.with_amp = true;
    LibBuiltEntry e;
    e.key = kTypeKey;
    // The first record is keyed by the type key. It is followed by the input and output counts and
    // then by fixed delay and parameter records.
    e.records.push_back(padded(lib_entry_first_record(kTypeKey, g.type)));
    std::string counts = numbered(" ", static_cast<int64_t>(g.inputs.size()));
    counts += numbered(" ", static_cast<int64_t>(g.outputs.size()));
    e.records.push_back(padded(counts + " 0 1 2 0 0"));
    e.records.push_back(padded(" 0 0 0 30 1.5 0 0 0 28 1.5"));
    for (const char* r : {" 0 0 0 0 0 0 0 0", " 0 0 0 0", " 1 0.5 0 0 1 0 0 1 0 1", " 0 0 0 5.0 0.5", " 0 0 0 1.0 0.0"})
        e.records.push_back(padded(r));
    // amp is the index of the "&" model record: the keyed record, the counts, one fixed record and
    // five from the loop make 8. So amp is 8 and the model record sits at index 8.
    e.amp = static_cast<int32_t>(e.records.size());
    e.records.push_back(padded(std::string("&") + g.model));
    for (const std::string& r : g.model_group) e.records.push_back(padded(r));
    par.entries.push_back(e);
    // Only prom sets a user group, so only a PROM library gets this second entry naming its .dat
    // file.
    if (!g.user_group.empty()) {
        LibBuiltEntry u;
        u.key = kUserKey;
        u.records.push_back(padded(lib_entry_first_record(kUserKey, "CONTENT")));
        for (const std::string& r : g.user_group) u.records.push_back(padded(r));
        par.entries.push_back(u);
    }
    write_image(design + ".par", par);

    LibPinTypeEntry p;
    p.type_number = 1;
    p.texts[1] = "TTL";
    // One part holds every input and output of the memory.
    p.parts.push_back(LibPartCounts{static_cast<int>(g.inputs.size()), static_cast<int>(g.outputs.size())});
    auto pin = [&](int number, const std::string& name) { p.pins.push_back(pin_record(number, name)); };
    // Inputs take negative pin numbers and outputs positive ones. For a PROM with a = 12, A0..A11
    // become pins -1..-12 and D0..D7 pins 1..8.
    for (size_t i = 0; i < g.inputs.size(); ++i) pin(-static_cast<int>(i) - 1, g.inputs[i]);
    for (size_t i = 0; i < g.outputs.size(); ++i) pin(static_cast<int>(i + 1), g.outputs[i]);
    LibEncoder enc;
    lib_encode_pins(enc, p);
    LibFileBuilder pins;
    LibBuiltEntry b;
    b.key = kTypeKey;
    // The encoder's records are appended as they come, without padded.
    b.records.push_back(padded(lib_entry_first_record(kTypeKey, "")));
    for (const std::string& r : enc_finish(enc)) b.records.push_back(r);
    pins.entries.push_back(b);
    write_image(design + ".pin", pins);
}

void write_stimuli(const std::string& design, const MemNetwork& g) {
    // The .et file declares one STIMGEN with n outputs and n values of 1.5, eight to a line. Its
    // connections tie output k+1 to input signal k, in the order of inputs.
    size_t n = g.inputs.size();
    std::ofstream et(design + ".et", std::ios::binary);
    et << "1991-10-08,13:45:00\r\n%STIMULI DATA\r\nSTIMGEN GEN 0 " << n << ' ' << kStartDelay << " 100 0";
    for (size_t k = 0; k < n; ++k) et << (k % 8 == 0 ? "\r\n" : " ") << "1.5";
    et << "\r\n%STIMULI CONNECTIONS\r\n0 " << n << "\r\n";
    for (size_t k = 0; k < n; ++k) et << k + 1 << ' ' << g.inputs[k] << " x\r\n";
    std::ofstream ed(design + ".ed", std::ios::binary);
    ed << "STAMP\r\n";
    // For each step, outputs going to 0 are written first under "O0", then those going to 1 under
    // "O1". A record longer than 56 characters is ended and the next starts again with its O
    // prefix. Each step closes with ":". For example, {{1,1},{2,0},{3,1}} gives "O0 2", "O1 1 3",
    // ":". An empty step writes only ":".
    for (const auto& step : g.steps) {
        for (int level : {0, 1}) {
            std::string record;
            for (auto [output, l] : step) {
                if (l != level) continue;
                if (record.empty()) record.append("O").append(std::to_string(level));
                record.append(" ").append(std::to_string(output));
                if (record.size() > 56) {
                    ed << record << "\r\n";
                    record.clear();
                }
            }
            if (!record.empty()) ed << record << "\r\n";
        }
        ed << ":\r\n";
    }
}

void write_network(const std::string& design, const MemNetwork& g) {
    std::ofstream xr(design + ".xr", std::ios::binary);
    // The nets are the input signals plus the output nets; the definition's count line writes 1 +
    // nets, then nets.
    size_t nets = g.inputs.size() + g.outputs.size();
    xr << "LAST ACCESS: 1991-10-08,13:50:00\r\n%COMPONENT MODULES\r\n 2 memory zttl\r\n%STIMULI CONNECTIONS\r\n";
    for (const std::string& s : g.inputs) xr << s << " 1 0\r\n";
    xr << "%NETWORK DEFINITION\r\n " << 1 + nets << ' ' << nets << "\r\n";
    xr << " U1 " << g.type << ' ' << g.model << ' ' << g.inputs.size() << ' ' << g.outputs.size() << "\r\n";
    for (const std::string& s : g.inputs) xr << ' ' << s << " CONNECTION ZTTL 1 1\r\n";
    for (const std::string& s : g.outputs) xr << ' ' << s << " CONNECTION ZTTL 1 0\r\n";
    // number is pre-incremented, so the rows below are numbered from 2. Input rows carry pins -1,
    // -2, ..., and output rows carry 1, 2, ....
    int number = 1;
    for (size_t k = 0; k < g.inputs.size(); ++k) xr << ' ' << ++number << " 0 0 1 " << -static_cast<int>(k) - 1 << "\r\n";
    for (size_t k = 0; k < g.outputs.size(); ++k) xr << ' ' << ++number << " 1 " << k + 1 << "\r\n";
    for (const char* section : {"%SYSTEM DEFINED PARAMETERS", "%MODEL DEFINED PARAMETERS"})
        xr << section << "\r\n 1\r\n" << kTypeKey << "  1 1\r\n";
    xr << "%USER DEFINED PARAMETERS\r\n " << (g.user_group.empty() ? 0 : 1) << "\r\n";
    if (!g.user_group.empty()) xr << kUserKey << " 1\r\n";
    xr << "%&\r\n";
}

// A small linear congruential generator: the same content on every run.
uint32_t next_random(uint32_t& state) {
    // The top eight bits of the state give a value of 0..255, one data byte. prom seeds with 1 and
    // statram with 7.
    state = state * 1664525u + 1013904223u;
    return state >> 24;
}

// Steps changing the address pins 1 .. a from one address to the next.
void address_changes(std::vector<std::pair<int, int>>& step, int a, int32_t from, int32_t to) {
    // A negative from, used for the first step, emits every address bit. Otherwise only the bits
    // that differ are emitted. With a = 3, going from 3 to 4 gives (1,0), (2,0), (3,1).
    for (int bit = 0; bit < a; ++bit) {
        int32_t mask = int32_t{1} << bit;
        if (from < 0 || (from & mask) != (to & mask)) step.emplace_back(bit + 1, (to & mask) ? 1 : 0);
    }
}

MemNetwork prom(const std::string& design, int a) {
    MemNetwork g;
    g.model = "PROM";
    g.type = "PROM8";
    for (int k = 0; k < a; ++k) g.inputs.push_back(numbered("A", k));
    for (int k = 0; k < 8; ++k) g.outputs.push_back(numbered("D", k));
    g.model_group = {numbered(" ", a) + " 8 0 1 0 8"};   // no enables, never off
    g.user_group = {" 0 0 " + design + ".dat"};
    std::ofstream dat(design + ".dat", std::ios::binary);
    uint32_t state = 1;
    // The .dat file has one line per word, most significant bit first, 2^a lines in all, then the
    // end mark.
    for (int32_t w = 0; w < (int32_t{1} << a); ++w) {
        uint32_t byte = next_random(state);
        for (int bit = 7; bit >= 0; --bit) dat << ((byte >> bit) & 1 ? '1' : '0');
        dat << "\r\n";
    }
    dat << PROM_END_MARK << "\r\n";
    int32_t words = int32_t{1} << a, previous = -1;
    auto go = [&](int32_t address) {
        std::vector<std::pair<int, int>> step;
        address_changes(step, a, previous, address);
        g.steps.push_back(step);
        previous = address;
    };
    // One step per address in ascending order. The final go(0) then changes every bit that was set
    // in the last address.
    for (int32_t w = 0; w < words; ++w) go(w);
    go(0);
    return g;
}

// Output logic of w = 8 over inputs enable, WE, values 1-8, data 1-8: term k (two words,
// the second for data 7 and 8) is "enable at 0 and value k at 1", OR row k output k.
std::vector<std::string> statram_group(int a) {
    // The first number in terms is 16, followed by eight pairs of words, one pair per output.
    std::vector<std::string> r = {numbered(" ", a) + " 8 26", " 1 26 0 16 2"};
    std::vector<int64_t> terms = {16};
    for (int k = 1; k <= 8; ++k) {
        // k = 1 gives 0x80000000 | 1 << 26 = 0x84000000, and k = 8 gives 0x80001000. The second
        // word of each pair is 0.
        terms.push_back(int64_t{0x80000000} | (int64_t{1} << (28 - 2 * k)));
        terms.push_back(0);
    }
    add_numbers(r, terms);
    add_numbers(r, {2, 0x80402010, 0x08040201, 0, 18, 8});
    r.push_back(" 1 4 1 0 1");                          // one enable, on at 0, checks off
    r.push_back(numbered(" ", int64_t{1} << a));   // one storage word a word
    return r;
}

MemNetwork statram(int a) {
    MemNetwork g;
    g.model = "STATRAM";
    g.type = "SRAM8";
    for (int k = 0; k < a; ++k) g.inputs.push_back(numbered("A", k));
    g.inputs.push_back("EN");
    g.inputs.push_back("WE");
    for (int k = 0; k < 8; ++k) g.inputs.push_back(numbered("DI", k));
    for (int k = 0; k < 8; ++k) g.outputs.push_back(numbered("DO", k));
    g.model_group = statram_group(a);
    // Stimulus outputs are numbered 1..a for the address, then EN, WE and eight data bits. With a
    // = 12, EN is 13, WE 14 and data 15..22.
    int en = a + 1, we = a + 2, data = a + 3;
    int32_t words = int32_t{1} << a, previous = -1;
    // 0x100 is above any byte, so the first word's step sets all eight data bits.
    uint32_t state = 7, previous_byte = 0x100;
    g.steps.push_back({{en, 0}, {we, 1}});
    for (int32_t w = 0; w < words; ++w) {
        std::vector<std::pair<int, int>> step;
        address_changes(step, a, previous, w);
        uint32_t byte = next_random(state);
        // After the first word, only data bits that differ from the previous byte are emitted.
        for (int bit = 0; bit < 8; ++bit)
            if (previous_byte > 0xff || ((byte ^ previous_byte) >> bit & 1)) step.emplace_back(data + bit, byte >> bit & 1);
        g.steps.push_back(step);
        // WE goes to 0 and back to 1 after the address and data settle. That makes three steps a
        // word in the write pass and one a word in the read pass: 1 + 4 × 4096 = 16385 steps for a
        // = 12.
        g.steps.push_back({{we, 0}});
        g.steps.push_back({{we, 1}});
        previous = w;
        previous_byte = byte;
    }
    for (int32_t w = 0; w < words; ++w) {
        std::vector<std::pair<int, int>> step;
        address_changes(step, a, previous, w);
        g.steps.push_back(step);
        previous = w;
    }
    return g;
}

// Pins: -1 data, -2 RAS, -3 CAS, -4 WE, -5 ... -13 A0 ... A8.
MemNetwork dynram(int cycles) {
    MemNetwork g;
    g.model = "DYNRAM";
    g.type = "DRAM256K";
    g.inputs = {"D", "RAS", "CAS", "WE"};
    for (int k = 0; k <= 8; ++k) g.inputs.push_back(numbered("A", k));
    g.outputs = {"Q"};
    g.model_group = {" 0 0 0 0 0 0 0 0"};
    constexpr int D = 1, RAS = 2, CAS = 3, WE = 4, A0 = 5;
    g.steps.push_back({{RAS, 1}, {CAS, 1}, {WE, 0}, {D, 0}});
    int32_t previous = -1;
    // Each row uses five steps: address and data, RAS low, CAS low, CAS high, RAS high. The row
    // number is set on nine address pins, so A8 stays 0 after the first step, and D follows the
    // row's low bit.
    for (int32_t row = 0; row < 256; ++row) {
        std::vector<std::pair<int, int>> step;
        for (int bit = 0; bit < 9; ++bit) {
            int32_t mask = int32_t{1} << bit;
            if (previous < 0 || (previous & mask) != (row & mask)) step.emplace_back(A0 + bit, (row & mask) ? 1 : 0);
        }
        step.emplace_back(D, row & 1);
        g.steps.push_back(step);
        g.steps.push_back({{RAS, 0}});
        g.steps.push_back({{CAS, 0}});   // the column is the row's address: the write
        g.steps.push_back({{CAS, 1}});
        g.steps.push_back({{RAS, 1}});
        previous = row;
    }
    g.steps.push_back({{WE, 1}});
    // In each refresh cycle CAS falls before RAS, then RAS rises before CAS: four steps. With 4096
    // cycles the total is 1 + 1280 + 1 + 16384 = 17666 steps.
    for (int c = 0; c < cycles; ++c) {
        g.steps.push_back({{CAS, 0}});
        g.steps.push_back({{RAS, 0}});
        g.steps.push_back({{RAS, 1}});
        g.steps.push_back({{CAS, 1}});
    }
    return g;
}

}  // namespace

MemGenDesign memgen_write(const std::string& design, MemGenKind kind, int size) {
    // size is the address width for PROM and STATRAM and the refresh cycle count for DYNRAM. Any
    // kind other than the first two builds a DYNRAM.
    MemNetwork g = kind == MEMGEN_PROM ? prom(design, size) : kind == MEMGEN_STATRAM ? statram(size) : dynram(size);
    write_network(design, g);
    write_library(design, g);
    write_stimuli(design, g);
    // Only the step count is returned, and memgen_run_time turns it into the simulated time to
    // run.
    return {static_cast<int64_t>(g.steps.size())};
}

// A PROM with a = 12 has 4097 steps, giving 100 + 409700 + 100 = 409900.
double memgen_run_time(const MemGenDesign& d) { return kStartDelay + 100.0 * static_cast<double>(d.steps) + 100.0; }
