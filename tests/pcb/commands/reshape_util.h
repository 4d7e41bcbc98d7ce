// The board of the reshaping tests: tracks, planes and pads built by hand, ties between them,
// the words read back, the tie rules checked, and a table of cases run on a fresh board each.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "command_util.h"
#include "pcb/board/pads.h"
#include "pcb/commands/preshape.h"
#include "pcb/commands/ptrack.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pstore.h"

namespace reshapetest {

using namespace edtest;
using namespace cmdtest;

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

}  // namespace reshapetest
