// The layout editor's dialogue driven by headless input scripts: the yes/no box by keys and
// by picks, the event reader with forms and panning, typed coordinates, the design name,
// reports, the status panel, the navigation forms, placement and the XY monitor.
#include <gtest/gtest.h>

#include "editor_test_util.h"
#include "graphics/editor/menu.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/pinput.h"
#include "pcb/editor/pnav.h"
#include "pcb/editor/pscreen.h"
#include "pcb/editor/pstatus.h"
#include "screen_util.h"

using namespace edtest;

namespace {

class Dialogue : public EditorTest {
protected:
    void TearDown() override {
        pui_remove_status_panel();
        pui_remove_navigation();
        unload(store_);
        delete screen_;
        menu_reset_for_tests();
        EditorTest::TearDown();
    }
    // A screen running the script, with the fixture board loaded and drawn whole.
    void open(const std::string& script) {
        screen_ = new Screen(script);
        ASSERT_TRUE(screen_->ok);
        menu_reset_for_tests();
        // The layout editor's menu configuration, as the program installs it: an input on the
        // menu column ends the running command.
        config_ = MenuConfig{};
        pcb_menu_config(&config_);
        menu_install(&config_);
        pcb_install_input_hooks(&config_);
        store_ = load_allkinds();
        ASSERT_NE(store_, nullptr);
        pcb_editor().program_name = "pcblayout";
        pui_set_whole_board_window();
        pcb_redraw(0, 0, 1, 1, PCB_COLOUR_BY_LAYER);
    }
    void run_item(int16_t code, const char* prompt = "") {
        item_ = MenuItem{0, 0, "", nullptr, code, prompt};
        menu_state().current_item = &item_;
    }
    Screen* screen_ = nullptr;
    WordStore* store_ = nullptr;
    MenuItem item_{};
    MenuConfig config_{};
};

// The yes/no box of a 22-character question asked at (100, 1950) of the message strip: the
// question at NDC (0.03125, 0.66661), text 0.0109375 high, cells of 0.0078693: YES over
// device x 225..265 and NO over x 282..321, both over y 676..698.
constexpr const char* kQuestion = "Accept space violation";

}  // namespace

TEST_F(Dialogue, YesNoByKeys) {
    open("key y\nkey N\nkey x\nkey 7\nkey n\n");
    EXPECT_EQ(pui_ask_yes_no(PCB_VIEW_MESSAGE, kQuestion, 100, 1950, 0), 1);
    EXPECT_EQ(pui_ask_yes_no(PCB_VIEW_MESSAGE, kQuestion, 100, 1950, 0), 0);
    // Other keys are refused with the bell until an answer comes.
    EXPECT_EQ(pui_ask_yes_no(PCB_VIEW_MESSAGE, kQuestion, 100, 1950, 0), 0);
    EXPECT_FALSE(pcb_editor().abort);
}

TEST_F(Dialogue, YesNoByPicks) {
    open("pick 245 687\npick 273 687\npick 600 400\npick 300 687\n");
    EXPECT_EQ(pui_ask_yes_no(PCB_VIEW_MESSAGE, kQuestion, 100, 1950, 0), 1);
    // Between the buttons and on the board: ignored; then NO.
    EXPECT_EQ(pui_ask_yes_no(PCB_VIEW_MESSAGE, kQuestion, 100, 1950, 0), 0);
    // The NO button's area answers even when only YES is drawn.
}

TEST_F(Dialogue, YesNoOnlyYesDrawnStillTakesNo) {
    open("pick 300 687\n");
    EXPECT_EQ(pui_ask_yes_no(PCB_VIEW_MESSAGE, kQuestion, 100, 1950, 1), 0);
}

TEST_F(Dialogue, YesNoBoxIsKeptOnTheScreen) {
    // Asked at the right edge of the menu column, (3150, 600): the box (37 cells wide) is
    // moved left until it ends at NDC 0.996; YES is then centred at NDC (0.91338, 0.19297).
    open("pick 934 197\n");
    EXPECT_EQ(pui_ask_yes_no(PCB_VIEW_MENU, kQuestion, 3150, 600, 0), 1);
}

