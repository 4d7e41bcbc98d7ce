// The page's items entered into the grid map, in page order, with a record of the cells each
// takes, so that the map can be brought up to date by entering again only what changed.
//
// Every item sets or rewrites the cells it covers as a function of what the cell holds, and a
// cell never reads another: a cell's code is the items over it entered one after the other in
// page order, starting from free. So the cells of items taken away, changed or added, and the
// cells written since by anything else, are cleared and the items over them entered again in
// page order, writing those cells only; every other cell already holds what a build gives.
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "schematic/kernel/format.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/gridtrace.h"
#include "schematic/kernel/sdb.h"

namespace {

// The kinds of item, in the order a build enters them.
enum ItemKind : uint8_t { PART, CONNECTION, TEXT, POLYLINE, FORMAT_TEXT, FORMAT_POLYLINE, FORMAT_AREAS };

constexpr int kBucket = 16;   // cells a side of a square of the index of item boxes

struct Entry {
    const void* item = nullptr;
    uint8_t kind = 0;
    bool live = false;
    uint64_t order = 0;         // place in page order: the kind, then the place in its list
    bool pending = false;       // told changed since the last update: to be looked at again
    bool fresh = false;         // listed since the last update: its cells are not known yet
    uint32_t candidate = 0;     // the refresh that listed the item for entering again
    uint64_t signature = 0;     // what the item's marks depend on
    int32_t box[4] = {0, 0, -1, -1};   // squares of the index: first and last row, column
    std::vector<int32_t> cells; // the cells it writes, each once
};

struct Record {
    bool valid = false;
    const Page* page = nullptr;
    const SheetFormat* format = nullptr;
    int32_t rows = 0, words_per_row = 0, columns = 0;
    std::vector<Entry> entries;
    std::vector<uint32_t> free_slots;
    std::unordered_map<uint64_t, uint32_t> slots;   // item and kind -> entry
    int32_t bucket_rows = 0, bucket_columns = 0;
    std::vector<std::vector<uint32_t>> buckets;     // entries whose cells reach each square
    std::vector<uint32_t> bucket_seen;
    uint32_t generation = 0;
    uint64_t last_order[FORMAT_AREAS + 1] = {};   // the last place given in each kind's list
    std::vector<uint32_t> pending;                 // entries told changed, to look at again
};

Record g_record;
SchGridUpdate g_update = SCH_GRID_UPDATE_CHANGED;
std::string g_untold;   // changes found untold by the checked update
const Connection* g_left_out = nullptr;

void note_change(SdbChange change, const void* item, const Page* page);
void mark_pending(uint8_t kind, const void* item);
std::string untold_changes(const Page* page);

uint64_t key_of(const void* item, uint8_t kind) {
    return (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(item)) << 3) | kind;
}

// Places in page order: the kind first (a build enters the kinds one after the other), then
// the place in the kind's list.
constexpr int kOrderShift = 40;
uint64_t kind_order(uint8_t kind) { return static_cast<uint64_t>(kind) << kOrderShift; }

// ---- Signatures ------------------------------------------------------------------------

struct Hash {
    uint64_t h = 1469598103934665603ull;
    // A word at a time (Fowler-Noll-Vo over words): cheap, as every item is hashed at every
    // refresh.
    void add(uint64_t v) { h = (h ^ v) * 0x100000001b3ull; }
    void add_float(float f);
    void add_ptr(const void* p) { add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p))); }
    void add_string(const std::string& s) {
        add(s.size());
        for (unsigned char c : s) add(c);
    }
    void add_text(const Text* t) {
        add(static_cast<uint64_t>(static_cast<uint16_t>(t->orientation)));
        add(static_cast<uint64_t>(t->flags));
        for (float f : {t->x, t->y, t->height, t->width, t->spacing}) add_float(f);
        add_string(t->string);
    }
    void add_polyline(const Polyline* l) {
        add(l->points.size());
        for (float f : l->points) add_float(f);
    }
};

