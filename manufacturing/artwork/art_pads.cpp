// Pads in the artwork plots: circular, oval and square pads, flat-pack and edge-connector
// pads, drill-plan marks and voltage-layer plans.
#include <cmath>

#include "manufacturing/artwork/art_draw.h"
#include "manufacturing/artwork/art_picture.h"
#include "pcb/board/pads.h"

namespace {

// Flag bits of word 25 of a pad component.
constexpr int32_t STAGGERED = 4;
constexpr int32_t OVAL = 16;
constexpr int32_t OVAL_NC_ONLY = 64;

// Size of the drill category letters in drill plans.
constexpr double LETTER_SIZE = 60.0;
constexpr double ONE_MM = 39.37;

// The connection words of a pad: calls fn(value) for each.
template <class Fn>
void for_each_connection(const ArtElement& e, int32_t pad, Fn fn) {
    int32_t first = 0;
    const int32_t count = pcb_pad_connection_words(e.type, e.w[6], e.w[11], pad, &first);
    for (int32_t k = 0; k < count; ++k) fn(e.word(first + k));
}

void draw_letter(double x, double y, int view, char letter) {
    apf_set_text(LETTER_SIZE, 0, false);
    const char text[2] = {letter, '\0'};
    apf_write_text(x, y, view, text);
}

// The drill row of a pad component or via, or null.
const ArtDrillRow* drill_row_of(const ArtElement& e) {
    const int32_t size = e.type == PCB_VIA ? 0 : e.w[10];
    const int32_t plain = e.type == PCB_VIA ? 0 : (e.w[9] < 0 ? 1 : 0);
    for (const ArtDrillRow& d : art_state().drills)
        if (d.size == size && d.plain == plain) return &d;
    return nullptr;
}

void draw_cross(double x, double y, int view) {
    apf_write_line(x - 20, y, x + 20, y, view);
    apf_write_line(x, y - 20, x, y + 20, view);
}

}  // namespace

int32_t art_pad_count(const ArtElement& e) {
    const int32_t n = e.type == PCB_PAD_GROUP ? e.w[9] : e.w[11];
    return n < 0 ? 0 : n;
}

bool art_pad_at(const ArtElement& e, int32_t pad, double* x, double* y) {
    int32_t px = 0, py = 0;
    if (!pcb_pad_position_at(art_state().store, e.record, e.type, pad, &px, &py)) return false;
    *x = px;
    *y = py;
    return true;
}

int32_t art_hole_diameter(const ArtElement& e) {
    if (e.type == PCB_VIA || e.w[10] == 0) return art_state().set.via_drill;
    return e.w[10];
}

double art_pad_land(const ArtElement& e, int layer) {
    const ArtState& a = art_state();
    if (e.type == PCB_VIA) return art_is_outer(layer) ? a.set.via_land : a.set.via_land_inner;
    if (e.w[9] > 0) return e.w[9];
    if (e.w[9] < 0) return -1;
    // No land of its own: the board's default land.
    return (a.pad_land > 0 ? a.pad_land : 64) / 2.0;
}

double art_land_radius(const ArtElement& e, int layer) {
    const double half_hole = art_hole_diameter(e) / 2.0;
    if (e.type != PCB_VIA && e.w[9] < 0) return half_hole + 20;
    const double land = art_pad_land(e, layer);
    return land > half_hole ? land : half_hole;
}

int32_t art_plane_of_pad(int32_t record, int32_t pad) {
    const auto& index = art_state().plane_of_pad;
    auto it = index.find(art_pad_key(record, pad));
    return it == index.end() ? 0 : it->second;
}

bool art_pad_tied_to_layer(const ArtElement& e, int32_t pad, int layer) {
    bool tied = false;
    for_each_connection(e, pad, [&](int32_t v) {
        if (v == -(10 + layer)) tied = true;
    });
    return tied;
}

