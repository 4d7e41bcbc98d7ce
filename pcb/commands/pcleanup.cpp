// CONNECTION Cleanup: the repair pass, tie-up of free ends, square-up and renumbering.
#include "pcb/commands/pcleanup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/text.h"
#include "graphics/editor/event.h"
#include "graphics/editor/input.h"
#include "graphics/gk.h"
#include "pcb/board/board.h"
#include "pcb/board/pads.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/perase.h"
#include "pcb/commands/pposition.h"
#include "pcb/commands/pservice.h"
#include "pcb/commands/ptrack.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pgeom.h"
#include "pcb/editor/pmove.h"
#include "pcb/editor/ppick.h"
#include "pcb/editor/pstore.h"
#include "pcb/editor/pview.h"

namespace {

constexpr int32_t kViaRadius = 28;
// Cells of the grid index, in mils.
constexpr int32_t kCell = 512;

bool copper_layer(int32_t layer) { return layer >= LAYER_C && layer <= LAYER_NC; }

bool copper_track(const PcmdChain& c, int32_t r) {
    return c.is_start(r) && c.type(r) == PCB_TRACK && copper_layer(c.word(r, 10));
}
bool copper_plane(const PcmdChain& c, int32_t r) {
    return c.is_start(r) && c.type(r) == PCB_PLANE && c.word(r, 13) != 1 && copper_layer(c.word(r, 10));
}
bool hole(const PcmdChain& c, int32_t r) { return c.word(r, 24) != 0 && c.word(r, 24) != r; }

// The end's element is still the one whose identity the end holds.
bool end_names_element(const PcmdChain& c, int32_t track, int end) {
    const int32_t at = c.word(track, 6 + end), id = c.word(track, 8 + end);
    return id > 0 && c.is_start(at) && c.word(at, 0) == id;
}

// The reach of a pad-like element's pads: a via's land, a flat pack's larger pad side halved,
// else the land radius (word 9) when above 0, else half the hole.
double land_radius(const PcmdChain& c, int32_t r) {
    if (c.type(r) == PCB_VIA) return kViaRadius;
    if (c.type(r) == PCB_FLAT_PACK) return std::max(c.word(r, 14), c.word(r, 15)) / 2.0;
    if (c.word(r, 9) > 0) return c.word(r, 9);
    return c.word(r, 10) / 2.0;
}

// Elements by the cells their boxes (widened by a margin) cover, so that a point finds the few
// elements near it without walking the board.
class GridIndex {
public:
    void add(int32_t record, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t margin) {
        for (int32_t cx = cell(std::min(x1, x2) - margin); cx <= cell(std::max(x1, x2) + margin); ++cx)
            for (int32_t cy = cell(std::min(y1, y2) - margin); cy <= cell(std::max(y1, y2) + margin); ++cy)
                cells_[key(cx, cy)].push_back(record);
    }
    const std::vector<int32_t>& at(int32_t x, int32_t y) const {
        static const std::vector<int32_t> none;
        const auto it = cells_.find(key(cell(x), cell(y)));
        return it == cells_.end() ? none : it->second;
    }

private:
    static int32_t cell(int32_t v) { return v >= 0 ? v / kCell : -((-v + kCell - 1) / kCell); }
    static int64_t key(int32_t cx, int32_t cy) { return (static_cast<int64_t>(cx) << 32) ^ static_cast<uint32_t>(cy); }
    std::unordered_map<int64_t, std::vector<int32_t>> cells_;
};

// What the tie-up looks through: pad-like elements and copper line elements, indexed once for a
// pass over many ends.
struct TieScope {
    PcmdChain c;
    GridIndex pads, lines;
    TieScope() {
        for (int32_t r : c.starts) {
            const int type = c.type(r);
            if (pcb_is_pad_type(type))
                pads.add(r, c.word(r, 2), c.word(r, 3), c.word(r, 4), c.word(r, 5), 64);
            else if (copper_track(c, r) || copper_plane(c, r))
                lines.add(r, c.word(r, 2), c.word(r, 3), c.word(r, 4), c.word(r, 5),
                          std::max<int32_t>(c.word(r, 17), 64));
        }
    }
};

WordStore* store() { return pcb_editor().work_store; }

// End point of a track: vertex 0, or its last vertex.
PcbPoint end_point(const WordStore* s, int32_t track, int end, int32_t* last) {
    PcbElementView v;
    pcb_element_view(s, track, &v);
    *last = pcb_vertex_count(v) - 1;
    return pcb_vertex(s, v, end == 0 ? 0 : std::max<int32_t>(*last, 0));
}

// Moves the end vertex of a track to (x, y); an end already there stays (moving a junction
// vertex walks the board for the tracks tied to it).
void move_end(int32_t track, int end, int32_t last, int32_t x, int32_t y) {
    const WordStore* s = store();
    const int32_t word = WS_RECORD_WORDS + 2 * (end == 0 ? 0 : last);
    if (std::abs(ws_peek(s, track, word)) == x && ws_peek(s, track, word + 1) == y) return;
    pcmd_tie_to_track(track, end, end == 0 ? 1 : last, x, y);
}

void clear_end(WordStore* s, int32_t track, int end) {
    for (int32_t w : {6, 8, 12, 18}) pcmd_put(s, track, w + end, 0);
}

// The connection words of one pad.
std::vector<int32_t> words_of_pad(const PcmdChain& c, int32_t element, int32_t pad) {
    std::vector<int32_t> out;
    for (const PcmdConnection& k : pcmd_connections(c, element))
        if (k.pad == pad) out.push_back(k.word);
    return out;
}

// Vertex k of a line element is (absolute x, y); 1 when the element has it.
bool vertex_at(const WordStore* s, int32_t r, int32_t k, PcbPoint* p) {
    PcbElementView v;
    pcb_element_view(s, r, &v);
    if (k < 0 || k >= pcb_vertex_count(v)) return false;
    *p = pcb_vertex(s, v, k);
    return true;
}

// The end point lies on segment k of the line element (vertices k - 1 and k), or on vertex k,
// within tolerance: inside the segment's x and y ranges and off its line by no more than the
// tolerance, measured along the axis the segment runs less along. Differences are taken by
// their absolute values, and a segment of zero length holds only its own point.
bool lies_on_segment(const WordStore* s, int32_t r, int32_t k, PcbPoint p, int32_t tolerance) {
    PcbPoint b{};
    if (!vertex_at(s, r, k, &b)) return false;
    if (p.x == b.x && p.y == b.y) return true;
    PcbPoint a{};
    if (k < 1 || !vertex_at(s, r, k - 1, &a)) return false;
    if (p.x == a.x && p.y == a.y) return true;
    if (!pcb_point_within_segment_span(p.x, a.x, b.x, 0) || !pcb_point_within_segment_span(p.y, a.y, b.y, 0))
        return false;
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (dx == 0 && dy == 0) return false;
    double off = 0;
    if (std::fabs(dy) > std::fabs(dx)) off = std::fabs(a.x + (p.y - a.y) * dx / dy - p.x);
    else off = std::fabs(a.y + (p.x - a.x) * dy / dx - p.y);
    return off <= tolerance;
}

}  // namespace

