// Drawing of connections and the making of their page-reference texts.
#include "schematic/kernel/conndraw.h"

#include <algorithm>
#include <cmath>

#include "base/mem.h"
#include "graphics/gk.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/geometry.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/pageview.h"
#include "schematic/kernel/partdraw.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"

namespace {

// Filled through sch_route_hooks(); a null member is skipped where it is used.
SchRouteHooks g_route_hooks;

// Identity texts: 1.6 columns a character; reference texts: 1.95.
constexpr double kTextHeight = 1.0;
constexpr double kIdentityWidth = 1.1, kIdentitySpacing = 0.5;
constexpr double kReferenceWidth = 1.3, kReferenceSpacing = 0.65;
// draw_label puts each label's row this far below the given row.
constexpr double kBaseBelow = 0.3;
constexpr double kJunctionRadius = 0.4;
// The tolerance in page units within which a leg end counts as meeting another leg.
constexpr double kMeet = 0.1;

// Maps a colour entry to the terminal's colour table value.
int colour(SchColour entry) { return sch_program().terminal.colours[entry]; }

// Both page points are converted to world coordinates and drawn as a two-point polyline.
void world_line(double r1, double c1, double r2, double c2) {
    double x1, y1, x2, y2;
    sch_page_to_world(r1, c1, &x1, &y1);
    sch_page_to_world(r2, c2, &x2, &y2);
    const float xy[4] = {static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2)};
    gk_polyline(2, xy);
}

void draw_label(const std::string& text, double row, double column, double width, double spacing) {
    if (text.empty()) return;
    // The zero-initialised Text carries only position and size; the string is passed separately to
    // sch_draw_text.
    Text t{};
    t.x = static_cast<float>(row - kBaseBelow);
    t.y = static_cast<float>(column);
    t.height = static_cast<float>(kTextHeight);
    t.width = static_cast<float>(width);
    t.spacing = static_cast<float>(spacing);
    sch_draw_text(&t, 0, 0, text.c_str());
}

bool pin_on_page(const PinInstance* pin, const Page* page) {
    // A null pin or a pin without placement is never on the page.
    return pin && pin->placement && pin->placement->page == page;
}

bool any_pin_on_page(const Signal* s, const Page* page) {
    bool any = false;
    ring_for_each<ReferenceCell>(s->pins, [&](ReferenceCell* c) {
        // Once a pin on the page is found, the later cells no longer test their pin.
        any = any || pin_on_page(static_cast<PinInstance*>(c->target), page);
    });
    return any;
}

// A supply symbol at a pin end, away from the part along the pin's direction: a stub and
// three shrinking bars (ground), one bar (positive supply), a bar and a short stroke under it
// (negative supply), a small circle (other nets drawn with symbols).
void draw_supply_symbol(const PinInstance* pin, char supply) {
    double row, column;
    // If the pin position cannot be found, nothing is drawn.
    if (!sch_pin_position(&row, &column, pin, pin->placement->grid_x, pin->placement->grid_y)) return;
    double dr = 0, dc = 0;
    // The pin direction gives a unit step outward; up and any other direction fall to dr = 1.
    switch (sch_pin_direction(pin)) {
    case SCH_PIN_LEFT: dc = -1; break;
    case SCH_PIN_RIGHT: dc = 1; break;
    case SCH_PIN_DOWN: dr = -1; break;
    default: dr = 1; break;
    }
    // Across the stub.
    double ar = dc, ac = dr;
    // The stub ends one unit beyond the pin end.
    double er = row + dr, ec = column + dc;
    // A ' ' result from sch_is_power_net draws only a filled circle of radius 0.4, centred 0.4
    // out, with no stub.
    if (supply == ' ') {
        double x, y;
        sch_page_to_world(row + dr * 0.4, column + dc * 0.4, &x, &y);
        gk_fill_circle(x, y, 0.4, 0.0, 0);
        return;
    }
    world_line(row, column, er, ec);
    if (supply == 'Z') {
        for (int i = 0; i < 3; ++i) {
            // Worked values: bar 0 has half-length 0.6 at the stub end, bar 1 has 0.4 at 0.25
            // further, and bar 2 has 0.2 at 0.5 further.
            double half = 0.6 - 0.2 * i, r = er + dr * 0.25 * i, c = ec + dc * 0.25 * i;
            world_line(r - ar * half, c - ac * half, r + ar * half, c + ac * half);
        }
    } else {
        world_line(er - ar * 0.6, ec - ac * 0.6, er + ar * 0.6, ec + ac * 0.6);
        // For '-', a stroke of half-length 0.2 is added 0.3 beyond the bar; '+' has only the bar.
        if (supply == '-') world_line(er + dr * 0.3 - ar * 0.2, ec + dc * 0.3 - ac * 0.2, er + dr * 0.3 + ar * 0.2,
                                      ec + dc * 0.3 + ac * 0.2);
    }
}