// The symbols and pin lines of the parts met in one refresh, each hashed once (most pages
// repeat a few parts, so the last one is kept at hand).
struct PartHashes {
    std::unordered_map<const FuncPart*, uint64_t> known;
    const FuncPart* last = nullptr;
    uint64_t last_hash = 0;
};

uint64_t part_hash(const FuncPart* f, PartHashes& cache) {
    if (f == cache.last) return cache.last_hash;
    auto it = cache.known.find(f);
    if (it != cache.known.end()) {
        cache.last = f;
        cache.last_hash = it->second;
        return it->second;
    }
    Hash h;
    if (const Symbol* s = f->symbol) {
        h.add_ptr(s);
        h.add_float(s->size);
        h.add_float(s->height);
        h.add(static_cast<uint16_t>(s->width));
        ring_for_each<Text>(s->texts, [&](Text* t) { h.add_text(t); });
        ring_for_each<Polyline>(s->polylines, [&](Polyline* l) { h.add_polyline(l); });
    }
    for (const PinDef* d : f->pins) {
        h.add_ptr(d);
        if (d)
            for (float v : {d->x1, d->y1, d->x2, d->y2}) h.add_float(v);
    }
    cache.known.emplace(f, h.h);
    cache.last = f;
    cache.last_hash = h.h;
    return h.h;
}

uint32_t float_bits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

void Hash::add_float(float f) { add(float_bits(f)); }

// Where a placement stands: page, grid point, orientation, mirroring and scale in two words
// (of the flags only mirroring moves marks; the others show or hide texts the map leaves out).
void add_position(Hash& h, const Placement* p) {
    h.add_ptr(p->page);
    h.add(static_cast<uint64_t>(static_cast<uint16_t>(p->grid_x)) << 48 |
          static_cast<uint64_t>(static_cast<uint16_t>(p->grid_y)) << 32 |
          static_cast<uint64_t>(static_cast<uint16_t>(p->orientation)) << 16 | (p->flags & 1));
    h.add(float_bits(p->scale));
}

void add_placement(Hash& h, const Placement* p, PartHashes& cache) {
    h.add_ptr(p->part);
    add_position(h, p);
    if (p->part) h.add(part_hash(p->part, cache));
}

uint64_t signature(uint8_t kind, const void* item, PartHashes& cache) {
    Hash h;
    switch (kind) {
    case PART: add_placement(h, static_cast<const Placement*>(item), cache); break;
    case CONNECTION: {
        auto* c = static_cast<const Connection*>(item);
        h.add_ptr(c->page);
        h.add_ptr(c->signal);
        if (!c->signal) break;
        h.add(c->signal->flags & 4);   // drawn with connection symbols
        // Where its signal's pins lie decides which route ends count as pin ends.
        ring_for_each<ReferenceCell>(c->signal->pins, [&](ReferenceCell* r) {
            auto* pin = static_cast<const PinInstance*>(r->target);
            h.add_ptr(pin);
            if (!pin) return;
            // The pin's own part is entered again when its shape changes; here only where
            // the pin lies.
            h.add_ptr(pin->def);
            if (pin->def) h.add(static_cast<uint64_t>(float_bits(pin->def->x2)) << 32 | float_bits(pin->def->y2));
            h.add_ptr(pin->placement);
            if (pin->placement) add_position(h, pin->placement);
        });
        ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
            h.add(0x100u | leg->byte);
            ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
                h.add(static_cast<uint64_t>(float_bits(p->x)) << 32 | float_bits(p->y));
                h.add_ptr(p->pin);
            });
        });
        break;
    }
    case TEXT:
    case FORMAT_TEXT: h.add_text(static_cast<const Text*>(item)); break;
    case POLYLINE:
    case FORMAT_POLYLINE: h.add_polyline(static_cast<const Polyline*>(item)); break;
    case FORMAT_AREAS: {
        auto* f = static_cast<const SheetFormat*>(item);
        h.add(f->areas.size());
        for (int16_t v : f->areas) h.add(static_cast<uint16_t>(v));
        break;
    }
    default: break;
    }
    return h.h;
}

