// Redraw, Zoom, Pan and Diagram bottom.
#include "simulation/simresult/resview.h"

#include "graphics/gk.h"
#include "graphics/tw.h"
#include "simulation/simresult/resdiagram.h"
#include "simulation/simresult/resdialog.h"
#include "simulation/simresult/resload.h"
#include "simulation/simresult/respick.h"
#include "simulation/simresult/resredraw.h"
#include "simulation/simresult/resscreen.h"

namespace {

// Where the typed window is asked for: a first pick in the band between the overview and the
// diagram.
constexpr double kTypedBandBottom = 450.0;

// Sets both the time window and the shown window, so the overview and the diagram show the same
// range.
void set_both(const double w[2]) {
    ResDisplay& d = res_display();
    d.window[0] = d.shown[0] = w[0];
    d.window[1] = d.shown[1] = w[1];
}

}  // namespace

void res_redraw_screen() { res_update(true); }

// Keeps asking after a bad answer. Only an empty answer gives up.
bool res_zoom_typed() {
    double span = res_analysis().run.span;
    for (;;) {
        std::string answer = res_ask("Time window (Start time, Stop time) = ");
        if (answer.empty()) {
            res_show("No action......select new command.\n");
            return false;
        }
        double start = 0, stop = 0;
        if (!resgeom_parse_window(answer, &start, &stop)) {
            res_show("\nIllegal start or stop time\n");
            continue;
        }
        double w[2];
        // The window is built from the typed times and the run's span. Only a zero window is
        // refused here.
        if (resgeom_typed_window(start, stop, span, w) == RES_WINDOW_ZERO) {
            res_show("\nNot a zero window, please\n");
            continue;
        }
        set_both(w);
        return true;
    }
}

// Each pass handles one pick; the first flag goes to res_read_pick only on the first pass. A pick
// that ends the command returns at once, even between the two picks of a window.
void res_zoom() {
    ResDisplay& d = res_display();
    double span = res_analysis().run.span;
    for (bool first = true;; first = false) {
        double x = 0, y = 0;
        if (res_read_pick(&x, &y, first) == RES_PICK_ENDS) return;
        ResLayout l = resdiagram_layout(d);
        // A pick from 450 up to just below the diagram's bottom asks for the window as text. An
        // empty answer there ends the whole zoom command.
        if (y >= kTypedBandBottom && y < l.bottom) {
            if (!res_zoom_typed()) return;
        } else {
            // The first pick's height decides the kind of zoom. A window picked in the overview
            // becomes both windows; one picked in the diagram changes only the shown window.
            bool overview = y < RES_OVERVIEW_TOP;
            double t = resgeom_time_at(x, y, d.shown, span);
            // The first pick's time is marked on the overview before the second pick is read.
            resdiagram_mark_overview(resgeom_overview_x(t, span));
            double x2 = 0, y2 = 0;
            if (res_read_pick(&x2, &y2, false) == RES_PICK_ENDS) return;
            double w[2];
            // When no window comes from the two picks, nothing changes, but the screen is still
            // redrawn.
            if (resgeom_picked_window(x, x2, overview, d.shown, span, w)) {
                if (overview) {
                    set_both(w);
                } else {
                    d.shown[0] = w[0];
                    d.shown[1] = w[1];
                }
            }
        }
        res_update(true);
    }
}

void res_pan() {
    ResDisplay& d = res_display();
    double span = res_analysis().run.span;
    for (bool first = true;; first = false) {
        double x = 0, y = 0;
        if (res_read_pick(&x, &y, first) == RES_PICK_ENDS) return;
        // Pan only takes picks in the overview. Any other pick rings the bell and waits for the
        // next pick.
        if (y > RES_OVERVIEW_TOP) {
            gk_bell(1);
            continue;
        }
        resdiagram_mark_overview(resgeom_clamp_x(x));
        double w[2];
        // The new window is placed from the picked time and keeps the shown window's width, then
        // becomes both windows.
        resgeom_pan(resgeom_time_at(x, 0.0, d.shown, span), d.shown[1] - d.shown[0], span, w);
        set_both(w);
        res_update(true);
    }
}

void res_diagram_bottom() {
    ResDisplay& d = res_display();
    for (bool first = true;; first = false) {
        double x = 0, y = 0;
        if (res_read_pick(&x, &y, first) == RES_PICK_ENDS) return;
        // The bottom comes from the pick's height. layout_set records that the bottom was set by
        // hand.
        d.bottom = resgeom_bottom(y);
        d.layout_set = 1;
        gk_select_transformation(RES_VIEW);
        gk_set_line_colour(RES_FOREGROUND);
        gk_set_linetype(1);
        // Draws an arrow pointing down to the new bottom: a shaft from 100 above it, and a head 20
        // to each side at 40 above.
        resdiagram_line(x, d.bottom + 100, x, d.bottom);
        const float head[6] = {static_cast<float>(x - 20), static_cast<float>(d.bottom + 40), static_cast<float>(x),
                               static_cast<float>(d.bottom), static_cast<float>(x + 20),
                               static_cast<float>(d.bottom + 40)};
        gk_polyline(3, head);
        // The dialogue area's line count follows from the new bottom and the text window's line
        // spacing, so it is worked out again before the dialogue is reset.
        d.dialogue_lines = resgeom_dialogue_lines(d.bottom, tw_window().line_spacing);
        resscreen_dialogue_normal();
        res_update(true);
    }
}