// ---- Tie-up -----------------------------------------------------------------------------------

namespace {

PchkTie tie_end(TieScope& scope, int32_t track, int end) {
    const PcmdChain& c = scope.c;
    WordStore* s = c.s;
    if (!copper_track(c, track) || end < 0 || end > 1) return PCHK_TIE_NOTHING;
    if (end_names_element(c, track, end)) return PCHK_TIE_NOTHING;
    int32_t last = 0;
    const PcbPoint p = end_point(s, track, end, &last);
    if (last < 1) return PCHK_TIE_NOTHING;
    const int32_t layer = c.word(track, 10);

    // A pad: pad components and vias go through the board, edge connectors and flat packs lie
    // on their side. The reach is the land radius alone.
    for (int32_t r : scope.pads.at(p.x, p.y)) {
        if (!c.is_start(r)) continue;
        const int type = c.type(r);
        if (!pcb_is_pad_type(type)) continue;
        PcbElementView v;
        pcb_element_view(s, r, &v);
        const int32_t pads = pcb_pad_count(v);
        const double reach = land_radius(c, r);
        for (int32_t pad = 1; pad <= pads; ++pad) {
            if ((type == PCB_EDGE || type == PCB_FLAT_PACK) && pcb_pad_side(s, r, type, pad) != layer) continue;
            int32_t x = 0, y = 0;
            if (!pcb_pad_position_at(s, r, type, pad, &x, &y)) continue;
            if (pcb_distance(p.x, p.y, x, y) > reach) continue;
            const std::vector<int32_t> words = words_of_pad(c, r, pad);
            if (!words.empty() && std::all_of(words.begin(), words.end(), [&](int32_t k) { return c.word(r, k) == -1; }))
                continue;   // a plain hole
            int32_t slot = -1;
            pgeo_find_free_pad_slot(r, pad, &slot);
            if (slot < 0 || slot >= static_cast<int32_t>(words.size())) {
                pcmd_report_connection_limit(c.word(r, 0), pad);
                return PCHK_TIE_FULL;
            }
            pcmd_put(s, r, words[slot], track);
            pcmd_put(s, track, 6 + end, r);
            pcmd_put(s, track, 8 + end, c.word(r, 0));
            pcmd_put(s, track, 12 + end, pad);
            pcmd_put(s, track, 18 + end, slot);
            move_end(track, end, last, x, y);
            return PCHK_TIE_DONE;
        }
    }
    // A track or copper plane on the same layer.
    for (int32_t r : scope.lines.at(p.x, p.y)) {
        if (r == track || !(copper_track(c, r) || copper_plane(c, r)) || c.word(r, 10) != layer) continue;
        const bool plane = c.type(r) == PCB_PLANE;
        if (plane && hole(c, r)) continue;
        if (!plane && ((c.word(r, 6) == track && c.word(r, 8) > 0) || (c.word(r, 7) == track && c.word(r, 9) > 0)))
            continue;
        const double window = plane ? std::max<int32_t>(pcb_editor().defaults.space_tolerance, 1)
                                    : std::max<int32_t>(c.word(r, 17), 1);
        PcbLineHit hit{};
        if (!pcb_measure_line_element(s, r, p.x, p.y, window, &hit)) continue;
        const int32_t k = hit.vertex ? hit.index - 1 : hit.index;
        pcmd_put(s, track, 6 + end, r);
        pcmd_put(s, track, 8 + end, c.word(r, 0));
        pcmd_put(s, track, 12 + end, k);
        pcmd_put(s, track, 18 + end, 0);
        if (!plane) {
            const int32_t word = WS_RECORD_WORDS + 2 * k;
            const int32_t x = c.word(r, word);
            if (x > 0) pcmd_put(s, r, word, -x);
        }
        move_end(track, end, last, num_round_to_long(hit.x), num_round_to_long(hit.y));
        return PCHK_TIE_DONE;
    }
    return PCHK_TIE_NOTHING;
}

}  // namespace