TEST_F(Dialogue, ClosedDisplayAnswersNoAndAborts) {
    open("");
    ras_close();
    EXPECT_EQ(pui_ask_yes_no(PCB_VIEW_MESSAGE, kQuestion, 100, 1950, 0), 0);
    EXPECT_TRUE(pcb_editor().abort);
    int view = -1;
    double x, y;
    EXPECT_EQ(pui_read_event(&view, &x, &y), 0);
}

TEST_F(Dialogue, EventReaderGivesFormPicksToTheForm) {
    // The Snap field of the status panel at device (440, 28), then a pick on the board.
    open("pick 440 28\npick 400 300\n");
    pui_build_status_panel();
    ASSERT_TRUE(pcb_editor().defaults.snap);
    int view = -1;
    double x = 0, y = 0;
    EXPECT_EQ(pui_read_event(&view, &x, &y), '1');
    EXPECT_EQ(view, PCB_VIEW_DRAWING);
    double bx, by;
    pixel_board(400, 300, 0, 0, 4000, 3000, &bx, &by);
    EXPECT_NEAR(x, bx, 3.0);
    EXPECT_NEAR(y, by, 3.0);
    EXPECT_FALSE(pcb_editor().defaults.snap);
    EXPECT_STREQ(pui_status_field_text(2), "Off");
    EXPECT_EQ(menu_state().last_event.view, PCB_VIEW_DRAWING);
}

TEST_F(Dialogue, KeyTwoCentresTheWindowInsideTheBoard) {
    // Zoomed to 1000 x 750 at the lower left corner; the key 2 at the view's lower left
    // (board point near (-50, 8)) centres there, kept inside the board: the window then
    // starts at (0, 0).
    open("move 20 70\nkey 2\npick 400 300\n");
    pui_set_drawing_window(PUI_WINDOW_KEEP, 0, 0, 1000, 750, nullptr);
    const double w = pcb_editor().view.shown[2] - pcb_editor().view.shown[0];
    int view = -1;
    double x, y;
    EXPECT_EQ(pui_read_event(&view, &x, &y), '1');
    const double* s = pcb_editor().view.shown;
    EXPECT_DOUBLE_EQ(s[0], 0.0);
    EXPECT_DOUBLE_EQ(s[1], 0.0);
    EXPECT_NEAR(s[2] - s[0], w, 1e-6);
}

TEST_F(Dialogue, CentringKeepsTheWindowOnTheBoard) {
    open("");
    pui_set_drawing_window(PUI_WINDOW_KEEP, 1500, 1125, 2500, 1875, nullptr);
    const double w = pcb_editor().view.shown[2] - pcb_editor().view.shown[0];
    const double h = pcb_editor().view.shown[3] - pcb_editor().view.shown[1];
    pui_centre_drawing_window(3990, 2990);
    EXPECT_DOUBLE_EQ(pcb_editor().view.shown[2], 4000.0);
    EXPECT_DOUBLE_EQ(pcb_editor().view.shown[3], 3000.0);
    pui_centre_drawing_window(2000, 1500);
    EXPECT_DOUBLE_EQ(pcb_editor().view.shown[0], 2000.0 - w / 2);
    EXPECT_DOUBLE_EQ(pcb_editor().view.shown[1], 1500.0 - h / 2);
}

TEST_F(Dialogue, ZoomRectangleEitherWay) {
    open("pick 300 250\npick 100 100\npick 100 100\npick 300 250\npick 200 200\npick 200 200\n"
         "pick 150 150\npick 940 600\n");
    double x1, y1, x2, y2;
    pixel_board(100, 100, 0, 0, 4000, 3000, &x1, &y1);
    pixel_board(300, 250, 0, 0, 4000, 3000, &x2, &y2);
    pui_zoom_rectangle();
    const double a[4] = {pcb_editor().view.window[0], pcb_editor().view.window[1], pcb_editor().view.window[2],
                         pcb_editor().view.window[3]};
    EXPECT_NEAR(a[0], x1, 3.0);
    EXPECT_NEAR(a[1], y1, 3.0);
    EXPECT_NEAR(a[2], x2, 3.0);
    EXPECT_NEAR(a[3], y2, 3.0);
    // The reverse order gives the same window (in the zoomed window's own points).
    pui_set_whole_board_window();
    pui_zoom_rectangle();
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(pcb_editor().view.window[i], a[i]) << i;
    // A zero-size rectangle leaves the window.
    pui_zoom_rectangle();
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(pcb_editor().view.window[i], a[i]) << i;
    // A pick in the menu column ends the zoom; it is the event reader's next event.
    pui_zoom_rectangle();
    EXPECT_TRUE(pcb_editor().event_carried);
    int view = -1;
    double x, y;
    EXPECT_EQ(pui_read_event(&view, &x, &y), '1');
    EXPECT_EQ(view, PCB_VIEW_MENU);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(pcb_editor().view.window[i], a[i]) << i;
}

