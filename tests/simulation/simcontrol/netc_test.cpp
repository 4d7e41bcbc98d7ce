// The network compiler: designs saved by the library writer compile to network files
// worked out by hand; every refusal keeps the old network file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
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
        simctl_state().hooks = SimControlHooks{on_show, on_report, on_fatal};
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
    std::string doc = testutil::read_file(fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
                                          "docs" / "simulator-parameter-layout.md");
    size_t at = doc.find("    LAST ACCESS: 1991-10-08,13:53:39\n");
    ASSERT_NE(at, std::string::npos);
    std::string example;
    for (size_t end; (end = doc.find('\n', at)) != std::string::npos && doc.compare(at, 4, "    ") == 0; at = end + 1)
        example += doc.substr(at + 4, end - at - 4) + "\r\n";
    EXPECT_EQ(testutil::read_file("note.xr"), example);
}