void art_draw_pads(const ArtElement& e, const ArtPlot& plot) {
    const ArtState& a = art_state();
    const int layer = plot.layer;
    const bool resist = plot.kind == ART_PLOT_RESIST;
    const double clearance = resist ? a.set.resist_clearance : 0;
    const double land = art_pad_land(e, layer);
    if (land < 0) return;  // a plain hole has no copper
    const double radius = land + clearance;
    const double hole = (a.set.holes_open && !resist) ? art_hole_diameter(e) / 2.0 : 0.0;
    const int32_t flags = e.type == PCB_VIA ? 0 : e.w[25];
    const bool oval = art_is_outer(layer) && (flags & OVAL) && (!(flags & OVAL_NC_ONLY) || layer == 7);
    const bool square_first = e.type == PCB_COMPONENT && art_is_outer(layer) && a.pad1_square && e.w[19] > 0 &&
                              !(flags & STAGGERED);
    const int32_t n = art_pad_count(e);
    for (int32_t i = 1; i <= n; ++i) {
        double x, y;
        if (!art_pad_at(e, i, &x, &y)) continue;
        if (plot.kind == ART_PLOT_TRACK) {
            const int32_t plane = art_plane_of_pad(e.record, i);
            if (plane && ws_peek(a.store, plane, 10) == layer) continue;  // the plane covers it
        }
        const bool square = square_first && i == 1;
        if (oval) {
            const double diameter = 2 * land;
            double length = art_is_member(e) ? e.w[27] : e.w[26];
            if (length <= 0) length = 3.25 * diameter;
            double sx = diameter + 2 * clearance, sy = length + 2 * clearance;
            if (flags & 1) std::swap(sx, sy);
            if (square) sx = -sx, sy = -sy;
            apf_write_flash(APF_RECT, x, y, plot.view, 0, hole, sx, sy);
        } else if (square) {
            apf_write_flash(APF_RECT, x, y, plot.view, 0, hole, -2 * radius, -2 * radius);
        } else {
            apf_write_flash(APF_ROUND, x, y, plot.view, radius, hole, 0, 0);
        }
    }
}

void art_draw_flat_pack_pads(const ArtElement& e, const ArtPlot& plot) {
    if (((e.w[10] & 1) ? 7 : 0) != plot.layer) return;
    const double c = plot.kind == ART_PLOT_RESIST ? art_state().set.resist_clearance : 0;
    const int32_t n = e.w[11];
    if (n == 1 && e.w[14] == 0) {
        // A polygon pad: its stored points.
        const int32_t last = e.w[15];
        std::vector<ArtPointD> points;
        for (int32_t k = 0; k <= last && k < 1000; ++k)
            points.push_back({static_cast<double>(e.word(32 + 2 * k)), static_cast<double>(e.word(33 + 2 * k))});
        apf_begin_segment();
        art_write_points(APF_FILLED_BOX, points, plot.view);
        apf_end_segment();
        return;
    }
    const int q = e.w[25] & 3;
    const int32_t a = e.w[10] / 2;
    const int32_t half = n / 2;
    const int32_t offset = (e.w[25] & 0x7FFF) >> 2;
    for (int32_t i = 1; i <= n; ++i) {
        double x, y;
        if (!art_pad_at(e, i, &x, &y)) continue;
        // The row the pad lies in turns the pad with it: rows 1 and 3 run across.
        const int32_t j = n > 1 ? (i - 1 + offset) % n + 1 : 1;
        const int row = j <= a ? 0 : j <= half ? 1 : j <= half + a ? 2 : 3;
        double sx = e.w[14], sy = e.w[15];
        if ((row + q) % 2 != 0) std::swap(sx, sy);
        apf_write_flash(APF_RECT, x, y, plot.view, 0, 0, -(sx + 2 * c), -(sy + 2 * c));
    }
}

bool art_draw_edge_contacts(const ArtElement& e, const ArtPlot& plot) {
    const int32_t n = e.w[11];
    const int32_t pitch = e.w[9];
    const int32_t length = e.w[28];
    const int q = e.w[25] & 3;
    // A contact runs from the board edge (local y 0) to its length, 0.6 of a pitch wide; its
    // pad position lies 30 (40 for pitches above 100) short of its inner end.
    const double pad_y = length - 30 - (pitch > 100 ? 10 : 0);
    // From the pad position to the contact's middle, turned with the connector.
    const double off = length / 2.0 - pad_y;
    const double dx = q == 1 ? -off : q == 3 ? off : 0.0;
    const double dy = q == 0 ? off : q == 2 ? -off : 0.0;
    double w = pitch * 0.6, l = length;
    if (q % 2 != 0) std::swap(w, l);
    bool drawn = false;
    for (int32_t i = 1; i <= n; ++i) {
        if (pcb_pad_side(art_state().store, e.record, PCB_EDGE, i) != plot.layer) continue;
        double x, y;
        if (!art_pad_at(e, i, &x, &y)) continue;
        if (plot.kind == ART_PLOT_DRILL && art_state().set.crosses) {
            draw_cross(x, y, plot.view);
        } else {
            apf_write_flash(APF_RECT, x + dx, y + dy, plot.view, 0, 0, -w, -l);
        }
        drawn = true;
    }
    return drawn;
}

