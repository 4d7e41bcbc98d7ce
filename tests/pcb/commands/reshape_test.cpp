// Reshaping tracks and planes: each command driven by picks, then the words of the edited
// element and of the tracks tied to it as worked out by hand, and the board's rules after
// every case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "command_util.h"
#include "pcb/commands/preshape.h"
#include "pcb/commands/ptrack.h"
#include "pcb/board/pads.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pstore.h"

using namespace edtest;
using namespace cmdtest;

namespace {

using Points = std::vector<int32_t>;

// One case of a command's table: the board, the picks and answers, the words expected.
struct Case {
    const char* name;
    std::function<void()> build;
    std::function<std::string()> script;
    const char* message;
    std::function<void()> check;
};

class Reshape : public CommandTest {
protected:
    // A fresh empty board for each case of a table.
    void fresh() {
        pcb_editor().work_store = nullptr;
        b_ = std::make_unique<Board>(4000, 3000);
        use(b_->s);
        pui_message("\n", 0);
    }
    void TearDown() override {
        pcb_editor().work_store = nullptr;
        b_.reset();
        CommandTest::TearDown();
    }
    int32_t w(int32_t r, int32_t k) const { return ws_peek(b_->s, r, k); }
    // A track through the points (x, y pairs) on a layer, labelled, with the room a stored track
    // of its segments reserves, or exactly `room` vertices when given.
    int32_t track(int32_t number, int32_t layer, const Points& xy, const char* label, int32_t room = 0) {
        const int32_t n = static_cast<int32_t>(xy.size()) / 2;
        int32_t box[4] = {99999, 99999, 0, 0};
        for (int32_t i = 0; i < n; ++i) {
            box[0] = std::min(box[0], std::abs(xy[2 * i]));
            box[1] = std::min(box[1], xy[2 * i + 1]);
            box[2] = std::max(box[2], std::abs(xy[2 * i]));
            box[3] = std::max(box[3], xy[2 * i + 1]);
        }
        Points cont = xy;
        cont.resize(2 * (room ? room : pgeo_reserved_vertices(n - 1, PGEO_LINE_COMMAND)), 0);
        const int32_t r = b_->add({id(PCB_TRACK, number), 0, box[0], box[1], box[2], box[3], 0, 0, 0, 0, layer, n - 1, 0,
                                   0, 0, 0, 7, 14},
                                  cont);
        ws_put_text(b_->s, r, 20, label, 8);
        return r;
    }
    // A staircase of 16 vertices from (100, 1000), steps of `step` right then up, which fills the
    // two records of a track: vertex i at (100 + step * ((i + 1) / 2), 1000 + step * (i / 2)).
    static Points stairs(int32_t step) {
        Points v;
        for (int32_t i = 0; i < 16; ++i) {
            v.push_back(100 + step * ((i + 1) / 2));
            v.push_back(1000 + step * (i / 2));
        }
        return v;
    }
    // A ground plane (or hole) through the closed outline given.
    int32_t plane(int32_t number, int32_t layer, const Points& xy) {
        const int32_t n = static_cast<int32_t>(xy.size()) / 2;
        int32_t box[4] = {99999, 99999, 0, 0};
        for (int32_t i = 0; i < n; ++i) {
            box[0] = std::min(box[0], xy[2 * i]);
            box[1] = std::min(box[1], xy[2 * i + 1]);
            box[2] = std::max(box[2], xy[2 * i]);
            box[3] = std::max(box[3], xy[2 * i + 1]);
        }
        Points cont = xy;
        cont.resize(2 * pgeo_reserved_vertices(n - 1, PGEO_LINE_COMMAND), 0);
        return b_->add({id(PCB_PLANE, number), 0, box[0], box[1], box[2], box[3], 0, 0, 0, 0, layer, n - 1}, cont);
    }
    // A one-pad through-hole component at (x, y).
    int32_t pad(int32_t number, int32_t x, int32_t y) {
        return b_->add({id(PCB_COMPONENT, number), 0, x - 28, y - 28, x + 28, y + 28, 0, 0, 0, 28, 39, 1, x, y},
                       Points(32, 0));
    }
    // Ties end (0 start, 1 end) of a track to an element: the pad or vertex index given; a pad
    // end takes connection word `slot` of pad 1; a track end marks the vertex of the track.
    void tie(int32_t t, int end, int32_t at, int32_t index, int32_t slot = 0) {
        b_->put(t, 6 + end, {at});
        b_->put(t, 8 + end, {w(at, 0)});
        b_->put(t, 12 + end, {index});
        if (pcb_is_pad_type(pcb_id_type(w(at, 0)))) {
            int32_t first = 0;
            pcb_pad_connection_words(pcb_id_type(w(at, 0)), w(at, 6), w(at, 11), 1, &first);
            b_->put(t, 18 + end, {slot});
            b_->put(at, first + slot, {t});
        } else if (pcb_id_type(w(at, 0)) == PCB_TRACK) {
            b_->put(at, 32 + 2 * index, {-std::abs(w(at, 32 + 2 * index))});
        }
    }
    Points vertices(int32_t r) {
        Points v;
        for (int32_t i = 0; i <= (w(r, 11) & 0xff); ++i) {
            v.push_back(w(r, 32 + 2 * i));
            v.push_back(w(r, 33 + 2 * i));
        }
        return v;
    }
    Points box(int32_t r) { return {w(r, 2), w(r, 3), w(r, 4), w(r, 5)}; }
    // The tie rules between tracks and the copper they end on, one line per broken rule: an end
    // tied to a track or plane holds an index within its vertices and lies on vertex `index` or
    // on the segment ending there (within a mil); a track's vertex is marked exactly when an
    // end tied to it holds its index; every vertex lies on the board.
    std::vector<std::string> tie_faults() {
        std::vector<std::string> faults;
        std::map<int32_t, std::set<int32_t>> named;
        const std::vector<int32_t> starts = pcb_element_starts(b_->s);
        auto type = [&](int32_t r) { return pcb_id_type(w(r, 0)); };
        for (int32_t r : starts) {
            if (type(r) != PCB_TRACK && type(r) != PCB_PLANE) continue;
            const Points v = vertices(r);
            for (size_t i = 0; i < v.size(); i += 2)
                if (std::abs(v[i]) > 4000 || v[i + 1] < 0 || v[i + 1] > 3000)
                    faults.push_back("R" + std::to_string(r) + " vertex off the board");
            if (type(r) != PCB_TRACK) continue;
            for (int end = 0; end < 2; ++end) {
                const int32_t h = w(r, 6 + end);
                if (!h || w(r, 8 + end) <= 0 || (type(h) != PCB_TRACK && type(h) != PCB_PLANE)) continue;
                const int32_t k = w(r, 12 + end), n = (w(h, 11) & 0xff) + 1;
                const std::string name = "R" + std::to_string(r) + (end ? " end" : " start");
                if (k < 0 || k >= n) {
                    faults.push_back(name + " index " + std::to_string(k) + " beyond R" + std::to_string(h));
                    continue;
                }
                if (type(h) == PCB_TRACK) named[h].insert(k);
                const int32_t m = end ? static_cast<int32_t>(v.size()) / 2 - 1 : 0;
                const double px = std::abs(v[2 * m]), py = v[2 * m + 1];
                const double bx = std::abs(w(h, 32 + 2 * k)), by = w(h, 33 + 2 * k);
                double d = std::hypot(px - bx, py - by);
                if (k > 0) {
                    const double ax = std::abs(w(h, 30 + 2 * k)), ay = w(h, 31 + 2 * k);
                    const double len2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
                    const double t = len2 > 0 ? std::clamp(((px - ax) * (bx - ax) + (py - ay) * (by - ay)) / len2, 0.0, 1.0) : 0;
                    d = std::min(d, std::hypot(px - ax - t * (bx - ax), py - ay - t * (by - ay)));
                }
                if (d > 1.0) faults.push_back(name + " lies off R" + std::to_string(h) + " at index " + std::to_string(k));
            }
        }
        for (int32_t r : starts) {
            if (type(r) != PCB_TRACK || w(r, 10) > LAYER_NC) continue;
            const Points v = vertices(r);
            for (int32_t i = 0; i < static_cast<int32_t>(v.size()) / 2; ++i)
                if ((v[2 * i] < 0) != (named[r].count(i) > 0))
                    faults.push_back("R" + std::to_string(r) + " vertex " + std::to_string(i) +
                                     (v[2 * i] < 0 ? " marked, no end there" : " unmarked, an end there"));
        }
        return faults;
    }
    std::string label(int32_t r) { return ws_text_field(b_->s, r, 20, 8); }
    // Runs each case on a fresh board: build, picks, then the checks and the board's rules.
    void run_cases(const std::vector<Case>& cases, int code, void (*handler)(),
               const std::function<WordStore*()>& board) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.build();
        ASSERT_EQ(board_faults(board()), std::vector<std::string>{});
        ASSERT_EQ(tie_faults(), std::vector<std::string>{});
        start(c.script() + "pick 1000 200\n", code);
        pcb_editor_count_highest();
        handler();
        if (c.message[0]) {
            EXPECT_TRUE(dialogue_has(c.message)) << c.message;
        }
        c.check();
        EXPECT_EQ(board_faults(board()), std::vector<std::string>{});
        EXPECT_EQ(tie_faults(), std::vector<std::string>{});
    }
}

    std::unique_ptr<Board> b_;
};

