// The stimuli data: look-ups, snap, the maximum time a stimuli needs, and the pieces its
// waveforms are drawn from.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "simulation/stimedit/draw.h"
#include "simulation/stimedit/stimuli.h"

namespace {

struct Owned {
    Stimuli* s;
    explicit Owned(Stimuli* stimuli) : s(stimuli) {}
    ~Owned() { se_stimuli_free(s); }
};

StimuliSignal* add_signal(Stimuli* s, const char* name, double row, std::vector<std::pair<int, double>> transitions) {
    StimuliSignal* g = se_signal_new(name, 1.0, transitions.empty() ? 0 : transitions[0].first);
    g->row = static_cast<float>(row);
    for (size_t i = 1; i < transitions.size(); ++i) se_transition_append(g, transitions[i].first, transitions[i].second, 1.0);
    ring_insert_before(g, s->signals);
    return g;
}

TEST(Stimuli, ANewStimuliAndSignal) {
    Owned o(se_stimuli_new("<1>", 2.5, 3));
    const StimuliHeader& h = o.s->header;
    EXPECT_EQ(h.time_start, 0.0f);
    EXPECT_EQ(h.time_end, 1000.0f);
    EXPECT_EQ(h.row_first, 0.0f);
    EXPECT_EQ(h.row_last, 25.0f);
    EXPECT_EQ(h.max_time, 1000.0f);
    EXPECT_EQ(h.grid_pitch, 0.0f);
    EXPECT_EQ(h.default_deviation, 2.5f);
    EXPECT_EQ(h.default_value, 3);
    EXPECT_TRUE(o.s->modified);
    EXPECT_FALSE(o.s->named);
    StimuliSignal* g = se_signal_new("A", 2.5, 3);
    ASSERT_EQ(se_transition_count(g), 1);
    EXPECT_EQ(se_first_transition(g)->value, 3);
    EXPECT_EQ(se_first_transition(g)->mean, 0.0f);
    EXPECT_EQ(se_first_transition(g)->deviation, 2.5f);
    se_signal_free(g);
    EXPECT_EQ(g, nullptr);
}

TEST(Stimuli, ThirtySignalsOnRowsTwoToSixtyGiveNOf61) {
    Owned o(se_stimuli_new("s", 1, 0));
    EXPECT_EQ(se_scroll_range(o.s), 25.0) << "never less than 25";
    for (int i = 1; i <= 30; ++i) add_signal(o.s, ("S" + std::to_string(i)).c_str(), 2.0 * i, {{0, 0}});
    EXPECT_EQ(se_scroll_range(o.s), 61.0);
}

TEST(Stimuli, SignalAtAPoint) {
    Owned o(se_stimuli_new("s", 1, 0));
    StimuliSignal* a = add_signal(o.s, "A", 2, {{0, 0}});
    StimuliSignal* b = add_signal(o.s, "B", 4, {{0, 0}});
    b->hidden = 1;
    // N = 25: A's band is y 23 to 24, B's 21 to 22.
    EXPECT_EQ(se_find_signal_at(o.s, 23.5, true), a);
    EXPECT_EQ(se_find_signal_at(o.s, 23.0, true), a);
    EXPECT_EQ(se_find_signal_at(o.s, 24.0, false), a);
    EXPECT_EQ(se_find_signal_at(o.s, 22.5, true), nullptr) << "between the bands";
    EXPECT_EQ(se_find_signal_at(o.s, 21.5, true), nullptr) << "hidden signals are passed over in the waveforms";
    EXPECT_EQ(se_find_signal_at(o.s, 21.5, false), b) << "but picked in the names";
    EXPECT_EQ(se_find_signal(o.s, "B"), b);
    EXPECT_EQ(se_find_signal(o.s, "C"), nullptr);
}

TEST(Stimuli, TransitionNearestToATime) {
    Owned o(se_stimuli_new("s", 1, 0));
    StimuliSignal* g = add_signal(o.s, "A", 2, {{0, 0}, {1, 100}, {0, 200}});
    StimuliTransition* t0 = se_first_transition(g);
    StimuliTransition* t1 = se_next_transition(t0);
    StimuliTransition* t2 = se_next_transition(t1);
    struct Case {
        double time;
        StimuliTransition* expected;
    } cases[] = {{-5, t0}, {0, t0}, {49.9, t0}, {50, t0}, {50.1, t1}, {100, t1}, {150, t1}, {150.5, t2}, {500, t2}};
    for (const Case& c : cases) EXPECT_EQ(se_find_transition_near(g, c.time), c.expected) << c.time;
    StimuliSignal* empty = add_signal(o.s, "E", 4, {{0, 0}});
    ring_clear(empty->transitions, RING_DISPOSE);
    EXPECT_EQ(se_find_transition_near(empty, 10), nullptr);
}

TEST(Stimuli, Snap) {
    struct Case {
        double time;
        bool snap;
        double origin, pitch, expected;
    } cases[] = {
        {23.7, true, 0, 10, 20},
        {25, true, 0, 10, 20},           // a tie goes to the lower point
        {26, true, 0, 10, 30},
        {23.7, false, 0, 10, 23.7},
        {23.7, true, 0, 0, 23.7},        // no pitch, no snap
        {-3, true, 5, 10, 0},            // before the origin: floor, not a cut toward 0
        {-7, true, 5, 10, 0},            // clamped at 0
        {1, true, 5, 10, 5},             // between -5 and 5, nearer to 5
        {50, true, 100, 30, 40},         // before the origin the lower point is 40, not 70
        {12, true, 5, 10, 15},
        {8.9, true, 5, 10, 5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(se_snap_time(c.time, c.snap, c.origin, c.pitch), c.expected)
            << c.time << " origin " << c.origin;
}

TEST(Stimuli, MaximumTimeNeeded) {
    Owned o(se_stimuli_new("s", 1, 0));
    add_signal(o.s, "A", 2, {{0, 0}, {1, 995}});
    add_signal(o.s, "B", 4, {{0, 0}, {1, 1200}});
    EXPECT_DOUBLE_EQ(se_max_time_needed(o.s, 2000), 2000);
    EXPECT_DOUBLE_EQ(se_max_time_needed(o.s, 500), 1210) << "B's last transition + 10";
    EXPECT_DOUBLE_EQ(se_max_time_needed(o.s, -1), 1210) << "-1: from the present maximum";
    o.s->header.time_end = 1500;
    EXPECT_DOUBLE_EQ(se_max_time_needed(o.s, 500), 1500) << "never less than the window's end";
}

TEST(Stimuli, ValueTexts) {
    EXPECT_STREQ(se_value_text(0), "0");
    EXPECT_STREQ(se_value_text(1), "1");
    EXPECT_STREQ(se_value_text(2), "X");
    EXPECT_STREQ(se_value_text(3), "Z");
    EXPECT_STREQ(se_value_text(7), "N");
}

// ---- Waveform pieces ---------------------------------------------------------------------------

std::string shape(const std::vector<SeWavePiece>& pieces) {
    std::string s;
    for (const SeWavePiece& p : pieces) s += p.kind == SeWavePiece::LINE ? 'L' : p.kind == SeWavePiece::X_SPAN ? 'X' : 'Z';
    return s;
}

TEST(Waveform, LevelsSpansAndEdges) {
    Owned o(se_stimuli_new("s", 1, 0));
    // 0, X from 100 to 200, 1, Z from 300 on.
    StimuliSignal* g = add_signal(o.s, "A", 2, {{0, 0}, {2, 100}, {1, 200}, {3, 300}});
    std::vector<SeWavePiece> p = se_waveform_pieces(g, 0, 1000, 10);
    ASSERT_EQ(shape(p), "LXLZ");
    EXPECT_EQ(p[0].points, (std::vector<double>{0, 10, 100, 10}));
    EXPECT_EQ(p[1].from, 100);
    EXPECT_EQ(p[1].to, 200);
    // Out of X the line starts at the new level; into Z it ends in the middle of the band.
    EXPECT_EQ(p[2].points, (std::vector<double>{200, 11, 300, 11, 300, 10.5}));
    EXPECT_EQ(p[3].from, 300);
    EXPECT_EQ(p[3].to, 1000);
}

TEST(Waveform, ZeroToZAtFifty) {
    Owned o(se_stimuli_new("s", 1, 0));
    StimuliSignal* g = add_signal(o.s, "A", 2, {{0, 0}, {3, 50}, {1, 80}});
    std::vector<SeWavePiece> p = se_waveform_pieces(g, 0, 100, 0);
    ASSERT_EQ(shape(p), "LZL");
    // A vertical line from the base to the middle at 50, the dashed middle line after it,
    // and out of Z from the middle up to 1.
    EXPECT_EQ(p[0].points, (std::vector<double>{0, 0, 50, 0, 50, 0.5}));
    EXPECT_EQ(p[1].from, 50);
    EXPECT_EQ(p[1].to, 80);
    EXPECT_EQ(p[2].points, (std::vector<double>{80, 0.5, 80, 1, 100, 1}));
}

TEST(Waveform, TheWindowStartsInsideAValue) {
    Owned o(se_stimuli_new("s", 1, 0));
    StimuliSignal* g = add_signal(o.s, "A", 2, {{0, 0}, {1, 100}, {0, 200}, {1, 900}});
    // From 150 to 400: the 1 of 100 stands at the start; 900 lies beyond the end.
    std::vector<SeWavePiece> p = se_waveform_pieces(g, 150, 400, 0);
    ASSERT_EQ(shape(p), "L");
    EXPECT_EQ(p[0].points, (std::vector<double>{150, 1, 200, 1, 200, 0, 400, 0}));
    // An X in force at the start is a span from the start.
    StimuliSignal* x = add_signal(o.s, "B", 4, {{2, 0}, {0, 500}});
    p = se_waveform_pieces(x, 150, 400, 0);
    ASSERT_EQ(shape(p), "X");
    EXPECT_EQ(p[0].from, 150);
    EXPECT_EQ(p[0].to, 400);
}

TEST(Waveform, LongWaveformsAreChainsOfPolylines) {
    Owned o(se_stimuli_new("s", 1, 0));
    StimuliSignal* g = add_signal(o.s, "A", 2, {{0, 0}});
    for (int i = 1; i <= 800; ++i) se_transition_append(g, i % 2, i * 10.0, 1.0);
    std::vector<SeWavePiece> p = se_waveform_pieces(g, 0, 10000, 0);
    // 1 + 2 x 800 + 1 = 1602 points: 499, then 499 starting again with the last point, ...
    ASSERT_EQ(shape(p), "LLLL");
    size_t total = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        EXPECT_LE(p[i].points.size() / 2, 499u);
        if (i > 0) {
            // Joined end to end.
            EXPECT_EQ(p[i].points[0], p[i - 1].points[p[i - 1].points.size() - 2]);
            EXPECT_EQ(p[i].points[1], p[i - 1].points.back());
        }
        total += p[i].points.size() / 2;
    }
    EXPECT_EQ(p[0].points.size(), 998u);
    EXPECT_EQ(total, 1602u + 3u) << "each joint repeats one point";
}

}  // namespace