TEST_F(Dialogue, NavigationForms) {
    double ov[4], zoom[4], all[4];
    pui_navigation_boxes(ov, zoom, all);
    const int zx = ndc_x((zoom[0] + zoom[2]) / 2), zy = ndc_y((zoom[1] + zoom[3]) / 2);
    const int ax = ndc_x((all[0] + all[2]) / 2), ay = ndc_y((all[1] + all[3]) / 2);
    // ZOOM and two corners, a pick on the board; then ALL and a pick on the board.
    open("pick " + std::to_string(zx) + " " + std::to_string(zy) + "\npick 100 100\npick 300 250\npick 400 300\n" +
         "pick " + std::to_string(ax) + " " + std::to_string(ay) + "\npick 400 300\n");
    pui_fit_board_view();
    double x1, y1, x2, y2;
    pixel_board(100, 100, 0, 0, 4000, 3000, &x1, &y1);
    pixel_board(300, 250, 0, 0, 4000, 3000, &x2, &y2);
    int view = -1;
    double x, y;
    EXPECT_EQ(pui_read_event(&view, &x, &y), '1');
    EXPECT_EQ(view, PCB_VIEW_DRAWING);
    EXPECT_NEAR(pcb_editor().view.window[0], x1, 3.0);
    EXPECT_NEAR(pcb_editor().view.window[3], y2, 3.0);
    EXPECT_EQ(pui_read_event(&view, &x, &y), '1');
    EXPECT_DOUBLE_EQ(pcb_editor().view.window[0], 0.0);
    EXPECT_DOUBLE_EQ(pcb_editor().view.window[2], 4000.0);
}

TEST_F(Dialogue, PanByFrameInTheOverview) {
    double ov[4], zoom[4], all[4];
    pui_navigation_boxes(ov, zoom, all);
    // The overview shows the board 4000 x 3000 widened to its aspect, with 4 % margins; its
    // middle is the board's centre.
    const int ox = ndc_x((ov[0] + ov[2]) / 2), oy = ndc_y((ov[1] + ov[3]) / 2);
    open("pick " + std::to_string(ox) + " " + std::to_string(oy) + "\npick " + std::to_string(ox) + " " +
         std::to_string(oy) + "\npick 400 300\n");
    pui_fit_board_view();
    pui_set_drawing_window(PUI_WINDOW_KEEP, 0, 0, 1000, 750, nullptr);
    int view = -1;
    double x, y;
    EXPECT_EQ(pui_read_event(&view, &x, &y), '1');
    const double* s = pcb_editor().view.shown;
    EXPECT_NEAR((s[0] + s[2]) / 2, 2000.0, 30.0);
    EXPECT_NEAR((s[1] + s[3]) / 2, 1500.0, 30.0);
}

TEST_F(Dialogue, ReadCoordinates) {
    open("type 1.5, 2\ntype -0.25 3\ntype nan, 1\ntype inf 1\ntype 32.768, 0\ntype abc\ntype -32.768,0.5\n"
         "type 25.4, 50.8\nkey ENTER\n");
    double x = 0, y = 0;
    ASSERT_EQ(pcb_read_coordinates(&x, &y), 1);
    EXPECT_DOUBLE_EQ(x, 1500);
    EXPECT_DOUBLE_EQ(y, 2000);
    ASSERT_EQ(pcb_read_coordinates(&x, &y), 1);
    EXPECT_DOUBLE_EQ(x, -250);
    EXPECT_DOUBLE_EQ(y, 3000);
    // nan, inf, beyond 32767 mils and a non-number are refused with the syntax message.
    ASSERT_EQ(pcb_read_coordinates(&x, &y), 1);
    EXPECT_DOUBLE_EQ(x, -32768);
    EXPECT_DOUBLE_EQ(y, 500);
    EXPECT_TRUE(dialogue_has("Typing error. Syntax: <x-coord>, <y-coord>"));
    pcb_editor().defaults.unit = 1;
    ASSERT_EQ(pcb_read_coordinates(&x, &y), 1);
    EXPECT_NEAR(x, 1000, 1e-9);
    EXPECT_NEAR(y, 2000, 1e-9);
    EXPECT_EQ(pcb_read_coordinates(&x, &y), 0);
}