PchkTie pchk_tie_floating_ends(int32_t record, int end) {
    if (!store()) return PCHK_TIE_NOTHING;
    TieScope scope;
    return tie_end(scope, record, end);
}

namespace {

int square_up(const PcmdChain& c, int32_t record) {
    if (!copper_track(c, record)) return 0;
    int moved = 0;
    for (int end = 0; end < 2; ++end) {
        if (!end_names_element(c, record, end)) continue;
        const int32_t on = c.word(record, 6 + end), k = c.word(record, 12 + end);
        if (on == record || !(copper_track(c, on) || copper_plane(c, on))) continue;
        int32_t last = 0;
        const PcbPoint p = end_point(c.s, record, end, &last);
        PcbPoint a{}, b{};
        if (last < 1 || k < 1 || !vertex_at(c.s, on, k - 1, &a) || !vertex_at(c.s, on, k, &b)) continue;
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        if (len2 == 0) continue;
        const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
        if (t < 0 || t > 1) continue;
        const int32_t x = num_round_to_long(a.x + t * dx), y = num_round_to_long(a.y + t * dy);
        if (x == p.x && y == p.y) continue;
        move_end(record, end, last, x, y);
        ++moved;
    }
    return moved;
}

}  // namespace

int pchk_square_up(int32_t record) {
    const PcmdChain c;
    return square_up(c, record);
}

