// The macro reader: a macro type's ".mac" entry (components, signals, parameter values) and
// its ".sch" entry (pages with placements, connections, routes, texts and lines) as a level
// of the drawing database.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/text.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/libreader.h"
#include "schematic/kernel/libsource.h"
#include "schematic/kernel/sdblib.h"
#include "schematic/library/libcodec.h"

namespace {

template <class... Args>
void report(const char* pattern, Args... args) {
    sdb_report(text_format(pattern, args...).c_str());
}

// Clamps before narrowing so out-of-range values saturate instead of wrapping: 40000 becomes 32767
// and -40000 becomes -32768.
int16_t to16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

// Gives an empty name for a type without a library, so the messages can always print it.
const char* library_name(const CompType* t) { return t->library ? t->library->name.c_str() : ""; }

bool is_root(const std::string& name) { return name == LIB_ROOT_TYPE; }

// A type of the design already in memory of that name (and source library, when given).
CompType* type_in_memory(const std::string& name, const std::string* source) {
    // The first match in ring order wins. A null source accepts a type from any library.
    CompType* found = nullptr;
    ring_for_each<CompType>(sdb_state().types, [&](CompType* t) {
        if (!found && t->name == name && (!source || t->library_name == *source)) found = t;
    });
    return found;
}

// The type of a component of a macro: in memory by name and library, from that library by
// name, in memory by name, from any library, and at last from a locked design library.
CompType* find_component_type(const LibMacComponent& k) {
    // The root type is never resolved as a component type; the null result makes the caller report
    // TVK032 and leave that component's slot empty.
    if (is_root(k.type_name)) return nullptr;
    if (CompType* t = type_in_memory(k.type_name, &k.library)) return t;
    if (CompType* t = lib_read_component(k.type_name, k.library, nullptr)) return t;
    if (CompType* t = type_in_memory(k.type_name, nullptr)) return t;
    if (CompType* t = lib_read_component(k.type_name, "", nullptr)) return t;
    Library* design = sdb_state().design_library;
    // A locked design library is unlocked only for this one read and locked again afterwards,
    // whether or not the read found the type.
    if (design && lib_is_locked(design)) {
        lib_set_locked(design, false);
        CompType* t = lib_read_component(k.type_name, "", design);
        lib_set_locked(design, true);
        return t;
    }
    return nullptr;
}

// The owner (the level itself for 0) of a component number read from the file, or null.
PartOwner* slot(int32_t number) {
    // Slot 0 is the level itself, or null when the level has no own pins. Slot i is the component
    // made for the i-th component entry, or null when its type was not found.
    const std::vector<PartOwner*>& s = lib_reader_state().slots;
    if (number < 0 || number >= static_cast<int32_t>(s.size())) return nullptr;
    return s[static_cast<size_t>(number)];
}

const std::vector<Placement*>* placements_of(PartOwner* owner) {
    if (!owner) return nullptr;
    // Only the component kind bit is tested; every other owner is taken as a Level.
    if (owner->kind & SDB_KIND_COMPONENT) return &static_cast<Component*>(owner)->placements;
    return &static_cast<Level*>(owner)->placements;
}

// The pin of a part by its pin number, or null.
PinInstance* pin_by_number(Placement* p, int32_t number) {
    if (!p) return nullptr;
    // Null pins and pins without a definition are skipped. The first pin whose definition number
    // matches is returned.
    for (PinInstance* pin : p->pins)
        if (pin && pin->def && pin->def->number == number) return pin;
    return nullptr;
}

// The pin a reference names (component, part, pin), or null without a message.
PinInstance* referenced_pin(const LibPinRef& r) {
    const std::vector<Placement*>* parts = placements_of(slot(r.component));
    // Part numbers are 1-based: part 1 is element 0, and 0 or a number past the end gives null.
    if (!parts || r.part < 1 || r.part > static_cast<int32_t>(parts->size())) return nullptr;
    return pin_by_number((*parts)[static_cast<size_t>(r.part - 1)], r.pin);
}

// Makes the placements of a level's own pins: one per func part of its type. False when
// memory ran out (what was made is the level's).
bool make_own_pins(Level* level, CompType* type) {
    // The placements take the same indexes as the type's func parts. A null func part still gets a
    // placement, one with zero pins.
    for (size_t i = 0; i < type->parts.size(); ++i) {
        FuncPart* f = type->parts[i];
        int n = f ? static_cast<int>(f->pins.size()) : 0;
        Placement* p = sdb_new_placement(level, f, n);
        // On failure the caller frees the whole level, including the placements and pins already
        // made.
        if (!p) return false;
        level->placements[i] = p;
        for (int k = 0; k < n; ++k) {
            p->pins[static_cast<size_t>(k)] = sdb_new_pin_instance(p, f->pins[static_cast<size_t>(k)]);
            if (!p->pins[static_cast<size_t>(k)]) return false;
        }
    }
    return true;
}

void read_signal(Level* level, const LibMacEntry& m, const LibMacSignal& g) {
    Signal* s = sdb_new_signal(g.name);
    if (!s) return;
    // Only the low byte of the stored flags is kept.
    s->flags = static_cast<uint8_t>(g.flags & 0xFF);
    s->bit = to16(g.bit);
    // Entries before version 8 carry no power mark, so flag 4 is set here for names that
    // sch_is_power_net recognises.
    if (m.version < 8 && sch_is_power_net(g.name) != ' ') s->flags |= 4;
    int32_t c = static_cast<int32_t>(m.components.size());
    // A level without own placements is the root. Its component 0 has no pins, so references to 0
    // are rejected there.
    bool root = level->placements.empty();
    for (const LibPinRef& p : g.pins) {
        // The valid range is 0 to the component count. With 3 components, 4 and -1 are rejected,
        // and so is 0 on the root level.
        if (p.component < 0 || p.component > c || (p.component == 0 && root)) {
            report("TVK037  Bad component index, %d. (0-%d), con=%s\n", p.component, c, g.name.c_str());
            continue;
        }
        PartOwner* owner = slot(p.component);
        // The name for messages is the component's identity when the number is above 0, otherwise
        // the level's type name.
        const std::string& label =
            p.component > 0 ? m.components[static_cast<size_t>(p.component - 1)].identity : std::string(level->type ? level->type->name : "");
        // The owner is null only when the component's type could not be resolved; that connection
        // is dropped.
        if (!owner) {
            report("\nTVK033 Signal: %s. Connection to %s, part = %d removed", g.name.c_str(), label.c_str(), p.part);
            continue;
        }
        const std::vector<Placement*>* parts = placements_of(owner);
        if (p.part < 1 || p.part > static_cast<int32_t>(parts->size()) || !(*parts)[static_cast<size_t>(p.part - 1)]) {
            report("TVK038  Illegal func. part reference, %d. %s = %s\n", p.part,
                   p.component > 0 ? "Component" : "Macro", label.c_str());
            continue;
        }
        PinInstance* pin = pin_by_number((*parts)[static_cast<size_t>(p.part - 1)], p.pin);
        if (!pin) {
            report("\nTVK027 Pin mismatch. %s = %s Part = %d Index = %d Con. = %s", p.component > 0 ? "Component" : "Macro",
                   label.c_str(), p.part, p.pin, g.name.c_str());
            continue;
        }
        // A pin is on one net (a bus lists the pins of its members besides).
        if ((s->flags & 3) != 1 && pin->signal && pin->signal != s) {
            report("\nTVK033 Signal: %s. Connection to %s, part = %d removed", g.name.c_str(), label.c_str(), p.part);
            continue;
        }
        sdb_connect_pin(s, pin);
    }
    // A signal left with no pins after the checks is freed rather than listed on the level.
    if (ring_is_empty(s->pins)) {
        sdb_free_signal(s);
        return;
    }
    sdb_list_signal(level, s);
}

// With the libraries locked, pins of one name on a part are one net: an unconnected pin joins
// the signal of a connected pin of the same name on its part.
void join_namesakes(Level* level) {
    // Only pins without a signal are joined. Each joins the first pin on the same part with an
    // equal first text whose signal is not marked (flags & 3) == 1.
    ring_for_each<Component>(level->components, [](Component* c) {
        for (Placement* p : c->placements) {
            if (!p) continue;
            for (PinInstance* pin : p->pins) {
                if (!pin || pin->signal || !pin->def) continue;
                for (PinInstance* other : p->pins) {
                    if (other && other->signal && other->def && other->def->texts[0] == pin->def->texts[0] &&
                        (other->signal->flags & 3) != 1) {
                        sdb_connect_pin(other->signal, pin);
                        break;
                    }
                }
            }
        }
    });
}

// Values belong to components only, so the range here starts at 1: number 0 (the level's own pins)
// is rejected.
void read_values(const LibMacEntry& m) {
    int32_t c = static_cast<int32_t>(m.components.size());
    for (const LibComponentValues& v : m.values) {
        if (v.component < 1 || v.component > c) {
            report("TVK037  Bad component index, %d. (0-%d), con=%s\n", v.component, c, "parameters");
            continue;
        }
        auto* component = static_cast<Component*>(slot(v.component));
        // Components whose type was not found have null slots; they were already reported as
        // TVK032, so they are skipped silently.
        if (!component) continue;
        for (const LibPartValues& pv : v.parts) {
            if (pv.part < 1 || pv.part > static_cast<int32_t>(component->placements.size())) {
                report("TVK038  Illegal func. part reference, %d. %s = %s\n", pv.part, "Component",
                       component->identity.c_str());
                continue;
            }
            Placement* p = component->placements[static_cast<size_t>(pv.part - 1)];
            if (!p || !sdb_set_placement_values(p, pv.values, pv.text)) continue;
            // "#" stands for no parameter text and is stored as empty.
            if (p->parameter_text == "#") p->parameter_text.clear();
            // When several parts carry an id, the last non-empty one becomes the component's id.
            if (!pv.id.empty()) component->id = pv.id;
        }
        CompType* t = component->type;
        // A symbol kind other than "#" or "SYMBOL" needs special data in the type's library; when
        // none is found, only a warning is given and the values are kept.
        if (t && t->symbol_kind != "#" && t->symbol_kind != "SYMBOL" && !lib_find_special_data(t->symbol_kind, t->library))
            report("\nTVK026 WARNING, can't find %s", t->symbol_kind.c_str());
    }
}

// The format of a page: by name, or by the two numbers of older entries.
SheetFormat* page_format(const LibPageRecord& r, int version) {
    // The current format is the fallback whenever no usable format is found.
    SheetFormat* current = sch_format_state().current;
    SheetFormat* f = nullptr;
    std::string name = r.format;
    // Before version 7 a page names its format by two numbers, matched in ring order. The name is
    // built only for the message, e.g. numbers 3 and 1 give "3 1".
    if (version < 7) {
        ring_for_each<SheetFormat>(sdb_state().formats, [&](SheetFormat* x) {
            if (!f && x->numbers[0] == r.format_numbers[0] && x->numbers[1] == r.format_numbers[1]) f = x;
        });
        name = std::to_string(r.format_numbers[0]) + " " + std::to_string(r.format_numbers[1]);
    } else {
        f = sch_find_format(name);
    }
    if (!f) {
        report("\nTVK029 No format specification for %s", name.c_str());
        return current;
    }
    std::string error;
    // A format that is found but whose specification fails to read is also replaced by the current
    // format.
    if (!sch_read_format(f, &error)) {
        report("\nBad format specification %s: %s", f->name.c_str(), error.c_str());
        return current;
    }
    return f;
}

void read_references(Page* page, const Connection* c, const std::vector<LibReferenceRecord>& list, RingNode* ring,
                     bool* warned) {
    for (const LibReferenceRecord& r : list) {
        ReferenceText* t = sdb_new_reference_text(page);
        if (!t) return;
        int width = (t->info >> 8) & 0xFF;
        // The warning is shared between the names and the page references of one connection, so it
        // appears at most once per connection.
        if (((r.align >> 8) & 0xFF) != width && !*warned) {
            report("\nTVK034 WARNING! Possible page reference truncation in %s.", c->signal->name.c_str());
            *warned = true;
        }
        t->text = width > 0 ? r.text.substr(0, static_cast<size_t>(width)) : r.text;
        t->info = to16(r.align);
        ring_insert_before(t, ring);
    }
}

void read_connection(Level* level, Page* page, const LibConnectionRecord& r) {
    Signal* s = sdb_find_signal(level, r.signal);
    if (!s) return;
    // A signal's first connection on a page is made with referenced set; later ones on the same
    // page are not.
    bool referenced = sdb_signal_connection_on_page(s, page, 0) == nullptr;
    Connection* c = sdb_new_connection(page, s, referenced, static_cast<uint8_t>(r.flags & 0xFF));
    if (!c) return;
    c->x = r.x;
    c->y = r.y;
    // Coordinates come in x,y pairs; an odd trailing value is ignored.
    for (size_t i = 0; i + 1 < r.name_xy.size(); i += 2)
        ring_insert_before(sdb_new_point(r.name_xy[i], r.name_xy[i + 1]), c->points);
    bool warned = false;
    read_references(page, c, r.names, c->names, &warned);
    read_references(page, c, r.page_refs, c->page_refs, &warned);
    for (const LibRouteLegRecord& l : r.legs) {
        // A failed allocation ends this connection's reading; the legs and points already linked
        // stay.
        RouteLeg* leg = sdb_new_route_leg(nullptr, l.state, l.byte & 0xFF);
        if (!leg) return;
        ring_insert_before(leg, c->legs);
        for (size_t i = 0; i + 1 < l.xy.size(); i += 2) {
            // Only a leg's first point can be tied to a pin, and only when the record says it has
            // one. An unresolved reference gives a point without a pin.
            RoutePoint* p = sdb_new_route_point(i == 0 && l.has_pin ? referenced_pin(l.pin) : nullptr);
            if (!p) return;
            p->x = l.xy[i];
            p->y = l.xy[i + 1];
            ring_insert_before(p, leg->points);
        }
    }
}

void read_placement(Page* page, const LibPlacementRecord& r, int version) {
    PartOwner* owner = nullptr;
    // Before version 8 placements name their component by identity; later versions use the slot
    // number, so the level's own pins are reachable only there.
    if (version < 8) {
        owner = sdb_find_component(page->level, r.identity);
    } else {
        owner = slot(r.component);
    }
    const std::vector<Placement*>* parts = placements_of(owner);
    if (!parts || r.part < 1 || r.part > static_cast<int32_t>(parts->size())) return;
    Placement* p = (*parts)[static_cast<size_t>(r.part - 1)];
    if (!p) return;
    // The orientation is reduced modulo 360, so 450 becomes 90.
    sdb_place(p, page, to16(r.grid_x), to16(r.grid_y), r.orientation % 360, to16(r.flags));
    // A scale that is not finite or not positive becomes 1.
    p->scale = std::isfinite(r.scale) && r.scale > 0 ? r.scale : 1.0f;
    p->parameter_text = r.parameter_text == "#" ? std::string() : r.parameter_text;
}

// Pages are made without their page-numbered texts: those read with the page are its own,
// and FETCH refreshes them afterwards.
Page* new_page(const std::string& name, SheetFormat* format, Level* level) {
    SdbHooks& hooks = sdb_state().hooks;
    // The hook is saved, cleared and restored around the call so that sdb_new_page makes no page
    // texts of its own.
    auto make = hooks.make_page_texts;
    hooks.make_page_texts = nullptr;
    Page* page = sdb_new_page(name, format, level);
    hooks.make_page_texts = make;
    return page;
}

void read_pages(Level* level, CompType* type) {
    LibDecoder d;
    LibSchEntry s;
    // A missing or partly decoded entry is reported, but the loop below still builds whatever
    // pages were decoded.
    bool found = lib_seek_keyed_record(LIB_SCH, type, type->library, d);
    if (!found) {
        report("\nNo pages of macro %s in %s", type->name.c_str(), library_name(type));
    } else if (!lib_decode_pages(d, s)) {
        // The pages read whole before the fault are kept.
        report("\nBad pages of macro %s in %s: %s", type->name.c_str(), library_name(type), d.error.c_str());
    }
    for (const LibPageRecord& r : s.pages) {
        Page* page = new_page(r.name, page_format(r, s.version), level);
        if (!page) continue;
        for (const LibPlacementRecord& q : r.placements) read_placement(page, q, s.version);
        for (const LibConnectionRecord& c : r.connections) read_connection(level, page, c);
        for (const LibText& t : r.texts)
            if (Text* x = sdb_text_from_lib(t)) ring_insert_before(x, page->texts);
        for (const LibPolyline& l : r.polylines)
            if (Polyline* p = sdb_polyline_from_lib(l)) ring_insert_before(p, page->polylines);
    }
    // A level with no pages gets an empty page "1" in the current format.
    if (ring_is_empty(level->pages)) new_page("1", sch_format_state().current, level);
}

}  // namespace

