// The transition edits of the TRANSITION commands, each a table of signals before and after
// worked out by hand from the rules.
#include <string>

#include <gtest/gtest.h>

#include "ring_text.h"
#include "simulation/stimedit/generate.h"
#include "simulation/stimedit/transitions.h"

namespace {

using ringtext::nth;
using ringtext::Owned;
using ringtext::text;

constexpr const char* kFive = "0@0 1@100 0@200 1@300 0@400";

TEST(TransitionEdits, InForce) {
    Owned o("0@0 1@100 0@200");
    EXPECT_EQ(se_transition_in_force(o.s, 50), nth(o.s, 0));
    EXPECT_EQ(se_transition_in_force(o.s, 100), nth(o.s, 1)) << "a transition is in force from its own time";
    EXPECT_EQ(se_transition_in_force(o.s, 5000), nth(o.s, 2));
}

TEST(TransitionEdits, Tidy) {
    struct Case {
        const char* before;
        const char* after;
    } cases[] = {
        {"1@-50 0@-20 1@30", "0@0 1@30"},        // the latest before 0 becomes the initial one
        {"1@-50 0@0 1@30", "0@0 1@30"},          // one stands at exactly 0: the earlier goes
        {"1@-50", "1@0"},
        {"0@0 0@10 1@10 1@20 0@30", "0@0 1@10 0@30"},
        {"0@0 1@10 0@10 1@20", "0@0 1@10"},      // the later of two at one time goes
        {"0@0 1@100 0@200", "0@0 1@100 0@200"},
    };
    for (const Case& c : cases) {
        Owned o(c.before);
        se_tidy_transitions(o.s);
        EXPECT_EQ(text(o.s), c.after) << c.before;
    }
}

TEST(TransitionEdits, SetAValue) {
    struct Case {
        const char* before;
        SeSetKind kind;
        double time;
        SeEdit result;
        const char* after;
    } cases[] = {
        {"0@0 1@100 0@200 1@300", SE_SET_HIGH, 150, SE_EDIT_NONE, "0@0 1@100 0@200 1@300"},
        // At the time of a low transition: replaced; the value before is high too, so the new
        // one goes as well.
        {"0@0 1@100 0@200 1@300", SE_SET_HIGH, 200, SE_EDIT_CHANGED, "0@0 1@100 1@300"},
        {"0@0 1@100 0@200 1@300", SE_SET_HIGH, 250, SE_EDIT_CHANGED, "0@0 1@100 0@200 1@250"},
        {"0@0 1@100 0@200 1@300", SE_SET_LOW, 50, SE_EDIT_NONE, "0@0 1@100 0@200 1@300"},
        {"0@0 1@100 0@200 1@300", SE_SET_TOGGLE, 50, SE_EDIT_CHANGED, "0@0 1@50 0@200 1@300"},
        {"0@0 1@100 0@200 1@300", SE_SET_TRISTATE, 0, SE_EDIT_CHANGED, "Z@0 1@100 0@200 1@300"},
        {"0@0 1@100 0@200 1@300", SE_SET_UNDEFINED, 400, SE_EDIT_CHANGED, "0@0 1@100 0@200 1@300 X@400"},
        {"X@0 1@100", SE_SET_TOGGLE, 50, SE_EDIT_REFUSED, "X@0 1@100"},
        {"0@0 Z@100", SE_SET_TOGGLE, 150, SE_EDIT_REFUSED, "0@0 Z@100"},
        {"0@0 Z@100", SE_SET_LOW, 150, SE_EDIT_CHANGED, "0@0 Z@100 0@150"},
    };
    for (const Case& c : cases) {
        Owned o(c.before);
        o.s->deviation = 1.0f;
        EXPECT_EQ(se_set_transition(o.s, c.kind, c.time), c.result) << c.before << " " << c.kind << " " << c.time;
        EXPECT_EQ(text(o.s), c.after) << c.before << " " << c.kind << " " << c.time;
    }
}

TEST(TransitionEdits, ATimeIsTakenAsATransitionHoldsIt) {
    // A transition keeps its time in single precision: 0.3 ns is held as 0.300000012 ns. A
    // value set at 0.3 ns (a pick snapped to a grid of 0.1 ns) stands at that transition's
    // time: Low there replaces the 1 and, the value before being 0, leaves 0 alone; Toggle
    // there turns the 1 into 0 the same way.
    for (SeSetKind kind : {SE_SET_LOW, SE_SET_TOGGLE}) {
        Owned o("0@0 1@0.3");
        EXPECT_EQ(se_set_transition(o.s, kind, 0.3), SE_EDIT_CHANGED) << kind;
        EXPECT_EQ(text(o.s), "0@0") << kind;
    }
    Owned o("0@0 1@0.3");
    EXPECT_EQ(se_transition_in_force(o.s, 0.3), nth(o.s, 1)) << "in force from its own time";
    // Move group: the 1 at 0.9 ns dragged to 0.7 ns (seven steps of a grid of 0.1 ns, just
    // above the 0.7 ns that single precision holds): the 0 at 0.7 ns is passed and goes, and
    // then the moved 1 repeats the 1 before it and goes too.
    Owned g("0@0 1@0.2 0@0.7 1@0.9");
    double to = 7 * static_cast<double>(0.1f);
    EXPECT_EQ(se_group_transitions(g.s, SE_GROUP_MOVE, 0.8, 1.0, to - static_cast<double>(0.9f)), SE_EDIT_CHANGED);
    EXPECT_EQ(text(g.s), "0@0 1@0.2");
    // A clock of one period on the same grid: the old 1 at 0.6 ns lies at its end and goes.
    Owned c("0@0 1@0.6");
    double h = static_cast<double>(0.1f);
    EXPECT_EQ(se_generate_clock(c.s, 1, 0, 1, 3 * h, 3 * h), SE_EDIT_CHANGED);
    EXPECT_EQ(text(c.s), "1@0 0@0.3");
}

TEST(TransitionEdits, NewTransitionsTakeTheSignalsDeviation) {
    Owned o("0@0");
    o.s->deviation = 2.5f;
    se_set_transition(o.s, SE_SET_HIGH, 100);
    EXPECT_EQ(text(o.s), "0@0 1@100/2.5");
}

TEST(TransitionEdits, DeleteOneAllAndBetween) {
    {
        Owned o("0@0 1@100 0@200");
        EXPECT_EQ(se_delete_transition(o.s, nth(o.s, 0)), SE_EDIT_REFUSED);
        EXPECT_EQ(text(o.s), "0@0 1@100 0@200");
        EXPECT_EQ(se_delete_transition(o.s, nth(o.s, 1)), SE_EDIT_CHANGED);
        EXPECT_EQ(text(o.s), "0@0") << "deleting the 1 of 0-1-0 leaves a single 0";
    }
    {
        Owned o("0@0 1@100 0@200 1@300");
        se_delete_transition(o.s, nth(o.s, 2));
        EXPECT_EQ(text(o.s), "0@0 1@100");
        Owned last("0@0 1@100 0@200 1@300");
        se_delete_transition(last.s, nth(last.s, 3));
        EXPECT_EQ(text(last.s), "0@0 1@100 0@200");
    }
    {
        Owned o("0@0 1@100 0@200");
        EXPECT_EQ(se_delete_all_transitions(o.s), SE_EDIT_CHANGED);
        EXPECT_EQ(text(o.s), "0@0");
        EXPECT_EQ(se_delete_all_transitions(o.s), SE_EDIT_NONE);
    }
    struct Case {
        double lo, hi;
        SeEdit result;
        const char* after;
    } cases[] = {
        {50, 250, SE_EDIT_CHANGED, "0@0 1@300 0@400"},
        {50, 350, SE_EDIT_CHANGED, "0@0"},                   // 0@400 repeats the 0 before the run
        {100, 200, SE_EDIT_CHANGED, "0@0 1@100 0@400"},     // 100 is not after the lower time
        {-10, 50, SE_EDIT_NONE, kFive},                      // the first transition stays
        {0, 500, SE_EDIT_CHANGED, "0@0"},
    };
    for (const Case& c : cases) {
        Owned o(kFive);
        EXPECT_EQ(se_delete_transitions_between(o.s, c.lo, c.hi), c.result) << c.lo << " " << c.hi;
        EXPECT_EQ(text(o.s), c.after) << c.lo << " " << c.hi;
    }
}

TEST(TransitionEdits, MoveAndShove) {
    struct Case {
        bool shove;
        int which;
        double to;
        SeEdit result;
        const char* after;
    } cases[] = {
        {false, 1, 350, SE_EDIT_CHANGED, "0@0 1@350 0@400"},          // later past two: both go
        {false, 1, 250, SE_EDIT_CHANGED, "0@0 1@250 0@400"},          // and the next of its value
        {false, 4, 150, SE_EDIT_CHANGED, "0@0 1@100 0@150"},
        {false, 3, 50, SE_EDIT_CHANGED, "0@0 1@50 0@400"},
        {false, 2, 50, SE_EDIT_CHANGED, "0@0 1@300 0@400"},           // onto its own value: it goes
        {false, 1, 100, SE_EDIT_NONE, kFive},
        {false, 0, 50, SE_EDIT_REFUSED, kFive},
        // Before 0: taken as 0, so the moved transition becomes the initial one at 0.
        {false, 3, -50, SE_EDIT_CHANGED, "1@0 0@400"},
        {false, 1, 0, SE_EDIT_CHANGED, "1@0 0@200 1@300 0@400"},
        {true, 1, 150, SE_EDIT_CHANGED, "0@0 1@150 0@250 1@350 0@450"},
        {true, 2, 120, SE_EDIT_CHANGED, "0@0 1@100 0@120 1@220 0@320"},
        {true, 2, 80, SE_EDIT_CHANGED, "0@0 1@180 0@280"},            // onto its own value: it goes
        {true, 3, -10, SE_EDIT_CHANGED, "1@0 0@100"},
        {true, 0, 50, SE_EDIT_REFUSED, kFive},
        {true, 2, 200, SE_EDIT_NONE, kFive},
    };
    for (const Case& c : cases) {
        Owned o(kFive);
        StimuliTransition* t = nth(o.s, c.which);
        SeEdit r = c.shove ? se_shove_transition(o.s, t, c.to) : se_move_transition(o.s, t, c.to);
        EXPECT_EQ(r, c.result) << (c.shove ? "shove " : "move ") << c.which << " to " << c.to;
        EXPECT_EQ(text(o.s), c.after) << (c.shove ? "shove " : "move ") << c.which << " to " << c.to;
    }
}

TEST(TransitionEdits, ATimeBeyondSinglePrecisionIsRefusedAndChangesNothing) {
    Owned o("0@0 1@100 0@3e38");
    EXPECT_EQ(se_shove_transition(o.s, nth(o.s, 1), 1e38), SE_EDIT_REFUSED);
    EXPECT_EQ(text(o.s), "0@0 1@100 0@" + se_time_label(3e38f));
    EXPECT_EQ(se_group_transitions(o.s, SE_GROUP_SHOVE, 50, 0, 1e38), SE_EDIT_REFUSED);
    EXPECT_EQ(se_set_transition(o.s, SE_SET_HIGH, 1e39), SE_EDIT_REFUSED);
}

TEST(TransitionEdits, Groups) {
    struct Case {
        SeGroupMode mode;
        double t1, t2, d;
        SeEdit result;
        const char* after;
    } cases[] = {
        {SE_GROUP_MOVE, 150, 350, 50, SE_EDIT_CHANGED, "0@0 1@100 0@250 1@350 0@400"},
        {SE_GROUP_MOVE, 150, 250, 150, SE_EDIT_CHANGED, "0@0 1@100 0@350"},  // passes 1@300; 0@400 repeats
        {SE_GROUP_MOVE, 150, 350, -60, SE_EDIT_CHANGED, "0@0 1@100 0@140 1@240 0@400"},
        {SE_GROUP_MOVE, 150, 350, -150, SE_EDIT_CHANGED, "0@0 1@150 0@400"},  // onto the initial 0
        // Reaching 0 or before: the first member becomes the initial transition.
        {SE_GROUP_MOVE, 50, 150, -120, SE_EDIT_CHANGED, "1@0 0@200 1@300 0@400"},
        {SE_GROUP_MOVE, 50, 250, -100, SE_EDIT_CHANGED, "1@0 0@100 1@300 0@400"},
        {SE_GROUP_MOVE, 50, 250, -200, SE_EDIT_CHANGED, "0@0 1@300 0@400"},   // the next one lands on 0
        {SE_GROUP_MOVE, 450, 500, 10, SE_EDIT_NONE, kFive},
        {SE_GROUP_MOVE, 0, 50, 10, SE_EDIT_NONE, kFive},                     // the initial one is no member
        {SE_GROUP_SHOVE, 150, 0, 50, SE_EDIT_CHANGED, "0@0 1@100 0@250 1@350 0@450"},
        {SE_GROUP_SHOVE, 150, 0, -60, SE_EDIT_CHANGED, "0@0 1@100 0@140 1@240 0@340"},
        {SE_GROUP_SHOVE, 150, 0, -150, SE_EDIT_CHANGED, "0@0 1@150 0@250"},
        {SE_GROUP_SHOVE, 350, 0, -500, SE_EDIT_CHANGED, "0@0"},
        {SE_GROUP_COPY, 50, 250, 120, SE_EDIT_CHANGED, "0@0 1@100 0@200 1@220 0@320"},
        {SE_GROUP_COPY, 50, 150, -90, SE_EDIT_CHANGED, "0@0 1@10 0@200 1@300 0@400"},
        {SE_GROUP_COPY, 50, 150, -150, SE_EDIT_CHANGED, kFive},   // before 0, and 0@0 stands at 0
        {SE_GROUP_COPY, 350, 450, -250, SE_EDIT_CHANGED, "0@0 1@100 0@150 1@300 0@400"},
    };
    for (const Case& c : cases) {
        Owned o(kFive);
        EXPECT_EQ(se_group_transitions(o.s, c.mode, c.t1, c.t2, c.d), c.result)
            << c.mode << " " << c.t1 << ".." << c.t2 << " by " << c.d;
        EXPECT_EQ(text(o.s), c.after) << c.mode << " " << c.t1 << ".." << c.t2 << " by " << c.d;
    }
}

TEST(TransitionEdits, ACopyLandingOnATransitionIsKept) {
    Owned o("0@0 1@100/2 0@200 1@300 0@400");
    EXPECT_EQ(se_group_transitions(o.s, SE_GROUP_COPY, 50, 150, 200), SE_EDIT_CHANGED);
    EXPECT_EQ(text(o.s), "0@0 1@100/2 0@200 1@300/2 0@400");
}

TEST(TransitionEdits, Modify) {
    struct Case {
        int which;
        int value;
        double mean, deviation;
        SeEdit result;
        const char* after;
    } cases[] = {
        {2, 1, 200, 1, SE_EDIT_CHANGED, "0@0 1@100 0@400"},
        {3, 1, 50, 1, SE_EDIT_CHANGED, "0@0 1@50 0@200"},
        {3, 1, 0, 1, SE_EDIT_CHANGED, "1@0 0@200"},                 // at 0 it is the initial one
        {3, 1, -5, 1, SE_EDIT_CHANGED, "1@0 0@200"},
        {3, 1, 300, 2, SE_EDIT_CHANGED, "0@0 1@100 0@200 1@300/2 0@400"},
        {3, 1, 300, 1, SE_EDIT_NONE, kFive},
        // The first transition keeps time 0, whatever time is asked.
        {0, 0, 50, 3, SE_EDIT_CHANGED, "0@0/3 1@100 0@200 1@300 0@400"},
        {0, 0, 50, 1, SE_EDIT_NONE, kFive},
        {0, 1, 0, 1, SE_EDIT_CHANGED, "1@0 0@200 1@300 0@400"},
    };
    for (const Case& c : cases) {
        Owned o(kFive);
        EXPECT_EQ(se_modify_transition(o.s, nth(o.s, c.which), c.value, c.mean, c.deviation), c.result) << c.which;
        EXPECT_EQ(text(o.s), c.after) << c.which << " to " << c.value << "@" << c.mean;
    }
}

}  // namespace
