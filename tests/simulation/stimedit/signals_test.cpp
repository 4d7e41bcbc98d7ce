// Rows and order of signals: where Add and Move put them, Pack, the row window after Add,
// the signals that picks span, and a copied stimuli.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ring_text.h"
#include "simulation/stimedit/signals.h"
#include "simulation/stimedit/stimuli.h"

namespace {

struct Owned {
    Stimuli* s;
    Owned() : s(se_stimuli_new("s", 1.0, 0)) {}
    ~Owned() { se_stimuli_free(s); }
};

StimuliSignal* add(Stimuli* s, const char* name, double row) {
    StimuliSignal* g = se_signal_new(name, 1.0, 0);
    g->row = static_cast<float>(row);
    ring_insert_before(g, s->signals);
    return g;
}

// "NAME:row" of every signal in display order.
std::string order(const Stimuli* s) {
    std::string out;
    for (StimuliSignal* g = se_first_signal(s); g; g = se_next_signal(g))
        out += (out.empty() ? "" : " ") + g->name + ":" + std::to_string(static_cast<int>(g->row));
    return out;
}

std::string names(const std::vector<StimuliSignal*>& v) {
    std::string out;
    for (StimuliSignal* g : v) out += g->name;
    return out;
}

TEST(SignalRows, EvenRows) {
    struct Case {
        double r, row;
    } cases[] = {{1.5, 2}, {0.99, 2}, {0.2, 2}, {2.9, 2}, {3.0, 4}, {3.2, 4}, {5.5, 6}};
    for (const Case& c : cases) EXPECT_EQ(se_even_row(c.r), c.row) << c.r;
}

TEST(SignalRows, AddPlacesNewSignals) {
    {
        Owned o;
        se_place_new_signal(o.s, se_signal_new("A", 1, 0), false, 0);
        se_place_new_signal(o.s, se_signal_new("B", 1, 0), false, 0);
        EXPECT_EQ(order(o.s), "A:2 B:4") << "at the end, 2 rows apart";
    }
    {
        Owned o;
        se_place_new_signal(o.s, se_signal_new("A", 1, 0), true, 3.2);
        EXPECT_EQ(order(o.s), "A:4") << "the first one on the even row of the pick";
        se_place_new_signal(o.s, se_signal_new("B", 1, 0), true, 9.0);
        EXPECT_EQ(order(o.s), "A:4 B:6") << "no signal below the pick: at the end";
    }
    {
        // A pick between the first two signals' rows: the second's row, it and those after
        // it 2 rows down.
        Owned o;
        add(o.s, "P", 2);
        add(o.s, "Q", 4);
        add(o.s, "R", 8);
        se_place_new_signal(o.s, se_signal_new("N", 1, 0), true, 2.5);
        EXPECT_EQ(order(o.s), "P:2 N:4 Q:6 R:10");
        // A second name at the same pick goes above the first.
        se_place_new_signal(o.s, se_signal_new("M", 1, 0), true, 2.5);
        EXPECT_EQ(order(o.s), "P:2 M:4 N:6 Q:8 R:12");
    }
}

TEST(SignalRows, MoveToARow) {
    struct Case {
        const char* moved;
        double r;
        const char* after;
    } cases[] = {
        // Onto an occupied row: the signals from there on are renumbered, closing the gap.
        {"P", 5.5, "Q:4 P:6 R:8 S:10"},
        {"P", 5.0, "Q:4 P:6 R:8 S:10"},
        // Onto a free row: in front of the first signal below it.
        {"Q", 9.5, "P:2 R:6 Q:10 S:12"},
        {"S", 30, "P:2 Q:4 R:6 S:30"},
        {"R", 0.3, "R:2 P:4 Q:6 S:8"},
    };
    for (const Case& c : cases) {
        Owned o;
        add(o.s, "P", 2);
        add(o.s, "Q", 4);
        add(o.s, "R", 6);
        add(o.s, "S", 12);
        se_move_signal_to(o.s, se_find_signal(o.s, c.moved), c.r);
        EXPECT_EQ(order(o.s), c.after) << c.moved << " to " << c.r;
    }
}

TEST(SignalRows, Pack) {
    Owned o;
    EXPECT_FALSE(se_pack_signals(o.s)) << "no signals";
    add(o.s, "A", 2);
    add(o.s, "B", 6);
    add(o.s, "C", 10);
    EXPECT_TRUE(se_pack_signals(o.s));
    EXPECT_EQ(order(o.s), "A:2 B:4 C:6");
    EXPECT_FALSE(se_pack_signals(o.s));
}

TEST(SignalRows, RowWindowAfterAdd) {
    Owned o;
    for (int row = 2; row <= 34; row += 2) add(o.s, ("S" + std::to_string(row)).c_str(), row);
    // N = 35. The window y 1 to 26 shows picked rows 9 to 34: the last signal (band 33..34)
    // is in it, and the window stays.
    double first = 1, last = 26;
    se_row_window_after_add(o.s, &first, &last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 26);
    // The window y 10 to 35 (picked rows 0 to 25) ends above row 34: it moves down to show
    // the last row at its lower edge, keeping its 25 rows.
    first = 10;
    last = 35;
    se_row_window_after_add(o.s, &first, &last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 25);
}

TEST(SignalRows, SpansOfPicks) {
    Owned o;
    add(o.s, "A", 2);   // band 1..2 in picked rows
    add(o.s, "B", 4);
    add(o.s, "C", 6);
    EXPECT_EQ(names(se_signals_between(o.s, 0.5, 4.5)), "AB");
    EXPECT_EQ(names(se_signals_between(o.s, 4.5, 0.5)), "AB") << "in either order";
    EXPECT_EQ(names(se_signals_between(o.s, 1.5, 4.5)), "B") << "only whole bands";
    EXPECT_EQ(names(se_signals_spanned(o.s, 1.5, 5.5)), "ABC") << "picks on the first and the last signal";
    EXPECT_EQ(names(se_signals_spanned(o.s, 3.2, 2.5)), "B");
    EXPECT_EQ(names(se_signals_spanned(o.s, 2.2, 2.8)), "") << "between two bands";
}

TEST(SignalRows, ACopiedStimuliHoldsEverySignalAndTheWindows) {
    Owned o;
    o.s->header.time_start = 100;
    o.s->header.time_end = 600;
    o.s->header.row_first = 5;
    o.s->header.row_last = 30;
    o.s->header.grid_pitch = 50;
    StimuliSignal* a = add(o.s, "A", 2);
    a->hidden = 1;
    a->deviation = 2.5f;
    se_transition_append(a, 1, 100, 0.5);
    add(o.s, "B", 6);
    Stimuli* c = se_stimuli_copy(o.s, "copy", 3.0, 2);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name, "copy");
    EXPECT_EQ(order(c), "A:2 B:6");
    StimuliSignal* ca = se_first_signal(c);
    EXPECT_NE(ca, a);
    EXPECT_EQ(ca->hidden, 1);
    EXPECT_EQ(ca->deviation, 2.5f);
    EXPECT_EQ(ringtext::text(ca), "0@0 1@100/0.5");
    EXPECT_EQ(c->header.time_start, 100.0f);
    EXPECT_EQ(c->header.time_end, 600.0f);
    EXPECT_EQ(c->header.row_first, 5.0f);
    EXPECT_EQ(c->header.row_last, 30.0f);
    EXPECT_EQ(c->header.grid_pitch, 0.0f) << "the grid is not part of the copy";
    EXPECT_EQ(c->header.default_deviation, 3.0f);
    EXPECT_EQ(c->header.default_value, 2);
    EXPECT_TRUE(c->modified);
    EXPECT_FALSE(c->named);
    se_stimuli_free(c);
}

}  // namespace
