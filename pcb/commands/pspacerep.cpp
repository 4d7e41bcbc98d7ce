// The space violation report: tracks and ground planes measured against the board outline and
// the copper near them, found through a grid index of element boxes.
#include "pcb/commands/pspacerep.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/text.h"
#include "graphics/gk.h"
#include "graphics/tw.h"
#include "pcb/board/board.h"
#include "pcb/board/pads.h"
#include "pcb/commands/pposition.h"
#include "pcb/commands/pservice.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pgeom.h"
#include "pcb/editor/ppick.h"

namespace {

constexpr double kEdgeHalfWidth = 7;    // box edges are bands 14 wide
constexpr double kViaLand = 28;
constexpr double kNearVertex = 5;       // an end this close to a vertex of the tested element joins it
constexpr int32_t kCellSize = 256;      // grid index cells, in mils
constexpr int32_t kMaxCoordinate = 40000;

double distance(NumPoint a, NumPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }
double distance2(NumPoint a, NumPoint b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

// The box of a segment widened by grow on every side.
struct Extent {
    double x1, y1, x2, y2;
};
Extent extent(NumPoint a, NumPoint b, double grow) {
    return {std::min(a.x, b.x) - grow, std::min(a.y, b.y) - grow, std::max(a.x, b.x) + grow, std::max(a.y, b.y) + grow};
}
bool extents_meet(const Extent& a, const Extent& b) { return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2; }

// Where a point the point test finds near the segment a-b can lie: the foot may lie up to the
// reach beyond the segment's box, and the point up to the reach from the foot, so beyond the
// end of a slanting segment the point may lie nearly twice the reach outside its box.
Extent near_box(NumPoint a, NumPoint b, double reach) { return extent(a, b, 2 * reach); }

NumPoint point(const PcbPoint& p) { return {double(p.x), double(p.y)}; }

// A segment moved by d to the left of its direction (a point stays a point).
void offset_side(NumPoint a, NumPoint b, double d, NumPoint* out_a, NumPoint* out_b) {
    const double len = distance(a, b);
    double nx = 0, ny = 0;
    if (len > 0) {
        nx = -(b.y - a.y) / len * d;
        ny = (b.x - a.x) / len * d;
    }
    *out_a = {a.x + nx, a.y + ny};
    *out_b = {b.x + nx, b.y + ny};
}

struct Side {
    NumPoint a, b;
};

bool sides_cross(const Side& s, const Side& t) {
    double x = 0, y = 0;
    return pgeo_intersect_segments(&x, &y, s.a, s.b, t.a, t.b) == PGEO_CROSSING;
}

// The two long sides of the clearance zone of a tested segment: the segment shortened by m at
// both ends and moved by m to either side. A segment of no length has no zone.
struct Zone {
    bool valid = false;
    Side side[2];
};

Zone make_zone(NumPoint p, NumPoint q, double m) {
    Zone z;
    const double d = distance(p, q);
    if (!(d > 0)) return z;
    const double ux = (q.x - p.x) / d, uy = (q.y - p.y) / d;
    const NumPoint a{p.x + ux * m, p.y + uy * m}, b{q.x - ux * m, q.y - uy * m};
    offset_side(a, b, m, &z.side[0].a, &z.side[0].b);
    offset_side(a, b, -m, &z.side[1].a, &z.side[1].b);
    z.valid = true;
    return z;
}

// What the tested element needs in every pair test.
struct Tested {
    int32_t record = 0;
    int type = 0;
    int32_t identity = 0;
    int32_t w[WS_RECORD_WORDS];
    std::vector<NumPoint> p;   // P0 .. Pn
    int32_t n = 0;             // segments
    double width = 0;
    double margin = 0;         // the zone margin m
    Extent box{};              // the box of its vertices
    std::vector<Zone> zone;    // zone[i] for segment i (1-based; zone[0] unused)
};

// The other side of a pair test: who it is and which of its ends lie on the tested element.
struct Other {
    int type = 0;
    int32_t record = 0;
    int32_t identity = 0;
    int32_t index = 0;         // its segment or pad number for the report (0: none)
    bool line_element = false; // a track or plane: its segment number ties (step b)
    bool box_of_pad_element = false;   // box edges of a pad-like element
    int32_t v_start = 0, v_end = 0;    // vertex numbers of its ends tied to the tested element
};

}  // namespace

int pchk_point_near_segment(NumPoint p, NumPoint a, NumPoint b, double reach) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    NumPoint foot;
    if (std::fabs(dx) < 5) {
        if (std::fabs(dy) < 2) return distance(p, b) < reach ? 1 : 0;
        foot = {a.x + (p.y - a.y) * dx / dy, p.y};
    } else {
        const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
        foot = {a.x + t * dx, a.y + t * dy};
    }
    if (!pcb_point_within_segment_span(foot.x, a.x, b.x, reach) || !pcb_point_within_segment_span(foot.y, a.y, b.y, reach))
        return 0;
    return distance(p, foot) < reach ? 1 : 0;
}

