// CONNECTION Jumper, Neck and Parallel: a stretch of a track cut out between two picks and put on
// another layer through two vias, or given another width; a new track run beside an existing one.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/num.h"
#include "base/text.h"
#include "platform/ascii.h"
#include "pcb/board/board.h"
#include "pcb/board/pads.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/perase.h"
#include "pcb/commands/pposition.h"
#include "pcb/commands/preshape.h"
#include "pcb/commands/ptrack.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pgeom.h"
#include "pcb/editor/pinput.h"
#include "pcb/editor/pmove.h"
#include "pcb/editor/ppick.h"
#include "pcb/editor/pstore.h"

namespace {

constexpr double kMinSpan = 80;   // the two picks of Jumper and Neck

WordStore* store() { return pcb_editor().work_store; }

// The two picks of Jumper and Neck on one track, ordered along it.
struct Cut {
    PcmdPolyline line;
    double pos[2] = {0, 0};
    int32_t x[2] = {0, 0}, y[2] = {0, 0};
};

enum class Picked { Ended, Again, Done };

bool voltage_layer(int32_t layer) {
    VoltageLayerTable table;
    pcb_read_voltage_table(store(), &table);
    return layer >= LAYER_C && layer <= LAYER_NC && table.flag[layer];
}

// The first pick, then "\nDigitise the 2:nd point" until a second pick on the same track lies
// far enough from the first. Refuses a track on a voltage layer and a track with another track
// ending inside the stretch.
Picked pick_cut(Cut* cut) {
    double x = 0, y = 0;
    if (!pcmd_next_pick(&x, &y)) return Picked::Ended;
    PcbLineHit hit[2];
    double px[2] = {0, 0}, py[2] = {0, 0};
    const int32_t track = pcmd_pick_polyline(PCB_TRACK, x, y, &hit[0], &px[0], &py[0]);
    if (!track || !pcmd_read_polyline(track, &cut->line)) return Picked::Again;
    if (voltage_layer(cut->line.layer)) {
        pui_message("\nSorry, that is a voltage layer.", 0);
        return Picked::Again;
    }
    const PcmdPolyline& line = cut->line;
    cut->pos[0] = pcmd_pick_place(line, hit[0], px[0], py[0], &cut->x[0], &cut->y[0]);
    for (;;) {
        pui_message("\nDigitise the 2:nd point", 0);
        if (!pcmd_next_pick(&x, &y)) return Picked::Ended;
        PcbLineHit h{};
        double qx = 0, qy = 0;
        EditorState& e = pcb_editor();
        if (!pcmd_pick_line_element(PCB_TRACK, 0, x, y, &qx, &qy, PCB_SCOPE_ACTIVE, &h)) {
            pui_message("\nYou missed.", 0);
            continue;
        }
        if (e.work_store->buffer_record != track) {
            pui_message("\nNot the same track, try again.", 0);
            continue;
        }
        cut->pos[1] = pcmd_pick_place(line, h, qx, qy, &cut->x[1], &cut->y[1]);
        if (pcb_distance(cut->x[0], cut->y[0], cut->x[1], cut->y[1]) < kMinSpan || cut->pos[0] == cut->pos[1]) {
            pui_message("\nPoints too close, try again.", 0);
            continue;
        }
        break;
    }
    if (cut->pos[0] > cut->pos[1]) {
        std::swap(cut->pos[0], cut->pos[1]);
        std::swap(cut->x[0], cut->x[1]);
        std::swap(cut->y[0], cut->y[1]);
    }
    for (const PcmdTiedEnd& e : pcmd_tied_ends(track)) {
        const double p = pcmd_end_place(line, e);
        if (p > cut->pos[0] && p < cut->pos[1]) {
            pui_message("\nTracks still attached.", 0);
            return Picked::Again;
        }
    }
    return Picked::Done;
}

// One piece of the cut track: its vertices and places, and the record it is stored at.
struct Piece {
    PcmdStretch st;
    int32_t record = 0;
    int32_t layer = 0;
    int32_t width = 0;
};

// Stores a new piece as a track of the old one's net, its ends free; 0 when the store refuses.
int32_t store_piece(const Piece& p, const std::string& label, int32_t voltage_flag, int32_t voltage) {
    EditorState& e = pcb_editor();
    WordStore* s = e.work_store;
    const ElementId id = pcb_new_element_id(s, PCB_TRACK, &e.highest[PCB_TRACK]);
    if (!id) return 0;
    const int32_t n = p.st.line.count();
    for (int32_t i = 0; i < n; ++i) {
        e.vertex_x[i] = p.st.line.x[i];
        e.vertex_y[i] = p.st.line.y[i];
    }
    e.vertex_count = n;
    pcmd_clear_buffer();
    s->record_buffer[1] = id;
    const int32_t words[][2] = {{10, p.layer},          {11, n - 1},         {14, voltage_flag}, {15, voltage},
                                {16, pcb_width_code(p.width)}, {17, p.width}};
    for (const auto& [word, value] : words) pcmd_buffer_word(word) = value;
    if (!pgeo_insert_line_element(PGEO_LINE_COMMAND, PGEO_AT_END)) return 0;
    const int32_t record = s->buffer_record;
    ws_put_text(s, record, 20, label.c_str(), 8);
    pgeo_update_bounding_box(s, record);
    e.vertex_count = 0;
    return record;
}

void erase_record(int32_t record) {
    ws_read_record(store(), record);
    pcmd_erase_element(PCMD_ERASE);
}

// Ties one end of a track to a via in its next free connection word.
void tie_to_via(int32_t track, int end, int32_t via) {
    WordStore* s = store();
    int32_t slot = 0;
    if (pgeo_find_free_pad_slot(via, 1, &slot) || slot < 0) return;
    int32_t first = 0;
    pcb_pad_connection_words(PCB_VIA, ws_peek(s, via, 6), ws_peek(s, via, 11), 1, &first);
    pcmd_put(s, via, first + slot, track);
    pcmd_put(s, track, 6 + end, via);
    pcmd_put(s, track, 8 + end, ws_peek(s, via, 0));
    pcmd_put(s, track, 12 + end, 1);
    pcmd_put(s, track, 18 + end, slot);
}

// Ties the start of a track to vertex `index` of another.
void tie_to_track(int32_t track, int32_t host, int32_t index) {
    WordStore* s = store();
    pcmd_put(s, track, 6, host);
    pcmd_put(s, track, 8, ws_peek(s, host, 0));
    pcmd_put(s, track, 12, index);
    pcmd_put(s, track, 18, 0);
}

// Cuts the track at the two points into the piece before, the stretch between (on mid_layer,
// mid_width) and the piece after; a piece of no length is left out. The track keeps its
// record as the first piece. The ends of the track go to the first and last piece, the ends
// tied to it to the piece that holds the place they lie at (at a cut, the outer piece). With
// vias, the stretch ends on them; else each piece starts on the last vertex of the one before.
// False when the store takes no new piece; nothing has changed then.
bool split(const Cut& cut, int32_t mid_layer, int32_t mid_width, const int32_t* via) {
    WordStore* s = store();
    const PcmdPolyline& line = cut.line;
    const int32_t r = line.record, n = line.count();
    const int32_t width = ws_peek(s, r, 17);
    Piece pieces[3];
    pieces[0].st = pcmd_stretch(line, 0, line.x[0], line.y[0], cut.pos[0], cut.x[0], cut.y[0]);
    pieces[1].st = pcmd_stretch(line, cut.pos[0], cut.x[0], cut.y[0], cut.pos[1], cut.x[1], cut.y[1]);
    pieces[2].st = pcmd_stretch(line, cut.pos[1], cut.x[1], cut.y[1], n - 1, line.x[n - 1], line.y[n - 1]);
    for (int k = 0; k < 3; ++k) {
        pieces[k].layer = k == 1 ? mid_layer : line.layer;
        pieces[k].width = k == 1 ? mid_width : width;
    }
    std::vector<Piece*> kept;
    for (Piece& p : pieces)
        if (p.st.line.count() >= 2) kept.push_back(&p);
    if (pieces[1].st.line.count() < 2) return false;
    const std::string label = ws_text_field(s, r, 20, 8);
    kept[0]->record = r;
    for (size_t k = 1; k < kept.size(); ++k) {
        kept[k]->record = store_piece(*kept[k], label, ws_peek(s, r, 14), ws_peek(s, r, 15));
        if (kept[k]->record) continue;
        for (size_t j = 1; j < k; ++j) erase_record(kept[j]->record);
        return false;
    }
    pgeo_draw_element_chain(r, 0);
    for (int32_t sg = 1; sg < n; ++sg) pgeo_update_highlight_marks(r, sg, PGEO_HIGHLIGHT_REMOVE);
    // The ends tied to the track, each to its piece.
    for (const PcmdTiedEnd& e : pcmd_tied_ends(r)) {
        const double p = pcmd_end_place(line, e);
        Piece* to = &pieces[1];
        if (p <= cut.pos[0] && pieces[0].record) to = &pieces[0];
        else if (p >= cut.pos[1] && pieces[2].record) to = &pieces[2];
        pcmd_put(s, e.track, 6 + e.end, to->record);
        pcmd_put(s, e.track, 8 + e.end, ws_peek(s, to->record, 0));
        pcmd_put(s, e.track, 12 + e.end, to->st.index_at(p));
    }
    // The end of the track goes to the last piece, its pad's word with it.
    const int32_t last = kept.back()->record;
    if (last != r) {
        for (int32_t w : {7, 9, 13, 19}) {
            pcmd_put(s, last, w, ws_peek(s, r, w));
            pcmd_put(s, r, w, 0);
        }
        const int32_t at = ws_peek(s, last, 7);
        if (at && ws_peek(s, last, 9) > 0 && pcb_is_pad_type(pcb_id_type(ws_peek(s, at, 0)))) {
            int32_t first = 0;
            const int32_t words = pcb_pad_connection_words(pcb_id_type(ws_peek(s, at, 0)), ws_peek(s, at, 6),
                                                           ws_peek(s, at, 11), ws_peek(s, last, 13), &first);
            const int32_t slot = ws_peek(s, last, 19);
            if (slot >= 0 && slot < words && ws_peek(s, at, first + slot) == r) pcmd_put(s, at, first + slot, last);
        }
    }
    // The joints.
    if (via) {
        tie_to_via(pieces[0].record, 1, via[0]);
        tie_to_via(pieces[1].record, 0, via[0]);
        tie_to_via(pieces[1].record, 1, via[1]);
        tie_to_via(pieces[2].record, 0, via[1]);
    } else {
        for (size_t k = 1; k < kept.size(); ++k)
            tie_to_track(kept[k]->record, kept[k - 1]->record, kept[k - 1]->st.line.count() - 1);
    }
    // The track itself becomes the first piece.
    PcmdPolyline first = kept[0]->st.line;
    first.record = r;
    first.room = line.room;
    pcmd_put(s, r, 10, kept[0]->layer);
    pcmd_put(s, r, 16, pcb_width_code(kept[0]->width));
    pcmd_put(s, r, 17, kept[0]->width);
    pcmd_write_polyline(first);
    for (Piece* p : kept) {
        pcmd_refresh_junction_marks(p->record);
        pgeo_draw_element_chain(p->record, 1);
    }
    pcb_mark_modified();
    return true;
}

// "\nNew layer /%s/ = ": the other surface layer offered; a copper layer other than the track's
// and no voltage layer, the offer taken by an empty answer included. -1 when a Q or ended input ended the question.
int ask_jumper_layer(int32_t from) {
    const EditorState& e = pcb_editor();
    const int offer = from == LAYER_NC ? LAYER_C : LAYER_NC;
    const std::string prompt = text_format("\nNew layer /%s/ = ", pcb_layer_name(offer));
    for (;;) {
        int layer = pcmd_ask_copper_layer(prompt.c_str(), "\nIllegal layer.", "\nSorry, that is a voltage layer.");
        if (e.abort || e.quit) return -1;
        if (layer < 0) layer = offer;
        if (voltage_layer(layer)) {
            // The offer is not checked by the question: C and N can be voltage layers too.
            pui_message("\nSorry, that is a voltage layer.", 0);
            continue;
        }
        if (layer != from) return layer;
        pui_message("\nIllegal layer.", 0);
    }
}

// The loop of Jumper and Neck: the prompt, two picks on a track (pick_cut), then act with them,
// until a menu pick, a Q or ended input; act returns false to end the command.
void for_each_cut(const std::function<bool(const Cut&)>& act) {
    const EditorState& e = pcb_editor();
    pcmd_show_prompt();
    for (;;) {
        Cut cut;
        const Picked picked = pick_cut(&cut);
        if (picked == Picked::Ended) return;
        if (picked == Picked::Done && !act(cut)) return;
        if (e.abort || e.quit) return;
        pcmd_show_prompt();
    }
}

}  // namespace

