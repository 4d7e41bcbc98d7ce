// The installation's library caestd follows the parameter layout note: every parameter
// group reads in the documented order and agrees with the type's pins, and every gate
// names GATE with a model group that fits its pins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"
#include "simulation/common/netnames.h"
#include "simulation/simcontrol/netc.h"
#include "testutil/testutil.h"

namespace {

// Numbers of a record file from a record on, across record ends (the layout note's
// reading), with the record boundaries kept for the value block.
struct Reader {
    const LibRecords& records;
    size_t rec;   // 0-based
    size_t col = 0;
    bool number(double& v) {
        for (;;) {
            if (rec >= records.size()) return false;
            const std::string& r = records[rec];
            while (col < r.size() && r[col] == ' ') ++col;
            if (col < r.size()) break;
            ++rec;
            col = 0;
        }
        const std::string& r = records[rec];
        if (r[0] == '%' || r[0] == '&') return false;   // the group ran out
        size_t end = r.find(' ', col);
        std::string field = r.substr(col, end == std::string::npos ? std::string::npos : end - col);
        char* stop = nullptr;
        v = std::strtod(field.c_str(), &stop);
        col = end == std::string::npos ? r.size() : end;
        return stop && *stop == '\0';
    }
    bool integer(long& v) {
        double d;
        if (!number(d) || d != static_cast<double>(static_cast<long>(d))) return false;
        v = static_cast<long>(d);
        return true;
    }
    void next_record() {
        ++rec;
        col = 0;
    }
};

struct Group {
    long inputs = 0, outputs = 0;
};

// Reads a system group; fails the test where it does not follow the note.
Group read_system_group(const LibImage& par, int32_t record, const std::string& key) {
    Group g;
    Reader r{par.records, static_cast<size_t>(record)};   // the record after "%key"
    long counts[7];
    for (long& c : counts) EXPECT_TRUE(r.integer(c)) << key;
    g.inputs = counts[0];
    g.outputs = counts[1];
    long constraints = counts[2], rows = counts[3], columns = counts[4], values = counts[5], tables = counts[6];
    EXPECT_TRUE(rows >= 1 && rows <= 128 && columns >= 1 && columns <= 64) << key;
    double v;
    for (long i = 0; i < rows * columns * 5; ++i) EXPECT_TRUE(r.number(v)) << key << " delay " << i;
    if (tables == 1) {
        for (long i = 0; i < g.inputs; ++i) {
            long word;
            EXPECT_TRUE(r.integer(word)) << key;
            EXPECT_LT((word >> 24) & 0x7F, rows) << key << " condition word " << i;
        }
        for (long i = 0; i < g.outputs; ++i) {
            long first, second;
            EXPECT_TRUE(r.integer(first) && r.integer(second)) << key;
            long base = (second >> 16) & 0x3F;
            for (int kind = 0; kind < 12; ++kind) {
                long offset = kind < 8 ? (first >> (4 * kind)) & 15 : (second >> (4 * (kind - 8))) & 15;
                EXPECT_LT(base + offset, columns) << key << " output " << i + 1 << " kind " << kind;
            }
        }
    }
    for (int i = 0; i < 8 + 4 + 10; ++i) EXPECT_TRUE(r.number(v)) << key << " factors " << i;
    long previous = -1;
    for (long i = 0; i < constraints; ++i) {
        long word;
        EXPECT_TRUE(r.integer(word)) << key;
        EXPECT_GT(word, previous) << key << " constraints sorted";
        long pair = (word >> 8) & 0x7F, b = (word >> 15) & 0xFF, a = (word >> 23) & 0x1FF;
        EXPECT_TRUE(pair >= 1 && pair <= values) << key;
        EXPECT_TRUE(a >= 1 && a <= g.inputs && b >= 1 && b <= g.inputs) << key;
        previous = word;
    }
    if (values > 0) {
        for (long i = 0; i < 2 * values; ++i) EXPECT_TRUE(r.number(v)) << key << " limit " << i;
        // The value block: whole records after the limit pairs' record, skipped.
        r.next_record();
        for (long i = 0; i < values; ++i) {
            EXPECT_NE(par.records[r.rec][0], '%') << key;
            r.next_record();
        }
    }
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(r.number(v)) << key << " final " << i;
    // Nothing is left before the '&' record or the next entry.
    EXPECT_FALSE(r.number(v)) << key << " has numbers after its group";
    return g;
}

// The model groups of caestd's buffers and bit-slice parts and the pin counts that follow:
// FIFO16X4 (depth 16, width 4, master reset clears the outputs: 5 + 4 inputs, 4 + 2 outputs),
// RFIFO512X8 (no thresholds, depth 512, width 8: 8 + 7 inputs, 8 + 3 outputs), AMDPORT
// (outputs show the register), AM29520 (loading moves the pair on), and the two without a
// group.
struct BufferGroup {
    std::vector<long> values;
    long inputs, outputs;
};
const std::map<std::string, BufferGroup> kBuffers = {
    {"FIFO", {{16, 4, 1}, 9, 6}},      {"RAMFIFO", {{0, 512, 8}, 15, 11}}, {"AMDPORT", {{1}, 22, 16}},
    {"AM29520", {{0}, 14, 8}},         {"AM29C983", {{}, 56, 36}},         {"AM2910", {{}, 22, 16}},
};

// The memories, the counter with registers, the peripheral chips and the switches: 74S288
// (PROM: 5 address inputs, 8 outputs, one enable, disabled at 1, no inverted enable, off at 1
// to Z), AM27S25 (RPROM: 9 address inputs, 8 outputs, one synchronous and two asynchronous
// enables, -10 and -11 inverted, on at 1, a preset input that loads at once), 41256 (DYNRAM:
// the eight nibble-mode limits), TMS44C251 (DPDRAM: the three substitute limits), 74LS245
// (TRANSCEIVER: not inverting, enabled at 0); the rest without a group, with the pin counts
// their models check.
const std::map<std::string, BufferGroup> kFixedParts = {
    {"PROM", {{5, 8, 1, 1, 0, 7}, 6, 8}},
    {"RPROM", {{9, 8, 1, 2, 1, -10, 1, -11, 3, 1}, 14, 8}},
    {"DYNRAM", {{40, 40, 40, 10, 10, 0, 20, 20}, 13, 1}},
    {"DPDRAM", {{10, 15, 0}, 23, 8}},
    {"TRANSCEIVER", {{0, 0}, 18, 16}},
    {"LS593", {{}, 15, 8}},
    {"8251A", {{}, 19, 14}},
    {"8254", {{}, 19, 11}},
    {"82284", {{}, 13, 4}},
    {"I8259A", {{}, 22, 13}},
    {"I82288", {{}, 11, 9}},
    {"TGATE", {{}, 4, 2}},
};

// The flip-flops: 74LS74, two D stages with an inverted output each, no common input, a
// clock per stage rising, set and reset per stage, both active low. Inputs D (2), set (2),
// reset (2), clocks (2); outputs Q (2), QN (2); vector 8 + 2 + 2 + 4.
const std::map<std::string, BufferGroup> kFlipFlops = {
    {"FLIPFLOP", {{2, 16, 2, 0, 0, 0, 2, 2, 3, 2, 4}, 8, 4}},
};

}  // namespace

