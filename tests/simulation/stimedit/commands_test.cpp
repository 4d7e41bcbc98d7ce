// The commands of the stimuli editor run against input scripts on a headless display in
// the test: picks reach the right signals and transitions, prompts and messages are shown,
// and a pick in the menu area ends each command. Expected data worked out by hand.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor_screen.h"
#include "pixels.h"
#include "ring_text.h"
#include "simulation/stimedit/generate.h"
#include "testutil/png_read.h"

namespace {

using namespace sepx;
using setest::EditorScreen;

const std::string kEnd = menu(kExit);

// Menu items of the table.
enum Item : int {
    SELECT = 11, COPY, DELETE_STIMULI, RENAME_STIMULI,
    ADD = 17, DELETE_SIGNAL, MOVE_SIGNAL, RENAME_SIGNAL, PACK, HIDE, DISPLAY, DEVIATION,
    TOGGLE = 25, HIGH, LOW, TRISTATE, UNDEFINED, DELETE_1, DELETE_ALL, DELETE_GROUP, CLOCK, COUNTER, SHIFT,
    IDENTIFY, MODIFY, MOVE, MOVE_GROUP, SHOVE, SHOVE_GROUP, COPY_GROUP, DISTRIBUTION,
    MEASURE = 44, SHOW_TIME, TIME_ON, TIME_OFF, TIME_ORIGIN, PITCH, ALIGN,
};

std::string text(const StimuliSignal* s) { return ringtext::text(s); }

// A signal's transitions replaced by those of a text.
void set(StimuliSignal* s, const std::string& transitions) {
    StimuliSignal* t = ringtext::signal(transitions);
    ring_clear(s->transitions, RING_DISPOSE);
    while (StimuliTransition* x = se_first_transition(t)) ring_insert_before(x, s->transitions);
    se_signal_free(t);
}

std::string order(const Stimuli* s) {
    std::string out;
    for (StimuliSignal* g = se_first_signal(s); g; g = se_next_signal(g))
        out += (out.empty() ? "" : " ") + g->name + ":" + std::to_string(static_cast<int>(g->row));
    return out;
}

// ---- UTILITIES -------------------------------------------------------------------------------

TEST(StimeditCommands, MeasureTimeTakesTransitionsOnSignalsAndTimesElsewhere) {
    // Two picks near A's transitions (100, 300), then one in the empty area (500) and one on
    // the overview axis (700); a pick in the names area only rings the bell.
    EditorScreen e(wave(95, band(2)) + wave(290, band(2)) + wave(500, 10) + names(10) + pick(0.13125 + 0.7 * 0.69375, 0.04) +
                   kEnd);
    ASSERT_TRUE(e.ok);
    set(e.add("A", 2), "0@0 1@100 0@300");
    e.run(MEASURE);
    EXPECT_TRUE(e.shown("Delta t = 200.000000 ns"));
    std::vector<double> deltas = e.numbers_after("Delta t = ");
    ASSERT_EQ(deltas.size(), 2u);
    EXPECT_NEAR(deltas[1], 200, 2);
    EXPECT_TRUE(e.shown("Pick the first point."));
}

TEST(StimeditCommands, ShowTimeAndIdentify) {
    {
        EditorScreen e(wave(104, band(2)) + wave(640, 12) + kEnd);
        set(e.add("A", 2), "0@0 1@100 0@300");
        e.run(SHOW_TIME);
        EXPECT_TRUE(e.shown("Time = 100.000000 ns"));
        std::vector<double> times = e.numbers_after("Time = ");
        ASSERT_EQ(times.size(), 2u);
        EXPECT_NEAR(times[1], 640, 1.5);
    }
    {
        EditorScreen e(wave(10, band(2)) + wave(290, band(2)) + kEnd);
        StimuliSignal* a = e.add("A", 2);
        set(a, "0@0 1@100 X@300/2.5");
        e.run(IDENTIFY);
        EXPECT_TRUE(e.shown("Transition N -> 0,  Time = 0.000000,  St. dev = 1.000000"));
        EXPECT_TRUE(e.shown("Transition 1 -> X,  Time = 300.000000,  St. dev = 2.500000"));
        EXPECT_FALSE(e.stimuli->modified);
    }
}

TEST(StimeditCommands, TheTimeOriginNeedsTheTimeDisplay) {
    {
        EditorScreen e(kEnd);
        e.run(TIME_ORIGIN);
        EXPECT_TRUE(e.shown("This command disabled because time display is OFF."));
    }
    {
        // On, then the origin at A's transition at 300; a pick in the empty waveform area
        // rings the bell.
        EditorScreen e(wave(500, 10) + wave(310, band(2)) + kEnd);
        set(e.add("A", 2), "0@0 1@300");
        e.run(TIME_ON);
        EXPECT_TRUE(se_editor().time_display);
        e.run(TIME_ORIGIN);
        EXPECT_EQ(se_editor().time_origin, 300.0);
        e.run(TIME_OFF);
        EXPECT_FALSE(se_editor().time_display);
    }
}

// ---- GRID --------------------------------------------------------------------------------

TEST(StimeditCommands, GridPitchAndAlign) {
    {
        // A text is asked again; 25 is taken.
        EditorScreen e("type many\ntype 25\n");
        e.run(PITCH);
        EXPECT_TRUE(e.shown("Illegal value!"));
        EXPECT_EQ(e.stimuli->header.grid_pitch, 25.0f);
        EXPECT_TRUE(e.stimuli->modified);
    }
    {
        EditorScreen e("key ENTER\n");
        e.stimuli->header.grid_pitch = 10;
        e.run(PITCH);
        EXPECT_EQ(e.stimuli->header.grid_pitch, 10.0f) << "an empty answer keeps the pitch";
        EXPECT_FALSE(e.stimuli->modified);
    }
    {
        // The origin at A's transition (300); then typed after a pick in the message area:
        // beyond the maximum time and below 0 are refused, 125 is taken.
        EditorScreen e(wave(290, band(2)) + message_area() + "type 1200\ntype -1\ntype 125\n" + kEnd);
        set(e.add("A", 2), "0@0 1@300");
        e.run(ALIGN);
        EXPECT_TRUE(e.shown("Illegal value!"));
        EXPECT_EQ(e.stimuli->header.grid_origin, 125.0f);
    }
}

TEST(StimeditCommands, ASnappedPickPlacesATransitionOnTheGrid) {
    // Pitch 10 with snap on: a pick at 23.7 ns places the transition at 20 ns.
    EditorScreen e(wave(23.7, band(2)) + wave(47, band(4)) + kEnd);
    StimuliSignal* a = e.add("A", 2);
    StimuliSignal* b = e.add("B", 4);
    b->hidden = 1;
    e.stimuli->header.grid_pitch = 10;
    se_editor().snap = true;
    e.run(HIGH);
    EXPECT_EQ(text(a), "0@0 1@20");
    EXPECT_EQ(text(b), "0@0") << "a hidden signal cannot be picked in the waveform area";
    EXPECT_TRUE(e.stimuli->modified);
}

// ---- TRANSITION --------------------------------------------------------------------------

TEST(StimeditCommands, AValueSnappedBeyondTheMaximumTimeRaisesIt) {
    // Pitch 600 with snap on: a pick at 950 ns (inside the window 0 to 1000) snaps to 1200 ns,
    // past the maximum time of 1000 ns. The maximum time follows to 1210 ns, or the saved
    // program would leave the transition out.
    EditorScreen e(wave(950, band(2)) + kEnd);
    StimuliSignal* a = e.add("A", 2);
    e.stimuli->header.grid_pitch = 600;
    se_editor().snap = true;
    e.run(HIGH);
    EXPECT_EQ(text(a), "0@0 1@1200");
    EXPECT_EQ(e.stimuli->header.max_time, 1210.0f);
}

TEST(StimeditCommands, ValuesAndDeletions) {
    struct Case {
        int item;
        std::string picks;
        const char* before;
        const char* after;
    } cases[] = {
        {TOGGLE, wave(150, band(2)), "0@0 1@100 0@300", "0@0 1@100 0@150"},
        {LOW, wave(400, band(2)), "0@0 1@100 0@300", "0@0 1@100 0@300"},
        {TRISTATE, wave(400, band(2)), "0@0 1@100 0@300", "0@0 1@100 0@300 Z@400"},
        {UNDEFINED, wave(2, band(2)), "0@0 1@100", "X@0 1@100"},
        {DELETE_1, wave(110, band(2)), "0@0 1@100 0@300", "0@0"},
        {DELETE_1, wave(2, band(2)), "0@0 1@100 0@300", "0@0 1@100 0@300"},   // the first stays
        {DELETE_ALL, wave(700, band(2)), "0@0 1@100 0@300", "0@0"},
    };
    for (const Case& c : cases) {
        EditorScreen e(c.picks + kEnd);
        StimuliSignal* a = e.add("A", 2);
        set(a, c.before);
        e.stimuli->header.grid_pitch = 50;
        se_editor().snap = true;
        e.run(c.item);
        EXPECT_EQ(text(a), c.after) << c.item << " " << c.before;
    }
}

TEST(StimeditCommands, DeleteGroupTakesTheSignalsInsideTheRectangle) {
    // A rectangle from 50 ns above A's band to 250 ns inside C's band: A and B lose their
    // transitions from 50 to 250; C's band is not wholly inside.
    EditorScreen e(wave(50, band(2) + 0.7) + wave(250, band(6)) + kEnd);
    StimuliSignal* a = e.add("A", 2);
    StimuliSignal* b = e.add("B", 4);
    StimuliSignal* c = e.add("C", 6);
    for (StimuliSignal* s : {a, b, c}) set(s, "0@0 1@100 0@200 1@300");
    e.run(DELETE_GROUP);
    EXPECT_EQ(text(a), "0@0 1@300");
    EXPECT_EQ(text(b), "0@0 1@300");
    EXPECT_EQ(text(c), "0@0 1@100 0@200 1@300");
}

TEST(StimeditCommands, ModifyInItsForm) {
    // The 1 at 100: value stepped to X; mean times below 0 and above 1e37 refused, then 250;
    // deviations below 0.001 and above 1e37 refused, then 2; OK.
    std::string s = wave(104, band(2)) + form_row(0) + form_row(1) + "type -5\ntype 2e37\ntype 250\n" + form_row(2) +
                    "type 0\ntype 2e37\ntype x\ntype 2\n" + form_ok(3);
    // The first transition: its time cannot change; QUIT leaves it.
    s += wave(3, band(2)) + form_row(1) + form_quit(3) + kEnd;
    EditorScreen e(s);
    StimuliSignal* a = e.add("A", 2);
    set(a, "0@0 1@100 0@300");
    e.run(MODIFY);
    EXPECT_EQ(text(a), "0@0 X@250/2 0@300");
    EXPECT_TRUE(e.shown("Sorry, must be between 0.000000 and 9999999999999999538762658202121142272.000000"));
    EXPECT_TRUE(e.shown("Sorry, must be between 0.001000 and 9999999999999999538762658202121142272.000000"));
    EXPECT_TRUE(e.shown("Illegal value."));
    EXPECT_EQ(e.stimuli->header.max_time, 1000.0f);
    EXPECT_TRUE(e.shown("The first transition stays at time 0."));
}

TEST(StimeditCommands, MoveAndShoveByDragging) {
    struct Case {
        int item;
        double from, to;
        const char* after;
    } cases[] = {
        {MOVE, 98, 352, "0@0 1@350 0@400"},
        {SHOVE, 98, 148, "0@0 1@150 0@250 1@350 0@450"},
        {MOVE, 2, 52, "0@0 1@100 0@200 1@300 0@400"},   // the first transition is refused
    };
    for (const Case& c : cases) {
        EditorScreen e(wave(c.from, band(2)) + wave(c.to, band(2)) + kEnd);
        StimuliSignal* a = e.add("A", 2);
        set(a, "0@0 1@100 0@200 1@300 0@400");
        e.stimuli->header.grid_pitch = 50;
        se_editor().snap = true;
        e.run(c.item);
        EXPECT_EQ(text(a), c.after) << c.item;
    }
}

TEST(StimeditCommands, AShoveBeyondTheMaximumTimeRaisesIt) {
    EditorScreen e(wave(902, band(2)) + wave(998, band(2)) + kEnd);
    StimuliSignal* a = e.add("A", 2);
    set(a, "0@0 1@900 0@950");
    e.stimuli->header.grid_pitch = 50;
    se_editor().snap = true;
    e.run(SHOVE);
    EXPECT_EQ(text(a), "0@0 1@1000 0@1050");
    EXPECT_EQ(e.stimuli->header.max_time, 1060.0f);
}

TEST(StimeditCommands, GroupCommands) {
    struct Case {
        int item;
        std::string picks;
        const char* a;
        const char* b;
    } cases[] = {
        // Rectangle from 150 over A and B to 350 below them, reference A's 0 at 200 dragged
        // to 250.
        {MOVE_GROUP, wave(150, band(2) + 0.8) + wave(350, band(4) - 0.8) + wave(198, band(2)) + wave(252, band(2)),
         "0@0 1@100 0@250 1@350 0@400", "0@0 1@100 0@250 1@350 0@400"},
        // A's 1 at 100 and 0 at 200 copied 150 ns later: the copies take the place of A's
        // 1 at 300 and 0 at 400, which repeat their values.
        {COPY_GROUP, wave(50, band(2) + 0.8) + wave(250, band(2) - 0.8) + wave(102, band(2)) + wave(252, band(2)),
         "0@0 1@100 0@200 1@250 0@350", "0@0 1@100 0@200 1@300 0@400"},
        // Shove group from A to B, from 150 on: A's 1 at 300 dragged to 250 shoves every
        // transition from 200 on 50 ns earlier on both.
        {SHOVE_GROUP, wave(150, band(2)) + wave(160, band(4)) + wave(302, band(2)) + wave(248, band(2)),
         "0@0 1@100 0@150 1@250 0@350", "0@0 1@100 0@150 1@250 0@350"},
    };
    for (const Case& c : cases) {
        EditorScreen e(c.picks + kEnd);
        StimuliSignal* a = e.add("A", 2);
        StimuliSignal* b = e.add("B", 4);
        StimuliSignal* x = e.add("C", 6);
        for (StimuliSignal* s : {a, b, x}) set(s, "0@0 1@100 0@200 1@300 0@400");
        e.stimuli->header.grid_pitch = 50;
        se_editor().snap = true;
        e.run(c.item);
        EXPECT_EQ(text(a), c.a) << c.item;
        EXPECT_EQ(text(b), c.b) << c.item;
        EXPECT_EQ(text(x), "0@0 1@100 0@200 1@300 0@400") << c.item << ": C lies outside";
    }
}

// ---- Generators --------------------------------------------------------------------------

TEST(StimeditCommands, ClockForm) {
    // OK without a signal; a signal that does not exist; then A, 3 periods, 10 MHz, OK.
    std::string s = form_ok(7) + form_row(0) + "type q\n" + form_row(0) + "type a\n" + form_row(1) + "type 3\n" +
                    form_row(6) + "type 10\n" + form_ok(7) + kEnd;
    EditorScreen e(s);
    StimuliSignal* a = e.add("A", 2);
    set(a, "0@0 1@20 0@400");
    e.run(CLOCK);
    EXPECT_TRUE(e.shown("Specify signal, please."));
    EXPECT_TRUE(e.shown("Q does not exist."));
    EXPECT_EQ(text(a), "0@0 1@50 0@100 1@150 0@200 1@250 0@400");
    const SeGeneratorSettings& g = se_generator_settings();
    EXPECT_EQ(g.clock.signal, "A");
    EXPECT_NEAR(g.clock.half1, 50, 1e-9);
    EXPECT_NEAR(g.clock.half2, 50, 1e-9);
    EXPECT_TRUE(e.stimuli->modified);
}

TEST(StimeditCommands, ClockPeriodsAndHalfPeriodsAreChecked) {
    // Periods: 0 and a number beyond 32 bits are illegal, 6000 is kept as 5000; a half-period
    // of 0 is illegal. A frequency of 0 is illegal, and the empty answer after it keeps the
    // half-periods. QUIT generates nothing.
    std::string s = form_row(1) + "type 0\ntype 9999999999\ntype 6000\n" + form_row(4) + "type 0\ntype 30\n" +
                    form_row(6) + "type 0\nkey ENTER\n" + form_quit(7);
    EditorScreen e(s);
    StimuliSignal* a = e.add("A", 2);
    e.run(CLOCK);
    EXPECT_TRUE(e.shown("Illegal value."));
    EXPECT_EQ(e.numbers_after("Illegal value.").size(), 4u) << "periods 0 and 9999999999, half-period 0, frequency 0";
    const SeGeneratorSettings& g = se_generator_settings();
    EXPECT_EQ(g.clock.periods, 5000);
    EXPECT_EQ(g.clock.half1, 30);
    EXPECT_EQ(g.clock.half2, 100);
    EXPECT_EQ(text(a), "0@0");
}

TEST(StimeditCommands, CounterForm) {
    // OK before anything is set asks for signals, then for the increment, then the steps.
    std::string s = form_ok(7) + form_row(0) + names(band(2)) + names(band(4)) + form_ok(7) + form_row(2) + "type 100\n" +
                    form_ok(7) + form_row(3) + "type -1\ntype 4\n" + form_row(5) + "type 3\n" + form_row(6) + form_ok(7) +
                    kEnd;
    EditorScreen e(s);
    StimuliSignal* a = e.add("A", 2);
    StimuliSignal* b = e.add("B", 4);
    e.add("C", 6);
    e.run(COUNTER);
    EXPECT_TRUE(e.shown("Select signals, please."));
    EXPECT_TRUE(e.shown("Set time increment, please."));
    EXPECT_TRUE(e.shown("Set number of steps, please."));
    EXPECT_TRUE(e.shown("Illegal value.")) << "a negative number of steps";
    // GRAY over A (bit 0) and B with maximum count 3: 00, 01, 11, 10, 00.
    EXPECT_EQ(text(a), "0@0 1@100 0@300");
    EXPECT_EQ(text(b), "0@0 1@200 0@400");
    EXPECT_EQ(e.stimuli->header.max_time, 1000.0f);
}

TEST(StimeditCommands, CounterCountsAreOf32Bits) {
    // A and B, increment 100, one step; the initial count 2^32 is illegal, 2^32 - 1 is taken
    // (the pattern 11 at 0 ns) and the count after it is 0 (00 at 100 ns).
    std::string s = form_row(0) + names(band(2)) + names(band(4)) + form_row(2) + "type 100\n" + form_row(3) +
                    "type 1\n" + form_row(4) + "type 4294967296\ntype 4294967295\n" + form_ok(7) + kEnd;
    EditorScreen e(s);
    StimuliSignal* a = e.add("A", 2);
    StimuliSignal* b = e.add("B", 4);
    e.run(COUNTER);
    EXPECT_TRUE(e.shown("Illegal value."));
    EXPECT_EQ(text(a), "1@0 0@100");
    EXPECT_EQ(text(b), "1@0 0@100");
}

TEST(StimeditCommands, CounterOfMoreThan32SignalsIsRefused) {
    const Window all{0, 1000, 0, 69};
    EditorScreen e(form_row(0) + names(band(2, 69), all) + names(band(68, 69), all) + form_quit(7) + kEnd);
    for (int i = 1; i <= 34; ++i) e.add(("S" + std::to_string(i)).c_str(), 2.0 * i);
    e.stimuli->header.row_last = 69;
    e.run(COUNTER);
    EXPECT_TRUE(e.shown("Sorry, can handle max. 32 signals"));
    EXPECT_EQ(se_generator_settings().counter.count, 0);
}

TEST(StimeditCommands, ShiftForm) {
    // Four signals, initial value 1, shift-in FEEDBACK (four steps of the field), 5 shifts.
    std::string s = form_row(0) + wave(10, band(2)) + wave(10, band(8)) + form_row(2) + "type 10\n" + form_row(3) +
                    "type 5\n" + form_row(4) + "type 1\n";
    for (int i = 0; i < 4; ++i) s += form_row(5);
    s += form_ok(6) + kEnd;
    EditorScreen e(s);
    std::vector<StimuliSignal*> g;
    for (int i = 1; i <= 4; ++i) g.push_back(e.add(("S" + std::to_string(i)).c_str(), 2.0 * i));
    e.run(SHIFT);
    EXPECT_EQ(se_generator_settings().shift.shift_in, SE_SHIFT_IN_FEEDBACK);
    EXPECT_EQ(text(g[0]), "1@0 0@10 1@40 0@50");
    EXPECT_EQ(text(g[3]), "0@0 1@30 0@40");
}

// Any pixel within one of (x, y) lit on a screen shot (rows from the top).
bool inked(const std::vector<uint8_t>& rgb, long x, long y) {
    for (long dx = -1; dx <= 1; ++dx)
        for (long dy = -1; dy <= 1; ++dy) {
            std::vector<int> c = testutil::screen_rgb(rgb, static_cast<int>(x + dx), static_cast<int>(y + dy));
            if (c.size() == 3 && (c[0] || c[1] || c[2])) return true;
        }
    return false;
}

TEST(StimeditCommands, ShowDistributionDrawsTheBellCurveWhileTheCommandRuns) {
    // A's 1 at 500 with deviation 100: the curve passes (400, base + exp(-1/2)) and its
    // marks stand at 200 and 800; a screen shot is taken while the command waits.
    EditorScreen e(wave(510, band(2)) + "snap curve.png\n" + kEnd);
    set(e.add("A", 2), "0@0 1@500/100");
    e.run(DISTRIBUTION);
    std::vector<uint8_t> rgb = testutil::read_png_rgb("curve.png");
    ASSERT_FALSE(rgb.empty());
    double base = 23;
    long x = px(0.13125 + 0.4 * 0.69375), y = py(0.11333 + (base + std::exp(-0.5)) / 25 * 0.56667);
    EXPECT_TRUE(inked(rgb, x, y));
    EXPECT_TRUE(inked(rgb, px(0.13125 + 0.2 * 0.69375), py(0.11333 + (base + 0.2) / 25 * 0.56667))) << "the mark at 200";
    // The command ended: the curve is taken away.
    for (long dx = -1; dx <= 1; ++dx)
        for (long dy = -1; dy <= 1; ++dy) EXPECT_EQ(ras_get_pixel(static_cast<int>(x + dx), static_cast<int>(y + dy)), 0);
}

// ---- SIGNAL ------------------------------------------------------------------------------

TEST(StimeditCommands, AddSignals) {
    // At the end: a, b and a again (reported); asked again, an empty answer ends. Then a
    // position between P's and Q's bands: N takes Q's row.
    std::string s = message_area() + "type a b a\nkey ENTER\n";
    EditorScreen e(s);
    e.run(ADD);
    EXPECT_EQ(order(e.stimuli), "A:2 B:4");
    EXPECT_TRUE(e.shown("A already added"));
    EXPECT_TRUE(e.stimuli->modified);
    ASSERT_EQ(se_transition_count(se_first_signal(e.stimuli)), 1);
}

TEST(StimeditCommands, AddAtAPosition) {
    EditorScreen e(names(22.5) + "type n\n" + kEnd);
    e.add("P", 2);
    e.add("Q", 4);
    e.run(ADD);
    EXPECT_EQ(order(e.stimuli), "P:2 N:4 Q:6");
}

TEST(StimeditCommands, SignalCommands) {
    struct Case {
        int item;
        std::string input;
        const char* after;
        bool modified;
    } cases[] = {
        {DELETE_SIGNAL, names(band(4)), "P:2 R:6", true},
        {MOVE_SIGNAL, names(band(2)) + wave(100, 10) + names(band(6) - 0.2), "Q:4 P:6 R:8", true},
        {RENAME_SIGNAL, names(band(2)) + "type q\ntype z\n" + kEnd, "Z:2 Q:4 R:6", true},
        {HIDE, names(band(4)), "P:2 Q:4 R:6", false},
    };
    for (const Case& c : cases) {
        EditorScreen e(c.input + kEnd);
        e.add("P", 2);
        e.add("Q", 4);
        e.add("R", 6);
        e.run(c.item);
        EXPECT_EQ(order(e.stimuli), c.after) << c.item;
        EXPECT_EQ(e.stimuli->modified, c.modified) << c.item;
    }
}

TEST(StimeditCommands, RenameRefusesANameInUse) {
    EditorScreen e(names(band(2)) + "type q\nkey ENTER\n" + kEnd);
    e.add("P", 2);
    e.add("Q", 4);
    e.run(RENAME_SIGNAL);
    EXPECT_TRUE(e.shown("Q already exists"));
    EXPECT_EQ(order(e.stimuli), "P:2 Q:4");
}

TEST(StimeditCommands, PackHideAndDisplay) {
    {
        EditorScreen e(kEnd);
        e.add("P", 2);
        e.add("R", 6);
        e.run(PACK);
        EXPECT_EQ(order(e.stimuli), "P:2 R:4");
        EXPECT_TRUE(e.stimuli->modified);
    }
    {
        EditorScreen e(names(band(2)) + kEnd);
        StimuliSignal* p = e.add("P", 2);
        p->hidden = 1;
        e.run(DISPLAY);
        EXPECT_EQ(p->hidden, 0);
        EXPECT_FALSE(e.stimuli->modified) << "Display is no modification";
    }
}

TEST(StimeditCommands, StandardDeviationOfASignal) {
    // A text is asked again; a negative value is taken; no to updating the transitions. Then
    // 2.5 with yes.
    std::string s = names(band(2)) + "type abc\ntype -3\nkey N\n" + names(band(4)) + "type 2.5\nkey Y\n" + kEnd;
    EditorScreen e(s);
    StimuliSignal* p = e.add("P", 2);
    StimuliSignal* q = e.add("Q", 4);
    set(p, "0@0 1@100");
    set(q, "0@0 1@100");
    e.run(DEVIATION);
    EXPECT_TRUE(e.shown("A floating-point number, please"));
    EXPECT_EQ(p->deviation, -3.0f);
    EXPECT_EQ(text(p), "0@0 1@100") << "the transitions keep theirs";
    EXPECT_EQ(q->deviation, 2.5f);
    EXPECT_EQ(text(q), "0@0/2.5 1@100/2.5");
    EXPECT_TRUE(e.stimuli->modified);
}

// ---- STIMULI -----------------------------------------------------------------------------

std::string stimuli_names() {
    std::string out;
    for (Stimuli* s = ring_first_as<Stimuli>(se_editor().list); s; s = ring_first_as<Stimuli>(s))
        out += (out.empty() ? "" : " ") + s->name + (s == se_editor().current ? "*" : "");
    return out;
}

TEST(StimeditCommands, SelectCopyDeleteRename) {
    {
        // BRAND NEW "t" exists already; "Neu" is made and becomes current; then "t" (line 2
        // after <-QUIT-> and BRAND NEW) is made current again, and <-QUIT-> ends.
        EditorScreen e(list_line(1) + "type t\nkey ENTER\n" + list_line(1) + "type Neu\n" + list_line(2) + list_line(0));
        e.run(SELECT);
        EXPECT_TRUE(e.shown("t already exists!"));
        EXPECT_EQ(stimuli_names(), "t* neu");
        Stimuli* neu = se_find_stimuli(se_editor().list, "neu");
        ASSERT_NE(neu, nullptr);
        EXPECT_TRUE(neu->named) << "BRAND NEW names it";
    }
    {
        EditorScreen e("type Copy1\n");
        e.add("A", 2);
        e.stimuli->header.time_end = 500;
        e.run(COPY);
        EXPECT_EQ(stimuli_names(), "t copy1*");
        Stimuli* c = se_editor().current;
        EXPECT_EQ(order(c), "A:2");
        EXPECT_EQ(c->header.time_end, 500.0f);
        EXPECT_TRUE(c->modified);
    }
    {
        // The copy starts with the maximum time of a new stimuli (1000 ns) but holds what it
        // copied: A's last transition at 2500 ns raises it to 2510 ns; a copied window
        // ending at 3000 ns raises it to 3000 ns.
        struct Case {
            const char* transitions;
            float window_end;
            float max_time;
        } cases[] = {{"0@0 1@2500", 1000, 2510}, {"0@0 1@500", 3000, 3000}};
        for (const Case& c : cases) {
            EditorScreen e("type wide\n");
            set(e.add("A", 2), c.transitions);
            e.stimuli->header.max_time = 3500;
            e.stimuli->header.time_end = c.window_end;
            e.run(COPY);
            Stimuli* copy = se_editor().current;
            ASSERT_EQ(copy->name, "wide");
            EXPECT_EQ(copy->header.max_time, c.max_time) << c.transitions;
        }
    }
    {
        // The current one is refused; the other, picked in the list, is deleted at once; a
        // name typed after a pick in the message area that does not exist is reported.
        EditorScreen e(list_line(0) + list_line(1) + message_area() + "type gone\n" + kEnd);
        Stimuli* other = se_stimuli_new("other", 1.0, 0);
        se_append_stimuli(other);
        e.run(DELETE_STIMULI);
        EXPECT_TRUE(e.shown("t is selected. Can't delete it."));
        EXPECT_TRUE(e.shown("gone does not exist!"));
        EXPECT_EQ(stimuli_names(), "t*");
    }
    {
        // New names follow the rule of stimuli names: Copy refuses "a/b" and ends; BRAND NEW
        // refuses "-x" and asks again, where an empty answer goes back to the list.
        EditorScreen e("type a/b\n" + list_line(1) + "type -x\nkey ENTER\n" + list_line(0));
        e.run(COPY);
        EXPECT_TRUE(e.shown("Illegal stimuli name: a/b"));
        e.run(SELECT);
        EXPECT_TRUE(e.shown("Illegal stimuli name: -x"));
        EXPECT_EQ(stimuli_names(), "t*");
    }
    {
        // The only stimuli: renamed at once, and named.
        EditorScreen e("type Fresh\n");
        e.run(RENAME_STIMULI);
        EXPECT_EQ(stimuli_names(), "fresh*");
        EXPECT_TRUE(e.stimuli->named);
        EXPECT_TRUE(e.stimuli->modified);
    }
    {
        // Two: picked in the list; a name in use is asked again; then an illegal one.
        EditorScreen e(list_line(1) + "type t\ntype a/b\ntype b2\n" + kEnd);
        se_append_stimuli(se_stimuli_new("two", 1.0, 0));
        e.run(RENAME_STIMULI);
        EXPECT_TRUE(e.shown("t already exists!"));
        EXPECT_TRUE(e.shown("Illegal stimuli name: a/b"));
        EXPECT_EQ(stimuli_names(), "t* b2");
    }
}

}  // namespace
