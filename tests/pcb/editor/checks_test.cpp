// Layer checks of commands, the highlight box, the digitised-point cross, the marker list,
// the REDRAW command and the banner in the menu's title row.
#include <gtest/gtest.h>

#include "editor_test_util.h"
#include "graphics/editor/menu.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/pspace.h"
#include "pcb/editor/pstatus.h"
#include "screen_util.h"

using namespace edtest;

namespace {

// Adds nothing to ScreenBoardTest; each test below works against the fixture's board shown over
// the window 0..4000 x 0..3000, the extent every board_pixel call here passes.
class Checks : public ScreenBoardTest {};

}  // namespace

TEST_F(Checks, CommandLayer) {
    EditorState& e = pcb_editor();
    // Each row sets the working layer, whether it is active and marked as a voltage layer, and the
    // element type. It gives the expected pgeo_check_command_layer result and, for refusals, the
    // dialogue text that must appear.
    struct Case {
        const char* name;
        int layer;
        bool active;
        bool voltage;
        int type;
        int allowed;
        const char* message;
    } cases[] = {
        {"component on C", LAYER_C, true, false, PCB_COMPONENT, 1, nullptr},
        {"component on an inner layer", 3, true, false, PCB_COMPONENT, 0, "working side/layer not active"},
        {"component on an inactive NC", LAYER_NC, false, false, PCB_COMPONENT, 0, "working side/layer not active"},
        {"track on an inner layer", 3, true, false, PCB_TRACK, 1, nullptr},
        {"plane on an inactive layer", 3, false, false, PCB_PLANE, 0, "working side/layer not active"},
        {"text on the silk screen", LAYER_SC, true, false, PCB_TEXT, 1, nullptr},
        {"via on the silk screen", LAYER_SC, true, false, PCB_VIA, 0, "working side/layer not active"},
        {"via on a voltage layer", LAYER_C, true, true, PCB_VIA, 0, "Voltage layer selected"},
        {"track on a voltage layer", LAYER_C, true, true, PCB_TRACK, 1, nullptr},
    };
    for (const Case& c : cases) {
        // A fresh table for each row, so a voltage flag set by one row never carries into the
        // next.
        VoltageLayerTable v{};
        if (c.voltage) v.flag[c.layer] = 1;
        pcb_write_voltage_table(board_.s, &v);
        e.work_layer = c.layer;
        e.layer_active[c.layer] = c.active;
        // Clears the dialogue so dialogue_has finds only this row's message.
        tw_clear();
        EXPECT_EQ(pgeo_check_command_layer(c.type), c.allowed) << c.name;
        if (c.message) {
            EXPECT_TRUE(dialogue_has(c.message, 2)) << c.name;
        }
        // Layer 3 is set inactive by one row and used by another, so each row leaves its layer
        // active again.
        e.layer_active[c.layer] = true;
    }
    // pgeo_check_layer_active follows only the working layer's active flag: layer 4 off gives 0,
    // on gives 1.
    e.work_layer = 4;
    e.layer_active[4] = false;
    EXPECT_EQ(pgeo_check_layer_active(), 0);
    e.layer_active[4] = true;
    EXPECT_EQ(pgeo_check_layer_active(), 1);
}

TEST_F(Checks, HighlightBoxAndCrossReplaceTheirPredecessors) {
    int x, y;
    pgeo_highlight_box(1000, 1000, 2000, 1500);
    // (1000, 1250) is the middle of the box's left edge, which the highlight colour 7 must cover.
    board_pixel(1000, 1250, 0, 0, 4000, 3000, false, &x, &y);
    EXPECT_TRUE(colour_near(x, y, 7));
    // Drawing a second box erases the first, so the old edge pixel loses colour 7.
    pgeo_highlight_box(2500, 1000, 3000, 1500);
    EXPECT_FALSE(colour_near(x, y, 7));
    board_pixel(2500, 1250, 0, 0, 4000, 3000, false, &x, &y);
    EXPECT_TRUE(colour_near(x, y, 7));
    pgeo_remove_highlight();
    EXPECT_FALSE(colour_near(x, y, 7));
    // Drawn in XOR over the board, the box leaves the board's outline as it was.
    board_.put(3, 0, {5, 0, 0, 4000, 0, 4000, 3000, 0, 3000, 0, 0, 0, 0, 0});
    pcb_redraw(1, 0, 1, 0, PCB_COLOUR_BY_LAYER);
    board_pixel(2000, 0, 0, 0, 4000, 3000, false, &x, &y);
    ASSERT_EQ(ras_get_pixel(x, y), 5);
    // This box's lower edge lies on the outline at (2000, 0); drawing and removing it must give
    // back colour 5 there.
    pgeo_highlight_box(1000, 0, 3000, 500);
    pgeo_remove_highlight();
    EXPECT_EQ(ras_get_pixel(x, y), 5);
    // The cross at the last digitised point.
    double px = 1203.6, py = 800.2;
    // Snapping (1203.6, 800.2) puts the cross at (1200, 800), as the last test's comment says; the
    // probe at x 1214 lies on its horizontal arm.
    pcb_snap_to_grid(&px, &py);
    pcmd_mark_point();
    board_pixel(1214, 800, 0, 0, 4000, 3000, false, &x, &y);
    EXPECT_TRUE(colour_near(x, y, 7));
    px = 3000;
    py = 2000;
    pcb_snap_to_grid(&px, &py);
    // Marking a new point at (3000, 2000) erases the old cross.
    pcmd_mark_point();
    EXPECT_FALSE(colour_near(x, y, 7));
}

