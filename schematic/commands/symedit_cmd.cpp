// The SYMBOL editor's handlers: selecting the part whose symbol is edited with its status
// panel, the border, the pin commands, Split, Lock, Unlock and the snap grid. The symbol is
// edited where its part stands on the page: points are picked there and taken back into the
// symbol's own units; digitised points snap to the symbol editor's grid counted from the
// symbol's origin.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/text.h"
#include "graphics/forms.h"
#include "graphics/gk.h"
#include "schematic/commands/cmdloop.h"
#include "schematic/commands/commands.h"
#include "schematic/commands/drawask.h"
#include "schematic/commands/symdraw.h"
#include "schematic/commands/symedit.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/partdraw.h"
#include "schematic/kernel/pick.h"
#include "schematic/kernel/sdb.h"

namespace {

using namespace scmd;

// The status panel: a strip above the page and the status field.
const float kStatusWindow[4] = {0, 0, 100, 5};
const float kStatusViewport[4] = {0.0f, 0.71f, 0.84f, 0.75f};
// The form showing the status lines. draw_status deletes and recreates it on every redraw, and it
// is null while nothing is shown.
Form* g_status_form = nullptr;

// Reference to the editor's lock state: 1 locked, 2 unlocked.
int& lock_state() { return scmd_symbol_editor().lock_state; }

void show(const std::string& text) { sch_show_prompt(text.c_str()); }

// The edited placement counts only while symbol_edited is set. Otherwise this returns null, which
// the handlers take as nothing to do.
Placement* edited() { return sch_program().symbol_edited ? sch_program().edited_part : nullptr; }
CompType* edited_type() {
    // Null when no part is edited or the placement has no owning component.
    Component* c = sdb_owner_component(edited());
    return c ? c->type : nullptr;
}

// The symbol point of a page point of the edited part: the placement's mapping, inverted.
void symbol_point(double row, double column, double* x, double* y) {
    const Placement* p = edited();
    double r0, c0, r1, c1, r2, c2;
    // The placement mapping is sampled at the symbol origin and at the unit points (1,0) and
    // (0,1). Their differences give the linear part, which is inverted by Cramer's rule.
    sch_placement_point(p, 0, 0, &r0, &c0);
    sch_placement_point(p, 1, 0, &r1, &c1);
    sch_placement_point(p, 0, 1, &r2, &c2);
    double a = r1 - r0, b = r2 - r0, c = c1 - c0, d = c2 - c0;
    double det = a * d - b * c;
    // A mapping with a determinant near 0 cannot be inverted, so the page point passes through
    // unchanged.
    if (std::fabs(det) < 1e-12) {
        *x = row;
        *y = column;
        return;
    }
    // For a placement that only shifts by (10, 20), a = d = 1 and b = c = 0, so page (12, 25)
    // gives symbol (2, 5).
    double dr = row - r0, dc = column - c0;
    *x = (d * dr - b * dc) / det;
    *y = (a * dc - c * dr) / det;
}

// A step of 0 or below leaves the value as it is. With a step of 0.5, 1.3 becomes 1.5.
double snapped(double v, double step) { return step > 0 ? std::round(v / step) * step : v; }

// A digitised symbol point: on the symbol editor's grid (the first step across, the second up).
void symbol_grid_point(double row, double column, double* x, double* y) {
    // Without an edited part the page point is used directly and is not snapped.
    if (!edited()) {
        *x = row, *y = column;
        return;
    }
    // Snapping happens after the inverse mapping, so the grid is counted from the symbol's origin,
    // not the page's. x uses symbol_snap[1] and y uses symbol_snap[0].
    symbol_point(row, column, x, y);
    const SchProgram& p = sch_program();
    *x = snapped(*x, p.symbol_snap[1]);
    *y = snapped(*y, p.symbol_snap[0]);
}

void symbol_to_page(double x, double y, double* row, double* column) {
    // This is the forward mapping that symbol_point inverts. Without an edited part the
    // coordinates pass through.
    if (const Placement* p = edited()) sch_placement_point(p, x, y, row, column);
    else *row = x, *column = y;
}

// A picked point (snap false) or a digitised one (snap true).
bool next_symbol_point(double* x, double* y, bool snap = false) {
    double row, column;
    // When no further page point comes, this returns false and the callers leave their loops.
    if (!next_page_point(&row, &column)) return false;
    if (snap) symbol_grid_point(row, column, x, y);
    else symbol_point(row, column, x, y);
    return true;
}

// The pin of the edited part's func part whose line passes within half a unit of the point.
PinDef* pin_at(double x, double y) {
    const Placement* p = edited();
    if (!p || !p->part) return nullptr;
    PinDef* best = nullptr;
    // best_d starts at 0.25, the square of half a unit, so only lines nearer than 0.5 are found,
    // and the nearest one wins.
    double best_d = 0.25;
    for (PinDef* d : p->part->pins) {
        double dx = d->x2 - d->x1, dy = d->y2 - d->y1;
        double len2 = dx * dx + dy * dy;
        // t is the point's projection as a fraction of the line, clamped so that points beyond an
        // end measure to that end. For point (2, 0.3) and line (0,0)-(5,0), t = 0.4 and the
        // squared distance is 0.09, a hit.
        double t = len2 > 0 ? ((x - d->x1) * dx + (y - d->y1) * dy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        double ex = d->x1 + t * dx - x, ey = d->y1 + t * dy - y;
        if (ex * ex + ey * ey < best_d) {
            best_d = ex * ex + ey * ey;
            best = d;
        }
    }
    return best;
}

PinDef* next_pin() {
    // Asks again after each miss. Only ended point input returns null.
    for (;;) {
        double x, y;
        if (!next_symbol_point(&x, &y)) return nullptr;
        if (PinDef* d = pin_at(x, y)) return d;
        show("\nYou missed!");
    }
}

std::string ask(const std::string& prompt) {
    char answer[81];
    // Reads at most 80 characters into the buffer. A read returning 0 gives an empty answer, which
    // the setters take as keeping the old value.
    if (sch_read_line(prompt.c_str(), answer, sizeof answer) == 0) return std::string();
    text_upper(answer);
    return answer;
}

// Asks three questions in turn, showing the old value between slashes. The current hidden state is
// passed along, so only the asked value changes.
void pin_params(CompType* type, PinDef* d) {
    std::string number;
    for (;;) {
        number = ask("\nPin number /" + d->texts[0] + "/ = ");
        SchSymbolResult r = scmd_symbol_pin_params(type, d, number, "", d->texts[1] == "HIDDEN");
        if (r == SCH_SYMBOL_DONE) break;
        if (r == SCH_SYMBOL_EXISTS) show("\nPin " + number + " already exists.");
        else show("\nNo blanks, ',' or ';' in a pin number.");
    }
    for (;;) {
        std::string name = ask("\nSymbolic name /" + d->texts[5] + "/ = ");
        if (scmd_symbol_pin_params(type, d, "", name, d->texts[1] == "HIDDEN") == SCH_SYMBOL_DONE) break;
        show("\nNo blanks, ',' or ';' in a pin name.");
    }
    // Only an answer starting with N hides the number; an empty answer or anything else shows it.
    std::string visible = ask("\nShould the pin number be visible /Yes/ :");
    scmd_symbol_pin_params(type, d, "", "", !visible.empty() && visible[0] == 'N');
}

}  // namespace

// False without an edited part, before any point is asked for.
bool scmd_next_symbol_point(double* x, double* y, bool snap) { return edited() && next_symbol_point(x, y, snap); }

void scmd_symbol_point(double row, double column, double* x, double* y) {
    if (edited()) symbol_point(row, column, x, y);
    else *x = row, *y = column;
}

const DrawingPlane& scmd_symbol_plane() {
    // One shared plane: digitised points go through symbol_grid_point, and symbol points go back
    // to the page through symbol_to_page.
    static const DrawingPlane plane{symbol_grid_point, symbol_to_page};
    return plane;
}

namespace {

// The status lines as they stand, drawn anew (none drawn when all are empty).
void draw_status() {
    // The previous form is always removed first, so the panel never shows stale lines.
    if (g_status_form) {
        form_hide(g_status_form);
        form_delete(g_status_form);
        g_status_form = nullptr;
    }
    const SchSymbolEditor& e = scmd_symbol_editor();
    // The type line decides whether anything is drawn. scmd_symbol_status fills it whenever the
    // panel is shown, so an empty line means hidden.
    if (e.status[1].empty()) return;
    g_status_form = form_create(gk_new_segment_number(), kStatusWindow, kStatusViewport);
    if (!g_status_form) return;
    const int16_t* c = sch_program().terminal.colours;
    gk_set_text_precision(1);
    // One position per status line index, in kStatusWindow coordinates.
    const float at[4][2] = {{52, 2.9f}, {1, 2.9f}, {44, 0.6f}, {1, 0.6f}};
    for (int i = 0; i < 4; ++i)
        if (!e.status[i].empty())
            form_add_label(g_status_form, c[SCH_COLOUR_PANEL_TEXT], 1.6, 0.8, 0.2, at[i][0], at[i][1], e.status[i].c_str());
    form_show(g_status_form, 0, c[SCH_COLOUR_BACKGROUND], c[SCH_COLOUR_PANEL_TEXT]);
}

}  // namespace

void scmd_symbol_status(bool shown) {
    SchSymbolEditor& e = scmd_symbol_editor();
    // All lines are cleared first, so hiding the panel, or having no edited part, ends with an
    // empty panel.
    for (std::string& line : e.status) line.clear();
    const Placement* p = edited();
    CompType* type = edited_type();
    if (!shown || !p || !type) {
        draw_status();
        return;
    }
    e.status[0] = std::string("The pin configuration is ") + (e.lock_state == 1 ? "LOCKED" : "UNLOCKED");
    e.status[1] = "Editing: " + type->name;
    const int instances = ring_count(type->instances);
    char line[160];
    // The note appears only when more than one component uses the type; with 3 it reads "all 3 R10
    // in this design" for a type R10.
    if (instances > 1) {
        std::snprintf(line, sizeof line, "(Please note that you will modify all %d %s in this design.)", instances,
                      type->name.c_str());
        e.status[2] = line;
    }
    bool shared = true;
    // Uses the same sharing test as scmd_symbol_split, compared against the edited part's symbol.
    for (const FuncPart* f : type->parts) shared = shared && f && f->symbol == p->part->symbol;
    if (shared) std::snprintf(line, sizeof line, "This symbol is common for all %d func. parts.", static_cast<int>(type->parts.size()));
    else std::snprintf(line, sizeof line, "This symbol applies only to func. part %d", p->part->number);
    e.status[3] = line;
    draw_status();
}

void scmd_symbol_select() {
    // A part selected before goes back to its page first.
    if (edited()) scmd_symbol_unselect();
    // The main menu's SYMBOL editor opens its menu itself; SELECT there is already in it.
    if (item_code() == 9) menu_open_submenu();
    show(item_prompt());
    double row, column, wx, wy;
    // Loops until a click hits a placement that has an owning component and a func part. Other
    // clicks are ignored, and ending input leaves nothing selected.
    while (next_page_point(&row, &column, &wx, &wy)) {
        Placement* p = sch_pick_component(wx, wy);
        if (!p || !sdb_owner_component(p) || !p->part) continue;
        // Both fields are set together, because edited() checks symbol_edited before it uses
        // edited_part.
        sch_program().edited_part = p;
        sch_program().symbol_edited = true;
        // The page is shown as the editor shows it: the edited part drawn as edited, the
        // connections away until it is unselected.
        sch_regenerate_command();
        scmd_symbol_status(true);
        return;
    }
}

void scmd_symbol_unselect() {
    // Read before the fields are cleared. The page is redrawn only when something was being
    // edited.
    const bool was = edited() != nullptr;
    scmd_symbol_status(false);
    sch_program().symbol_edited = false;
    sch_program().edited_part = nullptr;
    Page* page = sdb_state().current_page;
    if (!was || !page) return;
    // Every part of the page is drawn again: those of the edited type show the edit.
    sch_redraw_page(page, 0, 1);
    sch_draw_page_parts();
    sch_redraw_page_connections();
}

void scmd_symbol_border() {
    CompType* type = edited_type();
    Placement* p = edited();
    // p is non-null whenever type is, because edited_type derives from edited().
    if (!type || !p->part) return;
    const int code = item_code();
    // 906 (ON) and 907 (OFF) only set the border sign. 905 asks for point pairs until input ends.
    if (code != 905) {
        if (!p->part->symbol) p->part->symbol = sdb_new_symbol(1.0);
        scmd_symbol_border_show(type, p->part->symbol, code == 906);
        sch_draw_part(p, 2);
        return;
    }
    for (;;) {
        show(item_prompt());
        double x0, y0, x1, y1;
        // Both points of a pair snap to the symbol grid.
        if (!next_symbol_point(&x0, &y0, true)) return;
        show("\nThen give me a point, defining height, width or height-of-head!");
        if (!next_symbol_point(&x1, &y1, true)) return;
        // A pair that lies too close sets nothing and is not redrawn.
        if (scmd_symbol_border(type, p->part, x0, y0, x1, y1) != SCH_BORDER_NONE) sch_draw_part(p, 2);
    }
}

void scmd_symbol_pin_line() {
    CompType* type = edited_type();
    if (!type) return;
    const int code = item_code();
    show(item_prompt());
    // The make loop returns only when input ends, so it never falls through to the move and
    // redefine loop below.
    if (code == 908) {
        for (;;) {
            double x1, y1, x2, y2;
            if (!next_symbol_point(&x1, &y1, true)) return;
            show("\nDigitize the end point for the pin!");
            if (!next_symbol_point(&x2, &y2, true)) return;
            // The new pin goes into the edited func part, and into every part when the
            // configuration is locked.
            SchSymbolResult r = scmd_symbol_make_pin(type, edited()->part->number, lock_state() == 1, x1, y1, x2, y2);
            if (r == SCH_SYMBOL_TOO_SHORT) show("\nToo short pin  ---  no action.");
            else sch_draw_part(edited(), 2);
            show(item_prompt());
        }
    }
    for (;;) {
        PinDef* d = next_pin();
        if (!d) return;
        // 904 moves the end point and 941 redefines the start point.
        const bool move = code == 904;
        show(move ? "\nDigitize the new end point for the pin!" : "\nDigitize the new start point for the pin!");
        double x, y;
        if (!next_symbol_point(&x, &y, true)) return;
        // The unchanged end comes from the stored pin. Moving the end of (0,0)-(3,0) to (0.3,0.2)
        // gives squared length 0.13, too short to keep.
        double x1 = move ? d->x1 : x, y1 = move ? d->y1 : y, x2 = move ? x : d->x2, y2 = move ? y : d->y2;
        double dx = x2 - x1, dy = y2 - y1;
        if (std::fabs(dx) <= 0.5 && std::fabs(dy) <= 0.5 && dx * dx + dy * dy < 0.25) {
            show("\nToo short pin  ---  no action.");
        } else {
            // Only this definition changes, whatever the lock state.
            d->x1 = static_cast<float>(x1);
            d->y1 = static_cast<float>(y1);
            d->x2 = static_cast<float>(x2);
            d->y2 = static_cast<float>(y2);
            type->own |= 1;
            sch_mark_modified();
            sch_draw_part(edited(), 2);
        }
        show(item_prompt());
    }
}

void scmd_symbol_pin_edit() {
    CompType* type = edited_type();
    if (!type) return;
    const int code = item_code();
    show(item_prompt());
    for (;;) {
        PinDef* d = next_pin();
        if (!d) return;
        // Erase takes the pin at the same position from every part when locked.
        if (code == 909) scmd_symbol_erase_pin(type, d, lock_state() == 1);
        else if (code == 910 && scmd_symbol_toggle_ring(type, d) == SCH_SYMBOL_TOO_SHORT)
            show("\nToo short pin  ---  no action.");
        else if (code == 911) pin_params(type, d);
        // The part is redrawn after every pick, whatever the outcome.
        sch_draw_part(edited(), 2);
        show(item_prompt());
    }
}

void scmd_symbol_modes() {
    const int code = item_code();
    CompType* type = edited_type();
    // Snap grid needs no edited part, so it is handled before the type check.
    if (code == 942) {
        SchProgram& p = sch_program();
        char line[81];
        std::snprintf(line, sizeof line, "\nCurrent 0.x 0.y = %g %g\nNew = ", p.symbol_snap[0], p.symbol_snap[1]);
        char answer[81];
        if (sch_read_line(line, answer, sizeof answer) == 0) return;
        double sx = 0, sy = 0;
        const TextRealRules number{.form = TEXT_FORM_SCANF, .tail = TEXT_TAIL_ANY};
        size_t used = 0;
        // The second number is read from where the first one ended, as given by used. If either
        // parse fails, the grid stays as it was.
        if (text_parse_real(answer, number, &sx, &used) != TEXT_NUMBER_OK ||
            text_parse_real(answer + used, number, &sy) != TEXT_NUMBER_OK)
            return;
        // 0 or below: points are not snapped.
        p.symbol_snap[0] = std::min(std::max(sx, 0.0), 1.0);
        p.symbol_snap[1] = std::min(std::max(sy, 0.0), 1.0);
        return;
    }
    if (!type) return;
    if (code >= 931 && code <= 933) {
        // 931 keeps the current mode, 932 sets YES and 933 sets NO; then items are picked.
        if (code != 931) scmd_symbol_editor().mirror_affected = code == 932;
        scmd_symbol_mirror_picks();
        return;
    }
    if (code == 928) {
        // On success only the func-part status line is rewritten, instead of rebuilding the whole
        // panel.
        std::string refusal = scmd_symbol_split(type);
        if (!refusal.empty()) {
            show(refusal);
            return;
        }
        char line[64];
        std::snprintf(line, sizeof line, "The symbol applies only to func. part %d", edited()->part->number);
        scmd_symbol_editor().status[3] = line;
        draw_status();
        sch_draw_part(edited(), 2);
        return;
    }
    if (code == 929) {
        const Placement* e = edited();
        // Lock needs at least one pin on the edited func part.
        if (!e->part || e->part->pins.empty()) {
            show("\nA symbol with no pins can't be locked --- no action.");
            return;
        }
        lock_state() = 1;
        // Lock and Unlock set the type's own bit without marking the design modified.
        type->own |= 1;
    } else if (code == 930) {
        lock_state() = 2;
        type->own |= 1;
    }
    // Every code not handled above ends here, and the panel is rebuilt with the current lock
    // state.
    scmd_symbol_status(true);
}
