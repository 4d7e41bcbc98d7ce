// Design library writer.
#include "schematic/kernel/libwriter.h"

#include <algorithm>
#include <cstdio>

#include "base/datetime.h"
#include "base/lgn.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/sdblib.h"

// Per-file builders collecting the entries of the new design library, plus the bookkeeping that
// lets abandon_save restore the database.
struct LibWriterState::Built {
    LibFileBuilder files[LIB_FILES];
    // Which type wrote which entry of each file (index into the builder's entries).
    std::vector<std::pair<CompType*, size_t>> owners[LIB_FILES];
    // What a failed save gives back, so that saving again starts from the same database:
    // the library being written, the one it stood in for, the root type's library, and
    // the types that had no library (with their library names).
    Library* design = nullptr;
    Library* previous_design = nullptr;
    Library* previous_root_library = nullptr;
    std::vector<std::pair<CompType*, std::string>> unowned;
};

namespace {

// Shared writer state for the three stages produce, write_records and finish, which must run in
// that order; each checks the flag the stage before it sets.
LibWriterState g_writer;

std::string field_or_hash(const std::string& s) { return s.empty() ? "#" : s; }

// Only the first failure of a save is reported; later ones just keep failed set.
void fail_save(const std::string& message) {
    if (!g_writer.failed) sdb_report(message.c_str());
    g_writer.failed = true;
}

// Ends a failed save: the types keep the libraries, keys and record numbers they had, and
// the library that was being written is dropped. Returns 0.
int abandon_save() {
    g_writer.failed = true;
    LibWriterState::Built* b = g_writer.built;
    // Before lib_writer_produce has made the design library there is nothing to restore.
    if (!b || !b->design) return 0;
    SchematicDatabase& db = sdb_state();
    for (auto& [t, name] : b->unowned) {
        // Types that were moved into the design library get back their null library and their old
        // library name.
        t->library = nullptr;
        t->library_name = name;
    }
    b->unowned.clear();
    if (db.root_type && db.root_type->library == b->design)
        db.root_type->library = b->previous_root_library;
    sdb_free_library(b->design);
    b->design = nullptr;
    // The design library is freed and the one it replaced becomes current again.
    db.design_library = b->previous_design;
    return 0;
}

bool is_root(const CompType* t) { return t == sdb_state().root_type; }

// Component number of a pin's owner within its level (0: the macro's own pin).
int32_t owner_number(const PinInstance* pin) {
    // Returns the component index that write_mac_entry assigned. 0 means the pin belongs to the
    // macro itself or has no placement.
    if (!pin || !pin->placement) return 0;
    Component* c = sdb_owner_component(pin->placement);
    return c ? c->index : 0;
}

int32_t part_number(const PinInstance* pin) {
    return pin && pin->placement && pin->placement->part ? pin->placement->part->number : 0;
}

int32_t pin_number(const PinInstance* pin) { return pin && pin->def ? pin->def->number : 0; }

// amp is the offset of a record within the entry, or -1 for none. Storing the owner with the
// entry's position lets lib_writer_finish hand each type its start record once the file is laid
// out.
void add_entry(int k, CompType* owner, const std::string& key, LibRecords records, int32_t amp = -1) {
    LibWriterState::Built& b = *g_writer.built;
    b.files[k].entries.push_back(LibBuiltEntry{key, std::move(records), amp});
    b.owners[k].push_back({owner, b.files[k].entries.size() - 1});
    g_writer.needed[k] = true;
}

// Finishes an encoder into an entry with its first record; false when a field was bad.
bool finish_entry(LibEncoder& e, const std::string& first, LibRecords& out) {
    // The body is finished first, so a bad field is reported before any head is made.
    LibRecords data = std::move(enc_finish(e));
    if (e.failed) {
        fail_save("\nSorry, can not save the design: " + e.error);
        return false;
    }
    LibEncoder head;
    enc_record(head, first);
    // The head record holding first is encoded on its own and put in front of the body.
    out = std::move(enc_finish(head));
    out.insert(out.end(), data.begin(), data.end());
    return true;
}

// ---- Entries from the database ---------------------------------------------------------

void recount(FuncPart* f, int32_t& negative, int32_t& positive) {
    // Pins with negative numbers count as negative; zero counts as positive.
    negative = positive = 0;
    for (PinDef* d : f->pins) {
        if (!d) continue;
        if (d->number < 0)
            ++negative;
        else
            ++positive;
    }
}

void write_pin_entry(CompType* t) {
    LibPinTypeEntry p;
    p.type_number = t->type_number;
    p.carried[0] = t->carried[0];
    p.carried[1] = t->carried[1];
    p.texts[0] = field_or_hash(t->pin_texts[0]);
    p.texts[1] = field_or_hash(t->pin_texts[1]);
    for (FuncPart* f : t->parts) {
        LibPartCounts c;
        if (f) {
            recount(f, c.negative, c.positive);
            // A part whose stored counts are both 0 gets its counts written negated. read_pins
            // turns them back into 0 and 0.
            if (f->negative == 0 && f->positive == 0) {
                c.negative = -c.negative;
                c.positive = -c.positive;
            }
        }
        p.parts.push_back(c);
    }
    // Two passes write all negative-numbered pins of every part first, then all the others, each
    // pass in part order.
    for (int pass = 0; pass < 2; ++pass)
        for (FuncPart* f : t->parts) {
            if (!f) continue;
            for (PinDef* d : f->pins) {
                if (!d || (pass == 0) != (d->number < 0)) continue;
                LibPinRecord r;
                r.number = d->number;
                r.value = d->value;
                // "#" stands for a text the pin does not give; the sixth and the eleventh
                // end at their delimiters and may be empty.
                for (int i = 0; i < 11; ++i)
                    r.texts[i] = i == 5 || i == 10 ? d->texts[i] : field_or_hash(d->texts[i]);
                p.pins.push_back(r);
            }
        }
    ring_for_each<PinEntry>(t->pin_names, [&](PinEntry* e) {
        LibPinEntryRecord r;
        for (int i = 0; i < 3; ++i) r.texts[i] = field_or_hash(e->texts[i]);
        // The fourth pin-name text is written as it is, even when empty.
        r.texts[3] = e->texts[3];
        p.entries.push_back(r);
    });
    LibEncoder e;
    lib_encode_pins(e, p);
    LibRecords out;
    // The entry is keyed by t->id, so lib_writer_write_records must set the id before calling
    // this.
    if (finish_entry(e, lib_entry_first_record(t->id, ""), out)) add_entry(LIB_PIN, t, t->id, out);
}

LibSymbolRecord symbol_record(FuncPart* f, int32_t part) {
    LibSymbolRecord y;
    y.part = part;
    // Counts are recomputed from the pins rather than taken from the part.
    recount(f, y.negative, y.positive);
    if (Symbol* s = f->symbol) {
        y.size = s->size;
        y.width = s->width;
        y.carried = s->carried;
        y.height = s->height;
        ring_for_each<Polyline>(s->polylines, [&](Polyline* p) { y.polylines.push_back(sdb_polyline_to_lib(p)); });
        ring_for_each<Text>(s->texts, [&](Text* t) { y.texts.push_back(sdb_text_to_lib(t)); });
    }
    for (int pass = 0; pass < 2; ++pass)
        for (PinDef* d : f->pins) {
            if (!d || (pass == 0) != (d->number < 0)) continue;
            y.pin_lines.push_back(LibPinLine{d->number, d->x1, d->y1, d->x2, d->y2, d->kind});
        }
    return y;
}

void write_sym_entry(CompType* t) {
    LibSymEntry s;
    size_t n = t->parts.size();
    // The symbol counts as shared when there is one part, or when the first two parts hold the
    // same Symbol object. One record with part 0 is then written, and lib_read_type_parts hands it
    // to every part.
    bool shared = n == 1 || (n >= 2 && t->parts[0] && t->parts[1] &&
                             t->parts[0]->symbol == t->parts[1]->symbol);
    // A shared symbol whose first part is missing writes no record at all.
    if (shared && t->parts[0]) {
        s.symbols.push_back(symbol_record(t->parts[0], 0));
    } else if (!shared) {
        for (FuncPart* f : t->parts)
            if (f) s.symbols.push_back(symbol_record(f, f->number));
    }
    LibEncoder e;
    lib_encode_symbols(e, s);
    LibRecords out;
    if (finish_entry(e, lib_entry_first_record(t->id, ""), out)) add_entry(LIB_SYM, t, t->id, out);
}

void write_mac_entry(CompType* t) {
    Level* level = t->level;
    LibMacEntry m;
    m.expand = level->expand;
    int16_t number = 0;
    ring_for_each<Component>(level->components, [&](Component* c) {
        // Components are numbered from 1 in ring order, and signals continue the same counter; for
        // example, 3 components and 2 signals give 1 to 3 and 4 to 5. The pin references below and
        // write_sch_entry read these indexes.
        c->index = ++number;
        LibMacComponent k;
        k.identity = c->identity;
        k.type_name = c->type ? c->type->name : std::string("#");
        k.library = c->type ? field_or_hash(c->type->library_name) : std::string(LIB_UNSPEC);
        // A type without a source library name is written with LIB_UNSPEC, never "#".
        if (k.library == "#") k.library = LIB_UNSPEC;
        m.components.push_back(k);
    });
    ring_for_each<Signal>(level->signals, [&](Signal* s) {
        s->index = ++number;
        LibMacSignal g;
        g.name = s->name;
        g.flags = s->flags;
        g.bit = s->bit;
        ring_for_each<ReferenceCell>(s->pins, [&](ReferenceCell* c) {
            PinInstance* pin = static_cast<PinInstance*>(c->target);
            g.pins.push_back(LibPinRef{owner_number(pin), part_number(pin), pin_number(pin)});
        });
        m.signals.push_back(g);
    });
    // Parameter sections are written whenever any component in the design carries values. Only
    // this level's components with values fill them.
    m.has_parameters = !g_writer.valued.empty();
    if (m.has_parameters) {
        ring_for_each<Component>(level->components, [&](Component* c) {
            if (!(c->kind & SDB_KIND_VALUES)) return;
            LibComponentValues v;
            v.component = c->index;
            for (Placement* p : c->placements) {
                if (!p || !p->values || !p->part) continue;
                LibPartValues pv;
                pv.part = p->part->number;
                pv.text = field_or_hash(p->parameter_text);
                pv.values = p->values->texts;
                // Each part's values carry the component's id given by lib_writer_produce, which
                // is also the key of its ".par" entry.
                pv.id = c->id;
                v.parts.push_back(pv);
            }
            m.values.push_back(v);
        });
    }
    LibEncoder e;
    lib_encode_macro(e, m);
    LibRecords out;
    if (finish_entry(e, lib_entry_first_record(t->id, ""), out)) add_entry(LIB_MAC, t, t->id, out);
}

// A page's copies of its format's page-numbered texts come from the format: they are no
// content of the page.
bool page_is_empty(Page* p) {
    bool texts = false;
    // A text counts as content only if it lacks SCH_TEXT_PAGE_NUMBERED.
    ring_for_each<Text>(p->texts, [&](Text* t) { texts = texts || !(t->flags & SCH_TEXT_PAGE_NUMBERED); });
    return ring_is_empty(p->placements) && !texts && ring_is_empty(p->polylines);
}

void drop_empty_pages(Level* level) {
    bool no_components = ring_is_empty(level->components);
    ring_for_each<Page>(level->pages, [&](Page* p) {
        // The current page is never dropped, even when empty.
        if (!page_is_empty(p) || p == sdb_state().current_page) return;
        // ring_first(p) gives the next page, so null marks the last page. A level without
        // components keeps it.
        if (no_components && ring_first(p) == nullptr) return;   // the last page stays
        sdb_free_page(p);
    });
}

std::vector<LibReferenceRecord> reference_records(RingNode* ring) {
    std::vector<LibReferenceRecord> out;
    ring_for_each<ReferenceText>(ring, [&](ReferenceText* r) { out.push_back({r->text, r->info}); });
    return out;
}

void write_sch_entry(CompType* t) {
    Level* level = t->level;
    // Empty pages are freed from the database itself, not just left out of the entry.
    drop_empty_pages(level);
    LibSchEntry s;
    ring_for_each<Page>(level->pages, [&](Page* pg) {
        LibPageRecord p;
        p.name = pg->name;
        const char* format = nullptr;
        if (pg->format && sdb_state().hooks.format_name) format = sdb_state().hooks.format_name(pg->format);
        // A page without a format, or whose format has no name, is written as "#".
        p.format = format && *format ? format : "#";
        ring_for_each<ReferenceCell>(pg->placements, [&](ReferenceCell* c) {
            Placement* q = static_cast<Placement*>(c->target);
            LibPlacementRecord r;
            Component* owner = sdb_owner_component(q);
            // Components are written by the index write_mac_entry gave them, so the macro entry
            // must be built first.
            r.component = owner ? owner->index : 0;
            r.part = q->part ? q->part->number : 0;
            r.grid_x = q->grid_x;
            r.grid_y = q->grid_y;
            r.orientation = sdb_normal_orientation(q->orientation);
            r.flags = q->flags;
            r.scale = q->scale;
            r.parameter_text = field_or_hash(q->parameter_text);
            p.placements.push_back(r);
        });
        ring_for_each<ReferenceCell>(pg->connections, [&](ReferenceCell* c) {
            Connection* k = static_cast<Connection*>(c->target);
            LibConnectionRecord r;
            r.signal = k->signal ? k->signal->name : std::string();
            r.flags = k->flags;
            r.x = k->x;
            r.y = k->y;
            ring_for_each<Point>(k->points, [&](Point* pt) {
                r.name_xy.push_back(pt->x);
                r.name_xy.push_back(pt->y);
            });
            r.names = reference_records(k->names);
            r.page_refs = reference_records(k->page_refs);
            // Connections whose low three flag bits equal 1 are written without route legs.
            if ((k->flags & 7) != 1) {
                ring_for_each<RouteLeg>(k->legs, [&](RouteLeg* l) {
                    LibRouteLegRecord g;
                    g.state = l->state;
                    g.byte = l->byte;
                    RoutePoint* first = static_cast<RoutePoint*>(ring_first(l->points));
                    ring_for_each<RoutePoint>(l->points, [&](RoutePoint* pt) {
                        g.xy.push_back(pt->x);
                        g.xy.push_back(pt->y);
                    });
                    // Only legs whose state has low bits 4 or 5 carry the pin of their first
                    // point.
                    if (((l->state & 7) == 4 || (l->state & 7) == 5) && first) {
                        g.has_pin = true;
                        g.pin = LibPinRef{owner_number(first->pin), part_number(first->pin),
                                          pin_number(first->pin)};
                    }
                    r.legs.push_back(g);
                });
            }
            p.connections.push_back(r);
        });
        ring_for_each<Text>(pg->texts, [&](Text* x) { p.texts.push_back(sdb_text_to_lib(x)); });
        ring_for_each<Polyline>(pg->polylines, [&](Polyline* x) { p.polylines.push_back(sdb_polyline_to_lib(x)); });
        s.pages.push_back(p);
    });
    LibEncoder e;
    lib_encode_pages(e, s);
    LibRecords out;
    if (finish_entry(e, lib_entry_first_record(t->id, ""), out)) add_entry(LIB_SCH, t, t->id, out);
}

// Copies a type's entry of file k from its library: the first record becomes "%" id,
// five blanks and the rest of the source's first record after its key.
void copy_entry(CompType* t, int k) {
    Library* lib = t->library;
    // Types in the design library, which includes the types moved there by lib_writer_produce, and
    // libraries lacking file k give no entry to copy.
    if (!lib || lib == sdb_state().design_library || !lib->present[k]) return;
    LibImage* image = lib_library_image(lib, k);
    if (!image) return;
    int32_t start = 0;
    // The stored record is used only if the entry's key is still found there; otherwise the index
    // is searched by key.
    if (t->records[k] > 0 && !t->keys[k].empty()) {
        LibDecoder probe;
        if (lib_entry_decoder(*image, t->records[k], t->keys[k], probe)) start = t->records[k];
    }
    if (start == 0 && !t->keys[k].empty() && t->keys[k] != "#")
        start = lib_find_entry(*image, t->keys[k]);
    // With no entry found, the type gets nothing in this file and later shows "#" and 0.
    if (start == 0) return;
    LibRecords source = lib_entry_records(*image, start);
    if (source.empty()) return;
    std::string first = source[0];
    size_t key_end = first.find(' ');
    // Example: a first record "ABC   rest of it" keeps "rest of it" behind the new key, which is
    // "%" plus the id and five blanks.
    std::string rest = key_end == std::string::npos ? std::string() : first.substr(key_end);
    size_t p = rest.find_first_not_of(' ');
    rest = p == std::string::npos ? std::string() : rest.substr(p);
    LibRecords out;
    out.push_back("%" + t->id + "     " + rest);
    int32_t amp = -1;
    for (size_t i = 1; i < source.size(); ++i) {
        // In ".par", the first following record that begins with '&' is remembered as the entry's
        // amp offset.
        if (k == LIB_PAR && source[i][0] == '&' && amp < 0) amp = static_cast<int32_t>(i);
        out.push_back(source[i]);
    }
    for (std::string& r : out) {
        // Every record is padded or cut to LIB_RECORD_LENGTH.
        r.resize(LIB_RECORD_LENGTH, ' ');
    }
    add_entry(k, t, t->id, out, amp);
}

SpecialData* find_special(const std::string& name) {
    // ring_first(n) steps to the next node and ends the walk with null.
    for (RingNode* n = ring_first(sdb_state().special_data); n; n = ring_first(n))
        if (static_cast<SpecialData*>(n)->name == name) return static_cast<SpecialData*>(n);
    return nullptr;
}

}  // namespace