void draw_leg(const Connection* c, const RouteLeg* leg) {
    std::vector<float> xy;
    ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
        double x, y;
        sch_page_to_world(p->x, p->y, &x, &y);
        xy.push_back(static_cast<float>(x));
        xy.push_back(static_cast<float>(y));
    });
    // The low four bits give the line type and bit 32 forces type 2. Anything outside 1..4 is
    // drawn solid, so byte 0x07 gives type 1 and 0x27 gives 2.
    int type = leg->byte & 15;
    if (leg->byte & 32) type = 2;
    gk_set_linetype(type >= 1 && type <= 4 ? type : 1);
    // A leg with fewer than two points draws no line.
    if (xy.size() >= 4) gk_polyline(static_cast<int>(xy.size() / 2), xy.data());
    // The line type is reset so that later drawing in the segment is solid.
    gk_set_linetype(1);
    // Junction dots are drawn only when bit 16 is set.
    if (!(leg->byte & 16)) return;
    for (auto& j : sch_leg_junctions(c, leg)) {
        double x, y;
        sch_page_to_world(j.first, j.second, &x, &y);
        gk_fill_circle(x, y, kJunctionRadius, 0.0, 1);
    }
}

void draw_texts(const Connection* c) {
    const SchPageView& v = sch_page_view();
    // This flag hides the identity labels only; the page references below are still drawn.
    if (!(c->flags & SCH_CONNECTION_NO_IDENTITY)) {
        std::vector<std::string> names;
        ring_for_each<ReferenceText>(c->names, [&](ReferenceText* t) { names.push_back(t->text); });
        // The first name of the connection wins, else the signal's name.
        std::string identity = names.empty() ? c->signal->name : names[0];
        // A generated name is cleared. Empty labels draw nothing, both at the main position and at
        // points without a name of their own.
        if (sch_is_generated_name(identity)) identity.clear();
        draw_label(identity, c->x, c->y, kIdentityWidth, kIdentitySpacing);
        // names[0] is drawn at the main position, and each further point takes the next name or,
        // when the names run out, the identity. With two names and three points, the points get
        // names[1], identity, identity.
        size_t i = 1;
        ring_for_each<Point>(c->points, [&](Point* p) {
            draw_label(i < names.size() ? names[i] : identity, p->x, p->y, kIdentityWidth, kIdentitySpacing);
            ++i;
        });
    }
    int left = 0, right = 0;
    ring_for_each<ReferenceText>(c->page_refs, [&](ReferenceText* t) {
        // The low byte of info holds the side; add_fields keeps the field width above it.
        bool on_right = (t->info & 0xFF) == SCH_REFERENCE_RIGHT;
        int& n = on_right ? right : left;
        // Right labels start reference_width before the view's right edge and left labels start at
        // column 0. Each further label on a side goes 2 rows further on, at c->x + 2n.
        double column = on_right ? v.columns_d - v.reference_width : 0.0;
        draw_label(t->text, c->x + 2.0 * n, column, kReferenceWidth, kReferenceSpacing);
        ++n;
    });
}

void free_texts(RingNode* ring) {
    ring_for_each<ReferenceText>(ring, [](ReferenceText* t) {
        // Every text is unlinked and deleted, leaving the ring empty.
        ring_unlink(t);
        mem_delete(t);
    });
}

