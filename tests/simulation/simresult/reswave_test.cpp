// The timing diagram's data on the demo's hand-built results: the transitions loaded for a
// window in both forms (which records feed a testpoint, the run's start subtracted, the
// value before any record), the measurement texts, and the index that later loadings
// start from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ressupport.h"
#include "simulation/simresult/resload.h"
#include "simulation/simresult/resmeasure.h"
#include "simulation/simresult/resselect.h"
#include "simulation/simresult/reswave.h"

namespace {

using restest::Dialogue;
using restest::Scratch;

// A loaded demo result with an empty display of its span.
struct Loaded {
    Scratch s;
    Dialogue d;
    ResDisplay& display = res_display();
    bool ok = false;
    explicit Loaded(bool binary = false, double start_time = 0.0) {
        if (binary) s.remove("demo.sir");
        if (start_time != 0.0) {
            // Record 4 holds the start time in its second field of 16 columns.
            std::string sir = s.read("demo.sir");
            std::string r4 = restest::text_record(sir, 4);
            char field[17];
            std::snprintf(field, sizeof field, "%16.3f", start_time);
            s.write("demo.sir", restest::with_record(sir, 4, r4.replace(16, 16, field)));
        }
        ok = res_load_result("demo") == RES_LOADED;
        EXPECT_TRUE(ok) << d.said;
        resdisplay_reset(display, ok ? res_analysis().run.span : 1.0);
        resindex_reset(res_index());
    }
    ~Loaded() {
        resdisplay_free(display);
        res_unload();
    }
    void add(const std::string& answer) {
        ResNames names = resnames_of(answer);
        std::string name;
        char end = 0;
        ASSERT_TRUE(resnames_next(names, &name, &end));
        ASSERT_EQ(resselect_define(display, res_analysis().net, name, nullptr, &names, RES_TP_REPORT), 1)
            << answer << d.said;
    }
    void load(double start, double stop) {
        const double w[2] = {start, stop};
        ASSERT_TRUE(reswave_load(res_analysis().file, res_analysis().run, display, w, res_index()));
    }
    ResTestpoint* tp(const std::string& name) { return resdisplay_find(display, name); }
};

struct Wave {
    double time;
    int old_value, new_value, record;
    std::string text;
    bool operator==(const Wave&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Wave& w) {
    return o << "{" << w.time << " " << w.old_value << "->" << w.new_value << " r" << w.record << " '" << w.text
             << "'}";
}

std::vector<Wave> waves(const ResTestpoint* t) {
    std::vector<Wave> out;
    for (auto* w = ring_first_as<ResWave>(t->waves); w; w = ring_first_as<ResWave>(w))
        out.push_back({w->time, w->old_value, w->new_value, w->record, w->text});
    return out;
}

// The text result ran with a connection delay: a signal shows its own records only, so the
// stimuli's records 6 and 13 do not draw A's edges a second time. Before its first record a
// signal is N. The bus AB (bit 1 B, bit 0 A) changes its text at each bit's record; the two
// records at 0.5 ns both count, since their texts differ.
TEST(ResWave, TheTextResultOverItsWholeSpan) {
    Loaded t;
    ASSERT_TRUE(t.ok);
    t.add("A");
    t.add("Y");
    t.add("AB(2), B, A");
    t.load(0, 1000);
    EXPECT_EQ(t.tp("A")->start_value, RES_N);
    EXPECT_EQ(waves(t.tp("A")), (std::vector<Wave>{{0.5, RES_N, RES_LOW, 8, ""}, {100.5, RES_LOW, RES_HIGH, 15, ""}}));
    EXPECT_EQ(waves(t.tp("Y")), (std::vector<Wave>{{19.5, RES_N, RES_LOW, 20, ""}, {170.8, RES_LOW, RES_HIGH, 21, ""}}));
    EXPECT_EQ(t.tp("AB")->start_text, "N");
    std::vector<Wave> bus = waves(t.tp("AB"));
    ASSERT_EQ(bus.size(), 4u);
    EXPECT_EQ(bus[0].text, "N");
    EXPECT_EQ(bus[1].text, "0");
    EXPECT_EQ(bus[2].text, "1");
    EXPECT_EQ(bus[3].text, "3");
    EXPECT_EQ(bus[3].time, 150.5);
    EXPECT_EQ(bus[3].record, 16);
    EXPECT_EQ(t.display.loaded[0], 0);
    EXPECT_EQ(t.display.loaded[1], 1000);
    EXPECT_TRUE(t.display.loaded_valid);
    // Values inside the window.
    EXPECT_EQ(reswave_value_before(*t.tp("A"), 0.5), RES_N);
    EXPECT_EQ(reswave_value_before(*t.tp("A"), 100.0), RES_LOW);
    EXPECT_EQ(reswave_value_before(*t.tp("A"), 500.0), RES_HIGH);
    EXPECT_EQ(reswave_text_before(*t.tp("AB"), 120.0), "1");
}

// Y's own record 20 (0 at 19.5 ns) is written after N1's record 18 (0 at 161 ns): the bus of
// Y and N1 shows at each time the bits that hold then. Worked from the records: 11.0 N1 = 1,
// Y still N: "N"; 19.5 Y = 0, N1 = 1: "1"; 161.0 N1 = 0: "0"; 170.8 Y = 1: "2". A window
// ending at 160 ns reads record 18 past its stop and still shows "1" from 19.5 ns on.
TEST(ResWave, ALateRecordGivesTheBusTheBitsOfItsTime) {
    Loaded t;
    ASSERT_TRUE(t.ok);
    t.add("YN(2), Y, N1");
    auto texts = [&t] {
        std::vector<std::pair<double, std::string>> out;
        for (const Wave& w : waves(t.tp("YN"))) out.push_back({w.time, w.text});
        return out;
    };
    t.load(0, 1000);
    EXPECT_EQ(t.tp("YN")->start_text, "N");
    EXPECT_EQ(texts(), (std::vector<std::pair<double, std::string>>{{11.0, "N"}, {19.5, "1"}, {161.0, "0"}, {170.8, "2"}}));
    t.load(0, 160);
    EXPECT_EQ(texts(), (std::vector<std::pair<double, std::string>>{{11.0, "N"}, {19.5, "1"}}));
}

// Records before the window's start only set the values there; reading ends at the first
// record after its stop.
TEST(ResWave, AWindowInsideTheSpan) {
    Loaded t;
    ASSERT_TRUE(t.ok);
    t.add("A");
    t.add("AB(2), B, A");
    t.load(50, 120);
    EXPECT_EQ(t.tp("A")->start_value, RES_LOW);
    EXPECT_EQ(waves(t.tp("A")), (std::vector<Wave>{{100.5, RES_LOW, RES_HIGH, 15, ""}}));
    EXPECT_EQ(t.tp("AB")->start_text, "0");
    EXPECT_EQ(waves(t.tp("AB")), (std::vector<Wave>{{100.5, RES_LOW, RES_HIGH, 15, "1"}}));
}

// The binary result ran without connection delay: the single-driver nets A and N1 write no
// records of their own and are fed by their drivers' (the stimuli output 1, U1's output).
TEST(ResWave, TheBinaryResultFeedsSingleDriverNetsFromTheirDrivers) {
    Loaded t(true);
    ASSERT_TRUE(t.ok);
    t.add("A");
    t.add("N1");
    t.add("U1.Y");
    t.load(0, 500);
    EXPECT_EQ(waves(t.tp("A")), (std::vector<Wave>{{5.0, RES_N, RES_HIGH, 2, ""}}));
    EXPECT_EQ(waves(t.tp("N1")), (std::vector<Wave>{{15.0, RES_N, RES_X, 3, ""}}));
    // The component output watches the same records.
    EXPECT_EQ(waves(t.tp("U1.Y")), waves(t.tp("N1")));
}

// With a start time of 10 ns every record time is 10 ns earlier on the display: A's record
// at 0.5 lies before the window and sets its start value; its rise shows at 90.5.
TEST(ResWave, TheRunsStartTimeIsSubtracted) {
    Loaded t(false, 10.0);
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(res_analysis().run.span, 990.0);
    t.add("A");
    t.load(0, 990);
    EXPECT_EQ(t.tp("A")->start_value, RES_LOW);
    EXPECT_EQ(waves(t.tp("A")), (std::vector<Wave>{{90.5, RES_LOW, RES_HIGH, 15, ""}}));
    const ResWave* w = ring_first_as<ResWave>(t.tp("A")->waves);
    EXPECT_EQ(resmeasure_show_time_text(w->time, w->variance, 2.0), "Mean time: 90.50    +/- : 0.50   (St.dev: 0.25)\n");
}

// Two records at the same time with the same new value make one transition.
TEST(ResWave, EqualRecordsAtOneTimeMakeOneEdge) {
    Scratch s;
    std::string sir = s.read("demo.sir");
    // Record 15 (A rises at 100.5) written twice: record 16 becomes its copy.
    s.write("demo.sir", restest::with_record(sir, 16, restest::text_record(sir, 15)));
    Dialogue d;
    ASSERT_EQ(res_load_result("demo"), RES_LOADED) << d.said;
    ResDisplay& display = res_display();
    resdisplay_reset(display, 1000);
    resindex_reset(res_index());
    ASSERT_EQ(resselect_define(display, res_analysis().net, "A", nullptr, nullptr, RES_TP_REPORT), 1);
    const double w[2] = {0, 1000};
    ASSERT_TRUE(reswave_load(res_analysis().file, res_analysis().run, display, w, res_index()));
    EXPECT_EQ(waves(resdisplay_find(display, "A")).size(), 2u);
    resdisplay_free(display);
    res_unload();
}

TEST(ResMeasure, Texts) {
    // Variance 4.0 and the quantile 2.33: 4.66 and 2.00.
    EXPECT_EQ(resmeasure_show_time_text(15.0, 4.0, 2.33), "Mean time: 15.00    +/- : 4.66   (St.dev: 2.00)\n");
    EXPECT_EQ(resmeasure_show_time_text(0.0, 0.0, 2.33), "Mean time: 0.00    +/- : 0.00   (St.dev: 0.00)\n");
    EXPECT_EQ(resmeasure_difference_text(50.0, 0.353553), "Time diff: 50.00,   St.dev: 0.35\n");
    EXPECT_EQ(resmeasure_difference_text(-50.0, 0.353553), "Time diff: -50.00,   St.dev: 0.35\n");
}

// A's rise (record 15) and B's (record 16) have no delay in common: the deviation of their
// difference is the root of 0.0625 + 0.0625, whichever comes first. U1's fall (record 17)
// follows B's rise through record 16, whose deviation 0.25 the two share.
TEST(ResMeasure, TheDeviationOfADifferenceFollowsTheCauseChains) {
    Loaded t;
    ASSERT_TRUE(t.ok);
    EXPECT_NEAR(resmeasure_deviation(15, 16), 0.3535534, 1e-6);
    EXPECT_NEAR(resmeasure_deviation(16, 15), 0.3535534, 1e-6);
    // Chains: 17 = {17 (var 1.0625, dev 1.0), 16 (dev 0.25)}, 16 = {16 (var 0.0625)}: the
    // shared last record of one source gives its variance: 1.0625 + 0.0625 - 2 x 0.0625.
    EXPECT_NEAR(resmeasure_deviation(16, 17), 1.0, 1e-6);
}

TEST(ResMeasure, TheCurveOfADistribution) {
    float xy[50];
    resmeasure_curve(1000, 2, 10, 500, 80, xy);
    // z = -3: x 1000 - 60, y 500 + 80 e^-4.5; z = 0 (the 13th point): the top of the row.
    EXPECT_FLOAT_EQ(xy[0], 940);
    EXPECT_NEAR(xy[1], 500 + 80 * 0.011109, 1e-3);
    EXPECT_FLOAT_EQ(xy[24], 1000);
    EXPECT_FLOAT_EQ(xy[25], 580);
    EXPECT_FLOAT_EQ(xy[48], 1060);
}

// Loadings of later windows start at the index point before them; the index keeps no more
// than its points, however many records are read.
TEST(ResWave, TheIndexLetsLaterLoadingsStartNearTheWindow) {
    ResIndex x;
    EXPECT_EQ(x.distance, RES_INDEX_FIRST_DISTANCE);
    Loaded t;
    ASSERT_TRUE(t.ok);
    t.add("A");
    t.load(0, 1000);
    // The demo holds 16 transition records: fewer than one distance, so no point is kept and
    // a second loading reads them again.
    EXPECT_TRUE(res_index().record.empty());
    int64_t before = res_index().records_read;
    t.load(0, 1000);
    EXPECT_EQ(res_index().records_read - before, 16);
}

}  // namespace
