// Large boards for the benchmarks, built element by element through the board store.
#include "board_gen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/dialogue.h"
#include "graphics/gk.h"
#include "graphics/gk_device.h"
#include "pcb/board/board.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pview.h"

namespace {

constexpr int32_t kCell = 500;
// The most cells a row may have, so that every x stays within the 32 767 a word holds.
constexpr int kMaxColumns = (32767 - 200) / kCell;

int32_t add(WordStore* s, const std::vector<int32_t>& words, const std::vector<int32_t>& continuation) {
    for (int k = 1; k <= WS_RECORD_WORDS; ++k) s->record_buffer[k] = 0;
    for (size_t k = 0; k < words.size() && k < 32; ++k) s->record_buffer[k + 1] = words[k];
    return pcb_store_element(s, 32 + static_cast<int32_t>(continuation.size()), PCB_STORE_AT_END, nullptr, continuation.data(),
                             static_cast<int32_t>(continuation.size()));
}

std::vector<int32_t> rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return {x1, y1, x2, y1, x2, y2, x1, y2, x1, y1};
}

// A store with a fresh header for a board of cols x rows cells and its outline.
WordStore* new_board(GeneratedBoard* g, int cols, int rows) {
    g->width = cols * kCell + 200;
    g->height = rows * kCell + 200;
    WordStore* s = ws_new("pcb1.tmp");
    pcb_write_fresh_header(s, 0);
    ws_seek(s, 1, 4);
    ws_put_word(s, g->width);
    ws_put_word(s, g->height);
    WorkingDefaults d = pcb_default_working_defaults();
    pcb_write_working_defaults(s, &d);
    // The outline as the first polyline of record 3.
    ws_seek(s, 3, 0);
    for (int32_t w : std::vector<int32_t>{5, 0, 0, g->width, 0, g->width, g->height, 0, g->height, 0, 0, 0, 0, 0})
        ws_put_word(s, w);
    return s;
}

}  // namespace

GeneratedBoard gen_board(int components) {
    GeneratedBoard g{};
    const int cols = static_cast<int>(std::ceil(std::sqrt(components * 2.0)));
    const int rows = (components + cols - 1) / cols;
    WordStore* s = new_board(&g, cols, rows);
    for (int i = 0; i < components; ++i) {
        const int32_t cx = 100 + (i % cols) * kCell + 50, cy = 100 + (i / cols) * kCell + 50;
        // DIL-8: pads at x cx..cx+300 step 100, rows cy and cy+300.
        const int32_t component = add(s, {2 * 4096 + (i % 4095) + 1, 0, cx - 28, cy - 28, cx + 328, cy + 328, 0, 0, 0,
                                          28, 39, 8, cx, cy, cx - 67, cy - 67, cx + 367, cy + 367, 100, 300},
                                      std::vector<int32_t>(32, 0));
        // Labels counted against the reading order, so that numbering them anew changes each.
        std::string label = "U";
        label += std::to_string(components - i);
        ws_put_text(s, component, 6, label.c_str(), 6);
        add(s, {7 * 4096 + (i % 4095) + 1, 0, cx + 122, cy + 122, cx + 178, cy + 178, 0, 0, 0, 0, 0, 1, cx + 150,
                cy + 150},
            {});
        // A track of 16 vertices zig-zagging up the gap right of the cell.
        std::vector<int32_t> v;
        for (int k = 0; k < 16; ++k) {
            v.push_back(cx + 370 + (k % 2) * 20);
            v.push_back(cy - 20 + k * 24);
        }
        add(s, {1 * 4096 + (i % 4095) + 1, 0, cx + 370, cy - 20, cx + 390, cy + 340, 0, 0, 0, 0, i % 2 ? 7 : 0, 15,
                0, 0, 0, 0, 0, 14},
            v);
        g.elements += 3;
    }
    for (int p = 0; p < components / 50; ++p) {
        // A plane over a band of cells on layer 7, with two holes; word 26 chains the holes.
        const int32_t y1 = 100 + (p % rows) * kCell, y2 = y1 + kCell - 70;
        const int32_t x1 = 100, x2 = g.width - 100;
        const int32_t g0 = add(s, {5 * 4096 + p + 1, 0, x1, y1, x2, y2, 0, 0, 0, 0, 7, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 0, 0, 0, 1},
                               rectangle(x1, y1, x2, y2));
        int32_t next = 0;
        for (int h = 1; h >= 0; --h) {
            const int32_t hx = x1 + (h + 1) * (x2 - x1) / 3;
            const int32_t r = add(s, {5 * 4096 + 2000 + 2 * p + h + 1, 0, hx - 100, y1 + 100, hx + 100, y2 - 100, 0, 0,
                                      0, 0, 7, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, g0, 0, next},
                                  rectangle(hx - 100, y1 + 100, hx + 100, y2 - 100));
            next = r;
        }
        ws_seek(s, g0, 26);
        ws_put_word(s, next);
        g.elements += 3;
    }
    g.store = s;
    // Between the first two rows, under the middle of the first component: 28 mils from the
    // nearest space-test box and 20 from the plane's edge.
    g.free_x = 300;
    g.free_y = 550;
    return g;
}