// Cuts a text into fields of width w, blank filled on the left (right-aligned) or right.
void add_fields(const Page* page, RingNode* ring, const std::string& text, int side) {
    if (text.empty()) return;
    for (size_t at = 0; at < text.size();) {
        // The new reference text's preset length sets the field width w.
        ReferenceText* r = sdb_new_reference_text(const_cast<Page*>(page));
        if (!r) return;
        size_t w = r->text.size();
        // A width of zero would never advance at and loop forever, so the text is discarded and
        // splitting stops.
        if (w == 0) {
            mem_delete(r);
            return;
        }
        // The last piece may be short and is padded to w. For "CLOCK12" with w = 4, the left side
        // gives "CLOC" and "  12", the right side "CLOC" and "12  ".
        std::string piece = text.substr(at, w);
        at += w;
        r->text = side == SCH_REFERENCE_LEFT ? std::string(w - piece.size(), ' ') + piece
                                             : piece + std::string(w - piece.size(), ' ');
        // info packs the width above the low byte holding the side; for w = 4 it is 0x400 | side.
        r->info = static_cast<int16_t>((w << 8) | static_cast<size_t>(side));
        // Fields are appended at the ring's end, keeping the text's order.
        ring_insert_before(r, ring);
    }
}

}  // namespace

SchRouteHooks& sch_route_hooks() { return g_route_hooks; }

// Case-sensitive exact matches: 'Z' for ground, '+' and '-' for supplies, ' ' for anything else.
char sch_is_power_net(const std::string& name) {
    static const char* const ground[] = {"GND", "ZERO-REF", "VSS", "0V"};
    static const char* const positive[] = {"VCC", "+5", "+5V", "VDD"};
    static const char* const negative[] = {"-5", "-5V"};
    for (const char* n : ground)
        if (name == n) return 'Z';
    for (const char* n : positive)
        if (name == n) return '+';
    for (const char* n : negative)
        if (name == n) return '-';
    return ' ';
}

// True only when the first four characters are "_GEC"; shorter names compare unequal.
bool sch_is_generated_name(const std::string& name) { return name.compare(0, 4, "_GEC") == 0; }

std::string sch_new_gec_name() {
    Level* level = sdb_state().current_level;
    // Returns the first unused number on the current level: "_GEC1_", "_GEC2_", and so on. Without
    // a level it returns "_GEC1_".
    for (int n = 1;; ++n) {
        std::string name = "_GEC" + std::to_string(n) + "_";
        if (!level || !sdb_find_signal(level, name)) return name;
    }
}

std::vector<std::pair<double, double>> sch_leg_junctions(const Connection* c, const RouteLeg* leg) {
    std::vector<std::pair<double, double>> out;
    std::vector<const RoutePoint*> ends;
    // A one-point leg yields its single point once, not as both ends.
    if (RingNode* first = ring_first(leg->points)) ends.push_back(static_cast<RoutePoint*>(first));
    if (RingNode* last = ring_last(leg->points); last && last != ring_first(leg->points))
        ends.push_back(static_cast<RoutePoint*>(last));
    for (const RoutePoint* e : ends) {
        // Ends on a pin never get a junction dot.
        if (e->pin) continue;
        bool meets = false;
        ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* other) {
            if (other == leg || meets) return;
            const RoutePoint* prev = nullptr;
            ring_for_each<RoutePoint>(other->points, [&](RoutePoint* p) {
                // An end meets another leg when it lies within kMeet of one of that leg's points
                // or of any of its segments.
                if (sch_point_distance_squared(e->x, e->y, p->x, p->y, kMeet) < kMeet * kMeet) meets = true;
                if (prev && sch_point_segment_distance(e->x, e->y, prev->x, prev->y, p->x, p->y, kMeet) < kMeet)
                    meets = true;
                prev = p;
            });
        });
        if (meets) out.push_back({e->x, e->y});
    }
    return out;
}

