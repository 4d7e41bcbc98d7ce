// FETCH DESIGN: a design saved by the writer comes back as it was built, and saving it again
// gives the same files, whether the libraries are open or locked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue_support.h"
#include "design_fixture.h"
#include "libedit.h"
#include "sch_support.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/defaults.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/fetch.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/libreader.h"
#include "schematic/kernel/libsource.h"
#include "schematic/kernel/libwriter.h"
#include "schematic/kernel/pagetexts.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"
#include "schematic/kernel/status.h"
#include "base/text.h"
#include "schematic/library/libcodec.h"
#include "base/lgn.h"
#include "testutil/alloc_sweep.h"
#include "testutil/testutil.h"

namespace {

std::vector<std::string> g_reports;
void capture(const char* text) { g_reports.push_back(text); }

PinInstance* pin_of(Placement* p, int number) {
    for (PinInstance* i : p->pins)
        if (i && i->def && i->def->number == number) return i;
    return nullptr;
}

std::vector<std::string> reference_texts(RingNode* ring) {
    std::vector<std::string> out;
    ring_for_each<ReferenceText>(ring, [&](ReferenceText* t) { out.push_back(t->text); });
    return out;
}

class FetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        dlgtest::use_installation(env_);
        sch_program_reset();
        sch_status_reset();
        sch_defaults_reset();
        ASSERT_TRUE(schtest::write_demo_design());
        for (int k = 0; k < LIB_FILES; ++k) saved_[k] = testutil::read_file(schtest::design_file("DEMO", k));
        ASSERT_TRUE(schtest::open_design_session());
        g_reports.clear();
        sdb_state().hooks.report = capture;
    }
    void TearDown() override {
        schtest::close_design_session();
        sch_status_reset();
        sch_program_reset();
    }
    // Saves the fetched design again and compares every file with the first save.
    void expect_saved_again() {
        ASSERT_TRUE(schtest::save_design(sch_program().design)) << (g_reports.empty() ? "" : g_reports.back());
        for (int k = 0; k < LIB_FILES; ++k)
            EXPECT_EQ(testutil::read_file(schtest::design_file("DEMO", k)), saved_[k]) << lib_extensions[k];
    }

    testutil::ScopedEnv env_;
    testutil::TempDir dir_{true};
    std::string saved_[LIB_FILES];
};

