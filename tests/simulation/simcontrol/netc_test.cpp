// The network compiler: designs saved by the library writer compile to network files
// worked out by hand; every refusal keeps the old network file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "design.h"
#include "simulation/simcontrol/netc.h"
#include "simulation/simcontrol/simctl.h"
#include "testutil/testutil.h"

namespace fs = std::filesystem;
using namespace ndesign;

namespace {

std::string g_shown, g_fatal;
std::vector<std::string> g_reports;
void on_show(const char* t) { g_shown += t; }
void on_report(const char* t) { g_reports.push_back(t); }
void on_fatal(const char* t) { g_fatal += t; }

class NetcTest : public ::testing::Test {
protected:
    void SetUp() override {
        start();
        simctl_reset();
        simctl_state().hooks = SimControlHooks{on_show, on_report, on_fatal, nullptr};
        g_shown.clear();
        g_fatal.clear();
        g_reports.clear();
    }
    void TearDown() override {
        netc_reset();
        simctl_reset();
        finish();
    }
    // Compiles the design; true when the error flag stayed clear.
    bool compile(const std::string& design) {
        simctl_state().design = design;
        simctl_state().error = 0;
        netc_write_network_file();
        return simctl_state().error == 0;
    }
    testutil::TempDir dir{true};
};

std::string lines(const std::vector<std::string>& records) {
    std::string out;
    for (const std::string& r : records) out += r + "\r\n";
    return out;
}

const std::string kLong = "FIRST_CELL_" + std::string(49, 'L');   // 60 characters

// The test design: a root level with gates, a connector and a resistor; PAIR (two CELLs in
// series) is a nested macro whose CELL is used twice; CELL is a NAND with VCC on one
// input followed by an inverter; EN and DOUT are members of a bus.
void draw_board() {
    CompType* nand = ls00();
    CompType* inv = ls04();
    CompType* conn = conn4();
    CompType* res = resistor();
    CompType* cell = own_type("CELL", {{-1, "IN"}, {1, "OUT"}}, true);
    CompType* pair = own_type("PAIR", {{-1, "A"}, {1, "Y"}}, true);

    Level* c = cell->level;
    Component* x1 = add(c, nand, "X1");
    Component* x2 = add(c, inv, "X2");
    net(c, "IN", {{nullptr, 1, -1}, {x1, 1, -1}});
    net(c, "VCC", {{x1, 1, -2}});
    net(c, "NX", {{x1, 1, 3}, {x2, 1, -1}});
    net(c, "OUT", {{x2, 1, 2}, {nullptr, 1, 1}});

    Level* p = pair->level;
    Component* c1 = add(p, cell, kLong);
    Component* c2 = add(p, cell, "C2");
    net(p, "A", {{nullptr, 1, -1}, {c1, 1, -1}});
    net(p, "MID", {{c1, 1, 1}, {c2, 1, -1}});
    net(p, "Y", {{c2, 1, 1}, {nullptr, 1, 1}});

    Level* root = sdb_state().root_level;
    Component* p1 = add(root, pair, "P1");
    Component* u1 = add(root, nand, "U1");
    Component* j1 = add(root, conn, "J1");
    Component* r1 = add(root, res, "R1");
    ASSERT_TRUE(sdb_set_placement_values(r1->placements[0], {"10000"}, "10000"));
    net(root, "IN", {{j1, 1, 2}, {p1, 1, -1}});
    Signal* en = net(root, "EN", {{j1, 1, 3}, {u1, 1, -2}, {u1, 2, -5}}, 2);
    Signal* dout = net(root, "DOUT", {{p1, 1, 1}, {u1, 1, -1}, {u1, 2, -4}}, 2);
    en->bit = 0;
    dout->bit = 1;
    net(root, "Y1", {{u1, 1, 3}, {u1, 2, 6}, {r1, 1, 2}});
    net(root, "VCC", {{j1, 1, 1}, {r1, 1, 1}});
    net(root, "GND", {{j1, 1, 4}});
    net(root, "B", {{u1, 1, -2}, {u1, 1, -1}}, 1);   // the bus of EN and DOUT
}

}  // namespace