void pcmd_jumper() {
    for_each_cut([](const Cut& cut) {
        if (cut.pos[0] <= 0 || cut.pos[1] >= cut.line.count() - 1) {
            // A via at a track end would leave no piece to keep the end's tie.
            pui_message("\nSorry, can't jumper at a track end.", 0);
            return true;
        }
        const int layer = ask_jumper_layer(cut.line.layer);
        if (layer < 0) return false;
        // Both vias are tested as the via command tests them before the track changes.
        int32_t via[2] = {0, 0};
        const double at0[2] = {static_cast<double>(cut.x[0]), static_cast<double>(cut.y[0])};
        const double at1[2] = {static_cast<double>(cut.x[1]), static_cast<double>(cut.y[1])};
        if (pcmd_place_via(at0, 0, &via[0]) != PCMD_VIA_STORED) return true;
        if (pcmd_place_via(at1, 0, &via[1]) != PCMD_VIA_STORED) {
            erase_record(via[0]);
        } else if (!split(cut, layer, ws_peek(store(), cut.line.record, 17), via)) {
            erase_record(via[1]);
            erase_record(via[0]);
        }
        return true;
    });
}

void pcmd_neck() {
    for_each_cut([](const Cut& cut) {
        const int32_t old_width = ws_peek(store(), cut.line.record, 17);
        const std::string prompt = text_format("\nTrack width %s = ", pui_unit_text());
        for (;;) {
            double width = old_width;
            if (!pui_edit_value(&width, PCMD_TRACK_WIDTH_MIN, PCMD_TRACK_WIDTH_MAX, prompt.c_str())) return true;
            const int32_t w = std::clamp<int32_t>(num_round_to_long(width), PCMD_TRACK_WIDTH_MIN, PCMD_TRACK_WIDTH_MAX);
            if (w != old_width) {
                split(cut, cut.line.layer, w, nullptr);
                return true;
            }
            pui_message("\nNot the same width as before, please.", 0);
        }
    });
}

