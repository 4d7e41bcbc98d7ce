// Carrying a net's label and voltage over joined copper: through track ends, pads, planes and
// their holes, never onto silk lines or blocking areas, stopping only at copper that carries
// both already; and the command loop clearing the refused flag before every command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_util.h"
#include "pcb/board/pads.h"
#include "pcb/editor/pdialog.h"
#include "pcb/commands/ptrack.h"

using namespace edtest;
using namespace cmdtest;

namespace {

class Spread : public EmptyBoardTest {
protected:
    // A track from (x1, y1) to (x2, y2) on a layer with its ends on the given elements (0: free;
    // the pad or segment number 1), labelled.
    int32_t track(int32_t number, int32_t layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t start,
                  int32_t end, const char* label) {
        const int32_t r = b_.add({id(PCB_TRACK, number), 0, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                                  std::max(y1, y2), start, end, start ? w(start, 0) : 0, end ? w(end, 0) : 0, layer, 1,
                                  start ? 1 : 0, end ? 1 : 0, 0, 0, 7, 14},
                                 {x1, y1, x2, y2});
        ws_put_text(b_.s, r, 20, label, 8);
        return r;
    }
    // A one-pad component at (x, y) whose first connection words name the tracks given.
    int32_t pad(int32_t number, int32_t x, int32_t y) {
        return b_.add({id(PCB_COMPONENT, number), 0, x - 28, y - 28, x + 28, y + 28, 0, 0, 0, 28, 39, 1, x, y},
                      std::vector<int32_t>(32, 0));
    }
    // Rewrites word 6 or 7 (and 8 or 9) of a track: its end on an element.
    void end_on(int32_t track_record, int end, int32_t element) {
        b_.put(track_record, 6 + end, {element});
        b_.put(track_record, 8 + end, {w(element, 0)});
        b_.put(track_record, 12 + end, {1});
    }
    void voltage(int32_t r, int32_t v) { b_.put(r, 14, {1, v}); }
    std::string label(int32_t r) { return ws_text_field(b_.s, r, 20, 8); }
};

TEST_F(Spread, VoltageReachesPastCopperThatHasTheLabelOnly) {
    // T1 - T2 - T3 all labelled A, none with a voltage: T2 already carries the label but not the
    // voltage, so the walk goes through it.
    const int32_t t1 = track(1, 0, 100, 100, 500, 100, 0, 0, "A");
    const int32_t t2 = track(2, 0, 500, 100, 900, 100, 0, 0, "A");
    const int32_t t3 = track(3, 0, 900, 100, 1300, 100, 0, 0, "A");
    end_on(t2, 0, t1);
    end_on(t3, 0, t2);
    EXPECT_EQ(pcmd_spread_net_attributes(t1, "A", 5), 3);
    for (int32_t r : {t1, t2, t3}) {
        EXPECT_EQ(w(r, 14), 1) << r;
        EXPECT_EQ(w(r, 15), 5) << r;
        EXPECT_EQ(label(r), "A");
    }
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(Spread, StopsAtCopperCarryingLabelAndVoltage) {
    // T2 carries A at 5 V already: T3 behind it is not reached (its stale label stays).
    const int32_t t1 = track(1, 0, 100, 100, 500, 100, 0, 0, "#1");
    const int32_t t2 = track(2, 0, 500, 100, 900, 100, 0, 0, "A");
    const int32_t t3 = track(3, 0, 900, 100, 1300, 100, 0, 0, "B");
    voltage(t2, 5);
    end_on(t1, 1, t2);
    end_on(t3, 0, t2);
    EXPECT_EQ(pcmd_spread_net_attributes(t1, "A", 5), 1);
    EXPECT_EQ(label(t1), "A");
    EXPECT_EQ(label(t3), "B");
    EXPECT_EQ(w(t3, 14), 0);
}

TEST_F(Spread, ThroughPadsPlanesAndHolesButNeverSilkOrBlockingAreas) {
    // P1 holds T1 and T2; T2's end lies on the plane G1 (layer 7) with the hole G2; a silk line
    // S3 starts on T1; the blocking area G3 is named by P1's third connection word.
    const int32_t p1 = pad(1, 1000, 1000);
    const int32_t t1 = track(1, 0, 1000, 1000, 1500, 1000, 0, 0, "#4");
    const int32_t g1 = b_.add({id(PCB_PLANE, 1), 0, 2000, 0, 3000, 1000, 0, 0, 0, 0, 7, 4},
                              {2000, 0, 3000, 0, 3000, 1000, 2000, 1000, 2000, 0});
    const int32_t g2 = b_.add({id(PCB_PLANE, 2), 0, 2100, 100, 2200, 200, 0, 0, 0, 0, 7, 3},
                              {2100, 100, 2200, 100, 2200, 200, 2100, 100});
    b_.put(g1, 26, {g2});
    b_.put(g2, 24, {g1});
    const int32_t t2 = track(2, 7, 1000, 1000, 2000, 500, 0, 0, "");
    const int32_t s3 = track(3, LAYER_SC, 1500, 1000, 1500, 1500, 0, 0, "");
    const int32_t g3 = b_.add({id(PCB_PLANE, 3), 0, 3000, 2000, 3500, 2500, 0, 0, 0, 0, 0, 4, 0, 1},
                              {3000, 2000, 3500, 2000, 3500, 2500, 3000, 2500, 3000, 2000});
    end_on(t1, 0, p1);
    end_on(t2, 0, p1);
    b_.put(t2, 19, {0});
    end_on(t2, 1, g1);
    end_on(s3, 0, t1);
    b_.put(p1, 32, {t1, t2, g3});
    ASSERT_EQ(board_faults(b_.s), std::vector<std::string>{});
    EXPECT_EQ(pcmd_is_copper(t1), 1);
    EXPECT_EQ(pcmd_is_copper(s3), 0);
    EXPECT_EQ(pcmd_is_copper(g3), 0);
    EXPECT_EQ(pcmd_is_copper(p1), 0);

    EXPECT_EQ(pcmd_spread_net_attributes(t1, "GND", 0), 4);
    for (int32_t r : {t1, t2, g1, g2}) {
        EXPECT_EQ(label(r), "GND") << r;
        EXPECT_EQ(w(r, 14), 1) << r;
        EXPECT_EQ(w(r, 15), 0) << r;
    }
    for (int32_t r : {s3, g3}) {
        EXPECT_EQ(label(r), "") << r;
        EXPECT_EQ(w(r, 14), 0) << r;
    }
    // From the pad-like element: every pad's copper; no voltage given leaves the voltages.
    EXPECT_EQ(pcmd_spread_net_attributes(p1, "0V", PCMD_NO_VOLTAGE), 4);
    EXPECT_EQ(label(g2), "0V");
    EXPECT_EQ(w(g2, 14), 1);
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(Spread, LoopOfTracksEndsAndLongLabelsFollow) {
    // T1 and T2 end on each other at both ends: the walk visits each once.
    const int32_t t1 = track(1, 0, 100, 100, 500, 100, 0, 0, "");
    const int32_t t2 = track(2, 0, 500, 100, 100, 100, 0, 0, "");
    end_on(t1, 0, t2);
    end_on(t1, 1, t2);
    end_on(t2, 0, t1);
    end_on(t2, 1, t1);
    EXPECT_EQ(pcmd_spread_net_attributes(t2, "CLOCK_SIGNAL_A", PCMD_NO_VOLTAGE), 2);
    EXPECT_EQ(label(t1), "CLOCK_SIGNAL_A");
    EXPECT_EQ(w(t1, 20), 128);   // the long form
    EXPECT_EQ(pcmd_spread_net_attributes(t2, "CLOCK_SIGNAL_A", PCMD_NO_VOLTAGE), 0);
}

TEST_F(Spread, EveryCommandStartsWithTheRefusedAndQuitFlagsClear) {
    start("", 302);
    EditorState& e = pcb_editor();
    e.refused = true;
    e.quit = true;
    const MenuConfig* c = pcb_menu_configuration();
    const MenuItem& fetch = c->items[c->ranges[0].first];
    ASSERT_EQ(menu_dispatch_pick(1, PCB_VIEW_MENU, fetch.column + 5.0, fetch.row + 10.0, 0), MENU_HIT);
    EXPECT_FALSE(e.refused);
    EXPECT_FALSE(e.quit);
}

}  // namespace

namespace {

// Storing and joining tracks, case by case on a board of its own: a two-row component P1 of 4
// pads at (1000, 1000) (pad 1 there, 4 connection words a pad from word 32), the vias V1 at
// (2000, 1000) and V2 at (3000, 1000) (words 28-31), and copper added by each case.
class StoreTrack : public CommandTest {
protected:
    struct Board {
        edtest::Board b{4000, 3000};
        int32_t p1 = 0, v1 = 0, v2 = 0;
        int32_t tracks = 0;
        int32_t extra = 0;   // a track a case keeps for its check
        Board() {
            p1 = b.add({id(PCB_COMPONENT, 1), 0, 972, 972, 1128, 1328, 0, 0, 0, 28, 39, 4, 1000, 1000, 933, 933, 1167,
                        1367, 100, 300},
                       std::vector<int32_t>(32, 0));
            v1 = via(1, 2000, 1000);
            v2 = via(2, 3000, 1000);
        }
        int32_t via(int32_t n, int32_t x, int32_t y) {
            return b.add({id(PCB_VIA, n), 0, x - 28, y - 28, x + 28, y + 28, 0, 0, 0, 0, 0, 1, x, y, x - 28, y - 28,
                          x + 28, y + 28});
        }
        int32_t w(int32_t r, int32_t k) const { return ws_peek(b.s, r, k); }
        // A stub track from the pad at (element, pad, connection word) to a free point, labelled,
        // with a voltage unless PCMD_NO_VOLTAGE.
        int32_t stub(int32_t element, int32_t pad, int32_t word, const char* label, int32_t voltage) {
            const int32_t x = element == p1 ? 1000 : w(element, 12), y = w(element, 13);
            const int32_t r = b.add({id(PCB_TRACK, ++tracks), 0, x, y, x, y + 500, element, 0, w(element, 0), 0, 0, 1,
                                     pad, 0, voltage == PCMD_NO_VOLTAGE ? 0 : 1,
                                     voltage == PCMD_NO_VOLTAGE ? 0 : voltage, 7, 14, word - (element == p1 ? 32 : 28)},
                                    {x, y, x, y + 500});
            ws_put_text(b.s, r, 20, label, 8);
            b.put(element, word, {r});
            return r;
        }
        TrackEnd at(int32_t element, int32_t index) const { return TrackEnd{element, index, 0, w(element, 0), 0, 0, ""}; }
        std::string label(int32_t r) const { return ws_text_field(b.s, r, 20, 8); }
        void put(int32_t r, int32_t word, const std::vector<int32_t>& v) { b.put(r, word, v); }
    };
    // The vertex buffer: a straight line from (x1, y1) to (x2, y2).
    static int line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        EditorState& e = pcb_editor();
        e.vertex_x[0] = x1;
        e.vertex_y[0] = y1;
        e.vertex_x[1] = x2;
        e.vertex_y[1] = y2;
        return 2;
    }
    // A zigzag of n points from (100, 2000) to the right, 10 mils a step, 50 up and down.
    static int zigzag(int n) {
        EditorState& e = pcb_editor();
        for (int i = 0; i < n; ++i) {
            e.vertex_x[i] = 100 + 10 * i;
            e.vertex_y[i] = 2000 + (i % 2) * 50;
        }
        return n;
    }
};

TEST_F(StoreTrack, TableOfStoresAndJoins) {
    struct Case {
        const char* name;
        // Sets up copper and the vertex buffer; fills the ends; returns the point count.
        int (*setup)(Board& b, TrackEnd* start, TrackEnd* end);
        bool stored;
        const char* message;   // shown on the dialogue line ("" none expected)
        // Checks the board after the store (record: the new track, 0 when none).
        void (*check)(Board& b, int32_t record);
    };
    const Case cases[] = {
        {"two labelled nets",
         [](Board& b, TrackEnd* s, TrackEnd* e) {
             b.stub(b.p1, 1, 32, "A", PCMD_NO_VOLTAGE);
             b.stub(b.v1, 1, 28, "B", PCMD_NO_VOLTAGE);
             *s = b.at(b.p1, 1);
             *e = b.at(b.v1, 1);
             return line(1000, 1000, 2000, 1000);
         },
         false, "Sorry, different connection labels (A and B)",
         [](Board& b, int32_t) {
             EXPECT_EQ(b.w(b.p1, 33), 0);
             EXPECT_EQ(b.w(b.v1, 29), 0);
             EXPECT_EQ(pcb_editor().highest[PCB_TRACK], 2);
             EXPECT_TRUE(pcb_editor().refused);
         }},
        {"labelled to free",
         [](Board& b, TrackEnd* s, TrackEnd* e) {
             b.stub(b.p1, 1, 32, "A", PCMD_NO_VOLTAGE);
             *s = b.at(b.p1, 1);
             *e = TrackEnd{};
             return line(1000, 1000, 1000, 600);
         },
         true, "",
         [](Board& b, int32_t t) {
             EXPECT_EQ(b.label(t), "A");
             EXPECT_EQ(b.w(b.p1, 33), t);   // the pad's second word
             EXPECT_EQ(b.w(t, 18), 1);
             EXPECT_EQ(b.w(t, 6), b.p1);
             EXPECT_EQ(b.w(t, 8), id(PCB_COMPONENT, 1));
             EXPECT_EQ(b.w(t, 12), 1);
             EXPECT_EQ(b.w(t, 7), 0);
             EXPECT_EQ(b.w(t, 9), 0);
             EXPECT_EQ(b.w(t, 13), 0);
             EXPECT_EQ(b.w(t, 0), id(PCB_TRACK, 2));
             EXPECT_EQ(b.w(t, 10), LAYER_C);
             EXPECT_EQ(b.w(t, 11), 1);
             EXPECT_EQ(b.w(t, 16), 7);
             EXPECT_EQ(b.w(t, 17), 14);
             EXPECT_EQ(b.w(t, 2), 1000);
             EXPECT_EQ(b.w(t, 3), 600);
             EXPECT_EQ(b.w(t, 4), 1000);
             EXPECT_EQ(b.w(t, 5), 1000);
         }},
        {"numbered net joined to a named one",
         [](Board& b, TrackEnd* s, TrackEnd* e) {
             // V1 carries #3 on two tracks, the second ending on the first's segment 1.
             const int32_t t1 = b.stub(b.v1, 1, 28, "#3", PCMD_NO_VOLTAGE);
             const int32_t t2 = b.b.add({id(PCB_TRACK, ++b.tracks), 0, 2000, 1300, 2400, 1300, t1, 0,
                                         id(PCB_TRACK, 1), 0, 0, 1, 1, 0, 0, 0, 7, 14},
                                        {2000, 1300, 2400, 1300});
             ws_put_text(b.b.s, t2, 20, "#3", 8);
             b.put(t1, 34, {-2000});   // its junction mark
             b.extra = t2;
             b.stub(b.p1, 1, 32, "A", PCMD_NO_VOLTAGE);
             *s = b.at(b.v1, 1);
             *e = b.at(b.p1, 1);
             return line(2000, 1000, 1000, 1000);
         },
         true, "",
         [](Board& b, int32_t t) {
             for (int32_t r : {t, b.w(b.v1, 28), b.extra}) EXPECT_EQ(b.label(r), "A") << r;
             EXPECT_EQ(b.w(b.v1, 29), t);
             EXPECT_EQ(b.w(b.p1, 33), t);
         }},
        {"5 V against 12 V",
         [](Board& b, TrackEnd* s, TrackEnd* e) {
             b.stub(b.p1, 1, 32, "#1", 5);
             b.stub(b.v1, 1, 28, "#2", 12);
             *s = b.at(b.p1, 1);
             *e = b.at(b.v1, 1);
             return line(1000, 1000, 2000, 1000);
         },
         false, "Cannot connect 5 Volt to 12 Volt.",
         [](Board& b, int32_t) {
             EXPECT_EQ(b.w(b.p1, 33), 0);
             EXPECT_EQ(b.w(b.v1, 29), 0);
             EXPECT_EQ(b.label(b.w(b.v1, 28)), "#2");
         }},
        {"5 V joined to a free net",
         [](Board& b, TrackEnd* s, TrackEnd* e) {
             b.stub(b.v1, 1, 28, "#2", 5);
             *s = TrackEnd{};
             *e = b.at(b.v1, 1);
             return line(1500, 1500, 2000, 1000);
         },
         true, "",
         [](Board& b, int32_t t) {
             EXPECT_EQ(b.label(t), "#2");
             EXPECT_EQ(b.w(t, 14), 1);
             EXPECT_EQ(b.w(t, 15), 5);
             EXPECT_EQ(b.w(b.v1, 29), t);
             EXPECT_EQ(b.w(t, 19), 1);
         }},
        {"a fifth track on a pad",
         [](Board& b, TrackEnd* s, TrackEnd* e) {
             for (int32_t k = 0; k < 4; ++k) b.stub(b.p1, 1, 32 + k, "A", PCMD_NO_VOLTAGE);
             *s = TrackEnd{};
             *e = b.at(b.p1, 1);
             return line(500, 500, 1000, 1000);
         },
         false, "No more connections to that pad.",
         [](Board&, int32_t) { EXPECT_EQ(pcb_editor().highest[PCB_TRACK], 4); }},
        {"a fourth track on a via takes word 31",
         [](Board& b, TrackEnd* s, TrackEnd* e) {
             for (int32_t k = 0; k < 3; ++k) b.stub(b.v1, 1, 28 + k, "#1", PCMD_NO_VOLTAGE);
             *s = TrackEnd{};
             *e = b.at(b.v1, 1);
             return line(1500, 500, 2000, 1000);
         },
         true, "", [](Board& b, int32_t t) { EXPECT_EQ(b.w(b.v1, 31), t); }},
        {"a fifth track on a via",
         [](Board& b, TrackEnd* s, TrackEnd* e) {
             for (int32_t k = 0; k < 4; ++k) b.stub(b.v1, 1, 28 + k, "#1", PCMD_NO_VOLTAGE);
             *s = TrackEnd{};
             *e = b.at(b.v1, 1);
             return line(1500, 500, 2000, 1000);
         },
         false, "No more connections to that pad.",
         [](Board& b, int32_t) {
             EXPECT_EQ(pcb_editor().highest[PCB_TRACK], 4);
             EXPECT_EQ(b.w(b.v2, 0), id(PCB_VIA, 2));   // nothing written past the via's four words
         }},
        {"both ends on one pad take two words",
         [](Board& b, TrackEnd* s, TrackEnd* e) {
             *s = b.at(b.p1, 1);
             *e = b.at(b.p1, 1);
             EditorState& ed = pcb_editor();
             const int32_t xs[] = {1000, 700, 700, 1000}, ys[] = {1000, 1000, 700, 1000};
             for (int i = 0; i < 4; ++i) {
                 ed.vertex_x[i] = xs[i];
                 ed.vertex_y[i] = ys[i];
             }
             return 4;
         },
         true, "",
         [](Board& b, int32_t t) {
             EXPECT_EQ(b.w(b.p1, 32), t);
             EXPECT_EQ(b.w(b.p1, 33), t);
             EXPECT_EQ(b.w(t, 18), 0);
             EXPECT_EQ(b.w(t, 19), 1);
             EXPECT_EQ(b.label(t), "#1");
         }},
        {"an end on a track's segment marks its far vertex",
         [](Board& b, TrackEnd* s, TrackEnd* e) {
             const int32_t t1 = b.stub(b.v2, 1, 28, "CLK", PCMD_NO_VOLTAGE);
             *s = TrackEnd{};
             *e = b.at(t1, 1);
             return line(2500, 1200, 3000, 1200);
         },
         true, "",
         [](Board& b, int32_t t) {
             const int32_t t1 = b.w(b.v2, 28);
             EXPECT_EQ(b.w(t1, 32), 3000);    // vertex 0 unmarked
             EXPECT_EQ(b.w(t1, 34), -3000);   // vertex 1 marked
             EXPECT_EQ(b.w(t, 7), t1);
             EXPECT_EQ(b.w(t, 9), id(PCB_TRACK, 1));
             EXPECT_EQ(b.w(t, 13), 1);
             EXPECT_EQ(b.w(t, 19), 0);
             EXPECT_EQ(b.label(t), "CLK");
         }},
        {"101 points",
         [](Board&, TrackEnd* s, TrackEnd* e) {
             *s = TrackEnd{};
             *e = TrackEnd{};
             return zigzag(101);
         },
         true, "",
         [](Board& b, int32_t t) {
             EXPECT_EQ(b.w(t, 11), 100);
             EXPECT_EQ(b.w(t, 32 + 2 * 100), 1100);
             EXPECT_EQ(b.w(t, 33 + 2 * 100), 2000);
         }},
        {"102 points",
         [](Board&, TrackEnd* s, TrackEnd* e) {
             *s = TrackEnd{};
             *e = TrackEnd{};
             return zigzag(102);
         },
         false, "Too many bends in Track", [](Board&, int32_t) { EXPECT_EQ(pcb_editor().highest[PCB_TRACK], 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board b;
        use(b.b.s);
        start("", 302);
        TrackEnd s{}, e{};
        const int n = c.setup(b, &s, &e);
        pcb_editor_count_highest();
        const int32_t record = pcmd_store_track(n, &s, &e);
        EXPECT_EQ(record != 0, c.stored);
        if (c.message[0]) {
            EXPECT_TRUE(dialogue_has(c.message));
        }
        c.check(b, record);
        EXPECT_EQ(board_faults(b.b.s), std::vector<std::string>{});
    }
}

TEST_F(StoreTrack, WidthsAreHeldTo1To250) {
    struct Case {
        int32_t working, width, code;
    };
    // Code: q = round(w / 29), r = round(w / 2) for q 0, else round(w / 2q); 256 q + r.
    const Case cases[] = {{14, 14, 7}, {60, 60, 527}, {0, 1, 1}, {250, 250, 9 * 256 + 14}, {255, 250, 9 * 256 + 14}};
    for (const Case& c : cases) {
        Board b;
        use(b.b.s);
        start("", 302);
        pcb_editor().defaults.track_width = c.working;
        TrackEnd s{}, e{};
        const int32_t t = pcmd_store_track(line(100, 100, 600, 100), &s, &e);
        ASSERT_NE(t, 0) << c.working;
        EXPECT_EQ(b.w(t, 17), c.width) << c.working;
        EXPECT_EQ(b.w(t, 16), c.code) << c.working;
    }
}

}  // namespace

namespace {

// Make ties an end only to copper of the working layer: a blocking area's edge and a track on
// another layer leave the ends free; a track on the working layer takes the end.
TEST_F(Spread, MakeTiesOnlyToCopperOnTheWorkingLayer) {
    b_.add({id(PCB_PLANE, 1), 0, 1000, 1000, 2000, 2000, 0, 0, 0, 0, 0, 4, 0, 1},
           {1000, 1000, 2000, 1000, 2000, 2000, 1000, 2000, 1000, 1000});
    const int32_t t7 = track(1, 7, 500, 500, 500, 2500, 0, 0, "N7");
    const int32_t t0 = track(2, 0, 3000, 500, 3000, 2500, 0, 0, "C0");
    pcb_editor_count_highest();
    // From the area's edge at (1500, 1000) to the layer-7 track at (500, 1000): both ends free;
    // then from (2500, 1500) to the layer-C track at (3000, 1500): tied to it.
    start(at(1500, 1000) + at(500, 1000) + "key X\n" + at(2500, 1500) + at(3000, 1500) + menu_pick(), 302);
    pcmd_make_track();
    const int32_t first = t0 + 2, second = first + 2;
    EXPECT_EQ(w(first, 0), id(PCB_TRACK, 3));
    for (int word : {6, 7, 8, 9}) EXPECT_EQ(w(first, word), 0) << word;
    EXPECT_EQ(w(first, 32), 1500);
    EXPECT_EQ(w(first, 34), 500);
    EXPECT_EQ(w(second, 0), id(PCB_TRACK, 4));
    EXPECT_EQ(w(second, 7), t0);
    EXPECT_EQ(w(second, 9), id(PCB_TRACK, 2));
    EXPECT_EQ(label(second), "C0");
    EXPECT_EQ(w(t0, 34), -3000);   // its junction mark on vertex 1
    EXPECT_EQ(label(t7), "N7");
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

}  // namespace

namespace {

// A via goes through every layer, so its room is tested against elements of every layer: a
// flat pack on the non-component side conflicts with a via placed over it while the working
// layer is the component side.
TEST_F(Spread, ViaRoomIsTestedOnEveryLayer) {
    // F1: two pins, one in the first row, on side N (word 10 = 1 x 2 + 1), box (900, 900)-(1100, 1100).
    b_.add({id(PCB_FLAT_PACK, 1), 0, 900, 900, 1100, 1100, 0, 0, 0, 100, 3, 2, 1000, 1000, 40, 40},
           std::vector<int32_t>(8, 0));
    ASSERT_EQ(pcb_editor().work_layer, LAYER_C);
    // Over F1 the violation is refused; then a via in the open at (2500, 1500).
    start(at(1000, 1000) + "key N\n" + at(2500, 1500) + menu_pick(), 334);
    pcmd_via_command();
    EXPECT_EQ(pcb_editor().highest[PCB_VIA], 1);
    int32_t vias = 0;
    for (int32_t r = pcb_first_element(b_.s); r > 0; r = pcb_next_element(b_.s, r)) {
        if (pcb_id_type(w(r, 0)) != PCB_VIA) continue;
        ++vias;
        EXPECT_EQ(w(r, 12), 2500);
        EXPECT_EQ(w(r, 13), 1500);
    }
    EXPECT_EQ(vias, 1);
}

}  // namespace

namespace {

// Make ties an end to a flat pack's pad only on the flat pack's side: from the component side
// the pad of a flat pack on the non-component side is no contact, from that side it is.
TEST_F(Spread, MakeTiesToAFlatPackPadOnlyOnItsSide) {
    // F1: two pins, one in the first row, on side N (word 10 = 1 x 2 + 1), pads inside its box.
    const int32_t f1 = b_.add({id(PCB_FLAT_PACK, 1), 0, 850, 850, 1150, 1150, 0, 0, 0, 100, 3, 2, 1000, 1000, 40, 40},
                              std::vector<int32_t>(8, 0));
    int32_t px = 0, py = 0;
    ASSERT_EQ(pcb_pad_position_at(b_.s, f1, PCB_FLAT_PACK, 1, &px, &py), 1);
    struct Case {
        int layer;
        bool tied;
    };
    for (const Case& c : {Case{LAYER_C, false}, Case{LAYER_NC, true}}) {
        SCOPED_TRACE(c.layer);
        pcb_editor().work_layer = c.layer;
        pcb_editor_count_highest();
        const int32_t number = pcb_editor().highest[PCB_TRACK] + 1;
        pui_message("\n", 0);
        // The pad's centre lies on the edge of the element's box: picked 10 mils inside.
        start(at(px, py + 10) + at(px, 2000) + "key X\n" + menu_pick(), 302);
        pcmd_make_track();
        int32_t t = 0;
        for (int32_t r = pcb_first_element(b_.s); r > 0; r = pcb_next_element(b_.s, r))
            if (w(r, 0) == id(PCB_TRACK, number)) t = r;
        ASSERT_NE(t, 0);
        EXPECT_EQ(w(t, 10), c.layer);
        if (c.tied) {
            EXPECT_EQ(w(t, 32), px);   // the track starts at the pad's centre
            EXPECT_EQ(w(t, 33), py);
        }
        EXPECT_EQ(w(t, 6), c.tied ? f1 : 0);
        EXPECT_EQ(w(t, 8), c.tied ? id(PCB_FLAT_PACK, 1) : 0);
        EXPECT_EQ(w(f1, 32), c.tied ? t : 0);   // pad 1's first connection word
        EXPECT_EQ(dialogue_has("NOTE! Unconnected end."), !c.tied);
    }
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

}  // namespace
