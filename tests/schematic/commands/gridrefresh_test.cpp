// The routing map brought up to date for what an operation changed: generated sequences of
// CONNECTION Make, COMPONENT Erase (with parts moved and mirrored) and Read netlist in AUTOMATIC routing, run once with the map
// built whole at every update and once from the record of the last build, must leave the same
// map cell for cell after every operation, the same routes and the same design library.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/common/schematic_sheet.h"
#include "design_fixture.h"
#include "dialogue_support.h"
#include "platform/files.h"
#include "schematic/commands/commands.h"
#include "schematic/commands/netimport.h"
#include "schematic/commands/netops.h"
#include "schematic/commands/partops.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/pages.h"
#include "schematic/kernel/pageview.h"
#include "schematic/kernel/router.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"
#include "schematic/kernel/status.h"

namespace {

using bench_sheet::Numbers;
using bench_sheet::gate_type;
using bench_sheet::numbered;

// What a run leaves: the map after each operation, the routes of the page and the library.
struct Outcome {
    std::vector<std::vector<uint16_t>> maps;
    std::vector<std::string> steps;
    std::string routes;
    std::vector<std::string> library;
    std::vector<std::vector<uint8_t>> screens;   // the display where the library is saved and at the end
};

std::vector<uint16_t> map_words() {
    const RoutingGrid& g = sch_grid();
    if (!g.words) return {};
    return std::vector<uint16_t>(g.words, g.words + g.last_word + 1);
}

// Every connection of the current page: signal, state, legs and their points.
std::string page_routes() {
    std::string s;
    ring_for_each<ReferenceCell>(sdb_state().current_page->connections, [&](ReferenceCell* r) {
        auto* c = static_cast<Connection*>(r->target);
        s += c->signal ? c->signal->name : "?";
        s += " " + std::to_string(c->flags) + ":";
        ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
            s += " [" + std::to_string(leg->byte) + "/" + std::to_string(leg->state);
            ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
                s += " " + std::to_string(p->x) + "," + std::to_string(p->y);
            });
            s += "]";
        });
        s += "\n";
    });
    return s;
}

// A headless display session in a scratch directory, the design session open on an A3 page.
class GridRefresh : public ::testing::Test {
protected:
    dlgtest::Display screen_;

    void SetUp() override { open(); }
    void TearDown() override { close(); }

    void open() {
        sch_program_reset();
        sch_status_reset();
        scmd_install_route_hooks();
        ASSERT_TRUE(schtest::open_design_session());
        SheetFormat* a3 = sch_find_format("A3");
        ASSERT_NE(a3, nullptr);
        ASSERT_TRUE(sch_read_format(a3));
        Page* page = sdb_new_page("1", a3, sdb_state().root_level);
        ASSERT_NE(page, nullptr);
        sch_show_page(page);
        ASSERT_NE(sch_grid().words, nullptr);
        gate_type();
    }
    void close() {
        net_import_reset();
        sch_route_hooks() = SchRouteHooks{};
        sch_page_view_reset();
        schtest::close_design_session();
        sch_program_reset();
    }

    // The map and the step's name into the outcome.
    // Every change the operation made was told to the map's record: nothing untold.
    void step(Outcome& out, const std::string& name) {
        out.maps.push_back(map_words());
        out.steps.push_back(name);
        EXPECT_EQ(sch_grid_take_untold_changes(), "") << "after " << name;
    }

