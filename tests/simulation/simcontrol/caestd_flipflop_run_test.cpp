// A design drawn with caestd's 74LS74 dual D flip-flop as the library reader brings it in,
// saved, compiled into a network file and run by the simulator program. The flip-flop's
// outputs are worked out by hand from caestd's delays and constraints below.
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

class CaestdFlipFlopRun : public ::testing::Test {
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

    simctl_state().design = "ffdemo";
    simctl_state().error = 0;
    netc_write_network_file();
    ASSERT_EQ(simctl_state().error, 0) << g_fatal << (g_reports.empty() ? "" : g_reports[0]);
    std::string xr = testutil::read_file("ffdemo.xr");
    EXPECT_NE(xr.find(" U1 74LS74 FLIPFLOP 8 4\r\n"), std::string::npos) << xr;

    // D rises at 150 and falls at 390; CLK rises at 200 and 400 and falls at 300.
    const std::vector<SifSignal> signals = {
        {"LO", 0.5f, {{0, 0.0f, 0.5f}}},
        {"HI", 0.5f, {{1, 0.0f, 0.5f}}},
        {"QT", 0.5f, {{0, 0.0f, 0.5f}}},
        {"D", 0.5f, {{0, 0.0f, 0.5f}, {1, 150.0f, 0.5f}, {0, 390.0f, 0.5f}}},
        {"CLK", 0.5f, {{0, 0.0f, 0.5f}, {1, 200.0f, 0.5f}, {0, 300.0f, 0.5f}, {1, 400.0f, 0.5f}}},
    };
    SifWriter w;
    ASSERT_TRUE(sif_compile_stimuli(&w, "ffdemo.sif", signals, 1000.0f));
    testutil::write_file("ffdemo.sif", std::string(w.bytes.begin(), w.bytes.end()));
    SystemParameters b = simrun::run_block();   // connection delay 1.0
    b.sim_time = 500.0;
    testutil::write_file("ffdemo.sys", sys_block_encode(b));
    testutil::write_file("cae.lgn", "%PROGRAMS\r\nsimulator B\r\n%&\r\n");
    testutil::RunOptions o;
    o.cwd = dir.path();
    o.env["CAE_CLOCK"] = testutil::kFixedClock;
    auto r = testutil::run_program("simulator", {"ffdemo", "YES"}, o);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

    ResultFile f;
    ASSERT_EQ(res_file_open(f, "ffdemo.sir"), RES_OPENED);
    ResultHeader h;
    ASSERT_TRUE(res_file_header(f, &h));
    EXPECT_NEAR(h.start_time, 550.0, 1e-6);
    std::vector<Change> got;
    for (int32_t n = RES_TEXT_FIRST_TRANSITION; n <= h.records; ++n) {
        QueueRecord q{};
        ASSERT_EQ(res_file_read(f, n, &q), RES_DECODED) << n;
        if (q.element == 1 && q.time >= 550.0) got.push_back(Change{q.output_pin, q.level, q.previous_level, q.time});
    }
    res_file_close(f);
    std::sort(got.begin(), got.end());
    // The stimuli reach U1 at 551 + their times. D is 1 from 701; the clock edge at 751 finds
    // it 50 before (more than 20): Q rises from X at 751 + 14 = 765, QN falls at 751 + 20 =
    // 771. D falls at 941, only 10 before the edge at 951: the set-up check fails, and the
    // stage goes to X: QN from 0 at 951 + 14 = 965, Q from 1 at 951 + 20 = 971.
    const std::vector<Change> expected = {{1, 1, 2, 765.0}, {3, 0, 2, 771.0}, {3, 2, 0, 965.0}, {1, 2, 1, 971.0}};
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].pin, expected[k].pin) << k;
        EXPECT_EQ(got[k].level, expected[k].level) << k;
        EXPECT_EQ(got[k].previous, expected[k].previous) << k;
        EXPECT_NEAR(got[k].time, expected[k].time, 1e-3) << k;
    }
    std::string mes = testutil::read_file("ffdemo.mes");
    EXPECT_NE(mes.find("Set-up time violation"), std::string::npos) << mes;
    EXPECT_EQ(mes.find("Set-up time violation"), mes.rfind("Set-up time violation")) << mes;
}

}  // namespace