double pchk_band_reach(int32_t t, int32_t w, double b) {
    return double(t / 2 - 1) + std::trunc((t + w) / 2.0 + 1 + b);
}

double pchk_pad_reach(int32_t t, double r) { return r + double(t / 2 - 1); }

namespace {

// Grid of element boxes: each element is listed in every cell its box (widened as the pair
// test widens it) covers, so that a search box visits only the elements around it.
class BoxIndex {
public:
    void build(const std::vector<std::array<int32_t, 4>>& boxes) {
        int32_t hx = 0, hy = 0;
        for (const auto& b : boxes) {
            hx = std::max(hx, clamp(b[2]));
            hy = std::max(hy, clamp(b[3]));
        }
        cols_ = hx / kCellSize + 1;
        rows_ = hy / kCellSize + 1;
        cells_.assign(size_t(cols_) * size_t(rows_), {});
        for (size_t i = 0; i < boxes.size(); ++i) {
            const auto& b = boxes[i];
            if (b[2] < b[0] || b[3] < b[1]) continue;
            for_cells(b[0], b[1], b[2], b[3], [&](std::vector<int32_t>& cell) { cell.push_back(int32_t(i)); });
        }
        stamp_.assign(boxes.size(), 0);
    }
    // The elements listed in the cells the box covers, in ascending order.
    std::vector<int32_t> query(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        std::vector<int32_t> out;
        ++query_;
        for_cells(x1, y1, x2, y2, [&](std::vector<int32_t>& cell) {
            for (int32_t i : cell)
                if (stamp_[i] != query_) {
                    stamp_[i] = query_;
                    out.push_back(i);
                }
        });
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    static int32_t clamp(int32_t v) { return std::clamp<int32_t>(v, 0, kMaxCoordinate); }
    template <class F>
    void for_cells(int32_t x1, int32_t y1, int32_t x2, int32_t y2, F f) {
        const int32_t c1 = std::min(clamp(x1) / kCellSize, cols_ - 1), c2 = std::min(clamp(x2) / kCellSize, cols_ - 1);
        const int32_t r1 = std::min(clamp(y1) / kCellSize, rows_ - 1), r2 = std::min(clamp(y2) / kCellSize, rows_ - 1);
        for (int32_t r = r1; r <= r2; ++r)
            for (int32_t c = c1; c <= c2; ++c) f(cells_[size_t(r) * size_t(cols_) + size_t(c)]);
    }
    int32_t cols_ = 1, rows_ = 1;
    std::vector<std::vector<int32_t>> cells_;
    std::vector<uint32_t> stamp_;
    uint32_t query_ = 0;
};

bool boxes_meet(const int32_t* a, const int32_t* b) { return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3]; }

bool is_line_element(int type) { return type == PCB_TRACK || type == PCB_PLANE; }

// Tracks on the copper layers and ground planes on a layer: the elements the check tests.
bool tested_kind(const PcbElementView& e) {
    if (e.type == PCB_TRACK) return e.w[10] >= LAYER_C && e.w[10] <= LAYER_NC;
    return e.type == PCB_PLANE && e.w[10] >= 0;
}

// The package of a flat pack as the manufacturing output reads it (words 20-23), trailing
// blanks aside.
bool small_outline_package(WordStore* s, int32_t record) {
    std::string name = ws_text_field(s, record, 20, 8);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name == "SOT89" || name == "SOT143";
}

class SpaceCheck {
public:
    SpaceCheck(WordStore* s, const PchkSpaceOutput& out) : s_(s), out_(out) {
        const EditorState& ed = pcb_editor();
        t_ = ed.defaults.space_tolerance;
        draw_pad1_square_ = ed.defaults.draw_pad1_square != 0;
        PcbBoardDrawing d;
        pcb_read_board_drawing_layout(s, &d, ws_peek(s, 1, 1) == 5 || ed.old_board_mode == 2);
        if (!d.outline.empty())
            for (const PcbPoint& p : d.outline.front()) outline_.push_back(point(p));
        const std::vector<int32_t> starts = pcb_element_starts(s);
        views_.resize(starts.size());
        vertices_.resize(starts.size());
        std::vector<std::array<int32_t, 4>> boxes(starts.size());
        for (size_t i = 0; i < starts.size(); ++i) {
            PcbElementView& e = views_[i];
            pcb_element_view(s, starts[i], &e);
            if (is_line_element(e.type)) {
                const int32_t count = pcb_vertex_count(e);
                vertices_[i].reserve(size_t(count));
                for (int32_t k = 0; k < count; ++k) vertices_[i].push_back(point(pcb_vertex(s, e, k)));
            }
            const int32_t grow = is_line_element(e.type) ? int32_t(num_round(e.w[17] * 0.5)) : 0;
            boxes[i] = {e.w[2] - grow, e.w[3] - grow, e.w[4] + grow, e.w[5] + grow};
            if (e.type < 0 || e.type > PCB_VIA || e.type == PCB_PAD_GROUP) boxes[i] = {1, 1, 0, 0};
        }
        index_.build(boxes);
    }