void sch_draw_connection(Connection*& c) {
    SchematicDatabase& db = sdb_state();
    // Only connections of the current page with a signal are drawn.
    if (!c || !c->signal || c->page != db.current_page) return;
    // A connection whose signal has no pin left on this page is freed instead of drawn.
    if (!any_pin_on_page(c->signal, c->page)) {
        sdb_free_connection(c);   // drops the page's reference and the segment
        return;
    }
    // An unrouted connection first goes to the routing hook. If it is still unrouted, the
    // signal-update hook is told.
    if ((c->flags & SCH_ROUTE_STATE_MASK) == SCH_ROUTE_UNROUTED) {
        if (g_route_hooks.route_unreached_pins) g_route_hooks.route_unreached_pins(c);
        if ((c->flags & SCH_ROUTE_STATE_MASK) == SCH_ROUTE_UNROUTED && g_route_hooks.update_signal)
            g_route_hooks.update_signal(c->signal, 0);
    }
    const int previous = sch_begin_page_drawing();
    // The old segment is cleared and a new one opened, so a redraw leaves no stale graphics.
    sch_clear_segment(c->segment);
    c->segment = static_cast<int16_t>(gk_new_segment_number());
    gk_create_segment(c->segment);
    gk_set_line_colour(colour(SCH_COLOUR_CONNECTION));
    gk_set_text_colour(colour(SCH_COLOUR_CONNECTION));
    gk_set_fill_colour(colour(SCH_COLOUR_CONNECTION));
    gk_set_linetype(1);
    // Signals drawn with symbols get a supply symbol at each of their pins on this page instead of
    // their route legs.
    if (c->signal->flags & SCH_SIGNAL_SYMBOLS) {
        char supply = sch_is_power_net(c->signal->name);
        ring_for_each<ReferenceCell>(c->signal->pins, [&](ReferenceCell* r) {
            auto* pin = static_cast<PinInstance*>(r->target);
            if (pin_on_page(pin, c->page)) draw_supply_symbol(pin, supply);
        });
    } else {
        ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) { draw_leg(c, leg); });
    }
    draw_texts(c);
    gk_close_segment();
    gk_set_visibility(c->segment, 1);
    // Bit 128 of the signal flags turns on highlighting of the segment.
    if (c->signal->flags & 128) gk_set_highlighting(c->segment, 1);
    sch_end_page_drawing(previous);
    sch_page_drawn_under_panels();
}

void sch_redraw_page_connections() {
    Page* page = sdb_state().current_page;
    if (!page) return;
    std::vector<Connection*> all;
    // The connections are collected first, because drawing may free a connection and drop its page
    // reference while the ring is walked.
    ring_for_each<ReferenceCell>(page->connections, [&](ReferenceCell* r) { all.push_back(static_cast<Connection*>(r->target)); });
    for (Connection* c : all) sch_draw_connection(c);
}

void sch_redraw_signal(Signal* s) {
    Page* page = sdb_state().current_page;
    if (!s || !page) return;
    std::vector<Placement*> parts;
    ring_for_each<ReferenceCell>(s->pins, [&](ReferenceCell* r) {
        auto* pin = static_cast<PinInstance*>(r->target);
        // Each placement is kept once, however many of its pins the signal lists.
        if (pin_on_page(pin, page) && std::find(parts.begin(), parts.end(), pin->placement) == parts.end())
            parts.push_back(pin->placement);
    });
    // Each part comes with the wires at its pins over it.
    for (Placement* p : parts) sch_draw_part_under_wires(p);
    // After the parts, the signal's connection on this page, if any, is drawn over them.
    Connection* c = sdb_signal_connection_on_page(s, page, 0);
    if (c) sch_draw_connection(c);
}

namespace {

// True when the connection's signal lists a pin of the part.
bool holds_part(const Connection* c, const Placement* p) {
    bool holds = false;
    ring_for_each<ReferenceCell>(c->signal->pins, [&](ReferenceCell* q) {
        auto* pin = static_cast<PinInstance*>(q->target);
        // Once a pin of the part is found, the remaining cells no longer test their pin.
        holds = holds || (pin && pin->placement == p);
    });
    return holds;
}

}  // namespace

void sch_draw_part_under_wires(Placement* p) {
    Page* page = sdb_state().current_page;
    // Only parts on the current page are drawn.
    if (!p || !page || p->page != page) return;
    // The part is drawn first so its wires come out over it.
    sch_draw_part(p, 1);
    // The signals that list a pin of the part: the pins' own nets, and the level's buses, which
    // list their members' pins without being their signal. Their connections that the page
    // lists are drawn again in the page's order.
    std::vector<const Signal*> own;
    for (const PinInstance* pin : p->pins)
        if (pin && pin->signal && std::find(own.begin(), own.end(), pin->signal) == own.end()) own.push_back(pin->signal);
    if (page->level)
        for (const Signal* b : sdb_level_buses(page->level))
            if (std::find(own.begin(), own.end(), b) == own.end()) own.push_back(b);
    std::vector<std::pair<int64_t, Connection*>> listed;
    for (const Signal* s : own)
        ring_for_each<Connection>(s->connections, [&](Connection* c) {
            // Only connections that the page still lists, and whose signal lists a pin of this
            // part, are redrawn.
            if (c->page == page && c->page_cell && c->page_cell->target == c && holds_part(c, p))
                listed.push_back({c->page_order, c});
        });
    // Sorting on page_order draws the connections in the page's own order.
    std::sort(listed.begin(), listed.end());
    for (auto& [place, c] : listed) sch_draw_connection(c);
}