TEST_F(Reshape, MovePoint) {
    int32_t t1 = 0, t2 = 0, t3 = 0, p = 0, v = 0, g = 0;
    const std::vector<Case> cases = {
        {"an inner vertex moves; an end on its segment keeps its place along it",
         [&] {
             fresh();
             t1 = track(1, 0, {100, 1000, 1000, 1000, 1000, 2000}, "A");
             t2 = track(2, 0, {600, 500, 600, 1000}, "A");
             tie(t2, 1, t1, 1);
         },
         [&] { return at(1000, 1000) + at(1200, 1200); }, "",
         [&] {
             // T2's end (600, 1000) goes to the nearest point of (100, 1000)-(1200, 1200): 0.44 of
             // it, (584, 1088).
             EXPECT_EQ(vertices(t1), (Points{100, 1000, -1200, 1200, 1000, 2000}));
             EXPECT_EQ(box(t1), (Points{100, 1000, 1200, 2000}));
             EXPECT_EQ(vertices(t2), (Points{600, 500, 584, 1088}));
             EXPECT_EQ(box(t2), (Points{584, 500, 600, 1088}));
             EXPECT_EQ(w(t2, 13), 1);
         }},
        {"an end leaves a junction for a free point: the stale mark goes",
         [&] {
             fresh();
             // T2 first, so that the pick on its end finds it before T1.
             t2 = track(2, 0, {600, 500, 600, 1000}, "A");
             t1 = track(1, 0, {100, 1000, 1000, 1000, 1000, 2000}, "A");
             tie(t2, 1, t1, 1);
         },
         [&] { return at(600, 1000) + at(2000, 500); }, "",
         [&] {
             EXPECT_EQ(vertices(t2), (Points{600, 500, 2000, 500}));
             EXPECT_EQ(w(t2, 7), 0);
             EXPECT_EQ(w(t2, 9), 0);
             EXPECT_EQ(w(t2, 13), 0);
             EXPECT_EQ(w(t1, 34), 1000);   // no mark left on T1's vertex 1
         }},
        {"a pad whose copper is of another net asks; no keeps the track",
         [&] {
             fresh();
             p = pad(1, 2000, 1000);
             t1 = track(1, 0, {500, 1000, 1500, 1000}, "A");
             t3 = track(3, 0, {2000, 1000, 2000, 1500}, "B");
             tie(t3, 0, p, 1);
         },
         [&] { return at(1500, 1000) + at(2000, 1000) + "key N\n"; }, "",
         [&] {
             EXPECT_EQ(vertices(t1), (Points{500, 1000, 1500, 1000}));
             EXPECT_EQ(w(t1, 7), 0);
             EXPECT_EQ(w(p, 33), 0);
         }},
        {"yes ties the end to the pad in the next free word; the track keeps its net",
         [&] {
             fresh();
             p = pad(1, 2000, 1000);
             t1 = track(1, 0, {500, 1000, 1500, 1000}, "A");
             t3 = track(3, 0, {2000, 1000, 2000, 1500}, "B");
             tie(t3, 0, p, 1);
         },
         [&] { return at(1500, 1000) + at(2000, 1000) + "key Y\n"; }, "",
         [&] {
             EXPECT_EQ(vertices(t1), (Points{500, 1000, 2000, 1000}));
             EXPECT_EQ(w(t1, 7), p);
             EXPECT_EQ(w(t1, 9), id(PCB_COMPONENT, 1));
             EXPECT_EQ(w(t1, 13), 1);
             EXPECT_EQ(w(t1, 19), 1);
             EXPECT_EQ(w(p, 33), t1);
             EXPECT_EQ(label(t1), "A");
             EXPECT_EQ(label(t3), "B");
         }},
        {"a pad whose net is an alias of the track's takes the end without a question",
         [&] {
             fresh();
             p = pad(1, 2000, 1000);
             t1 = track(1, 0, {500, 1000, 1500, 1000}, "VCC");
             t3 = track(3, 0, {2000, 1000, 2000, 1500}, "+5V");
             tie(t3, 0, p, 1);
         },
         [&] { return at(1500, 1000) + at(2000, 1000); }, "",
         [&] {
             EXPECT_FALSE(dialogue_has("Accept netlist violation"));
             EXPECT_EQ(w(t1, 7), p);
             EXPECT_EQ(w(p, 33), t1);
             EXPECT_EQ(vertices(t1), (Points{500, 1000, 2000, 1000}));
         }},
        {"onto a track of another net: refused",
         [&] {
             fresh();
             t1 = track(1, 0, {500, 1000, 1500, 1000}, "A");
             t2 = track(2, 0, {2000, 500, 2000, 1500}, "B");
         },
         [&] { return at(1500, 1000) + at(2000, 1000); }, "Sorry, not the same track.",
         [&] {
             EXPECT_EQ(vertices(t1), (Points{500, 1000, 1500, 1000}));
             EXPECT_EQ(w(t1, 7), 0);
             EXPECT_EQ(w(t2, 34), 2000);
         }},
        {"a via moves with the ends on it",
         [&] {
             fresh();
             v = b_->add({id(PCB_VIA, 1), 0, 1972, 1972, 2028, 2028, 0, 0, 0, 0, 0, 1, 2000, 2000, 1972, 1972, 2028, 2028});
             t1 = track(1, 0, {1000, 2000, 2000, 2000}, "A");
             tie(t1, 1, v, 1);
         },
         [&] { return at(2000, 2000) + at(2500, 2100); }, "",
         [&] {
             EXPECT_EQ(w(v, 12), 2500);
             EXPECT_EQ(w(v, 13), 2100);
             EXPECT_EQ(box(v), (Points{2472, 2072, 2528, 2128}));
             EXPECT_EQ(vertices(t1), (Points{1000, 2000, 2500, 2100}));
             EXPECT_EQ(w(v, 28), t1);
         }},
        {"a vertex dropped off the board: refused, the track as it was",
         [&] {
             fresh();
             t1 = track(1, 0, {100, 1000, 1000, 1000, 1000, 2000}, "A");
         },
         [&] { return at(1000, 1000) + at(-400, 1000); }, "No room.",
         [&] { EXPECT_EQ(vertices(t1), (Points{100, 1000, 1000, 1000, 1000, 2000})); }},
        {"an end dropped off the board keeps its tie",
         [&] {
             fresh();
             p = pad(1, 500, 1000);
             t1 = track(1, 0, {500, 1000, 1500, 1000}, "A");
             tie(t1, 0, p, 1);
         },
         [&] { return at(500, 1000) + at(-400, 1000); }, "No room.",
         [&] {
             EXPECT_EQ(vertices(t1), (Points{500, 1000, 1500, 1000}));
             EXPECT_EQ(w(t1, 6), p);
             EXPECT_EQ(w(p, 32), t1);
         }},
        {"an end of an N track dropped on an N plane while C is worked on ties to it",
         [&] {
             fresh();
             g = plane(1, LAYER_NC, {2000, 500, 3000, 500, 3000, 1500, 2000, 1500, 2000, 500});
             t1 = track(1, LAYER_NC, {500, 1000, 1500, 1000}, "A");
         },
         [&] { return at(1500, 1000) + at(2000, 1000); }, "",
         [&] {
             // The left edge runs from vertex 3 (2000, 1500) to vertex 4 (2000, 500): segment 4.
             EXPECT_EQ(vertices(t1), (Points{500, 1000, 2000, 1000}));
             EXPECT_EQ(w(t1, 7), g);
             EXPECT_EQ(w(t1, 9), id(PCB_PLANE, 1));
             EXPECT_EQ(w(t1, 13), 4);
             EXPECT_EQ(label(g), "A");
         }},
    };
    run_cases(cases, 303, pcmd_move_track_point, [&] { return b_->s; });
    (void)t3;
}