int32_t pchk_square_up_all() {
    const PcmdChain c;
    int32_t moved = 0;
    for (int32_t r : c.starts) moved += square_up(c, r);
    return moved;
}

int32_t pchk_tie_all_floating_ends() {
    if (!store()) return 0;
    TieScope scope;
    int32_t tied = 0;
    for (int32_t r : scope.c.starts)
        if (copper_track(scope.c, r))
            for (int end = 0; end < 2; ++end) tied += tie_end(scope, r, end) == PCHK_TIE_DONE;
    return tied;
}

// ---- The repair pass ------------------------------------------------------------------------

namespace {

// A track lets go of everything at its ends and is erased.
void drop_track(const PcmdChain& c, int32_t r) {
    pcmd_release_track_end(c, r, 0);
    pcmd_release_track_end(c, r, 1);
    pcmd_detach_tracks(r, c.word(r, 0));
    ws_read_record(c.s, r);
    pcmd_erase_element(PCMD_ERASE);
}

// A track or plane whose segment count (low byte of word 11) asks for more vertices than its
// records hold gets the count of what is stored, so that no reader of the saved board runs
// into the next element. A track with fewer than two vertices stored lets go of its ends and
// is erased. Returns the number of elements erased.
int32_t cap_segment_counts(const PcmdChain& c) {
    int32_t removed = 0;
    for (int32_t r : c.starts) {
        const int type = c.type(r);
        if (type != PCB_TRACK && type != PCB_PLANE) continue;
        PcbElementView v;
        pcb_element_view(c.s, r, &v);
        const int32_t w11 = c.word(r, 11);
        const int32_t stored = pcb_vertex_count(v);
        if (stored >= (w11 & 0xFF) + 1) continue;
        if (stored >= 2 || type == PCB_PLANE) {
            pcmd_put(c.s, r, 11, (w11 & ~0xFF) | std::max(stored - 1, 0));
            continue;
        }
        pcmd_put(c.s, r, 11, w11 & ~0xFF);
        drop_track(c, r);
        ++removed;
    }
    return removed;
}

// Zero-length one-segment tracks let go of everything at their ends and are erased.
int32_t erase_zero_tracks(const PcmdChain& c) {
    int32_t removed = 0;
    for (int32_t r : c.starts) {
        if (c.type(r) != PCB_TRACK || (c.word(r, 11) & 0xFF) != 1) continue;
        PcbPoint a{}, b{};
        if (!vertex_at(c.s, r, 0, &a) || !vertex_at(c.s, r, 1, &b) || a.x != b.x || a.y != b.y) continue;
        drop_track(c, r);
        ++removed;
    }
    return removed;
}

// A pad's connection word names a track ending on that pad, or a copper plane the pad lies in.
bool word_holds(const PcmdChain& c, int32_t element, int32_t pad, int32_t v) {
    if (!c.is_start(v)) return false;
    if (c.type(v) == PCB_TRACK) {
        for (int end = 0; end < 2; ++end)
            if (c.word(v, 6 + end) == element && c.word(v, 12 + end) == pad && c.word(v, 8 + end) == c.word(element, 0))
                return true;
        return false;
    }
    if (!copper_plane(c, v) || hole(c, v)) return false;
    int32_t x = 0, y = 0;
    return pcb_pad_position_at(c.s, element, c.type(element), pad, &x, &y) && pchk_inside_plane(v, x, y);
}

void clear_stale_pad_words(const PcmdChain& c) {
    for (int32_t r : c.starts) {
        if (!pcb_is_pad_type(c.type(r))) continue;
        for (const PcmdConnection& k : pcmd_connections(c, r)) {
            const int32_t v = c.word(r, k.word);
            if (v <= 0 || word_holds(c, r, k.pad, v)) continue;
            pcmd_put(c.s, r, k.word, 0);
            // A plane tie taken away counts one tie less.
            if (c.is_start(v) && c.type(v) == PCB_PLANE && c.word(r, 25) >= 128) pcmd_put(c.s, r, 25, c.word(r, 25) - 128);
        }
    }
}

// Unconnected ends (identity negative) and ends whose element is gone or renamed become free.
void free_stale_ends(const PcmdChain& c) {
    for (int32_t r : c.starts) {
        if (c.type(r) != PCB_TRACK) continue;
        for (int end = 0; end < 2; ++end) {
            const int32_t at = c.word(r, 6 + end), id = c.word(r, 8 + end);
            if (at == 0 && id == 0) continue;
            // An end tied to its own track (a damaged board) ties nothing: it is freed too.
            if (id > 0 && at != r && end_names_element(c, r, end)) continue;
            clear_end(c.s, r, end);
        }
    }
}

// Holes whose owner's chain does not reach them are cut loose.
void detach_lost_holes(const PcmdChain& c) {
    PcbGroupWalk walk;
    bool begun = false;
    for (int32_t r : c.starts) {
        if (c.type(r) != PCB_PLANE || !hole(c, r)) continue;
        const int32_t owner = c.word(r, 24);
        bool listed = false;
        if (c.is_start(owner) && c.type(owner) == PCB_PLANE) {
            if (!begun) {
                pcb_group_walk_begin(&walk, c.s, owner);
                begun = true;
            } else {
                pcb_group_walk_restart(&walk, owner);
            }
            for (int32_t h = pcb_group_walk_next(&walk, owner); h > 0 && !listed; h = pcb_group_walk_next(&walk, h))
                listed = h == r;
        }
        if (!listed) {
            pcmd_put(c.s, r, 24, 0);
            pcmd_put(c.s, r, 25, 0);
        }
    }
}

// The end is held by what it names (full form).
bool end_verified(const PcmdChain& c, int32_t track, int end) {
    const int32_t at = c.word(track, 6 + end), index = c.word(track, 12 + end), slot = c.word(track, 18 + end);
    const int type = c.type(at);
    if (pcb_is_pad_type(type)) {
        PcbElementView v;
        pcb_element_view(c.s, at, &v);
        if (index < 1 || index > pcb_pad_count(v)) return false;
        const std::vector<int32_t> words = words_of_pad(c, at, index);
        return slot >= 0 && slot < static_cast<int32_t>(words.size()) && c.word(at, words[slot]) == track;
    }
    if (type != PCB_TRACK && type != PCB_PLANE) return false;
    if (!(copper_track(c, at) || copper_plane(c, at)) || c.word(at, 10) != c.word(track, 10)) return false;
    int32_t last = 0;
    const PcbPoint p = end_point(c.s, track, end, &last);
    const int32_t tolerance = type == PCB_TRACK ? c.word(at, 17) : pcb_editor().defaults.space_tolerance;
    return lies_on_segment(c.s, at, index, p, tolerance);
}

void verify_ends(TieScope& scope) {
    const PcmdChain& c = scope.c;
    for (int32_t r : c.starts) {
        if (!copper_track(c, r)) continue;
        for (int end = 0; end < 2; ++end) {
            if (c.word(r, 6 + end) <= 0 || end_verified(c, r, end)) continue;
            // The end lets go of what it named, then is tied to what lies there; when nothing
            // takes it, it stays free.
            pcmd_release_track_end(c, r, end);
            clear_end(c.s, r, end);
            tie_end(scope, r, end);
        }
    }
}

}  // namespace

