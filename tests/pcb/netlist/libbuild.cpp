// Design libraries made in the tests through the codec.
#include "libbuild.h"

#include <gtest/gtest.h>

#include "schematic/library/libfiles.h"
#include "testutil/testutil.h"

// Builds a type with one func part. Each pin record takes its name in text 0 and "#" in texts 1 to
// 10. A single LibPartCounts tallies the pins by sign, so {{-1,"A"},{1,"Y"}} gives one negative
// and one positive. The family goes into pins.texts[1].
TestType test_type(const std::string& name, const std::vector<std::pair<int, std::string>>& pins,
                   const std::string& family) {
    TestType t;
    t.name = name;
    t.has_pins = true;
    LibPartCounts counts;
    for (const auto& [number, pin_name] : pins) {
        LibPinRecord r;
        r.number = number;
        r.texts[0] = pin_name;
        // Texts 1 to 10 are all set, so every pin record carries a full set of eleven texts.
        for (int i = 1; i < 11; ++i) r.texts[i] = "#";
        t.pins.pins.push_back(r);
        if (number < 0)
            ++counts.negative;
        else
            ++counts.positive;
    }
    // Only one counts entry is pushed, so every type built here has exactly one func part.
    t.pins.parts.push_back(counts);
    t.pins.texts[1] = family;
    return t;
}

TestType test_macro(const std::string& name, const std::vector<std::pair<int, std::string>>& pins,
                    const LibMacEntry& level) {
    // Macro types get "#" as their family, and their pins are built exactly as in test_type.
    TestType t = test_type(name, pins, "#");
    t.macro = true;
    t.mac = level;
    return t;
}

// has_pins stays false, so the root gets only a ".lib" and a ".mac" entry and never a ".pin" one.
TestType test_root(const LibMacEntry& level) {
    TestType t;
    t.name = LIB_ROOT_TYPE;
    t.macro = true;
    t.mac = level;
    return t;
}

LibMacSignal test_signal(const std::string& name, const std::vector<LibPinRef>& pins, int flags) {
    LibMacSignal s;
    s.name = name;
    s.flags = flags;
    s.pins = pins;
    return s;
}

LibMacComponent test_component(const std::string& identity, const std::string& type) {
    LibMacComponent c;
    c.identity = identity;
    c.type_name = type;
    return c;
}

namespace {

// Encodes a builder into an image with a fixed access text and writes it to the file for index k.
// The file is created empty first because the image is written into a file that already exists. A
// failed ASSERT returns from this helper only.
void write_file(const std::string& base, int k, const LibFileBuilder& b) {
    LibImage image;
    std::string error;
    ASSERT_TRUE(lib_build_file(b, "LAST ACCESS: 1991-10-08,13:53:39 TEST", image, nullptr, &error)) << error;
    std::string name = lib_file_name(base, k);
    testutil::write_file(name, "");   // the image goes into an existing file
    ASSERT_EQ(lib_write_image(name.c_str(), image, &error), 1) << error;
}

// The first record is made from the key and the rest text, then the encoder's finished records
// follow. failed is checked after enc_finish, so an entry whose encoding failed is never pushed.
void add_entry(LibFileBuilder& b, const std::string& key, const std::string& rest, LibEncoder& e) {
    LibBuiltEntry entry;
    entry.key = key;
    entry.records.push_back(lib_entry_first_record(key, rest));
    for (const std::string& r : enc_finish(e)) entry.records.push_back(r);
    ASSERT_FALSE(e.failed) << e.error;
    b.entries.push_back(entry);
}

}  // namespace