void sch_make_page_references(const Connection* c, const Page* page) {
    SchematicDatabase& db = sdb_state();
    // Both rings are cleared on every call, so each early return leaves them empty.
    free_texts(db.reference_texts1);
    free_texts(db.reference_texts2);
    if (!c || !c->signal || !page) return;
    const Signal* s = c->signal;
    // Nothing is made when the signal forbids references or the margin mode is inside.
    if ((s->flags & SCH_SIGNAL_NO_REFERENCES) || sch_margin_mode(c->flags) == SCH_MARGIN_INSIDE) return;
    std::vector<std::string> references;
    if (page->level) {
        // Every other page of the level where the signal has a connection and a pin contributes
        // its name.
        ring_for_each<Page>(page->level->pages, [&](Page* other) {
            if (other == page) return;
            bool there = false;
            ring_for_each<Connection>(s->connections, [&](Connection* k) { there = there || k->page == other; });
            if (there && any_pin_on_page(s, other)) references.push_back(other->name);
        });
    }
    ring_for_each<ReferenceCell>(s->pins, [&](ReferenceCell* r) {
        auto* pin = static_cast<PinInstance*>(r->target);
        if (!pin || !pin->placement || !pin->def) return;
        const Component* k = sdb_owner_component(pin->placement);
        if (!k) {
            const Level* level = static_cast<const Level*>(pin->placement->component);
            // A pin whose placement has no owner component is treated as a level's pin, giving
            // type name, "_" and pin text; for "ADDER" and "CIN" that is "ADDER_CIN".
            if (level && level->type) references.push_back(level->type->name + "_" + pin->def->texts[0]);
        } else if (k->type && k->type->library_name == "EDGE") {
            references.push_back(k->identity + ":" + pin->def->texts[0]);
        }
    });
    // Without references the rings stay empty and not even the signal name is shown.
    if (references.empty()) return;
    int side = SCH_REFERENCE_LEFT;
    int mode = sch_margin_mode(c->flags);
    if (mode == SCH_MARGIN_RIGHT) {
        side = SCH_REFERENCE_RIGHT;
    } else if (mode == SCH_MARGIN_FREE) {
        // In free mode the side follows the pin directions and positions on this page.
        int lefts = 0, rights = 0, count = 0;
        double columns = 0;
        ring_for_each<ReferenceCell>(s->pins, [&](ReferenceCell* r) {
            auto* pin = static_cast<PinInstance*>(r->target);
            if (!pin_on_page(pin, page)) return;
            SchPinDirection d = sch_pin_direction(pin);
            lefts += d == SCH_PIN_LEFT;
            rights += d == SCH_PIN_RIGHT;
            double row, column;
            if (sch_pin_position(&row, &column, pin, pin->placement->grid_x, pin->placement->grid_y)) {
                columns += column;
                ++count;
            }
        });
        // Only right-pointing pins give the right side and only left-pointing pins the left.
        // Otherwise the mean pin column is compared with the middle: with 80 columns and pins at
        // 30 and 60, the mean of 45 is at least 40, giving right.
        if (rights > 0 && lefts == 0) {
            side = SCH_REFERENCE_RIGHT;
        } else if (!(lefts > 0 && rights == 0)) {
            double middle = page->format ? page->format->columns / 2.0 : sch_page_view().columns_d / 2.0;
            side = count > 0 && columns / count >= middle ? SCH_REFERENCE_RIGHT : SCH_REFERENCE_LEFT;
        }
    }
    // Left fields go to the first ring and right fields to the second.
    RingNode* ring = side == SCH_REFERENCE_LEFT ? db.reference_texts1 : db.reference_texts2;
    // The signal name comes first unless it is generated; each text is split into fields.
    if (!sch_is_generated_name(s->name)) add_fields(page, ring, s->name, side);
    for (const std::string& r : references) add_fields(page, ring, r, side);
}

void sch_free_reference_texts(RingNode* ring) { free_texts(ring); }

void sch_take_page_references(Connection* c) {
    SchematicDatabase& db = sdb_state();
    if (!c) return;
    // The connection's old references are freed, then the left ring's fields and after them the
    // right ring's are moved in, leaving both rings empty.
    free_texts(c->page_refs);
    for (RingNode* ring : {db.reference_texts1, db.reference_texts2}) {
        while (RingNode* n = ring_first(ring)) ring_insert_before(n, c->page_refs);
    }
}
