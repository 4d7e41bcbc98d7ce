// Group outlines, the point-in-outline test, polyline picks, copies of texts and polylines,
// connection highlights and the merging of signals.
#include "schematic/kernel/group.h"

#include <cmath>
#include <vector>

#include "base/mem.h"
#include "graphics/editor/input.h"
#include "graphics/editor/menu.h"
#include "graphics/gk.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/editor.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/geometry.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/schprog.h"

namespace {

SchGroupState g_group{2.0, 4.0, 0};

constexpr double kShortLine = 0.4;   // squared length under which a line is hit only at its ends
constexpr double kBestStart = 9999999.0;

void free_outline(RingNode*& outline) {
    ring_for_each<Point>(outline, [](Point* p) {
        ring_unlink(p);
        mem_delete(p);
    });
    mem_dispose(outline);
    outline = nullptr;
}

// A step of the quadrant walk: the reverse of the step on top cancels it.
void push_step(std::vector<int>& steps, int step) {
    if (!steps.empty() && steps.back() == -step)
        steps.pop_back();
    else
        steps.push_back(step);
}

int bus_kind(const Signal* s) { return s->flags & 3; }

}  // namespace

SchGroupState& sch_group_state() { return g_group; }

void sch_group_reset() { g_group = SchGroupState{2.0, 4.0, 0}; }

int sch_point_in_outline(RingNode* outline, double x, double y) {
    std::vector<int> steps;
    const Point* a = nullptr;
    int a1 = 0, a2 = 0;
    ring_for_each<Point>(outline, [&](Point* b) {
        int b1 = b->x <= x ? -1 : 1;
        int b2 = b->y <= y ? -2 : 2;
        if (a) {
            bool first = a1 != b1, second = a2 != b2;
            if (first && !second) {
                push_step(steps, b1);
            } else if (second && !first) {
                push_step(steps, b2);
            } else if (first && second) {
                // Which line through the point the edge crosses first: the side of the point.
                double dx = b->x - a->x, dy = b->y - a->y;
                double cross = dx * (y - a->y) - dy * (x - a->x);
                if (cross * dx * dy >= 0) {
                    push_step(steps, b1);
                    push_step(steps, b2);
                } else {
                    push_step(steps, b2);
                    push_step(steps, b1);
                }
            }
        }
        a = b;
        a1 = b1;
        a2 = b2;
    });
    return steps.empty() ? 0 : 1;
}

void sch_rubber_band_box(double from_row, double from_column, double row, double column) {
    // The side and the rubber band are page points: drawn and anchored in the page view, not
    // in the view the last input selected.
    sch_select_view(SCH_VIEW_PAGE);
    int n = gk_new_segment_number();
    ItemRef* listed = n > 0 ? sdb_new_item_ref(nullptr, n) : nullptr;
    if (listed && gk_create_segment(n)) {
        ring_insert_before(listed, sdb_state().scratch_segments);
        gk_set_line_colour(sch_program().terminal.colours[SCH_COLOUR_CONNECTION]);
        double x0, y0, x1, y1;
        sch_page_to_world(from_row, from_column, &x0, &y0);
        sch_page_to_world(row, column, &x1, &y1);
        const float xy[4] = {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                             static_cast<float>(y1)};
        gk_polyline(2, xy);
        gk_close_segment();
        gk_set_visibility(n, 1);
    } else {
        mem_delete(listed);
    }
    sch_start_rubber_band(row, column);
}

void sch_delete_scratch_segments() {
    ring_for_each<ItemRef>(sdb_state().scratch_segments, [](ItemRef* r) {
        int16_t n = r->index;
        sch_clear_segment(n);
        ring_unlink(r);
        mem_delete(r);
    });
}

namespace {

// Takes the outline's sides off the page. Hiding a side wipes what it crossed (wires, symbol
// lines), so the page is drawn again once sides were shown.
void take_outline_off() {
    const bool shown = ring_first_as<ItemRef>(sdb_state().scratch_segments) != nullptr;
    sch_delete_scratch_segments();
    if (shown) sch_redraw_page_contents();
}

}  // namespace