// Builds the level in a fixed order. First the own pins, then the component slots, then the
// signals, which attach pins through the slots. Values come next, then the pages, where
// connections find signals by name and placements find owners through the slots.
Level* lib_read_macro(CompType* type) {
    if (!type) return nullptr;
    SchematicDatabase& db = sdb_state();
    LibReaderState& reader = lib_reader_state();
    LibDecoder d;
    LibMacEntry m;
    // With a missing or undecodable ".mac" entry nothing is created and null is returned.
    if (!lib_seek_keyed_record(LIB_MAC, type, type->library, d) || !lib_decode_macro(d, m)) {
        report("\nTVK031  Missing netlist for macro %s in %s", type->name.c_str(), library_name(type));
        return nullptr;
    }
    if (type->library) type->library->flags |= LIB_FLAG_MACROS;
    Level* level = sdb_new_level(static_cast<int>(type->parts.size()));
    if (!level) return nullptr;
    // If making the pins fails, the level is freed before it is linked into the levels ring, so
    // the database is unchanged.
    if (!make_own_pins(level, type)) {
        sdb_free_level(level);
        return nullptr;
    }
    ring_insert_before(level, db.levels);
    // The root type's level has no type, yet the type still points to its level.
    level->type = is_root(type->name) ? nullptr : type;
    type->level = level;
    // An expand value outside 0 to 2 becomes 0.
    level->expand = static_cast<uint8_t>(m.expand >= 0 && m.expand <= 2 ? m.expand : 0);

    std::vector<PartOwner*> slots(m.components.size() + 1, nullptr);
    slots[0] = level->placements.empty() ? nullptr : level;
    for (size_t i = 0; i < m.components.size(); ++i) {
        const LibMacComponent& k = m.components[i];
        CompType* t = find_component_type(k);
        if (!t) {
            report("\nTVK032 No match for: %s, type = %s, Source = %s", k.identity.c_str(), k.type_name.c_str(),
                   k.library.c_str());
            // An unresolved component keeps a null slot; its signal connections and values are
            // then dropped.
            continue;
        }
        slots[i + 1] = sdb_add_component(level, t, k.identity);
    }
    // The slots are published in the reader state for the helpers above, and cleared once the
    // pages are read.
    reader.slots = slots;
    for (const LibMacSignal& g : m.signals) read_signal(level, m, g);
    // Joining runs after all signals are made, so a namesake pin can join a signal listed later in
    // the entry.
    if (lib_libraries_locked()) join_namesakes(level);
    read_values(m);
    read_pages(level, type);
    reader.slots.clear();
    return level;
}
