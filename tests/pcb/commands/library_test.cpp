// The LIBRARY menu and COMPONENT Define: the type names of a library file with and without its
// stamp record, Add and Remove on a local logical-names file (reused descriptors, unknown names,
// the design's own library, the current library moving on), LIST-all over the local and the
// installed file, and Define of a component, a flat pack and a pad group from a fixture source
// library, with the refusals of names and labels. Element words are worked out by hand from the
// fixture footprints (tests/fixtures/pcb/make_fixtures.py), as in place_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/lgn.h"
#include "command_util.h"
#include "pcb/commands/plib.h"

using namespace edtest;
using namespace cmdtest;

namespace {


class Library : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        const char* path = std::getenv("PATH");
        env_.set("PATH", testutil::korvin_dir() + "/bin:" + (path ? path : "/usr/bin:/bin"));
        lgn_reset_for_tests();
        use(board_.s);
    }
    void TearDown() override {
        pcb_editor().work_store = nullptr;
        CommandTest::TearDown();
        lgn_reset_for_tests();
    }
    // The source library "srclib": SDIP (footprint DIL8), SSOT (SO8), SCONN (CONN14), whose
    // footprints come from fplib, and SNOPCB without PCB parameters.
    static void write_srclib() {
        std::vector<TestType> types;
        for (auto [name, package] : std::vector<std::pair<std::string, std::string>>{
                 {"SDIP", "DIL8"}, {"SSOT", "SO8"}, {"SCONN", "CONN14"}, {"SNOPCB", ""}}) {
            TestType t = test_type(name, {{-1, "1"}, {2, "2"}});
            t.library = "fplib";
            if (!package.empty()) t.pcb = {{"PINS", "2"}, {"PACKAGE", package}};
            types.push_back(t);
        }
        write_test_library("srclib", types);
        std::filesystem::copy_file(testutil::fixture("pcb/fplib.pcs"), "fplib.pcs",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // The local logical-names file: srclib as the one source library; two names marked "(lib)".
    static void write_lgn() {
        testutil::write_file("cae.lgn",
                             "%LOGICAL NAMES\r\ncae.lgn cae.lgn\r\nsrclib.lib srclib.lib (lib)\r\n"
                             "other.pin x.pin (lib)\r\nplain.lib plain.lib\r\n%LIBRARY INSERT\r\nsrclib\r\n");
        lgn_reset_for_tests();
    }
    std::vector<std::string> ring_names() {
        std::vector<std::string> out;
        if (pcb_netlist().libraries)
            ring_for_each<LibraryFiles>(pcb_netlist().libraries, [&](LibraryFiles* l) {
                out.push_back(l->name + ((l->flags & PLIB_REMOVED) ? " removed" : ""));
            });
        return out;
    }
    std::string current() { return plib_state().current ? plib_state().current->name : "-"; }
    // The screen opens with the script of the whole test, in a directory of its own where the
    // test then writes its files.
    void begin(const std::string& script) { start(script, 1101); }
    void run(int code, void (*handler)()) {
        menu_state().current_item = item_of(code);
        menu_state().input_pending = false;
        tw_clear();
        handler();
    }
    int32_t w(int32_t r, int32_t k) { return ws_peek(board_.s, r, k); }
    std::vector<int32_t> words(int32_t r, int32_t from, int32_t to) { return record_words(board_.s, r, from, to); }
    testutil::ScopedEnv env_;
    Board board_{4000, 3000};
};

// -content's names: the index of the ".lib" file, found through the count record that follows
// the stamp record or opens a file without one, never past the "%&" record.
TEST_F(Library, ContentNamesOfFilesWithAndWithoutTheStampRecord) {
    begin("");
    write_srclib();
    struct Case {
        const char* what;
        const char* text;   // null: srclib as written
        bool ok;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"stamped file", nullptr, true, {"SCONN", "SDIP", "SNOPCB", "SSOT"}},
        {"no stamp: the count is record 1", "4 8\nAAA 5\nBBB 6\nCCC 7\n%AAA\n%BBB\n%CCC\n%&\n", true,
         {"AAA", "BBB", "CCC"}},
        {"the root entry is left out", "3 6\nAAA 4\n*#*ROOT*#* 5\n%AAA\n%*#*ROOT*#*\n%&\n", true, {"AAA"}},
        {"count past the %& record", "4 9\nAAA 5\nBBB 6\nCCC 7\n%AAA\n%BBB\n%CCC\n%&\n", false, {}},
        {"count past the file", "12 13\nAAA 5\n%AAA\n%&\n", false, {}},
        {"%& record before the index ends", "4 3\nAAA 5\nBBB 6\nCCC 7\n%AAA\n%&\n", false, {}},
        {"count record not numbers", "x y\nAAA 3\n%AAA\n%&\n", false, {}},
    };
    for (const Case& c : cases) {
        plib_reset();
        dlib_init(pcb_netlist());
        if (c.text) testutil::write_file("hand.lib", c.text);
        LibraryFiles* l = plib_new_library(c.text ? "hand" : "srclib");
        std::vector<std::string> names{"stale"};
        EXPECT_EQ(plib_content_names(l, &names), c.ok) << c.what;
        EXPECT_EQ(names, c.names) << c.what;
    }
    std::vector<std::string> none;
    EXPECT_FALSE(plib_content_names(plib_new_library("absent"), &none));
}

