// Fault coverage: its computation, its screen and the list of invisible connections.
#include "simulation/simresult/rescover.h"

#include "base/text.h"
#include "graphics/gk.h"
#include "graphics/tw.h"
#include "simulation/simresult/resdiagram.h"
#include "simulation/simresult/resdialog.h"
#include "simulation/simresult/resload.h"
#include "simulation/simresult/resredraw.h"
#include "simulation/simresult/resscreen.h"
#include "simulation/simresult/resstrip.h"

namespace {

// Records whose cause and connection are kept for the walks (causes are mostly recent).
constexpr int32_t kRecent = 65536;
// Number of lines of invisible connection names that are shown before the listing pauses at
// <--MORE-->.
constexpr int kListLines = 29;

// Tests previous_level against level for the clean transitions that rescover.h describes. Any
// other change makes nothing visible by itself, although it can still be the cause in a walk.
bool clean(const QueueRecord& q) {
    uint8_t from = q.previous_level, to = q.level;
    return (from == 0 && (to == 1 || to == 3)) || ((from == 1 || from == 3) && to == 0);
}

// The signal element of a record: a signal's own record, or the signal on the output pin of
// a component or of the stimuli; 0 when there is none.
int32_t connection_of(const ResultNetwork& net, const QueueRecord& q) {
    if (resnet_signal(net, q.element)) return q.element;
    return resnet_pin_signal(net, q.element, q.output_pin);
}

// One slot of the window of recent records. Record n goes to slot n % kRecent, so a slot is valid
// for a record r only while its `record` equals r.
struct Recent {
    int32_t record = 0;
    int32_t cause = 0;
    int32_t signal = 0;
};

}  // namespace

bool rescover_counted(const ResSignal& s) { return s.name != "VCC" && s.name != "GND"; }

double rescover_percent(int32_t visible, int32_t total) {
    // Example: 3 of 4 counted connections visible gives 75.0. With no counted connection the share
    // is full, 100.
    return total > 0 ? visible * 100.0 / total : 100.0;
}

ResCoverage rescover_compute(ResultFile& f, const ResultRun& run, const ResultNetwork& net) {
    ResCoverage c;
    for (int32_t k = 1; k <= net.signals; ++k)
        if (rescover_counted(*net.signal[static_cast<size_t>(k)])) ++c.total;
    // Indexed by signal number 1 .. net.signals, with slot 0 unused. make_visible gets that index
    // by subtracting net.components from the element number, the reverse of how the invisible list
    // numbers elements below.
    std::vector<bool> visible(static_cast<size_t>(net.signals) + 1, false);
    const int32_t first = run.first_transition;
    int64_t count = static_cast<int64_t>(run.last_record) - first + 1;
    // One mark per record from the first transition record to the last. An empty or reversed range
    // gives no marks.
    std::vector<bool> walked(count > 0 ? static_cast<size_t>(count) : 0, false);
    std::vector<Recent> recent(kRecent);

    auto make_visible = [&](int32_t signal) {
        const ResSignal* s = resnet_signal(net, signal);
        if (!s) return;
        size_t k = static_cast<size_t>(signal - net.components);
        // A connection is counted once, however many transitions reach it.
        if (visible[k]) return;
        visible[k] = true;
        if (rescover_counted(*s)) ++c.visible;
    };
    // The cause and connection of an earlier record.
    auto look_up = [&](int32_t r, int32_t* cause, int32_t* signal) {
        // Example: record 70000 is kept in slot 4464 and replaces record 4464 there. A later
        // look-up of 4464 therefore misses and reads the file again.
        const Recent& e = recent[static_cast<size_t>(r % kRecent)];
        if (e.record == r) {
            *cause = e.cause;
            *signal = e.signal;
            return;
        }
        QueueRecord q;
        // A record that does not decode gives cause 0 and no connection.
        if (res_file_read(f, r, &q) == RES_NOT_RECORD) {
            *cause = 0;
            *signal = 0;
            return;
        }
        *cause = q.cause;
        *signal = connection_of(net, q);
    };

    ResultScan scan;
    res_scan_start(scan, f, first, run.last_record);
    int32_t n = 0;
    QueueRecord q;
    ResDecode how;
    while (res_scan_next(scan, &n, &q, &how)) {
        // The slot is filled for every record, clean or not, because any record may be the cause
        // of a later transition.
        Recent& slot = recent[static_cast<size_t>(n % kRecent)];
        if (how == RES_NOT_RECORD) {
            slot = Recent{n, 0, 0};
            continue;
        }
        int32_t signal = connection_of(net, q);
        slot = Recent{n, q.cause, signal};
        // Only clean transitions start a walk; the other records are kept only as possible causes.
        if (!clean(q)) continue;
        int32_t before = c.visible;
        int32_t r = n, cause = q.cause;
        for (;;) {
            size_t at = static_cast<size_t>(r - first);
            // A record already walked has had its whole chain of causes made visible, so the walk
            // stops there. Chains that join are read only up to the join.
            if (walked[at]) break;
            walked[at] = true;
            make_visible(signal);
            // Only strictly earlier transition records: a damaged file's loops end here.
            if (cause < first || cause >= r) break;
            // Example: first is 5, record 10 was caused by 7, and 7 by 3. The walk marks 10 and
            // then 7, and stops because 3 lies before the first transition record.
            r = cause;
            look_up(r, &cause, &signal);
        }
        // A curve point is added only when this walk raised the count, at the clean transition's
        // time measured from the run's start.
        if (c.visible > before) c.curve.push_back({q.time - run.start_time, rescover_percent(c.visible, c.total)});
    }
    // Every counted signal that no walk reached is listed by its element number, net.components +
    // k.
    for (int32_t k = 1; k <= net.signals; ++k) {
        if (!visible[static_cast<size_t>(k)] && rescover_counted(*net.signal[static_cast<size_t>(k)]))
            c.invisible.push_back(net.components + k);
    }
    return c;
}