TEST_F(Dialogue, DesignName) {
    open("key y\nkey n\ntype  Board2.PCB \ntype   \n");
    char name[64] = "";
    pcb_editor().design_name = "demo";
    ASSERT_EQ(pui_ask_design_name(name, sizeof name), 1);
    EXPECT_STREQ(name, "demo");
    ASSERT_EQ(pui_ask_design_name(name, sizeof name), 1);
    EXPECT_STREQ(name, "board2");
    pcb_editor().design_name = "<unspec>";
    EXPECT_EQ(pui_ask_design_name(name, sizeof name), 0);
}

TEST_F(Dialogue, DesignNameIsNeverTheWordForNoDesign) {
    // A Q at "Design = demo" ends the question without a name; "<UNSPEC>" is refused.
    open("key Q\ntype <UNSPEC>.pcb\n");
    char name[64] = "kept";
    pcb_editor().design_name = "demo";
    EXPECT_EQ(pui_ask_design_name(name, sizeof name), 0);
    EXPECT_TRUE(pcb_editor().quit);
    EXPECT_FALSE(pcb_editor().abort);
    pcb_editor().quit = false;
    pcb_editor().design_name = "<unspec>";
    EXPECT_EQ(pui_ask_design_name(name, sizeof name), 0);
    EXPECT_STREQ(name, "");
    EXPECT_TRUE(dialogue_has("<unspec> is not a design name."));
}

TEST_F(Dialogue, PassPickToMainLoop) {
    open("");
    pui_pass_pick_to_main_loop();
    EXPECT_TRUE(menu_state().input_pending);
    EXPECT_EQ(gk_state().current_transformation->number, PCB_VIEW_MENU);
}

TEST_F(Dialogue, ReportWrittenWithHeading) {
    open("key y\n");
    run_item(1009, "\nReport file = ");
    BufferedFile* f = pui_open_report();
    ASSERT_NE(f, nullptr);
    pui_report_heading(f, "Space violation");
    pui_report_line(f, "No violations.\n");
    pui_close_report(f);
    EXPECT_EQ(testutil::read_file("temp.rpt"),
              "\r\npcblayout Space violation Report  08-Oct-91\r\n\r\n"
              " Title  <DEMONSTRATION BOARD> Sheet No. <SHEET-0001-A>  Rev. No. 3\r\n"
              " Created 08-Oct-91     Last Revised 08-Oct-91  Drawn by : KORVIN\r\n\r\n"
              "No violations.\r\n\r\n");
}

TEST_F(Dialogue, ReportToTheDialogueWindow) {
    // "Report file = temp.rpt" answered no, then an empty name: lines go to the window.
    open("key n\nkey ENTER\n");
    run_item(1009, "\nReport file = ");
    BufferedFile* f = pui_open_report();
    EXPECT_EQ(f, nullptr);
    pui_report_heading(f, "Space violation");
    pui_report_line(f, "\nNo violations.");
    EXPECT_TRUE(dialogue_has("No violations."));
    EXPECT_FALSE(testutil::file_exists("temp.rpt"));
}

TEST_F(Dialogue, PrintAndDisplayReport) {
    testutil::ScopedEnv port("CAE_PORT_LPT1", nullptr);
    open("key y\nkey y\nkey y\npick 400 300\n");
    testutil::write_file("temp.rpt", "line one\r\nline two\r\n");
    run_item(1017, "\nReport file = ");
    pui_print_report();
    EXPECT_EQ(testutil::read_file("lpt1.prn"), "line one\r\nline two\r\n");
    // Display: the report in the window, one event, then the board redrawn.
    run_item(1018, "\nReport file = ");
    pui_print_report();
    int x, y;
    board_pixel(1528, 1000, 0, 0, 4000, 3000, false, &x, &y);
    EXPECT_TRUE(colour_near(x, y, 2));
}