SchGroupResult sch_select_group(RingNode* result) {
    SchematicDatabase& db = sdb_state();
    sch_show_prompt("\nEnclose the group of symbols in a box.");
    RingNode* outline = ring_new();
    if (!outline) return SCH_GROUP_CANCELLED;
    Point* first = nullptr;
    for (;;) {
        const EditorInput in = editor_next_input(-1, 0, 0);
        if (in.kind == EDITOR_INPUT_CLOSED || in.kind == EDITOR_INPUT_MENU) {
            gk_echo_rubber_band(0, 0, 0);
            take_outline_off();
            free_outline(outline);
            editor_input_ends_command(in);
            return SCH_GROUP_CANCELLED;
        }
        const int view = in.view;
        double x = in.x, y = in.y;
        if (view != SCH_VIEW_PAGE) break;
        double row, column;
        sch_world_to_page(x, y, &row, &column);
        row = std::round(row);
        column = std::round(column);
        if (first && first->x == row && first->y == column) break;
        if (!first) {
            sch_start_rubber_band(row, column);
        } else {
            Point* last = ring_last_as<Point>(outline);
            gk_echo_rubber_band(0, 0, 0);
            sch_rubber_band_box(last->x, last->y, row, column);
        }
        Point* p = sdb_new_point(row, column);
        if (!p) continue;   // no memory: the point is not taken
        ring_insert_before(p, outline);
        if (!first) first = p;
    }
    gk_echo_rubber_band(0, 0, 0);
    SchGroupResult found = SCH_GROUP_EMPTY;
    Point* closing = ring_count(outline) >= 3 ? sdb_new_point(first->x, first->y) : nullptr;
    if (closing) {
        ring_insert_before(closing, outline);
        if (Page* page = db.current_page) {
            ring_for_each<ReferenceCell>(page->placements, [&](ReferenceCell* c) {
                auto* p = static_cast<Placement*>(c->target);
                if (!p || !sch_point_in_outline(outline, p->grid_x, p->grid_y)) return;
                if (ring_insert_before(sdb_new_ref_cell(p), result)) found = SCH_GROUP_PARTS;
            });
        }
    }
    take_outline_off();
    free_outline(outline);
    return found;
}

Polyline* sch_pick_polyline_at(RingNode* polylines, double row, double column, int* index, const Placement* placement) {
    const double tolerance = g_group.pick_tolerance, squared = g_group.pick_tolerance_squared;
    double best = kBestStart;
    Polyline* hit = nullptr;
    int hit_index = -1;
    const double dr = placement ? placement->grid_x : 0.0, dc = placement ? placement->grid_y : 0.0;
    ring_for_each<Polyline>(polylines, [&](Polyline* l) {
        const size_t vertices = l->points.size() / 2;
        for (size_t i = 0; i < vertices; ++i) {
            double r = l->points[2 * i] + dr, c = l->points[2 * i + 1] + dc;
            double d = (r - row) * (r - row) + (c - column) * (c - column);
            if (d < squared && d < best) {
                best = d;
                hit = l;
                hit_index = static_cast<int>(i);
            }
        }
        for (size_t i = 0; i + 1 < vertices; ++i) {
            double r1 = l->points[2 * i] + dr, c1 = l->points[2 * i + 1] + dc;
            double r2 = l->points[2 * i + 2] + dr, c2 = l->points[2 * i + 3] + dc;
            if ((r2 - r1) * (r2 - r1) + (c2 - c1) * (c2 - c1) <= kShortLine) continue;
            double d = sch_point_segment_distance(row, column, r1, c1, r2, c2, tolerance);
            if (d < tolerance && d * d < best) {
                best = d * d;
                hit = l;
                double to1 = std::hypot(row - r1, column - c1), to2 = std::hypot(row - r2, column - c2);
                hit_index = static_cast<int>(to1 <= to2 ? i : i + 1);
            }
        }
    });
    if (index) *index = hit ? hit_index : -1;
    return hit;
}

