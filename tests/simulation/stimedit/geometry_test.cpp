// Window arithmetic, typed windows, zooms, the splitter, ticks, labels and the grid.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "simulation/stimedit/geometry.h"

namespace {

TEST(Geometry, TypedWindowAnswers) {
    // The window before each answer is 200 to 800 ns of a maximum time of 1000 ns.
    struct Case {
        const char* answer;
        bool ask_start;
        SeAnswer result;
        double lo, hi;
    } cases[] = {
        {"500, 100", true, SE_ANSWER_SET, 100, 500},
        {"100.2 100.5", true, SE_ANSWER_SET, 100.2, 101.2},
        {"-30,400", false, SE_ANSWER_SET, 0, 400},
        {"300 5000", true, SE_ANSWER_SET, 300, 1000},
        {"999.5 2000", true, SE_ANSWER_SET, 999, 1000},     // both at the end: still 1 ns wide
        {"250", true, SE_ANSWER_SET, 250, 800},
        {"900", true, SE_ANSWER_SET, 800, 900},              // a start after the stop: exchanged
        {"100", false, SE_ANSWER_SET, 100, 200},             // a stop before the start: exchanged
        {"5000", false, SE_ANSWER_SET, 200, 1000},
        {"800", true, SE_ANSWER_SET, 800, 801},              // start = stop: kept 1 ns apart
        {"-5", true, SE_ANSWER_NEGATIVE, 200, 800},
        {"abc", false, SE_ANSWER_NOT_NUMBER, 200, 800},
        {"inf", false, SE_ANSWER_NOT_NUMBER, 200, 800},
        {"nan 5", true, SE_ANSWER_NOT_NUMBER, 200, 800},
        {"", true, SE_ANSWER_EMPTY, 200, 800},
        {"   ", true, SE_ANSWER_EMPTY, 200, 800},
    };
    for (const Case& c : cases) {
        SeSpan w{200, 800};
        EXPECT_EQ(se_window_answer(c.answer, c.ask_start, 1000, &w), c.result) << c.answer;
        EXPECT_NEAR(w.lo, c.lo, 1e-4) << c.answer;
        EXPECT_NEAR(w.hi, c.hi, 1e-4) << c.answer;
    }
}

TEST(Geometry, MaxTimeAnswers) {
    double v = 7;
    EXPECT_EQ(se_max_time_answer("2500", &v), SE_ANSWER_SET);
    EXPECT_EQ(v, 2500);
    EXPECT_EQ(se_max_time_answer("0", &v), SE_ANSWER_NEGATIVE);
    EXPECT_EQ(se_max_time_answer("-3", &v), SE_ANSWER_NEGATIVE);
    EXPECT_EQ(se_max_time_answer("x", &v), SE_ANSWER_NOT_NUMBER);
    EXPECT_EQ(se_max_time_answer("infinity", &v), SE_ANSWER_NOT_NUMBER);
    // The maximum time is kept and saved in single precision: a number beyond its range
    // would be saved as infinite, and such a description is refused when loaded.
    EXPECT_EQ(se_max_time_answer("1e39", &v), SE_ANSWER_NOT_NUMBER);
    EXPECT_EQ(se_max_time_answer("3e38", &v), SE_ANSWER_SET);
    EXPECT_EQ(v, 3e38);
    EXPECT_EQ(se_max_time_answer("", &v), SE_ANSWER_EMPTY);
    EXPECT_EQ(v, 3e38);
}

TEST(Geometry, EveryWindowChangeKeepsOneNanosecond) {
    struct Case {
        const char* what;
        SeSpan got;
        double lo, hi;
    } cases[] = {
        {"overview zoom between 100 and 100.4", se_zoom_times(100, 100.4, 0, 1000), 99.7, 100.7},
        {"two equal picks", se_zoom_times(300, 300, 0, 1000), 299.5, 300.5},
        {"two equal picks at 0", se_zoom_times(0, 0, 0, 1000), 0, 1},
        {"a scale zoom kept in the present window", se_zoom_times(499.9, 500, 100, 500), 499, 500},
        {"picks beyond the limits", se_zoom_times(-50, 2000, 0, 1000), 0, 1000},
        {"picks in either order", se_zoom_times(700, 300, 0, 1000), 300, 700},
        {"fitting a window of no width", se_fit_time_window(40, 40, 1000), 40, 41},
        {"fitting at the end", se_fit_time_window(1000, 1000, 1000), 999, 1000},
        {"fitting a maximum under 1 ns", se_fit_time_window(0, 0, 0.5), 0, 0.5},
        {"centring near the end", se_centre_span(990, 100, 0, 1000), 900, 1000},
        {"centring before 0", se_centre_span(10, 100, 0, 1000), 0, 100},
        {"a span moved back inside", se_place_span({-20, 80}, 0, 1000), 0, 100},
        {"a span wider than the range", se_place_span({-20, 2000}, 0, 1000), 0, 1000},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.got.lo, c.lo, 1e-9) << c.what;
        EXPECT_NEAR(c.got.hi, c.hi, 1e-9) << c.what;
    }
}

