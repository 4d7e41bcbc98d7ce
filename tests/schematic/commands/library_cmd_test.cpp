// The LIBRARY menu run from a script of picks and typed lines: Add, Remove, LIST-all and
// LIST-content, the Libraries switch that locks the list, and one record per library whatever
// the case of its name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/lgn.h"
#include "dialogue_support.h"
#include "graphics/editor/menu.h"
#include "graphics/gk.h"
#include "graphics/lists.h"
#include "graphics/tw.h"
#include "schematic/commands/commands.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/libsource.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"
#include "schematic/kernel/status.h"
#include "testutil/testutil.h"

namespace {

std::string pick_ndc(double x, double y) {
    return "pick " + std::to_string(std::lround(x * 1023.0)) + " " + std::to_string(std::lround(y * 767.0 / 0.75)) +
           "\n";
}

// Entry k of the source-library pick list of n libraries (three rows at most, 20 characters,
// hanging from the top of its box), laid out as list windows lay out their cells.
std::string library_entry(int n, int k) {
    int rows = std::min(n, 3);
    const double top = 0.455, full = 0.455 - 0.34;
    const double box[4] = {0.55, top - full * rows / 3.0, 0.80, top};
    double cw = (box[2] - box[0] - 0.01) / 20, rh = (box[3] - box[1] - 0.02) / rows;
    return pick_ndc(box[0] + (1.0 + 0.005 / cw) * cw, box[1] + (rows - 1 - k + 0.5 + 0.005 / rh) * rh);
}

const std::string kMenuPick = pick_ndc(0.92, 0.3);

std::vector<std::string> library_names(bool unlocked_only) {
    std::vector<std::string> out;
    ring_for_each<Library>(sdb_state().libraries, [&](Library* l) {
        if (!unlocked_only || !lib_is_locked(l)) out.push_back(l->name);
    });
    return out;
}

std::string last_line() { return tw_line_text(0) ? tw_line_text(0) : ""; }

class LibraryMenu : public ::testing::Test {
protected:
    explicit LibraryMenu(const std::string& script) : screen_(script) {}
    void SetUp() override {
        sch_program_reset();
        sch_status_reset();
        sdb_init();
        sch_install_database_hooks();
        const float window[4] = {2700, 550, 3200, 2400};
        const float viewport[4] = {0.84375f, 0.171875f, 1.0f, 0.75f};
        gk_set_window(SCH_VIEW_MENU, window);
        gk_set_viewport(SCH_VIEW_MENU, viewport);
        sch_install_menus(sch_command_table());
        // A library of this directory besides the installation's one, named as start-up names it.
        for (const char* ext : {".lib", ".pin", ".sym"})
            testutil::write_file(std::string("mylib") + ext,
                                 testutil::read_file(testutil::korvin_dir() + "/lib/caestd" + ext));
        ASSERT_EQ(lib_add_source_library(LIB_FIRST, nullptr, "caestd"), 1);
        ASSERT_EQ(lib_add_source_library(LIB_FIRST, nullptr, "mylib"), 1);
        sch_fill_library_pick_list(0);
    }
    void TearDown() override {
        sch_free_pick_lists();
        sdb_free_all();
        sdb_state().hooks = SdbHooks{};
        menu_reset_for_tests();
        sch_status_reset();
        sch_program_reset();
    }
    void run(int item) {
        menu_state().current_item = &sch_menu_items()[item];
        menu_state().input_pending = false;
        sch_menu_items()[item].handler();
    }
    dlgtest::Display screen_;
};

class LibraryAdd : public LibraryMenu {
protected:
    LibraryAdd() : LibraryMenu("type CAESTD\ntype nosuch\ntype mylib\n") {}
};

TEST_F(LibraryAdd, AnAddedNameMovesItsLibraryToTheFrontAndMakesNoSecondRecord) {
    EXPECT_EQ(library_names(false), (std::vector<std::string>{"mylib", "caestd"}));
    run(85);   // CAESTD: the library start-up listed as "caestd"
    EXPECT_EQ(library_names(false), (std::vector<std::string>{"caestd", "mylib"}));
    run(85);   // no such library
    EXPECT_EQ(last_line(), "NOSUCH not found.");
    EXPECT_EQ(library_names(false), (std::vector<std::string>{"caestd", "mylib"}));
    // With the Libraries switch on LOCK nothing changes and nothing is read.
    sch_status_advance(SCH_STATUS_LIBRARIES);
    run(85);
    EXPECT_EQ(last_line(), "The source library list is locked, command ignored.");
    EXPECT_EQ(library_names(false), (std::vector<std::string>{"caestd", "mylib"}));
    run(86);
    EXPECT_EQ(last_line(), "The source library list is locked, command ignored.");
    // Unlocked again, the last typed line adds mylib once more: it moves to the front.
    sch_status_advance(SCH_STATUS_LIBRARIES);
    run(85);
    EXPECT_EQ(library_names(false), (std::vector<std::string>{"mylib", "caestd"}));
    EXPECT_EQ(sch_pick_lists().library_count, 2);
}

class LibraryRemove : public LibraryMenu {
protected:
    LibraryRemove() : LibraryMenu(library_entry(2, 1) + kMenuPick + "type caestd\n") {}
};

TEST_F(LibraryRemove, ARemovedLibraryIsLockedAndComesBackWithAdd) {
    run(86);   // picks caestd (the second entry), then the menus
    EXPECT_EQ(library_names(false), (std::vector<std::string>{"mylib", "caestd"}));
    EXPECT_EQ(library_names(true), (std::vector<std::string>{"mylib"}));
    EXPECT_TRUE(menu_state().input_pending);
    EXPECT_EQ(sch_pick_lists().library_count, 1);
    EXPECT_EQ(sch_pick_lists().library_names[0], "mylib");
    run(85);
    EXPECT_EQ(library_names(true), (std::vector<std::string>{"caestd", "mylib"}));
    EXPECT_EQ(library_names(false).size(), 2u);
}

class LibraryLists : public LibraryMenu {
protected:
    LibraryLists() : LibraryMenu(library_entry(2, 0) + library_entry(2, 1) + kMenuPick + kMenuPick) {}
};

TEST_F(LibraryLists, ContentAndNamesOfTheLibraries) {
    run(88);   // LIST-content: mylib, then caestd, then the menus
    EXPECT_EQ(last_line(), "Pick source library");
    EXPECT_TRUE(menu_state().input_pending);
    std::vector<std::string> names;
    ASSERT_TRUE(lib_library_type_names(sdb_find_source_library("caestd"), &names));
    EXPECT_EQ(names, (std::vector<std::string>{"41256",    "7489",       "74F74",     "74LS00",   "74LS04",   "74LS123",
                                                "74LS161",  "74LS245",    "74LS593",   "74LS74",   "74S288",   "82284",
                                                "82288",    "8251A",      "8254",      "8259A",    "AM27S25",  "AM2910",
                                                "AM29520",  "AM29C983",   "AMDPORT",   "CAPACITOR", "CONN4",   "FIFO16X4",
                                                "GAL16V8",  "MUX4X2",     "PAL20R4",   "PAL22V10", "PLA8X4",   "RESISTOR",
                                                "RFIFO512X8", "TGATE",    "TMS44C251"}));
    // LIST-all: the names the logical-names files mark "(lib)", each once, up to the '.'.
    EXPECT_EQ(lib_logical_library_names(), (std::vector<std::string>{"caestd"}));
    run(87);
    EXPECT_TRUE(menu_state().input_pending);
}

TEST(LibraryNames, WithoutLibraryFilesInTheLogicalNamesListAllSaysSo) {
    testutil::TempDir dir(true);
    testutil::ScopedEnv path("PATH", "/usr/bin:/bin");
    testutil::ScopedEnv drive("CAE_DRIVE_X", dir.path());
    testutil::write_file("cae.lgn", "%LOGICAL NAMES\nfonts.lib /korvin/fonts\nparts.lib parts.lib (lib)\nparts.pin parts.pin (lib)\n%&\n");
    lgn_reset_for_tests();
    EXPECT_EQ(lib_logical_library_names(), (std::vector<std::string>{"parts"}));
    testutil::write_file("cae.lgn", "%LOGICAL NAMES\nfonts.lib /korvin/fonts\n%&\n");
    lgn_reset_for_tests();
    EXPECT_TRUE(lib_logical_library_names().empty());
    lgn_reset_for_tests();
}

}  // namespace