TEST_F(Reshape, MoveLine) {
    int32_t t1 = 0, t2 = 0;
    const std::vector<Case> cases = {
        {"a horizontal piece moves in y with the end on it",
         [&] {
             fresh();
             t1 = track(1, 0, {100, 100, 100, 1000, 1000, 1000, 1000, 2000}, "A");
             t2 = track(2, 0, {500, 2500, 500, 1000}, "A");
             tie(t2, 1, t1, 2);
         },
         [&] { return at(700, 1000) + at(700, 1300); }, "",
         [&] {
             EXPECT_EQ(vertices(t1), (Points{100, 100, 100, 1300, -1000, 1300, 1000, 2000}));
             EXPECT_EQ(vertices(t2), (Points{500, 2500, 500, 1300}));
             EXPECT_EQ(box(t1), (Points{100, 100, 1000, 2000}));
         }},
        {"the first segment is an end",
         [&] {
             fresh();
             t1 = track(1, 0, {100, 100, 100, 1000, 1000, 1000, 1000, 2000}, "A");
         },
         [&] { return at(100, 500) + at(300, 500); }, "Use move - point to move a track end.",
         [&] { EXPECT_EQ(vertices(t1), (Points{100, 100, 100, 1000, 1000, 1000, 1000, 2000})); }},
        {"a diagonal piece does not move",
         [&] {
             fresh();
             t1 = track(1, 0, {100, 100, 100, 1000, 1000, 1900, 1000, 2500}, "A");
         },
         [&] { return at(550, 1450) + at(800, 1450); }, "Sorry, can only move 90-degree-tracks.",
         [&] { EXPECT_EQ(vertices(t1), (Points{100, 100, 100, 1000, 1000, 1900, 1000, 2500})); }},
        {"a piece moved off the board: refused",
         [&] {
             fresh();
             t1 = track(1, 0, {100, 100, 100, 1000, 1000, 1000, 1000, 2000, 2000, 2000}, "A");
         },
         [&] { return at(1000, 1500) + at(-400, 1500); }, "No room.",
         [&] { EXPECT_EQ(vertices(t1), (Points{100, 100, 100, 1000, 1000, 1000, 1000, 2000, 2000, 2000})); }},
    };
    run_cases(cases, 340, pcmd_move_track_line, [&] { return b_->s; });
}

