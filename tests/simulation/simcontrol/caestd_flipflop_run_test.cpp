// A design drawn with caestd's 74LS74 dual D flip-flop as the library reader brings it in,
// saved, compiled into a network file and run by the simulator program. The flip-flop's
// outputs are worked out by hand from caestd's delays and constraints below.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "caestd_run.h"
#include "design.h"
#include "schematic/kernel/libreader.h"

using namespace ndesign;
using caestd_run::Change;

namespace {

class CaestdFlipFlopRun : public caestd_run::CaestdRun {};

// U1 (74LS74): its first flip-flop has D (pin 2) on D, CLK (pin 3) on CLK, PR (pin 4) and
// CLR (pin 1) on HI; the second has D (pin 12) and CLK (pin 11) on LO, PR (pin 10) and CLR
// (pin 13) on HI, and its outputs drive no net. Q (pin 5) drives the first three inverters of
// U2, QN (pin 6) the other three (U3's first three hang on the stimulus net QT): each output
// carries its reference load of 15, so its delays are the table's:
// from CLK rise 14.0 and fall 20.0 (to X from 0 the rise column, from 1 the fall column).
// caestd asks for D to settle 20.0 before the rising clock.
TEST_F(CaestdFlipFlopRun, TheFlipFlopFromTheLibraryLoadsOnItsClockAndChecksItsSetUp) {
    CompType* ff = lib_read_component("74LS74", "caestd", nullptr);
    CompType* inv = lib_read_component("74LS04", "caestd", nullptr);
    ASSERT_NE(ff, nullptr);
    ASSERT_NE(inv, nullptr);
    EXPECT_EQ(ff->second, "FLIPFLOP");
    Level* root = sdb_state().root_level;
    Component* u1 = add(root, ff, "U1");
    Component* u2 = add(root, inv, "U2");
    Component* u3 = add(root, inv, "U3");
    net(root, "LO", {{u1, 2, -12}, {u1, 2, -11}});
    net(root, "HI", {{u1, 1, -4}, {u1, 1, -1}, {u1, 2, -10}, {u1, 2, -13}});
    net(root, "D", {{u1, 1, -2}});
    net(root, "CLK", {{u1, 1, -3}});
    net(root, "Q", {{u1, 1, 5}, {u2, 1, -1}, {u2, 2, -3}, {u2, 3, -5}});
    net(root, "QN", {{u1, 1, 6}, {u2, 4, -9}, {u2, 5, -11}, {u2, 6, -13}});
    net(root, "QT", {{u3, 1, -1}, {u3, 2, -3}, {u3, 3, -5}});
    ASSERT_EQ(save("ffdemo"), 1);
    stimuli("ffdemo", {{1, "LO"}, {2, "HI"}, {3, "D"}, {4, "CLK"}, {5, "QT"}});

    std::string xr;
    ASSERT_NO_FATAL_FAILURE(compile("ffdemo", &xr));
    EXPECT_NE(xr.find(" U1 74LS74 FLIPFLOP 8 4\r\n"), std::string::npos) << xr;

    // D rises at 150 and falls at 390; CLK rises at 200 and 400 and falls at 300.
    const std::vector<SifSignal> signals = {
        {"LO", 0.5f, {{0, 0.0f, 0.5f}}},
        {"HI", 0.5f, {{1, 0.0f, 0.5f}}},
        {"QT", 0.5f, {{0, 0.0f, 0.5f}}},
        {"D", 0.5f, {{0, 0.0f, 0.5f}, {1, 150.0f, 0.5f}, {0, 390.0f, 0.5f}}},
        {"CLK", 0.5f, {{0, 0.0f, 0.5f}, {1, 200.0f, 0.5f}, {0, 300.0f, 0.5f}, {1, 400.0f, 0.5f}}},
    };
    ASSERT_NO_FATAL_FAILURE(simulate("ffdemo", signals, 500.0));

    caestd_run::RunResult run;
    ASSERT_NO_FATAL_FAILURE(read_result("ffdemo", 1, 550.0, &run));
    EXPECT_NEAR(run.header.start_time, 550.0, 1e-6);
    // The stimuli reach U1 at 551 + their times. D is 1 from 701; the clock edge at 751 finds
    // it 50 before (more than 20): Q rises from X at 751 + 14 = 765, QN falls at 751 + 20 =
    // 771. D falls at 941, only 10 before the edge at 951: the set-up check fails, and the
    // stage goes to X: QN from 0 at 951 + 14 = 965, Q from 1 at 951 + 20 = 971.
    const std::vector<Change> expected = {{1, 1, 2, 765.0}, {3, 0, 2, 771.0}, {3, 2, 0, 965.0}, {1, 2, 1, 971.0}};
    caestd_run::expect_changes(run.changes, expected);
    std::string mes = testutil::read_file("ffdemo.mes");
    EXPECT_NE(mes.find("Set-up time violation"), std::string::npos) << mes;
    EXPECT_EQ(mes.find("Set-up time violation"), mes.rfind("Set-up time violation")) << mes;
}

}  // namespace
