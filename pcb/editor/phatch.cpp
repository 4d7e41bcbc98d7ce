// Hatching of ground planes by scan lines across their outline, holes and the board outline.
#include "pcb/editor/phatch.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/num.h"
#include "base/text.h"
#include "pcb/editor/pgeom.h"

namespace {

// One outline edge in mils, with x already taken by its absolute value as the point lists store
// it.
struct Edge {
    int32_t x1, y1, x2, y2;
};

// Edges of a closed polygon of the first n points.
void add_polygon(std::vector<Edge>* edges, const PcbPoint* p, int32_t n) {
    // The modulo closes the polygon: for i = n - 1 the edge runs back to p[0]. n = 0 adds no edge.
    for (int32_t i = 0; i < n; ++i) {
        const PcbPoint& a = p[i];
        const PcbPoint& b = p[(i + 1) % n];
        edges->push_back({std::abs(a.x), a.y, std::abs(b.x), b.y});
    }
}

// Any element that is not a ground plane adds no edges, so a non-plane entry in a hole chain is
// passed over.
void add_element(std::vector<Edge>* edges, const WordStore* s, int32_t record) {
    PcbElementView e;
    pcb_element_view(s, record, &e);
    if (e.type != PCB_PLANE) return;
    // Word 11 holds the index of the last vertex (the closing one repeats the first).
    const int32_t n = pcb_vertex_count(e);
    std::vector<PcbPoint> pts(static_cast<size_t>(std::max(n, 0)));
    for (int32_t i = 0; i < n; ++i) pts[i] = pcb_vertex(s, e, i);
    add_polygon(edges, pts.data(), n);
}

// Rounds to the nearest multiple of PCB_HATCH_STEP; for example 1260 gives 12.6, then 13, then
// 1300.
int32_t round_to_step(double v) {
    return static_cast<int32_t>(num_round(v / PCB_HATCH_STEP)) * PCB_HATCH_STEP;
}

}  // namespace

int pcmd_add_edge_crossing(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t y,
                           int32_t* list, int* count) {
    // Moving an end that lies on the line one unit up makes a vertex shared by two edges count
    // once. For example, with edges (0,100)-(0,200) and (0,200)-(50,300) at y = 200, only the
    // first still straddles the line.
    if (y1 == y) ++y1;
    if (y2 == y) ++y2;
    if (!((y1 < y && y < y2) || (y2 < y && y < y1))) return 1;
    if (*count >= PCB_HATCH_CROSSINGS) return 0;
    // y1 differs from y2 here, because the strict test above rejects level edges.
    const double t = static_cast<double>(y - y1) / (y2 - y1);
    const int32_t x = num_round_to_long(x1 + t * (x2 - x1));
    int i = *count;
    // Insertion step: larger entries shift right, so the list stays ascending. The check above
    // leaves room at index *count.
    while (i > 0 && list[i - 1] > x) {
        list[i] = list[i - 1];
        --i;
    }
    list[i] = x;
    ++*count;
    return 1;
}

int pcmd_draw_hatch(const WordStore* s, int32_t record, const PcbBoardDrawing& board,
                    double window_y1, double window_y2, PcbGroupWalk* walk, PcbHatchEmit emit,
                    void* context) {
    PcbElementView plane;
    pcb_element_view(s, record, &plane);
    // With an outside fill, the scan range is only the window's, not the plane's y range from
    // words 3 and 5.
    const bool outside = (plane.w[12] & 1) != 0;
    double low = std::min(window_y1, window_y2), high = std::max(window_y1, window_y2);
    if (!outside) {
        low = std::max(low, static_cast<double>(plane.w[3]));
        high = std::min(high, static_cast<double>(plane.w[5]));
    }
    std::vector<Edge> edges;
    if (outside && !board.outline.empty()) {
        const PcbPolyline& line = board.outline.front();
        // The old layout's count is the index of the last point, which repeats the first.
        int32_t n = static_cast<int32_t>(line.size());
        if (board.old_layout) n = std::max(0, n - 1);
        add_polygon(&edges, line.data(), n);
    }
    add_element(&edges, s, record);
    pcb_group_walk_restart(walk, record);
    for (int32_t hole = pcb_group_walk_next(walk, record); hole > 0; hole = pcb_group_walk_next(walk, hole))
        add_element(&edges, s, hole);

    int result = PCB_HATCH_DONE;
    int32_t list[PCB_HATCH_CROSSINGS];
    // The upper end is rounded again on every pass. Rounding can move either end up to 50 mils
    // past the clipped range.
    for (int32_t y = round_to_step(low); y <= round_to_step(high); y += PCB_HATCH_STEP) {
        int count = 0;
        for (const Edge& e : edges) {
            if (!pcmd_add_edge_crossing(e.x1, e.y1, e.x2, e.y2, y, list, &count)) {
                result = PCB_HATCH_FULL;
                break;
            }
        }
        // Even-odd rule: stretches 1-2, 3-4 lie inside. With an odd count, the last crossing is
        // left unpaired.
        for (int i = 0; i + 1 < count; i += 2) emit(y, list[i], list[i + 1], context);
    }
    return result;
}