// Worked by hand (see docs/simulator-parameter-layout.md, the network file):
// components in flattened order U1 1, J1 2, R1 3, P1>L>X1 4, P1>L>X2 5, P1>C2>X1 6,
// P1>C2>X2 7 (L the long label); signals IN 8 ... P1>C2>NX 16. Model pins: 74LS00 inputs
// -1 -2 | -3 -4 | ... and outputs 1 .. 4 by part; 74LS04 input -k, output k of part k;
// CONN4 and RESISTOR pin n is n. IN: J1 drives, the first NAND of the first CELL loads,
// and two stimuli drive (3 drivers, ZW; J1's family "#" makes it MIX). EN likewise with one
// stimulus. DOUT: U1's two A inputs and the second CELL's inverter (TTL). Y1: U1's two
// outputs and R1 (whose family "#" makes MIX) and one stimulus load. VCC: J1, R1 and the
// VCC of both CELLs. GND: J1 alone. The inner nets of PAIR and CELL carry instance names;
// the long ones wrap at column 80. Ids: the root !I]<BD, 74LS00 !I]<BE, 74LS04 !I]<BF,
// CELL !I]<BG, CONN4 !I]<BH, PAIR !I]<BI, RESISTOR !I]<BJ, and R1's values !I]<BK.
TEST_F(NetcTest, NestedMacrosCompileToTheHandWorkedFile) {
    draw_board();
    ASSERT_EQ(save("board"), 1);
    testutil::write_file("board.et",
                         "1991-10-08,13:50:00\n%STIMULI DATA\nSTIMULI STIMULI 1 3 0 100 0.001 1 1\n"
                         "%STIMULI CONNECTIONS\n1 3\n-1 -1 Y1\n1 1 IN\n2 2 EN\n3 3 IN\n");
    testutil::write_file("board.sif", "");
    ASSERT_TRUE(compile("board")) << g_fatal << (g_reports.empty() ? "" : g_reports[0]);
    EXPECT_TRUE(g_reports.empty()) << g_reports[0];
    EXPECT_EQ(g_fatal, "");
    EXPECT_EQ(g_shown, "\nLoading board (OK)\nLoading macro PAIR (OK)\nLoading macro CELL (OK)\n"
                       "\nPreparing simulator input (OK)\n");
    std::string x1 = "P1>" + kLong + ">X1", x2 = "P1>" + kLong + ">X2", nx = "P1>" + kLong + ">NX";
    std::string expected = lines({
        "LAST ACCESS: 1991-10-08,13:53:39",
        "%COMPONENT MODULES",
        " 5 gate edge zwmix zttl zmix",
        "%STIMULI CONNECTIONS",
        "Y1 0 1",
        "IN 2 0",
        "EN 1 0",
        "%NETWORK DEFINITION",
        " 16 9  U1 74LS00 GATE 8 4",
        " J1 CONN4 EDGE 0 4",
        " R1 RESISTOR EDGE 0 2",
        " " + x1 + " 74LS00 GATE",
        " 8 4",
        " " + x2 + " 74LS04 GATE",
        " 6 6",
        " P1>C2>X1 74LS00 GATE 8 4",
        " P1>C2>X2 74LS04 GATE 6 6",
        " IN CONNECTION ZWMIX 3 1",
        " EN CONNECTION ZWMIX 2 2",
        " DOUT CONNECTION ZTTL 1 2",
        " Y1 CONNECTION ZWMIX 3 1",
        " VCC CONNECTION ZWMIX 2 2",
        " GND CONNECTION ZMIX 1 0",
        " P1>MID CONNECTION ZTTL 1 1",
        " " + nx + " CONNECTION",
        "ZTTL 1 1",
        " P1>C2>NX CONNECTION ZTTL 1 1",
        " 8 2 2 4 -1 0 0 0 0",
        " 9 2 3 1 -2 1 -4 0 0",
        " 10 1 -1 1 -3 7 1",
        " 11 1 1 1 2 3 2 0 0",
        " 12 2 1 3 1 4 -2 6 -2",
        " 13 2 4",
        " 14 5 1 6 -1",
        " 15 4 1 5 -1",
        " 16 6 1 7 -1",
        "%SYSTEM DEFINED PARAMETERS",
        " 2 !I]<BE  3 1 4 6",
        "!I]<BF  2 5 7",
        "%MODEL DEFINED PARAMETERS",
        " 2 !I]<BE  3 1 4 6",
        "!I]<BF  2 5 7",
        "%USER DEFINED PARAMETERS",
        " 1  !I]<BK 3",
        "%&",
    });
    EXPECT_EQ(testutil::read_file("board.xr"), expected);
    // The model behind it: usage counts are the instances of the flattened network.
    int usage_ls00 = 0;
    for (NetComponentType* t = ring_first_as<NetComponentType>(netc_state().types); t;
         t = ring_first_as<NetComponentType>(t))
        if (t->name == "74LS00") usage_ls00 = t->usage;
    EXPECT_EQ(usage_ls00, 3);
}