namespace {

// A track of one segment from a to b, its ends free.
int32_t add_segment(WordStore* s, int32_t number, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    return add(s, {1 * 4096 + (number % 4095) + 1, 0, std::min(ax, bx), std::min(ay, by), std::max(ax, bx),
                   std::max(ay, by), 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 7, 14},
               {ax, ay, bx, by});
}

// Ties an end of a track to pad `pad` of a component through connection word `slot` of the pad.
void tie_to_pad(WordStore* s, int32_t track, int end, int32_t component, int32_t pad, int32_t slot) {
    const int32_t words[][2] = {{6 + end, component}, {8 + end, ws_peek(s, component, 0)}, {12 + end, pad},
                                {18 + end, slot}};
    for (const auto& [word, value] : words) {
        ws_seek(s, track, word);
        ws_put_word(s, value);
    }
    ws_seek(s, component, 32 + 4 * (pad - 1) + slot);
    ws_put_word(s, track);
}

// The chain of the options: a polyline of one-segment tracks from pad 4 of `from` left and up
// into the band above the rows, along the band's lines 100 mils apart (right, up, left, up ...),
// then up into a line of its own, across above `to` and straight down beside its pad 3. Each
// track's start is tied to the end vertex of the track before, which carries the junction mark.
// The tracks are numbered on from first_number (modulo the 4095 numbers a type has).
void add_chain(GeneratedBoard* g, int tracks, int32_t first_number, int32_t slot, int32_t band_y) {
    WordStore* s = g->store;
    const int32_t from = g->components[static_cast<size_t>(g->chain_from)];
    const int32_t to = g->components[static_cast<size_t>(g->chain_to)];
    const int32_t x0 = ws_peek(s, from, 12), pad_y = ws_peek(s, from, 13) + 300;
    const int32_t x_to = ws_peek(s, to, 12) + 100, x_down = x_to + 50;
    const int32_t left = x0 - 80, right = g->width - 120;
    std::vector<std::pair<int32_t, int32_t>> p{{x0, pad_y}, {left, pad_y}, {left, band_y}};
    int dir = 1;
    while (static_cast<int>(p.size()) < tracks - 3) {
        const auto [x, y] = p.back();
        if ((dir > 0 && x + 100 > right) || (dir < 0 && x - 100 < left)) {
            p.push_back({x, y + 100});
            dir = -dir;
        } else {
            p.push_back({x + dir * 100, y});
        }
    }
    const int32_t top = p.back().second + 100;
    p.push_back({p.back().first, top});
    p.push_back({x_down, top});
    p.push_back({x_down, pad_y});
    p.push_back({x_to, pad_y});
    int32_t before = 0;
    for (size_t k = 0; k + 1 < p.size(); ++k) {
        const int32_t t = add_segment(s, first_number + static_cast<int32_t>(k), p[k].first, p[k].second, p[k + 1].first,
                                      p[k + 1].second);
        if (!t) return;   // the store is full: the chain stays open
        if (k == 0) {
            tie_to_pad(s, t, 0, from, 4, slot);
        } else {
            const int32_t words[][2] = {{6, before}, {8, ws_peek(s, before, 0)}, {12, 1}, {18, 0}};
            for (const auto& [word, value] : words) {
                ws_seek(s, t, word);
                ws_put_word(s, value);
            }
            // The end vertex of the track before is a junction.
            ws_seek(s, before, WS_RECORD_WORDS + 2);
            ws_put_word(s, -p[k].first);
        }
        before = t;
        ++g->elements;
    }
    tie_to_pad(s, before, 1, to, 3, slot);
    g->height = std::max(g->height, top + 200);
    ws_seek(s, 1, 5);
    ws_put_word(s, g->height);
    ws_seek(s, 3, 6);
    ws_put_word(s, g->height);
    ws_seek(s, 3, 8);
    ws_put_word(s, g->height);
}

}  // namespace