// ---- Parallel ---------------------------------------------------------------------------------

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kMaxBends = 100;

// A contact of Parallel: the end as Make takes it and the point the track starts or ends at.
struct Contact {
    TrackEnd end{};
    int32_t x = 0, y = 0;
};

// The net a contact brings: a pad's schematic net, else the label of the copper on the pad; the
// label of a track or plane.
std::string contact_label(const TrackEnd& t) {
    WordStore* s = store();
    if (!pcb_is_pad_type(pcb_id_type(t.identity))) return ws_text_field(s, t.record, 20, 8);
    std::string label;
    if (pcmd_schematic_net_of_pad(t.record, t.index, &label) && !label.empty()) return label;
    char text[64];
    pgeo_pad_net_label(text, sizeof text, t.record, t.index);
    return text;
}

// "\nTrack starts at VIA", "\nTrack start: %s, pad %ld" or "\nAttached to old track %s".
void show_first_contact(const TrackEnd& t) {
    const PcmdChain c;
    if (!pcb_is_pad_type(pcb_id_type(t.identity))) {
        pui_message(text_format("\nAttached to old track %s", t.label.c_str()).c_str(), 0);
    } else if (c.type(t.record) == PCB_VIA) {
        pui_message("\nTrack starts at VIA", 0);
    } else {
        int32_t owner = t.record, pad = t.index;
        if (const int32_t group = pcmd_group_of(c, t.record)) {
            owner = group;
            pad += -c.word(t.record, 6) - 1;
        }
        pui_message(text_format("\nTrack start: %s, pad %ld", ws_text_field(c.s, owner, 6, 6).c_str(),
                                static_cast<long>(pad)).c_str(),
                    0);
    }
}