TEST(Caestd, EveryGroupFollowsTheLayoutAndFitsItsPins) {
    std::string dir = testutil::korvin_dir() + "/lib/";
    LibImage lib, pin, par;
    ASSERT_EQ(lib_load_image((dir + "caestd.lib").c_str(), lib), 1);
    ASSERT_EQ(lib_load_image((dir + "caestd.pin").c_str(), pin), 1);
    ASSERT_EQ(lib_load_image((dir + "caestd.par").c_str(), par), 1);
    LibFileHead head;
    ASSERT_TRUE(lib_read_head(lib, head));
    std::vector<std::string> gates, arrays, buffers, flipflops, monostables, fixed_parts;
    for (const LibIndexEntry& ix : head.index) {
        SCOPED_TRACE(ix.key);
        LibDecoder d;
        ASSERT_TRUE(lib_entry_decoder(lib, ix.record, ix.key, d));
        LibTypeEntry t;
        ASSERT_TRUE(lib_decode_type(d, t)) << d.error;
        std::string model = netc_model_name(t);
        // Every type has a model the simulator knows, or none (EDGE).
        EXPECT_TRUE(model == "#" || model == "GATE" || model == "EDGE" || model == "RESISTOR" || model == "PLA" ||
                    model == "MUDEM" || model == "FIFO" || model == "RAMFIFO" || model == "AMDPORT" ||
                    model == "AM29520" || model == "AM29C983" || model == "AM2910" || model == "FLIPFLOP" ||
                    model == "MONOFLIPFLOP" || model == "PAL" || model == "PAL22V10" || model == "GAL" ||
                    model == "MCEFLIPFLOP" || model == "SHIFTCOUNT" || model == "STATRAM" || model == "CAPACITOR" ||
                    kFixedParts.count(model) == 1)
            << model;
        LibPinTypeEntry p;
        ASSERT_TRUE(lib_entry_decoder(pin, t.keys[LIB_PIN].record, t.keys[LIB_PIN].key, d));
        ASSERT_TRUE(lib_decode_pins(d, p)) << d.error;
        std::vector<int32_t> numbers, values;
        for (const LibPinRecord& r : p.pins) {
            numbers.push_back(r.number);
            values.push_back(r.value);
        }
        std::vector<int16_t> model_pins = sim_model_pins(numbers, values);
        if (model == "RESISTOR" || model == "CAPACITOR") {
            // Two pads, each both an input and an output of the model: input -1 and output 2
            // on pad 1, input -2 and output 1 on pad 2.
            std::vector<std::pair<std::string, int16_t>> pads;
            for (size_t i = 0; i < p.pins.size(); ++i) pads.push_back({p.pins[i].texts[0], model_pins[i]});
            EXPECT_EQ(pads, (std::vector<std::pair<std::string, int16_t>>{{"1", -1}, {"2", -2}, {"1", 2}, {"2", 1}}));
        }
        long loads = 0, drivers = 0;
        for (int16_t m : model_pins) {
            EXPECT_NE(m, 0);
            (m < 0 ? loads : drivers)++;
        }
        const std::string& key = t.keys[LIB_PAR].key;
        if (key == "#") {
            EXPECT_NE(model, "GATE") << "a gate needs its groups";
            continue;
        }
        int32_t amp = 0;
        int32_t record = lib_find_entry(par, key, &amp);
        ASSERT_GT(record, 0);
        EXPECT_EQ(record, t.keys[LIB_PAR].record);   // the ".lib" entry points at it
        Group g = read_system_group(par, record, key);
        EXPECT_EQ(g.inputs, loads);
        EXPECT_EQ(g.outputs, drivers);
        if (model == "PAL") {
            // 16 data pins, the clock and the output enable for a 20-input array with four
            // registers (i - n + 2 input pins); the outputs are the output array's four.
            EXPECT_EQ(g.inputs, 18);
            EXPECT_EQ(g.outputs, 4);
        }
        if (model == "PLA" || model == "MUDEM" || model == "PAL" || model == "PAL22V10" || model == "GAL" ||
            model == "SHIFTCOUNT" || model == "STATRAM" || model == "MCEFLIPFLOP") {
            // The logic-array groups (and the flip-flop with its load coefficients) are read by
            // the simulator itself (the PLA, MUDEM and PAL runs, and the runs of every family
            // in tests/simulation/families).
            ASSERT_GT(amp, record);
            EXPECT_EQ(par.records[static_cast<size_t>(amp - 1)].substr(0, model.size() + 2), "&" + model + " ");
            arrays.push_back(ix.key);
            continue;
        }
        if (model == "MONOFLIPFLOP") {
            // Two units of 5 inputs (A, B, CLR, the resistor and the capacitor pin) and 2
            // outputs (Q, QN). The array reads A, B, CLR, Q, QN (5 inputs) and gives the
            // trigger condition (A low, B high, CLR high: 10 01 01 00 00 = 592) and the clear
            // condition (CLR low: 00 00 10 00 00 = 32); the OR rows are bytes, term 1 to
            // output 1 (0x80) and term 2 to output 2 (0x40): 0x80400000 = 2151677952. The
            // vector holds the 5 array inputs and the 2 conditions. Unit mode 3: a clear
            // input and retriggerable. Pulse 0.45 ns per kOhm and pF: K1 0.45.
            monostables.push_back(ix.key);
            EXPECT_EQ(g.inputs, 10);
            EXPECT_EQ(g.outputs, 4);
            ASSERT_GT(amp, record);
            EXPECT_EQ(par.records[static_cast<size_t>(amp - 1)].substr(0, model.size() + 2), "&" + model + " ");
            Reader r{par.records, static_cast<size_t>(amp)};
            std::vector<long> values;
            for (int i = 0; i < 16; ++i) {
                long v;
                ASSERT_TRUE(r.integer(v)) << "integer " << i;
                values.push_back(v);
            }
            EXPECT_EQ(values, (std::vector<long>{2, 7, 1, 7, 0, 2, 1, 2, 592, 32, 1, 2151677952L, 0, 5, 2, 3}));
            std::vector<double> reals;
            for (double v; r.number(v);) reals.push_back(v);
            EXPECT_EQ(reals, (std::vector<double>{0, 0, 0, 0, 0.45, 0, 0, 0}));
            // n units of m input pins and 2 outputs each: m = array 1's inputs.
            EXPECT_EQ(g.inputs, values[0] * values[13]);
            EXPECT_EQ(g.outputs, values[0] * 2);
            continue;
        }
        const BufferGroup* fixed = nullptr;
        if (auto it = kBuffers.find(model); it != kBuffers.end()) {
            fixed = &it->second;
            buffers.push_back(ix.key);
        } else if (auto ff = kFlipFlops.find(model); ff != kFlipFlops.end()) {
            fixed = &ff->second;
            flipflops.push_back(ix.key);
        } else if (auto fp = kFixedParts.find(model); fp != kFixedParts.end()) {
            fixed = &fp->second;
            fixed_parts.push_back(ix.key);
        }
        if (fixed) {
            // The buffers, bit-slice parts and flip-flops: the group the model reads, and the
            // pin counts that the model checks against it.
            const BufferGroup& b = *fixed;
            if (b.values.empty()) {
                EXPECT_EQ(amp, 0);
            } else {
                ASSERT_GT(amp, record);
                EXPECT_EQ(par.records[static_cast<size_t>(amp - 1)].substr(0, model.size() + 2), "&" + model + " ");
                Reader r{par.records, static_cast<size_t>(amp)};
                std::vector<long> values;
                long v;
                while (r.integer(v)) values.push_back(v);
                EXPECT_EQ(values, b.values);
            }
            EXPECT_EQ(g.inputs, b.inputs);
            EXPECT_EQ(g.outputs, b.outputs);
            continue;
        }
        if (model != "GATE") {
            EXPECT_EQ(amp, 0);
            continue;
        }
        gates.push_back(ix.key);
        ASSERT_GT(amp, record);
        EXPECT_EQ(par.records[static_cast<size_t>(amp - 1)].substr(0, 5), "&GATE");
        // The GATE group: n r k e c v, output inversion, u, enable inversion, the logic
        // input counts, the rows, the inverted inputs.
        Reader r{par.records, static_cast<size_t>(amp)};
        long n, row, k, e, c, v, oi, u, ei;
        for (long* x : {&n, &row, &k, &e, &c, &v, &oi, &u, &ei}) ASSERT_TRUE(r.integer(*x));
        EXPECT_EQ(n * c, g.outputs);
        std::vector<long> counts(static_cast<size_t>(n));
        for (long& x : counts) ASSERT_TRUE(r.integer(x));
        std::vector<int> used(static_cast<size_t>(g.inputs + g.outputs + 1), 0);
        for (long o = 0; o < n; ++o) {
            long length = c + e + counts[static_cast<size_t>(o)];
            EXPECT_LE(length, row);
            for (long i = 0; i < length; ++i) {
                long pin_number;
                ASSERT_TRUE(r.integer(pin_number));
                bool output = i < c;
                EXPECT_TRUE(output ? pin_number >= 1 && pin_number <= g.outputs
                                   : pin_number <= -1 && pin_number >= -g.inputs)
                    << "row " << o + 1 << " pin " << pin_number;
                if (pin_number >= -g.inputs && pin_number <= g.outputs)
                    ++used[static_cast<size_t>(pin_number + g.inputs)];
            }
        }
        for (long i = 0; i < k; ++i) ASSERT_TRUE(r.integer(v));
        double extra;
        EXPECT_FALSE(r.number(extra)) << "numbers after the GATE group";
        // Every pin of the package belongs to exactly one row.
        for (long m = -g.inputs; m <= g.outputs; ++m)
            if (m != 0) {
                EXPECT_EQ(used[static_cast<size_t>(m + g.inputs)], 1) << "model pin " << m;
            }
    }
    EXPECT_EQ(gates, (std::vector<std::string>{"74LS00", "74LS04"}));
    EXPECT_EQ(arrays, (std::vector<std::string>{"7489", "74F74", "74LS161", "GAL16V8", "MUX4X2", "PAL20R4", "PAL22V10",
                                                "PLA8X4"}));
    EXPECT_EQ(fixed_parts, (std::vector<std::string>{"41256", "74LS245", "74LS593", "74S288", "82284", "82288", "8251A",
                                                     "8254", "8259A", "AM27S25", "TGATE", "TMS44C251"}));
    EXPECT_EQ(buffers, (std::vector<std::string>{"AM2910", "AM29520", "AM29C983", "AMDPORT", "FIFO16X4", "RFIFO512X8"}));
    EXPECT_EQ(flipflops, (std::vector<std::string>{"74LS74"}));
    EXPECT_EQ(monostables, (std::vector<std::string>{"74LS123"}));
}

