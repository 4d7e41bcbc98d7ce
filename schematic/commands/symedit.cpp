// Pin operations of the symbol editor.
#include "schematic/commands/symedit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/mem.h"
#include "base/datetime.h"
#include "base/text.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/group.h"
#include "schematic/library/libcodec.h"
#include "schematic/commands/netops.h"
#include "schematic/commands/partops.h"
#include "schematic/kernel/schprog.h"

namespace {

// Upper bound on the length of a pin number or symbolic name, enforced by scmd_pin_text_ok.
constexpr size_t kMaxPinText = 80;
// A type's name keys its ".lib" entry, whose first record holds "%", the name, a blank and the
// date-time text of the save in one record.
constexpr size_t kMaxTypeName = LIB_RECORD_LENGTH - 2 - (DATE_TIME_TEXT - 1);
// This is the distance the start of a pin line moves when the ring bit is set or cleared.
// scmd_symbol_toggle_ring refuses a ring unless the line is long enough to lose this much.
constexpr double kRingSize = 2.0;
// A pin line shorter than this (squared) is no pin line.
constexpr double kShortestPin2 = 0.25;

// The single editor state handed out by scmd_symbol_editor. scmd_symbol_editor_reset returns it to
// its defaults.
SchSymbolEditor g_editor;

// Sets bit 0 of own, which makes the type carry its own description, and marks the design
// modified. Every edit here ends with these two steps, some of them written out inline.
void changed(CompType* type) {
    type->own |= 1;
    sch_mark_modified();
}

// Every placement of the type: each component's and the macro level's own ones.
template <typename F>
void for_each_placement(CompType* type, F f) {
    // Each reference in the instances ring points at a component, and a reference without a target
    // is skipped. Null placements are skipped too.
    ring_for_each<ReferenceCell>(type->instances, [&](ReferenceCell* r) {
        auto* c = static_cast<Component*>(r->target);
        if (!c) return;
        for (Placement* p : c->placements)
            if (p) f(p);
    });
    // A macro type's level keeps placements of its own, and they get the same treatment as those
    // of components.
    if (type->level)
        for (Placement* p : type->level->placements)
            if (p) f(p);
}

// Searches every func part of the type for a pin whose name (texts[0]) equals name. The pin except
// is left out, so a pin may keep its own name. Null parts and definitions are skipped.
bool name_taken(const CompType* type, const std::string& name, const PinDef* except) {
    for (const FuncPart* f : type->parts) {
        if (!f) continue;
        for (const PinDef* d : f->pins)
            if (d && d != except && d->texts[0] == name) return true;
    }
    return false;
}

// The level a placement's signals belong to.
Level* placement_level(const Placement* p) {
    // A placement owned by a level belongs to that level. Otherwise it belongs to its page's
    // level, and without a page to the design state's current level.
    if (p->component && p->component->kind == SDB_KIND_LEVEL) return static_cast<Level*>(p->component);
    if (p->page) return p->page->level;
    return sdb_state().current_level;
}

// First removes def's pin instance from each placement of part f, then the definition itself,
// keeping the part's counters in step.
void erase_from_part(CompType* type, FuncPart* f, PinDef* def) {
    for_each_placement(type, [&](Placement* p) {
        // Only placements of this func part carry instances of def.
        if (p->part != f) return;
        for (auto it = p->pins.begin(); it != p->pins.end(); ++it) {
            PinInstance* pin = *it;
            if (!pin || pin->def != def) continue;
            if (pin->signal) {
                // Breakouts and route points end at the pin: take them off before the signal.
                if (p->page) scmd_detach_pin_route(pin, p->page);
                // The signal is read into a local before the removal call, and the pin leaves it
                // in the level that owns the placement.
                Signal* s = pin->signal;
                scmd_remove_pin_from_signal(placement_level(p), s, pin);
            }
            // Erasing invalidates the iterator, so the loop stops at once. At most one instance
            // per placement is removed.
            p->pins.erase(it);
            mem_delete(pin);
            break;
        }
    });
    // A definition no longer in the list returns here, with the counters untouched and nothing
    // freed.
    auto at = std::find(f->pins.begin(), f->pins.end(), def);
    if (at == f->pins.end()) return;
    f->pins.erase(at);
    // The counters are kept per sign of the pin number: negative numbers in one, zero and positive
    // in the other.
    if (def->number < 0) --f->negative;
    else --f->positive;
    sdb_free_pin_def(def);
}

}  // namespace

