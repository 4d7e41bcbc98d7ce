// Designs for the network compiler's tests, saved by the design library writer.
#include "design.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "schematic/kernel/libwriter.h"
#include "schematic/library/libcodec.h"
#include "testutil/testutil.h"

namespace fs = std::filesystem;

namespace ndesign {

namespace {

// Set by start() to the registered caestd source library and cleared by finish(); caestd_type()
// stores it in each type it builds, so those types must be built between the two calls.
Library* g_caestd = nullptr;

CompType* new_type(const std::string& name, int parts) {
    CompType* t = sdb_new_component_type(name, parts);
    // Links the new type into the database's ring of types just before the ring's head entry.
    ring_insert_before(t, sdb_state().types);
    return t;
}

void set_pin(FuncPart* f, int slot, int number, const std::string& name) {
    PinDef* d = sdb_new_pin_def(number, 0);
    d->texts[0] = name;
    // Slot 0 holds the pin name and slots 1 to 10 are filled with "#".
    for (int i = 1; i < 11; ++i) d->texts[i] = "#";
    f->pins[slot] = d;
}

// A type of caestd: parts of the given pins, the library's keys, the two texts of its pin
// entry (the power in milliwatts, then the logic family).
CompType* caestd_type(const std::string& name, const std::vector<std::vector<std::pair<int, std::string>>>& parts,
                      const std::string& key, bool par, const std::string& power, const std::string& family,
                      const std::string& second) {
    CompType* t = new_type(name, static_cast<int>(parts.size()));
    t->library = g_caestd;
    t->library_name = "caestd";
    t->pin_texts[0] = power;
    t->pin_texts[1] = family;
    t->second = second;
    // Only types built with par get a PAR key; every caestd type gets a PCS key.
    if (par) t->keys[LIB_PAR] = key;
    t->keys[LIB_PCS] = key;
    for (size_t p = 0; p < parts.size(); ++p) {
        int neg = 0, pos = 0;
        // Counts the part's negative and positive pin numbers for the func part: the first 74LS00
        // part {-1, -2, 3} gives neg 2 and pos 1.
        for (const auto& pin : parts[p]) (pin.first < 0 ? neg : pos)++;
        FuncPart* f = sdb_new_func_part(static_cast<int>(p + 1), neg, pos);
        // Pins go into slots in list order, so a list with its negative numbers first keeps them
        // in the first slots.
        for (size_t i = 0; i < parts[p].size(); ++i) set_pin(f, static_cast<int>(i), parts[p][i].first, parts[p][i].second);
        f->symbol = sdb_new_symbol(1.0);
        t->parts[p] = f;
    }
    return t;
}

// Stub hooks: every sheet format is named "A3" with reference width 4, and quiet() drops every
// message passed to show.
const char* format_name(const SheetFormat*) { return "A3"; }
int reference_width(const SheetFormat*) { return 4; }
void quiet(const char*) {}

}  // namespace

void start() {
    // Overwrites any CAE_CLOCK already in the environment with a fixed timestamp before the
    // database is set up.
    setenv("CAE_CLOCK", "1991-10-08,13:53:39", 1);
    SchematicDatabase& db = sdb_state();
    db.hooks = SdbHooks{};
    db.hooks.format_name = format_name;
    db.hooks.reference_width = reference_width;
    db.hooks.show = quiet;
    sdb_init();
    lib_writer_clear();
    // Copies all six caestd files from the installation's lib directory into the working
    // directory, replacing older copies.
    for (const char* ext : {".lib", ".pin", ".par", ".sym", ".pcs", ".spc"}) {
        std::string name = std::string("caestd") + ext;
        fs::copy_file(testutil::korvin_dir() + "/lib/" + name, name, fs::copy_options::overwrite_existing);
    }
    // On failure, ASSERT_EQ returns from start() at once, so g_caestd stays null.
    ASSERT_EQ(lib_add_source_library(LIB_FIRST, nullptr, "caestd"), 1);
    g_caestd = sdb_find_source_library("caestd");
}

void finish() {
    lib_writer_clear();
    // The writer is cleared before the database is freed, and the library pointer is reset so no
    // type built later can pick up a freed library.
    sdb_free_all();
    g_caestd = nullptr;
}

CompType* ls00() {
    return caestd_type("74LS00", {{{-1, "A"}, {-2, "B"}, {3, "Y"}}, {{-4, "A"}, {-5, "B"}, {6, "Y"}},
                                  {{-9, "A"}, {-10, "B"}, {8, "Y"}}, {{-12, "A"}, {-13, "B"}, {11, "Y"}}},
                       "!!!!!\"", true, "8", "TTL", "GATE");
}

CompType* ls04() {
    return caestd_type("74LS04", {{{-1, "A"}, {2, "Y"}}, {{-3, "A"}, {4, "Y"}}, {{-5, "A"}, {6, "Y"}},
                                  {{-9, "A"}, {8, "Y"}}, {{-11, "A"}, {10, "Y"}}, {{-13, "A"}, {12, "Y"}}},
                       "!!!!!#", true, "12", "TTL", "GATE");
}

CompType* conn4() {
    CompType* t = caestd_type("CONN4", {{{1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}}}, "!!!!!&", false, "#", "#", "#");
    t->symbol_kind = "EDGE";
    return t;
}

CompType* resistor() {
    CompType* t = caestd_type("RESISTOR", {{{1, "1"}, {2, "2"}}}, "!!!!!%", false, "#", "#", "EDGE");
    t->symbol_kind = "RESVAL";
    // The RESVAL special data is made only while the ring is empty, so calling resistor() again
    // adds no second entry.
    if (ring_is_empty(sdb_state().special_data)) {
        SpecialData* s = sdb_new_special_data("caestd", 1, 1, "RESVAL");
        s->chars[0][0] = 'R';
        s->chars[1][0] = ',';
        s->chars[2][0] = 'E';
        s->prompts[0] = "Resistance";
        s->defaults[0] = "10K";
    }
    return t;
}

CompType* own_type(const std::string& name, const std::vector<std::pair<int, std::string>>& pins, bool with_level) {
    CompType* t = new_type(name, 1);
    t->own = 1;
    int neg = 0, pos = 0;
    for (const auto& pin : pins) (pin.first < 0 ? neg : pos)++;
    FuncPart* f = sdb_new_func_part(1, neg, pos);
    for (size_t i = 0; i < pins.size(); ++i) set_pin(f, static_cast<int>(i), pins[i].first, pins[i].second);
    f->symbol = sdb_new_symbol(1.0);
    t->parts[0] = f;
    // The macro level is linked into the database's levels, and the type's own placement is stored
    // at index 0, which net() uses when PinOf has no component.
    if (with_level) {
        Level* l = sdb_new_level(1);
        ring_insert_before(l, sdb_state().levels);
        l->type = t;
        t->level = l;
        Placement* own = sdb_new_placement(l, f, static_cast<int>(pins.size()));
        for (size_t i = 0; i < pins.size(); ++i) own->pins[i] = sdb_new_pin_instance(own, f->pins[i]);
        l->placements[0] = own;
    }
    return t;
}

Component* add(Level* level, CompType* type, const std::string& label) {
    return sdb_add_component(level, type, label);
}

Signal* net(Level* level, const std::string& name, const std::vector<PinOf>& pins, uint8_t flags) {
    Signal* s = sdb_new_signal(name);
    s->flags = flags;
    ring_insert_before(s, level->signals);
    for (const PinOf& p : pins) {
        // part is 1-based: {u1, 1, -1} reads placement 0 of U1, and a null component reads the
        // level's own placement instead.
        Placement* placement = p.component ? p.component->placements[static_cast<size_t>(p.part - 1)]
                                           : level->placements[static_cast<size_t>(p.part - 1)];
        PinInstance* found = nullptr;
        // If several pins share the number, the last one wins; if none matches, a test failure is
        // recorded and that pin is left unconnected.
        for (PinInstance* i : placement->pins)
            if (i->def->number == p.pin) found = i;
        EXPECT_NE(found, nullptr) << name << " pin " << p.pin;
        if (found) sdb_connect_pin(s, found);
    }
    return s;
}

int save(const std::string& name) { return lib_write_design_library(name.c_str(), "1", "SCHEMATIC 2.2.3"); }

void stimuli(const std::string& name, const std::vector<std::pair<int, std::string>>& connections) {
    // With two connections the header holds "STIMULI STIMULI 0 2 0 100 0.001 1 1" and the count
    // line "0 2".
    std::string et = "1991-10-08,13:50:00\n%STIMULI DATA\nSTIMULI STIMULI 0 " + std::to_string(connections.size()) +
                     " 0 100 0.001 1 1\n%STIMULI CONNECTIONS\n0 " + std::to_string(connections.size()) + "\n";
    int i = 0;
    // Connections are numbered from 1 in order, so {1, "A"} becomes the line "1 1 A".
    for (const auto& [d, signal] : connections) {
        ++i;
        et += std::to_string(d) + " " + std::to_string(i) + " " + signal + "\n";
    }
    testutil::write_file(name + ".et", et);
    testutil::write_file(name + ".sif", "");
}

int demo_design() {
    Level* root = sdb_state().root_level;
    Component* u1 = add(root, ls00(), "U1");
    Component* u2 = add(root, ls04(), "U2");
    net(root, "A", {{u1, 1, -1}});
    net(root, "B", {{u1, 1, -2}});
    net(root, "N1", {{u1, 1, 3}, {u2, 1, -1}});
    net(root, "Y", {{u2, 1, 2}});
    // If saving fails, 0 is returned and no stimuli files are written.
    if (!save("demo")) return 0;
    stimuli("demo", {{1, "A"}, {2, "B"}});
    return 1;
}

}  // namespace ndesign