TEST_F(Reshape, MakePoint) {
    int32_t t1 = 0, t2 = 0, t3 = 0, t9 = 0;
    const std::vector<Case> cases = {
        {"a vertex in the middle of a segment; the ends beyond it count on",
         [&] {
             fresh();
             t1 = track(1, 0, {100, 1000, 1100, 1000}, "A");
             t2 = track(2, 0, {900, 500, 900, 1000}, "A");
             t3 = track(3, 0, {1100, 2000, 1100, 1000}, "A");
             tie(t2, 1, t1, 1);
             tie(t3, 1, t1, 1);
         },
         [&] { return at(500, 1000) + at(500, 1400); }, "",
         [&] {
             // T2 lay beyond the new vertex: on segment 2, (500, 1400)-(1100, 1000) now, whose
             // nearest point to (900, 1000) is 10/13 along it, (962, 1092).
             EXPECT_EQ(vertices(t1), (Points{100, 1000, 500, 1400, -1100, 1000}));
             EXPECT_EQ(w(t1, 11), 2);
             EXPECT_EQ(box(t1), (Points{100, 1000, 1100, 1400}));
             EXPECT_EQ(w(t2, 13), 2);
             EXPECT_EQ(vertices(t2), (Points{900, 500, 962, 1092}));
             EXPECT_EQ(w(t3, 13), 2);
             EXPECT_EQ(vertices(t3), (Points{1100, 2000, 1100, 1000}));
         }},
        {"a track whose reserved room is full refuses, the next element untouched",
         [&] {
             fresh();
             t1 = track(1, 0, stairs(100), "A", 16);
             t9 = track(9, 0, {2000, 100, 2000, 900}, "B");
         },
         [&] { return at(150, 1000) + at(150, 900); }, "Too many bends.",
         [&] {
             EXPECT_EQ(vertices(t1), stairs(100));
             EXPECT_EQ(w(t9, 0), id(PCB_TRACK, 9));
             EXPECT_EQ(vertices(t9), (Points{2000, 100, 2000, 900}));
         }},
        {"a new vertex off the board: refused, the ends keep their index",
         [&] {
             fresh();
             t1 = track(1, 0, {100, 1000, 1100, 1000}, "A");
             t2 = track(2, 0, {900, 500, 900, 1000}, "A");
             tie(t2, 1, t1, 1);
         },
         [&] { return at(500, 1000) + at(-400, 1000); }, "No room.",
         [&] {
             EXPECT_EQ(vertices(t1), (Points{100, 1000, -1100, 1000}));
             EXPECT_EQ(w(t2, 13), 1);
             EXPECT_EQ(vertices(t2), (Points{900, 500, 900, 1000}));
         }},
    };
    run_cases(cases, 339, pcmd_make_point, [&] { return b_->s; });
}