TEST_F(Library, AddReusesListedLibrariesAndRefusesMissingOnes) {
    begin("type two\ntype SrcLib\ntype nope\nkey ENTER\n");
    write_srclib();
    write_lgn();
    write_test_library("two", {test_type("T2", {{-1, "1"}})});
    plib_load_source_libraries();
    ASSERT_EQ(current(), "srclib");
    run(1101, plib_add_library);
    EXPECT_EQ(ring_names(), (std::vector<std::string>{"srclib", "TWO"}));
    EXPECT_EQ(current(), "srclib") << "a current library stays";
    // The case of a listed name does not matter: its descriptor is taken again.
    run(1101, plib_add_library);
    EXPECT_EQ(ring_names(), (std::vector<std::string>{"srclib", "TWO"}));
    run(1101, plib_add_library);
    EXPECT_TRUE(dialogue_has("NOPE not found."));
    EXPECT_EQ(ring_names(), (std::vector<std::string>{"srclib", "TWO"}));
    run(1101, plib_add_library);
    EXPECT_EQ(ring_names(), (std::vector<std::string>{"srclib", "TWO"}));
}

TEST_F(Library, RemoveMovesTheCurrentLibraryOnAndLeavesNoneAtTheEnd) {
    begin("type two\ntype nope\ntype srclib\nkey ENTER\ntype srclib\ntype two\nkey ENTER\ntype SRCLIB\n");
    write_srclib();
    write_lgn();
    write_test_library("two", {test_type("T2", {{-1, "1"}})});
    plib_load_source_libraries();
    run(1101, plib_add_library);
    // An unknown name is answered and asked again; srclib goes and TWO becomes current.
    run(1102, plib_remove_library);
    EXPECT_TRUE(dialogue_has("NOPE not found."));
    EXPECT_EQ(ring_names(), (std::vector<std::string>{"srclib removed", "TWO"}));
    EXPECT_EQ(current(), "TWO");
    EXPECT_EQ(pcb_netlist().libraries ? plib_find_library("srclib")->flags & DLIB_OPEN_MASK : -1, 0);
    // A library removed already is not found again.
    run(1102, plib_remove_library);
    EXPECT_TRUE(dialogue_has("SRCLIB not found."));
    EXPECT_EQ(ring_names(), (std::vector<std::string>{"srclib removed", "TWO removed"}));
    EXPECT_EQ(current(), "-");
    run(1104, plib_list_content);
    EXPECT_TRUE(dialogue_has("Sorry, you have no source library."));
    run(201, plib_define_component);
    EXPECT_TRUE(dialogue_has("Sorry, you have no source library."));
    // Added again, a removed library comes back and becomes current.
    run(1101, plib_add_library);
    EXPECT_EQ(ring_names(), (std::vector<std::string>{"srclib", "TWO removed"}));
    EXPECT_EQ(current(), "srclib");
}

TEST_F(Library, RemoveRefusesTheDesignsOwnLibrary) {
    begin("type PLACE\nkey ENTER\n");
    ASSERT_TRUE(load_place_design());
    run(1102, plib_remove_library);
    EXPECT_TRUE(dialogue_has("Sorry, PLACE is the design's library."));
    LibraryFiles* design = plib_find_library("place");
    ASSERT_NE(design, nullptr);
    EXPECT_EQ(design->flags & PLIB_REMOVED, 0);
    EXPECT_EQ(plib_design_library(), design);
}

TEST_F(Library, ListAllTakesTheLibraryNamesOfBothLogicalNameFiles) {
    begin(menu_pick());
    write_lgn();
    EXPECT_EQ(lgn_library_names(), (std::vector<std::string>{"srclib", "other", "caestd"}));
    run(1103, plib_list_libraries);
    EXPECT_FALSE(dialogue_has("No libraries specified"));
    EXPECT_TRUE(menu_state().input_pending) << "the menu pick goes to the command loop";
    // Without an installation and without "(lib)" names locally there are none.
    env_.set("PATH", "/usr/bin:/bin");
    testutil::write_file("cae.lgn", "%LOGICAL NAMES\r\nplain.lib plain.lib\r\n");
    lgn_reset_for_tests();
    EXPECT_TRUE(lgn_library_names().empty());
    run(1103, plib_list_libraries);
    EXPECT_TRUE(dialogue_has("No libraries specified in the LGN file"));
}