GeneratedBoard gen_tracked_board(int components, const TrackedBoardOptions& options) {
    GeneratedBoard g{};
    // No wider than a board word holds: the rows grow instead.
    const int cols = std::min(static_cast<int>(std::ceil(std::sqrt(components * 2.0))), kMaxColumns);
    const int rows = (components + cols - 1) / cols;
    WordStore* s = new_board(&g, cols, rows);
    for (int i = 0; i < components; ++i) {
        const int32_t cx = 100 + (i % cols) * kCell + 100, cy = 100 + (i / cols) * kCell + 100;
        const int32_t id = 2 * 4096 + (i % 4095) + 1;
        const int32_t component = add(s, {id, 0, cx - 28, cy - 28, cx + 128, cy + 328, 0, 0, 0, 28, 39, 4, cx, cy,
                                          cx - 67, cy - 67, cx + 167, cy + 367, 100, 300},
                                      std::vector<int32_t>(16, 0));
        std::string label = "U";
        label += std::to_string(i + 1);
        ws_put_text(s, component, 6, label.c_str(), 6);
        // Pads 1, 2 on the lower row (their tracks run down), 3, 4 on the upper (up).
        const int32_t px[4] = {cx, cx + 100, cx + 100, cx};
        const int32_t py[4] = {cy, cy, cy + 300, cy + 300};
        for (int pad = 0; pad < 4 && options.pad_tracks; ++pad) {
            const int32_t dy = pad < 2 ? -100 : 100;
            const int32_t y2 = py[pad] + dy;
            const int32_t t = add(s, {1 * 4096 + ((4 * i + pad) % 4095) + 1, 0, px[pad], std::min(py[pad], y2), px[pad],
                                      std::max(py[pad], y2), component, 0, id, 0, 0, 1, pad + 1, 0, 0, 0, 0, 14, 1},
                                  {px[pad], py[pad], px[pad], y2});
            ws_seek(s, component, 32 + 4 * pad);
            ws_put_word(s, t);
        }
        add(s, {7 * 4096 + (i % 4095) + 1, 0, cx + 22, cy + 122, cx + 78, cy + 178, 0, 0, 0, 0, 0, 1, cx + 50, cy + 150,
                cx + 22, cy + 122, cx + 78, cy + 178},
            {});
        g.elements += options.pad_tracks ? 6 : 2;
        g.components.push_back(component);
    }
    g.store = s;
    g.free_x = 50;
    g.free_y = 50;
    if (options.chain_tracks >= 8 && components > 0) {
        g.chain_from = (rows - 1) * cols;
        g.chain_to = components - 1;
        // A pad's own track holds the pad's first connection word and names the second in its
        // end, so the chain takes the third.
        add_chain(&g, options.chain_tracks, options.pad_tracks ? 4 * components : 0, options.pad_tracks ? 2 : 0,
                  rows * kCell + 300);
    }
    return g;
}

bool bench_open_display() {
    static bool opened = [] {
        setenv("FG_DISPLAY", "headless", 1);
        unsetenv("CAE_INPUT");
        dlg_install_hooks();
        char terminal[32] = "";
        return gk_read_device_ini(terminal, sizeof terminal, "pcblayout", nullptr) == 1;
    }();
    return opened;
}

LoadedBoard::LoadedBoard(GeneratedBoard generated) : board(generated) {
    pcb_editor_reset();
    pcb_editor().work_store = board.store;
    pcb_editor_load_header();
    pcb_editor_count_highest();
    pui_setup_screen_views();
    pui_set_whole_board_window();
}

LoadedBoard::~LoadedBoard() {
    pcb_editor().work_store = nullptr;
    ws_free(board.store);
}