// Uses one builder per file. Every type gets a ".lib" entry, and its keys point at the other files
// only where the type has data there. Each key is the type name.
void write_test_library(const std::string& base, const std::vector<TestType>& types,
                        const std::vector<std::vector<std::string>>& more_pcs) {
    LibFileBuilder lib, pin, mac, pcs;
    for (const TestType& t : types) {
        LibTypeEntry entry;
        entry.name = t.name;
        entry.special = t.special;
        entry.second = t.second;
        entry.library = t.library;
        if (t.has_pins) entry.keys[LIB_PIN].key = t.name;
        if (t.macro) entry.keys[LIB_MAC].key = t.name;
        if (!t.pcb.empty()) entry.keys[LIB_PCS].key = t.name;
        LibEncoder e;
        lib_encode_type(e, entry);
        // Only the ".lib" entry carries the date text as its rest; the other files pass an empty
        // rest.
        add_entry(lib, t.name, "1991-10-08,13:53:39", e);
        if (t.has_pins) {
            LibEncoder p;
            lib_encode_pins(p, t.pins);
            add_entry(pin, t.name, "", p);
        }
        if (t.macro) {
            LibEncoder m;
            lib_encode_macro(m, t.mac);
            add_entry(mac, t.name, "", m);
        }
        if (!t.pcb.empty()) {
            LibEncoder q;
            // The ".pcs" body is a count followed by name/value pairs. A type with packages
            // {"DIL14"} from write_footprint_design encodes 2, then PINS/2, then PACKAGE/DIL14.
            enc_int(q, static_cast<int32_t>(t.pcb.size()));
            for (const LibPcbParameter& p : t.pcb) {
                enc_string(q, p.name);
                enc_string(q, p.value);
            }
            add_entry(pcs, t.name, "", q);
        }
    }
    for (const std::vector<std::string>& records : more_pcs) {
        LibBuiltEntry entry;
        // The key is the first record without its leading character, and each record is padded
        // with spaces to 80 columns.
        entry.key = records.front().substr(1);
        for (const std::string& r : records) entry.records.push_back(r + std::string(80 - r.size(), ' '));
        pcs.entries.push_back(entry);
    }
    // The ".lib" file is always written; the other files are written only when they have entries,
    // so a library without macros has no ".mac".
    write_file(base, LIB_LIB, lib);
    if (!pin.entries.empty()) write_file(base, LIB_PIN, pin);
    if (!mac.entries.empty()) write_file(base, LIB_MAC, mac);
    if (!pcs.entries.empty()) write_file(base, LIB_PCS, pcs);
}

// Every type gets pins (-1,"1") and (2,"2") and a PINS=2 parameter, then one PACKAGE per
// footprint. The pre-increment labels the root's components U1, U2, and so on, in the order of
// types.
void write_footprint_design(const std::string& base, const TestFootprints& types, const std::string& library) {
    std::vector<TestType> lib;
    LibMacEntry root;
    int n = 0;
    for (const auto& [name, packages] : types) {
        TestType t = test_type(name, {{-1, "1"}, {2, "2"}});
        t.library = library;
        t.pcb.push_back({"PINS", "2"});
        for (const std::string& p : packages) t.pcb.push_back({"PACKAGE", p});
        lib.push_back(t);
        root.components.push_back(test_component("U" + std::to_string(++n), name));
    }
    lib.push_back(test_root(root));
    write_test_library(base, lib);
}

// Steps from each node to the next with ring_first_as until it returns null.
std::vector<std::string> parts_of(RingNode* parts) {
    std::vector<std::string> out;
    for (DlibPart* p = ring_first_as<DlibPart>(parts); p; p = ring_first_as<DlibPart>(p))
        out.push_back(p->label + " " + p->type->name);
    return out;
}

// Each signal is written with its supply character in quotes. A connection with no part prints
// "<own>", and a pin that dlib_connection_pin cannot find prints "?".
std::vector<std::string> signals_of(const DlibLevel* level) {
    std::vector<std::string> out;
    for (DlibSignal* s = ring_first_as<DlibSignal>(level->signals); s; s = ring_first_as<DlibSignal>(s)) {
        std::string line = s->name + " '" + std::string(1, s->supply) + "':";
        for (DlibConnection* c = ring_first_as<DlibConnection>(s->connections); c;
             c = ring_first_as<DlibConnection>(c)) {
            const LibPinRecord* pin = dlib_connection_pin(c, level);
            line += " " + (c->part ? c->part->label : std::string("<own>")) + "/" + std::to_string(c->func_part) +
                    "/" + (pin ? pin->texts[0] + "(" + std::to_string(pin->number) + ")" : std::string("?"));
        }
        out.push_back(line);
    }
    return out;
}