namespace {

constexpr double kGraphBottom = 600.0;
constexpr double kGraphTop = 3019.0;
constexpr double kPercentStep = 232.0;
// 23.2 units per percent, so 100 % lies at 600 + 2320 = 2920, just below kGraphTop. kPercentStep
// is the height of ten percent.
constexpr double kPerPercent = 23.2;

void draw_screen(const ResCoverage& c, double span, const std::string& design) {
    resdiagram_draw_overview(span);
    resdiagram_text_style(1.5);
    gk_text(1487, 2965, ("Fault coverage for: " + design).c_str());
    // The time axis.
    resdiagram_line(RES_X_LEFT, kGraphBottom, 4094, kGraphBottom);
    resdiagram_arrow(4094, kGraphBottom, 16, RES_RIGHT);
    resdiagram_axis(resgeom_axis(RES_X_LEFT, RES_X_RIGHT, kGraphBottom, 0.0, span, false, true));
    // The percent axis.
    resdiagram_line(RES_X_LEFT, kGraphBottom, RES_X_LEFT, kGraphTop);
    resdiagram_arrow(RES_X_LEFT, kGraphTop, 16, RES_UP);
    resdiagram_text_style(1.5);
    gk_text(274, 2904, "%");
    for (int k = 0; k <= 10; ++k) {
        double y = kGraphBottom + kPercentStep * k;
        resdiagram_line(RES_X_LEFT, y, 308, y);
        std::string label = text_format("%d", 10 * k);
        // Tick labels end at x 300. "100" at factor 1.5 is 3 * 24 * 1.5 = 108 wide, so it starts
        // at 192.
        gk_text(300 - label.size() * RES_CHAR_ADVANCE * 1.5, y - 30, label.c_str());
    }
    // The curve, then the final share back to the percent axis.
    std::vector<float> xy = {static_cast<float>(RES_X_LEFT), static_cast<float>(kGraphBottom)};
    for (const ResCoveragePoint& p : c.curve) {
        xy.push_back(static_cast<float>(resgeom_overview_x(p.time, span)));
        xy.push_back(static_cast<float>(kGraphBottom + kPerPercent * p.percent));
    }
    // Very long curves go out in pieces that share their end points.
    for (size_t at = 0; at + 2 < xy.size(); at += 2 * 8000) {
        // Each piece starts 8000 points after the previous one and holds up to 8001, so its first
        // point is the previous piece's last. The loop runs only while at least two points remain.
        size_t points = (xy.size() - at) / 2;
        if (points > 8001) points = 8001;
        gk_polyline(static_cast<int>(points), xy.data() + at);
    }
    double final_percent = rescover_percent(c.visible, c.total);
    double y = kGraphBottom + kPerPercent * final_percent;
    gk_set_linetype(3);
    // The level line runs from the curve's last point back to the percent axis. With an empty
    // curve that point is the origin.
    resdiagram_line(xy[xy.size() - 2], y, RES_X_LEFT, y);
    gk_set_linetype(1);
    // The final share is cut to whole percent, so 99.7 shows as 99.
    gk_text(109, y, text_format("%d", static_cast<int>(final_percent)).c_str());
}

bool yes(const std::string& answer, char letter) {
    // Compares the first character case-insensitively. An empty answer never matches.
    return !answer.empty() && text_upper_char(answer[0]) == letter;
}

void list_invisible(const ResCoverage& c, const ResultNetwork& net) {
    res_show(text_format("%-40s\n", "Invisible connections:").c_str());
    int lines = 0;
    // Two names per line, each padded to 20 characters.
    for (size_t k = 0; k < c.invisible.size(); k += 2) {
        std::string line;
        for (size_t j = k; j < k + 2 && j < c.invisible.size(); ++j)
            line = text_format("%s%-20s", line.c_str(), resnet_signal(net, c.invisible[j])->name.c_str());
        res_show((line + "\n").c_str());
        // The list pauses only when more names remain, so a list that ends on a full page goes
        // straight to <--END-->. An answer starting with N ends the list without that prompt.
        if (++lines == kListLines && k + 2 < c.invisible.size()) {
            lines = 0;
            if (yes(res_ask("<--MORE-->"), 'N')) return;
        }
    }
    res_ask("<--END-->  Type carriage return to continue.");
}

}  // namespace

void res_fault_coverage() {
    ResultAnalysis& a = res_analysis();
    if (!a.loaded) return;
    ResCoverage c = rescover_compute(a.file, a.run, a.net);
    // The highlight is hidden and the name segments are deleted before the workstation is cleared,
    // and the remaining segments are redrawn, so the strip and the coverage screen are drawn on an
    // emptied display.
    resstrip_show_highlight(false);
    resdiagram_forget_names(res_display());
    gk_clear_workstation(1);
    if (WorkstationDescription* ws = gk_state().current) gk_redraw_segments(ws->name);
    resstrip_draw();
    draw_screen(c, a.run.span, a.design);
    tw_show(1);
    tw_redraw(1);
    // The list is offered only when some counted connection stayed invisible.
    if (c.visible < c.total) {
        if (yes(res_ask("Do you want a list of the invisible connections?"), 'Y')) {
            tw_set_visible_lines(RES_DIALOGUE_LOADING);
            tw_redraw(1);
            list_invisible(c, a.net);
        }
    } else {
        res_ask("All signals visible. Type carriage return to continue.");
    }
    resscreen_dialogue_normal();
    res_update(true);
}