TEST(Geometry, RowZooms) {
    struct Case {
        const char* what;
        SeSpan got;
        double lo, hi;
    } cases[] = {
        // Waveform area, N = 61, present window 36 to 61.
        {"a tall band as picked", se_zoom_rows_waveform(50, 10, 61, 61), 10, 50},
        {"a short band extended upwards", se_zoom_rows_waveform(20, 22, 61, 61), 20, 45},
        {"passing the top: down from it", se_zoom_rows_waveform(50, 52, 61, 61), 36, 61},
        {"the present top, not N, holds", se_zoom_rows_waveform(30, 31, 40, 61), 15, 40},
        // Scroll strip, values counted from the top.
        {"strip band 10 to 45 of 61", se_zoom_rows_scroll(45, 10, 61), 16, 51},
        {"strip band extended downwards", se_zoom_rows_scroll(5, 8, 61), 31, 56},
        {"strip band held at the end", se_zoom_rows_scroll(50, 52, 61), 0, 25},
        {"strip of 25 rows", se_zoom_rows_scroll(3, 4, 25), 0, 25},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.got.lo, c.lo, 1e-9) << c.what;
        EXPECT_NEAR(c.got.hi, c.hi, 1e-9) << c.what;
    }
}

TEST(Geometry, Splitter) {
    EXPECT_NEAR(se_move_split(0.1125, 0.05), 0.1625, 1e-12);
    EXPECT_NEAR(se_move_split(0.1125, -0.2), 0.01, 1e-12) << "the names keep 0.01";
    // The waveforms keep 0.1: the marks strip ends at 0.825 - 0.1 at the most.
    EXPECT_NEAR(se_move_split(0.1125, 0.9), 0.825 - 0.1 - 0.01875, 1e-12);
}

TEST(Geometry, AxesAreWidenedInProportion) {
    SeSpan w = se_widen(0, 1000, 0.13125, 0.825, 0.1125, 0.84375);
    EXPECT_NEAR(w.lo, -27.027027, 1e-5);
    EXPECT_NEAR(w.hi, 1027.027027, 1e-5);
}

std::vector<double> range(double first, double step, int count) {
    std::vector<double> v;
    for (int i = 0; i < count; ++i) v.push_back(first + i * step);
    return v;
}

TEST(Geometry, Ticks) {
    EXPECT_EQ(se_overview_ticks(1000), range(100, 100, 9));
    EXPECT_EQ(se_overview_ticks(250), range(10, 10, 24));
    EXPECT_EQ(se_scale_ticks(0, 50), range(1, 1, 49));
    EXPECT_EQ(se_scale_ticks(10, 990), range(20, 10, 97));
    EXPECT_EQ(se_scale_ticks(0, 1), std::vector<double>{}) << "a 1 ns window: step 1, none inside";
    // Far from 0 a float loop would stall: the ticks are still counted out.
    std::vector<double> far = se_scale_ticks(1e9, 1e9 + 50);
    ASSERT_EQ(far.size(), 49u);
    EXPECT_EQ(far.front(), 1e9 + 1);
    EXPECT_EQ(far.back(), 1e9 + 49);
    EXPECT_EQ(se_overview_ticks(3e8).size(), 29u);
    EXPECT_TRUE(se_overview_ticks(0).empty());
}

TEST(Geometry, TimeLabels) {
    EXPECT_EQ(se_time_label(1000), "1000");
    EXPECT_EQ(se_time_label(12.5), "12.5");
    EXPECT_EQ(se_time_label(0), "0");
    EXPECT_EQ(se_time_label(0.001), "0.001");
    EXPECT_EQ(se_time_label(100.2), "100.2");
}

TEST(Geometry, GridLines) {
    EXPECT_EQ(se_grid_lines(0, 100, 0, 1000, 700), range(0, 100, 11));
    // Lines before the origin too, only those inside the window.
    EXPECT_EQ(se_grid_lines(25, 50, 10, 200, 700), range(25, 50, 4));
    EXPECT_EQ(se_grid_lines(500, 100, 120, 380, 700), range(200, 100, 2));
    EXPECT_TRUE(se_grid_lines(0, 0, 0, 1000, 700).empty());
    EXPECT_TRUE(se_grid_lines(0, -5, 0, 1000, 700).empty());
    // A pitch under one pixel gives no grid rather than a loop over a million lines.
    EXPECT_TRUE(se_grid_lines(0, 0.001, 0, 1000, 700).empty());
    EXPECT_EQ(se_grid_lines(0, 1, 0, 700, 700).size(), 701u);
}

}  // namespace
