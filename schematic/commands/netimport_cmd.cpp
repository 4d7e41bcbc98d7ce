// Read netlist: the entries of a TNL file carried out on the design through the component,
// connection, page and macro operations, and the new external pins of macros that SIGNAL
// entries ask for.
#include "schematic/commands/netimport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/mem.h"
#include "base/text.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "schematic/commands/commands.h"
#include "schematic/commands/macroops.h"
#include "schematic/commands/netops.h"
#include "schematic/commands/partops.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/libreader.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/pages.h"
#include "schematic/kernel/partdraw.h"
#include "schematic/kernel/routebuild.h"
#include "schematic/kernel/schprog.h"
#include "schematic/library/libcodec.h"
#include "schematic/library/tnl.h"

namespace {

// The handlers' results: go on, the file ended, or an error that ends the import.
enum Status : int {
    STATUS_ERROR = 0,
    STATUS_GO_ON = 1,
};

struct ImportState {
    int cursor_column = 0;   // the automatic placement cursor, in grid units
    int cursor_row = 0;
    // Identities of the components of one level, so that lookups stay cheap on big netlists.
    const Level* names_level = nullptr;
    std::unordered_map<std::string, Component*> components;
    int generated = 0;       // the last number given to an unnamed signal
    // The level's signals by name and the grid map left for one rebuild, over SIGNAL entries.
    SchConnectRun connections;
};
ImportState g_import;

Level* level() { return sdb_state().current_level; }
Page* page() { return sdb_state().current_page; }
SheetFormat* current_format() { return page() ? page()->format : sch_format_state().current; }

void show(const std::string& text) { sch_show_prompt(text.c_str()); }

// Logs and shows an error of a section: "<title>: Error near line <n>\n<text>".
void error(const char* title, long line, const std::string& text) {
    const std::string message = text_format("%s: Error near line %ld\n", title, line) + text;
    sch_report(message.c_str());
}

// ---- Names -------------------------------------------------------------------------------

Component* find_component(Level* l, const std::string& identity) {
    if (g_import.names_level != l) {
        g_import.components.clear();
        g_import.names_level = l;
        if (l) ring_for_each<Component>(l->components, [](Component* c) { g_import.components.emplace(c->identity, c); });
    }
    auto it = g_import.components.find(identity);
    return it == g_import.components.end() ? nullptr : it->second;
}

void forget_component(Component* c) {
    if (!c) return;
    auto it = g_import.components.find(c->identity);
    if (it != g_import.components.end() && it->second == c) g_import.components.erase(it);
}

void remember_component(Component* c) {
    if (c && g_import.names_level == level()) g_import.components[c->identity] = c;
}

// The name of a signal entry without one: "_GEC<n>_", the first n after the last one given
// that the level has no signal of.
std::string generated_signal_name() {
    for (;;) {
        std::string name = text_format("_GEC%d_", ++g_import.generated);
        if (g_import.connections.level != level()) scmd_index_signals(g_import.connections, level());
        if (!scmd_run_signal(g_import.connections, name)) return name;
    }
}

// ---- Placement cursor --------------------------------------------------------------------

int reference_columns(const SheetFormat* f) { return f ? static_cast<int>(f->reference_width * 1.95) : 0; }

void reset_cursor() {
    g_import.cursor_column = reference_columns(current_format()) + 17;
    g_import.cursor_row = 5;
}

// The cursor's point, then the cursor moves on by two bands, to the next line of parts (two
// row steps up) past the right margin.
void take_cursor(int* row, int* column) {
    *row = g_import.cursor_row;
    *column = g_import.cursor_column;
    const SheetFormat* f = current_format();
    if (!f) return;
    const int p = reference_columns(f);
    g_import.cursor_column += 2 * f->band_width;
    if (g_import.cursor_column > f->columns - p - 10) {
        g_import.cursor_column = p + 17;
        // Held far below the 16-bit range: an overflowing row is refused, not wrapped.
        g_import.cursor_row = std::min(g_import.cursor_row + 2 * f->row_step, 1000000);
    }
}

// ---- MACRO ---------------------------------------------------------------------------------

Status macro_create(const TnlEvent& e) {
    const std::string name = tnl_name(e.fields[0]);
    if (sdb_find_component_type(name)) {
        error("\nMACRO CREATE", e.line, "Ambiguous type number (" + name + ")");
        return STATUS_ERROR;
    }
    // A name the database refuses is skipped with its message.
    if (!scmd_new_type_name_ok(name)) return STATUS_GO_ON;
    CompType* t = scmd_create_macro_type(name, current_format());
    if (t) t->pin_texts[0] = t->pin_texts[1] = "#";
    return STATUS_GO_ON;
}

Status macro_inspect(const TnlEvent& e) {
    const std::string name = tnl_name(e.fields[0]);
    Level* target = sdb_state().root_level;
    if (name != "TOP") {
        CompType* t = sdb_find_component_type(name);
        if (!t) {
            error("\nMACRO INSPECT", e.line, name + " not in library!");
            return STATUS_ERROR;
        }
        if (!t->level) {
            error("\nMACRO INSPECT", e.line, "No internal description for " + name);
            return STATUS_ERROR;
        }
        target = t->level;
    }
    if (target && target != level()) {
        scmd_end_connect_run(g_import.connections);
        sdb_inspect_clear();
        scmd_show_level(target);
        // Indexed afresh when the level's signals are next needed.
        g_import.connections.level = nullptr;
    }
    return STATUS_GO_ON;
}

// ---- COMPONENT -----------------------------------------------------------------------------

bool has_macro_key(const CompType* t) { return t && !t->keys[LIB_MAC].empty() && t->keys[LIB_MAC] != "#"; }

// Reads the internal descriptions of a library macro placed as c and of the library macros
// inside it, level by level. False, with the macro's level taken away again, when a
// description holds its own macro at any depth: placing it would never end.
bool read_library_macros(Component* c) {
    std::vector<Component*> todo{c};
    while (!todo.empty()) {
        Component* k = todo.back();
        todo.pop_back();
        if (k->macro_level || !has_macro_key(k->type)) continue;
        CompType* t = k->type;
        Level* l = t->level;
        if (!l) {
            l = lib_read_macro(t);
            if (!l) continue;
            if (scmd_macro_hierarchy_loops(t) || scmd_macro_would_recurse(level(), t)) {
                sdb_report(text_format("\nTVK041 %s can't be placed inside its own description.", t->name.c_str()).c_str());
                sdb_free_level(l);
                return false;
            }
        }
        k->macro_level = l;
        ++l->users;
        ring_for_each<Component>(l->components, [&](Component* inner) { todo.push_back(inner); });
    }
    return true;
}

// The type of a component entry: the design's, else the first library's that has it.
CompType* entry_type(const std::string& name) {
    if (CompType* t = sdb_find_component_type(name)) return t;
    return lib_read_component(name, "", nullptr);
}

Status component_define(const TnlEvent& e) {
    static const char* const title = "\nCOMPONENT DEFINE";
    std::vector<TnlField> f = e.fields;
    if (f.size() < 7) f.resize(7);
    const std::string type_name = tnl_name(f[0]);
    const std::string identity = tnl_name(f[1]);
    const int32_t part = tnl_number(f[2]);
    int32_t row = tnl_number(f[3]);
    int32_t column = tnl_number(f[4]);
    const int32_t orientation = tnl_number(f[5]);
    const int32_t flags = tnl_number(f[6]);
    std::vector<std::string> values;
    for (size_t k = 7; k < e.fields.size(); ++k) values.push_back(tnl_text(e.fields[k]));
    Page* pg = page();
    if (!pg) return STATUS_GO_ON;

    CompType* type = entry_type(type_name);
    if (!type) {
        error(title, e.line, type_name + " not in library!");
        return STATUS_GO_ON;
    }
    Component* c = find_component(level(), identity);
    bool fresh = false;
    if (c && c->type != type) {
        error(title, e.line, identity + " already exists, but is a different type.");
        return STATUS_GO_ON;
    }
    if (!c) {
        // The import's table of the level's identities has just said the identity is new.
        if (scmd_define_component(level(), type, identity, &c, SCH_DEFINE_KNOWN_NEW) != SCH_DEFINE_NEW)
            return STATUS_GO_ON;
        fresh = true;
        remember_component(c);
    }
    // Whatever goes wrong from here drops the component again when this entry made it.
    auto fail = [&]() {
        if (fresh) {
            forget_component(c);
            scmd_drop_defined_component(c);
        }
        return STATUS_GO_ON;
    };
    Placement* p = part >= 1 && part <= static_cast<int32_t>(c->placements.size()) ? c->placements[static_cast<size_t>(part - 1)] : nullptr;
    if (!p) {
        error(title, e.line, text_format("No func. part %d in %s", part, type_name.c_str()));
        return fail();
    }
    if (p->page) {
        error(title, e.line, text_format("%s, part %d already placed", identity.c_str(), part));
        return fail();
    }
    if (row == 0 || column == 0) take_cursor(&row, &column);
    const SheetFormat* sheet = pg->format;
    if (row < 0 || column < 0 || (sheet && (row > sheet->rows || column > sheet->columns))) {
        error(title, e.line, text_format("%s, part %d off the grid (%ld, %ld)", identity.c_str(), part,
                                         static_cast<long>(row), static_cast<long>(column)));
        return fail();
    }
    if (fresh && lib_type_has_special_data(c->type)) {
        if (lib_read_special_data(p, &values) != LIB_SPECIAL_STORED) return fail();
    }
    if (fresh && !read_library_macros(c)) return fail();
    p->orientation = sdb_normal_orientation(orientation);
    p->flags = static_cast<int16_t>(flags);
    if (!scmd_place_part(p, pg, row, column)) return fail();
    // The entry's display flags stand over the working defaults that placing applies.
    if (p->flags != static_cast<int16_t>(flags)) {
        p->flags = static_cast<int16_t>(flags);
        sch_draw_part(p, 1);
    }
    return STATUS_GO_ON;
}

// ---- SIGNAL --------------------------------------------------------------------------------

// The pin of a macro's own placement that carries the name (the first PIN text), or null.
PinInstance* own_pin(Placement* own, const std::string& name) {
    for (PinInstance* pin : own->pins)
        if (pin && pin->def && !name.empty() && pin->def->texts[0] == name) return pin;
    return nullptr;
}

// The macro's own pin of that name, made when the level has none (null when none can be made).
PinInstance* macro_pin(Placement* own, const std::string& name) {
    if (PinInstance* pin = own_pin(own, name)) return pin;
    int negative = 0, other = 0;
    for (PinInstance* pin : own->pins)
        if (pin && pin->def) ++(pin->def->number < 0 ? negative : other);
    bool created = false;
    PinDef* def = nullptr;
    sch_make_macro_pin(own->grid_x + 0.5, negative < other ? -1 : 1, own, &created, &def);
    if (!created || !def) return nullptr;
    def->texts[0] = name;
    def->texts[5] = name;
    for (PinInstance* pin : own->pins)
        if (pin && pin->def == def) return pin;
    return nullptr;
}

bool in_pin_name_list(const CompType* t, const std::string& name) {
    bool found = false;
    if (t) ring_for_each<PinEntry>(t->pin_names, [&](PinEntry* e) { found = found || e->texts[0] == name; });
    return found;
}

Status signal_define(const TnlEvent& e) {
    static const char* const title = "\nSIGNAL DEFINE";
    Level* l = level();
    std::string name = e.fields.empty() ? std::string() : tnl_name(e.fields[0]);
    if (name.empty()) name = generated_signal_name();
    Placement* own = l && l != sdb_state().root_level && !l->placements.empty() ? l->placements[0] : nullptr;
    Signal* entry_signal = nullptr;   // the signal the entry's first pin was on
    bool fresh = false;               // the entry's signal is new (named at the end)
    RingNode* joined = ring_new();
    RingNode* scratch = ring_new();
    if (!joined || !scratch) {
        sdb_free_ref_list(joined);
        sdb_free_ref_list(scratch);
        return STATUS_GO_ON;
    }
    for (size_t k = 1; k + 1 < e.fields.size(); k += 2) {
        const std::string identity = tnl_name(e.fields[k]);
        const std::string pin_name = tnl_name(e.fields[k + 1]);
        const long line = e.fields[k + 1].line;
        PinInstance* pin = nullptr;
        if (identity == "MACRO_PIN") {
            if (!own) continue;   // the root level has no macro pins
            pin = macro_pin(own, pin_name);
            if (!pin) {
                error(title, line, "Can't make macro pin " + pin_name);
                continue;
            }
        } else {
            Component* c = find_component(l, identity);
            if (!c) {
                error(title, line, identity + " not defined");
                continue;
            }
            pin = pin_name.empty() ? nullptr : sdb_find_component_pin(c, pin_name);
            if (!pin) {
                if (!in_pin_name_list(c->type, pin_name))
                    error(title, line, "Can't connect to " + identity + ", pin " + pin_name);
                continue;
            }
        }
        if (pin->signal) {
            if (!entry_signal && !fresh) {
                entry_signal = pin->signal;
            } else if (pin->signal != entry_signal) {
                error(title, line, "Attempt to connect " + pin->signal->name + " and " +
                                       (entry_signal ? entry_signal->name : name) + ", ");
                continue;
            } else {
                continue;
            }
        } else if (!entry_signal) {
            fresh = true;
        }
        // The pin joins with its namesakes that are on no signal yet.
        sdb_add_pin_with_namesakes(scratch, pin);
        ring_for_each<ReferenceCell>(scratch, [&](ReferenceCell* r) {
            auto* q = static_cast<PinInstance*>(r->target);
            if (q && !q->signal) sdb_add_unique_ref(joined, q);
            ring_unlink(r);
            mem_delete(r);
        });
    }
    sdb_free_ref_list(scratch);
    if (!ring_is_empty(joined)) {
        // A new signal takes the entry's name, or joins the signal that has it.
        const std::string target = entry_signal ? entry_signal->name : name;
        if (g_import.connections.level != l) scmd_index_signals(g_import.connections, l);
        const bool existed = entry_signal || scmd_run_signal(g_import.connections, target);
        Signal* made = nullptr;
        scmd_connect_pins(l, joined, target, &made, &g_import.connections);
        // A new signal next to a highlighted one through a macro pin is highlighted with it.
        if (made && !existed) scmd_highlight_through_macro_pins(made);
    }
    sdb_free_ref_list(joined);
    return STATUS_GO_ON;
}

// ---- SHEET and FORMAT ----------------------------------------------------------------------

Status sheet_new(const TnlEvent& e) {
    const std::string name = tnl_text(e.fields[0]);
    // A name the database refuses is skipped with its message.
    Page* p = scmd_add_page(level(), name, current_format());
    if (!p) return STATUS_GO_ON;
    if (p != page()) {
        scmd_end_connect_run(g_import.connections);
        if (page()) sch_erase_page_segments(page(), 1);
        sch_show_page(p);
    }
    reset_cursor();
    return STATUS_GO_ON;
}

Status format_entry(const TnlEvent& e) {
    const std::string name = tnl_text(e.fields[0]);
    SheetFormat* f = name.empty() ? nullptr : sch_find_format(name);
    if (!f) {
        error("\nFORMAT", e.line, "Undefined format (" + name + ")");
        return STATUS_ERROR;
    }
    if (page() && f != page()->format) {
        scmd_end_connect_run(g_import.connections);
        if (sch_set_page_format(f, SCH_POLYLINES_FROM_TOP)) reset_cursor();
    }
    return STATUS_GO_ON;
}

Status run_entry(const TnlEvent& e) {
    switch (e.section) {
        case TNL_SECTION_MACRO:
            return e.command == TNL_COMMAND_CREATE ? macro_create(e) : macro_inspect(e);
        case TNL_SECTION_COMPONENT:
            return component_define(e);
        case TNL_SECTION_SIGNAL:
            return signal_define(e);
        case TNL_SECTION_SHEET:
            return sheet_new(e);
        case TNL_SECTION_FORMAT:
            return format_entry(e);
        default:
            return STATUS_GO_ON;
    }
}

NetImportResult run_import(TnlReader& reader, const std::string& file_name) {
    TnlEvent e;
    for (;;) {
        switch (tnl_next(reader, e)) {
            case TNL_EVENT_ENTRY:
                if (run_entry(e) == STATUS_ERROR) return NET_IMPORT_ERROR;
                break;
            case TNL_EVENT_END:
            case TNL_EVENT_END_OF_FILE:
                return NET_IMPORT_DONE;
            case TNL_EVENT_NO_DATA:
                show("\nCan't read " + file_name);
                return NET_IMPORT_CANT_READ;
            case TNL_EVENT_SYNTAX:
                show("\n" + e.record + "\nSyntax error.");
                return NET_IMPORT_ERROR;
            case TNL_EVENT_UNKNOWN_COMMAND:
                error(text_format("\n%s", tnl_section_title(e.section)).c_str(), e.line, e.record);
                return NET_IMPORT_ERROR;
        }
    }
}

}  // namespace