    // Every pixel of the headless display (1024 x 768).
    std::vector<uint8_t> screen() const {
        std::vector<uint8_t> s;
        s.reserve(1024 * 768);
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) s.push_back(static_cast<uint8_t>(screen_.pixel(x, y)));
        return s;
    }

    // The design saved, each of its files read back, and the display.
    void save(Outcome& out) {
        out.screens.push_back(screen());
        ASSERT_TRUE(schtest::save_design("GRIDRUN"));
        for (const char* ext : {".MAC", ".PIN", ".SCH", ".SYM", ".PAR", ".PCS", ".CIF", ".SPC", ".LIB"}) {
            std::string bytes;
            if (plat_read_file((std::string("GRIDRUN") + ext).c_str(), bytes) == 0) out.library.push_back(ext + bytes);
        }
        EXPECT_FALSE(out.library.empty());
    }

    // Parts on a lattice of the page, nets made between neighbours by Make (supply nets among
    // them, and names made twice so that nets merge), then the parts erased in a scattered
    // order with a Make now and then, all with automatic routing.
    Outcome edit_run(SchGridUpdate update) {
        Outcome out;
        sch_grid_set_update(update);
        sch_set_routing_mode(SCH_ROUTING_AUTOMATIC);
        Page* page = sdb_state().current_page;
        Level* root = sdb_state().root_level;
        CompType* t = ring_first_as<CompType>(sdb_state().types);
        while (t && t->name != "GATE") t = static_cast<CompType*>(t->next);
        std::vector<Placement*> parts;
        const int rows = page->format->rows, columns = page->format->columns;
        int across = 0;
        for (int r = 8; r + 10 < rows && parts.size() < 36; r += 12) {
            across = 0;
            for (int c = 30; c + 40 < columns && across < 6; c += 18, ++across) {
                Component* k = sdb_add_component(root, t, numbered("U", static_cast<int>(parts.size()) + 1));
                sdb_place(k->placements[0], page, r, c, 0, 0);
                parts.push_back(k->placements[0]);
            }
        }
        sch_clear_routing_grid();
        sch_build_routing_grid();
        step(out, "placed");
        Numbers numbers{2024u};
        const int count = static_cast<int>(parts.size());
        auto free_pin = [](Placement* p) -> PinInstance* {
            for (PinInstance* pin : p->pins)
                if (!pin->signal) return pin;
            return nullptr;
        };
        auto make = [&](int a, int b, const std::string& name) {
            PinInstance* x = free_pin(parts[static_cast<size_t>(a)]);
            PinInstance* y = free_pin(parts[static_cast<size_t>(b)]);
            if (!x || !y) return;
            RingNode* pins = ring_new();
            ring_insert_before(sdb_new_ref_cell(x), pins);
            ring_insert_before(sdb_new_ref_cell(y), pins);
            Signal* made = nullptr;
            EXPECT_EQ(scmd_connect_pins(root, pins, name, &made), SCH_NET_DONE) << name;
            sdb_free_ref_list(pins);
            step(out, "make " + name);
        };
        for (int i = 0; i < 2 * count; ++i) {
            int a = numbers.below(count);
            int b = a + (numbers.below(2) ? 1 : across);
            if (b >= count) continue;
            // Every seventh is a supply net; every fifth joins a net made before.
            std::string name = i % 7 == 3 ? "GND" : i % 5 == 4 && i > 5 ? numbered("S", i - 4) : numbered("S", i);
            make(a, b, name);
        }
        int stride = 7;
        while (count % stride == 0) stride += 2;
        std::vector<bool> gone(static_cast<size_t>(count), false);
        for (int i = 0, k = 0; i < count; ++i, k = (k + stride) % count) {
            Placement* p = parts[static_cast<size_t>(k)];
            scmd_erase_placement(p);
            gone[static_cast<size_t>(k)] = true;
            step(out, "erase " + numbered("U", k + 1));
            // Now and then a part still on the page moves two columns on, or is mirrored.
            if (i % 4 == 1 || i % 4 == 3) {
                int m = (k + count / 2) % count;
                for (int j = 0; j < count && gone[static_cast<size_t>(m)]; ++j) m = (m + 1) % count;
                Placement* q = parts[static_cast<size_t>(m)];
                if (!gone[static_cast<size_t>(m)]) {
                    if (i % 4 == 1) EXPECT_TRUE(scmd_move_part(q, page, q->grid_x, q->grid_y + 2));
                    else scmd_mirror_part(q);
                    step(out, (i % 4 == 1 ? "move " : "mirror ") + numbered("U", m + 1));
                }
            }
            if (i % 3 == 2) {
                // Two parts still on the page joined again.
                int a = -1, b = -1;
                for (int j = 0; j < count && b < 0; ++j)
                    if (!gone[static_cast<size_t>((k + 1 + j) % count)]) (a < 0 ? a : b) = (k + 1 + j) % count;
                if (b >= 0) make(a, b, numbered("T", i));
            }
            if (i == count / 2) {
                out.routes = page_routes();
                save(out);
            }
        }
        sch_refresh_routing_grid();
        step(out, "refreshed");
        out.screens.push_back(screen());
        return out;
    }

    // A TNL file of a lattice of gates, each joined to its right-hand neighbour and to the
    // gate below, a supply net over the first column, imported with automatic routing.
    Outcome import_run(SchGridUpdate update) {
        Outcome out;
        sch_grid_set_update(update);
        sch_set_routing_mode(SCH_ROUTING_AUTOMATIC);
        const int across = 5, count = 20;
        std::string text = "TNL FILE\r\n%COMPONENT\r\n#DEFINE\r\n";
        for (int k = 0; k < count; ++k)
            text += "GATE," + numbered("U", k + 1) + ",1," + std::to_string(10 + 14 * (k / across)) + "," +
                    std::to_string(30 + 20 * (k % across)) + ",0,0;\r\n";
        text += "%SIGNAL\r\n#DEFINE\r\n";
        int n = 0;
        for (int k = 0; k < count; ++k) {
            if ((k + 1) % across != 0)
                text += numbered("N", ++n) + "," + numbered("U", k + 1) + ",C," + numbered("U", k + 2) + ",A;\r\n";
            if (k + across < count)
                text += numbered("N", ++n) + "," + numbered("U", k + 1) + ",D," + numbered("U", k + across + 1) + ",B;\r\n";
        }
        text += "GND";
        for (int k = 0; k < count; k += across) text += "," + numbered("U", k + 1) + ",B";
        text += ";\r\n%&\r\n";
        EXPECT_EQ(plat_replace_file("in.tnl", text.data(), text.size()), 0);
        EXPECT_EQ(net_import_tnl("in.tnl"), NET_IMPORT_DONE);
        step(out, "imported");
        sch_refresh_routing_grid();
        step(out, "refreshed");
        out.routes = page_routes();
        save(out);
        return out;
    }

    // The two outcomes agree: the first map that differs is named.
    static void expect_same(const Outcome& whole, const Outcome& changed) {
        ASSERT_EQ(whole.steps, changed.steps);
        for (size_t i = 0; i < whole.maps.size(); ++i)
            ASSERT_EQ(whole.maps[i], changed.maps[i]) << "the map after " << whole.steps[i];
        EXPECT_EQ(whole.routes, changed.routes);
        EXPECT_EQ(whole.library, changed.library);
        // The parts and wires drawn again after each operation make the same picture.
        ASSERT_EQ(whole.screens.size(), changed.screens.size());
        for (size_t i = 0; i < whole.screens.size(); ++i) {
            EXPECT_TRUE(whole.screens[i] == changed.screens[i]) << "screen " << i << " differs";
            // Something is drawn: not every pixel is the background's.
            const uint8_t background = whole.screens[i][0];
            EXPECT_GT(std::count_if(whole.screens[i].begin(), whole.screens[i].end(),
                                    [&](uint8_t v) { return v != background; }),
                      0);
        }
    }
};

