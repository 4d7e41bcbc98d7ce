// The SYMBOL editor's handlers: selecting the part whose symbol is edited, the pin commands,
// Lock, Unlock and the snap grid. Points are picked on the page where the part stands and
// taken back into the symbol's own units.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/text.h"
#include "schematic/commands/cmdloop.h"
#include "schematic/commands/commands.h"
#include "schematic/commands/symdraw.h"
#include "schematic/commands/symedit.h"
#include "schematic/kernel/pick.h"
#include "schematic/kernel/sdb.h"

namespace {

using namespace scmd;

int lock_state = 2;   // 1 locked, 2 unlocked

void show(const std::string& text) { sch_show_prompt(text.c_str()); }

Placement* edited() { return sch_program().symbol_edited ? sch_program().edited_part : nullptr; }
CompType* edited_type() {
    Component* c = sdb_owner_component(edited());
    return c ? c->type : nullptr;
}

// The symbol point of a page point of the edited part: the placement's mapping, inverted.
void symbol_point(double row, double column, double* x, double* y) {
    const Placement* p = edited();
    double r0, c0, r1, c1, r2, c2;
    sch_placement_point(p, 0, 0, &r0, &c0);
    sch_placement_point(p, 1, 0, &r1, &c1);
    sch_placement_point(p, 0, 1, &r2, &c2);
    double a = r1 - r0, b = r2 - r0, c = c1 - c0, d = c2 - c0;
    double det = a * d - b * c;
    if (std::fabs(det) < 1e-12) {
        *x = row;
        *y = column;
        return;
    }
    double dr = row - r0, dc = column - c0;
    *x = (d * dr - b * dc) / det;
    *y = (a * dc - c * dr) / det;
}

bool next_symbol_point(double* x, double* y) {
    double row, column;
    if (!next_page_point(&row, &column)) return false;
    symbol_point(row, column, x, y);
    return true;
}

// The pin of the edited part's func part whose line passes within half a unit of the point.
PinDef* pin_at(double x, double y) {
    const Placement* p = edited();
    if (!p || !p->part) return nullptr;
    PinDef* best = nullptr;
    double best_d = 0.25;
    for (PinDef* d : p->part->pins) {
        double dx = d->x2 - d->x1, dy = d->y2 - d->y1;
        double len2 = dx * dx + dy * dy;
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
    for (;;) {
        double x, y;
        if (!next_symbol_point(&x, &y)) return nullptr;
        if (PinDef* d = pin_at(x, y)) return d;
        show("\nYou missed!");
    }
}

std::string ask(const std::string& prompt) {
    char answer[81];
    if (sch_read_line(prompt.c_str(), answer, sizeof answer) == 0) return std::string();
    text_upper(answer);
    return answer;
}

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
    std::string visible = ask("\nShould the pin number be visible /Yes/ :");
    scmd_symbol_pin_params(type, d, "", "", !visible.empty() && visible[0] == 'N');
}

}  // namespace

bool scmd_next_symbol_point(double* x, double* y) { return edited() && next_symbol_point(x, y); }

void scmd_symbol_point(double row, double column, double* x, double* y) {
    if (edited()) symbol_point(row, column, x, y);
    else *x = row, *y = column;
}

void scmd_symbol_select() {
    sch_program().symbol_edited = false;
    sch_program().edited_part = nullptr;
    // The main menu's SYMBOL editor opens its menu itself; SELECT there is already in it.
    if (item_code() == 9) menu_open_submenu();
    show(item_prompt());
    double row, column, wx, wy;
    while (next_page_point(&row, &column, &wx, &wy)) {
        Placement* p = sch_pick_component(wx, wy);
        if (!p || !sdb_owner_component(p)) continue;
        sch_program().edited_part = p;
        sch_program().symbol_edited = true;
        CompType* t = edited_type();
        show(std::string("The pin configuration is ") + (lock_state == 1 ? "LOCKED" : "UNLOCKED"));
        show("Editing: " + t->name);
        return;
    }
}

void scmd_symbol_unselect() {
    sch_program().symbol_edited = false;
    sch_program().edited_part = nullptr;
}

void scmd_symbol_pin_line() {
    CompType* type = edited_type();
    if (!type) return;
    const int code = item_code();
    show(item_prompt());
    if (code == 908) {
        for (;;) {
            double x1, y1, x2, y2;
            if (!next_symbol_point(&x1, &y1)) return;
            show("\nDigitize the end point for the pin!");
            if (!next_symbol_point(&x2, &y2)) return;
            SchSymbolResult r = scmd_symbol_make_pin(type, edited()->part->number, lock_state == 1, x1, y1, x2, y2);
            if (r == SCH_SYMBOL_TOO_SHORT) show("\nToo short pin  ---  no action.");
            show(item_prompt());
        }
    }
    for (;;) {
        PinDef* d = next_pin();
        if (!d) return;
        const bool move = code == 904;
        show(move ? "\nDigitize the new end point for the pin!" : "\nDigitize the new start point for the pin!");
        double x, y;
        if (!next_symbol_point(&x, &y)) return;
        double x1 = move ? d->x1 : x, y1 = move ? d->y1 : y, x2 = move ? x : d->x2, y2 = move ? y : d->y2;
        double dx = x2 - x1, dy = y2 - y1;
        if (std::fabs(dx) <= 0.5 && std::fabs(dy) <= 0.5 && dx * dx + dy * dy < 0.25) {
            show("\nToo short pin  ---  no action.");
        } else {
            d->x1 = static_cast<float>(x1);
            d->y1 = static_cast<float>(y1);
            d->x2 = static_cast<float>(x2);
            d->y2 = static_cast<float>(y2);
            type->own |= 1;
            sch_mark_modified();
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
        if (code == 909) scmd_symbol_erase_pin(type, d, lock_state == 1);
        else if (code == 910) scmd_symbol_pin_ring(type, d);
        else pin_params(type, d);
        show(item_prompt());
    }
}

void scmd_symbol_modes() {
    const int code = item_code();
    CompType* type = edited_type();
    if (code == 942) {
        SchProgram& p = sch_program();
        char line[81];
        std::snprintf(line, sizeof line, "\nCurrent 0.x 0.y = %g %g\nNew = ", p.symbol_snap[0], p.symbol_snap[1]);
        char answer[81];
        if (sch_read_line(line, answer, sizeof answer) == 0) return;
        double sx, sy;
        if (std::sscanf(answer, "%lf %lf", &sx, &sy) != 2 || !std::isfinite(sx) || !std::isfinite(sy)) return;
        // 0 or below: points are not snapped.
        p.symbol_snap[0] = std::min(std::max(sx, 0.0), 1.0);
        p.symbol_snap[1] = std::min(std::max(sy, 0.0), 1.0);
        return;
    }
    if (!type) return;
    if (code == 929) {
        const Placement* e = edited();
        if (!e->part || e->part->pins.empty()) {
            show("\nA symbol with no pins can't be locked --- no action.");
            return;
        }
        lock_state = 1;
    } else if (code == 930) {
        lock_state = 2;
    }
    show(std::string("The pin configuration is ") + (lock_state == 1 ? "LOCKED" : "UNLOCKED"));
}