// ---- Entering items --------------------------------------------------------------------

// Calls f(kind, item) for every item of the page in the order a build enters them.
template <class F>
void for_each_item(const Page* page, F f) {
    ring_for_each<ReferenceCell>(page->placements, [&](ReferenceCell* c) {
        if (c->target) f(PART, c->target);
    });
    ring_for_each<ReferenceCell>(page->connections, [&](ReferenceCell* c) {
        if (c->target && c->target != g_left_out) f(CONNECTION, c->target);
    });
    ring_for_each<Text>(page->texts, [&](Text* t) { f(TEXT, t); });
    ring_for_each<Polyline>(page->polylines, [&](Polyline* l) { f(POLYLINE, l); });
    if (const SheetFormat* fm = page->format) {
        ring_for_each<Text>(fm->texts, [&](Text* t) {
            if (!(t->flags & SCH_TEXT_PAGE_NUMBERED)) f(FORMAT_TEXT, t);
        });
        ring_for_each<Polyline>(fm->polylines, [&](Polyline* l) { f(FORMAT_POLYLINE, l); });
        f(FORMAT_AREAS, fm);
    }
}

void enter(uint8_t kind, const void* item) {
    switch (kind) {
    case PART: {
        auto* p = static_cast<const Placement*>(item);
        sch_mark_part_in_grid(p, p->grid_x, p->grid_y, 1);
        break;
    }
    case CONNECTION: sch_mark_connection_in_grid(static_cast<const Connection*>(item), 0); break;
    case TEXT:
    case FORMAT_TEXT: sch_mark_item_in_grid(static_cast<const Text*>(item), nullptr, SCH_CELL_OBSTACLE, 1); break;
    case POLYLINE:
    case FORMAT_POLYLINE:
        sch_mark_item_in_grid(nullptr, static_cast<const Polyline*>(item), SCH_CELL_OBSTACLE, 1);
        break;
    case FORMAT_AREAS: sch_mark_format_areas(static_cast<const SheetFormat*>(item)); break;
    default: break;
    }
}

// Enters an item with its cells noted (written too unless only probing); the cells come back
// sorted, each once.
void note_cells(Entry& e, SchGridTraceMode mode) {
    SchGridTrace& t = sch_grid_trace();
    const SchGridTraceMode before = t.mode;
    e.cells.clear();
    t.mode = mode;
    t.cells = &e.cells;
    if (e.item != g_left_out) enter(e.kind, e.item);
    t.cells = nullptr;
    t.mode = before;
    std::sort(e.cells.begin(), e.cells.end());
    e.cells.erase(std::unique(e.cells.begin(), e.cells.end()), e.cells.end());
}

// ---- The index of item boxes -----------------------------------------------------------

void index_entry(uint32_t slot) {
    Entry& e = g_record.entries[slot];
    if (e.cells.empty()) {
        e.box[0] = e.box[1] = 0;
        e.box[2] = e.box[3] = -1;
        return;
    }
    const int32_t width = 4 * g_record.words_per_row;
    int32_t r1 = INT32_MAX, r2 = -1, c1 = INT32_MAX, c2 = -1;
    for (int32_t n : e.cells) {
        r1 = std::min(r1, n / width);
        r2 = std::max(r2, n / width);
        c1 = std::min(c1, n % width);
        c2 = std::max(c2, n % width);
    }
    e.box[0] = r1 / kBucket;
    e.box[1] = c1 / kBucket;
    e.box[2] = r2 / kBucket;
    e.box[3] = c2 / kBucket;
    for (int32_t r = e.box[0]; r <= e.box[2]; ++r)
        for (int32_t c = e.box[1]; c <= e.box[3]; ++c)
            g_record.buckets[static_cast<size_t>(r * g_record.bucket_columns + c)].push_back(slot);
}

