// A design drawn with caestd's PAL20R4 as the library reader brings it in, its content file
// and data type entered through the type's special data, saved, compiled into a network
// file and run by the simulator program. The register's changes are worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "caestd_run.h"
#include "design.h"
#include "schematic/kernel/libreader.h"

using namespace ndesign;
using caestd_run::Change;

namespace {

// The demo's content file demo/design/count.jed: a two-bit counter Q1 Q0 that counts at the
// rising clock while A0 is 1 and is cleared by A1; Q2 is the carry out of 3, Q3 is 1 while
// the count is 3. The file's header works its fuses out term by term.
std::string demo_content() {
    return testutil::read_file(testutil::fixtures_dir() + "/../../demo/design/count.jed");
}

class CaestdPalRun : public caestd_run::CaestdRun {};

// U1 (PAL20R4): CLK on pin 1, A0 on I1 (pin 2), A1 on I2 (pin 3), its output enable (pin 13)
// on GND. Q0 .. Q3 (pins 16 .. 19) each drive three inverters of U2 and U3 (74LS04), their
// reference load of 15, so that their delays are the table's: rise 15.0, fall 18.0 (a change
// from X takes the fall column when it ends at 0).
TEST_F(CaestdPalRun, APalFromTheLibraryCountsAsItsJedecContentSays) {
    const std::string content = demo_content();
    ASSERT_FALSE(content.empty());
    testutil::write_file("count.jed", content);
    CompType* pal = lib_read_component("PAL20R4", "caestd", nullptr);
    CompType* inv = lib_read_component("74LS04", "caestd", nullptr);
    ASSERT_NE(pal, nullptr);
    ASSERT_NE(inv, nullptr);
    EXPECT_EQ(pal->second, "PAL");
    Level* root = sdb_state().root_level;
    Component* u1 = add(root, pal, "U1");
    Component* u2 = add(root, inv, "U2");
    Component* u3 = add(root, inv, "U3");
    lib_special_data_begin_command();
    std::vector<std::string> answers = {"count.jed", "jedec"};
    ASSERT_EQ(lib_read_special_data(u1->placements[0], &answers), LIB_SPECIAL_STORED);
    EXPECT_EQ(u1->placements[0]->parameter_text, "COUNT.JED,JEDEC");
    net(root, "CLK", {{u1, 1, -1}});
    net(root, "A0", {{u1, 1, -2}});
    net(root, "A1", {{u1, 1, -3}});
    net(root, "GND", {{u1, 1, -13}});
    net(root, "Q0", {{u1, 1, 16}, {u2, 1, -1}, {u2, 2, -3}, {u2, 3, -5}});
    net(root, "Q1", {{u1, 1, 17}, {u2, 4, -9}, {u2, 5, -11}, {u2, 6, -13}});
    net(root, "Q2", {{u1, 1, 18}, {u3, 1, -1}, {u3, 2, -3}, {u3, 3, -5}});
    net(root, "Q3", {{u1, 1, 19}, {u3, 4, -9}, {u3, 5, -11}, {u3, 6, -13}});
    ASSERT_EQ(save("paldemo"), 1);
    stimuli("paldemo", {{1, "CLK"}, {2, "A0"}, {3, "A1"}});

    std::string xr;
    ASSERT_NO_FATAL_FAILURE(compile("paldemo", &xr));
    EXPECT_NE(xr.find(" U1 PAL20R4 PAL 18 4\r\n"), std::string::npos) << xr;

    // The clock rises every 100 from 100; A0 is 1 throughout; A1 clears until 150.
    std::vector<SifSignal> signals = {{"CLK", 0.5f, {{0, 0.0f, 0.5f}}}, {"A0", 0.5f, {{1, 0.0f, 0.5f}}},
                                      {"A1", 0.5f, {{1, 0.0f, 0.5f}, {0, 150.0f, 0.5f}}}};
    for (int t = 100; t <= 600; t += 100) {
        signals[0].transitions.push_back({1, static_cast<float>(t), 0.5f});
        if (t < 600) signals[0].transitions.push_back({0, static_cast<float>(t + 50), 0.5f});
    }
    ASSERT_NO_FATAL_FAILURE(simulate("paldemo", signals, 700.0));

    caestd_run::RunResult run;
    ASSERT_NO_FATAL_FAILURE(read_result("paldemo", 1, 550.0, &run));
    // Settling: the fourteen open inputs I3 .. I16 of U1 get X at 0.01, which holds the
    // settling one step of 50; the run starts 500 later, at 550.
    EXPECT_NEAR(run.header.start_time, 550.0, 1e-6);
    // Each stimulus reaches U1 one connection delay after 550 + its time. The registers stay
    // X, and so the outputs without a transition, until the edge at 651 loads the clear: all
    // fall from X at 669. Then the count: 1 at 751 (Q0 rises at 766); 2 at 851 (Q0 falls at
    // 869, Q1 rises at 866); 3 at 951 (Q0 and Q3 rise at 966); 0 with the carry at 1051 (Q0,
    // Q1 and Q3 fall at 1069, Q2 rises at 1066); 1 at 1151 (Q0 rises at 1166, Q2 falls at
    // 1169).
    const std::vector<Change> expected = {
        {1, 0, 2, 669.0}, {2, 0, 2, 669.0}, {3, 0, 2, 669.0}, {4, 0, 2, 669.0},  {1, 1, 0, 766.0},
        {2, 1, 0, 866.0}, {1, 0, 1, 869.0}, {1, 1, 0, 966.0}, {4, 1, 0, 966.0},  {3, 1, 0, 1066.0},
        {1, 0, 1, 1069.0}, {2, 0, 1, 1069.0}, {4, 0, 1, 1069.0}, {1, 1, 0, 1166.0}, {3, 0, 1, 1169.0}};
    caestd_run::expect_changes(run.changes, expected);
}

}  // namespace
