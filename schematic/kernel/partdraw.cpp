// Drawing of placed parts: symbol, pins, pin numbers and the part's texts.
#include "schematic/kernel/partdraw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/gk.h"
#include "schematic/kernel/geometry.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/pageview.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"

namespace {

// Pin numbers: small texts over the middle of the pin line.
constexpr double kPinTextHeight = 0.6;
// Pin numbers are this wide and this far apart at scale 1; draw_pin multiplies all three constants
// by the placement's scale.
constexpr double kPinTextWidth = 0.4;
constexpr double kPinTextSpacing = 0.15;

// Looks the entry up in the terminal's colour table of the running program.
int colour(SchColour entry) { return sch_program().terminal.colours[entry]; }

// True when any of the pin's texts, not only the first, is exactly "HIDDEN".
bool has_hidden_text(const PinDef* d) {
    for (const std::string& t : d->texts)
        if (t == "HIDDEN") return true;
    return false;
}

// Draws a text of the symbol where the placement puts it, with a string of its own.
void draw_symbol_text(const Placement* p, const Text* t, const std::string& shown) {
    if (shown.empty() || shown == SCH_HIDDEN_TEXT || shown == "HIDDEN") return;
    // A scale of zero or below counts as 1 here and in every helper below.
    double scale = p->scale > 0 ? p->scale : 1.0;
    Text at = *t;
    double row, column;
    // The symbol point is mapped through the placement into page row and column; as everywhere on
    // the page, a Text's x holds the row and y the column.
    sch_placement_point(p, t->x, t->y, &row, &column);
    at.x = static_cast<float>(row);
    at.y = static_cast<float>(column);
    at.height = static_cast<float>(t->height * scale);
    at.width = static_cast<float>(t->width * scale);
    at.spacing = static_cast<float>(t->spacing * scale);
    // The symbol text's orientation and the placement's are added, then brought back into the
    // normal range.
    at.orientation = sdb_normal_orientation(t->orientation + p->orientation);
    sch_draw_text(&at, 0, 0, shown.c_str());
}

void draw_pin(const Placement* p, const PinDef* d) {
    double r1, c1, r2, c2;
    sch_placement_point(p, d->x1, d->y1, &r1, &c1);
    sch_placement_point(p, d->x2, d->y2, &r2, &c2);
    double x1, y1, x2, y2;
    sch_page_to_world(r1, c1, &x1, &y1);
    sch_page_to_world(r2, c2, &x2, &y2);
    const float xy[4] = {static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2)};
    gk_polyline(2, xy);
    // texts[0] is read without a size check, so each pin definition drawn here needs at least one
    // text; an empty first text or "#" means no number.
    if (d->texts[0].empty() || d->texts[0] == "#" || has_hidden_text(d)) return;
    // A pin line shorter than 0.1 on the page gets no number.
    if (std::hypot(r2 - r1, c2 - c1) < 0.1) return;
    // The number stands over the middle of the line, across it for a line along a column.
    double scale = p->scale > 0 ? p->scale : 1.0;
    Text t{};
    t.height = static_cast<float>(kPinTextHeight * scale);
    t.width = static_cast<float>(kPinTextWidth * scale);
    t.spacing = static_cast<float>(kPinTextSpacing * scale);
    // Offset from the midpoint: for scale 1 and a pin from (0, 0) to (0, 2), the midpoint is (0,
    // 1) and the number goes to row 0.1, column 0.8.
    t.x = static_cast<float>((r1 + r2) / 2 + 0.1 * scale);
    t.y = static_cast<float>((c1 + c2) / 2 - 0.2 * scale);
    sch_draw_text(&t, 0, 0, d->texts[0].c_str());
}

void draw_symbol_polyline(const Placement* p, const Polyline* l) {
    Polyline at = *l;
    // Points are (row, column) pairs read from the original and written into the copy; an odd
    // trailing value is left as it was.
    for (size_t i = 0; i + 1 < at.points.size(); i += 2) {
        double row, column;
        sch_placement_point(p, l->points[i], l->points[i + 1], &row, &column);
        at.points[i] = static_cast<float>(row);
        at.points[i + 1] = static_cast<float>(column);
    }
    // Only a positive line width is scaled; zero and negative widths pass through.
    if (at.width > 0) at.width = static_cast<float>(at.width * (p->scale > 0 ? p->scale : 1.0));
    sch_draw_polyline(&at);
}

// A symbol whose border value (its size) is negative shows its border: the box of its height
// and width, with a line under the head when it has a head height.
void draw_symbol_border(const Placement* p, const Symbol* s) {
    // Only a negative size draws the border; zero or positive draws nothing.
    if (!(s->size < 0)) return;
    const float h = s->height, w = static_cast<float>(std::abs(s->width));
    Polyline box{};
    box.line_type = 1;
    // Five points close the rectangle in symbol (row, column) units: (0,0), (h,0), (h,w), (0,w)
    // and back to (0,0).
    box.points = {0, 0, h, 0, h, w, 0, w, 0, 0};
    draw_symbol_polyline(p, &box);
    // The head line needs 0 < carried < h. For h = 10 and carried = 2 it runs along row 8 from
    // column 0 to w.
    if (s->carried > 0 && s->carried < h) {
        Polyline head{};
        head.line_type = 1;
        const float at = h - static_cast<float>(s->carried);
        head.points = {at, 0, at, w};
        draw_symbol_polyline(p, &head);
    }
}

}  // namespace

