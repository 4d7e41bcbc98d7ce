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
    uint32_t order = 0;         // place in page order at the last build or refresh
    uint32_t seen = 0;          // the refresh that met the item last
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
};

Record g_record;
SchGridUpdate g_update = SCH_GRID_UPDATE_CHANGED;
const Connection* g_left_out = nullptr;

uint64_t key_of(const void* item, uint8_t kind) {
    return (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(item)) << 3) | kind;
}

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

// Where a placement stands: page, grid point, orientation, flags and scale in two words.
void add_position(Hash& h, const Placement* p) {
    h.add_ptr(p->page);
    h.add(static_cast<uint64_t>(static_cast<uint16_t>(p->grid_x)) << 48 |
          static_cast<uint64_t>(static_cast<uint16_t>(p->grid_y)) << 32 |
          static_cast<uint64_t>(static_cast<uint16_t>(p->orientation)) << 16 | static_cast<uint16_t>(p->flags));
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
        h.add(c->signal->flags);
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
    enter(e.kind, e.item);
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
    e.seen = e.candidate = 0;
    g_record.slots[key_of(item, kind)] = slot;
    return slot;
}

void drop_slot(uint32_t slot) {
    Entry& e = g_record.entries[slot];
    g_record.slots.erase(key_of(e.item, e.kind));
    e.live = false;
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
    uint32_t order = 0;
    PartHashes cache;
    for_each_item(page, [&](uint8_t kind, const void* item) {
        if (r.slots.count(key_of(item, kind))) {
            // An item listed twice is entered twice, which one record cannot stand for.
            twice = true;
            enter(kind, item);
            return;
        }
        uint32_t slot = new_slot(kind, item);
        Entry& e = r.entries[slot];
        e.order = ++order;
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
    build(page, g_update == SCH_GRID_UPDATE_CHANGED);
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
    uint32_t order = 0, last_kept = 0;
    bool reordered = false;
    PartHashes cache;
    for_each_item(page, [&](uint8_t kind, const void* item) {
        if (reordered) return;
        ++order;
        auto it = r.slots.find(key_of(item, kind));
        const uint64_t s = signature(kind, item, cache);
        uint32_t slot;
        if (it == r.slots.end()) {
            slot = new_slot(kind, item);
        } else {
            slot = it->second;
            Entry& e = r.entries[slot];
            if (e.seen == generation) {
                reordered = true;   // listed twice
                return;
            }
            if (s == e.signature) {
                // Kept as it was: it must keep its place among the other kept items.
                if (e.order < last_kept) reordered = true;
                last_kept = e.order;
                e.order = order;
                e.seen = generation;
                return;
            }
            flag_entry(e);
            unindex_entry(slot);
        }
        Entry& e = r.entries[slot];
        e.signature = s;
        e.order = order;
        e.seen = generation;
        note_cells(e, SchGridTraceMode::PROBE);
        index_entry(slot);
        flag_entry(e);
    });
    if (reordered) {
        build_whole(page);
        return;
    }
    for (uint32_t slot = 0; slot < r.entries.size(); ++slot) {
        Entry& e = r.entries[slot];
        if (!e.live || e.seen == generation) continue;
        flag_entry(e);
        unindex_entry(slot);
        drop_slot(slot);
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
}

}  // namespace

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
    t.flags.clear();
    t.written.clear();
}

void sch_grid_free_record() {
    sch_grid_forget_record();
    g_record = Record{};
    g_update = SCH_GRID_UPDATE_CHANGED;
    SchGridTrace& t = sch_grid_trace();
    t.flags = {};
    t.written = {};
}

void sch_build_routing_grid() {
    const Page* page = sdb_state().current_page;
    if (!sch_grid().words || !page) return;
    SchGridWalk walk;
    build(page, sch_grid_trace().pristine && g_update == SCH_GRID_UPDATE_CHANGED);
}

void sch_refresh_routing_grid() { refresh(); }

void sch_grid_set_update(SchGridUpdate update) {
    g_update = update;
    sch_grid_forget_record();
}

void sch_refresh_routing_grid_without(const Connection* connection) {
    g_left_out = connection;
    refresh();
    g_left_out = nullptr;
}