// Reads picks until one lands on a contact that takes a track: a miss, a plain hole and a full
// pad (for the end contact on the first's pad: a pad without two free words) are answered and
// picked again, as is an end contact whose net differs from the first's. False when the
// command ends.
bool pick_contact(Contact* c, const Contact* first) {
    for (;;) {
        double px = 0, py = 0;
        if (!pcmd_next_pick(&px, &py)) return false;
        double x = px, y = py;
        c->end = TrackEnd{};
        if (!pcmd_track_contact(px, py, &c->end, &x, &y)) {
            pui_message("\nYou missed", 0);
            continue;
        }
        TrackEnd& t = c->end;
        if (pcb_is_pad_type(pcb_id_type(t.identity))) {
            int plain = 0;
            const int free = pcmd_pad_free_words(t.record, t.index, &plain);
            const bool same = first && first->end.record == t.record && first->end.index == t.index;
            if (plain) {
                pui_message("\nSorry, this is a plain hole.", 0);
                continue;
            }
            if (free < (same ? 2 : 1)) {
                pui_message("\nSorry, no more connections to that pad.", 0);
                continue;
            }
        }
        t.label = contact_label(t);
        if (first) {
            // Generated labels join anything; two real ones must be one net.
            const std::string& a = first->end.label;
            if (!a.empty() && !t.label.empty() && a[0] != '#' && t.label[0] != '#' &&
                !pcb_net_labels_match(a.c_str(), t.label.c_str())) {
                pui_message(text_format("\nSorry, different connection labels (%s and %s)", a.c_str(), t.label.c_str())
                                .c_str(),
                            0);
                continue;
            }
        }
        c->x = num_round_to_long(x);
        c->y = num_round_to_long(y);
        if (!first) show_first_contact(t);
        return true;
    }
}