    PchkSpaceResult run(int32_t single) {
        for (size_t i = 0; i < views_.size(); ++i) {
            const PcbElementView& e = views_[i];
            if (single ? e.record != single : !tested_kind(e)) continue;
            if (!tested_kind(e)) break;
            if (out_.show) out_.show(e.record);
            test_element(i, single != 0);
            if (single) break;
            if (out_.stop && out_.stop()) {
                result_.stopped = std::any_of(views_.begin() + long(i) + 1, views_.end(), tested_kind);
                break;
            }
        }
        return result_;
    }

private:
    void test_element(size_t at, bool single) {
        const PcbElementView& e = views_[at];
        if (e.type == PCB_TRACK && (e.w[8] < 0 || e.w[9] < 0)) {
            char code[3];
            pcmd_layer_code(e.type, e.w[10], code, sizeof code);
            write(text_format("\n%c%ld%s has floating end(s). Not tested.", pcb_type_letter(e.type),
                              long(pcb_id_number(e.w[0])), code));
            return;
        }
        Tested t;
        t.record = e.record;
        t.type = e.type;
        t.identity = e.w[0];
        std::copy(e.w, e.w + WS_RECORD_WORDS, t.w);
        t.p = vertices_[at];
        t.n = int32_t(t.p.size()) - 1;
        if (t.n < 1) return;
        t.width = e.w[17];
        const double m = t.width * 0.5 + t_;
        t.margin = m;
        t.box = {1e9, 1e9, -1e9, -1e9};
        for (const NumPoint& q : t.p)
            t.box = {std::min(t.box.x1, q.x), std::min(t.box.y1, q.y), std::max(t.box.x2, q.x), std::max(t.box.y2, q.y)};
        t.zone.resize(size_t(t.n) + 1);
        for (int32_t i = 1; i <= t.n; ++i) t.zone[i] = make_zone(t.p[i - 1], t.p[i], m);
        const int32_t margin = int32_t(num_round(t.width * 0.5)) + t_;
        const int32_t search[4] = {e.w[2] - margin, e.w[3] - margin, e.w[4] + margin, e.w[5] + margin};

        // The board outline first; a plane against it is never reported.
        if (t.type != PCB_PLANE) {
            Other o;
            o.type = PCB_OUTLINE;
            for (size_t k = 1; k < outline_.size(); ++k) {
                o.index = int32_t(k);
                if (const int32_t i = pair_test(t, o, outline_[k - 1], outline_[k], 0)) report(t, o, i);
            }
        }
        for (int32_t j : index_.query(search[0], search[1], search[2], search[3])) {
            if (size_t(j) == at) continue;
            const PcbElementView& c = views_[size_t(j)];
            // The index answers by cells; only a box that meets the search box counts, so that
            // where the cell borders fall changes nothing. Tracks and planes widen theirs first.
            if (!is_line_element(c.type) && !boxes_meet(c.w + 2, search)) continue;
            switch (c.type) {
            case PCB_TRACK:
            case PCB_PLANE:
                if (c.w[10] != e.w[10] || (!single && size_t(j) < at)) break;
                test_line_element(t, c, vertices_[size_t(j)], search);
                break;
            case PCB_COMPONENT:
            case PCB_VIA: test_pads(t, c); break;
            case PCB_TEXT:
                if ((c.w[18] & 1) == 0 && (c.w[10] != 0 ? LAYER_NC : LAYER_C) == e.w[10]) test_box(t, c, c.w + 2, 0);
                break;
            case PCB_EDGE: test_box(t, c, c.w + 2, 0); break;
            case PCB_FLAT_PACK:
                if (((c.w[10] & 1) ? LAYER_NC : LAYER_C) == e.w[10]) test_flat_pack(t, c);
                break;
            default: break;
            }
        }
    }