// The two texts of each pin entry: the power in milliwatts (LS TTL figures; "#" for the
// passive parts), then the logic family, which the network compiler turns into net models.
// Every pin's first text, its name, is its pin number, which the layout reads as the pad.
TEST(Caestd, PinEntriesCarryPowerThenFamilyAndPinNumbersAsNames) {
    std::string dir = testutil::korvin_dir() + "/lib/";
    LibImage lib, pin;
    ASSERT_EQ(lib_load_image((dir + "caestd.lib").c_str(), lib), 1);
    ASSERT_EQ(lib_load_image((dir + "caestd.pin").c_str(), pin), 1);
    const struct {
        const char* type;
        const char* power;
        const char* family;
    } expected[] = {{"74LS00", "8", "TTL"},
                    {"74LS04", "12", "TTL"},
                    {"74LS74", "20", "TTL"},
                    {"74LS123", "60", "TTL"},
                    {"AM2910", "500", "TTL"},
                    {"AM29520", "450", "TTL"},
                    {"AM29C983", "300", "CMOS"},
                    {"AMDPORT", "600", "TTL"},
                    {"CONN4", "#", "#"},
                    {"MUX4X2", "30", "TTL"},
                    {"PLA8X4", "90", "TTL"},
                    {"PAL20R4", "90", "TTL"},
                    {"RESISTOR", "#", "#"},
                    {"FIFO16X4", "250", "TTL"},
                    {"RFIFO512X8", "400", "TTL"},
                    // The figures of the parts' data sheets, as typical supply currents x 5 V.
                    {"PAL22V10", "450", "TTL"},
                    {"GAL16V8", "450", "TTL"},
                    {"74F74", "58", "TTL"},
                    {"74LS161", "93", "TTL"},
                    {"74LS593", "300", "TTL"},
                    {"74S288", "550", "TTL"},
                    {"AM27S25", "925", "TTL"},
                    {"7489", "375", "TTL"},
                    {"41256", "350", "TTL"},
                    {"TMS44C251", "400", "TTL"},
                    {"8251A", "500", "TTL"},
                    {"8254", "500", "TTL"},
                    {"82284", "550", "TTL"},
                    {"8259A", "425", "TTL"},
                    {"82288", "500", "TTL"},
                    {"TGATE", "1", "CMOS"},
                    {"74LS245", "300", "TTL"},
                    {"CAPACITOR", "#", "#"}};
    for (const auto& x : expected) {
        SCOPED_TRACE(x.type);
        LibDecoder d;
        LibTypeEntry t;
        int32_t record = lib_find_entry(lib, x.type);
        ASSERT_GT(record, 0);
        ASSERT_TRUE(lib_entry_decoder(lib, record, x.type, d) && lib_decode_type(d, t)) << d.error;
        LibPinTypeEntry p;
        ASSERT_TRUE(lib_entry_decoder(pin, t.keys[LIB_PIN].record, t.keys[LIB_PIN].key, d));
        ASSERT_TRUE(lib_decode_pins(d, p)) << d.error;
        EXPECT_EQ(p.texts[0], x.power);
        EXPECT_EQ(p.texts[1], x.family);
        for (const LibPinRecord& r : p.pins) EXPECT_EQ(r.texts[0], std::to_string(std::abs(r.number)));
    }
}

