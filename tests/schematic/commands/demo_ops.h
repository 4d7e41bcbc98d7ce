// The demo design fetched and its first page shown, for the tests of the component,
// connection and page operations; and small lookups on it.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialogue_support.h"
#include "design_fixture.h"
#include "graphics/tw.h"
#include "schematic/commands/commands.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/fetch.h"
#include "schematic/kernel/pages.h"
#include "schematic/kernel/pageview.h"
#include "schematic/kernel/router.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"
#include "schematic/kernel/status.h"
#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"

namespace {

// Returns the first pin whose definition number equals number, skipping null pins and pins with no
// definition; nullptr when none matches.
inline PinInstance* pin_of(Placement* p, int number) {
    for (PinInstance* i : p->pins)
        if (i && i->def && i->def->number == number) return i;
    return nullptr;
}

inline bool lists(const Signal* s, const PinInstance* pin) {
    // The ring walk cannot stop early, so `found ||` keeps the first match true for the rest of
    // the walk.
    bool found = false;
    ring_for_each<ReferenceCell>(s->pins, [&](ReferenceCell* r) { found = found || r->target == pin; });
    return found;
}

inline int connections_on(const Signal* s, const Page* page) {
    int n = 0;
    // Each connection on the page adds the bool 1, others add 0.
    ring_for_each<Connection>(s->connections, [&](Connection* c) { n += c->page == page; });
    return n;
}

class DemoOps : public ::testing::Test {
protected:
    // The script defaults to empty and feeds the dialogue display that answers the commands'
    // questions.
    explicit DemoOps(const std::string& script = "") : screen_(script) {}
    // The design file must be written and the session opened before the fetch; the route hooks and
    // automatic routing are set first so the fetch sees them. page1_ is whatever page the fetch
    // leaves current.
    void SetUp() override {
        sch_program_reset();
        sch_status_reset();
        sch_set_routing_mode(SCH_ROUTING_AUTOMATIC);
        scmd_install_route_hooks();
        ASSERT_TRUE(schtest::write_demo_design());
        ASSERT_TRUE(schtest::open_design_session());
        ASSERT_EQ(sch_fetch_design("DEMO"), SCH_FETCH_DONE);
        root_ = sdb_state().root_level;
        page1_ = sdb_state().current_page;
        page2_ = sdb_find_page(root_, "2");
        sch_show_page(page1_);
    }
    void TearDown() override {
        // Assigning a default SchRouteHooks clears the hooks SetUp installed, before the session
        // closes.
        sch_route_hooks() = SchRouteHooks{};
        sch_page_view_reset();
        schtest::close_design_session();
        sch_program_reset();
    }
    Component* comp(const char* identity) { return sdb_find_component(root_, identity); }
    Signal* signal(const char* name) { return sdb_find_signal(root_, name); }
    // tw_line_text(0) may give null; that reads as an empty string.
    std::string last_line() { return tw_line_text(0) ? tw_line_text(0) : ""; }
    // Saves the design as "EDIT" and returns the decoded ".lib" index names.
    std::vector<std::string> saved_type_names() {
        // EXPECT rather than ASSERT, so a failed save or load still returns the names that were
        // found.
        EXPECT_TRUE(schtest::save_design("EDIT"));
        LibImage lib;
        EXPECT_EQ(lib_load_image(schtest::design_file("EDIT", LIB_LIB).c_str(), lib), 1);
        std::vector<std::string> names;
        // Only these seven names are probed, and the result keeps this order, so comparisons
        // against it must list names in the same order.
        for (const char* n : {"74LS00", "74LS74", "RESISTOR", "CONN4", "BLOCK", "74LS04", "MAC1"})
            if (lib_find_entry(lib, n) > 0) names.push_back(n);
        return names;
    }

    dlgtest::Display screen_;
    Level* root_ = nullptr;
    Page* page1_ = nullptr;
    Page* page2_ = nullptr;
};

}  // namespace