TEST_F(GridRefresh, MakeAndEraseLeaveTheMapABuildGivesAfterEveryOperation) {
    Outcome whole = edit_run(SCH_GRID_UPDATE_WHOLE);
    close();
    open();
    Outcome changed = edit_run(SCH_GRID_UPDATE_CHECKED);
    // The sequence did route: wires, corners on wires and supply symbols are on the map.
    int makes = 0, erases = 0;
    for (const std::string& s : whole.steps) {
        makes += s.rfind("make", 0) == 0;
        erases += s.rfind("erase", 0) == 0;
    }
    EXPECT_GE(makes, 15);
    EXPECT_GE(erases, 15);
    std::printf("%d makes, %d erases\n", makes, erases);
    EXPECT_NE(whole.routes.find("GND"), std::string::npos);
    EXPECT_NE(whole.routes.find("[1/"), std::string::npos);
    expect_same(whole, changed);
}

TEST_F(GridRefresh, ReadNetlistAutomaticRoutesAsWithAMapBuiltForEveryNet) {
    Outcome whole = import_run(SCH_GRID_UPDATE_WHOLE);
    close();
    open();
    Outcome changed = import_run(SCH_GRID_UPDATE_CHECKED);
    EXPECT_NE(whole.routes.find("N31"), std::string::npos);
    expect_same(whole, changed);
}

}  // namespace