TEST_F(Dialogue, StatusPanelFields) {
    // From (176, 28), Line angle three times (772, 28), Grid (569, 28), each read off by a
    // pick on the board.
    open("pick 176 28\npick 400 300\npick 772 28\npick 400 300\npick 772 28\npick 400 300\n"
         "pick 772 28\npick 400 300\npick 569 28\npick 400 300\n");
    pui_build_status_panel();
    EXPECT_STREQ(pui_status_field_text(0), "C");
    EXPECT_STREQ(pui_status_field_text(1), "C");
    EXPECT_STREQ(pui_status_field_text(4), "ANY");
    int view = -1;
    double x, y;
    pui_read_event(&view, &x, &y);
    EXPECT_EQ(pcb_editor().view.side, PCB_SIDE_N);
    EXPECT_STREQ(pui_status_field_text(0), "N");
    for (const char* want : {"90", "45", "ANY"}) {
        pui_read_event(&view, &x, &y);
        EXPECT_STREQ(pui_status_field_text(4), want);
    }
    EXPECT_EQ(pcb_editor().line_angle, PCB_ANGLE_ANY);
    pui_read_event(&view, &x, &y);
    EXPECT_TRUE(pcb_editor().grid_display);
    EXPECT_STREQ(pui_status_field_text(3), "On");
}

TEST_F(Dialogue, WorkingLayerFromTheList) {
    // Work (306, 28); the list of ten layers over NDC 0.27..0.45 x 0.07..0.37 has rows of
    // 0.028 from 0.075 up, "Layer C side" at the top: "Layer NC side" (the eighth) is
    // centred at NDC y 0.075 + 2.5 x 0.028 = 0.145.
    open("pick 306 28\npick 368 148\npick 400 300\n");
    pui_build_status_panel();
    int view = -1;
    double x, y;
    pui_read_event(&view, &x, &y);
    EXPECT_EQ(pcb_editor().work_layer, LAYER_NC);
    EXPECT_STREQ(pui_status_field_text(1), "NC");
}

TEST_F(Dialogue, LayerForm) {
    double nc[4], c[4], ok[4];
    pui_layer_form_field_box(LAYER_NC, nc);
    pui_layer_form_field_box(LAYER_C, c);
    pui_layer_form_field_box(PCB_LAYER_COUNT, ok);
    auto at = [](const double* b) {
        return std::to_string(ndc_x((b[0] + b[2]) / 2)) + " " + std::to_string(ndc_y((b[1] + b[3]) / 2));
    };
    // VIEW (43, 28); NC toggled off; the key 2 on C steps its colour; OK.
    open("pick 43 28\npick " + at(nc) + "\nmove " + at(c) + "\nkey 2\npick " + at(ok) + "\npick 400 300\n");
    pui_build_status_panel();
    int view = -1;
    double x, y;
    EXPECT_EQ(pui_read_event(&view, &x, &y), '1');
    EXPECT_FALSE(pcb_editor().layer_active[LAYER_NC]);
    EXPECT_TRUE(pcb_editor().layer_active[LAYER_C]);
    EXPECT_EQ(pcb_editor().layer_colour[LAYER_C], 3);
    // The board was redrawn with the choices: the NC plane's hatch is gone, the via is green.
    int px, py;
    board_pixel(2500, 1500, 0, 0, 4000, 3000, false, &px, &py);
    EXPECT_FALSE(colour_near(px, py, 6));
    board_pixel(1528, 1000, 0, 0, 4000, 3000, false, &px, &py);
    EXPECT_TRUE(colour_near(px, py, 3));
}

TEST_F(Dialogue, ConnectionView) {
    open("type 5\ntype 2\n");
    pui_connection_view();
    EXPECT_EQ(pcb_editor().connection_view, PCB_SHOW_AUTO_ROUTED);
    EXPECT_TRUE(dialogue_has("0, 1 or 2, please."));
    // T1 is neither rats nest nor auto-routed: it is no longer drawn.
    int x, y;
    board_pixel(1250, 1007, 0, 0, 4000, 3000, false, &x, &y);
    EXPECT_FALSE(colour_near(x, y, 2));
}

