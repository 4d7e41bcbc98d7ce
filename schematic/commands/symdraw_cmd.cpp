// The SYMBOL editor's text, line and curve commands. They use the page commands' operations
// (attributes, size entry, rotation, alignment, picking, circle and arc geometry) on the symbol
// of the edited part's func part, in symbol units.
#include <cstdio>
#include <string>
#include <vector>

#include "schematic/commands/cmdloop.h"
#include "schematic/commands/drawask.h"
#include "schematic/commands/drawops.h"
#include "schematic/commands/symdraw.h"
#include "schematic/commands/symedit.h"
#include "schematic/kernel/editor.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/geometry.h"
#include "schematic/kernel/group.h"
#include "schematic/kernel/pages.h"
#include "schematic/kernel/partdraw.h"
#include "schematic/kernel/schprog.h"

namespace {

using namespace scmd;

void show(const std::string& text) { sch_show_prompt(text.c_str()); }

// Null unless the symbol editor is active, so every command here returns at once outside it.
Placement* edited() { return sch_program().symbol_edited ? sch_program().edited_part : nullptr; }

// The type of the component owning the edited placement; null when there is no placement or no
// owner.
CompType* edited_type() {
    Component* c = sdb_owner_component(edited());
    return c ? c->type : nullptr;
}

// The edited symbol; a func part without one is given an empty symbol.
Symbol* edited_symbol() {
    Placement* p = edited();
    // A type is required as well as a func part, because symbol_changed writes to the type.
    if (!p || !p->part || !edited_type()) return nullptr;
    // A missing symbol is created with scale 1.0 on first use, so later code can assume the part
    // has one.
    if (!p->part->symbol) p->part->symbol = sdb_new_symbol(1.0);
    return p->part->symbol;
}

// A change of the symbol: the type keeps its own description, the part is drawn again.
void symbol_changed() {
    // symbol_changed dereferences edited_type() unchecked; callers reach it only after
    // edited_symbol succeeded, which already needed a type.
    edited_type()->own |= 1;
    sch_mark_modified();
    sch_draw_part(edited(), 2);
}

// Standard texts are the carried kinds from SCH_TEXT_FOURTH through SCH_TEXT_TYPE inclusive; this
// relies on those kinds being numbered consecutively.
bool is_standard_text(const Text* t) { return t->carried >= SCH_TEXT_FOURTH && t->carried <= SCH_TEXT_TYPE; }

// The points are flat x, y pairs in symbol units, built with the current line type and width of
// the drawing state.
void add_polyline(Symbol* s, const std::vector<float>& points) {
    const ScmdDrawingState& st = scmd_drawing_state();
    Polyline* p = sdb_new_polyline(st.line_type, st.line_width, points.data(), static_cast<int>(points.size()));
    // If allocation fails nothing is inserted and the symbol is not marked changed.
    if (!p) return;
    ring_insert_before(p, s->polylines);
    symbol_changed();
}

// One digitised symbol point: INPUT_END ends the command, INPUT_OTHER or INPUT_TYPED a line.
Input symbol_input(const char* prompt, double* x, double* y) {
    show(prompt);
    double row, column;
    Input in = read(&row, &column);
    // Only page picks are converted, so x and y keep their old values for any other input.
    if (in == INPUT_PAGE) scmd_symbol_plane().from_page(row, column, x, y);
    return in;
}

void draw_polylines(Symbol* s) {
    std::vector<float> points;
    for (;;) {
        bool more = collect_points(scmd_symbol_plane(), points);
        // At least four floats, that is two points, are needed; a single point or an empty run is
        // dropped without a message.
        if (points.size() >= 4) add_polyline(s, points);
        if (!more) return;
    }
}

void draw_circles(Symbol* s) {
    double x0, y0, x1, y1;
    for (;;) {
        Input in = symbol_input("\nDigitize the center!", &x0, &y0);
        if (in == INPUT_END) return;
        // A menu pick or a typed line at the centre prompt just asks for the centre again.
        if (in != INPUT_PAGE) continue;
        do in = symbol_input("\nDigitize a point on the circumference!", &x1, &y1);
        while (in == INPUT_OTHER || in == INPUT_TYPED);
        if (in == INPUT_END) return;
        std::vector<float> points;
        // A failed circle reports and starts again from a new centre; the circumference point is
        // not kept.
        if (scmd_circle_points(x0, y0, x1, y1, points) != SCMD_CURVE_DONE) {
            show("\nToo small circle.");
            continue;
        }
        add_polyline(s, points);
    }
}

void draw_arcs(Symbol* s) {
    for (;;) {
        double p[6];
        // The three points are read through symbol_input, so p holds three x, y pairs already in
        // symbol units.
        if (!scmd::arc_points(symbol_input, p)) return;
        std::vector<float> points;
        if (scmd_arc_points(p, points) != SCMD_CURVE_DONE) {
            show("\nThe three points lie on a line --- no arc.");
            continue;
        }
        add_polyline(s, points);
    }
}

// TEXT-new: texts asked and placed until an empty answer or a pick elsewhere.
void new_texts(Symbol* s) {
    for (;;) {
        // A null result means an empty answer, and it ends TEXT-new.
        Text* t = scmd_new_text(0, 0);
        if (!t) return;
        // A text that is not placed is freed, which ends the command, so no unplaced text ever
        // enters the symbol.
        if (!sch_place_text(t)) {
            sdb_free_text(t);
            return;
        }
        double x, y;
        // sch_place_text leaves the text in page coordinates; it is converted to symbol units
        // before it joins the symbol.
        scmd_symbol_plane().from_page(t->x, t->y, &x, &y);
        t->x = static_cast<float>(x);
        t->y = static_cast<float>(y);
        ring_insert_before(t, s->texts);
        symbol_changed();
    }
}

void modify_text(Text* t) {
    // Identity and parameter texts belong to the component and are refused here, with the command
    // to use instead.
    if (t->carried == SCH_TEXT_IDENTITY) {
        show("\nPlease use COMPONENT Rename to alter this text.");
        return;
    }
    if (t->carried == SCH_TEXT_PARAMETER) {
        show("\nPlease use COMPONENT Change parameter to alter this text.");
        return;
    }
    if (t->carried == SCH_TEXT_TYPE) {
        // The type text shows the type's name: a new one renames the type.
        CompType* type = edited_type();
        for (;;) {
            std::string name = ask_name(("\nOld = " + type->name + ",   New = ").c_str());
            SchTypeRenameResult r = scmd_symbol_rename_type(type, name);
            // Only an ambiguous name asks again; every other result ends, and only a real rename
            // redraws and updates the status.
            if (r == SCH_TYPE_AMBIGUOUS) {
                show("\nAmbiguous type number.");
                continue;
            }
            if (r == SCH_TYPE_RENAMED) {
                sch_draw_part(edited(), 2);
                scmd_symbol_status(true);
            }
            return;
        }
    }
    // The buffer has room for SCMD_TEXT_MAX characters plus the terminator.
    char answer[SCMD_TEXT_MAX + 1];
    std::string prompt = "\nOld = " + t->string + ",   New = ";
    // An empty answer, where sch_read_line returns 0, leaves the text as it was.
    if (sch_read_line(prompt.c_str(), answer, sizeof answer) == 0) return;
    t->string = answer;
    symbol_changed();
}

// size is true for TEXT-size (935) and false for TEXT-space (936); if the size entry is cancelled
// nothing changes.
void size_text(Text* t, bool size) {
    double mm[3];
    if (!scmd::ask_text_size(mm)) return;
    scmd_apply_text_size(t, mm, size);
    symbol_changed();
}


void rotate_text(int code, Text* t) {
    int n = 0;
    // Only code 943 asks for an increment; the other rotation codes pass 0.
    if (code == 943 && !scmd::ask_rotation_increment(t->orientation, &n)) return;
    t->orientation = static_cast<int16_t>(scmd_text_rotation(code, t->orientation, n));
    // Codes 944 and 945 report the resulting orientation, for example "90 degrees".
    if (code == 944 || code == 945) {
        char message[32];
        std::snprintf(message, sizeof message, "\n%d degrees", t->orientation);
        show(message);
    }
    symbol_changed();
}

void erase_item(Symbol* s, double x, double y) {
    // A text hit takes priority, so a polyline can be erased only where no text lies over it.
    if (Text* t = scmd_pick_text(s->texts, x, y, true)) {
        if (is_standard_text(t)) {
            show("\nThis is one of the 4 standard symbol texts, can't delete it.");
            return;
        }
        sdb_free_text(t);
        symbol_changed();
        return;
    }
    int index;
    if (Polyline* p = sch_pick_polyline_at(s->polylines, x, y, &index, nullptr)) {
        sdb_free_polyline(p);
        symbol_changed();
        return;
    }
    show("\nYou missed");
}


// The text or else the polyline of the symbol at a symbol point.
bool pick_item(Symbol* s, double x, double y, Text** text, Polyline** polyline) {
    *text = scmd_pick_text(s->texts, x, y, true);
    int index;
    *polyline = *text ? nullptr : sch_pick_polyline_at(s->polylines, x, y, &index, nullptr);
    return *text || *polyline;
}

// Picks until one hits a text or polyline of the symbol ("\nYou missed" otherwise); false when
// the command ended.
bool next_item(Symbol* s, double* x, double* y, Text** text, Polyline** polyline) {
    while (scmd_next_symbol_point(x, y)) {
        if (pick_item(s, *x, *y, text, polyline)) return true;
        show("\nYou missed");
    }
    return false;
}

// The drag of Move and &Copy: the item follows the cursor until a point on the page places it
// by the offset from (x, y) (both on the symbol grid). False when a menu pick or the end of
// input cancelled it.
bool drag_item(Text* t, Polyline* p, double x, double y) {
    double row, column;
    // The pick point is mapped back to the page, so the echo starts exactly where the item was
    // picked.
    scmd_symbol_plane().to_page(x, y, &row, &column);
    std::vector<const Text*> texts;
    std::vector<const Polyline*> lines;
    if (t) texts.push_back(t);
    if (p) lines.push_back(p);
    int echo = begin_drag_echo(scmd_symbol_plane(), texts, lines, row, column);
    double gx, gy;
    // The start point goes through the same page-to-symbol conversion as the end point, so the
    // offset is between two converted points.
    scmd_symbol_plane().from_page(row, column, &gx, &gy);
    for (;;) {
        Input in = read(&row, &column);
        if (in == INPUT_END) {
            end_drag_echo(echo);
            return false;
        }
        // Any input other than a page point gets the off-sheet message and the drag goes on; only
        // INPUT_END cancels it.
        if (in != INPUT_PAGE) {
            show("\nYou must put it somewhere on the sheet.");
            continue;
        }
        double nx, ny;
        scmd_symbol_plane().from_page(row, column, &nx, &ny);
        // The echo is ended before the item moves. For example, a start at (2, 3) and a placement
        // at (5, 1) move it by (3, -2).
        end_drag_echo(echo);
        if (t) {
            t->x = static_cast<float>(t->x + nx - gx);
            t->y = static_cast<float>(t->y + ny - gy);
        } else {
            sch_offset_polyline(p, nx - gx, ny - gy, false);
        }
        return true;
    }
}

}  // namespace