// Tries 1, 2, 3, ... in turn and returns the first that no pin uses as a name. With 1, 2 and 4
// taken, it returns "3".
std::string sch_new_pin_identity(const CompType* type) {
    for (int n = 1;; ++n) {
        std::string name = std::to_string(n);
        if (!name_taken(type, name, nullptr)) return name;
    }
}

bool scmd_pin_text_ok(const std::string& text) {
    // Blank, tab, comma and semicolon are refused anywhere in the text. "A1" passes, while "A 1"
    // and an 81-character text do not.
    return !text.empty() && text.size() <= kMaxPinText && text.find_first_of(" \t,;") == std::string::npos;
}

int scmd_pin_part(const CompType* type, const PinDef* def) {
    // Linear search over the parts and their pin lists. The index is returned 1-based so that 0
    // can mean not found.
    for (size_t i = 0; i < type->parts.size(); ++i) {
        const FuncPart* f = type->parts[i];
        if (f && std::find(f->pins.begin(), f->pins.end(), def) != f->pins.end()) return static_cast<int>(i) + 1;
    }
    return 0;
}

SchSymbolResult scmd_symbol_make_pin(CompType* type, int part, bool locked, double x1, double y1, double x2,
                                     double y2, PinDef** made) {
    // Cleared first so that a caller sees null on every refusal.
    if (made) *made = nullptr;
    // part is 1-based: with three parts, 1 to 3 are accepted.
    if (!type || part < 1 || part > static_cast<int>(type->parts.size())) return SCH_SYMBOL_REFUSED;
    double dx = x2 - x1, dy = y2 - y1;
    // A line is too short only when both offsets are at most 0.5 and its squared length is below
    // 0.25. From (0,0) to (0.3,0.3) gives 0.18 and is refused; to (0.4,0.4) gives 0.32 and is
    // kept.
    if (std::fabs(dx) <= 0.5 && std::fabs(dy) <= 0.5 && dx * dx + dy * dy < 0.25) return SCH_SYMBOL_TOO_SHORT;
    for (int k = 1; k <= static_cast<int>(type->parts.size()); ++k) {
        // Without locked only k == part passes. With locked, every non-null part gets its own copy
        // of the line.
        if (k != part && !locked) continue;
        if (!type->parts[k - 1]) continue;
        // The identity is looked up anew for each part, after the previous part's pin was added.
        // Locked pins in several parts therefore get distinct names.
        std::string id = sch_new_pin_identity(type);
        // The library keeps pin lines by pin number: the new input takes the number one below
        // the part's lowest, whatever its identity.
        int number = -1;
        for (const PinDef* other : type->parts[k - 1]->pins)
            if (other && other->number <= number) number = other->number - 1;
        PinDef* d = scmd_add_pin_definition(type, k, number, id);
        // A failed addition returns at once. Pins already added to earlier parts stay, and the
        // modified mark is not set.
        if (!d) return SCH_SYMBOL_REFUSED;
        // Coordinates are stored as float, so the doubles are narrowed here.
        d->x1 = static_cast<float>(x1);
        d->y1 = static_cast<float>(y1);
        d->x2 = static_cast<float>(x2);
        d->y2 = static_cast<float>(y2);
        // Only the definition in the requested part is reported, even when locked made several.
        if (k == part && made) *made = d;
    }
    type->own |= 1;
    sch_mark_modified();
    return SCH_SYMBOL_DONE;
}

SchSymbolResult scmd_symbol_erase_pin(CompType* type, PinDef* def, bool locked) {
    // A null type or definition, or one that no part holds, gives part 0 and a refusal.
    int part = type && def ? scmd_pin_part(type, def) : 0;
    if (part == 0) return SCH_SYMBOL_REFUSED;
    FuncPart* home = type->parts[part - 1];
    // The pin's position in its part's list is what ties it to the other parts when locked.
    size_t index = static_cast<size_t>(std::find(home->pins.begin(), home->pins.end(), def) - home->pins.begin());
    // Targets are collected before any erasing, because erase_from_part shifts each part's pin
    // list and would move the index.
    std::vector<std::pair<FuncPart*, PinDef*>> gone{{home, def}};
    if (locked)
        for (FuncPart* f : type->parts)
            if (f && f != home && index < f->pins.size()) gone.emplace_back(f, f->pins[index]);
    for (auto& [f, d] : gone) erase_from_part(type, f, d);
    type->own |= 1;
    sch_mark_modified();
    return SCH_SYMBOL_DONE;
}

