// Start-up of the simulation control: the programs it finds in "%PROGRAMS" of the local
// and the installation's cae.lgn: its own name for the title, and the simulator that a run
// starts, which must never be some other program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/lgn.h"
#include "simulation/simcontrol/scmain.h"
#include "simulation/simcontrol/simctl.h"
#include "testutil/testutil.h"

namespace {

const char* const kSystemNames =
    "%LOGICAL NAMES\r\nsimulator /korvin/bin/simulator\r\n%PROGRAMS\r\ncadmenu M\r\nsimcontrol E\r\nsimulator B\r\n";

TEST(ScStart, TheTitleIsTheOwnNameAndTheSimulatorNeverAnotherProgram) {
    struct Case {
        const char* what;
        std::string local;     // the local cae.lgn
        std::string system;    // the installation's cae.lgn; empty: there is none
        std::string title, simulator;
    };
    const std::vector<Case> cases = {
        {"both found", "%PROGRAMS\r\nsimcontrol E\r\n", kSystemNames, "simcontrol 2.2.3", "/korvin/bin/simulator"},
        // The title shows the program's name as written, not its translation.
        {"own name with a logical name", "%LOGICAL NAMES\r\nsimcontrol /korvin/bin/simcontrol\r\n", kSystemNames,
         "simcontrol 2.2.3", "/korvin/bin/simulator"},
        // A key found nowhere: the title shows the key, not the main menu program.
        {"no key E", "", "%PROGRAMS\r\ncadmenu M\r\nsimulator B\r\n", "E 2.2.3", "simulator"},
        // No simulator: not the main menu program in its place.
        {"no key B", "", "%PROGRAMS\r\ncadmenu M\r\nsimcontrol E\r\n", "simcontrol 2.2.3", ""},
        {"key B without program", "", "%PROGRAMS\r\ncadmenu M\r\n(none) B\r\nsimcontrol E\r\n", "simcontrol 2.2.3",
         ""},
        {"no installation file", "%PROGRAMS\r\nsimcontrol E\r\n", "", "simcontrol 2.2.3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testutil::TempDir dir(true);
        std::filesystem::create_directories(dir.file("inst/korvin/bin"));
        if (!c.system.empty()) testutil::write_file(dir.file("inst/korvin/cae.lgn"), c.system);
        if (!c.local.empty()) testutil::write_file(dir.file("cae.lgn"), c.local);
        testutil::ScopedEnv path("PATH", c.system.empty() ? dir.file("inst/bin") : dir.file("inst/korvin/bin"));
        lgn_reset_for_tests();
        simctl_reset();
        sc_find_programs();
        EXPECT_EQ(simctl_state().title, c.title);
        EXPECT_EQ(simctl_state().simulator, c.simulator);
        lgn_reset_for_tests();
        simctl_reset();
    }
}

}  // namespace