void unindex_entry(uint32_t slot) {
    Entry& e = g_record.entries[slot];
    for (int32_t r = e.box[0]; r <= e.box[2]; ++r)
        for (int32_t c = e.box[1]; c <= e.box[3]; ++c) {
            auto& b = g_record.buckets[static_cast<size_t>(r * g_record.bucket_columns + c)];
            b.erase(std::find(b.begin(), b.end(), slot));
        }
}

uint32_t new_slot(uint8_t kind, const void* item) {
    uint32_t slot;
    if (!g_record.free_slots.empty()) {
        slot = g_record.free_slots.back();
        g_record.free_slots.pop_back();
    } else {
        slot = static_cast<uint32_t>(g_record.entries.size());
        g_record.entries.emplace_back();
    }
    Entry& e = g_record.entries[slot];
    e.item = item;
    e.kind = kind;
    e.live = true;
    e.candidate = 0;
    e.pending = e.fresh = false;
    e.box[0] = e.box[1] = 0;
    e.box[2] = e.box[3] = -1;
    e.cells.clear();
    g_record.slots[key_of(item, kind)] = slot;
    return slot;
}

void drop_slot(uint32_t slot) {
    Entry& e = g_record.entries[slot];
    g_record.slots.erase(key_of(e.item, e.kind));
    e.live = false;
    e.pending = e.fresh = false;
    e.item = nullptr;
    e.cells.clear();
    e.cells.shrink_to_fit();
    g_record.free_slots.push_back(slot);
}

// ---- Building and bringing up to date --------------------------------------------------

void clear_written() {
    SchGridTrace& t = sch_grid_trace();
    for (int32_t n : t.written) t.flags[static_cast<size_t>(n)] = 0;
    t.written.clear();
}

// Enters the page into the map (cleared before) and, when record is set, keeps the record.
void build(const Page* page, bool record) {
    SchGridTrace& t = sch_grid_trace();
    sch_grid_forget_record();
    if (!record) {
        for_each_item(page, [](uint8_t kind, const void* item) { enter(kind, item); });
        return;
    }
    const RoutingGrid& g = sch_grid();
    Record& r = g_record;
    r.page = page;
    r.format = page->format;
    r.rows = g.rows;
    r.columns = g.columns;
    r.words_per_row = g.words_per_row;
    r.bucket_rows = g.rows / kBucket + 1;
    r.bucket_columns = (4 * g.words_per_row) / kBucket + 1;
    r.buckets.assign(static_cast<size_t>(r.bucket_rows) * static_cast<size_t>(r.bucket_columns), {});
    r.bucket_seen.assign(r.buckets.size(), 0);
    t.flags.assign(static_cast<size_t>(sch_grid_cell_count()), 0);
    t.written.clear();
    bool twice = false;
    PartHashes cache;
    for (uint64_t& last : r.last_order) last = 0;
    r.pending.clear();
    sdb_set_change_listener(note_change);
    for_each_item(page, [&](uint8_t kind, const void* item) {
        if (r.slots.count(key_of(item, kind))) {
            // An item listed twice is entered twice, which one record cannot stand for.
            twice = true;
            enter(kind, item);
            return;
        }
        uint32_t slot = new_slot(kind, item);
        Entry& e = r.entries[slot];
        e.order = kind_order(kind) | ++r.last_order[kind];
        e.signature = signature(kind, item, cache);
        note_cells(e, SchGridTraceMode::RECORD);
        index_entry(slot);
    });
    t.mode = SchGridTraceMode::TRACK;
    r.valid = !twice;
    if (twice) sch_grid_forget_record();
}

void build_whole(const Page* page) {
    sch_clear_routing_grid();
    build(page, g_update != SCH_GRID_UPDATE_WHOLE);
}