int32_t pchk_check_consistency(PchkForm form) {
    if (!store()) return 0;
    int32_t removed = 0;
    {
        const PcmdChain c;
        removed = cap_segment_counts(c);
        removed += erase_zero_tracks(c);
        clear_stale_pad_words(c);
        free_stale_ends(c);
        detach_lost_holes(c);
    }
    if (form == PCHK_FULL) {
        TieScope scope;
        verify_ends(scope);
    }
    pcb_mark_modified();
    return removed;
}

// ---- Renumbering ------------------------------------------------------------------------------

void pchk_renumber() {
    const PcmdChain c;
    if (!c.s) return;
    EditorState& e = pcb_editor();
    int32_t count[8] = {};
    std::unordered_map<int32_t, int32_t> renamed;   // record -> new identity
    for (int32_t r : c.starts) {
        const int type = c.type(r);
        if (type < 0 || type > PCB_VIA || c.word(r, 0) == PCB_ERASED_ID) continue;
        if (count[type] >= PCB_MAX_NUMBER) continue;
        const int32_t id = pcb_make_id(type, ++count[type]);
        renamed[r] = id;
        pcmd_put(c.s, r, 0, id);
    }
    for (int t = 0; t < 8; ++t) e.highest[t] = count[t];
    auto new_id = [&](int32_t record) {
        const auto it = renamed.find(record);
        return it == renamed.end() ? 0 : it->second;
    };
    for (int32_t r : c.starts) {
        const int type = c.type(r);
        if (type == PCB_TRACK) {
            for (int end = 0; end < 2; ++end) {
                const int32_t at = c.word(r, 6 + end), id = c.word(r, 8 + end);
                if (at == 0 || id == 0) continue;
                const int32_t n = new_id(at);
                pcmd_put(c.s, r, 8 + end, id > 0 ? n : -n);
            }
        } else if ((type == PCB_COMPONENT || type == PCB_FLAT_PACK) && c.word(r, 6) < 0) {
            pcmd_put(c.s, r, 7, new_id(c.word(r, 8)));
        } else if (type == PCB_PLANE && hole(c, r)) {
            pcmd_put(c.s, r, 25, new_id(c.word(r, 24)));
        }
    }
    pcb_mark_modified();
}