void net_import_reset() { g_import = ImportState{}; }

NetImportResult net_import_tnl(const std::string& file_name) {
    net_import_reset();
    reset_cursor();
    lib_special_data_begin_command();
    std::string bytes;
    if (plat_read_file(file_name.c_str(), bytes) != 0) {
        show("\nCan't open " + file_name);
        return NET_IMPORT_CANT_OPEN;
    }
    TnlReader reader;
    switch (tnl_open(reader, bytes)) {
        case TNL_OPEN_UNREADABLE:
            show("\nCan't read " + file_name);
            return NET_IMPORT_CANT_READ;
        case TNL_OPEN_NOT_TNL:
            show("\n" + file_name + " is not a TNL file");
            return NET_IMPORT_NOT_TNL;
        case TNL_OPEN_OK:
            break;
    }
    const NetImportResult r = run_import(reader, file_name);
    scmd_end_connect_run(g_import.connections);
    net_import_reset();
    return r;
}

void net_read_tnl() {
    sch_flush_prompt();
    for (;;) {
        char answer[256];
        if (sch_read_line("\nNetlist file = ", answer, sizeof answer) == 0) break;
        const NetImportResult r = net_import_tnl(ascii_lower_copy(answer));
        if (r == NET_IMPORT_DONE || r == NET_IMPORT_ERROR) break;
    }
    sch_hide_highlight();
}