LibWriterState& lib_writer_state() { return g_writer; }

void lib_writer_clear() {
    // The built entries are owned by the state and deleted here; the state is then reset to its
    // defaults.
    delete g_writer.built;
    g_writer = LibWriterState{};
}

// ---- Producing ----------------------------------------------------------------------------

int lib_writer_produce(const char* instance, const char* banner) {
    lib_writer_clear();
    SchematicDatabase& db = sdb_state();
    // Without an instance name, "1" is used.
    g_writer.instance = instance && *instance ? instance : "1";
    g_writer.banner = banner ? banner : "";
    g_writer.built = new LibWriterState::Built;
    // Only the ".par" builder keeps amp records.
    g_writer.built->files[LIB_PAR].with_amp = true;
    char stamp[DATE_TIME_TEXT + 8];
    g_writer.stamp = date_time_text(stamp);
    sdb_show("\nProducing Design Library");

    Library* design = sdb_new_source_library("~design");
    // Out of memory (the memory manager has said so): nothing is saved, nothing changed.
    if (!design) return abandon_save();
    // The new library stands in as the design library during the save; the previous one is kept
    // for abandon_save.
    ring_insert_before(design, db.libraries);
    g_writer.built->design = design;
    g_writer.built->previous_design = db.design_library;
    db.design_library = design;

    // The root type made by an earlier save is made again in place.
    CompType* root = db.root_type;
    if (!root) {
        root = sdb_new_component_type(LIB_ROOT_TYPE, 0);
        if (!root) return abandon_save();
        ring_insert_before(root, db.types);
        db.root_type = root;
    }
    // The root type's library is remembered for abandon_save.
    g_writer.built->previous_root_library = root->library;
    root->library = design;
    root->level = db.root_level;
    root->instance_count = 1;

    for (int k = 0; k < LIB_FILES; ++k) g_writer.needed[k] = false;
    // ".lib", ".mac" and ".sch" are always written.
    g_writer.needed[LIB_LIB] = g_writer.needed[LIB_MAC] = g_writer.needed[LIB_SCH] = true;
    if (!ring_is_empty(db.special_data)) g_writer.needed[LIB_SPC] = true;
    bool any_values = false;
    ring_for_each<Level>(db.levels, [&](Level* l) {
        ring_for_each<Component>(l->components, [&](Component* c) {
            if (c->kind & SDB_KIND_VALUES) any_values = true;
        });
    });

    ring_for_each<CompType>(db.types, [&](CompType* t) {
        // Only types with instances are saved.
        if (t->instance_count <= 0) return;
        g_writer.types.push_back(t);
        if (!t->library) {
            // A type without a library is moved into the design library for the save. Its old
            // library name is kept so that a failed save can give it back.
            g_writer.built->unowned.push_back({t, t->library_name});
            t->library = design;
            t->library_name = LIB_UNSPEC;
        }
        Library* lib = t->library;
        if (lib->present[LIB_LIB]) g_writer.needed[LIB_LIB] = true;
        for (int k = 1; k <= 7; ++k) {
            // The root type never gets a ".pin" entry.
            if (k == LIB_PIN && is_root(t)) continue;
            if (t->own && (k == LIB_PIN || k == LIB_SYM || k == LIB_MAC || k == LIB_SCH)) {
                g_writer.needed[k] = true;
                continue;
            }
            if (!lib->present[k]) {
                // Types whose names begin with "_GEC" need pin and symbol files even when their
                // library has none.
                if (t->name.compare(0, 4, "_GEC") == 0 && (k == LIB_PIN || k == LIB_SYM))
                    g_writer.needed[k] = true;
                if (k == LIB_PAR && any_values) g_writer.needed[k] = true;
            } else {
                g_writer.needed[k] = true;
            }
        }
    });

    // lib_key_compare decides the order of the types; the stable sort keeps list order among equal
    // keys.
    std::stable_sort(g_writer.types.begin(), g_writer.types.end(),
                     [](const CompType* a, const CompType* b) {
                         return lib_key_compare(a->name, b->name) < 0;
                     });

    // One set of components with parameter values serves the ".mac" parameter sections,
    // the ".par" count, index and entries: every component that carries values, in type
    // order and then in the type's instance order, each with its own id.
    int32_t next_id = db.start_time + static_cast<int32_t>(g_writer.types.size());
    for (CompType* t : g_writer.types)
        ring_for_each<ReferenceCell>(t->instances, [&](ReferenceCell* c) {
            Component* k = static_cast<Component*>(c->target);
            if (!(k->kind & SDB_KIND_VALUES)) return;
            k->id = lib_idsixbit(next_id++);
            g_writer.valued.push_back(k);
        });
    if (!g_writer.valued.empty()) g_writer.needed[LIB_PAR] = true;
    g_writer.produced = true;
    return 1;
}