SchSymbolResult scmd_symbol_pin_params(CompType* type, PinDef* def, const std::string& number,
                                       const std::string& symbolic, bool hidden) {
    // The definition must belong to one of the type's parts.
    if (!type || !def || !scmd_pin_part(type, def)) return SCH_SYMBOL_REFUSED;
    // All checks come before any write, so a refused number leaves the symbolic name untouched as
    // well.
    if (!number.empty() && !scmd_pin_text_ok(number)) return SCH_SYMBOL_BAD_TEXT;
    if (!symbolic.empty() && !scmd_pin_text_ok(symbolic)) return SCH_SYMBOL_BAD_TEXT;
    // The pin itself is excluded, so giving a pin its current number is accepted.
    if (!number.empty() && name_taken(type, number, def)) return SCH_SYMBOL_EXISTS;
    if (!number.empty()) def->texts[0] = number;
    if (!symbolic.empty()) def->texts[5] = symbolic;
    // Visibility is always rewritten, even when both texts are empty. pin_params relies on this to
    // set it on its own.
    def->texts[1] = hidden ? "HIDDEN" : "";
    type->own |= 1;
    sch_mark_modified();
    return SCH_SYMBOL_DONE;
}

void scmd_symbol_pin_ring(CompType* type, PinDef* def) {
    if (!type || !def) return;
    double dx = def->x2 - def->x1, dy = def->y2 - def->y1;
    double length = std::hypot(dx, dy);
    // A zero-length line has no direction, so this fallback still lets the start move by 2.0.
    if (length <= 0) {
        // A line without length leaves to the left, as pin directions count it.
        dx = 0, dy = -1, length = 1;
    }
    // Bit 0 of kind is the ring bit. It is flipped before the step is chosen, so the step follows
    // the new state.
    def->kind ^= 1;
    // With the ring the line starts 2.0 nearer its end; without, it grows back.
    double step = (def->kind & 1) ? kRingSize : -kRingSize;
    // From (0,0) to (5,0), adding the ring moves the start to (2,0). Removing it then moves the
    // start back to (0,0), since the direction is unchanged.
    def->x1 = static_cast<float>(def->x1 + dx / length * step);
    def->y1 = static_cast<float>(def->y1 + dy / length * step);
    changed(type);
}

SchSymbolResult scmd_symbol_toggle_ring(CompType* type, PinDef* def) {
    if (!type || !def) return SCH_SYMBOL_REFUSED;
    // Only adding a ring shortens the line, so removing one is never refused.
    if (!(def->kind & 1)) {
        // The start moves 2.0 toward the end: a shorter line would pass its end and turn.
        double length = std::hypot(def->x2 - def->x1, def->y2 - def->y1) - kRingSize;
        // A line of length 2.3 leaves 0.3, whose square 0.09 is below 0.25, so it is refused. A
        // line of length 3 leaves 1 and is accepted.
        if (length * length < kShortestPin2 || length < 0) return SCH_SYMBOL_TOO_SHORT;
    }
    scmd_symbol_pin_ring(type, def);
    return SCH_SYMBOL_DONE;
}

SchTypeRenameResult scmd_symbol_rename_type(CompType* type, const std::string& typed) {
    if (!type) return SCH_TYPE_REFUSED;
    std::string name = typed;
    // Upper-casing comes before the comparison, so typing "r10" for a type named R10 gives
    // SCH_TYPE_UNCHANGED.
    for (char& c : name) c = text_upper_char(c);
    if (name.empty() || name == type->name) return SCH_TYPE_UNCHANGED;
    // kMaxTypeName leaves room for "%", a blank and the save time in the first library record.
    // lib_field_ok decides which characters may appear.
    if (name.size() > kMaxTypeName || !lib_field_ok(name)) return SCH_TYPE_REFUSED;
    CompType* other = sdb_find_component_type(name);
    // Finding the type itself is no conflict.
    if (other && other != type) return SCH_TYPE_AMBIGUOUS;
    type->name = name;
    // The library key follows the name, so the type is saved under its new entry.
    type->keys[LIB_LIB] = name;
    // A macro type also appears in the macro pick list, which is rebuilt.
    if (type->level) sch_refresh_macro_pick_list();
    changed(type);
    return SCH_TYPE_RENAMED;
}