TEST_F(FetchTest, TheFetchedDesignIsTheOneThatWasSaved) {
    ASSERT_EQ(sch_fetch_design("demo.mac"), SCH_FETCH_DONE);
    EXPECT_TRUE(g_reports.empty()) << g_reports.front();
    SchematicDatabase& db = sdb_state();
    EXPECT_STREQ(sch_program().design, "demo");
    EXPECT_EQ(sch_program().design_state, SCH_DESIGN_FETCHED);
    Level* root = db.root_level;
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(db.current_level, root);
    EXPECT_EQ(ring_first_as<Level>(db.levels), root);
    EXPECT_EQ(db.root_type->level, root);
    ASSERT_EQ(ring_count(root->pages), 2);
    Page* p1 = ring_first_as<Page>(root->pages);
    EXPECT_EQ(db.current_page, p1);
    EXPECT_EQ(p1->format, sch_find_format("A3"));

    // The design library leads the libraries; the types come from it.
    EXPECT_EQ(ring_first_as<Library>(db.libraries), db.design_library);
    EXPECT_EQ(db.design_library->name, "DEMO");
    Component* ic1 = sdb_find_component(root, "IC1");
    ASSERT_NE(ic1, nullptr);
    EXPECT_EQ(ic1->type->name, "74LS00");
    EXPECT_EQ(ic1->type->library, db.design_library);
    EXPECT_EQ(ic1->type->library_name, "caestd");
    ASSERT_EQ(ic1->type->parts.size(), 4u);
    // The four gates share one symbol; each gate's pins have the first gate's pin lines.
    EXPECT_EQ(ic1->type->parts[3]->symbol, ic1->type->parts[0]->symbol);
    EXPECT_EQ(ic1->type->parts[0]->symbol->width, -2);
    EXPECT_FLOAT_EQ(ic1->type->parts[0]->symbol->height, 2.0f);
    PinDef* y4 = pin_of(ic1->placements[3], 11)->def;
    EXPECT_FLOAT_EQ(y4->x2, 1.0f);
    EXPECT_FLOAT_EQ(y4->y2, 3.0f);
    EXPECT_EQ(ic1->placements[0]->page, p1);
    EXPECT_EQ(ic1->placements[1]->orientation, 90);
    EXPECT_EQ(ic1->placements[2]->page, nullptr);
    Component* ic2 = sdb_find_component(root, "IC2");
    EXPECT_EQ(ic2->placements[0]->page->name, "2");
    EXPECT_EQ(ic2->placements[0]->flags, 1);
    Component* r1 = sdb_find_component(root, "R1");
    ASSERT_NE(r1->placements[0]->values, nullptr);
    EXPECT_EQ(r1->placements[0]->values->texts, (std::vector<std::string>{"4700", "5%"}));
    EXPECT_EQ(r1->placements[0]->parameter_text, "4700,5%");
    EXPECT_TRUE(r1->kind & SDB_KIND_VALUES);

    // The macro and its instance.
    Component* u1 = sdb_find_component(root, "U1");
    ASSERT_NE(u1->type->level, nullptr);
    EXPECT_EQ(u1->macro_level, u1->type->level);
    EXPECT_EQ(u1->type->level->users, 1);
    EXPECT_EQ(u1->type->library_name, LIB_UNSPEC);
    Level* block = u1->type->level;
    Component* inverter = sdb_find_component(block, "U1");
    ASSERT_NE(inverter, nullptr);
    Signal* in = sdb_find_signal(block, "IN");
    EXPECT_EQ(block->placements[0]->pins[0]->signal, in);
    EXPECT_EQ(pin_of(inverter->placements[0], -1)->signal, in);

    // Signals, the bus and its members.
    Signal* clk = sdb_find_signal(root, "CLK");
    ASSERT_EQ(ring_count(clk->pins), 2);
    EXPECT_EQ(pin_of(ic1->placements[0], 3)->signal, clk);
    Signal* dbus = sdb_find_signal(root, "DBUS");
    EXPECT_EQ(dbus->flags & 3, 1);
    EXPECT_EQ(ring_count(dbus->pins), 2);
    Component* j1 = sdb_find_component(root, "J1");
    EXPECT_EQ(pin_of(j1->placements[0], 1)->signal, sdb_find_signal(root, "D0"));
    EXPECT_EQ(sdb_find_signal(root, "D1")->bit, 1);
    EXPECT_EQ(sdb_find_signal(root, "GND")->flags, 4);

    // Connections with their routes and texts.
    Connection* c = sdb_signal_connection_on_page(clk, p1, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->flags, SCH_CONNECTION_NO_IDENTITY);
    EXPECT_EQ(ring_count(c->legs), 2);
    EXPECT_EQ(reference_texts(c->page_refs), (std::vector<std::string>{"CLK       ", "2         "}));
    Connection* bus = sdb_signal_connection_on_page(dbus, p1, 0);
    RouteLeg* stub = ring_first_as<RouteLeg>(bus->legs);
    EXPECT_EQ(stub->state, 4);
    EXPECT_EQ(ring_first_as<RoutePoint>(stub->points)->pin, pin_of(j1->placements[0], 1));
    Page* p2 = ring_last_as<Page>(root->pages);
    EXPECT_EQ(sdb_signal_connection_on_page(clk, p2, 0)->flags & 7, SCH_ROUTE_UNROUTED);

    // Page 1 carries the format's page-numbered text of page 1, page 2 none.
    int numbered = 0;
    ring_for_each<Text>(p1->texts, [&](Text* t) {
        if (t->flags & SCH_TEXT_PAGE_NUMBERED) {
            ++numbered;
            EXPECT_EQ(t->string, "MAIN SHEET");
        }
    });
    EXPECT_EQ(numbered, 1);
    EXPECT_EQ(ring_count(p2->texts), 0);
    // The special data of R1's type came with its values.
    EXPECT_EQ(ring_count(db.special_data), 1);
}

TEST_F(FetchTest, SavingAFetchedDesignGivesTheSameFiles) {
    ASSERT_EQ(sch_fetch_design("DEMO"), SCH_FETCH_DONE);
    expect_saved_again();
    EXPECT_TRUE(g_reports.empty()) << g_reports.front();
}

TEST_F(FetchTest, WithTheLibrariesLockedTypesComeFromTheSourceLibraries) {
    sch_status_panel().entries[SCH_STATUS_LIBRARIES].value = SCH_LIBRARIES_LOCK;
    ASSERT_EQ(sch_fetch_design("DEMO"), SCH_FETCH_DONE);
    SchematicDatabase& db = sdb_state();
    EXPECT_EQ(sch_program().design_state, SCH_DESIGN_MODIFIED);
    // The design library is searched last and locked once read.
    EXPECT_EQ(ring_last_as<Library>(db.libraries), db.design_library);
    EXPECT_TRUE(lib_is_locked(db.design_library));
    EXPECT_EQ(sdb_find_component_type("74LS00")->library, sdb_find_source_library("caestd"));
    // Only the design's own macro is in no source library.
    EXPECT_EQ(g_reports, (std::vector<std::string>{"\nTVK015 WARNING BLOCK taken from design library"}));
    expect_saved_again();
}