// The route: a track (not a silk-screen line) under a pick. False when the command ends.
bool pick_route(PcmdPolyline* route) {
    for (;;) {
        double px = 0, py = 0, x = 0, y = 0;
        if (!pcmd_next_pick(&px, &py)) return false;
        PcbLineHit hit{};
        if (!pcmd_pick_line_element(PCB_TRACK, 0, px, py, &x, &y, PCB_SCOPE_ACTIVE, &hit)) {
            pui_message("\nYou missed", 0);
            continue;
        }
        const int32_t record = store()->buffer_record;
        if (ws_peek(store(), record, 10) >= LAYER_SC) {
            pui_message("\nSorry, not a track. It's a line in silk screen layer", 0);
            continue;
        }
        if (pcmd_read_polyline(record, route)) return true;
    }
}

struct Vec {
    double x, y;
};

// The side of the line from a to b that p lies on: 1 left, -1 right, 0 on it.
int side_of(const Vec& a, const Vec& b, double px, double py) {
    const double cross = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
    return cross > 0 ? 1 : cross < 0 ? -1 : 0;
}

double segment_distance(double px, double py, const Vec& a, const Vec& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0.0, 1.0) : 0;
    return std::hypot(px - a.x - t * dx, py - a.y - t * dy);
}

// The side of the route a contact lies on, against the segment nearest to it.
int contact_side(const std::vector<Vec>& p, const Contact& c) {
    double best = -1;
    int side = 0;
    for (size_t i = 1; i < p.size(); ++i) {
        const double d = segment_distance(c.x, c.y, p[i - 1], p[i]);
        if (best < 0 || d < best) {
            best = d;
            side = side_of(p[i - 1], p[i], c.x, c.y);
        }
    }
    return side;
}

// The route offset sideways by d towards the contacts (the first contact's side, else the end
// contact's, else the left). Each segment moves parallel to itself; consecutive offset segments
// meet at their intersection while the route turns by 5 to 90 degrees. A turn below 5 degrees
// (nearly parallel offsets, whose intersection is ill-conditioned) takes the vertex offset by d
// along the mean normal; a turn sharper than 90 degrees is cut off on its outside by the two
// vertices offset along each segment's normal, so that no corner runs out far beyond the route,
// while on its inside (up to a fold of 5 degrees) the offset segments meet at their intersection.
std::vector<Vec> offset_route(const PcmdPolyline& route, double d, const Contact& a, const Contact& b) {
    std::vector<Vec> p;
    for (int32_t i = 0; i < route.count(); ++i) {
        const Vec v{static_cast<double>(route.x[i]), static_cast<double>(route.y[i])};
        if (p.empty() || p.back().x != v.x || p.back().y != v.y) p.push_back(v);
    }
    if (p.size() < 2) return {};
    int side = contact_side(p, a);
    if (!side) side = contact_side(p, b);
    if (!side) side = 1;
    std::vector<Vec> u, n;   // unit direction and the normal towards the side of each segment
    for (size_t i = 1; i < p.size(); ++i) {
        const double dx = p[i].x - p[i - 1].x, dy = p[i].y - p[i - 1].y, len = std::hypot(dx, dy);
        u.push_back({dx / len, dy / len});
        n.push_back({-side * dy / len, side * dx / len});
    }
    std::vector<Vec> q;
    q.push_back({p[0].x + d * n[0].x, p[0].y + d * n[0].y});
    const double nearly_parallel = std::cos(5 * kPi / 180);
    for (size_t k = 1; k + 1 < p.size(); ++k) {
        const Vec& na = n[k - 1];
        const Vec& nb = n[k];
        const double c = u[k - 1].x * u[k].x + u[k - 1].y * u[k].y;   // cosine of the turn
        const Vec m{na.x + nb.x, na.y + nb.y};
        // The route turns towards the offset side: its left (side 1) on a left turn.
        const double turn = u[k - 1].x * u[k].y - u[k - 1].y * u[k].x;
        const bool inside = turn * side > 0;
        if (c > nearly_parallel) {
            const double len = std::hypot(m.x, m.y);
            q.push_back({p[k].x + d * m.x / len, p[k].y + d * m.y / len});
        } else if (c >= 0 || (inside && c > -nearly_parallel)) {
            // Where the two offset lines cross: d (na + nb) / (1 + cos) from the vertex. On the
            // inside of a sharp turn the corner must be cut there too: the vertex moved along
            // each normal would fold back across the route.
            q.push_back({p[k].x + d * m.x / (1 + c), p[k].y + d * m.y / (1 + c)});
        } else {
            q.push_back({p[k].x + d * na.x, p[k].y + d * na.y});
            q.push_back({p[k].x + d * nb.x, p[k].y + d * nb.y});
        }
    }
    q.push_back({p.back().x + d * n.back().x, p.back().y + d * n.back().y});
    // The first contact joins the end of the offset route nearer to it.
    auto dist = [](const Contact& c, const Vec& v) { return std::hypot(c.x - v.x, c.y - v.y); };
    if (dist(a, q.back()) + dist(b, q.front()) < dist(a, q.front()) + dist(b, q.back())) std::reverse(q.begin(), q.end());
    return q;
}