// ---- The command ------------------------------------------------------------------------------

namespace {

// The track or plane (type) at a pick on an active layer, or 0 after "\nYou missed".
int32_t picked_line(int type, double x, double y) {
    double px = 0, py = 0;
    PcbLineHit hit{};
    if (!pcmd_pick_line_element(type, 0, x, y, &px, &py, PCB_SCOPE_ACTIVE, &hit)) {
        pui_message("\nYou missed", 0);
        return 0;
    }
    return pcb_editor().work_store->buffer_record;
}

}  // namespace

void pchk_cleanup() {
    EditorState& e = pcb_editor();
    if (!e.work_store) return;
    const int full = pui_ask_yes_no_here("Check physical connection consistency (time consuming)");
    if (e.quit || e.abort) return;
    pchk_check_consistency(full ? PCHK_FULL : PCHK_QUICK);
    const int all = pui_ask_yes_no_here("All tracks");
    if (e.quit || e.abort) return;
    if (all) {
        pchk_renumber();
        pui_message("\nTrying to tie up floating ends", 0);
        pchk_tie_all_floating_ends();
        pui_message(" (OK)\nSquare-up tracks (and ground planes)", 0);
        pchk_square_up_all();
        pui_message(" (OK)", 0);
        return;
    }
    for (;;) {
        pui_message("\nPick track", 0);
        // A pick on the menus is handed back; a key typed there just ends the command.
        const EditorInput in = editor_next_input(-1, 0, 0);
        if (editor_input_ends_command(in, EDITOR_HAND_OVER_PICKS)) return;
        const double x = in.x, y = in.y;
        const int32_t track = picked_line(PCB_TRACK, x, y);
        if (!track) continue;
        {
            TieScope scope;
            for (int end = 0; end < 2; ++end) tie_end(scope, track, end);
        }
        pchk_square_up(track);
    }
}

// ---- Pads tied to ground planes ---------------------------------------------------------------

int pchk_inside_plane(int32_t record, int32_t x, int32_t y) {
    const WordStore* s = store();
    if (!s) return 0;
    PcbElementView v;
    pcb_element_view(s, record, &v);
    if (v.type != PCB_PLANE) return 0;
    const int32_t n = pcb_vertex_count(v);
    bool inside = false;
    for (int32_t i = 0, j = n - 1; i < n; j = i++) {
        const PcbPoint a = pcb_vertex(s, v, i), b = pcb_vertex(s, v, j);
        if ((a.y > y) == (b.y > y)) continue;
        const double cross = a.x + static_cast<double>(y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x < cross) inside = !inside;
    }
    return inside ? 1 : 0;
}