// ---- Writing the records ------------------------------------------------------------------

int lib_writer_write_records() {
    if (!g_writer.produced || g_writer.failed) return 0;
    SchematicDatabase& db = sdb_state();
    // The same counter as in lib_writer_produce, so the type ids stay below the component ids.
    int32_t counter = db.start_time;
    for (CompType* t : g_writer.types) {
        t->id = lib_idsixbit(counter++);
        // The macro entry comes before the pin and sheet entries because it numbers the components
        // and signals that they refer to.
        if (t->level) write_mac_entry(t);
        if (!is_root(t)) write_pin_entry(t);
        if (t->level) write_sch_entry(t);
        if (!is_root(t)) {
            write_sym_entry(t);
            copy_entry(t, LIB_PAR);
        }
        copy_entry(t, LIB_PCS);
        copy_entry(t, LIB_CIF);
        // A failure is checked after each type's entries, and abandon_save then undoes the whole
        // save.
        if (g_writer.failed) return abandon_save();
    }
    g_writer.written = true;
    return 1;
}

// ---- Finishing ----------------------------------------------------------------------------

namespace {

void discard_created() {
    for (std::string& name : g_writer.created) {
        // Files already renamed have an empty name here and are left alone.
        if (name.empty()) continue;
        plat_remove(name.c_str());
        name.clear();
    }
}

}  // namespace