    void test_line_element(const Tested& t, const PcbElementView& c, const std::vector<NumPoint>& q, const int32_t* search) {
        const int32_t grow = int32_t(num_round(c.w[17] * 0.5));
        const int32_t box[4] = {c.w[2] - grow, c.w[3] - grow, c.w[4] + grow, c.w[5] + grow};
        if (!boxes_meet(box, search)) return;
        Other o = other_of(c);
        o.line_element = true;
        if (c.type == PCB_TRACK) {
            if (c.w[8] == t.identity) o.v_start = c.w[12] & 0xFF;
            if (c.w[9] == t.identity) o.v_end = c.w[13] & 0xFF;
        }
        for (size_t k = 1; k < q.size(); ++k) {
            o.index = int32_t(k);
            if (const int32_t i = pair_test(t, o, q[k - 1], q[k], c.w[17] * 0.5)) report(t, o, i);
        }
    }

    // The pads of a pad component or via: round pads as points, oval pads as the centres of
    // their end arcs, a square pad 1 as the four edges of the square.
    void test_pads(const Tested& t, const PcbElementView& c) {
        const int tested_layer = t.w[10];
        const bool via = c.type == PCB_VIA;
        const double r = via ? kViaLand : c.w[9] > 0 ? c.w[9] : c.w[10] / 2.0;
        const bool oval = !via && (c.w[25] & 0x10) &&
                          (tested_layer == LAYER_NC || (tested_layer == LAYER_C && !(c.w[25] & 0x40)));
        const double length = oval ? pcb_oval_length(c) : 0;
        const bool along_x = (c.w[25] & 3) & 1;
        const int32_t pads = pcb_pad_count(c);
        const double reach = pchk_pad_reach(t_, r);
        for (int32_t pad = 1; pad <= pads; ++pad) {
            if ((t.w[8] == c.w[0] && t.w[12] == pad) || (t.w[9] == c.w[0] && t.w[13] == pad)) continue;
            int32_t x = 0, y = 0;
            if (!pcb_pad_position_words(c.w, c.type, pad, &x, &y)) break;
            const bool square = !via && pad == 1 && draw_pad1_square_ &&
                                (tested_layer == LAYER_C || tested_layer == LAYER_NC) && c.w[19] > 0 &&
                                pads % 2 == 0 && !(c.w[25] & 4);
            if (square) {
                const double hl = oval ? length / 2 : r;
                const double hx = along_x ? hl : r, hy = along_x ? r : hl;
                const int32_t box[4] = {int32_t(std::lround(x - hx)), int32_t(std::lround(y - hy)),
                                        int32_t(std::lround(x + hx)), int32_t(std::lround(y + hy))};
                test_box(t, c, box, pad);
                continue;
            }
            std::vector<NumPoint> centres;
            if (oval) {
                const double off = length / 2 - r;
                centres.push_back({x - (along_x ? off : 0), y - (along_x ? 0 : off)});
                centres.push_back({x + (along_x ? off : 0), y + (along_x ? 0 : off)});
            } else {
                centres.push_back({double(x), double(y)});
            }
            auto inside = [](const Extent& e, NumPoint q) { return q.x >= e.x1 && q.x <= e.x2 && q.y >= e.y1 && q.y <= e.y2; };
            const Extent near_element{t.box.x1 - 2 * reach, t.box.y1 - 2 * reach, t.box.x2 + 2 * reach,
                                      t.box.y2 + 2 * reach};
            if (std::none_of(centres.begin(), centres.end(), [&](NumPoint q) { return inside(near_element, q); })) continue;
            bool found = false;
            for (int32_t i = 1; i <= t.n && !found; ++i)
                for (const NumPoint& q : centres)
                    if (inside(near_box(t.p[i - 1], t.p[i], reach), q) &&
                        pchk_point_near_segment(q, t.p[i - 1], t.p[i], reach)) {
                        report(t, other_of(c), i, pad);
                        found = true;
                        break;
                    }
        }
    }