TEST_F(Dialogue, DigitisePlacement) {
    double x1, y1;
    // Device (400, 300) is near board (1842, 1179) with the whole board shown: on the grid
    // of 100 that is (1800, 1200).
    open("pick 400 300\nmove 400 300\nkey 2\npick 400 300\npick 940 600\n");
    pixel_board(400, 300, 0, 0, 4000, 3000, &x1, &y1);
    ASSERT_NEAR(x1, 1842, 3);
    ASSERT_NEAR(y1, 1179, 3);
    double rx = 0, ry = 0;
    int32_t box[4] = {0, 0, 100, 50};
    int q = 0;
    ASSERT_EQ(pcb_digitise_placement(&rx, &ry, box, &q, 0, 1, 0, 0), 1);
    EXPECT_EQ(rx, 1800);
    EXPECT_EQ(ry, 1200);
    EXPECT_EQ(std::vector<int32_t>(box, box + 4), (std::vector<int32_t>{1800, 1200, 1900, 1250}));
    // Following: the key 2 turns a quarter, the pick accepts: (100, 50) turns to (-50, 100).
    int32_t box2[4] = {0, 0, 100, 50};
    rx = ry = 0;
    q = 0;
    ASSERT_EQ(pcb_digitise_placement(&rx, &ry, box2, &q, 0, 1, 1, 0), 1);
    EXPECT_EQ(q, 1);
    EXPECT_EQ(std::vector<int32_t>(box2, box2 + 4), (std::vector<int32_t>{1750, 1200, 1800, 1300}));
    // A pick in the menu column ends it with nothing changed.
    int32_t box3[4] = {0, 0, 100, 50};
    rx = ry = 7;
    EXPECT_EQ(pcb_digitise_placement(&rx, &ry, box3, &q, 0, 1, 0, 0), 0);
    EXPECT_EQ(rx, 7);
    EXPECT_EQ(box3[2], 100);
    EXPECT_EQ(menu_state().last_event.view, PCB_VIEW_MENU);
}

TEST_F(Dialogue, XyMonitor) {
    open("pick 400 300\npick 940 600\n");
    run_item(607, "\nGive me the new origin.");
    pui_xy_monitor();
    EXPECT_TRUE(dialogue_has("This command disabled because monitor is OFF."));
    run_item(605);
    pui_xy_monitor();
    EXPECT_TRUE(dialogue_has("Digital display of input cursor ON"));
    int mode = -1, t = 0, decimals = 0;
    float points[4], steps[2];
    gk_inquire_position_readout(&mode, &t, &decimals, points, steps);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(t, PCB_VIEW_READOUT);
    EXPECT_EQ(decimals, 3);
    run_item(607, "\nGive me the new origin.");
    pui_xy_monitor();
    double bx, by;
    pixel_board(400, 300, 0, 0, 4000, 3000, &bx, &by);
    EXPECT_NEAR(pcb_editor().monitor.origin[0], bx, 3);
    EXPECT_NEAR(pcb_editor().monitor.origin[1], by, 3);
    // The readout's reference point is the origin in inches.
    gk_inquire_position_readout(&mode, &t, &decimals, points, steps);
    EXPECT_NEAR(points[0], bx * 0.001, 0.005);
    // XY_display with a pick in the menu column: passed on to the command loop.
    run_item(608);
    pui_xy_monitor();
    EXPECT_TRUE(menu_state().input_pending);
    run_item(604);
    pui_xy_monitor();
    EXPECT_TRUE(dialogue_has("Digital display of input cursor OFF"));
    gk_inquire_position_readout(&mode, &t, &decimals, points, steps);
    EXPECT_EQ(mode, 0);
}

TEST_F(Dialogue, FromLetterFollowsTheColourOfItsSide) {
    double c[4], ok[4];
    pui_layer_form_field_box(LAYER_C, c);
    pui_layer_form_field_box(PCB_LAYER_COUNT, ok);
    auto at = [](const double* b) {
        return std::to_string(ndc_x((b[0] + b[2]) / 2)) + " " + std::to_string(ndc_y((b[1] + b[3]) / 2));
    };
    // VIEW (43, 28); the key 2 on "Layer C side" steps its colour from 2 to 3; OK; a pick on
    // the board. The "From" field (pixels 155..198 x 9..47) shows "C" in the new colour.
    open("pick 43 28\nmove " + at(c) + "\nkey 2\npick " + at(ok) + "\npick 400 300\n");
    pui_build_status_panel();
    ASSERT_GT(count_colour(155, 9, 198, 47, 2), 0);
    int view = -1;
    double x, y;
    EXPECT_EQ(pui_read_event(&view, &x, &y), '1');
    ASSERT_EQ(pcb_editor().layer_colour[LAYER_C], 3);
    EXPECT_GT(count_colour(155, 9, 198, 47, 3), 0);
    EXPECT_EQ(count_colour(155, 9, 198, 47, 2), 0);
}