Polyline* sch_pick_polyline(RingNode* polylines, int* index, const Placement* placement) {
    const MenuEvent& e = menu_state().last_event;
    double row, column;
    sch_world_to_page(e.x, e.y, &row, &column);
    return sch_pick_polyline_at(polylines, row, column, index, placement);
}

Polyline* sdb_copy_polyline(const Polyline* p, RingNode* ring) {
    if (!p) return nullptr;
    Polyline* copy = sdb_new_polyline(p->line_type, p->width, p->points.data(), static_cast<int>(p->points.size()));
    if (copy && ring) ring_insert_before(copy, ring);
    return copy;
}

Text* sdb_copy_text(const Text* t, RingNode* ring) {
    if (!t) return nullptr;
    Text* copy = sdb_new_text(t->x, t->y, t->height, t->width);
    if (!copy) return nullptr;
    copy->spacing = t->spacing;
    copy->orientation = t->orientation;
    copy->flags = t->flags;
    copy->string = t->string;
    if (ring) ring_insert_before(copy, ring);
    return copy;
}

void sch_highlight_connection(Signal* s) {
    if (!s) return;
    const bool on = (s->flags & 128) != 0;
    ring_for_each<Connection>(s->connections, [&](Connection* c) {
        if (c->segment <= 0 || !gk_segment_exists(c->segment)) return;
        gk_set_highlighting(c->segment, on ? 1 : 0);
        if (on)
            ++g_group.highlighted_connections;
        else if (g_group.highlighted_connections > 0)
            --g_group.highlighted_connections;
    });
}

void sdb_merge_signals(Signal* into, Signal*& from, bool with_connections) {
    if (!into || !from || into == from) return;
    if (with_connections) {
        ring_for_each<Connection>(from->connections, [&](Connection* c) {
            Connection* mine = nullptr;
            ring_for_each<Connection>(into->connections, [&](Connection* a) {
                if (!mine && a->page == c->page) mine = a;
            });
            if (!mine) {
                ring_unlink(c);
                ring_insert_before(c, into->connections);
                c->signal = into;
                return;
            }
            sdb_free_connection(c);
            // Every connection that gains pins is routed again, on whichever page it lies.
            sdb_unroute_connection(mine);
        });
    }
    ring_for_each<ReferenceCell>(from->pins, [&](ReferenceCell* c) {
        auto* pin = static_cast<PinInstance*>(c->target);
        // Without memory for the reference the pin leaves the net: a pin naming a signal that
        // does not list it would keep the signal's address after the signal is freed.
        if (sdb_add_unique_ref(into->pins, pin) == SDB_REF_FAILED) {
            if (pin && pin->signal == from) pin->signal = nullptr;
        } else if (bus_kind(into) != 1 && pin) {
            pin->signal = into;
        } else if (pin && pin->signal == from) {
            // A bus lists its pins without owning them: a member's pin that the bus takes over
            // would otherwise keep the address of the member freed below.
            pin->signal = nullptr;
        }
        ring_unlink(c);
        mem_delete(c);
    });
    if (from->flags & SCH_SIGNAL_SYMBOLS) into->flags |= SCH_SIGNAL_SYMBOLS;
    if (into->flags & SCH_SIGNAL_SYMBOLS)
        ring_for_each<Connection>(into->connections, [](Connection* c) { sdb_unroute_connection(c); });
    if (bus_kind(from) == 2 && bus_kind(into) == 0) {
        into->flags = static_cast<uint8_t>((into->flags & ~3) | 2);
        into->bit = from->bit;
    }
    // Its connections, those it took over among them, end at the pins it gained.
    sdb_note_change(SDB_SIGNAL_CHANGED, into);
    sdb_free_signal(from);
    sch_redraw_signal(into);
}