TEST_F(Library, InstalledLibraryIsCurrentAndListsItsTypes) {
    begin(menu_pick());
    plib_load_source_libraries();
    ASSERT_EQ(current(), "caestd");
    std::vector<std::string> names;
    ASSERT_TRUE(plib_content_names(plib_state().current, &names));
    // The installed library grows with the suite: its index is sorted and holds at least the
    // types the layout tests place from it.
    EXPECT_EQ(names.front(), "41256");   // the lowest name of its index
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (const char* type : {"74LS00", "74LS04", "74LS74", "CONN4", "RESISTOR"})
        EXPECT_NE(std::find(names.begin(), names.end(), type), names.end()) << type;
    run(1104, plib_list_content);
    EXPECT_FALSE(dialogue_has("Sorry"));
}

// Define places each kind of footprint under a new label from the current library; the
// footprints' words are those Place gives (place_test.cpp) with the new label and type name.
TEST_F(Library, DefineEachKindOfFootprint) {
    const std::string script = over(2000, 1500) + "key N\ntype sdip\ntype x1\nkey ENTER\ntype 1.0, 1.0\n" +
                               at(1500, 1500) + over(2000, 1500) + "key N\ntype SSOT\ntype X2\ntype 1.0, 2.0\n" +
                               at(1500, 1500) + over(2000, 1500) + "key N\ntype SCONN\ntype X3\ntype 2.5, 1.0\n" +
                               at(1500, 1500) + menu_pick();
    begin(script);
    ASSERT_TRUE(load_place_design());
    write_srclib();
    plib_state().current = plib_new_library("srclib");
    run(201, plib_define_component);
    EXPECT_TRUE(dialogue_has("Shape CONN14"));
    // X1: DIL8 at (1000, 1000): body (-50, -50)-(350, 350), hole 39, land 60 (radius 30).
    const int32_t r1 = 12;
    EXPECT_EQ(words(r1, 0, 19), (std::vector<int32_t>{id(PCB_COMPONENT, 1), 14, 950, 950, 1350, 1350, chars('X', '1'),
                                                       0, 0, 30, 39, 8, 1000, 1000, 950, 950, 1350, 1350, 100, 300}));
    EXPECT_EQ(words(r1, 20, 23), (std::vector<int32_t>{chars('S', 'D'), chars('I', 'P'), 0, 0}));
    // X2: SO8 at (1000, 2000), as Place puts U2.
    const int32_t r2 = 14;
    EXPECT_EQ(words(r2, 0, 15), (std::vector<int32_t>{id(PCB_FLAT_PACK, 1), 16, 900, 1850, 1100, 2150, chars('X', '2'), 0,
                                                       0, 50, 8, 8, 1000, 2000, 24, 59}));
    EXPECT_EQ(words(r2, 20, 22), (std::vector<int32_t>{chars('S', 'S'), chars('O', 'T'), 0}));
    // X3: the pad group of CONN14 at (2500, 1000): its outline (-100, -100)-(700, 400) there.
    const int32_t r3 = 16;
    EXPECT_EQ(pcb_id_type(w(r3, 0)), PCB_PAD_GROUP);
    EXPECT_EQ(words(r3, 6, 13), (std::vector<int32_t>{chars('X', '3'), 0, 0, 16, 0, 4, 2500, 1000}));
    // No netlist part took the new elements.
    ring_for_each<DlibPart>(pcb_netlist().parts, [](DlibPart* p) { EXPECT_EQ(p->placed_record, 0) << p->label; });
    EXPECT_EQ(board_faults(board_.s), std::vector<std::string>{});
}

TEST_F(Library, DefineRefusesUnknownTypesTypesWithoutParametersAndLabelsInUse) {
    board_.add({id(PCB_COMPONENT, 1), 0, 100, 100, 200, 200, chars('B', '1'), 0, 0, 30, 39, 1, 150, 150});
    pcb_editor_count_highest();
    const int32_t end = pcb_end_record(board_.s);
    const std::string names = over(2000, 1500) + "key N\ntype NONE\n" + over(2000, 1500) + "key N\ntype SNOPCB\n" +
                              over(2000, 1500) + "key N\nkey ENTER\n" + menu_pick();
    const std::string labels = over(2000, 1500) + "key N\ntype SDIP\ntype B1\n" + over(2000, 1500) +
                               "key N\ntype SDIP\ntype U1\n" + over(2000, 1500) + "key N\ntype SDIP\ntype LONGER7\n" +
                               menu_pick();
    begin(names + labels);
    ASSERT_TRUE(load_place_design());
    write_srclib();
    plib_state().current = plib_new_library("srclib");
    run(201, plib_define_component);
    EXPECT_TRUE(dialogue_has("NONE not found"));
    EXPECT_TRUE(dialogue_has("TVK801 No PCB parameters for SNOPCB in library srclib"));
    EXPECT_TRUE(menu_state().input_pending);
    run(201, plib_define_component);
    EXPECT_TRUE(dialogue_has("Label already exists."));
    EXPECT_TRUE(dialogue_has("Label already exists (unplaced component)."));
    EXPECT_TRUE(dialogue_has("Max. 6 characters, please."));
    EXPECT_EQ(pcb_end_record(board_.s), end) << "nothing was placed";
    EXPECT_TRUE(menu_state().input_pending);
}

}  // namespace