// The design library "demo" in tests/fixtures/designs is the one simdesign writes from caestd's types
// (made again when they change), and its nets are TTL nets.
TEST_F(NetcTest, DemoFolderHoldsTheDemoDesignAsWritten) {
    ASSERT_EQ(demo_design(), 1);
    const std::string folder = testutil::fixtures_dir() + "/designs/";
    for (const char* ext : {".lib", ".pin", ".par", ".sym", ".mac", ".sch", ".pcs", ".et", ".sif"})
        EXPECT_EQ(testutil::read_file(folder + "demo" + ext), testutil::read_file(std::string("demo") + ext)) << ext;
    ASSERT_TRUE(compile("demo")) << g_fatal;
    std::string xr = testutil::read_file("demo.xr");
    for (const char* net : {" A CONNECTION ZTTL 1 1", " B CONNECTION ZTTL 1 1", " N1 CONNECTION ZTTL 1 1",
                            " Y CONNECTION ZTTL 1 0"})
        EXPECT_NE(xr.find(std::string(net) + "\r\n"), std::string::npos) << net << "\n" << xr;
}

// The example of the layout note, byte for byte.
TEST_F(NetcTest, ExampleOfTheLayoutNote) {
    CompType* inv = ls04();
    CompType* conn = conn4();
    Level* root = sdb_state().root_level;
    Component* u1 = add(root, inv, "U1");
    Component* j1 = add(root, conn, "J1");
    net(root, "IN", {{u1, 1, -1}});
    net(root, "OUT", {{u1, 1, 2}, {j1, 1, 2}});
    ASSERT_EQ(save("note"), 1);
    stimuli("note", {{1, "IN"}});
    ASSERT_TRUE(compile("note")) << g_fatal;
    // The source tree's docs lie two folders above its fixtures.
    std::string doc = testutil::read_file(testutil::fixtures_dir() + "/../../docs/simulator-parameter-layout.md");
    size_t at = doc.find("    LAST ACCESS: 1991-10-08,13:53:39\n");
    ASSERT_NE(at, std::string::npos);
    std::string example;
    for (size_t end; (end = doc.find('\n', at)) != std::string::npos && doc.compare(at, 4, "    ") == 0; at = end + 1)
        example += doc.substr(at + 4, end - at - 4) + "\r\n";
    EXPECT_EQ(testutil::read_file("note.xr"), example);
}