// Adds a cell to those entered again.
void flag(int32_t n) {
    SchGridTrace& t = sch_grid_trace();
    if (!t.flags[static_cast<size_t>(n)]) {
        t.flags[static_cast<size_t>(n)] = 1;
        t.written.push_back(n);
    }
}

void flag_entry(const Entry& e) {
    for (int32_t n : e.cells) flag(n);
}

// Looks at an entry again: when what its marks depend on changed (or it is new), its old
// cells and its new ones are flagged for entering again.
void look_again(uint32_t slot, PartHashes& cache) {
    Entry& e = g_record.entries[slot];
    const uint64_t s = signature(e.kind, e.item, cache);
    if (!e.fresh && s == e.signature && e.item != g_left_out) return;
    if (!e.fresh) {
        flag_entry(e);
        unindex_entry(slot);
    }
    e.fresh = false;
    // The connection left out takes no cells; its signature is forgotten so that it is looked
    // at again once it is back.
    e.signature = e.item == g_left_out ? ~s : s;
    note_cells(e, SchGridTraceMode::PROBE);
    index_entry(slot);
    flag_entry(e);
}

void refresh() {
    RoutingGrid& g = sch_grid();
    const Page* page = sdb_state().current_page;
    if (!g.words || !page) return;
    SchGridWalk walk;
    Record& r = g_record;
    SchGridTrace& t = sch_grid_trace();
    if (!r.valid || r.page != page || r.format != page->format || r.rows != g.rows || r.columns != g.columns ||
        r.words_per_row != g.words_per_row) {
        build_whole(page);
        return;
    }
    const uint32_t generation = ++r.generation;
    // The connection left out goes from the map, and comes back at the next update.
    if (g_left_out) mark_pending(CONNECTION, g_left_out);
    // Only the items the database told of: the others are as they were entered.
    PartHashes cache;
    std::vector<uint32_t> pending;
    pending.swap(r.pending);
    for (uint32_t slot : pending) {
        Entry& e = r.entries[slot];
        if (!e.live || !e.pending) continue;
        e.pending = false;
        look_again(slot, cache);
    }
    if (g_left_out) {
        // Back on the page at the next update.
        auto it = r.slots.find(key_of(g_left_out, CONNECTION));
        if (it != r.slots.end() && !r.entries[it->second].pending) {
            r.entries[it->second].pending = true;
            r.pending.push_back(it->second);
        }
    }
    if (g.bands) std::memset(g.bands, 0, static_cast<size_t>(g.band_count) * sizeof(int16_t));
    // Past a share of the map, clearing it and entering everything costs less.
    if (t.written.size() > static_cast<size_t>(sch_grid_cell_count() / 8)) {
        build_whole(page);
        return;
    }
    // The items over the changed cells, in page order.
    const int32_t width = 4 * r.words_per_row;
    std::vector<uint32_t> again;
    for (int32_t n : t.written) {
        size_t b = static_cast<size_t>((n / width) / kBucket * r.bucket_columns + (n % width) / kBucket);
        if (r.bucket_seen[b] == generation) continue;
        r.bucket_seen[b] = generation;
        for (uint32_t slot : r.buckets[b]) {
            Entry& e = r.entries[slot];
            if (e.candidate == generation) continue;
            e.candidate = generation;
            again.push_back(slot);
        }
    }
    std::sort(again.begin(), again.end(),
              [&](uint32_t a, uint32_t b) { return r.entries[a].order < r.entries[b].order; });
    for (int32_t n : t.written) sch_grid_free_cell_number(n);
    t.mode = SchGridTraceMode::REPLAY;
    for (uint32_t slot : again) enter(r.entries[slot].kind, r.entries[slot].item);
    t.mode = SchGridTraceMode::TRACK;
    clear_written();
    // The database's own kept links of the page are checked with it.
    if (g_update == SCH_GRID_UPDATE_CHECKED && !g_left_out) g_untold += untold_changes(page) + sdb_stale_links(page);
}

