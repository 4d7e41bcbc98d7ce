// A design drawn with caestd's AM2910 microprogram sequencer as the library reader brings it
// in, saved, compiled into a network file and run by the simulator program. The sequencer's
// outputs are worked out by hand below.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "../simulator/run_fixture.h"
#include "design.h"
#include "schematic/kernel/libreader.h"
#include "simulation/common/result_file.h"
#include "simulation/common/sif_codec.h"
#include "simulation/simcontrol/netc.h"
#include "simulation/simcontrol/simctl.h"
#include "testutil/testutil.h"

using namespace ndesign;

namespace {

std::string g_fatal;
std::vector<std::string> g_reports;
void on_show(const char*) {}
void on_report(const char* t) { g_reports.push_back(t); }
void on_fatal(const char* t) { g_fatal += t; }

struct Change {
    int pin;
    int level;
    int previous;
    double time;
    bool operator<(const Change& o) const { return std::tie(time, pin) < std::tie(o.time, o.pin); }
};

class CaestdSequencerRun : public ::testing::Test {
protected:
    void SetUp() override {
        start();
        simctl_reset();
        simctl_state().hooks = SimControlHooks{on_show, on_report, on_fatal, nullptr};
        g_fatal.clear();
        g_reports.clear();
    }
    void TearDown() override {
        netc_reset();
        simctl_reset();
        finish();
    }
    testutil::TempDir dir{true};
};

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

    simctl_state().design = "seqdemo";
    simctl_state().error = 0;
    netc_write_network_file();
    ASSERT_EQ(simctl_state().error, 0) << g_fatal << (g_reports.empty() ? "" : g_reports[0]);
    std::string xr = testutil::read_file("seqdemo.xr");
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
    SifWriter w;
    ASSERT_TRUE(sif_compile_stimuli(&w, "seqdemo.sif", signals, 1000.0f));
    testutil::write_file("seqdemo.sif", std::string(w.bytes.begin(), w.bytes.end()));
    SystemParameters b = simrun::run_block();   // connection delay 1.0
    b.sim_time = 500.0;
    testutil::write_file("seqdemo.sys", sys_block_encode(b));
    testutil::write_file("cae.lgn", "%PROGRAMS\r\nsimulator B\r\n%&\r\n");
    testutil::RunOptions o;
    o.cwd = dir.path();
    o.env["CAE_CLOCK"] = testutil::kFixedClock;
    auto r = testutil::run_program("simulator", {"seqdemo", "YES"}, o);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

    ResultFile f;
    ASSERT_EQ(res_file_open(f, "seqdemo.sir"), RES_OPENED);
    ResultHeader h;
    ASSERT_TRUE(res_file_header(f, &h));
    // Settling: four inputs are open (CC of U1 and the three unused inverters of U3), each X
    // at 0.01; the settling holds one step of 50 and the run starts 500 later, at 550.
    EXPECT_NEAR(h.start_time, 550.0, 1e-6);
    std::vector<Change> got;
    int initial = 0;
    for (int32_t n = RES_TEXT_FIRST_TRANSITION; n <= h.records; ++n) {
        QueueRecord q{};
        ASSERT_EQ(res_file_read(f, n, &q), RES_DECODED) << n;
        if (q.time < 550.0) {
            EXPECT_EQ(q.element, 0) << n;
            EXPECT_EQ(q.level, 2) << n;
            ++initial;
        }
        if (q.element == 1) got.push_back(Change{q.output_pin, q.level, q.previous_level, q.time});
    }
    EXPECT_EQ(initial, 4);
    res_file_close(f);
    std::sort(got.begin(), got.end());
    // The stimuli reach U1 at 551 + their times. At 551 the instruction is CJV with D = 0: Y0-Y2
    // fall from X at 551 + 45. The edge at 651 loads the counter with 0 + 1; Y stays D. OP's 1
    // at 701 makes it CONT: Y = 1, Y0 rises at 741. The edge at 801 loads 2: Y1 rises at 841,
    // Y0 falls at 846. The edge at 951 loads 3: Y0 rises at 991.
    const std::vector<Change> expected = {{1, 0, 2, 596.0}, {2, 0, 2, 596.0}, {3, 0, 2, 596.0}, {1, 1, 0, 741.0},
                                          {2, 1, 0, 841.0}, {1, 0, 1, 846.0}, {1, 1, 0, 991.0}};
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].pin, expected[k].pin) << k;
        EXPECT_EQ(got[k].level, expected[k].level) << k;
        EXPECT_EQ(got[k].previous, expected[k].previous) << k;
        EXPECT_NEAR(got[k].time, expected[k].time, 1e-3) << k;
    }
}

}  // namespace