    void test_flat_pack(const Tested& t, const PcbElementView& c) {
        const int32_t pads = pcb_pad_count(c);
        if (c.w[11] == 1 || small_outline_package(s_, c.record)) {
            test_box(t, c, c.w + 2, 0);
            return;
        }
        const int q = c.w[25] & 3;
        for (int32_t pad = 1; pad <= pads; ++pad) {
            int32_t x = 0, y = 0;
            if (!pcb_pad_position_words(c.w, c.type, pad, &x, &y)) break;
            // The pad's rectangle as drawn; a pad of no width is drawn as a land of the via's size.
            double hx = kViaLand, hy = kViaLand;
            if (c.w[14] > 0) {
                hx = c.w[14] / 2.0;
                hy = c.w[15] / 2.0;
                if (pcb_flat_pack_row(c, pad) & 1) std::swap(hx, hy);
                if (q & 1) std::swap(hx, hy);
            }
            const int32_t box[4] = {int32_t(std::lround(x - hx)), int32_t(std::lround(y - hy)),
                                    int32_t(std::lround(x + hx)), int32_t(std::lround(y + hy))};
            test_box(t, c, box, pad);
        }
    }

    // The four edges of a box, each a band 14 wide. Edges that meet the same tested segment
    // give one line.
    void test_box(const Tested& t, const PcbElementView& c, const int32_t* box, int32_t number) {
        Other o = other_of(c);
        o.index = number;
        o.box_of_pad_element = c.type == PCB_COMPONENT || c.type == PCB_EDGE || c.type == PCB_FLAT_PACK ||
                               c.type == PCB_VIA;
        const NumPoint corner[4] = {{double(box[0]), double(box[1])},
                                    {double(box[2]), double(box[1])},
                                    {double(box[2]), double(box[3])},
                                    {double(box[0]), double(box[3])}};
        int32_t reported[4] = {0, 0, 0, 0};
        for (int k = 0; k < 4; ++k) {
            const int32_t i = pair_test(t, o, corner[k], corner[(k + 1) % 4], kEdgeHalfWidth);
            if (i == 0 || std::find(reported, reported + k, i) != reported + k) continue;
            reported[k] = i;
            report(t, o, i);
        }
    }

    Other other_of(const PcbElementView& c) const {
        Other o;
        o.type = c.type;
        o.record = c.record;
        o.identity = c.w[0];
        return o;
    }