// Builds and stores the parallel track; refusals are answered and change nothing.
void run_parallel(Contact* a, Contact* b, const PcmdPolyline& route, double typed) {
    EditorState& e = pcb_editor();
    const int32_t width = std::clamp(e.defaults.track_width, PCMD_TRACK_WIDTH_MIN, PCMD_TRACK_WIDTH_MAX);
    // Half the two widths rounded up, so that the gap is never less than the tolerance.
    const int32_t least = (width + ws_peek(store(), route.record, 17) + 1) / 2 + e.defaults.space_tolerance;
    const int32_t d = std::max<int32_t>(num_round_to_long(typed), least);
    const std::vector<Vec> q = offset_route(route, d, *a, *b);
    if (q.empty()) return;
    PcmdPolyline line;
    line.x.push_back(a->x);
    line.y.push_back(a->y);
    for (const Vec& v : q) {
        line.x.push_back(num_round_to_long(v.x));
        line.y.push_back(num_round_to_long(v.y));
    }
    line.x.push_back(b->x);
    line.y.push_back(b->y);
    if (!pcmd_polyline_on_board(line)) return;
    int n = line.count();
    if (n > PCB_VERTEX_BUFFER + 2) {
        pui_message("\nToo many bends in Track.", 0);
        return;
    }
    pgeo_check_outline_corners(line.x.data(), line.y.data(), &n);
    pgeo_simplify_vertices(line.x.data(), line.y.data(), &n);
    if (n - 1 > kMaxBends) {
        pui_message("\nToo many bends in Track.", 0);
        return;
    }
    if (a->end.label.empty() && b->end.label.empty()) {
        char answer[64];
        if (pui_prompt_line(answer, sizeof answer, "\nLabel = ", TEXT_TRIM_BOTH) > 0) {
            for (char* c = answer; *c; ++c) *c = ascii_upper(*c);
            a->end.label = answer;
        }
        if (e.abort) return;
    }
    for (int i = 0; i < n; ++i) {
        e.vertex_x[i] = line.x[i];
        e.vertex_y[i] = line.y[i];
    }
    e.vertex_count = n;
    const int32_t record = pcmd_store_track(n, &a->end, &b->end);
    e.vertex_count = 0;
    if (record) pgeo_draw_element_chain(record, 1);
}

}  // namespace

void pcmd_parallel_track() {
    EditorState& e = pcb_editor();
    const std::string distance = text_format("\nTrack centre to centre distance (0 for minimum) %s = ", pui_unit_text());
    for (;;) {
        pcmd_show_prompt();
        Contact a, b;
        if (!pick_contact(&a, nullptr)) return;
        pui_message("\nPick the end contact", 0);
        if (!pick_contact(&b, &a)) return;
        pui_message("\nPick the track route you wish to run your new track parallel to", 0);
        PcmdPolyline route;
        if (!pick_route(&route)) return;
        double typed = 0;
        if (pui_edit_value(&typed, -1, 2000, distance.c_str())) run_parallel(&a, &b, route, typed);
        e.refused = false;
        if (e.abort || e.quit) return;
    }
}