void scmd_symbol_item_move() {
    sch_flush_prompt();
    Symbol* s = edited_symbol();
    if (!s) return;
    // Code 934 is &Copy; any other item of this command moves the picked original.
    const bool copy = item_code() == 934;
    show(item_prompt());
    double x, y;
    Text* t;
    Polyline* p;
    while (next_item(s, &x, &y, &t, &p)) {
        if (copy) {
            // A copied standard text is a free text showing what the original holds.
            if (t) t = sdb_copy_text(t, s->texts);
            else if ((p = sdb_copy_polyline(p, s->polylines))) p->carried = 0;
            // A copy that could not be made ends the command.
            if (!t && !p) return;
        }
        if (t) show("\nGive me the new location of the text.");
        // If the drag is cancelled, a copy is freed again and a moved original stays where it was.
        if (!drag_item(t, p, x, y)) {
            if (copy) {
                if (t) sdb_free_text(t);
                else sdb_free_polyline(p);
            }
            return;
        }
        symbol_changed();
        show(item_prompt());
    }
}

void scmd_symbol_mirror_picks() {
    sch_flush_prompt();
    Symbol* s = edited_symbol();
    if (!s) return;
    // The mode is read once, and every pick in this command sets or clears the flag according to
    // it.
    const bool affected = scmd_symbol_editor().mirror_affected;
    show(std::string("\nCurrent mirror mode = ") + (affected ? "YES" : "NO"));
    double x, y;
    Text* t;
    Polyline* p;
    while (next_item(s, &x, &y, &t, &p)) {
        scmd_symbol_mirror_item(edited_type(), t, p, affected);
        symbol_changed();
        if (t) show(affected ? "\nThis text will be affected by COMPONENT MIRROR." : "\nThis text will NOT be affected by COMPONENT MIRROR.");
        else show(affected ? "\nThis polygon will be affected by COMPONENT MIRROR." : "\nThis polygon will NOT be affected by COMPONENT MIRROR.");
    }
}