SchPartTexts sch_make_part_texts(const Placement* p) {
    // Every text starts as the hidden placeholder and is replaced only where a flag allows it.
    SchPartTexts out{SCH_HIDDEN_TEXT, SCH_HIDDEN_TEXT, SCH_HIDDEN_TEXT};
    if (!p) return out;
    // The edited part keeps its identity and type even when flag 4 or 2 would hide them. Its
    // parameter still obeys flag 8.
    bool edited = sch_program().edited_part == p;
    if (!(p->flags & 8) && !p->parameter_text.empty()) out.parameter = p->parameter_text;
    const Component* c = sdb_owner_component(p);
    // Without an owner component, the placement's component is read as a Level and that level's
    // type is used.
    const CompType* type = c ? c->type : (p->component ? static_cast<const Level*>(p->component)->type : nullptr);
    if (!(p->flags & 4) || edited) {
        if (c) {
            out.identity = c->identity;
            // Example: identity "U3", a type with two parts, and func part number 2 give "U3/2".
            if (type && type->parts.size() > 1 && type->name.compare(0, 4, "_GEC") != 0 && p->part)
                out.identity += "/" + std::to_string(p->part->number);
        } else if (type) {
            // With no component, the type name stands in for the identity.
            out.identity = type->name;
        }
    }
    if ((!(p->flags & 2) || edited) && type) out.type = type->name;
    return out;
}

void sch_update_pick_box(Placement* p) {
    if (!p) return;
    double box[4];
    if (!sch_symbol_box(p, box)) {
        bool any = false;
        if (p->part) {
            for (const PinDef* d : p->part->pins) {
                if (!d) continue;
                for (int end = 0; end < 2; ++end) {
                    double r, c;
                    sch_placement_point(p, end ? d->x2 : d->x1, end ? d->y2 : d->y1, &r, &c);
                    if (!any) {
                        box[0] = box[2] = r;
                        box[1] = box[3] = c;
                        any = true;
                    }
                    box[0] = std::min(box[0], r);
                    box[1] = std::min(box[1], c);
                    box[2] = std::max(box[2], r);
                    box[3] = std::max(box[3], c);
                }
            }
        }
        if (!any) box[0] = box[2] = p->grid_x, box[1] = box[3] = p->grid_y;
    }
    for (int i = 0; i < 4; ++i) p->pick[i] = static_cast<float>(box[i]);
}

void sch_draw_part(Placement* p, int mode) {
    if (!p || !p->part) return;
    // The value returned here is passed back at the end, so drawing state is restored after the
    // part.
    const int previous = sch_begin_page_drawing();
    // The old segment is cleared before a new number is taken, so a part owns only one segment at
    // a time.
    sch_clear_segment(p->segment);
    p->segment = static_cast<int16_t>(gk_new_segment_number());
    gk_create_segment(p->segment);
    gk_set_line_colour(colour(SCH_COLOUR_DRAWING));
    gk_set_text_colour(colour(SCH_COLOUR_DRAWING));
    gk_set_linetype(1);
    SchPartTexts texts = sch_make_part_texts(p);
    // Mode 2 shows the bare identity, without the "/n" suffix, and the type, ignoring the hide
    // flags.
    if (mode == 2) {
        const Component* c = sdb_owner_component(p);
        if (c) texts.identity = c->identity;
        if (c && c->type) texts.type = c->type->name;
    }
    // A part without a symbol is drawn as its pin lines only.
    if (const Symbol* s = p->part->symbol) {
        ring_for_each<Polyline>(s->polylines, [&](Polyline* l) { draw_symbol_polyline(p, l); });
        draw_symbol_border(p, s);
        ring_for_each<Text>(s->texts, [&](Text* t) {
            switch (t->carried) {
            case SCH_TEXT_TYPE: draw_symbol_text(p, t, texts.type); break;
            case SCH_TEXT_IDENTITY: draw_symbol_text(p, t, texts.identity); break;
            case SCH_TEXT_PARAMETER: draw_symbol_text(p, t, texts.parameter); break;
            // SCH_TEXT_FOURTH and every ordinary text land here and use their stored string.
            default: draw_symbol_text(p, t, t->string); break;
            }
        });
    }
    for (const PinDef* d : p->part->pins)
        if (d) draw_pin(p, d);
    gk_close_segment();
    gk_set_visibility(p->segment, 1);
    if (p->flags & 128) gk_set_highlighting(p->segment, 1);
    sch_end_page_drawing(previous);
    // Marks the pan panels as possibly covered by this drawing.
    sch_page_drawn_under_panels();
    // The pick box is recomputed after every draw, so picking follows moves and rotations.
    sch_update_pick_box(p);
}

void sch_draw_page_parts() {
    Page* page = sdb_state().current_page;
    if (!page) return;
    const SchProgram& prog = sch_program();
    ring_for_each<ReferenceCell>(page->placements, [&](ReferenceCell* c) {
        auto* p = static_cast<Placement*>(c->target);
        // While a symbol is being edited, the edited part is drawn by the editor, not here.
        if (prog.symbol_edited && p == prog.edited_part) return;
        sch_draw_part(p, 1);
    });
}