TEST_F(FetchTest, ADesignWithoutItsRootNetlistIsRefusedAndTheSessionKept) {
    // The root's ".lib" entry loses its ".mac" key.
    schtest::rewrite_library_file("DEMO", LIB_LIB, [](const std::string& key, LibRecords& records) {
        if (key == LIB_ROOT_TYPE)
            schtest::change_entry<LibTypeEntry>(records, lib_decode_type, lib_encode_type,
                                                [](LibTypeEntry& t) { t.keys[LIB_MAC] = LibKeyRecord{}; });
        return true;
    });
    testutil::write_file("demo.nx", "DEFAULT VALUES 4\r\n0 0 1 0 1 2 1 2 5 5\r\nN\r\nU\r\n5, 5\r\n");
    sch_defaults().block_prefix = "QQ";
    text_copy(sch_program().design, sizeof sch_program().design, LIB_UNSPEC);
    Level* old_root = sdb_state().root_level;
    EXPECT_EQ(sch_fetch_design("DEMO"), SCH_FETCH_NO_ROOT);
    EXPECT_EQ(g_reports, (std::vector<std::string>{"\nTVK031  Missing netlist for macro *#*ROOT*#* in DEMO"}));
    EXPECT_STREQ(sch_program().design, LIB_UNSPEC);
    EXPECT_EQ(sch_program().design_state, SCH_DESIGN_NEW);
    EXPECT_EQ(sch_defaults().block_prefix, "QQ");
    EXPECT_EQ(sch_defaults().snap_x, 0);
    EXPECT_EQ(sdb_state().root_level, old_root);
    EXPECT_EQ(sdb_state().current_level, old_root);
    EXPECT_EQ(sdb_find_source_library("DEMO"), nullptr);
    EXPECT_EQ(sdb_find_component_type(LIB_ROOT_TYPE), nullptr);
}

TEST_F(FetchTest, MissingAndForeignLibrariesAreRefused) {
    EXPECT_EQ(sch_fetch_design("nothing"), SCH_FETCH_NOT_FOUND);
    // A source library is no design library.
    for (const char* ext : {".lib", ".pin", ".sym"})
        testutil::write_file(std::string("caestd") + ext,
                             testutil::read_file(testutil::korvin_dir() + "/lib/caestd" + ext));
    EXPECT_EQ(sch_fetch_design("CAESTD"), SCH_FETCH_NOT_DESIGN);
    EXPECT_EQ(g_reports, (std::vector<std::string>{"\nnothing.lib not found.", "\nCAESTD is not a design library."}));
    // The source library registered at start stays.
    EXPECT_NE(sdb_find_source_library("caestd"), nullptr);
    EXPECT_EQ(sch_program().design_state, SCH_DESIGN_NEW);
}

}  // namespace

namespace {

void quiet(const char*) {}

// The editor's session for a fetch, made while memory may run out: false when a step of the
// set-up was refused (what was made is freed by close_session).
bool open_session() {
    SdbHooks& h = sdb_state().hooks;
    h = SdbHooks{};
    h.show = quiet;
    h.report = quiet;
    if (!sdb_init()) return false;
    sch_install_format_hooks();
    sch_install_page_text_hook();
    char frm[256];
    lgn_resolve(frm, sizeof frm, "schematic.frm", 0);
    return sch_load_formats(frm) == SCH_FORMAT_LOADED && lib_add_source_library(LIB_FIRST, nullptr, "caestd") == 1;
}

void close_session() {
    sch_free_pick_lists();
    sch_free_formats();
    lib_writer_clear();
    lib_reader_reset();
    sdb_free_all();
    sch_program_reset();
}

// FETCH DESIGN while memory runs out at each allocation in turn: the design comes whole, or the
// fetch is refused and the session keeps its unnamed design; nothing is written through a
// record that was never made, and closing the session gives everything back.
TEST(FetchAllocationSweep, FetchingWhileMemoryRunsOutEndsCleanly) {
    testutil::ScopedEnv env;
    dlgtest::use_installation(env);
    testutil::TempDir dir(true);
    sch_program_reset();
    sch_status_reset();
    ASSERT_TRUE(schtest::write_demo_design());
    int64_t calls = testutil::sweep_allocation_failures([&](int64_t n) {
        schtest::Console console;   // a format file cut short by memory is "bad"
        if (open_session()) {
            SchFetchResult r = sch_fetch_design("DEMO");
            if (r == SCH_FETCH_DONE) {
                ASSERT_NE(sdb_state().root_level, nullptr);
                EXPECT_EQ(sdb_state().current_level, sdb_state().root_level);
                EXPECT_NE(sdb_state().current_page, nullptr);
                EXPECT_STREQ(sch_program().design, "demo");
            } else {
                EXPECT_NE(n, 0) << r;
                EXPECT_STREQ(sch_program().design, LIB_UNSPEC);
                EXPECT_EQ(sch_program().design_state, SCH_DESIGN_NEW);
            }
        } else {
            EXPECT_NE(n, 0);
        }
        close_session();
    });
    EXPECT_GT(calls, 100);
}

}  // namespace