TEST_F(Checks, MarkerListDeletesItsSegments) {
    EditorState& e = pcb_editor();
    for (int n : {300, 301}) {
        // Each marker names a segment that must already exist and be closed before it is added.
        gk_create_segment(n);
        gk_close_segment();
        ASSERT_EQ(pgeo_add_marker(e.markers, n, 12), 1);
    }
    EXPECT_EQ(ring_count(e.markers), 2);
    // Clearing the list empties the ring and deletes each named segment.
    pgeo_clear_markers(e.markers);
    EXPECT_EQ(ring_count(e.markers), 0);
    EXPECT_FALSE(gk_segment_exists(300));
    EXPECT_FALSE(gk_segment_exists(301));
}

TEST_F(Checks, RedrawScreenShowsPanelAndBoard) {
    board_.put(3, 0, {5, 0, 0, 4000, 0, 4000, 3000, 0, 3000, 0, 0, 0, 0, 0});
    // The element's box spans 1472..1528 around (1500, 1000); its right edge at x 1528 is probed
    // for colour 2.
    board_.add({id(7, 1), 0, 1472, 972, 1528, 1028, 0, 0, 0, 0, 0, 1, 1500, 1000});
    pui_build_status_panel();
    pui_message("\nsomething", 0);
    ras_clear(0);
    pcmd_redraw_screen();
    int x, y;
    board_pixel(1528, 1000, 0, 0, 4000, 3000, false, &x, &y);
    EXPECT_TRUE(colour_near(x, y, 2));
    EXPECT_EQ(ras_get_pixel(12, 12), PCB_COLOUR_PANEL);
    EXPECT_STREQ(tw_line_text(0), "");
}

TEST_F(Checks, BannerInTheTitleRow) {
    // The label holds 17 spaces; the 24-character banner is cut to the 16 characters
    // "pcblayout-extend".
    MenuItem items[] = {{2350, 2750.1f, "                 ", nullptr, 1, ""}};
    const MenuRange ranges[] = {{0, 0}};
    MenuConfig config;
    config.items = items;
    config.item_count = 1;
    config.ranges = ranges;
    config.menu_count = 1;
    menu_install(&config);
    pcb_editor().banner = "pcblayout-extended 2.2.4";
    pui_setup_screen_views();
    EXPECT_STREQ(items[0].label, "pcblayout-extend");
}

TEST_F(Checks, MarkersStayRightOverARepaint) {
    int ax, ay, bx, by, hx, hy;
    // Probe points come first: the first cross's arm, the second cross's arm at (3014, 2000), and
    // the box's left edge.
    board_pixel(1214, 800, 0, 0, 4000, 3000, false, &ax, &ay);
    board_pixel(3014, 2000, 0, 0, 4000, 3000, false, &bx, &by);
    board_pixel(2500, 1250, 0, 0, 4000, 3000, false, &hx, &hy);
    // The cross at (1200, 800) and a highlight box, then the board repainted (as the key 2 or
    // a zoom does while a command runs): both are still on the screen.
    double px = 1203.6, py = 800.2;
    pcb_snap_to_grid(&px, &py);
    pcmd_mark_point();
    pgeo_highlight_box(2500, 1000, 3000, 1500);
    pcb_redraw(1, 0, 1, 1, PCB_COLOUR_BY_LAYER);
    EXPECT_TRUE(colour_near(ax, ay, 7));
    EXPECT_TRUE(colour_near(hx, hy, 7));
    // Replaced and removed afterwards, they leave nothing behind.
    px = 3000;
    py = 2000;
    pcb_snap_to_grid(&px, &py);
    pcmd_mark_point();
    pgeo_remove_highlight();
    EXPECT_FALSE(colour_near(ax, ay, 7));
    EXPECT_FALSE(colour_near(hx, hy, 7));
    EXPECT_TRUE(colour_near(bx, by, 7));
    // REDRAW draws the board after the segments: the cross still lies over it.
    pcmd_redraw_screen();
    EXPECT_TRUE(colour_near(bx, by, 7));
    // Dropping the mark segment is what finally removes the cross.
    pgeo_drop_segment(PCB_SEG_MARK);
    EXPECT_FALSE(colour_near(bx, by, 7));
}
