// A design drawn with caestd's PLA8X4 as the library reader brings it in, its user values
// entered through the type's special data, saved, compiled into a network file and run by
// the simulator program. The PLA's outputs are worked out by hand below.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "caestd_run.h"
#include "design.h"
#include "schematic/kernel/libreader.h"

using namespace ndesign;
using caestd_run::Change;

namespace {

// O1 = I1./I2 + /I1.I2 and O2 = I1.I2 in the native form: eight terms of the eight inputs,
// then eight OR rows of the four outputs. Terms 4 to 8 feed no output.
const char* const kContent =
    "10------\r\n01------\r\n11------\r\n--------\r\n--------\r\n--------\r\n--------\r\n--------\r\n"
    "1000\r\n1000\r\n0100\r\n0000\r\n0000\r\n0000\r\n0000\r\n0000\r\n";

class CaestdPlaRun : public caestd_run::CaestdRun {};

// U1 (PLA8X4) takes A on I1 (pin 1) and B on I2 (pin 2); O1 (pin 10) drives X and O2 (pin 11)
// drives Y, each into three inverters of a 74LS04, so that each output carries its reference
// load of 15 (three inputs of 5) and its delays are the table's: rise 15.0, fall 18.0. The
// other inputs are open and no term looks at them.
TEST_F(CaestdPlaRun, APlaFromTheLibraryCompilesAndSimulatesItsContent) {
    testutil::write_file("pla8x4.cnt", kContent);
    CompType* pla = lib_read_component("PLA8X4", "caestd", nullptr);
    CompType* inv = lib_read_component("74LS04", "caestd", nullptr);
    ASSERT_NE(pla, nullptr);
    ASSERT_NE(inv, nullptr);
    EXPECT_EQ(pla->second, "PLA");
    EXPECT_EQ(pla->symbol_kind, "PLA8X4");
    Level* root = sdb_state().root_level;
    Component* u1 = add(root, pla, "U1");
    Component* u2 = add(root, inv, "U2");
    Component* u3 = add(root, inv, "U3");
    // The special data asks for the content file (which must exist) and the data type.
    lib_special_data_begin_command();
    std::vector<std::string> answers = {"nosuch.cnt", "talvek"};
    EXPECT_EQ(lib_read_special_data(u1->placements[0], &answers), LIB_SPECIAL_CANCELLED);
    answers[0] = "pla8x4.cnt";
    ASSERT_EQ(lib_read_special_data(u1->placements[0], &answers), LIB_SPECIAL_STORED);
    EXPECT_EQ(u1->placements[0]->parameter_text, "PLA8X4.CNT,TALVEK");
    net(root, "A", {{u1, 1, -1}});
    net(root, "B", {{u1, 1, -2}});
    net(root, "X", {{u1, 1, 10}, {u2, 1, -1}, {u2, 2, -3}, {u2, 3, -5}});
    net(root, "Y", {{u1, 1, 11}, {u3, 1, -1}, {u3, 2, -3}, {u3, 3, -5}});
    ASSERT_EQ(save("plademo"), 1);
    stimuli("plademo", {{1, "A"}, {2, "B"}});

    std::string xr;
    ASSERT_NO_FATAL_FAILURE(compile("plademo", &xr));
    EXPECT_NE(xr.find(" U1 PLA8X4 PLA 8 4\r\n"), std::string::npos) << xr;

    // A: 0 at 0, 1 at 100, 0 at 300; B: 0 at 0, 1 at 200 (deviation 0.5 each).
    const std::vector<SifSignal> signals = {
        {"A", 0.5f, {{0, 0.0f, 0.5f}, {1, 100.0f, 0.5f}, {0, 300.0f, 0.5f}}},
        {"B", 0.5f, {{0, 0.0f, 0.5f}, {1, 200.0f, 0.5f}}},
    };
    ASSERT_NO_FATAL_FAILURE(simulate("plademo", signals, 500.0));

    caestd_run::RunResult run;
    ASSERT_NO_FATAL_FAILURE(read_result("plademo", 1, 550.0, &run));
    // Settling: twelve inputs are open (I3-I8 of U1 and the inputs of the three unused
    // inverters of U2 and of U3); each gets its initial level X at 0.01, a transition of no
    // element. Those are pending when the settling looks at time 0, so it holds one step of
    // 50; at 50 nothing is pending and the run starts 500 later, at 550. O3 and O4 drive no
    // net, so they never get a transition, and O1 and O2 stay X while I1 and I2 are X.
    EXPECT_NEAR(run.header.start_time, 550.0, 1e-6);
    EXPECT_EQ(run.before.size(), 12u);
    for (const QueueRecord& q : run.before) {
        EXPECT_EQ(q.element, 0);
        EXPECT_EQ(q.level, 2);
        EXPECT_NEAR(q.time, 0.01, 1e-6);
    }
    // Each stimulus reaches U1 one connection delay after 550 + its time. At 551 A = B = 0: no term
    // is true, O1 and O2 fall from X at 551 + 18. A's 1 at 651 makes I1./I2 true: O1 rises at
    // 666. B's 1 at 751: O1 falls (769) and I1.I2 makes O2 rise (766). A's 0 at 851 makes
    // /I1.I2 true: O1 rises at 866 and O2 falls at 869.
    const std::vector<Change> expected = {{1, 0, 2, 569.0}, {2, 0, 2, 569.0}, {1, 1, 0, 666.0},
                                          {2, 1, 0, 766.0}, {1, 0, 1, 769.0}, {1, 1, 0, 866.0},
                                          {2, 0, 1, 869.0}};
    caestd_run::expect_changes(run.changes, expected);
}

}  // namespace
