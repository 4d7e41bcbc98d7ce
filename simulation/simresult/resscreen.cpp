// The screen of the result analysis: transformations, the command strip and redrawing.
#include "simulation/simresult/resscreen.h"

#include "graphics/fonts.h"
#include "graphics/gk.h"
#include "graphics/tw.h"
#include "simulation/simresult/resdiagram.h"
#include "simulation/simresult/resdialog.h"
#include "simulation/simresult/resdisplay.h"
#include "simulation/simresult/resload.h"
#include "simulation/simresult/resmenu.h"
#include "simulation/simresult/reswave.h"

namespace {

// The command strip's segment (below the program's first free number).
constexpr int kStripSegment = 300;
// The dialogue window's lower left corner (NDC): just above the command strip.
constexpr double kDialogueX = 0.004;
constexpr double kDialogueY = 0.046;

void draw_strip() {
    if (gk_segment_exists(kStripSegment)) return;
    gk_select_transformation(RES_VIEW);
    gk_create_segment(kStripSegment);
    if (resscreen_colour()) {
        gk_set_fill_colour(RES_BACKGROUND);
        gk_fill_box(0, 0, 300, RES_STRIP_TOP);
    } else {
        const float line[4] = {0, static_cast<float>(RES_STRIP_TOP), static_cast<float>(RES_SCREEN_WIDTH),
                               static_cast<float>(RES_STRIP_TOP)};
        gk_set_line_colour(RES_FOREGROUND);
        gk_set_linetype(1);
        gk_polyline(2, line);
    }
    resscreen_text_style(1.33, RES_FOREGROUND);
    gk_text(5, 30, "COMMAND:");
    gk_close_segment();
    gk_set_visibility(kStripSegment, 1);
}

void place_dialogue(int lines) {
    tw_set_position(kDialogueX, kDialogueY);
    tw_set_visible_lines(lines);
    tw_show(1);
}

}  // namespace

void resscreen_open() {
    static const float window[4] = {0, 0, static_cast<float>(RES_SCREEN_WIDTH), static_cast<float>(RES_SCREEN_HEIGHT)};
    static const float viewport[4] = {0, 0, 1, 0.75f};
    gk_set_window(RES_VIEW, window);
    gk_set_viewport(RES_VIEW, viewport);
    static const float unit[4] = {0, 0, 1, 1};
    static const float square[4] = {0.25f, 0.0f, 1.0f, 0.75f};
    gk_set_window(RES_HELP_VIEW, unit);
    gk_set_viewport(RES_HELP_VIEW, square);
    gk_set_input_priority(RES_VIEW, -1, 1);
    gk_select_transformation(RES_VIEW);
    gk_select_font(1);
    gk_set_text_precision(1);
}

bool resscreen_colour() {
    uint8_t colour = 0;
    gk_inquire_capabilities(&colour, nullptr, nullptr);
    return colour != 0;
}

bool resscreen_xor() {
    uint8_t xor_bit = 0;
    gk_inquire_capabilities(nullptr, &xor_bit, nullptr);
    return xor_bit != 0;
}

void resscreen_text_style(double factor, int colour) {
    gk_select_transformation(RES_VIEW);
    gk_set_text_precision(1);
    gk_set_text_size(RES_CHAR_HEIGHT * factor, 1.0, 0.0, 0);
    gk_set_text_colour(colour);
}

void resscreen_dialogue_loading() {
    tw_set_line_count(2 * RES_DIALOGUE_LOADING);
    place_dialogue(RES_DIALOGUE_LOADING);
}

void resscreen_dialogue_normal() {
    tw_show(0);
    place_dialogue(res_display().dialogue_lines);
}

void res_redraw() {
    const ResultAnalysis& a = res_analysis();
    ResDisplay& d = res_display();
    // The highlight is drawn in exclusive-or mode: it goes while its picture is still there
    // and comes back over everything else. The rows' names are drawn anew with the rows.
    resmenu_show_highlight(false);
    resdiagram_forget_names(d);
    gk_clear_workstation(1);
    if (WorkstationDescription* ws = gk_state().current) gk_redraw_segments(ws->name);
    draw_strip();
    if (a.loaded) resdiagram_draw(d, a.run.span, a.design, true);
    resmenu_draw();
    if (resdisplay_testpoint_count(d) == 0) res_show("\nSelect signals for the timing diagram!\n\n");
    tw_show(1);
    tw_redraw(1);
}

void res_update(bool draw) {
    ResultAnalysis& a = res_analysis();
    ResDisplay& d = res_display();
    if (a.loaded) {
        double span = a.run.span;
        resgeom_normalise(d.shown, span);
        resgeom_normalise(d.window, span);
        // The shown window lies inside the time window, whose transitions are loaded.
        if (d.shown[0] < d.window[0] || d.shown[1] > d.window[1]) {
            d.window[0] = d.shown[0];
            d.window[1] = d.shown[1];
        }
        bool inside = d.window[0] >= d.loaded[0] && d.window[1] <= d.loaded[1];
        if (resdisplay_testpoint_count(d) > 0 && (!d.loaded_valid || !inside)) {
            if (!reswave_load(a.file, a.run, d, d.window, res_index()))
                res_show("\nNot enough memory for all transitions of the window\n");
        }
    }
    if (draw) res_redraw();
}
