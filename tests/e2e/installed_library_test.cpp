// The installation's source library caestd as the schematic meets it: every type of it can be
// placed by a netlist import, the connector CONN4 with its special data EDGE among them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "testutil/testutil.h"

namespace {

// A menu item of the schematic (menu view 2700, 550 - 3200, 2400 on NDC 0.84375, 0.171875 -
// 1.0, 0.75), picked a little inside its label.
std::string menu(double row) {
    const long x = std::lround((0.84375 + (2790.0 - 2700.0) / 500.0 * 0.15625) * 1023.0);
    const long y = std::lround((0.171875 + (row + 15.0 - 550.0) / 1850.0 * 0.578125) * 767.0 / 0.75);
    return "pick " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

TEST(InstalledLibrary, ANetlistPlacesTheConnectorWithItsSpecialData) {
    testutil::TempDir dir;
    testutil::write_file(dir.file("conn.tnl"),
                         "TNL FILE\r\n%COMPONENT\r\n#DEFINE\r\nCONN4,J1,1,40,8,0,0;\r\n74LS04,U1,1,40,30,0,0;\r\n"
                         "%SIGNAL\r\n#DEFINE\r\nIN,J1,2,U1,1;\r\n%&\r\n");
    // Backup NO; INPUT / OUTPUT, Read netlist; EXIT saving the design as "conn".
    testutil::write_file(dir.file("input.txt"), "pick 761 454\n" + menu(1500) + menu(1200) + "type conn.tnl\n" +
                                                    menu(2150) + "key Y\ntype conn\n");
    testutil::RunOptions o;
    o.cwd = dir.path();
    o.env = {{"CAE_CLOCK", testutil::kFixedClock},
             {"FG_DISPLAY", "headless"},
             {"CAE_INPUT", dir.file("input.txt")},
             {"CAE_DIALOGUE_LOG", dir.file("dialogue.log")}};
    const testutil::RunResult r = testutil::run_program("schematic", {}, o);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::string dialogue = testutil::read_file(dir.file("dialogue.log"));
    EXPECT_EQ(dialogue.find("can't find any match for EDGE"), std::string::npos) << dialogue;
    EXPECT_EQ(dialogue.find("not defined"), std::string::npos) << dialogue;
    // The top level holds both components, and the connector's pin 2 is on the signal.
    const std::string mac = testutil::read_file(dir.file("conn.mac"));
    EXPECT_NE(mac.find("J1 CONN4 caestd"), std::string::npos) << mac;
    EXPECT_NE(mac.find("U1 74LS04 caestd"), std::string::npos) << mac;
    // IN: two pins, component 1 (J1) part 1 pin 2, component 2 (U1) part 1 input pin 1.
    EXPECT_NE(mac.find("IN  0 0 2 1 1 2 2 1 -1"), std::string::npos) << mac;
}

}  // namespace