    // One segment q1-q2 of another element, a band of half width b, against the tested
    // element's segments: the first tested segment too close to it, or 0.
    int32_t pair_test(const Tested& t, const Other& o, NumPoint q1, NumPoint q2, double b) {
        const int32_t n = t.n;
        const double reach = pchk_band_reach(t_, int32_t(t.width), b);
        // The band's sides lie within its box widened by b, the zones within the element's box
        // widened by m; an end near a segment lies within that segment's box widened by twice
        // the reach (see near_box). Boxes apart by both, nothing can be found.
        if (!extents_meet(extent(q1, q2, std::max(b + t.margin, 2 * reach) + 1), t.box)) return 0;
        // Ends tied to the other leave out only the first and the last segment.
        bool out_first = false, out_last = false;
        const NumPoint p0 = t.p.front(), pn = t.p.back();
        const int start_type = t.w[8] > 0 ? pcb_id_type(t.w[8]) : -1;
        const int end_type = t.w[9] > 0 ? pcb_id_type(t.w[9]) : -1;
        const double near2 = kNearVertex * kNearVertex;
        if (is_line_element(start_type)) {
            if (distance2(q1, p0) < near2) out_first = true;
            if (distance2(q1, pn) < near2) out_last = true;
        }
        if (is_line_element(end_type)) {
            if (distance2(q2, p0) < near2) out_first = true;
            if (distance2(q2, pn) < near2) out_last = true;
        }
        if (o.line_element) {
            if (t.w[8] == o.identity && t.w[12] == o.index) out_first = true;
            if (t.w[9] == o.identity && t.w[13] == o.index) out_last = true;
        }
        if (o.box_of_pad_element) {
            if (t.w[8] == o.identity) out_first = true;
            if (t.w[9] == o.identity) out_last = true;
        }
        auto left_out = [&](int32_t i) {
            if ((i == 1 && out_first) || (i == n && out_last)) return true;
            for (const NumPoint& p : {t.p[i - 1], t.p[i]})
                if (distance2(p, q1) <= b * b || distance2(p, q2) <= b * b) return true;
            for (int32_t v : {o.v_start, o.v_end})
                if (v > 0 && (std::abs(i - v) < 2 || (v == 1 && i == n))) return true;
            return false;
        };
        Side band[2];
        const Extent band_box = extent(q1, q2, b);
        offset_side(q1, q2, b, &band[0].a, &band[0].b);
        offset_side(q1, q2, -b, &band[1].a, &band[1].b);
        for (int32_t i = 1; i <= n; ++i) {
            if (left_out(i)) continue;
            bool hit = false;
            if (i == 1) {
                // The other's ends against the tested segments that take part in this pair.
                for (int32_t k = 1; k <= n && !hit; ++k) {
                    if (k != 1 && left_out(k)) continue;
                    hit = pchk_point_near_segment(q1, t.p[k - 1], t.p[k], reach) ||
                          pchk_point_near_segment(q2, t.p[k - 1], t.p[k], reach);
                }
            }
            // The zone lies within the segment's box widened by m, the band within its own box
            // widened by b: boxes apart, no side can cross.
            const Zone& z = t.zone[size_t(i)];
            const bool may_cross = z.valid && extents_meet(extent(t.p[i - 1], t.p[i], t.margin + 1), band_box);
            for (int a = 0; a < 2 && !hit && may_cross; ++a)
                for (int c = 0; c < 2 && !hit; ++c) hit = sides_cross(z.side[a], band[c]);
            if (hit) return i;
        }
        return 0;
    }

    void report(const Tested& t, const Other& o, int32_t segment, int32_t index = -1) {
        if (pchk_report_violation(s_, {t.record, segment, o.type, o.record, index < 0 ? o.index : index}, out_))
            ++result_.lines;
    }
    void write(const std::string& text) {
        if (out_.write) out_.write(text.c_str());
        ++result_.lines;
    }

    WordStore* s_;
    const PchkSpaceOutput& out_;
    int32_t t_ = 14;
    bool draw_pad1_square_ = false;
    std::vector<NumPoint> outline_;
    std::vector<PcbElementView> views_;
    std::vector<std::vector<NumPoint>> vertices_;   // of the tracks and planes, x by its absolute value
    BoxIndex index_;
    PchkSpaceResult result_;
};

std::string label_of(WordStore* s, int32_t record) { return ws_text_field(s, record, 20, 8); }

}  // namespace

PchkSpaceResult pchk_check_spacing(WordStore* s, int32_t single, const PchkSpaceOutput& out) {
    if (!s) return {};
    SpaceCheck check(s, out);
    return check.run(single);
}