// The functions on the model pins of the sequencer and of the FIFO, as the models number them
// (the layout note's model section): each pin's function name is its sixth text.
TEST(Caestd, SequencerAndFifoPinsFollowTheModelNumbering) {
    std::string dir = testutil::korvin_dir() + "/lib/";
    LibImage lib, pin;
    ASSERT_EQ(lib_load_image((dir + "caestd.lib").c_str(), lib), 1);
    ASSERT_EQ(lib_load_image((dir + "caestd.pin").c_str(), pin), 1);
    std::map<int, std::string> am2910 = {{-1, "CP"},  {-2, "I0"},   {-3, "I1"}, {-4, "I2"},  {-5, "I3"},
                                         {-6, "CC"},  {-7, "CCEN"}, {-8, "CI"}, {-9, "RLD"}, {-10, "OE"},
                                         {13, "FULL"}, {14, "PL"},  {15, "MAP"}, {16, "VECT"}};
    for (int b = 0; b < 12; ++b) {
        am2910[-(11 + b)] = "D" + std::to_string(b);
        am2910[1 + b] = "Y" + std::to_string(b);
    }
    const std::map<int, std::string> fifo = {{-1, "MR"}, {-2, "SI"}, {-3, "SO"}, {-4, "SIE"}, {-5, "SOE"},
                                             {-6, "D0"}, {-7, "D1"}, {-8, "D2"}, {-9, "D3"}, {1, "IR"},
                                             {2, "OR"},  {3, "Q0"},  {4, "Q1"},  {5, "Q2"},  {6, "Q3"}};
    for (const auto& [type, expected] : {std::pair{"AM2910", am2910}, std::pair{"FIFO16X4", fifo}}) {
        SCOPED_TRACE(type);
        LibDecoder d;
        LibTypeEntry t;
        int32_t record = lib_find_entry(lib, type);
        ASSERT_GT(record, 0);
        ASSERT_TRUE(lib_entry_decoder(lib, record, type, d) && lib_decode_type(d, t)) << d.error;
        LibPinTypeEntry p;
        ASSERT_TRUE(lib_entry_decoder(pin, t.keys[LIB_PIN].record, t.keys[LIB_PIN].key, d));
        ASSERT_TRUE(lib_decode_pins(d, p)) << d.error;
        std::vector<int32_t> numbers, values;
        for (const LibPinRecord& r : p.pins) {
            numbers.push_back(r.number);
            values.push_back(r.value);
        }
        std::vector<int16_t> model_pins = sim_model_pins(numbers, values);
        std::map<int, std::string> got;
        for (size_t i = 0; i < p.pins.size(); ++i) got[model_pins[i]] = p.pins[i].texts[5];
        EXPECT_EQ(got, expected);
    }
}

