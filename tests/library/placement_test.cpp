// Every type of the installed source libraries as a user meets it: a netlist (TNL file) places
// one component of each type, on a page of its own, with the values its special data ask for
// and a signal on its first pin; the schematic program reads it through Read netlist and
// saves the design, and the layout editor fetches the design and lays out each component's
// footprint through COMPONENT Place.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "../e2e/pcblayout_script.h"
#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"
#include "testutil/testutil.h"

namespace {

using testutil::read_file;
using testutil::write_file;

// A type of an installed library, as the test places it.
struct Placed {
    std::string type;
    std::string identity;             // two letters: no identity is the beginning of another
    std::vector<std::string> values;  // its special data's defaults
    std::string pin;                  // the name of its first pin
    size_t namesakes = 0;             // the pin definitions of that name
    std::string footprint;            // its first PACKAGE
};

// The types of caestd, read from the installed files: every ".lib" entry with its special
// data's defaults, its first pin and its footprint.
std::vector<Placed> installed_types() {
    const std::string dir = testutil::korvin_dir() + "/lib/caestd";
    LibImage lib, pin, spc, pcs;
    EXPECT_EQ(lib_load_image((dir + ".lib").c_str(), lib), 1);
    EXPECT_EQ(lib_load_image((dir + ".pin").c_str(), pin), 1);
    EXPECT_EQ(lib_load_image((dir + ".spc").c_str(), spc), 1);
    EXPECT_EQ(lib_load_image((dir + ".pcs").c_str(), pcs), 1);
    LibFileHead head;
    EXPECT_TRUE(lib_read_head(lib, head));
    std::vector<Placed> out;
    for (const LibIndexEntry& ix : head.index) {
        Placed p;
        p.type = ix.key;
        p.identity = std::string(1, static_cast<char>('A' + out.size() / 26)) + static_cast<char>('A' + out.size() % 26);
        LibDecoder d;
        LibTypeEntry t;
        EXPECT_TRUE(lib_entry_decoder(lib, ix.record, ix.key, d) && lib_decode_type(d, t)) << ix.key;
        const std::string& key = t.keys[LIB_SPC].key;
        if (key != "#") {
            LibSpecialEntry e;
            int32_t at = lib_find_entry(spc, key);
            EXPECT_TRUE(at > 0 && lib_entry_decoder(spc, at, key, d) && lib_decode_special(d, e)) << key;
            for (const auto& row : e.rows) p.values.push_back(row.default_text);
        }
        LibPinTypeEntry pins;
        EXPECT_TRUE(lib_entry_decoder(pin, t.keys[LIB_PIN].record, t.keys[LIB_PIN].key, d) && lib_decode_pins(d, pins))
            << ix.key;
        // A netlist names a pin by its name, the first text; a pad that is both an input and
        // an output of the model has two definitions of that name, which join together.
        if (!pins.pins.empty()) p.pin = pins.pins[0].texts[0];
        for (const LibPinRecord& r : pins.pins)
            if (r.texts[0] == p.pin) ++p.namesakes;
        int32_t at = lib_find_entry(pcs, t.keys[LIB_PCS].key);
        EXPECT_GT(at, 0) << ix.key;
        for (int32_t r = at; r > 0 && static_cast<size_t>(r) < pcs.records.size(); ++r) {
            const std::string& rec = pcs.records[static_cast<size_t>(r)];
            if (rec[0] == '%') break;
            if (rec.rfind("PACKAGE ", 0) == 0) {
                p.footprint = rec.substr(8, rec.find(' ', 8) - 8);
                break;
            }
        }
        out.push_back(p);
    }
    return out;
}

// The netlist: a page of its own for each component, and a signal on its first pin.
std::string netlist(const std::vector<Placed>& types) {
    std::string tnl = "TNL FILE\r\n";
    for (size_t i = 0; i < types.size(); ++i) {
        const Placed& p = types[i];
        tnl += "%SHEET\r\n#NEW\r\nP" + std::to_string(i + 1) + "\r\n%COMPONENT\r\n#DEFINE\r\n";
        tnl += p.type + "," + p.identity + ",1,0,0,0,0";
        if (p.values.empty()) {
            tnl += ";\r\n";
        } else {
            tnl += ",\r\n";
            for (size_t v = 0; v < p.values.size(); ++v) tnl += p.values[v] + (v + 1 < p.values.size() ? "," : ";\r\n");
        }
        if (!p.pin.empty()) tnl += "%SIGNAL\r\n#DEFINE\r\nS" + p.identity + "," + p.identity + "," + p.pin + ";\r\n";
    }
    return tnl + "%&\r\n";
}

// Schematic menu items: a point a little inside the label at (row, column) of the menu view.
std::string schematic_item(double row, double column = 2750) {
    const double nx = 0.84375 + (column + 40 - 2700) * (1.0 - 0.84375) / 500.0;
    const double ny = 0.171875 + (row + 15 - 550) * (0.75 - 0.171875) / 1850.0;
    return "pick " + std::to_string(std::lround(nx * 1023.0)) + " " + std::to_string(std::lround(ny * 767.0 / 0.75)) + "\n";
}

TEST(InstalledTypes, EachIsPlacedFromANetlistAndItsFootprintLaidOut) {
    std::vector<Placed> types = installed_types();
    ASSERT_GE(types.size(), 30u);
    testutil::TempDir dir;
    // The content files the special data name by default come with the installation.
    for (const Placed& p : types)
        for (const std::string& v : p.values)
            if (v.find('.') != std::string::npos) {
                std::string text = read_file(testutil::korvin_dir() + "/lib/" + v);
                EXPECT_FALSE(text.empty()) << v << " of " << p.type << " is not installed";
                write_file(dir.file(v), text);
            }
    write_file(dir.file("lib.tnl"), netlist(types));

    // The schematic: backup NO, INPUT / OUTPUT, Read netlist, the file; EXIT, save as "libtest".
    write_file(dir.file("cae.lgn"), "%LOGICAL NAMES\n%&\n");
    const std::string script = "pick 761 454\n" + schematic_item(1500) + schematic_item(1200) + "type lib.tnl\n" +
                               schematic_item(2150) + "key Y\ntype libtest\n";
    write_file(dir.file("schematic.in"), script);
    testutil::RunOptions o;
    o.cwd = dir.path();
    o.env = {{"FG_DISPLAY", "headless"}, {"CAE_INPUT", dir.file("schematic.in")}, {"CAE_CLOCK", testutil::kFixedClock},
             {"CAE_DIALOGUE_LOG", dir.file("schematic.log")}};
    auto r = testutil::run_program("schematic", {}, o);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::string log = testutil::file_exists(dir.file("cae.err")) ? read_file(dir.file("cae.err")) : "";
    EXPECT_EQ(log, "") << "the import reported";

    // The saved design holds every component with its type and every signal on its pin.
    LibImage lib, mac;
    ASSERT_EQ(lib_load_image(dir.file("libtest.lib").c_str(), lib), 1);
    ASSERT_EQ(lib_load_image(dir.file("libtest.mac").c_str(), mac), 1);
    LibDecoder d;
    LibTypeEntry root;
    ASSERT_TRUE(lib_entry_decoder(lib, lib_find_entry(lib, LIB_ROOT_TYPE), LIB_ROOT_TYPE, d) && lib_decode_type(d, root));
    LibMacEntry level;
    ASSERT_TRUE(lib_entry_decoder(mac, root.keys[LIB_MAC].record, root.keys[LIB_MAC].key, d) && lib_decode_macro(d, level))
        << d.error;
    std::map<std::string, std::string> placed;
    for (const auto& c : level.components) placed[c.identity] = c.type_name;
    std::map<std::string, size_t> pins_on;
    for (const auto& s : level.signals) pins_on[s.name] = s.pins.size();
    for (const Placed& p : types) {
        EXPECT_EQ(placed[p.identity], p.type) << p.type << " was not placed";
        EXPECT_EQ(pins_on["S" + p.identity], p.namesakes) << p.type << " pin " << p.pin;
    }

    // The layout editor fetches the design (the hand-over file names it) and lays out each
    // component alone through COMPONENT Place (NO to "All components", its identity as the
    // prefix); a pick on Place leaves the choice area for the next one.
    std::string layout = std::string(pcbscript::kBackupNo) + pcbscript::kComponent;
    for (const Placed& p : types) layout += pcbscript::kPlace + "key N\ntype " + p.identity + "\n";
    write_file(dir.file("cae.lgn"), pcbscript::local_names());
    auto l = pcbscript::run_pcblayout(dir, layout);
    EXPECT_EQ(l.exit_code, 3) << l.err;   // the script ended in the command loop
    const std::string dialogue = read_file(dir.file("dialogue.log"));
    // The dialogue of each Place, from its prefix question to the next.
    std::vector<std::string> runs;
    for (size_t at = dialogue.find("Component prefix = "); at != std::string::npos;) {
        size_t next = dialogue.find("Component prefix = ", at + 1);
        runs.push_back(dialogue.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    ASSERT_EQ(runs.size(), types.size()) << dialogue;
    for (size_t i = 0; i < types.size(); ++i) {
        const Placed& p = types[i];
        SCOPED_TRACE(p.type + " " + p.footprint);
        EXPECT_EQ(runs[i].find("No pcb symbol"), std::string::npos) << runs[i];
        EXPECT_EQ(runs[i].find("not found."), std::string::npos) << runs[i];
        EXPECT_EQ(runs[i].find("No more unplaced components"), std::string::npos) << runs[i];
        // A 64-pin package is wider (3.2 inches) than the choice area (2.5 inches): its
        // footprint is found, and Place says there is no room for it.
        EXPECT_EQ(runs[i].find("No room for " + p.identity) != std::string::npos, p.footprint == "DIL64") << runs[i];
    }
}

}  // namespace
