// Component outlines in the screen prints: stored pad-group outlines, links, round bodies
// and body boxes with their pin-1 marking and polarity sign.
#include <cmath>
#include <cstring>

#include "base/text.h"
#include "manufacturing/artwork/art_draw.h"
#include "manufacturing/artwork/art_picture.h"

namespace {

constexpr int32_t THREE_PAD_ROUND = 4;   // word 25 bit 2 of a three-pad element
constexpr int32_t POLARITY = 32;         // word 25 bit 5
constexpr double LINK_INSET = 28;
constexpr double NOTCH_RADIUS = 40;
constexpr double PIN1_RING = 20;
constexpr double PIN1_INSET = 40;
constexpr double SIGN_OFFSET = 60;
constexpr double SIGN_HALF = 20;

// The outline points a pad group keeps: a negative x starts a new polyline.
void group_outline(const ArtElement& e, int view) {
    const int32_t count = e.w[11] + 1;
    std::vector<ArtPointD> line;
    for (int32_t i = 0; i < count && i < 4096; ++i) {
        const int32_t x = e.word(32 + 2 * i);
        const ArtPointD p{std::fabs(static_cast<double>(x)), static_cast<double>(e.word(33 + 2 * i))};
        if (x < 0) {
            art_write_points(APF_POLYLINE, line, view);
            line.clear();
        }
        if (line.empty() || p.x != line.back().x || p.y != line.back().y) line.push_back(p);
    }
    art_write_points(APF_POLYLINE, line, view);
}

// The body box with the notch at the pin-1 end and a small ring in the corner nearest pin 1;
// a two-pad element with the polarity flag gets a plus sign beside pin 1.
void body_outline(const ArtElement& e, int view) {
    const double x1 = e.w[2], y1 = e.w[3], x2 = e.w[4], y2 = e.w[5];
    art_write_points(APF_POLYLINE, {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}}, view);
    double px, py;
    if (!art_pad_at(e, 1, &px, &py)) return;
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const bool left = px <= cx, low = py <= cy;
    // The notch sits on the side at the pin-1 end: a left or right side when the pads run
    // along x (even quarter turns), the bottom or top otherwise.
    if ((e.w[25] & 1) == 0) {
        if (left) apf_write_arc(x1, cy, view, NOTCH_RADIUS, 270, 450);
        else apf_write_arc(x2, cy, view, NOTCH_RADIUS, 90, 270);
    } else {
        if (low) apf_write_arc(cx, y1, view, NOTCH_RADIUS, 0, 180);
        else apf_write_arc(cx, y2, view, NOTCH_RADIUS, 180, 360);
    }
    const double rx = left ? x1 + PIN1_INSET : x2 - PIN1_INSET;
    const double ry = low ? y1 + PIN1_INSET : y2 - PIN1_INSET;
    apf_write_flash(APF_RING, rx, ry, view, PIN1_RING, 0, 0, 0);
    if (art_pad_count(e) == 2 && (e.w[25] & POLARITY)) {
        int32_t ox = 0, oy = 0;
        pcb_turn_quadrant(-static_cast<int32_t>(SIGN_OFFSET), static_cast<int32_t>(SIGN_OFFSET), e.w[25] & 3, &ox, &oy);
        const double sx = px + ox, sy = py + oy;
        apf_write_line(sx - SIGN_HALF, sy, sx + SIGN_HALF, sy, view);
        apf_write_line(sx, sy - SIGN_HALF, sx, sy + SIGN_HALF, view);
    }
}

}  // namespace

void art_component_outline(const ArtElement& e, int view) {
    apf_set_line_width(0);
    if (e.type == PCB_PAD_GROUP) group_outline(e, view);
    const int32_t pads = art_pad_count(e);
    if (pads <= 1) return;
    char label[16] = "  ";
    if (!art_is_member(e)) {
        char text[96];
        ws_get_text(art_state().store, e.record, 6, text, sizeof text, 6);
        label[0] = text[0] ? text_upper_char(text[0]) : ' ';
        label[1] = text[0] && text[1] ? text_upper_char(text[1]) : ' ';
    }
    if (pads == 2 && std::strncmp(label, "LK", 2) == 0 &&
        (e.type == PCB_COMPONENT || e.type == PCB_PAD_GROUP)) {
        double ax, ay, bx, by;
        if (!art_pad_at(e, 1, &ax, &ay) || !art_pad_at(e, 2, &bx, &by)) return;
        const double l = std::hypot(bx - ax, by - ay);
        if (l <= 2 * LINK_INSET) return;
        const double ux = (bx - ax) / l * LINK_INSET, uy = (by - ay) / l * LINK_INSET;
        apf_write_line(ax + ux, ay + uy, bx - ux, by - uy, view);
        return;
    }
    if (pads == 3 && (e.w[25] & THREE_PAD_ROUND) && e.type != PCB_FLAT_PACK) {
        const double w = e.w[4] - e.w[2], h = e.w[5] - e.w[3];
        apf_write_flash(APF_RING, (e.w[2] + e.w[4]) / 2.0, (e.w[3] + e.w[5]) / 2.0, view,
                        (w > h ? w : h) / 2, 0, 0, 0);
        return;
    }
    body_outline(e, view);
}