TEST_F(Reshape, Unbend) {
    int32_t t1 = 0, t2 = 0, t3 = 0;
    const std::vector<Case> cases = {
        {"the stretch between the picks becomes one segment; an end beyond keeps its place",
         [&] {
             fresh();
             t1 = track(1, 0, {100, 100, 100, 1000, 1000, 1000, 1000, 2000}, "A");
             t2 = track(2, 0, {1500, 1800, 1000, 1800}, "A");
             tie(t2, 1, t1, 3);
         },
         [&] { return at(100, 500) + at(1000, 1500); }, "",
         [&] {
             EXPECT_EQ(vertices(t1), (Points{100, 100, 100, 500, 1000, 1500, -1000, 2000}));
             EXPECT_EQ(box(t1), (Points{100, 100, 1000, 2000}));
             EXPECT_EQ(w(t2, 13), 3);
             EXPECT_EQ(vertices(t2), (Points{1500, 1800, 1000, 1800}));
         }},
        {"a track ending inside the stretch refuses",
         [&] {
             fresh();
             t1 = track(1, 0, {100, 100, 100, 1000, 1000, 1000, 1000, 2000}, "A");
             t2 = track(2, 0, {100, 1500, 100, 1000}, "A");
             tie(t2, 1, t1, 1);
         },
         [&] { return at(100, 500) + at(1000, 1500); }, "Tracks still attached.",
         [&] { EXPECT_EQ(vertices(t1), (Points{100, 100, -100, 1000, 1000, 1000, 1000, 2000})); }},
        {"vertex picks remove the vertex between; the ends after it count one less",
         [&] {
             fresh();
             t1 = track(1, 0, {100, 100, 100, 1000, 1000, 1000, 1000, 2000, 2000, 2000}, "A");
             t2 = track(2, 0, {1500, 2500, 1500, 2000}, "A");
             t3 = track(3, 0, {2000, 2500, 2000, 2000}, "A");
             tie(t2, 1, t1, 4);
             tie(t3, 1, t1, 4);
         },
         [&] { return at(100, 1000) + at(1000, 2000); }, "",
         [&] {
             // Vertex 2 (1000, 1000) goes; T2 on the last segment and T3 at the last vertex name
             // vertex 3 now.
             EXPECT_EQ(vertices(t1), (Points{100, 100, 100, 1000, 1000, 2000, -2000, 2000}));
             EXPECT_EQ(w(t1, 11), 3);
             EXPECT_EQ(w(t2, 13), 3);
             EXPECT_EQ(w(t3, 13), 3);
             EXPECT_EQ(vertices(t2), (Points{1500, 2500, 1500, 2000}));
         }},
        {"a track whose reserved room is full refuses, the next element untouched",
         [&] {
             fresh();
             t1 = track(1, 0, stairs(200), "A", 16);
             t3 = track(3, 0, {3000, 100, 3000, 900}, "B");
         },
         // Inside segment 1 and inside segment 2: vertex 1 goes, two come, 17 in all.
         [&] { return at(200, 1000) + at(300, 1100); }, "Too many bends.",
         [&] {
             EXPECT_EQ(vertices(t1), stairs(200));
             EXPECT_EQ(w(t3, 0), id(PCB_TRACK, 3));
             EXPECT_EQ(vertices(t3), (Points{3000, 100, 3000, 900}));
         }},
        {"picks on two tracks",
         [&] {
             fresh();
             t1 = track(1, 0, {100, 100, 100, 1000, 1000, 1000}, "A");
             t3 = track(3, 0, {2000, 100, 2000, 1000, 3000, 1000}, "A");
         },
         [&] { return at(100, 500) + at(2500, 1000); }, "Sorry, not the same track.",
         [&] {
             EXPECT_EQ(vertices(t1), (Points{100, 100, 100, 1000, 1000, 1000}));
             EXPECT_EQ(vertices(t3), (Points{2000, 100, 2000, 1000, 3000, 1000}));
         }},
    };
    run_cases(cases, 314, pcmd_unbend, [&] { return b_->s; });
}