void art_draw_drill_marks(const ArtElement& e, const ArtPlot& plot) {
    const ArtState& a = art_state();
    if (e.type == PCB_EDGE) {
        art_draw_edge_contacts(e, plot);
        return;
    }
    const ArtDrillRow* row = drill_row_of(e);
    const bool letter = row && row->category > 0;
    const double land = art_pad_land(e, plot.layer);
    const double beside = (land > 0 ? land : art_hole_diameter(e) / 2.0) + ONE_MM;
    if (!a.set.crosses) art_draw_pads(e, plot);
    const int32_t n = art_pad_count(e);
    for (int32_t i = 1; i <= n; ++i) {
        double x, y;
        if (!art_pad_at(e, i, &x, &y)) continue;
        if (a.set.crosses) draw_cross(x, y, plot.view);
        if (!letter) continue;
        // Right of the pad as the plot shows it: a mirrored plot turns board x round.
        const double off = a.set.crosses ? 19 : beside;
        draw_letter(plot.view == 7 ? x - off : x + off, y, plot.view, static_cast<char>(row->category));
    }
}

void art_voltage_plan(int layer, int view) {
    const ArtState& a = art_state();
    const std::vector<ArtPointD> board = art_board_outline();
    const std::vector<ArtPointD> inset = art_inset_outline(a.set.margin);
    std::vector<ArtElement> pads;
    art_for_each_element([&](const ArtElement& e) {
        if (e.type == PCB_COMPONENT || e.type == PCB_VIA) pads.push_back(e);
    });
    if (a.set.positive_planes) {
        // The plane's area with holes cleared round every pad not tied to it: the discs
        // wait on the fill list with the outline, so each leaves a hole in the area.
        apf_begin_segment();
        for (const ArtElement& e : pads) {
            const double r = art_land_radius(e, layer);
            for (int32_t i = 1; i <= art_pad_count(e); ++i) {
                double x, y;
                if (art_pad_tied_to_layer(e, i, layer) || !art_pad_at(e, i, &x, &y)) continue;
                apf_write_flash(APF_DISC, x, y, view, r, 0, 0, 0);
            }
        }
        art_write_points(APF_FILLED_BOX, inset, view);
        apf_end_segment();
        return;
    }
    // Negative: the margin strip, then what is cleared round the pads.
    apf_begin_segment();
    art_write_points(APF_FILLED_BOX, board, view);
    art_write_points(APF_FILLED_BOX, inset, view);
    apf_end_segment();
    const double w = apf_picture().line_width > 0 ? apf_picture().line_width : 14;
    for (const ArtElement& e : pads) {
        const double r = art_land_radius(e, layer);
        for (int32_t i = 1; i <= art_pad_count(e); ++i) {
            double x, y;
            if (!art_pad_at(e, i, &x, &y)) continue;
            if (art_pad_tied_to_layer(e, i, layer)) {
                // Tied pads keep their copper; thermal breaks cut all but four bridges.
                if (!a.set.thermal) continue;
                const double rr = r + w / 2;
                const double half_bridge = w / 2 + 8;
                const double g = half_bridge >= rr ? 90.0 : std::asin(half_bridge / rr) * 180.0 / M_PI;
                if (g >= 45.0) continue;  // the bridges would close the ring: no arcs
                for (double base : {45.0, 135.0, 225.0, 315.0})
                    apf_write_arc(x, y, view, rr, base + g, base + 90 - g);
            } else if (a.set.cut_ring) {
                apf_write_flash(APF_RING, x, y, view, r + w / 2, 0, 0, 0);
            } else {
                apf_write_flash(APF_ROUND, x, y, view, r, 0, 0, 0);
            }
        }
    }
}