// ---- New macro pins --------------------------------------------------------------------------

int sch_make_macro_pin(double start, int side, Placement* placement, bool* created, PinDef** def) {
    *created = false;
    *def = nullptr;
    FuncPart* f = placement ? placement->part : nullptr;
    Level* owner = placement && placement->component && placement->component->kind == SDB_KIND_LEVEL
                       ? static_cast<Level*>(placement->component)
                       : nullptr;
    CompType* type = owner ? owner->type : nullptr;
    if (!f || !type) return 0;
    side = side < 0 ? -1 : 1;

    // Rows two clear of the side's pins, below and above the start.
    const int from = static_cast<int>(start);
    int lower = from, upper = from, extreme = 0;
    std::vector<int> rows;
    for (const PinInstance* pin : placement->pins) {
        if (!pin || !pin->def) continue;
        const int n = pin->def->number;
        if (side < 0 ? n >= 0 : n <= 0) continue;
        extreme = side < 0 ? std::min(extreme, n) : std::max(extreme, n);
        rows.push_back(static_cast<int>(pin->def->x1));
    }
    for (bool moved = true; moved;) {
        moved = false;
        for (int r : rows) {
            const int down = r == lower - 1 ? 3 : r == lower ? 2 : r == lower + 1 ? 1 : 0;
            const int up = r == upper + 1 ? 3 : r == upper ? 2 : r == upper - 1 ? 1 : 0;
            lower -= down;
            upper += up;
            moved = moved || down || up;
        }
    }
    const int row = lower >= 1 && from - lower <= upper - from ? lower : upper;
    const int number = extreme + side;
    if (number <= INT16_MIN || number >= INT16_MAX) return row;

    // The pin's identity: the first number no pin of the type is named.
    auto named = [type](const std::string& n) {
        for (const FuncPart* part : type->parts)
            if (part)
                for (const PinDef* d : part->pins)
                    if (d && d->texts[0] == n) return true;
        return false;
    };
    int identity = 1;
    while (named(std::to_string(identity))) ++identity;
    if (!f->symbol) {
        f->symbol = sdb_new_symbol(1.0);
        if (!f->symbol) return row;
        f->symbol->width = -6;   // negative: the height is saved with the symbol
        f->symbol->height = 0.0f;
    }
    PinDef* d = scmd_add_pin_definition(type, f->number, number, std::to_string(identity));
    if (!d) return row;
    for (int k = 1; k < 11; ++k) d->texts[k] = "#";
    Symbol* s = f->symbol;
    const double width = std::abs(s->width);
    if (row > std::fabs(s->height)) {
        const bool same = std::fabs(width - std::fabs(s->height)) < 1e-6;
        const float grown = static_cast<float>(row + 1);
        s->height = s->height < 0 ? -grown : grown;
        if (same) s->width = static_cast<int16_t>(std::min(row + 1, 32767));
        s->width = static_cast<int16_t>(-std::abs(s->width));   // the height is saved with it
    }
    const double at_width = std::abs(s->width);
    d->x1 = d->x2 = static_cast<float>(row - 0.5);
    d->y1 = static_cast<float>(side < 0 ? 0.5 : at_width + 0.5);
    d->y2 = static_cast<float>(side < 0 ? -6.0 : at_width + 7.0);
    *created = true;
    *def = d;
    return row;
}