// The 74LS74's pads (CLR1 1, D1 2, CLK1 3, PR1 4, Q1 5, QN1 6, QN2 8, Q2 9, PR2 10, CLK2 11,
// D2 12, CLR2 13) land on the FLIPFLOP model's pins: the D inputs, the presets (set), the
// clears (reset), the clocks, one of each per stage in stage order; then Q1, Q2, QN1, QN2.
TEST(Caestd, DualFlipFlopPadsLandOnTheModelPinsOfTheirStages) {
    std::string dir = testutil::korvin_dir() + "/lib/";
    LibImage lib, pin;
    ASSERT_EQ(lib_load_image((dir + "caestd.lib").c_str(), lib), 1);
    ASSERT_EQ(lib_load_image((dir + "caestd.pin").c_str(), pin), 1);
    const std::map<int, std::string> expected = {
        {-1, "2 D"},   {-2, "12 D"},  {-3, "4 PR"},  {-4, "10 PR"}, {-5, "1 CLR"}, {-6, "13 CLR"},
        {-7, "3 CLK"}, {-8, "11 CLK"}, {1, "5 Q"},    {2, "9 Q"},    {3, "6 QN"},   {4, "8 QN"},
    };
    LibDecoder d;
    LibTypeEntry t;
    int32_t record = lib_find_entry(lib, "74LS74");
    ASSERT_GT(record, 0);
    ASSERT_TRUE(lib_entry_decoder(lib, record, "74LS74", d) && lib_decode_type(d, t)) << d.error;
    LibPinTypeEntry p;
    ASSERT_TRUE(lib_entry_decoder(pin, t.keys[LIB_PIN].record, t.keys[LIB_PIN].key, d));
    ASSERT_TRUE(lib_decode_pins(d, p)) << d.error;
    std::vector<int32_t> numbers, values;
    for (const LibPinRecord& r : p.pins) {
        numbers.push_back(r.number);
        values.push_back(r.value);
    }
    std::vector<int16_t> model_pins = sim_model_pins(numbers, values);
    std::map<int, std::string> got;
    for (size_t i = 0; i < p.pins.size(); ++i) {
        got[model_pins[i]] = std::to_string(std::abs(p.pins[i].number)) + " " + p.pins[i].texts[5];
    }
    EXPECT_EQ(got, expected);
}

