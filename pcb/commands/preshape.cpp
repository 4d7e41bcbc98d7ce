// Reshaping tracks: the vertex list read and written within its reserved room, the ends tied to
// a reshaped element carried along, and CONNECTION MOVE-point, -line, Make point and Unbend
// (with GROUND PLANE -line and MAKE-point, which share them).
#include "pcb/commands/preshape.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "base/num.h"
#include "pcb/board/board.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/perase.h"
#include "pcb/commands/pmovecmd.h"
#include "pcb/commands/pposition.h"
#include "pcb/commands/ptrack.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pgeom.h"
#include "pcb/editor/pmove.h"
#include "pcb/editor/ppick.h"
#include "pcb/editor/pspace.h"
#include "pcb/editor/pstore.h"

namespace {

// The most vertices a polyline may have. pcmd_write_polyline refuses more, and Make point and
// Unbend check it before changing anything. The low byte of word 11 holds the vertex count less
// one, so 101 vertices stores 100.
constexpr int32_t kMaxVertices = 101;
// Under this menu code pcmd_make_point works on ground planes; under any other code it works on
// tracks.
constexpr int kCodePlaneMakePoint = 415;

// The working store can be null; pcmd_write_polyline checks for that before writing.
WordStore* store() { return pcb_editor().work_store; }

// Where a point lies along a polyline: vertex i at i, a point on segment k (vertices k - 1 and
// k) at k - 1 plus its fraction of the segment.
double fraction_on(const PcmdPolyline& l, int32_t k, int32_t x, int32_t y) {
    // k must lie from 1 to count - 1, because segment k runs from vertex k - 1 to vertex k.
    const double ax = l.x[k - 1], ay = l.y[k - 1], bx = l.x[k], by = l.y[k];
    const double len2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
    // A zero-length segment puts every point at fraction 0, which avoids a division by zero.
    if (len2 <= 0) return 0;
    // The point is projected onto the segment and clamped to it. For the segment (0,0)-(100,0),
    // the point (30,40) gives 30*100/10000 = 0.3, and (150,0) gives 1.5, clamped to 1.
    return std::clamp(((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / len2, 0.0, 1.0);
}

// The point of segment k nearest to a pick snapped to the grid (so that a pick on a segment
// along the grid gives a grid point), in whole mils, and its fraction of the segment.
double point_on_segment(const PcmdPolyline& l, int32_t k, double px, double py, int32_t* x, int32_t* y) {
    // The pick is snapped before it is projected, so a pick beside a segment that runs along the
    // grid lands on a grid point of it.
    pcb_snap_to_grid(&px, &py);
    const double t = fraction_on(l, k, num_round_to_long(px), num_round_to_long(py));
    *x = num_round_to_long(l.x[k - 1] + t * (l.x[k] - l.x[k - 1]));
    *y = num_round_to_long(l.y[k - 1] + t * (l.y[k] - l.y[k - 1]));
    // The fraction is worked out again from the rounded point, so the place returned matches the
    // whole-mil point stored, not the raw projection.
    return fraction_on(l, k, *x, *y);
}

// Both edges count as on the board: 0 and the full width or height are accepted.
bool point_on_board(int32_t x, int32_t y) {
    const EditorState& e = pcb_editor();
    return x >= 0 && y >= 0 && x <= e.board_width && y <= e.board_height;
}

}  // namespace

// Every vertex is tested, and the first one off the board stops the check with a single message.
bool pcmd_polyline_on_board(const PcmdPolyline& line) {
    for (int32_t i = 0; i < line.count(); ++i) {
        if (point_on_board(line.x[i], line.y[i])) continue;
        // A negative x would read as a mark, so nothing off the board is stored.
        pui_message("\nNo room.", 0);
        return false;
    }
    return true;
}

// The line is reset before any test, so a failed read leaves an empty polyline behind.
bool pcmd_read_polyline(int32_t record, PcmdPolyline* line) {
    const PcmdChain c;
    *line = PcmdPolyline{};
    // Only the first record of an element chain can be read.
    if (!c.s || !c.is_start(record)) return false;
    const int type = c.type(record);
    if (type != PCB_TRACK && type != PCB_PLANE) return false;
    PcbElementView v;
    pcb_element_view(c.s, record, &v);
    line->record = record;
    line->type = type;
    line->layer = v.w[10];
    // The room is the words past the fixed record header, two per vertex (x and y), with a short
    // record counting as no room at all.
    line->room = std::max(0, (v.span_words - WS_RECORD_WORDS) / 2);
    const int32_t n = pcb_vertex_count(v);
    for (int32_t i = 0; i < n; ++i) {
        const PcbPoint p = pcb_vertex(c.s, v, i);
        line->x.push_back(p.x);
        line->y.push_back(p.y);
        // These marks come back into the store as negative x words when pcmd_write_polyline writes
        // a plane.
        line->hidden.push_back(pcb_vertex_marked(c.s, v, i) != 0);
    }
    return true;
}

bool pcmd_write_polyline(const PcmdPolyline& line) {
    WordStore* s = store();
    const int32_t n = line.count();
    // Fewer than two vertices, more than kMaxVertices, or more than the record's room leaves the
    // store untouched and returns false.
    if (!s || n < 2 || n > kMaxVertices || n > line.room) return false;
    const int32_t w11 = ws_peek(s, line.record, 11);
    // The high byte of word 11 is kept, and the low byte takes the segment count, n - 1.
    pcmd_put(s, line.record, 11, (w11 & 0xff00) | (n - 1));
    for (int32_t i = 0; i < n; ++i) {
        // A plane keeps its hidden-edge marks; a track's marks are set from its ties below.
        const bool mark = line.type == PCB_PLANE && i < static_cast<int32_t>(line.hidden.size()) && line.hidden[i];
        // Vertex i takes the two words from WS_RECORD_WORDS + 2i, x then y. A negative x is the
        // mark.
        pcmd_put(s, line.record, WS_RECORD_WORDS + 2 * i, mark ? -line.x[i] : line.x[i]);
        pcmd_put(s, line.record, WS_RECORD_WORDS + 2 * i + 1, line.y[i]);
    }
    // After the vertices are written, the bounding box and junction marks are brought up to date.
    // A buffered copy of this record is read again so that it matches the store.
    pgeo_update_bounding_box(s, line.record);
    pcmd_refresh_junction_marks(line.record);
    if (s->buffer_record == line.record) ws_read_record(s, line.record);
    pcb_mark_modified();
    return true;
}

// Every other track chain is scanned. A track's end is tied to this record when its word 6 or 7
// names the record and its word 8 or 9 holds the record's identity from word 0.
std::vector<PcmdTiedEnd> pcmd_tied_ends(int32_t record) {
    const PcmdChain c;
    std::vector<PcmdTiedEnd> out;
    if (!c.s || !c.is_start(record)) return out;
    const int32_t id = c.word(record, 0);
    for (int32_t r : c.starts) {
        if (r == record || c.type(r) != PCB_TRACK) continue;
        PcbElementView v;
        pcb_element_view(c.s, r, &v);
        const int32_t n = pcb_vertex_count(v);
        // A track with no vertices has no end point to report.
        if (n < 1) continue;
        for (int end = 0; end < 2; ++end) {
            // A non-positive identity ties nothing, so such a record has no tied ends.
            if (v.w[6 + end] != record || v.w[8 + end] != id || id <= 0) continue;
            const PcbPoint p = pcb_vertex(c.s, v, end == 0 ? 0 : n - 1);
            // The index is the vertex or segment of this record that the end names (word 12 or
            // 13). The point is the end vertex of the other track.
            out.push_back({r, end, v.w[12 + end], p.x, p.y});
        }
    }
    return out;
}

// Junction marks exist only on tracks. Every other element is left alone.
void pcmd_refresh_junction_marks(int32_t record) {
    const PcmdChain c;
    if (!c.s || !c.is_start(record) || c.type(record) != PCB_TRACK) return;
    std::set<int32_t> tied;
    for (const PcmdTiedEnd& e : pcmd_tied_ends(record)) tied.insert(e.index);
    PcbElementView v;
    pcb_element_view(c.s, record, &v);
    const int32_t n = pcb_vertex_count(v);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t word = WS_RECORD_WORDS + 2 * i;
        const int32_t x = c.word(record, word);
        // The vertices that some other track's end names get a negative x; all others get a
        // positive x. Any stale marks are cleared this way.
        const int32_t want = tied.count(i) ? -std::abs(x) : std::abs(x);
        // Only words whose sign changes are written.
        if (want != x) pcmd_put(c.s, record, word, want);
    }
    if (c.s->buffer_record == record) ws_read_record(c.s, record);
}

void pcmd_move_tied_end(const PcmdTiedEnd& e, int32_t x, int32_t y) {
    // An end that would not move is left as it is.
    if (x == e.x && y == e.y) return;
    PcbElementView v;
    pcb_element_view(store(), e.track, &v);
    const int32_t n = pcb_vertex_count(v);
    if (n < 2) return;
    // The end, its new point and the index of the vertex next to it in its own track (1 for the
    // start, n - 1 for the finish) are passed on.
    pcmd_tie_to_track(e.track, e.end, e.end == 0 ? 1 : n - 1, x, y);
}

void pcmd_follow_reshaped(const PcmdPolyline& before, const PcmdPolyline& after, const std::vector<PcmdTiedEnd>& ends) {
    // Only indices present in both lists can be followed. Ends beyond the shorter list stay where
    // they are.
    const int32_t n = std::min(before.count(), after.count());
    for (const PcmdTiedEnd& e : ends) {
        int32_t k = e.index;
        if (k < 0 || k >= n) continue;
        int32_t x = 0, y = 0;
        // An end sitting on vertex k follows that vertex to its new place.
        if (before.x[k] == e.x && before.y[k] == e.y) {
            x = after.x[k];
            y = after.y[k];
        } else {
            // On a segment: the nearest point of the segment as it is now.
            if (k == 0) k = 1;
            if (k >= n) continue;
            const double t = fraction_on(after, k, e.x, e.y);
            x = num_round_to_long(after.x[k - 1] + t * (after.x[k] - after.x[k - 1]));
            y = num_round_to_long(after.y[k - 1] + t * (after.y[k] - after.y[k - 1]));
        }
        pcmd_move_tied_end(e, x, y);
    }
}

// The tied ends are collected before the write, because pcmd_follow_reshaped compares them with
// the old vertex positions.
bool pcmd_reshape(const PcmdPolyline& before, const PcmdPolyline& after) {
    if (!pcmd_polyline_on_board(after)) return false;
    const std::vector<PcmdTiedEnd> ends = pcmd_tied_ends(before.record);
    // The chain is drawn with mode 0 before the change and with mode 1 after it, bracketing the
    // write.
    pgeo_draw_element_chain(before.record, 0);
    const bool written = pcmd_write_polyline(after);
    // Tied ends follow only when the write took place. A refused write leaves both the line and
    // its ties unchanged.
    if (written) pcmd_follow_reshaped(before, after, ends);
    pgeo_draw_element_chain(before.record, 1);
    return written;
}

void pcmd_move_vertex(int32_t record, int32_t i, int32_t x, int32_t y) {
    PcmdPolyline before;
    if (!pcmd_read_polyline(record, &before) || i < 0 || i >= before.count()) return;
    PcmdPolyline after = before;
    after.x[i] = x;
    after.y[i] = y;
    // A closed outline's first and last vertex are one corner.
    const int32_t last = before.count() - 1;
    // Only a plane whose first and last vertex coincide counts as closed.
    const bool closed = before.type == PCB_PLANE && before.x[0] == before.x[last] && before.y[0] == before.y[last];
    // Moving either corner vertex moves its twin too: last - i maps 0 to last and last to 0.
    if (closed && (i == 0 || i == last)) {
        after.x[last - i] = x;
        after.y[last - i] = y;
    }
    pcmd_reshape(before, after);
}

int32_t pcmd_pick_polyline(int type, double x, double y, PcbLineHit* hit, double* px, double* py) {
    *hit = PcbLineHit{};
    if (!pcmd_pick_line_element(type, 0, x, y, px, py, PCB_SCOPE_ACTIVE, hit)) {
        pui_message("\nYou missed.", 0);
        return 0;
    }
    // The pick leaves the element it found in the buffer, and its record is returned.
    const int32_t record = store()->buffer_record;
    // A track record on the silk screen layer or above is refused.
    if (pcb_id_type(ws_peek(store(), record, 0)) == PCB_TRACK && ws_peek(store(), record, 10) >= LAYER_SC) {
        pui_message("\nSorry, not a track. It's a line in silk screen layer", 0);
        return 0;
    }
    return record;
}

// For example, with four vertices a hit on vertex 1 gives segment 0, which is clamped to 1. A hit
// on segment 2 stays 2, the segment from vertex 1 to vertex 2 counted from 0.
int32_t pcmd_hit_segment(const PcbLineHit& hit, int32_t count) {
    // A segment hit k joins vertices k and k + 1 counted from 1; a vertex hit v ends segment v - 1.
    return std::clamp<int32_t>(hit.vertex ? hit.index - 1 : hit.index, 1, count - 1);
}

// For a segment hit the nearer end of the segment is taken. An equal distance goes to the earlier
// vertex.
int32_t pcmd_hit_vertex(const PcmdPolyline& l, const PcbLineHit& hit, double px, double py) {
    if (hit.vertex) return std::clamp<int32_t>(hit.index - 1, 0, l.count() - 1);
    const int32_t k = std::clamp<int32_t>(hit.index, 1, l.count() - 1);
    return pcb_distance(px, py, l.x[k - 1], l.y[k - 1]) <= pcb_distance(px, py, l.x[k], l.y[k]) ? k - 1 : k;
}

// The place is a whole number for a vertex. Otherwise it is the segment's start plus a fraction: a
// pick halfway along segment 2 gives 1.5.
double pcmd_pick_place(const PcmdPolyline& l, const PcbLineHit& hit, double px, double py, int32_t* x, int32_t* y) {
    const int32_t n = l.count();
    if (hit.vertex) {
        const int32_t i = std::clamp<int32_t>(hit.index - 1, 0, n - 1);
        *x = l.x[i];
        *y = l.y[i];
        return i;
    }
    const int32_t k = pcmd_hit_segment(hit, n);
    return k - 1 + point_on_segment(l, k, px, py, x, y);
}

// An end on its vertex, or an end of index 0, lies at the vertex's place. Any other end lies on
// segment k at k - 1 plus its fraction.
double pcmd_end_place(const PcmdPolyline& l, const PcmdTiedEnd& e) {
    const int32_t k = std::clamp<int32_t>(e.index, 0, l.count() - 1);
    if ((l.x[k] == e.x && l.y[k] == e.y) || k == 0) return k;
    return k - 1 + fraction_on(l, k, e.x, e.y);
}

// A point equal to the last one is dropped along with its place. This keeps place aligned with the
// vertices, and joining two stretches that share a point gives no doubled vertex.
void PcmdStretch::add(int32_t x, int32_t y, double at) {
    if (!line.x.empty() && line.x.back() == x && line.y.back() == y) return;
    line.x.push_back(x);
    line.y.push_back(y);
    line.hidden.push_back(false);
    place.push_back(at);
}

void PcmdStretch::append(const PcmdStretch& other) {
    for (int32_t j = 0; j < other.line.count(); ++j) add(other.line.x[j], other.line.y[j], other.place[j]);
}

// The result is the first vertex at or beyond place p, or the last vertex when p lies past them
// all.
int32_t PcmdStretch::index_at(double p) const {
    for (int32_t j = 0; j < line.count(); ++j)
        if (place[j] >= p) return j;
    return line.count() - 1;
}

PcmdStretch pcmd_stretch(const PcmdPolyline& l, double from, int32_t fx, int32_t fy, double to, int32_t tx,
                         int32_t ty) {
    PcmdStretch st;
    st.line = l;
    st.line.x.clear();
    st.line.y.clear();
    st.line.hidden.clear();
    st.add(fx, fy, from);
    for (int32_t i = 0; i < l.count(); ++i)
        if (i > from && i < to) st.add(l.x[i], l.y[i], i);
    st.add(tx, ty, to);
    return st;
}

// A miss or an unreadable pick is skipped and the loop goes on. It ends only when picking stops or
// act returns false.
void pcmd_for_each_polyline_pick(int type, const std::function<bool(const PcmdLinePick&)>& act) {
    pcmd_show_prompt();
    double x = 0, y = 0;
    while (pcmd_next_pick(&x, &y)) {
        PcmdLinePick pick;
        const int32_t record = pcmd_pick_polyline(type, x, y, &pick.hit, &pick.x, &pick.y);
        if (!record || !pcmd_read_polyline(record, &pick.line)) continue;
        if (!act(pick)) return;
        pcmd_show_prompt();
    }
}

namespace {

bool labels_clash(const std::string& a, const std::string& b) {
    // An empty label, or one starting with '#', never clashes with anything.
    if (a.empty() || b.empty() || a[0] == '#' || b[0] == '#') return false;
    return !pcb_net_labels_match(a.c_str(), b.c_str());
}

// The end of a track as its words hold it.
TrackEnd end_of(const PcmdChain& c, int32_t track, int end) {
    TrackEnd t{};
    t.record = c.word(track, 6 + end);
    t.identity = c.word(track, 8 + end);
    t.index = c.word(track, 12 + end);
    t.slot = c.word(track, 18 + end);
    // An end with no record or with a non-positive identity is read as an empty end, with all of
    // its fields zero.
    if (!t.record || t.identity <= 0) t = TrackEnd{};
    return t;
}

// An end without a record stores zero identity and index. The slot word is kept only when the end
// is on a pad.
void write_end(WordStore* s, int32_t track, int end, const TrackEnd& t) {
    const bool pad = t.record && pcb_is_pad_type(pcb_id_type(t.identity));
    pcmd_put(s, track, 6 + end, t.record);
    pcmd_put(s, track, 8 + end, t.record ? t.identity : 0);
    pcmd_put(s, track, 12 + end, t.record ? t.index : 0);
    pcmd_put(s, track, 18 + end, pad ? t.slot : 0);
}


// The end vertex of a track dropped at (px, py): onto a pad, onto copper of its layer or free.
void move_track_end(int32_t track, int end, double px, double py) {
    WordStore* s = store();
    const PcmdChain c;
    // The track's net label is the 8-character text field from word 20.
    const std::string label = ws_text_field(s, track, 20, 8);
    const int32_t layer = c.word(track, 10);
    const TrackEnd old = end_of(c, track, end);
    TrackEnd to{};
    double tx = px, ty = py;
    // The end meets copper and one-sided pads of its own layer, whatever layer is worked on.
    EditorState& ed = pcb_editor();
    // The work layer is switched to the track's layer only for the contact test, and then put
    // back, so the editor's layer is unchanged whatever the test finds.
    const int work_layer = ed.work_layer;
    ed.work_layer = layer;
    bool on = pcmd_track_contact(px, py, &to, &tx, &ty) != 0;
    ed.work_layer = work_layer;
    bool accepted = false;   // a netlist violation accepted: the nets stay as they are
    const bool pad = on && pcb_is_pad_type(pcb_id_type(to.identity));
    // The track itself, and copper of another layer, is no contact.
    if (on && !pad && (to.record == track || c.word(to.record, 10) != layer)) on = false;
    // Dropping an end back onto the pad it is already tied to keeps the tie and only moves the
    // vertex.
    const bool same_pad = on && pad && old.record == to.record && old.index == to.index;
    if (on && pad && !same_pad) {
        int plain = 0;
        // A plain hole, or a pad with no free connection words, refuses the end before anything is
        // changed.
        const int free = pcmd_pad_free_words(to.record, to.index, &plain);
        if (plain) {
            pui_message("\nSorry, this is a plain hole.", 0);
            return;
        }
        if (free == 0) {
            pui_message("\nSorry, no more connections to that pad", 0);
            return;
        }
        std::string net;
        // When the schematic gives no net for the pad, the pad's copper net label is used instead.
        if (!pcmd_schematic_net_of_pad(to.record, to.index, &net) || net.empty()) {
            char copper[64];
            pgeo_pad_net_label(copper, sizeof copper, to.record, to.index);
            net = copper;
        }
        to.label = net;
        if (labels_clash(label, net)) {
            if (!pui_ask_yes_no_here("Accept netlist violation")) return;
            to.label = label;   // accepted: the track keeps its net
        }
        pgeo_find_free_pad_slot(to.record, to.index, &to.slot);
        // This is true only when a netlist clash was accepted: the end is then tied to the pad
        // without joining the nets.
        accepted = to.label == label && labels_clash(label, net);
    } else if (on && !pad) {
        to.label = ws_text_field(s, to.record, 20, 8);
        if (labels_clash(label, to.label)) {
            pui_message("\nSorry, not the same track.", 0);
            return;
        }
        // Dropped on a segment, the end lands on a grid point of it, as picks on segments do.
        PcmdPolyline host;
        // This step runs only when the contact lies on a segment of the other track rather than on
        // its vertex.
        if (pcmd_read_polyline(to.record, &host) && to.index >= 1 && to.index < host.count() &&
            !(num_round_to_long(tx) == host.x[to.index] && num_round_to_long(ty) == host.y[to.index])) {
            int32_t sx = 0, sy = 0;
            point_on_segment(host, to.index, px, py, &sx, &sy);
            tx = sx;
            ty = sy;
        }
    }
    // A free end is simply snapped to the grid.
    if (!on) {
        pcb_snap_to_grid(&px, &py);
        tx = px;
        ty = py;
    }
    const int32_t x = num_round_to_long(tx), y = num_round_to_long(ty);
    PcmdPolyline line;
    if (!pcmd_read_polyline(track, &line)) return;
    const int32_t vertex = end == 0 ? 0 : line.count() - 1;
    PcmdPolyline moved = line;
    moved.x[vertex] = x;
    moved.y[vertex] = y;
    // The moved line is checked against the board before any tie changes, so a refusal here leaves
    // everything as it was.
    if (!pcmd_polyline_on_board(moved)) return;
    if (!same_pad) {
        // Words 6 to 19 hold the tie data for both ends and are saved, so that a refused join can
        // restore them exactly.
        int32_t saved[14];
        for (int32_t k = 0; k < 14; ++k) saved[k] = c.word(track, 6 + k);
        pcmd_release_track_end(track, end);
        const TrackEnd fresh = on ? to : TrackEnd{};
        write_end(s, track, end, fresh);
        // With an accepted violation, the pad's connection word at the chosen slot names the track
        // directly, and no join is made.
        if (on && accepted) {
            int32_t first = 0;
            PcbElementView v;
            pcb_element_view(s, to.record, &v);
            pcb_pad_connection_words(v.type, v.w[6], v.w[11], to.index, &first);
            pcmd_put(s, to.record, first + to.slot, track);
        } else if (on) {
            // The other end carries the track's label and its voltage, taken from bit 0 of word 14
            // and from word 15, into the join.
            TrackEnd kept = end_of(c, track, 1 - end);
            kept.label = label;
            kept.voltage_flag = c.word(track, 14) & 1;
            kept.voltage = c.word(track, 15);
            TrackEnd moved = to;
            // The ends are passed in track order, start first, whichever end moved.
            const bool joined = end == 0 ? pcmd_join_track_ends(track, &moved, &kept) : pcmd_join_track_ends(track, &kept, &moved);
            if (!joined) {
                // Refused (two voltages): the end goes back where it was tied.
                for (int32_t k = 0; k < 14; ++k) pcmd_put(s, track, 6 + k, saved[k]);
                if (old.record && pcb_is_pad_type(pcb_id_type(old.identity))) {
                    int32_t first = 0;
                    PcbElementView v;
                    pcb_element_view(s, old.record, &v);
                    // The old pad's slot is restored only when that slot lies within the pad's
                    // connection words.
                    if (pcb_pad_connection_words(v.type, v.w[6], v.w[11], old.index, &first) > old.slot)
                        pcmd_put(s, old.record, first + old.slot, track);
                }
                return;
            }
        }
        // The track the end left keeps no mark for it.
        if (old.record && c.type(old.record) == PCB_TRACK) pcmd_refresh_junction_marks(old.record);
    }
    // The vertex is moved last, through pcmd_reshape, which also carries along the ends tied to
    // this track.
    pcmd_move_vertex(track, vertex, x, y);
}

// A via dragged to a new place with the ends on it.
void move_via(int32_t via) {
    const PcmdChain c;
    for (;;) {
        int32_t x = 0, y = 0;
        if (!pcmd_digitise_point("\nDigitise new position.", &x, &y)) return;
        // The room test uses a square 28 units each side of the new point.
        const int32_t box[4] = {x - 28, y - 28, x + 28, y + 28};
        // The via itself is left out of the room test, so it does not block its own move.
        const PcmdRoom room = pcmd_check_room(0, {via}, PGEO_FILTER_NEW_PAD, box, 1, "\nNo room.", nullptr);
        if (room == PCMD_ROOM_ABANDON) return;
        // When the room is refused, a new position is asked for. Abandoning ends the move.
        if (room == PCMD_ROOM_REFUSED) continue;
        pcmd_move_element_to(via, PCB_VIA, x, y, 0);
        pcmd_put(c.s, via, 27, 0);
        return;
    }
}

}  // namespace

void pcmd_move_track_point() {
    pcmd_show_prompt();
    double x = 0, y = 0;
    while (pcmd_next_pick(&x, &y)) {
        int32_t pad = 0;
        double vx = 0, vy = 0;
        // A via under the pick is moved in preference to a track.
        if (pcb_pick_element(PCB_VIA, 0, &pad, &vx, &vy, x, y, PCB_SCOPE_ACTIVE)) {
            move_via(store()->buffer_record);
        } else {
            PcbLineHit hit{};
            double px = 0, py = 0;
            PcmdPolyline line;
            const int32_t track = pcmd_pick_polyline(PCB_TRACK, x, y, &hit, &px, &py);
            if (track && pcmd_read_polyline(track, &line)) {
                const int32_t i = pcmd_hit_vertex(line, hit, px, py);
                int32_t nx = 0, ny = 0;
                pui_message("\nDigitize the new location.", 0);
                double dx = 0, dy = 0;
                if (!pcmd_next_pick(&dx, &dy)) return;
                // Either end vertex goes through move_track_end so its tie can change. Interior
                // vertices are only snapped and moved.
                if (i == 0 || i == line.count() - 1) {
                    move_track_end(track, i == 0 ? 0 : 1, dx, dy);
                } else {
                    pcb_snap_to_grid(&dx, &dy);
                    nx = num_round_to_long(dx);
                    ny = num_round_to_long(dy);
                    pcmd_move_vertex(track, i, nx, ny);
                }
            }
        }
        if (pcb_editor().abort) return;
        pcmd_show_prompt();
    }
}

void pcmd_move_polyline_segment(int type) {
    pcmd_for_each_polyline_pick(type, [](const PcmdLinePick& pick) {
        const PcmdPolyline& before = pick.line;
        const int32_t n = before.count();
        const int32_t k = pcmd_hit_segment(pick.hit, n);
        const bool horizontal = before.y[k - 1] == before.y[k], vertical = before.x[k - 1] == before.x[k];
        // A track's first and last segments carry its ends, so they are moved with move-point
        // instead.
        if (before.type == PCB_TRACK && (k == 1 || k == n - 1)) {
            pui_message("\nUse move - point to move a track end.", 0);
            return true;
        }
        // Both flags true means a zero-length segment; both false means a diagonal one. Either way
        // the segment is refused.
        if (horizontal == vertical) {
            pui_message("\nSorry, can only move 90-degree-tracks.", 0);
            return true;
        }
        int32_t nx = 0, ny = 0;
        if (!pcmd_digitise_point("\nDigitize the new position", &nx, &ny)) return false;
        PcmdPolyline after = before;
        // Both vertices of the segment move on the axis across it. On a closed plane the twin of
        // an end corner moves as well.
        std::vector<int32_t> moved = {k - 1, k};
        const bool closed = before.x[0] == before.x[n - 1] && before.y[0] == before.y[n - 1];
        if (before.type == PCB_PLANE && closed) {
            if (k - 1 == 0) moved.push_back(n - 1);
            if (k == n - 1) moved.push_back(0);
        }
        for (int32_t i : moved) {
            if (horizontal) after.y[i] = ny;
            else after.x[i] = nx;
        }
        pcmd_reshape(before, after);
        return true;
    });
}

void pcmd_move_track_line() { pcmd_move_polyline_segment(PCB_TRACK); }

void pcmd_make_point() {
    const int type = pui_current_code() == kCodePlaneMakePoint ? PCB_PLANE : PCB_TRACK;
    pcmd_for_each_polyline_pick(type, [](const PcmdLinePick& pick) {
        const PcmdPolyline& line = pick.line;
        const int32_t record = line.record;
        const int32_t n = line.count();
        // The extra vertex has to fit both the record's room and kMaxVertices.
        if (n + 1 > line.room || n + 1 > kMaxVertices) {
            pui_message("\nToo many bends.", 0);
            return true;
        }
        const int32_t k = pcmd_hit_segment(pick.hit, n);
        int32_t ax = 0, ay = 0;
        // The split point is inserted as vertex k, then moved to the digitised point. Because
        // before holds the split point too, pcmd_follow_reshaped treats it as vertex k.
        const double split = point_on_segment(line, k, pick.x, pick.y, &ax, &ay);
        int32_t nx = 0, ny = 0;
        if (!pcmd_digitise_point("\nDigitize the new position", &nx, &ny)) return false;
        PcmdPolyline before = line;
        before.x.insert(before.x.begin() + k, ax);
        before.y.insert(before.y.begin() + k, ay);
        before.hidden.insert(before.hidden.begin() + k, false);
        PcmdPolyline after = before;
        after.x[k] = nx;
        after.y[k] = ny;
        if (!pcmd_polyline_on_board(after)) return true;
        // The ends on the split segment beyond the new vertex, and all further on, count one
        // vertex more.
        std::vector<PcmdTiedEnd> ends = pcmd_tied_ends(record);
        // The stored indices are shifted by pgeo_shift_end_indices. The local copies are brought
        // in line below, so that they match the store.
        pgeo_shift_end_indices(record, k, 1);
        for (PcmdTiedEnd& e : ends) {
            if (e.index > k) {
                ++e.index;
            } else if (e.index == k && k > 0) {
                const bool at_vertex = line.x[k] == e.x && line.y[k] == e.y;
                if (at_vertex || fraction_on(line, k, e.x, e.y) > split) {
                    ++e.index;
                    pcmd_put(store(), e.track, 12 + e.end, e.index);
                }
            }
        }
        pgeo_draw_element_chain(record, 0);
        // The write is made directly, not through pcmd_reshape, because the ends had to be
        // collected and renumbered before the write.
        pcmd_write_polyline(after);
        pcmd_follow_reshaped(before, after, ends);
        pgeo_draw_element_chain(record, 1);
        return true;
    });
}

void pcmd_unbend() {
    pcmd_show_prompt();
    double x = 0, y = 0;
    while (pcmd_next_pick(&x, &y)) {
        PcbLineHit hit[2];
        double px[2] = {0, 0}, py[2] = {0, 0};
        const int32_t track = pcmd_pick_polyline(PCB_TRACK, x, y, &hit[0], &px[0], &py[0]);
        if (!track) continue;
        if (!pcmd_next_pick(&x, &y)) return;
        const int32_t second = pcmd_pick_polyline(PCB_TRACK, x, y, &hit[1], &px[1], &py[1]);
        if (!second) continue;
        // Both picks must land on the same track.
        if (second != track) {
            pui_message("\nSorry, not the same track.", 0);
            continue;
        }
        PcmdPolyline line;
        if (!pcmd_read_polyline(track, &line)) continue;
        const int32_t n = line.count();
        // Each pick as a place along the track and its point.
        double pos[2];
        int32_t qx[2], qy[2];
        for (int k = 0; k < 2; ++k) pos[k] = pcmd_pick_place(line, hit[k], px[k], py[k], &qx[k], &qy[k]);
        // The picks are put in order along the track, so the first pick may come either side of
        // the second.
        if (pos[0] > pos[1]) {
            std::swap(pos[0], pos[1]);
            std::swap(qx[0], qx[1]);
            std::swap(qy[0], qy[1]);
        }
        // Two picks at the same place would remove nothing.
        if (pos[0] == pos[1]) continue;
        // Where each tied end lies along the track.
        std::vector<PcmdTiedEnd> ends = pcmd_tied_ends(track);
        std::vector<double> at;
        bool attached = false;
        for (const PcmdTiedEnd& e : ends) {
            at.push_back(pcmd_end_place(line, e));
            // Any end lying strictly between the two picks refuses the unbend. Ends exactly at a
            // pick are allowed.
            attached = attached || (at.back() > pos[0] && at.back() < pos[1]);
        }
        if (attached) {
            pui_message("\nTracks still attached.", 0);
            continue;
        }
        // The new list: the vertices before the stretch, its two ends, the vertices after it.
        PcmdStretch joined = pcmd_stretch(line, 0, line.x[0], line.y[0], pos[0], qx[0], qy[0]);
        joined.append(pcmd_stretch(line, pos[1], qx[1], qy[1], n - 1, line.x[n - 1], line.y[n - 1]));
        const PcmdPolyline& after = joined.line;
        if (after.count() > line.room || after.count() > kMaxVertices) {
            pui_message("\nToo many bends.", 0);
            continue;
        }
        // Each end takes the vertex at its place, else the segment it lies on.
        for (size_t k = 0; k < ends.size(); ++k) {
            // In the example above, an end at place 1.2 takes index 2, the segment from v1 to the
            // point at 1.5. An end at place 4 takes index 4.
            const int32_t index = joined.index_at(at[k]);
            // Only the index words that change are written back to the tied tracks.
            if (index != ends[k].index) pcmd_put(store(), ends[k].track, 12 + ends[k].end, index);
        }
        pgeo_draw_element_chain(track, 0);
        pcmd_write_polyline(after);
        pgeo_draw_element_chain(track, 1);
        pcmd_show_prompt();
    }
}