TEST_F(Reshape, SwapTrack) {
    int32_t t1 = 0, t2 = 0, p = 0, g = 0;
    auto build = [&] {
        fresh();
        p = pad(1, 500, 1000);
        g = plane(1, 0, {1500, 500, 2500, 500, 2500, 1500, 1500, 1500, 1500, 500});
        t1 = track(1, 0, {500, 1000, 1500, 1000}, "A");
        t2 = track(2, 0, {1000, 2000, 1000, 1000}, "A");
        tie(t1, 0, p, 1);
        tie(t1, 1, g, 4);
        tie(t2, 1, t1, 1);
    };
    const std::vector<Case> cases = {
        {"the track and the track tied to it go to N; ties to copper left behind go",
         build, [&] { return at(700, 1000) + "type N\n"; }, "",
         [&] {
             for (int32_t r : {t1, t2}) EXPECT_EQ(w(r, 10), LAYER_NC) << r;
             EXPECT_EQ(w(t1, 6), p);        // the through pad holds on every layer
             EXPECT_EQ(w(p, 32), t1);
             EXPECT_EQ(w(t1, 7), 0);        // the plane stays on C
             EXPECT_EQ(w(t1, 9), 0);
             EXPECT_EQ(w(t2, 7), t1);
             EXPECT_EQ(w(t1, 34), -1500);   // T2's junction
             EXPECT_EQ(label(t1), "A");
         }},
        {"to the layer it is on: nothing changes, the tie to the plane stays",
         build, [&] { return at(700, 1000) + "type C\n"; }, "",
         [&] {
             for (int32_t r : {t1, t2}) EXPECT_EQ(w(r, 10), LAYER_C) << r;
             EXPECT_EQ(w(t1, 7), g);
             EXPECT_EQ(w(t1, 9), id(PCB_PLANE, 1));
             EXPECT_EQ(w(t1, 13), 4);
         }},
        {"a letter that is no layer, then an empty answer",
         build, [&] { return at(700, 1000) + "type X\n" + "type \n"; }, "Illegal layer.",
         [&] { EXPECT_EQ(w(t1, 10), 0); }},
        {"a voltage layer",
         [&] {
             build();
             VoltageLayerTable v{};
             pcb_read_voltage_table(b_->s, &v);
             v.flag[2] = 1;
             v.voltage[2] = 5;
             pcb_write_voltage_table(b_->s, &v);
         },
         [&] { return at(700, 1000) + "type 2\n" + "type \n"; }, "Sorry, that is a voltage layer.",
         [&] { EXPECT_EQ(w(t1, 10), 0); }},
    };
    run_cases(cases, 311, pcmd_swap_track_layer, [&] { return b_->s; });
}

