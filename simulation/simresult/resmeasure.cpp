// Measurements of transitions picked in the timing diagram.
#include "simulation/simresult/resmeasure.h"

#include <cmath>
#include <cstdlib>

#include "base/text.h"
#include "graphics/gk.h"
#include "simulation/common/probability.h"
#include "simulation/simresult/resdiagram.h"
#include "simulation/simresult/resdialog.h"
#include "simulation/simresult/resload.h"
#include "simulation/simresult/respick.h"
#include "simulation/simresult/resredraw.h"
#include "simulation/simresult/resscreen.h"
#include "simulation/simresult/restrace.h"

namespace {

// A zero or negative variance gives a deviation of 0 instead of the square root of a negative
// number.
double deviation_of(float variance) { return variance > 0.0f ? std::sqrt(static_cast<double>(variance)) : 0.0; }

// Picks two transitions; false when the command ended.
bool pick_two(ResPicked* a, ResPicked* b, bool* first) {
    // *first is true only for the command's first pick. Ending the command at the second pick also
    // returns false, so the caller's loop stops.
    if (!res_pick_transition(a, *first)) return false;
    *first = false;
    return res_pick_transition(b, false);
}

void show_text(void*, const char* text) { res_show(text); }

}  // namespace

std::string resmeasure_show_time_text(double mean, double variance, double quantile) {
    // For example, mean 12.5, variance 4 and quantile 3 give sigma 2 and the text "Mean time:
    // 12.50    +/- : 6.00   (St.dev: 2.00)".
    double sigma = variance > 0.0 ? std::sqrt(variance) : 0.0;
    return text_format("Mean time: %-1.2f    +/- : ", mean) +
           text_format("%-1.2f   (St.dev: %-1.2f)\n", quantile * sigma, sigma);
}

std::string resmeasure_difference_text(double difference, double deviation) {
    return text_format("Time diff: %-1.2f,   St.dev: %-1.2f\n", difference, deviation);
}

double resmeasure_deviation(int record_a, int record_b) {
    ResultAnalysis& a = res_analysis();
    ResRecordReader reader = res_file_reader(a.file);
    RingNode* first = res_cause_chain(reader, record_a);
    RingNode* second = res_cause_chain(reader, record_b);
    double sigma = res_difference_deviation(first, second);
    // Both cause chains are freed only after the deviation has been computed from them.
    res_free_cause_chain(first);
    res_free_cause_chain(second);
    return sigma;
}

void resmeasure_curve(double xm, double sigma, double scale, double base, int pitch, float out[50]) {
    // k = 0..24 gives z = -3, -2.75, ... 3. At z = 0 the point is a full pitch above base; at z =
    // ±3, exp(-4.5) ≈ 0.011 keeps it almost on the base.
    for (int k = 0; k < 25; ++k) {
        double z = -3.0 + 0.25 * k;
        out[2 * k] = static_cast<float>(xm + z * sigma * scale);
        out[2 * k + 1] = static_cast<float>(base + pitch * std::exp(-z * z / 2.0));
    }
}

void res_show_time() {
    const ResultRun& run = res_analysis().run;
    ResPicked p;
    // Repeats until res_pick_transition fails. first is true only on the first pass.
    for (bool first = true; res_pick_transition(&p, first); first = false) {
        res_show(resmeasure_show_time_text(p.wave->time, p.wave->variance, run.quantile).c_str());
        res_update(false);
    }
}

void res_measure_time() {
    ResPicked a, b;
    for (bool first = true; pick_two(&a, &b, &first);) {
        double sigma = resmeasure_deviation(a.wave->record, b.wave->record);
        // The difference is the second pick minus the first, so its sign follows the pick order.
        // Time margin uses the absolute value instead.
        res_show(resmeasure_difference_text(b.wave->time - a.wave->time, sigma).c_str());
        res_update(false);
    }
}

void res_time_margin() {
    const ResultRun& run = res_analysis().run;
    ResPicked a, b;
    for (bool first = true; pick_two(&a, &b, &first);) {
        double sigma = resmeasure_deviation(a.wave->record, b.wave->record);
        std::string margin = res_ask("Time margin = ");
        // An empty margin ends the whole command.
        if (margin.empty()) {
            res_show("No action......select new command.\n");
            return;
        }
        double d = 0;
        if (text_parse_real(margin.c_str(), {.form = TEXT_FORM_PLAIN, .finite = false}, &d) != TEXT_NUMBER_OK) {
            res_show("\nIllegal time interval.\n");
            // An unreadable margin skips to the next pair of picks. first is already false, so the
            // next pick is not treated as the command's first.
            continue;
        }
        // The probability text is passed back through show_text, which prints it with res_show.
        res_show_probability(margin.c_str(), d, std::fabs(b.wave->time - a.wave->time), sigma,
                             ResRunQuality{run.quality, run.quantile}, show_text, nullptr);
        res_update(false);
    }
}

void res_trace_event() {
    ResPicked p;
    for (bool first = true; res_pick_transition(&p, first); first = false) {
        res_event_trace(p.wave->record);
        res_update(false);
    }
}

void res_show_distribution() {
    ResultAnalysis& a = res_analysis();
    const ResDisplay& d = res_display();
    ResPicked p;
    for (bool first = true; res_pick_transition(&p, first); first = false) {
        QueueRecord q;
        // A record that is not a queue record rings the bell and waits for the next pick.
        if (res_file_read(a.file, p.wave->record, &q) == RES_NOT_RECORD) {
            gk_bell(1);
            continue;
        }
        double sigma = deviation_of(q.variance);
        // Scale is x units per ns of the shown range. For example, a shown range of 100..300 gives
        // RES_X_WIDTH / 200.
        double scale = RES_X_WIDTH / (d.shown[1] - d.shown[0]);
        // The mean is taken from the run's start, like the shown range it is placed in.
        double mean = q.time - a.run.start_time;
        double xm = resgeom_x(mean, d.shown[0], d.shown[1]);
        ResLayout l = resdiagram_layout(d);
        double base = resgeom_row_base(l, p.row);
        float curve[50];
        resmeasure_curve(xm, sigma, scale, base, l.pitch, curve);
        gk_select_transformation(RES_VIEW);
        gk_set_line_colour(RES_FOREGROUND);
        gk_set_linetype(1);
        // 25 points use the 50 floats filled by resmeasure_curve.
        gk_polyline(25, curve);
        // The ticks mark mean - 3 sigma and mean + 3 sigma, the z range the curve covers. Integer
        // division makes them, for example, 7 units tall for a pitch of 30.
        int quarter = l.pitch / 4;
        for (int side = -1; side <= 1; side += 2) {
            double x = resgeom_x(mean + side * 3.0 * sigma, d.shown[0], d.shown[1]);
            resdiagram_line(x, base, x, base + quarter);
        }
        res_update(false);
    }
}