// Every item of the page against the record just brought up to date: what the database did
// not tell of shows as an item missing from the record or kept by it after it went, a
// signature that differs or an item out of its place.
std::string untold_changes(const Page* page) {
    static const char* const names[] = {"part", "connection", "text", "polyline", "format text",
                                        "format polyline", "format areas"};
    Record& r = g_record;
    std::string out;
    uint64_t last = 0;
    size_t met = 0;
    PartHashes cache;
    for_each_item(page, [&](uint8_t kind, const void* item) {
        auto it = r.slots.find(key_of(item, kind));
        if (it == r.slots.end()) {
            out += std::string("unrecorded ") + names[kind] + "\n";
            return;
        }
        ++met;
        const Entry& e = r.entries[it->second];
        if (signature(kind, item, cache) != e.signature) out += std::string("changed ") + names[kind] + "\n";
        if (e.order <= last) out += std::string("out of place ") + names[kind] + "\n";
        last = e.order;
    });
    size_t live = 0;
    for (const Entry& e : r.entries) live += e.live;
    if (live != met) out += "recorded but gone\n";
    return out;
}

// ---- Changes told by the database ------------------------------------------------------

// An item told changed: looked at again at the next update (nothing when it is not on the
// recorded page).
void mark_pending(uint8_t kind, const void* item) {
    Record& r = g_record;
    auto it = r.slots.find(key_of(item, kind));
    if (it == r.slots.end()) return;
    Entry& e = r.entries[it->second];
    if (e.pending) return;
    e.pending = true;
    r.pending.push_back(it->second);
}

// An item appended to its list on the recorded page: last of its kind.
void listed(uint8_t kind, const void* item) {
    Record& r = g_record;
    if (r.slots.count(key_of(item, kind))) {
        // Listed twice, or listed again without being taken off: a build sorts it out.
        sch_grid_forget_record();
        return;
    }
    const uint32_t slot = new_slot(kind, item);
    Entry& e = r.entries[slot];
    e.order = kind_order(kind) | ++r.last_order[kind];
    e.fresh = true;
    e.pending = true;
    r.pending.push_back(slot);
}

// An item taken off the page: its cells are entered again without it.
void unlisted(uint8_t kind, const void* item) {
    Record& r = g_record;
    auto it = r.slots.find(key_of(item, kind));
    if (it == r.slots.end()) return;
    const uint32_t slot = it->second;
    flag_entry(r.entries[slot]);
    if (!r.entries[slot].fresh) unindex_entry(slot);
    drop_slot(slot);
}

// The connections of a signal on the recorded page: the pins at their ends, or the symbols
// drawn at them, changed.
void signal_changed(const Signal* s) {
    if (!s || !s->connections) return;
    ring_for_each<Connection>(s->connections, [](Connection* c) {
        if (c->page == g_record.page) mark_pending(CONNECTION, c);
    });
}

// A part moved or came or went: so did the pins of its signals, and those of the buses that
// list a member's pin of it (a bus lists its members' pins without being their signal).
void pins_changed(const Placement* p) {
    bool member = false;
    for (const PinInstance* pin : p->pins) {
        if (!pin) continue;
        signal_changed(pin->signal);
        member = member || (pin->signal && (pin->signal->flags & 3) == 2);
    }
    Level* level = g_record.page ? g_record.page->level : nullptr;
    if (!member || !level) return;
    for (const Signal* bus : sdb_level_buses(level)) {
        bool lists = false;
        ring_for_each<ReferenceCell>(bus->pins, [&](ReferenceCell* r) {
            auto* pin = static_cast<const PinInstance*>(r->target);
            lists = lists || (pin && pin->placement == p);
        });
        if (lists) signal_changed(bus);
    }
}

