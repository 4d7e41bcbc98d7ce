// Drawing the result analysis's screen again: the command strip, the diagram and the menu.
#include "simulation/simresult/resredraw.h"

#include "graphics/gk.h"
#include "graphics/tw.h"
#include "simulation/simresult/resdiagram.h"
#include "simulation/simresult/resdialog.h"
#include "simulation/simresult/resdisplay.h"
#include "simulation/simresult/resload.h"
#include "simulation/simresult/resscreen.h"
#include "simulation/simresult/resstrip.h"
#include "simulation/simresult/reswave.h"

namespace {

// The command strip's segment (below the program's first free number).
constexpr int kStripSegment = 300;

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

}  // namespace

void res_redraw() {
    const ResultAnalysis& a = res_analysis();
    ResDisplay& d = res_display();
    // The highlight is drawn in exclusive-or mode: it goes while its picture is still there
    // and comes back over everything else. The rows' names are drawn anew with the rows.
    resstrip_show_highlight(false);
    resdiagram_forget_names(d);
    gk_clear_workstation(1);
    if (WorkstationDescription* ws = gk_state().current) gk_redraw_segments(ws->name);
    draw_strip();
    if (a.loaded) resdiagram_draw(d, a.run.span, a.design, true);
    resstrip_draw();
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