// The 74LS123's pads (1A 1, 1B 2, 1CLR 3, 1QN 4, 2Q 5, 2CX 6, 2RC 7, 2A 9, 2B 10, 2CLR 11,
// 2QN 12, 1Q 13, 1CX 14, 1RC 15) land on the MONOFLIPFLOP model's pins unit by unit: A, B,
// CLR, the resistor pin and the capacitor pin of unit 1 (-1 .. -5), then of unit 2 (-6 ..
// -10); outputs Q and QN of unit 1 (1, 2), then of unit 2 (3, 4).
TEST(Caestd, DualMonostablePadsLandOnTheModelPinsOfTheirUnits) {
    std::string dir = testutil::korvin_dir() + "/lib/";
    LibImage lib, pin;
    ASSERT_EQ(lib_load_image((dir + "caestd.lib").c_str(), lib), 1);
    ASSERT_EQ(lib_load_image((dir + "caestd.pin").c_str(), pin), 1);
    const std::map<int, std::string> expected = {
        {-1, "1 A"},  {-2, "2 B"},   {-3, "3 CLR"},  {-4, "15 RC"}, {-5, "14 CX"}, {-6, "9 A"}, {-7, "10 B"},
        {-8, "11 CLR"}, {-9, "7 RC"}, {-10, "6 CX"}, {1, "13 Q"},   {2, "4 QN"},   {3, "5 Q"},  {4, "12 QN"},
    };
    LibDecoder d;
    LibTypeEntry t;
    int32_t record = lib_find_entry(lib, "74LS123");
    ASSERT_GT(record, 0);
    ASSERT_TRUE(lib_entry_decoder(lib, record, "74LS123", d) && lib_decode_type(d, t)) << d.error;
    EXPECT_EQ(netc_model_name(t), "MONOFLIPFLOP");
    LibPinTypeEntry p;
    ASSERT_TRUE(lib_entry_decoder(pin, t.keys[LIB_PIN].record, t.keys[LIB_PIN].key, d));
    ASSERT_TRUE(lib_decode_pins(d, p)) << d.error;
    ASSERT_EQ(p.parts.size(), 2u);
    std::vector<int32_t> numbers, values;
    for (const LibPinRecord& r : p.pins) {
        numbers.push_back(r.number);
        values.push_back(r.value);
    }
    std::vector<int16_t> model_pins = sim_model_pins(numbers, values);
    std::map<int, std::string> got;
    for (size_t i = 0; i < p.pins.size(); ++i) {
        got[model_pins[i]] = std::to_string(std::abs(p.pins[i].number)) + " " + p.pins[i].texts[5];
    }
    EXPECT_EQ(got, expected);
}