class ReshapePlane : public Reshape {
protected:
    int32_t g1 = 0, g2 = 0, t1 = 0;
    // G1 (1000, 1000)-(2000, 2000) with the hole G2, T1 ending on G1's bottom edge.
    void build() {
        fresh();
        g1 = plane(1, 0, {1000, 1000, 2000, 1000, 2000, 2000, 1000, 2000, 1000, 1000});
        g2 = plane(2, 0, {1200, 1200, 1400, 1200, 1400, 1400, 1200, 1200});
        b_->put(g1, 26, {g2});
        b_->put(g2, 24, {g1});
        t1 = track(1, 0, {1500, 500, 1500, 1000}, "A");
        tie(t1, 1, g1, 1);
    }
};

TEST_F(ReshapePlane, MoveEntireTakesTheHoles) {
    const std::vector<Case> cases = {
        {"moved by (300, 300)", [&] { build(); }, [&] { return at(2000, 1500) + at(2300, 1800); }, "",
         [&] {
             EXPECT_EQ(vertices(g1), (Points{1300, 1300, 2300, 1300, 2300, 2300, 1300, 2300, 1300, 1300}));
             EXPECT_EQ(box(g1), (Points{1300, 1300, 2300, 2300}));
             EXPECT_EQ(vertices(g2), (Points{1500, 1500, 1700, 1500, 1700, 1700, 1500, 1500}));
             EXPECT_EQ(box(g2), (Points{1500, 1500, 1700, 1700}));
             EXPECT_EQ(vertices(t1), (Points{1500, 500, 1800, 1300}));
             EXPECT_EQ(w(t1, 7), g1);
         }},
        {"off the board", [&] { build(); }, [&] { return at(2000, 1500) + at(2000, 2800); }, "No room.",
         [&] {
             EXPECT_EQ(vertices(g1), (Points{1000, 1000, 2000, 1000, 2000, 2000, 1000, 2000, 1000, 1000}));
             EXPECT_EQ(vertices(g2), (Points{1200, 1200, 1400, 1200, 1400, 1400, 1200, 1200}));
         }},
    };
    run_cases(cases, 411, pcmd_move_plane, [&] { return b_->s; });
}

