// Picks of the timing-diagram commands.
#include "simulation/simresult/respick.h"

#include <vector>

#include "graphics/editor/event.h"
#include "graphics/editor/menu.h"
#include "graphics/gk.h"
#include "platform/raster/raster.h"
#include "simulation/simresult/resdiagram.h"
#include "simulation/simresult/reshelp.h"
#include "simulation/simresult/resredraw.h"
#include "simulation/simresult/resscreen.h"
#include "simulation/simresult/restpfile.h"

namespace {

// The key code that the locator returns for ESC.
constexpr int kEscape = 27;

}  // namespace

ResPick res_read_pick(double* x, double* y, bool first) {
    for (;;) {
        // A typed answer of the command met the close: the command ends without a new wait.
        if (ras_close_requested()) return RES_PICK_ENDS;
        int t = -1;
        int key = gk_request_locator(&t, x, y);
        // The window was closed: the command ends and the command loop takes the close.
        if (key == 0) return RES_PICK_ENDS;
        // ESC reloads the design's testpoints and redraws only when this is the command's first
        // pick; otherwise the loop simply waits for another pick.
        if (key == kEscape) {
            if (first) {
                res_load_design_testpoints();
                res_update(true);
            }
            continue;
        }
        if (key == '?') {
            res_show_topic_help();
            continue;
        }
        // Keys that are not picks are passed over.
        if (!editor_is_pick(key)) continue;
        // A pick in another view sounds the bell and the loop waits again.
        if (t != RES_VIEW) {
            gk_bell(1);
            continue;
        }
        // A pick below the strip's top edge belongs to the command strip. It is handed back to the
        // menu so that the command loop dispatches it, and the current command ends.
        if (*y < RES_STRIP_TOP) {
            menu_pass_event(t, key, *x, *y);
            return RES_PICK_ENDS;
        }
        return RES_PICKED;
    }
}

ResTestpoint* respick_row(const ResDisplay& d, double y, int* row) {
    ResLayout l = resdiagram_layout(d);
    // Rows are numbered from 1, and the ring is walked k - 1 steps from its first testpoint. For
    // example, row 3 is the third testpoint.
    int k = resgeom_row_at(l, resdisplay_testpoint_count(d), y);
    if (row) *row = k;
    if (k == 0) return nullptr;
    auto* t = ring_first_as<ResTestpoint>(d.testpoints);
    for (int i = 1; t && i < k; ++i) t = ring_first_as<ResTestpoint>(t);
    return t;
}

ResWave* respick_wave(const ResDisplay& d, const ResTestpoint& t, double x) {
    // Times and waves are kept in parallel, so the index that resgeom_pick_transition returns
    // selects the wave directly.
    std::vector<double> times;
    std::vector<ResWave*> waves;
    for (auto* w = ring_first_as<ResWave>(t.waves); w; w = ring_first_as<ResWave>(w)) {
        times.push_back(w->time);
        waves.push_back(w);
    }
    double at = resgeom_time_at(x, RES_OVERVIEW_TOP, d.shown, 1.0);
    int k = resgeom_pick_transition(times, d.shown[0], d.shown[1], at);
    return k < 0 ? nullptr : waves[static_cast<size_t>(k)];
}

bool res_pick_transition(ResPicked* out, bool first) {
    const ResDisplay& d = res_display();
    for (;;) {
        double x = 0, y = 0;
        if (res_read_pick(&x, &y, first) == RES_PICK_ENDS) return false;
        // Only the first pick of a call counts as first, so ESC can reload the testpoints only on
        // that pick.
        first = false;
        int row = 0;
        ResTestpoint* t = respick_row(d, y, &row);
        if (!t) {
            gk_bell(1);
            continue;
        }
        ResWave* w = respick_wave(d, *t, x);
        if (!w) continue;
        // The mark is drawn at the x of the wave's time, not at the x of the pick.
        resdiagram_mark_transition(resdiagram_layout(d), row, resgeom_x(w->time, d.shown[0], d.shown[1]));
        *out = ResPicked{t, row, w};
        return true;
    }
}