TEST_F(Dialogue, DigitisePlacementOfAMirroredBoxTurnedAQuarter) {
    // A silk-screen box of the non-component side (mirror -1) placed in quadrant 1 at the
    // reference point (1000, 1000): in its own frame (0..100, 0..50), turned a quarter to
    // (-50..0, 0..100), mirrored in x to (0..50, 0..100). Digitised again at the same point
    // without a turn it comes back unchanged.
    int px, py;
    board_pixel(1000, 1000, 0, 0, 4000, 3000, false, &px, &py);
    open("pick " + std::to_string(px) + " " + std::to_string(py) + "\n");
    double rx = 1000, ry = 1000;
    int32_t box[4] = {1000, 1000, 1050, 1100};
    int q = 1;
    ASSERT_EQ(pcb_digitise_placement(&rx, &ry, box, &q, 1, -1, 0, 0), 1);
    EXPECT_EQ(rx, 1000);
    EXPECT_EQ(ry, 1000);
    EXPECT_EQ(q, 1);
    EXPECT_EQ(std::vector<int32_t>(box, box + 4), (std::vector<int32_t>{1000, 1000, 1050, 1100}));
}

TEST_F(Dialogue, DragElement) {
    // Device (400, 300) is board (1800, 1200) on the grid. P1 (R14) at (1000, 1000) with its
    // space-test box (933, 933)-(1167, 1367): the key 2 turns it a quarter, another key rings
    // the bell, the pick places it; V1 (R16) does not turn; a pick in the menus ends a drag.
    open("move 400 300\nkey 2\nkey x\npick 400 300\nmove 400 300\nkey 2\npick 400 300\npick 940 600\n");
    ws_read_record(store_, 14);
    double x = 1000, y = 1000;
    int32_t box[4] = {933, 933, 1167, 1367};
    int q = 0;
    ASSERT_EQ(pgeo_drag_element(&x, &y, box, &q, 1), 1);
    EXPECT_EQ(x, 1800);
    EXPECT_EQ(y, 1200);
    EXPECT_EQ(q, 1);
    // (-67, -67)-(167, 367) about the origin, turned: (-367, -67)-(67, 167).
    EXPECT_EQ(std::vector<int32_t>(box, box + 4), (std::vector<int32_t>{1433, 1133, 1867, 1367}));
    EXPECT_EQ(ws_peek(store_, 14, 12), 1000);   // storing is the caller's
    ws_read_record(store_, 16);
    double vx = 1500, vy = 1000;
    int32_t via[4] = {1472, 972, 1528, 1028};
    int vq = 0;
    ASSERT_EQ(pgeo_drag_element(&vx, &vy, via, &vq, 1), 1);
    EXPECT_EQ(vq, 0);
    EXPECT_EQ(std::vector<int32_t>(via, via + 4), (std::vector<int32_t>{1772, 1172, 1828, 1228}));
    ws_read_record(store_, 14);
    double cx = 1000, cy = 1000;
    int32_t kept[4] = {933, 933, 1167, 1367};
    int cq = 0;
    EXPECT_EQ(pgeo_drag_element(&cx, &cy, kept, &cq, 1), 0);
    EXPECT_EQ(cx, 1000);
    EXPECT_EQ(kept[2], 1167);
    EXPECT_EQ(menu_state().last_event.view, PCB_VIEW_MENU);
}

TEST_F(Dialogue, ReportThatCannotBeWrittenIsReportedAtTheClose) {
    open("");
    // A device that takes no byte: the report's last write fails, and the close says so.
    BufferedFile* f = bf_open("/dev/full", BF_WRITE, REPORT_BUFFER);
    ASSERT_NE(f, nullptr);
    pui_report_line(f, "One line.\n");
    EXPECT_EQ(pui_close_report(f), 0);
    // Without a report file there is nothing to fail.
    EXPECT_EQ(pui_close_report(nullptr), 1);
}