std::string scmd_symbol_split(CompType* type) {
    // A null type gets the same single-part message.
    if (!type || type->parts.size() < 2) return "\nThere is only 1 func. part in this component --- no action.";
    Symbol* common = type->parts[0] ? type->parts[0]->symbol : nullptr;
    bool shared = true;
    // Parts count as sharing only when every part is non-null and points at the same symbol as
    // part 0, including a null symbol.
    for (const FuncPart* f : type->parts) shared = shared && f && f->symbol == common;
    if (!shared) return "\nThe func. parts already have separate symbols --- no action.";
    // Part 0 keeps the original symbol, and parts 1 onward each get a fresh copy.
    for (size_t i = 1; i < type->parts.size(); ++i) {
        Symbol* copy = sdb_new_symbol(common ? common->size : 1.0);
        // If a symbol cannot be made, the remaining parts keep the shared symbol.
        if (!copy) break;
        if (common) {
            // The size fields are copied one by one. Polylines and texts are copied into the new
            // symbol's rings along with their carried value.
            copy->unused = common->unused;
            copy->width = common->width;
            copy->carried = common->carried;
            copy->height = common->height;
            ring_for_each<Polyline>(common->polylines, [&](Polyline* p) {
                if (Polyline* q = sdb_copy_polyline(p, copy->polylines)) q->carried = p->carried;
            });
            ring_for_each<Text>(common->texts, [&](Text* t) {
                if (Text* q = sdb_copy_text(t, copy->texts)) q->carried = t->carried;
            });
        }
        type->parts[i]->symbol = copy;
    }
    // A part without a symbol gets one of its own too, so each part keeps what is drawn on it.
    if (!common && type->parts[0]) type->parts[0]->symbol = sdb_new_symbol(1.0);
    changed(type);
    return std::string();
}

SchBorderField scmd_symbol_border(CompType* type, FuncPart* part, double x0, double y0, double x1, double y1) {
    if (!type || !part) return SCH_BORDER_NONE;
    // A part without a symbol first gets a new one of size 1.0.
    if (!part->symbol) part->symbol = sdb_new_symbol(1.0);
    Symbol* s = part->symbol;
    if (!s) return SCH_BORDER_NONE;
    // up is the distance in x and across is the distance in y, matching the symbol's axes.
    const double up = std::fabs(x1 - x0), across = std::fabs(y1 - y0);
    // When both distances are below half a unit, nothing is set and the type is not marked.
    if (std::max(up, across) < 0.5) return SCH_BORDER_NONE;
    SchBorderField field;
    // A tie goes to the width, so points (0,0) and (3,3) set width 3.
    if (across >= up) {
        // The width is rounded to whole units and held in 1 to 32767 so it fits int16_t; an across
        // distance of 0.5 rounds to 1.
        int w = std::clamp(static_cast<int>(std::lround(across)), 1, 32767);
        // The sign of width is kept, since a negative width marks a stored height.
        s->width = static_cast<int16_t>(s->width < 0 ? -w : w);
        field = SCH_BORDER_WIDTH;
    } else {
        // above starts false for a part without pins, so such a part always gets a height.
        bool above = !part->pins.empty();
        for (const PinDef* d : part->pins)
            above = above && std::min(x0, x1) >= std::max(d->x1, d->x2);
        if (above) {
            // The head height is taken in whole units, at least 1, held in int16_t range.
            s->carried = static_cast<int16_t>(std::clamp(static_cast<int>(std::lround(up)), 1, 32767));
            field = SCH_BORDER_HEAD;
        } else {
            // The height is kept beside a negative width, to the library's two decimals.
            s->height = static_cast<float>(std::max(1.0, std::round(up * 100.0) / 100.0));
            if (s->width > 0) s->width = static_cast<int16_t>(-s->width);
            else if (s->width == 0) s->width = -1;
            field = SCH_BORDER_HEIGHT;
        }
    }
    changed(type);
    return field;
}

void scmd_symbol_border_show(CompType* type, Symbol* s, bool on) {
    if (!type || !s) return;
    // The sign of size is the border flag, and negative shows the border. A size of 0 cannot carry
    // a sign, so turning the border on makes it -0.1. Turning it off stores |size|, so -1.5
    // becomes 1.5.
    double v = std::fabs(s->size);
    if (on && v == 0) v = 0.1;
    s->size = static_cast<float>(on ? -v : v);
    changed(type);
}

void scmd_symbol_mirror_item(CompType* type, Text* text, Polyline* polyline, bool affected) {
    if (!type) return;
    // A text wins when both are given. With neither, nothing changes and the type is not marked.
    uint8_t* flags = text ? &text->flags : polyline ? &polyline->line_type : nullptr;
    if (!flags) return;
    *flags = static_cast<uint8_t>(affected ? (*flags | SCH_SYMBOL_MIRRORED) : (*flags & ~SCH_SYMBOL_MIRRORED));
    changed(type);
}

SchSymbolEditor& scmd_symbol_editor() { return g_editor; }

// Assigning a default-constructed state also clears the status lines. It does not redraw the
// panel.
void scmd_symbol_editor_reset() { g_editor = SchSymbolEditor{}; }