namespace {

// The holes of a plane (its word 26 chain).
std::vector<int32_t> holes_of(const PcmdChain& c, int32_t plane) {
    std::vector<int32_t> out;
    PcbGroupWalk walk;
    pcb_group_walk_begin(&walk, c.s, plane);
    for (int32_t h = pcb_group_walk_next(&walk, plane); h > 0; h = pcb_group_walk_next(&walk, h))
        if (c.type(h) == PCB_PLANE) out.push_back(h);
    return out;
}

// Inside the plane's outline and in none of its holes.
bool in_plane_copper(const PcmdChain& c, int32_t plane, const std::vector<int32_t>& holes, int32_t x, int32_t y) {
    if (x < c.word(plane, 2) || x > c.word(plane, 4) || y < c.word(plane, 3) || y > c.word(plane, 5)) return false;
    if (!pchk_inside_plane(plane, x, y)) return false;
    return std::none_of(holes.begin(), holes.end(), [&](int32_t h) { return pchk_inside_plane(h, x, y) != 0; });
}

// The net a pad is on: with strict and a netlist, its schematic net; else the copper on it.
std::string pad_net(int32_t element, int32_t pad, bool strict) {
    std::string label;
    if (strict && pcmd_schematic_net_of_pad(element, pad, &label) && !label.empty()) return label;
    char copper[64];
    pgeo_pad_net_label(copper, sizeof copper, element, pad);
    return copper;
}

}  // namespace

PchkPlaneTie pchk_connect_pad_to_plane(int32_t element, int32_t pad, int32_t plane, bool toggle, bool strict,
                                       bool messages) {
    const PcmdChain c;
    auto say = [&](const std::string& text) {
        if (messages) pui_message(text.c_str(), 0);
    };
    const int type = c.type(element);
    if (!c.s || !c.is_start(element) || (type != PCB_COMPONENT && type != PCB_VIA) || !copper_plane(c, plane))
        return PCHK_PLANE_NOT_INSIDE;
    int32_t x = 0, y = 0;
    if (!pcb_pad_position_at(c.s, element, type, pad, &x, &y) || !in_plane_copper(c, plane, holes_of(c, plane), x, y)) {
        say("\nPad not inside that ground plane");
        return PCHK_PLANE_NOT_INSIDE;
    }
    const std::vector<int32_t> words = words_of_pad(c, element, pad);
    for (int32_t k : words) {
        if (c.word(element, k) != plane) continue;
        if (!toggle) return PCHK_PLANE_ALREADY;
        pcmd_put(c.s, element, k, 0);
        if (c.word(element, 25) >= 128) pcmd_put(c.s, element, 25, c.word(element, 25) - 128);
        pcb_mark_modified();
        say("\nPad disconnected from ground plane");
        return PCHK_PLANE_DISCONNECTED;
    }
    const auto free_word = std::find_if(words.begin(), words.end(), [&](int32_t k) { return c.word(element, k) == 0; });
    if (free_word == words.end()) {
        if (messages) pcmd_report_connection_limit(c.word(element, 0), pad);
        return PCHK_PLANE_FULL;
    }
    const std::string pad_label = pad_net(element, pad, strict);
    const std::string plane_label = ws_text_field(c.s, plane, 20, 8);
    // An empty label names no net, so it clashes with none.
    if (!pad_label.empty() && !plane_label.empty() && !pcb_net_labels_match(pad_label.c_str(), plane_label.c_str())) {
        if (messages) {
            gk_bell(1);
            say(text_format("\nCan't connect. Label clash: Pad = %s, Plane = %s", pad_label.c_str(), plane_label.c_str()));
        }
        return PCHK_PLANE_CLASH;
    }
    pcmd_put(c.s, element, *free_word, plane);
    pcmd_put(c.s, element, 25, c.word(element, 25) + 128);
    pcb_mark_modified();
    say("\nPad connected to ground plane");
    return PCHK_PLANE_CONNECTED;
}