namespace {

// U1 (74LS04) between IN and OUT.
void draw_inverter() {
    CompType* inv = ls04();
    Level* root = sdb_state().root_level;
    Component* u1 = add(root, inv, "U1");
    net(root, "IN", {{u1, 1, -1}});
    net(root, "OUT", {{u1, 1, 2}});
}

const char* const kOld = "old network\r\n";

}  // namespace

// Every refusal names its cause, sets the error flag and leaves the old network file.
TEST_F(NetcTest, RefusalsKeepTheOldNetworkFile) {
    const std::string et_head = "1991-10-08,13:50:00\n%STIMULI DATA\nSTIMULI STIMULI 0 1 0 100 0.001 1 1\n";
    struct Case {
        const char* what;
        std::string design;
        std::function<void()> prepare;
        std::string message;
    };
    const std::string long_label(79, 'M');
    const Case cases[] = {
        {"name with a blank", "a b", [] {}, "\nTVK201 Illegal design name: a b\n"},
        {"name too long", std::string(47, 'n'), [] {}, "\nTVK201 Illegal design name: " + std::string(47, 'n') + "\n"},
        {"no library", "none", [] {}, "\nnone not found."},
        {"no root entry", "plain",
         [] { fs::copy_file("caestd.lib", "plain.lib"); },
         "\nplain is not a design library."},
        {"no stimuli connection file", "d", [] { draw_inverter(); save("d"); testutil::write_file("d.sif", ""); },
         "TVK203 Can't open the stimuli connection file (d.et)\n"},
        {"no stimuli description", "d",
         [&] { draw_inverter(); save("d"); testutil::write_file("d.et", et_head + "%STIMULI CONNECTIONS\n0 0\n"); },
         "TVK204 Can't find the stimuli description (d.ed.)\n"},
        {"blank first line", "d",
         [&] { draw_inverter(); save("d"); stimuli("d", {{1, "IN"}}); testutil::write_file("d.et", "  \n" + et_head + "%STIMULI CONNECTIONS\n0 1\n1 1 IN\n"); },
         "TVK207 Error in d.et. It starts with a blank line.\n"},
        {"no connection section", "d",
         [&] { draw_inverter(); save("d"); stimuli("d", {}); testutil::write_file("d.et", et_head + "%STIMULI\n0 0\n"); },
         "TVK209 Missing %STIMULI CONNECTIONS in file d.et\n"},
        {"count not a number", "d",
         [&] { draw_inverter(); save("d"); stimuli("d", {}); testutil::write_file("d.et", et_head + "%STIMULI CONNECTIONS\n0 x\n"); },
         "TVK208 Error in d.et. Bad stimuli connection count or entry.\n"},
        {"count too large", "d",
         [&] { draw_inverter(); save("d"); stimuli("d", {}); testutil::write_file("d.et", et_head + "%STIMULI CONNECTIONS\n0 40000\n1 1 IN\n"); },
         "TVK208 Error in d.et. Bad stimuli connection count or entry.\n"},
        {"negative count", "d",
         [&] { draw_inverter(); save("d"); stimuli("d", {}); testutil::write_file("d.et", et_head + "%STIMULI CONNECTIONS\n-1 1\n1 1 IN\n"); },
         "TVK208 Error in d.et. Bad stimuli connection count or entry.\n"},
        {"entry missing", "d",
         [&] { draw_inverter(); save("d"); stimuli("d", {}); testutil::write_file("d.et", et_head + "%STIMULI CONNECTIONS\n1 1\n1 1 IN\n"); },
         "TVK208 Error in d.et. Bad stimuli connection count or entry.\n"},
        {"signals not in the network", "d",
         [] { draw_inverter(); save("d"); stimuli("d", {{1, "NOPE"}, {1, "IN"}, {0, "ALSO"}, {1, "NOPE"}}); },
         "\nTVK210 Not in network: NOPE, ALSO\n"},
        {"flattened names too long", "d",
         [&] {
             CompType* inv = ls04();
             CompType* cell = own_type("CELL", {{-1, "I"}}, true);
             Component* x1 = add(cell->level, inv, "X1");
             net(cell->level, "NX", {{nullptr, 1, -1}, {x1, 1, -1}});
             net(cell->level, "Q", {{x1, 1, 2}});
             Level* root = sdb_state().root_level;
             Component* m = add(root, cell, long_label);
             net(root, "IN", {{m, 1, -1}});
             save("d");
             stimuli("d", {{1, "IN"}});
         },
         "\nTVK232 Bad network name " + long_label + ">X1 (component " + long_label + ">X1): more than 80 characters or blanks\n"
         "\nTVK232 Bad network name " + long_label + ">Q (component " + long_label + "): more than 80 characters or blanks\n"},
        {"family without a net model", "d",
         [] {
             CompType* hc = own_type("HC04", {{-1, "A"}, {2, "Y"}}, false);
             hc->pin_texts[1] = "HCMOS";
             Level* root = sdb_state().root_level;
             Component* u1 = add(root, hc, "U1");
             net(root, "IN", {{u1, 1, -1}});
             net(root, "OUT", {{u1, 1, 2}});
             save("d");
             stimuli("d", {{1, "IN"}});
         },
         "\nTVK233 Signal IN: no net model ZHCMOS\n\nTVK233 Signal OUT: no net model ZHCMOS\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        finish();
        for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
        start();
        c.prepare();
        std::string xr = c.design + ".xr";
        testutil::write_file(xr, kOld);
        g_fatal.clear();
        EXPECT_FALSE(compile(c.design));
        EXPECT_EQ(g_fatal, c.message);
        EXPECT_EQ(testutil::read_file(xr), kOld);
        for (const auto& e : fs::directory_iterator("."))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
}

// A model pin that cannot be numbered (here a load whose value is positive) is logged for
// every pin that uses it; the file is still written and the run is refused.
TEST_F(NetcTest, ModelPinZeroIsLoggedAndTheFileWritten) {
    CompType* odd = own_type("ODD", {{-1, "A"}, {2, "Y"}}, false);
    odd->pin_texts[1] = "TTL";
    odd->parts[0]->pins[0]->value = 1;
    Level* root = sdb_state().root_level;
    Component* u1 = add(root, odd, "U1");
    net(root, "IN", {{u1, 1, -1}});
    net(root, "OUT", {{u1, 1, 2}});
    ASSERT_EQ(save("odd"), 1);
    stimuli("odd", {{1, "IN"}});
    EXPECT_FALSE(compile("odd"));
    EXPECT_EQ(g_fatal, "");
    // The design has no parameter file: its absence is reported too.
    EXPECT_EQ(g_reports, (std::vector<std::string>{"\nTVK230  Can't find odd.par",
                                                   "TVK228 Model index = 0 for ODD. Can't simulate it."}));
    std::string xr = testutil::read_file("odd.xr");
    EXPECT_NE(xr.find("\r\n 2 1 0 0 0\r\n 3 1 1\r\n"), std::string::npos) << xr;
}

// The user parameters of a component inside a macro used twice are listed for both
// instances, and the count is the number listed.
TEST_F(NetcTest, UserParametersOfACopiedMacroCountEveryInstance) {
    CompType* res = resistor();
    CompType* m = own_type("M", {{-1, "A"}}, true);
    Component* r = add(m->level, res, "R");
    ASSERT_TRUE(sdb_set_placement_values(r->placements[0], {"4700"}, "4700"));
    net(m->level, "T", {{nullptr, 1, -1}, {r, 1, 1}});
    Level* root = sdb_state().root_level;
    Component* m1 = add(root, m, "M1");
    Component* m2 = add(root, m, "M2");
    net(root, "IN", {{m1, 1, -1}, {m2, 1, -1}});
    ASSERT_EQ(save("twice"), 1);
    stimuli("twice", {{1, "IN"}});
    compile("twice");
    EXPECT_EQ(g_fatal, "");
    // Ids: the root !I]<BD, M !I]<BE, RESISTOR !I]<BF; R's values !I]<BG.
    std::string xr = testutil::read_file("twice.xr");
    EXPECT_NE(xr.find(" M1>R RESISTOR EDGE 0 2\r\n M2>R RESISTOR EDGE 0 2\r\n"), std::string::npos) << xr;
    EXPECT_NE(xr.find("%USER DEFINED PARAMETERS\r\n 2  !I]<BG 1 !I]<BG 2\r\n%&\r\n"), std::string::npos) << xr;
}

// Whether a macro instance is expanded: by its level's expand mode, then by its type's
// model name.
TEST_F(NetcTest, ExpandModeAndModelNameDecideTheExpansion) {
    struct Case {
        int expand;
        const char* second;
        bool empty;          // the macro has no components (a symbol)
        const char* first;   // the first component record
    };
    const Case cases[] = {
        {0, "#", false, " 3 2  B1>X1 74LS04 GATE 6 6"},
        {0, "GATE", false, " 3 2  B1 BOX GATE 1 1"},
        {2, "#", false, " 3 2  B1 BOX EDGE 1 1"},
        {1, "GATE", false, " 3 2  B1>X1 74LS04 GATE 6 6"},
        {0, "#", true, " 4 2  B1 BOX EDGE 1 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.expand) + " " + c.second + (c.empty ? " empty" : ""));
        finish();
        for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
        start();
        CompType* inv = ls04();
        CompType* box = own_type("BOX", {{-1, "A"}, {1, "Y"}}, true);
        box->second = c.second;
        box->level->expand = static_cast<uint8_t>(c.expand);
        if (!c.empty) {
            Component* x1 = add(box->level, inv, "X1");
            net(box->level, "A", {{nullptr, 1, -1}, {x1, 1, -1}});
            net(box->level, "Y", {{x1, 1, 2}, {nullptr, 1, 1}});
        }
        Level* root = sdb_state().root_level;
        Component* b1 = add(root, box, "B1");
        if (c.empty) add(root, inv, "U9");   // keeps 74LS04 in the design
        net(root, "IN", {{b1, 1, -1}});
        net(root, "OUT", {{b1, 1, 1}});
        ASSERT_EQ(save("box"), 1);
        stimuli("box", {{1, "IN"}});
        compile("box");
        EXPECT_EQ(g_fatal, "");
        std::string xr = testutil::read_file("box.xr");
        EXPECT_NE(xr.find("%NETWORK DEFINITION\r\n" + std::string(c.first) + "\r\n"), std::string::npos) << xr;
    }
}

// A failed write (the file size limit here) and a failed rename both keep the old file and
// leave no temporary file.
TEST_F(NetcTest, FailedWriteOrRenameKeepsTheOldFile) {
    draw_inverter();
    ASSERT_EQ(save("w"), 1);
    stimuli("w", {{1, "IN"}});
    testutil::write_file("w.xr", kOld);
    struct rlimit old_limit;
    getrlimit(RLIMIT_FSIZE, &old_limit);
    struct rlimit small = old_limit;
    small.rlim_cur = 64;
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    bool ok = compile("w");
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(g_fatal, "\nTVK227 Can't write w.xr\n");
    EXPECT_EQ(testutil::read_file("w.xr"), kOld);

    fs::remove("w.xr");
    fs::create_directory("w.xr");
    testutil::write_file("w.xr/keep", "x");
    g_fatal.clear();
    EXPECT_FALSE(compile("w"));
    EXPECT_EQ(g_fatal, "\nTVK225 Can't delete the old file w.xr\n");
    EXPECT_EQ(testutil::read_file("w.xr/keep"), "x");
    for (const auto& e : fs::directory_iterator("."))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    // With the way clear the same design compiles.
    fs::remove_all("w.xr");
    g_fatal.clear();
    EXPECT_TRUE(compile("w")) << g_fatal;
}