// The 74LS123's constraints are the recovery of each unit's trigger inputs after its clear
// rose, more than limit pair 1 (15.0): kind 0, CLR level 1 (bits 5-7), B rising (level 1) or
// A falling (level 0) in bits 2-4, pair 1 in bits 8-14, -b and -a above. Unit 1: CLR -3,
// A -1, B -2; unit 2: CLR -8, A -6, B -7.
//   CLR1 before A1: 3 << 23 | 1 << 15 | 1 << 8 | 1 << 5          = 25198880
//   CLR1 before B1: 3 << 23 | 2 << 15 | 1 << 8 | 1 << 5 | 1 << 2 = 25231652
//   CLR2 before A2: 8 << 23 | 6 << 15 | 1 << 8 | 1 << 5          = 67305760
//   CLR2 before B2: 8 << 23 | 7 << 15 | 1 << 8 | 1 << 5 | 1 << 2 = 67338532
TEST(Caestd, MonostableRecoveryWordsAndLimit) {
    std::string dir = testutil::korvin_dir() + "/lib/";
    LibImage lib, par;
    ASSERT_EQ(lib_load_image((dir + "caestd.lib").c_str(), lib), 1);
    ASSERT_EQ(lib_load_image((dir + "caestd.par").c_str(), par), 1);
    LibDecoder d;
    LibTypeEntry t;
    int32_t record = lib_find_entry(lib, "74LS123");
    ASSERT_GT(record, 0);
    ASSERT_TRUE(lib_entry_decoder(lib, record, "74LS123", d) && lib_decode_type(d, t)) << d.error;
    record = lib_find_entry(par, t.keys[LIB_PAR].key);
    ASSERT_GT(record, 0);
    Reader r{par.records, static_cast<size_t>(record)};
    std::vector<long> counts(7);
    for (long& c : counts) ASSERT_TRUE(r.integer(c));
    EXPECT_EQ(counts, (std::vector<long>{10, 4, 4, 2, 4, 1, 1}));
    double v;
    // Means sit fourth of five: the pulse columns (Q's return to 0, QN's return to 1) of
    // row 0 are negative.
    std::vector<double> row0;
    for (int i = 0; i < 4; ++i) {
        double e[5];
        for (double& x : e) ASSERT_TRUE(r.number(x));
        row0.push_back(e[3]);
    }
    EXPECT_GT(row0[0], 0);
    EXPECT_LT(row0[1], 0);
    EXPECT_LT(row0[2], 0);
    EXPECT_GT(row0[3], 0);
    for (int i = 0; i < 4 * 5; ++i) ASSERT_TRUE(r.number(v));
    // The condition words, pin -10 first: each CLR (-8, -3) has band 1, the rest band 0.
    std::vector<long> conditions(10);
    for (long& c : conditions) ASSERT_TRUE(r.integer(c));
    EXPECT_EQ(conditions, (std::vector<long>{0, 0, 1L << 24, 0, 0, 0, 0, 1L << 24, 0, 0}));
    for (int i = 0; i < 4 * 2 + 8 + 4 + 10; ++i) ASSERT_TRUE(r.number(v));
    std::vector<long> words(4);
    for (long& w : words) ASSERT_TRUE(r.integer(w));
    EXPECT_EQ(words, (std::vector<long>{25198880, 25231652, 67305760, 67338532}));
    double l1, l2;
    ASSERT_TRUE(r.number(l1) && r.number(l2));
    EXPECT_EQ(l1, 15.0);
    EXPECT_EQ(l2, 0.0);
}