int32_t pchk_connect_all_planes() {
    const PcmdChain c;
    if (!c.s) return 0;
    int32_t tied = 0;
    for (int32_t plane : c.starts) {
        if (!copper_plane(c, plane) || hole(c, plane) || c.word(plane, 24) != 0 || (c.word(plane, 13) & 1)) continue;
        const std::vector<int32_t> holes = holes_of(c, plane);
        for (int32_t r : c.starts) {
            const int type = c.type(r);
            if ((type != PCB_COMPONENT && type != PCB_VIA) || pcmd_is_member(c, r) || c.word(r, 11) > 2) continue;
            for (int32_t pad = 1; pad <= c.word(r, 11); ++pad) {
                int32_t x = 0, y = 0;
                if (!pcb_pad_position_at(c.s, r, type, pad, &x, &y) || !in_plane_copper(c, plane, holes, x, y)) continue;
                if (pchk_connect_pad_to_plane(r, pad, plane, false, true, false) == PCHK_PLANE_CONNECTED) ++tied;
            }
        }
    }
    return tied;
}

void pchk_plane_connect() {
    EditorState& e = pcb_editor();
    if (!e.work_store) return;
    if (pui_current_code() == 419) {
        if (pui_ask_yes_no_here(pui_current_prompt())) pchk_connect_all_planes();
        return;
    }
    for (;;) {
        pcmd_show_prompt();
        const EditorInput in = editor_next_input(-1, 0, 0);
        if (editor_input_ends_command(in, EDITOR_HAND_OVER_PICKS)) return;
        double x = in.x, y = in.y;
        int32_t pad = 0, element = 0;
        double px = 0, py = 0;
        for (int type : {PCB_COMPONENT, PCB_VIA}) {
            if (pcb_pick_element(type, 0, &pad, &px, &py, x, y, PCB_SCOPE_ACTIVE) && pad >= 1) {
                element = e.work_store->buffer_record;
                break;
            }
        }
        if (!element) {
            pui_message("\nYou missed", 0);
            continue;
        }
        const std::string label = pcb_id_type(ws_peek(e.work_store, element, 0)) == PCB_VIA
                                      ? std::string("VIA")
                                      : ws_text_field(e.work_store, element, 6, 6);
        pui_message(text_format("\nOK, you got %s, pin %ld. Pick the ground plane", label.c_str(), static_cast<long>(pad)).c_str(),
                    0);
        const EditorInput plane_in = editor_next_input(-1, x, y);
        if (editor_input_ends_command(plane_in, EDITOR_HAND_OVER_PICKS)) return;
        x = plane_in.x;
        y = plane_in.y;
        if (const int32_t plane = picked_line(PCB_PLANE, x, y))
            pchk_connect_pad_to_plane(element, pad, plane, true, false, true);
    }
}

void pchk_show_plane_connections() {
    EditorState& e = pcb_editor();
    if (!e.work_store) return;
    for (;;) {
        pcmd_show_prompt();
        const EditorInput in = editor_next_input(-1, 0, 0);
        if (editor_input_ends_command(in, EDITOR_HAND_OVER_PICKS)) return;
        const double x = in.x, y = in.y;
        const int32_t plane = picked_line(PCB_PLANE, x, y);
        if (!plane) continue;
        const PcmdChain c;
        pui_select_view(PCB_VIEW_DRAWING);
        for (int32_t r : c.starts) {
            if (!pcb_is_pad_type(c.type(r))) continue;
            PcbElementView v;
            pcb_element_view(c.s, r, &v);
            for (const PcmdConnection& k : pcmd_connections(c, r)) {
                int32_t px2 = 0, py2 = 0;
                if (c.word(r, k.word) == plane && pcb_pad_position_at(c.s, r, v.type, k.pad, &px2, &py2))
                    pcb_draw_pad(v, k.pad, px2, py2, PCB_COLOUR_HIGHLIGHT);
            }
        }
    }
}