void note_change(SdbChange change, const void* item, const Page* page) {
    Record& r = g_record;
    if (!r.valid) return;
    switch (change) {
    case SDB_PLACEMENT_LISTED:
        if (page != r.page) return;
        listed(PART, item);
        if (r.valid) pins_changed(static_cast<const Placement*>(item));
        break;
    case SDB_PLACEMENT_UNLISTED:
        unlisted(PART, item);
        pins_changed(static_cast<const Placement*>(item));
        break;
    case SDB_PLACEMENT_CHANGED:
        mark_pending(PART, item);
        pins_changed(static_cast<const Placement*>(item));
        break;
    case SDB_CONNECTION_LISTED:
        if (page == r.page) listed(CONNECTION, item);
        break;
    case SDB_CONNECTION_UNLISTED: unlisted(CONNECTION, item); break;
    case SDB_CONNECTION_CHANGED: mark_pending(CONNECTION, item); break;
    case SDB_TEXT_LISTED:
        if (page == r.page) listed(TEXT, item);
        break;
    case SDB_TEXT_UNLISTED:
        unlisted(TEXT, item);
        if (r.slots.count(key_of(item, FORMAT_TEXT))) sch_grid_forget_record();
        break;
    case SDB_TEXT_CHANGED:
        mark_pending(TEXT, item);
        if (r.slots.count(key_of(item, FORMAT_TEXT))) sch_grid_forget_record();
        break;
    case SDB_POLYLINE_LISTED:
        if (page == r.page) listed(POLYLINE, item);
        break;
    case SDB_POLYLINE_UNLISTED:
        unlisted(POLYLINE, item);
        if (r.slots.count(key_of(item, FORMAT_POLYLINE))) sch_grid_forget_record();
        break;
    case SDB_POLYLINE_CHANGED:
        mark_pending(POLYLINE, item);
        if (r.slots.count(key_of(item, FORMAT_POLYLINE))) sch_grid_forget_record();
        break;
    case SDB_SIGNAL_CHANGED: signal_changed(static_cast<const Signal*>(item)); break;
    case SDB_PAGE_CHANGED:
        if (!page || page == r.page) sch_grid_forget_record();
        break;
    }
}

}  // namespace


void sch_grid_item_marked(SchGridMarked what, const void* item) {
    Record& r = g_record;
    if (!r.valid) return;
    const uint8_t kinds[] = {PART, CONNECTION, TEXT, POLYLINE};
    const uint8_t kind = kinds[static_cast<int>(what)];
    if (!r.slots.count(key_of(item, kind))) {
        sch_grid_forget_record();
        return;
    }
    mark_pending(kind, item);
    if (kind == PART) pins_changed(static_cast<const Placement*>(item));
}

void sch_grid_forget_record() {
    Record& r = g_record;
    SchGridTrace& t = sch_grid_trace();
    t.mode = SchGridTraceMode::OFF;
    t.cells = nullptr;
    if (!r.valid && r.entries.empty()) return;
    r.valid = false;
    r.entries.clear();
    r.free_slots.clear();
    r.slots.clear();
    r.buckets.clear();
    r.bucket_seen.clear();
    r.pending.clear();
    t.flags.clear();
    t.written.clear();
}

void sch_grid_free_record() {
    sch_grid_forget_record();
    g_record = Record{};
    g_update = SCH_GRID_UPDATE_CHANGED;
    g_untold.clear();
    SchGridTrace& t = sch_grid_trace();
    t.flags = {};
    t.written = {};
}

void sch_build_routing_grid() {
    const Page* page = sdb_state().current_page;
    if (!sch_grid().words || !page) return;
    SchGridWalk walk;
    build(page, sch_grid_trace().pristine && g_update != SCH_GRID_UPDATE_WHOLE);
}

void sch_refresh_routing_grid() { refresh(); }

std::string sch_grid_take_untold_changes() {
    std::string out;
    out.swap(g_untold);
    return out;
}

void sch_grid_set_update(SchGridUpdate update) {
    g_update = update;
    sch_grid_forget_record();
}

void sch_refresh_routing_grid_without(const Connection* connection) {
    g_left_out = connection;
    refresh();
    g_left_out = nullptr;
}