int lib_writer_finish(const char* design_name) {
    if (!g_writer.written || g_writer.failed) return 0;
    SchematicDatabase& db = sdb_state();
    LibWriterState::Built& b = *g_writer.built;
    const std::string stamp_text = "LAST ACCESS: " + g_writer.stamp + " " + g_writer.banner;

    // The keys and record numbers the types get in the new library; they are given to the
    // types only once the files are in place, so a failed save leaves them as they were.
    struct Staged {
        int32_t records[LIB_FILES];
        std::string keys[LIB_FILES];
        int32_t amp;
    };
    std::vector<Staged> staged(g_writer.types.size());
    // t must be one of g_writer.types; its staged slot is found by linear search.
    auto stage = [&](const CompType* t) -> Staged& {
        size_t i = 0;
        while (g_writer.types[i] != t) ++i;
        return staged[i];
    };
    // Each type starts from its current keys and records. Values change only where the new files
    // give an entry, and they reach the type only after all renames succeed.
    for (size_t i = 0; i < g_writer.types.size(); ++i) {
        CompType* t = g_writer.types[i];
        for (int k = 0; k < LIB_FILES; ++k) {
            staged[i].records[k] = t->records[k];
            staged[i].keys[k] = t->keys[k];
        }
        staged[i].amp = t->amp_record;
    }

    // ".par" entries of the components with values.
    for (Component* c : g_writer.valued) {
        std::vector<LibParValues> parts;
        for (Placement* p : c->placements)
            if (p && p->values && p->part) parts.push_back({p->part->number, p->values->texts});
        LibEncoder e;
        lib_encode_par_values(e, parts);
        LibRecords out;
        if (!finish_entry(e, lib_entry_first_record(c->id, ""), out)) return abandon_save();
        // ".par" value entries have no owning type, so no type's record points at them.
        add_entry(LIB_PAR, nullptr, c->id, out);
    }

    // Files 1-7: lay them out; the types learn their record numbers.
    LibImage images[LIB_FILES];
    for (int k = 1; k <= 7; ++k) {
        if (!g_writer.needed[k]) continue;
        std::vector<int32_t> starts;
        std::string error;
        // starts[i] is the first record of the i-th entry of the laid-out file.
        if (!lib_build_file(b.files[k], stamp_text, images[k], &starts, &error)) {
            fail_save("\nSorry, can not save the design: " + error);
            return abandon_save();
        }
        for (auto& [owner, i] : b.owners[k]) {
            if (!owner) continue;
            Staged& st = stage(owner);
            st.records[k] = starts[i];
            st.keys[k] = owner->id;
            // The absolute amp record is the entry start plus the offset; for example, an entry at
            // record 40 with '&' 3 records in gives 43. 0 means there is none.
            if (k == LIB_PAR)
                st.amp = b.files[k].entries[i].amp >= 0 ? starts[i] + b.files[k].entries[i].amp : 0;
        }
    }
    // A type without an entry in a file shows "#" and 0 for it.
    for (CompType* t : g_writer.types)
        for (int k = 1; k <= 7; ++k) {
            bool has = false;
            for (auto& [owner, i] : b.owners[k]) has = has || owner == t;
            if (!has) {
                stage(t).keys[k] = "#";
                stage(t).records[k] = 0;
            }
        }

    // ".spc": the special-data sets sorted by name.
    if (g_writer.needed[LIB_SPC]) {
        std::vector<SpecialData*> sets;
        ring_for_each<SpecialData>(db.special_data, [&](SpecialData* s) { sets.push_back(s); });
        std::stable_sort(sets.begin(), sets.end(), [](const SpecialData* a, const SpecialData* c) {
            return lib_key_compare(a->name, c->name) < 0;
        });
        for (SpecialData* s : sets) {
            LibSpecialEntry entry;
            entry.source = s->source;
            entry.value = s->value;
            for (int r = 0; r < s->rows; ++r) {
                LibSpecialRow row;
                row.kind = s->chars[0][r];
                row.separator = s->chars[1][r];
                row.check = s->chars[2][r];
                row.prompt = s->prompts[r];
                row.default_text = s->defaults[r];
                entry.rows.push_back(row);
            }
            LibEncoder e;
            lib_encode_special(e, entry);
            LibRecords out;
            if (!finish_entry(e, lib_entry_first_record(s->name, ""), out)) return abandon_save();
            add_entry(LIB_SPC, nullptr, s->name, out);
        }
        std::string error;
        if (!lib_build_file(b.files[LIB_SPC], stamp_text, images[LIB_SPC], nullptr, &error)) {
            fail_save("\nSorry, can not save the design: " + error);
            return abandon_save();
        }
    }

    // ".lib": one entry per type.
    for (CompType* t : g_writer.types) {
        // A macro type's symbol kind follows its content: "#" with no components becomes "SYMBOL",
        // and "SYMBOL" with components becomes "#".
        if (t->level && !is_root(t)) {
            bool empty = ring_is_empty(t->level->components);
            if (t->symbol_kind == "#" && empty) t->symbol_kind = "SYMBOL";
            else if (t->symbol_kind == "SYMBOL" && !empty) t->symbol_kind = "#";
        }
        LibTypeEntry entry;
        entry.name = t->name;
        entry.library = field_or_hash(t->library_name);
        entry.special = field_or_hash(t->symbol_kind);
        entry.second = field_or_hash(t->second);
        ring_for_each<NameCell>(t->aliases, [&](NameCell* a) { entry.aliases.push_back(a->text); });
        for (int k = 1; k <= 7; ++k)
            entry.keys[k] = LibKeyRecord{stage(t).keys[k], stage(t).records[k]};
        // A type whose special-data set exists in the saved ".spc" gets that name as its ".spc"
        // key, with record 0.
        if (g_writer.needed[LIB_SPC] && entry.special != "#" && find_special(entry.special))
            entry.keys[LIB_SPC] = LibKeyRecord{entry.special, 0};
        ring_for_each<Parameter>(t->parameters, [&](Parameter* p) {
            entry.parameters.push_back(LibParameter{p->name, p->value, p->text});
        });
        LibEncoder e;
        lib_encode_type(e, entry);
        LibRecords out;
        // The ".lib" head record also carries the save's date stamp.
        if (!finish_entry(e, lib_entry_first_record(t->name, g_writer.stamp), out))
            return abandon_save();
        add_entry(LIB_LIB, t, t->name, out);
    }
    {
        std::vector<int32_t> starts;
        std::string error;
        // ".lib" is laid out last because its entries carry the keys and records of the other
        // files.
        if (!lib_build_file(b.files[LIB_LIB], stamp_text, images[LIB_LIB], &starts, &error)) {
            fail_save("\nSorry, can not save the design: " + error);
            return abandon_save();
        }
        for (auto& [owner, i] : b.owners[LIB_LIB])
            if (owner) stage(owner).records[LIB_LIB] = starts[i];
    }

    // The old design library's images are stale from here on.
    std::string design = design_name ? design_name : "";
    ring_for_each<Library>(db.libraries, [&](Library* l) {
        // The name comparison ignores case. Images of the old files are dropped so that nothing
        // reads them after the replacement.
        if (ascii_equal_nocase(l->name, design)) lib_close_library(l);
    });

    // Temporary files under a base name that no file uses yet.
    unsigned needed = 0;
    // Bit k is set for each file to be written.
    for (int k = 0; k < LIB_FILES; ++k)
        if (g_writer.needed[k]) needed |= 1u << k;
    g_writer.temp_base = lib_make_temp_base(g_writer.instance.c_str(), needed, g_writer.created);
    if (g_writer.temp_base.empty()) {
        fail_save("\nSorry, can not create the temporary files of the design library");
        return abandon_save();
    }
    Library* lib = db.design_library;
    lib->name = g_writer.temp_base;
    for (int k = 0; k < LIB_FILES; ++k) {
        if (!g_writer.needed[k]) continue;
        std::string error;
        if (!lib_write_image(g_writer.created[k].c_str(), images[k], &error)) {
            fail_save("\nSorry, can not write " + g_writer.created[k]);
            // A failed write removes the temporary files made so far.
            discard_created();
            return abandon_save();
        }
        lib->file_names[k] = g_writer.created[k];
        lib->present[k] = true;
    }

    // Each new file replaces the old one by rename; the first failure stops the save.
    for (int k = 0; k < LIB_FILES; ++k) {
        if (g_writer.created[k].empty()) continue;
        std::string target = lib_file_name(design, k);
        if (plat_rename(g_writer.created[k].c_str(), target.c_str()) != 0) {
            fail_save("\nSorry, can not rename " + g_writer.created[k] + " to " + target);
            return abandon_save();
        }
        // From here, the target name holds the new file, and an empty created[k] keeps
        // discard_created away from it.
        g_writer.renamed[k] = target;
        g_writer.created[k].clear();
        lib->file_names[k] = target;
    }
    // The library takes the design's name only when every rename has succeeded.
    lib->name = design;
    for (size_t i = 0; i < g_writer.types.size(); ++i) {
        CompType* t = g_writer.types[i];
        for (int k = 0; k < LIB_FILES; ++k) {
            // Only now do the types receive the keys, records and amp record staged above.
            t->records[k] = staged[i].records[k];
            t->keys[k] = staged[i].keys[k];
        }
        t->amp_record = staged[i].amp;
        t->library = lib;
    }
    // With unowned emptied, a later abandon_save no longer gives the types back their old
    // libraries.
    g_writer.built->unowned.clear();
    sdb_show(" (OK)");

    ring_for_each<NameCell>(db.files_read, [&](NameCell* c) {
        // Files read into the design are offered for deletion only when a yes/no hook exists; an
        // answer of 1 deletes the file.
        if (!db.hooks.ask_yes_no) return;
        std::string q = c->text + " has been read. Delete it?";
        if (db.hooks.ask_yes_no(q.c_str()) == 1) plat_remove(c->text.c_str());
    });
    return 1;
}

int lib_write_design_library(const char* design_name, const char* instance, const char* banner) {
    // The design name is checked before anything is built, and each stage stops the save with 0
    // when it fails.
    if (!sdb_check_name(design_name ? design_name : "")) return 0;
    if (!lib_writer_produce(instance, banner)) return 0;
    if (!lib_writer_write_records()) return 0;
    return lib_writer_finish(design_name);
}