void scmd_symbol_text_commands() {
    sch_flush_prompt();
    Symbol* s = edited_symbol();
    if (!s) return;
    const int code = item_code();
    // TEXT-new has its own prompts, so it skips the pick loop.
    if (code == 938) {
        new_texts(s);
        return;
    }
    show(item_prompt());
    // In TEXT-align the first picked text becomes the reference, and every later pick in the same
    // command is aligned to it.
    Text* reference = nullptr;
    double x, y;
    while (scmd_next_symbol_point(&x, &y)) {
        // Erase is handled before the text pick because it can also remove a polyline.
        if (code == 926) {
            erase_item(s, x, y);
            continue;
        }
        Text* t = scmd_pick_text(s->texts, x, y, true);
        if (!t) {
            show("\nYou missed");
            continue;
        }
        switch (code) {
        case 903: modify_text(t); break;
        case 935: size_text(t, true); break;
        case 936: size_text(t, false); break;
        case 937:
            if (!reference) {
                reference = t;
                scmd::show_text_attributes(t);
            } else {
                if (scmd_align_text(t, reference)) symbol_changed();
            }
            show("\nPick the text string you want to align.");
            break;
        default:
            // A code that is not a rotation is ignored, and the loop just takes the next pick.
            if (scmd_is_text_rotation(code)) rotate_text(code, t);
            break;
        }
    }
}

void scmd_symbol_lines() {
    sch_flush_prompt();
    Symbol* s = edited_symbol();
    if (!s) return;
    switch (item_code()) {
    case 912: draw_polylines(s); break;
    case 913: draw_circles(s); break;
    case 914: draw_arcs(s); break;
    default: break;
    }
}

void scmd_symbol_line_attributes() {
    sch_flush_prompt();
    // The attribute is chosen first; if it is cancelled the command ends before any pick.
    if (!scmd_choose_line_attribute(item_code())) return;
    const ScmdDrawingState& st = scmd_drawing_state();
    Symbol* s = edited_symbol();
    if (!s) return;
    double x, y;
    while (scmd_next_symbol_point(&x, &y)) {
        int index;
        Polyline* p = sch_pick_polyline_at(s->polylines, x, y, &index, nullptr);
        if (!p) {
            show("\nYou missed");
            continue;
        }
        p->width = static_cast<float>(st.line_width);
        // Only the low three bits of line_type are replaced. For example, 0x1A with a current type
        // of 3 becomes 0x18 | 3 = 0x1B.
        p->line_type = static_cast<uint8_t>((p->line_type & ~0x07) | st.line_type);
        symbol_changed();
    }
}