TEST_F(ReshapePlane, PointLineAndMakePoint) {
    build();
    // MOVE-point: the first corner, which is also the last.
    start(at(1000, 1000) + at(900, 900) + menu_pick(), 403);
    pcmd_move_plane_point();
    EXPECT_EQ(vertices(g1), (Points{900, 900, 2000, 1000, 2000, 2000, 1000, 2000, 900, 900}));
    EXPECT_EQ(box(g1), (Points{900, 900, 2000, 2000}));
    // T1's end (1500, 1000) goes to the nearest point of (900, 900)-(2000, 1000): 67/122 along
    // it, (1504, 955).
    EXPECT_EQ(vertices(t1), (Points{1500, 500, 1504, 955}));
    EXPECT_EQ(board_faults(b_->s), std::vector<std::string>{});
    EXPECT_EQ(tie_faults(), std::vector<std::string>{});

    // A corner off the board is refused.
    build();
    start(at(2000, 2000) + at(-400, 2000) + menu_pick(), 403);
    pcmd_move_plane_point();
    EXPECT_TRUE(dialogue_has("No room."));
    EXPECT_EQ(vertices(g1), (Points{1000, 1000, 2000, 1000, 2000, 2000, 1000, 2000, 1000, 1000}));
    EXPECT_EQ(board_faults(b_->s), std::vector<std::string>{});
    EXPECT_EQ(tie_faults(), std::vector<std::string>{});

    build();
    // -line: the right edge to x 2200; T1 is not on it.
    start(at(2000, 1500) + at(2200, 1500) + menu_pick(), 404);
    pcmd_move_plane_line();
    EXPECT_EQ(vertices(g1), (Points{1000, 1000, 2200, 1000, 2200, 2000, 1000, 2000, 1000, 1000}));
    EXPECT_EQ(vertices(t1), (Points{1500, 500, 1500, 1000}));
    // MAKE-point on the top edge at (1500, 2000), placed at (1500, 2300).
    start(at(1500, 2000) + at(1500, 2300) + menu_pick(), 415);
    pcmd_make_point();
    EXPECT_EQ(vertices(g1), (Points{1000, 1000, 2200, 1000, 2200, 2000, 1500, 2300, 1000, 2000, 1000, 1000}));
    EXPECT_EQ(box(g1), (Points{1000, 1000, 2200, 2300}));
    EXPECT_EQ(w(t1, 13), 1);
    EXPECT_EQ(board_faults(b_->s), std::vector<std::string>{});
    EXPECT_EQ(tie_faults(), std::vector<std::string>{});
}

TEST_F(ReshapePlane, SwapLayerUntiesTracksLeftBehind) {
    const std::vector<Case> cases = {
        {"to N with its hole", [&] { build(); }, [&] { return at(2000, 1500) + "type N\n"; }, "",
         [&] {
             EXPECT_EQ(w(g1, 10), LAYER_NC);
             EXPECT_EQ(w(g2, 10), LAYER_NC);
             EXPECT_EQ(w(t1, 7), 0);
             EXPECT_EQ(w(t1, 9), 0);
             EXPECT_EQ(w(t1, 13), 0);
         }},
        {"a voltage layer", [&] {
             build();
             VoltageLayerTable v{};
             pcb_read_voltage_table(b_->s, &v);
             v.flag[4] = 1;
             pcb_write_voltage_table(b_->s, &v);
         },
         [&] { return at(2000, 1500) + "type 4\n" + "type \n"; }, "Sorry, can't swap to a voltage layer",
         [&] {
             EXPECT_EQ(w(g1, 10), 0);
             EXPECT_EQ(w(t1, 7), g1);
         }},
    };
    run_cases(cases, 406, pcmd_swap_plane_layer, [&] { return b_->s; });
}

}  // namespace
