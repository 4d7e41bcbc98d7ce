// A design drawn with caestd's AM2910 microprogram sequencer as the library reader brings it
// in, saved, compiled into a network file and run by the simulator program. The sequencer's
// outputs are worked out by hand below.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "caestd_run.h"
#include "design.h"
#include "schematic/kernel/libreader.h"

using namespace ndesign;
using caestd_run::Change;

namespace {

class CaestdSequencerRun : public caestd_run::CaestdRun {};

// U1 (AM2910) has I0 (pin 2), OE (pin 10) and D0-D11 on LO, I1 and I2 (pins 3, 4), CCEN
// (pin 7), CI (pin 8) and RLD (pin 9) on HI, I3 (pin 5) on OP and its clock (pin 1) on CLK;
// CC (pin 6) is open, which CCEN at 1 makes of no account. OP at 0 gives CJV (0110), whose
// test passes: Y is D, 0. OP at 1 gives CONT (1110): Y is the microprogram counter, which each
// clock edge loads with Y + CI. Y0 (pin 24) and Y1 (pin 25) drive three inverters each of U2,
// Y2 (pin 26) three of U3: each carries its reference load of 15 and its delays are the
// table's, rise 40.0 and fall 45.0. The other outputs drive no net.
TEST_F(CaestdSequencerRun, TheSequencerFromTheLibraryCountsOnItsClock) {
    CompType* seq = lib_read_component("AM2910", "caestd", nullptr);
    CompType* inv = lib_read_component("74LS04", "caestd", nullptr);
    ASSERT_NE(seq, nullptr);
    ASSERT_NE(inv, nullptr);
    EXPECT_EQ(seq->second, "AM2910");
    Level* root = sdb_state().root_level;
    Component* u1 = add(root, seq, "U1");
    Component* u2 = add(root, inv, "U2");
    Component* u3 = add(root, inv, "U3");
    std::vector<PinOf> lo = {{u1, 1, -2}, {u1, 1, -10}};
    for (int b = 0; b < 12; ++b) lo.push_back({u1, 1, -(b < 9 ? 11 + b : 12 + b)});   // pad 20 is ground
    net(root, "LO", lo);
    net(root, "HI", {{u1, 1, -3}, {u1, 1, -4}, {u1, 1, -7}, {u1, 1, -8}, {u1, 1, -9}});
    net(root, "OP", {{u1, 1, -5}});
    net(root, "CLK", {{u1, 1, -1}});
    net(root, "Y0", {{u1, 1, 24}, {u2, 1, -1}, {u2, 2, -3}, {u2, 3, -5}});
    net(root, "Y1", {{u1, 1, 25}, {u2, 4, -9}, {u2, 5, -11}, {u2, 6, -13}});
    net(root, "Y2", {{u1, 1, 26}, {u3, 1, -1}, {u3, 2, -3}, {u3, 3, -5}});
    ASSERT_EQ(save("seqdemo"), 1);
    stimuli("seqdemo", {{1, "LO"}, {2, "HI"}, {3, "OP"}, {4, "CLK"}});

    std::string xr;
    ASSERT_NO_FATAL_FAILURE(compile("seqdemo", &xr));
    EXPECT_NE(xr.find(" U1 AM2910 AM2910 22 16\r\n"), std::string::npos) << xr;

    // CLK rises at 100, 250 and 400 (falling between); OP rises at 150.
    const std::vector<SifSignal> signals = {
        {"LO", 0.5f, {{0, 0.0f, 0.5f}}},
        {"HI", 0.5f, {{1, 0.0f, 0.5f}}},
        {"OP", 0.5f, {{0, 0.0f, 0.5f}, {1, 150.0f, 0.5f}}},
        {"CLK", 0.5f,
         {{0, 0.0f, 0.5f}, {1, 100.0f, 0.5f}, {0, 200.0f, 0.5f}, {1, 250.0f, 0.5f}, {0, 300.0f, 0.5f},
          {1, 400.0f, 0.5f}}},
    };
    ASSERT_NO_FATAL_FAILURE(simulate("seqdemo", signals, 500.0));

    caestd_run::RunResult run;
    ASSERT_NO_FATAL_FAILURE(read_result("seqdemo", 1, 550.0, &run));
    // Settling: four inputs are open (CC of U1 and the three unused inverters of U3), each X
    // at 0.01; the settling holds one step of 50 and the run starts 500 later, at 550.
    EXPECT_NEAR(run.header.start_time, 550.0, 1e-6);
    EXPECT_EQ(run.before.size(), 4u);
    for (const QueueRecord& q : run.before) {
        EXPECT_EQ(q.element, 0);
        EXPECT_EQ(q.level, 2);
    }
    // The stimuli reach U1 at 551 + their times. At 551 the instruction is CJV with D = 0: Y0-Y2
    // fall from X at 551 + 45. The edge at 651 loads the counter with 0 + 1; Y stays D. OP's 1
    // at 701 makes it CONT: Y = 1, Y0 rises at 741. The edge at 801 loads 2: Y1 rises at 841,
    // Y0 falls at 846. The edge at 951 loads 3: Y0 rises at 991.
    const std::vector<Change> expected = {{1, 0, 2, 596.0}, {2, 0, 2, 596.0}, {3, 0, 2, 596.0}, {1, 1, 0, 741.0},
                                          {2, 1, 0, 841.0}, {1, 0, 1, 846.0}, {1, 1, 0, 991.0}};
    caestd_run::expect_changes(run.changes, expected);
}

}  // namespace