int pchk_report_violation(WordStore* s, const PchkViolation& v, const PchkSpaceOutput& out) {
    const int tested = pcb_id_type(ws_peek(s, v.record, 0));
    const bool other_line = is_line_element(v.other_type);
    if (v.other_type == PCB_OUTLINE && (tested == PCB_PLANE || tested == PCB_EDGE)) return 0;
    const std::string label = label_of(s, v.record);
    const std::string other_label = other_line ? label_of(s, v.other_record) : std::string();
    // Empty labels name no net: two unlabelled pieces of copper are two nets.
    if (other_line && !label.empty() && !other_label.empty() &&
        pcb_net_labels_match(label.c_str(), other_label.c_str()))
        return 0;
    char code[3];
    pcmd_layer_code(tested, ws_peek(s, v.record, 10), code, sizeof code);
    std::string line = text_format("\n%c%ld,%ld%s (%s)", pcb_type_letter(tested),
                                   long(pcb_id_number(ws_peek(s, v.record, 0))), long(v.segment), code, label.c_str());
    const long other_number = v.other_type == PCB_OUTLINE ? 1 : long(pcb_id_number(ws_peek(s, v.other_record, 0)));
    line += text_format(" too close to  %c%ld", pcb_type_letter(v.other_type), other_number);
    if (v.other_index > 0) line += text_format(",%ld", long(v.other_index));
    if (other_line) line += " (" + other_label + ")";
    if (out.write) out.write(line.c_str());
    if (out.colour_trace && pchk_mark_segment(s, v.record, v.segment)) pcb_redraw(v.record, 1, 0, 0, PCB_COLOUR_BY_LAYER);
    return 1;
}

int pchk_mark_segment(WordStore* s, int32_t record, int32_t segment) {
    const int hw = pcb_highlight_word(pcb_id_type(ws_peek(s, record, 0)));
    if (hw < 0) return 0;
    uint32_t handle = ws_handle_of(ws_peek(s, record, hw), ws_peek(s, record, hw + 1));
    WsHighlightRing* ring = handle ? ws_ring(s, handle) : nullptr;
    if (!ring) {
        handle = ws_ring_new(s);
        ring = handle ? ws_ring(s, handle) : nullptr;
        if (!ring) return 0;
        // The ring belongs to the drawing: writing its reference does not change the board.
        const int16_t modified = s->modified;
        ws_seek(s, record, hw);
        ws_put_word(s, int32_t(handle >> 16));
        ws_put_word(s, int32_t(handle & 0xFFFF));
        s->modified = modified;
        if (s->buffer_record == record) {
            ws_buffer_word(s, hw) = ws_peek(s, record, hw);
            ws_buffer_word(s, hw + 1) = ws_peek(s, record, hw + 1);
        }
    }
    if (std::find(ring->segments.begin(), ring->segments.end(), segment) == ring->segments.end())
        ring->segments.push_back(segment);
    return 1;
}

void pchk_space_violations() {
    EditorState& e = pcb_editor();
    WordStore* s = e.work_store;
    if (!s) return;
    char mode = 0;
    while (!mode) {
        char answer[81];
        pui_prompt_line(answer, sizeof answer, "\nAll or individual Ground plane or Track : ", TEXT_TRIM_BOTH);
        if (e.abort) return;
        const char c = text_upper_char(answer[0]);
        if (c == '\0' || c == 'Q') return;
        if (c == 'A' || c == 'G' || c == 'T') mode = c;
        else pui_message("\nA, G or T please.", 0);
    }
    int32_t single = 0;
    while (mode != 'A' && !single) {
        double x = 0, y = 0;
        if (!pcmd_next_pick(&x, &y)) return;
        const int32_t r = pcmd_pick_at(mode == 'G' ? PCB_PLANE : PCB_TRACK, x, y, "\nYou missed.");
        if (!r) continue;
        PcbElementView v;
        pcb_element_view(s, r, &v);
        if (tested_kind(v)) single = r;
        else pui_message("\nYou missed.", 0);
    }
    PchkSpaceOutput out;
    out.colour_trace = pui_ask_yes_no_here("Colour trace") != 0;
    if (e.abort || e.quit) return;
    BufferedFile* report = pui_open_report();
    if (!report) return;
    pui_report_heading(report, "Track Spacing");
    out.write = [report](const char* text) { pui_report_line(report, text); };
    out.show = [s](int32_t record) {
        const int32_t id = ws_peek(s, record, 0);
        pui_message(text_format("%c%ld", pcb_type_letter(pcb_id_type(id)), long(pcb_id_number(id))).c_str(), 0);
    };
    out.stop = [] {
        if (!gk_key_pressed()) return false;
        tw_read_key();
        return true;
    };
    const PchkSpaceResult result = pchk_check_spacing(s, single, out);
    // A run stopped early has not seen the whole board, so it does not call it OK.
    if (result.lines == 0 && !result.stopped) pui_report_line(report, "\nTrack spacing OK.");
    pui_close_report(report);
}
