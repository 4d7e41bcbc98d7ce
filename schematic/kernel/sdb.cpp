// The schematic drawing database: records, constructors, lookups and freeing.
#include "schematic/kernel/sdb.h"

#include <cstdio>

#include "base/elog.h"
#include "base/mem.h"
#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"

namespace {

// The one database: sdb_state hands it out, and sdb_free_all resets it while keeping only its
// hooks.
SchematicDatabase g_db;

// Callers test the head for null, since running out of memory makes no ring.
RingNode* new_ring() { return ring_new(); }

// Members still on the ring are unlinked, not freed, before the head itself goes; a null head is
// passed over.
void free_ring_head(RingNode*& head) {
    if (!head) return;
    ring_clear(head, RING_UNLINK_ONLY);
    mem_dispose(head);
}

// The record leaves its ring before it is deleted, so no ring keeps a freed node; null is passed
// over.
template <class T>
void unlink_and_delete(T*& record) {
    if (!record) return;
    ring_unlink(record);
    mem_delete(record);
}

// Removes every reference cell of a ring that points at target.
bool drop_refs(RingNode* head, const void* target) {
    // The cells go, not their targets. The result tells callers whether a change notice is due.
    bool dropped = false;
    ring_for_each<ReferenceCell>(head, [&](ReferenceCell* c) {
        if (c->target == target) {
            unlink_and_delete(c);
            dropped = true;
        }
    });
    return dropped;
}

// Takes a part or a connection off its page's list: through the cell it keeps when that is
// still its own (a page lists each once), else by a search of the list. The kept cell is
// forgotten.
template <class T>
void drop_page_refs(RingNode* head, T* item, ReferenceCell*& kept) {
    // The kept cell is cleared first, so the item never points at a cell that has gone, whichever
    // way it is removed.
    ReferenceCell* cell = kept;
    kept = nullptr;
    // The kept cell is used only while it still targets the item; anything else falls back to the
    // search.
    if (cell && cell->target == item) {
        unlink_and_delete(cell);
        return;
    }
    drop_refs(head, item);
}

// Takes a component off its type's list of instances: through the cell it keeps when that is
// still its own, else by a search of the list.
void drop_type_cell(CompType* t, Component* c) {
    // As for pages: the type cell is forgotten first and used only while it still names the
    // component.
    ReferenceCell* cell = c->type_cell;
    c->type_cell = nullptr;
    if (cell && cell->target == c) {
        unlink_and_delete(cell);
        return;
    }
    drop_refs(t->instances, c);
}

// There is at most one listener; null sends no notices.
SdbChangeListener g_change_listener = nullptr;

// Connections of a level's signals that lie on a page without the page referencing them
// (a second connection of a signal on one page is kept as a plain record).
std::vector<Connection*> unreferenced_connections(Level* level, Page* page) {
    // Every connection of the level's signals that names the page is collected. Callers use it
    // only after the page's listed connections have been freed or had their page cleared, so what
    // remains are the plain records. A null level gives none.
    std::vector<Connection*> out;
    if (!level) return out;
    for (RingNode* n = ring_first(level->signals); n; n = ring_first(n))
        for (RingNode* c = ring_first(static_cast<Signal*>(n)->connections); c; c = ring_first(c))
            if (static_cast<Connection*>(c)->page == page) out.push_back(static_cast<Connection*>(c));
    return out;
}

void free_reference_texts(RingNode*& head) {
    ring_for_each<ReferenceText>(head, [](ReferenceText* t) { unlink_and_delete(t); });
    free_ring_head(head);
}

}  // namespace

SchematicDatabase& sdb_state() { return g_db; }

// Replaces any earlier listener; null turns notices off.
void sdb_set_change_listener(SdbChangeListener listener) { g_change_listener = listener; }

// The page may be null, as for the page-wide notices sent while freeing.
void sdb_note_change(SdbChange change, const void* item, const Page* page) {
    if (g_change_listener) g_change_listener(change, item, page);
}

// The signal is appended at the ring's end. A signal whose low two flag bits are 1 is a bus, and
// listing one moves the bus epoch on, so each level's cached bus list is rebuilt on its next use.
void sdb_list_signal(Level* level, Signal* s) {
    if (!level || !s) return;
    ring_insert_before(s, level->signals);
    if ((s->flags & 3) == 1) ++g_db.bus_epoch;
}

// The cache counts as current when its stamp is the epoch plus one, so a stamp of 0 never does.
// The vector returned is the level's own, and it is cleared and refilled after a bus is listed or
// freed, which is why callers that send notices while walking it copy it.
const std::vector<Signal*>& sdb_level_buses(Level* level) {
    if (level->buses_made != g_db.bus_epoch + 1) {
        level->buses.clear();
        ring_for_each<Signal>(level->signals, [&](Signal* s) {
            if ((s->flags & 3) == 1) level->buses.push_back(s);
        });
        level->buses_made = g_db.bus_epoch + 1;
    }
    return level->buses;
}

// Returns one line per broken link found, and an empty string when none is found or the page is
// null. The bus cache is compared with a fresh scan only while it claims to be current. Listed
// connections must keep their own page cell and strictly rising page orders along the ring. Listed
// parts must keep their own page cell when they keep one, and each part's component must still
// find its type cell on its type's instance list, pointing back at it.
std::string sdb_stale_links(const Page* page) {
    std::string out;
    if (!page) return out;
    if (Level* level = page->level; level && level->buses_made == g_db.bus_epoch + 1) {
        std::vector<Signal*> buses;
        ring_for_each<Signal>(level->signals, [&](Signal* s) {
            if ((s->flags & 3) == 1) buses.push_back(s);
        });
        if (buses != level->buses) out += "stale list of buses\n";
    }
    // Below every order, so the first listed connection always passes.
    int64_t last = INT64_MIN;
    ring_for_each<ReferenceCell>(page->connections, [&](ReferenceCell* r) {
        auto* c = static_cast<Connection*>(r->target);
        if (!c) return;
        if (c->page_cell != r) out += "stale page cell of a connection\n";
        if (c->page_order <= last) out += "connection out of page order\n";
        last = c->page_order;
    });
    ring_for_each<ReferenceCell>(page->placements, [&](ReferenceCell* r) {
        auto* p = static_cast<Placement*>(r->target);
        if (!p) return;
        if (p->page_cell && p->page_cell != r) out += "stale page cell of a part\n";
        Component* c = sdb_owner_component(p);
        // Components without a type or a type cell are not checked.
        if (!c || !c->type || !c->type_cell) return;
        bool listed = false;
        ring_for_each<ReferenceCell>(c->type->instances, [&](ReferenceCell* q) { listed = listed || q == c->type_cell; });
        if (!listed || c->type_cell->target != c) out += "stale type cell of a component\n";
    });
    return out;
}

// The years are counted from March, so a leap day falls at the end of its year; an era of 400
// years holds 146097 days. The time of day is then added as seconds (hour 1, minute 2, second 3
// add 3723), and the sum is narrowed to 32 bits.
int32_t sdb_clock_seconds() {
    PlatDateTime t = plat_now();
    // Days from 1970-01-01 to the date (proleptic Gregorian calendar).
    int y = t.year - (t.month <= 2 ? 1 : 0);
    // Integer division rounds toward zero, so negative years are shifted first to land in the
    // right era.
    int era = (y >= 0 ? y : y - 399) / 400;
    int yoe = y - era * 400;
    int mp = (t.month + 9) % 12;
    int doy = (153 * mp + 2) / 5 + t.day - 1;
    int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    int64_t days = static_cast<int64_t>(era) * 146097 + doe - 719468;
    return static_cast<int32_t>(days * 86400 + t.hour * 3600 + t.minute * 60 + t.second);
}

// When the show hook is set it takes the text in place of the console; sdb_report does the same
// with the error log.
void sdb_show(const char* text) {
    if (g_db.hooks.show)
        g_db.hooks.show(text);
    else
        plat_console_puts(text);
}

void sdb_report(const char* text) {
    if (g_db.hooks.report)
        g_db.hooks.report(text);
    else
        elog_write(text);
}

// A valid name passes quietly. An invalid one returns false and is reported with at most its first
// 79 characters, control characters shown as '?', so "A\tB" is shown as "A?B".
bool sdb_check_name(const std::string& name) {
    if (lib_field_ok(name)) return true;
    std::string shown;
    for (unsigned char c : name.substr(0, 79)) shown += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
    std::string msg = "\nSorry, \"" + shown + "\" is not a valid name.";
    sdb_report(msg.c_str());
    return false;
}

// Any angle becomes 0 .. 359: -90 gives 270 and 450 gives 90.
int16_t sdb_normal_orientation(int degrees) {
    int d = degrees % 360;
    if (d < 0) d += 360;
    return static_cast<int16_t>(d);
}

// Frees whatever is there first, so it may be called again. It makes every list head, the root
// level (listed on the levels) and four direction pins. A failure anywhere frees everything again
// and returns false, leaving the database empty.
bool sdb_init() {
    sdb_free_all();
    RingNode** lists[] = {&g_db.macro_hierarchy, &g_db.scratch_segments, &g_db.formats,
                          &g_db.special_data,    &g_db.types,            &g_db.levels,
                          &g_db.libraries,       &g_db.route_scratch1,   &g_db.route_scratch2,
                          &g_db.reference_texts2, &g_db.reference_texts1, &g_db.files_read};
    bool made = true;
    // new_ring is called before made is tested, so every head is tried even after one fails, and
    // sdb_free_all then finds each list either made or null.
    for (RingNode** l : lists) made = (*l = new_ring()) != nullptr && made;
    g_db.start_time = sdb_clock_seconds();
    g_db.root_level = made ? sdb_new_level(0) : nullptr;
    made = made && g_db.root_level;
    if (made) ring_insert_before(g_db.root_level, g_db.levels);
    g_db.current_level = g_db.root_level;
    // Each direction pin has no placement, and its definition's second end lies one unit along one
    // axis, in this order.
    static const float ends[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (int i = 0; i < 4 && made; ++i) {
        PinDef* def = sdb_new_pin_def(0, 0);
        PinInstance* pin = def ? sdb_new_pin_instance(nullptr, def) : nullptr;
        if (!pin) {
            // The definition made for a pin that could not be made goes with it.
            sdb_free_pin_def(def);
            made = false;
            break;
        }
        def->x2 = ends[i][0];
        def->y2 = ends[i][1];
        g_db.direction_pins[i] = pin;
    }
    if (!made) sdb_free_all();
    return made;
}

// A notice for the whole page goes out first. Then components lose their macro level before any
// level goes, so none is reached after its level is freed. Levels, types, special data, libraries,
// read-file names and direction pins follow, and the list heads go last.
void sdb_free_all() {
    sdb_note_change(SDB_PAGE_CHANGED, nullptr, nullptr);
    // Every list is looked at, not only when there are levels: a start that ran out of
    // memory made some lists and not others.
    // Every level goes: components must not reach a macro level freed before theirs.
    ring_for_each<Level>(g_db.levels, [](Level* l) {
        ring_for_each<Component>(l->components, [](Component* c) { c->macro_level = nullptr; });
    });
    ring_for_each<Level>(g_db.levels, [](Level* l) { sdb_free_level(l); });
    ring_for_each<CompType>(g_db.types, [](CompType* t) { sdb_free_component_type(t); });
    ring_for_each<SpecialData>(g_db.special_data, [](SpecialData* s) { sdb_free_special_data(s); });
    ring_for_each<Library>(g_db.libraries, [](Library* l) { sdb_free_library(l); });
    ring_for_each<NameCell>(g_db.files_read, [](NameCell* c) { unlink_and_delete(c); });
    // Each direction pin owns its definition, so both go together.
    for (PinInstance*& p : g_db.direction_pins) {
        if (!p) continue;
        sdb_free_pin_def(p->def);
        mem_delete(p);
    }
    RingNode** lists[] = {&g_db.macro_hierarchy, &g_db.scratch_segments, &g_db.formats,
                          &g_db.special_data,    &g_db.types,            &g_db.levels,
                          &g_db.libraries,       &g_db.route_scratch1,   &g_db.route_scratch2,
                          &g_db.reference_texts2, &g_db.reference_texts1, &g_db.files_read};
    for (RingNode** l : lists) {
        // Scratch lists hold plain cells the editor made; the formats belong to the
        // format reader, which frees them itself.
        if (*l) ring_clear(*l, l == &g_db.formats ? RING_UNLINK_ONLY : RING_DISPOSE);
        free_ring_head(*l);
    }
    // The hooks survive the reset, so the callbacks set by the editor stay in place across
    // sdb_init.
    SdbHooks hooks = g_db.hooks;
    g_db = SchematicDatabase{};
    g_db.hooks = hooks;
}

// ---- Constructors -------------------------------------------------------------------

ReferenceCell* sdb_new_ref_cell(void* target) {
    ReferenceCell* c = mem_new<ReferenceCell>();
    if (!c) return nullptr;
    c->target = target;
    return c;
}

LineRecord* sdb_new_line_record(int32_t a, int32_t b, int32_t c, int32_t d) {
    LineRecord* r = mem_new<LineRecord>();
    if (!r) return nullptr;
    r->values[0] = a;
    r->values[1] = b;
    r->values[2] = c;
    r->values[3] = d;
    return r;
}

// The name is checked before anything is made. A signal whose two rings could not both be made is
// freed through sdb_free_signal.
Signal* sdb_new_signal(const std::string& name) {
    if (!sdb_check_name(name)) return nullptr;
    Signal* s = mem_new<Signal>();
    if (!s) return nullptr;
    s->name = name;
    s->pins = new_ring();
    s->connections = new_ring();
    if (!s->pins || !s->connections) sdb_free_signal(s);
    return s;
}

Placement* sdb_new_placement(PartOwner* owner, FuncPart* part, int pin_count) {
    Placement* p = mem_new<Placement>();
    if (!p) return nullptr;
    p->component = owner;
    p->part = part;
    p->scale = 1.0f;
    // A negative count makes no pins; every pin slot starts null.
    p->pins.assign(pin_count > 0 ? pin_count : 0, nullptr);
    return p;
}

Component* sdb_alloc_component(const std::string& identity, int part_count) {
    if (!sdb_check_name(identity)) return nullptr;
    Component* c = mem_new<Component>();
    if (!c) return nullptr;
    c->kind = SDB_KIND_COMPONENT;
    c->identity = identity;
    c->placements.assign(part_count > 0 ? part_count : 0, nullptr);
    return c;
}

SpecialData* sdb_new_special_data(const std::string& source, int value, int rows,
                                  const std::string& name) {
    // Both names are checked before the record is made. Rows are held to 0 .. INT16_MAX, and each
    // prompt, default and character row gets one entry per row. The record goes straight onto the
    // database's special-data list.
    if (!sdb_check_name(name) || !sdb_check_name(source)) return nullptr;
    SpecialData* s = mem_new<SpecialData>();
    if (!s) return nullptr;
    s->name = name;
    s->source = source;
    s->value = static_cast<int16_t>(value);
    s->rows = static_cast<int16_t>(rows < 0 ? 0 : rows > INT16_MAX ? INT16_MAX : rows);
    s->prompts.assign(s->rows, std::string());
    s->defaults.assign(s->rows, std::string());
    for (auto& c : s->chars) c.assign(s->rows, ' ');
    ring_insert_before(s, g_db.special_data);
    return s;
}

Parameter* sdb_new_parameter(const std::string& name, int32_t value, const std::string& text) {
    if (!sdb_check_name(name) || !sdb_check_name(text)) return nullptr;
    Parameter* p = mem_new<Parameter>();
    if (!p) return nullptr;
    p->name = name;
    p->value = value;
    p->text = text;
    return p;
}

Library* sdb_new_source_library(const std::string& name) {
    if (!sdb_check_name(name)) return nullptr;
    Library* l = mem_new<Library>();
    if (!l) return nullptr;
    l->name = name;
    return l;
}

NameCell* sdb_new_name_cell(const std::string& text) {
    NameCell* c = mem_new<NameCell>();
    if (!c) return nullptr;
    c->text = text;
    return c;
}

// When a ring head cannot be made, sdb_free_level frees the level and nulls the pointer, so null
// is returned.
Level* sdb_new_level(int part_count) {
    Level* l = mem_new<Level>();
    if (!l) return nullptr;
    l->kind = SDB_KIND_LEVEL;
    l->placements.assign(part_count > 0 ? part_count : 0, nullptr);
    l->signals = new_ring();
    l->components = new_ring();
    l->pages = new_ring();
    if (!l->signals || !l->components || !l->pages) sdb_free_level(l);
    return l;
}

// If a head fails, the others and the page are freed directly, since the page is on no list yet. A
// page that is made is appended to its level's pages when there is a level, and the
// make-page-texts hook runs last.
Page* sdb_new_page(const std::string& name, SheetFormat* format, Level* level) {
    if (!sdb_check_name(name)) return nullptr;
    Page* p = mem_new<Page>();
    if (!p) return nullptr;
    p->name = name;
    p->level = level;
    p->format = format;
    p->placements = new_ring();
    p->connections = new_ring();
    p->texts = new_ring();
    p->polylines = new_ring();
    if (!p->placements || !p->connections || !p->texts || !p->polylines) {
        for (RingNode** head : {&p->placements, &p->connections, &p->texts, &p->polylines}) free_ring_head(*head);
        mem_delete(p);
        return nullptr;
    }
    if (level) ring_insert_before(p, level->pages);
    if (g_db.hooks.make_page_texts) g_db.hooks.make_page_texts(p);
    return p;
}

// The connection is appended to its signal's connections. With reference and a page it is also
// listed on the page through a cell it keeps, taking the next page order so that orders rise along
// the page's list. Any failure frees it and returns null.
Connection* sdb_new_connection(Page* page, Signal* signal, bool reference, uint8_t flags) {
    Connection* c = mem_new<Connection>();
    if (!c) return nullptr;
    c->page = page;
    c->signal = signal;
    c->flags = flags;
    c->legs = new_ring();
    c->points = new_ring();
    c->names = new_ring();
    c->page_refs = new_ring();
    ReferenceCell* cell = reference && page ? sdb_new_ref_cell(c) : nullptr;
    if (!c->legs || !c->points || !c->names || !c->page_refs || (reference && page && !cell)) {
        mem_delete(cell);
        // Cleared so that freeing the connection does not look for a page cell that was never
        // added.
        c->page = nullptr;
        sdb_free_connection(c);
        return nullptr;
    }
    if (signal) ring_insert_before(c, signal->connections);
    if (cell) {
        ring_insert_before(cell, page->connections);
        c->page_cell = cell;
        c->page_order = ++g_db.last_page_order;
        sdb_note_change(SDB_CONNECTION_LISTED, c, page);
    }
    return c;
}

// Refuses a null page or connection, and one already listed through its own cell. Otherwise it
// appends a new cell and gives the next page order, as sdb_new_connection does.
bool sdb_list_page_connection(Page* page, Connection* c) {
    if (!page || !c || (c->page_cell && c->page_cell->target == c)) return false;
    ReferenceCell* cell = sdb_new_ref_cell(c);
    if (!cell) return false;
    ring_insert_before(cell, page->connections);
    c->page_cell = cell;
    c->page_order = ++g_db.last_page_order;
    sdb_note_change(SDB_CONNECTION_LISTED, c, page);
    return true;
}

// Each call gives a smaller order than the call before. It serves a connection the caller has
// moved to the front of the page's list.
void sdb_page_connection_moved_first(Connection* c) {
    if (c) c->page_order = --g_db.first_page_order;
}

// A type starts with its library name unset and its symbol kind, second name and both pin texts as
// "#". Null comes back when the name fails or a ring cannot be made, since sdb_free_component_type
// nulls the pointer.
CompType* sdb_new_component_type(const std::string& name, int part_count) {
    if (!sdb_check_name(name)) return nullptr;
    CompType* t = mem_new<CompType>();
    if (!t) return nullptr;
    t->name = name;
    t->library_name = LIB_UNSPEC;
    t->symbol_kind = "#";
    t->second = "#";
    t->pin_texts[0] = "#";
    t->pin_texts[1] = "#";
    t->aliases = new_ring();
    t->parameters = new_ring();
    t->pin_names = new_ring();
    t->instances = new_ring();
    t->parts.assign(part_count > 0 ? part_count : 0, nullptr);
    if (!t->aliases || !t->parameters || !t->pin_names || !t->instances) sdb_free_component_type(t);
    return t;
}

// The pin count is the sum of the two magnitudes: -3 and 5 make 8 pin slots, all null. The number
// is kept in a byte.
FuncPart* sdb_new_func_part(int number, int negative, int positive) {
    FuncPart* f = mem_new<FuncPart>();
    if (!f) return nullptr;
    f->number = static_cast<uint8_t>(number);
    f->negative = static_cast<int16_t>(negative);
    f->positive = static_cast<int16_t>(positive);
    int n = (negative < 0 ? -negative : negative) + (positive < 0 ? -positive : positive);
    f->pins.assign(n, nullptr);
    return f;
}

// The points are copied. A null points array leaves count zeros, and a count of 0 or less makes
// none.
Polyline* sdb_new_polyline(int line_type, double width, const float* points, int count) {
    Polyline* p = mem_new<Polyline>();
    if (!p) return nullptr;
    p->line_type = static_cast<uint8_t>(line_type);
    p->width = static_cast<float>(width);
    if (count > 0) p->points.assign(count, 0.0f);
    for (int i = 0; points && i < count; ++i) p->points[i] = points[i];
    return p;
}

// The width comes from the reference-width hook, held to 0 .. 80, and is 0 without a page, format
// or hook. It is kept in the high byte of info and as the length of the blank text: a width of 12
// gives info 3072 and 12 spaces.
ReferenceText* sdb_new_reference_text(Page* page) {
    int width = 0;
    if (page && page->format && g_db.hooks.reference_width)
        width = g_db.hooks.reference_width(page->format);
    if (width < 0) width = 0;
    if (width > 80) width = 80;
    ReferenceText* r = mem_new<ReferenceText>();
    if (!r) return nullptr;
    r->info = static_cast<int16_t>(width << 8);
    r->text.assign(width, ' ');
    return r;
}

PinInstance* sdb_new_pin_instance(Placement* placement, PinDef* def) {
    PinInstance* p = mem_new<PinInstance>();
    if (!p) return nullptr;
    p->placement = placement;
    p->def = def;
    return p;
}

PinDef* sdb_new_pin_def(int number, int value) {
    PinDef* d = mem_new<PinDef>();
    if (!d) return nullptr;
    d->number = static_cast<int16_t>(number);
    d->value = static_cast<int16_t>(value);
    return d;
}

Point* sdb_new_point(double x, double y) {
    Point* p = mem_new<Point>();
    if (!p) return nullptr;
    p->x = static_cast<float>(x);
    p->y = static_cast<float>(y);
    return p;
}

RoutePoint* sdb_new_route_point(PinInstance* pin) {
    RoutePoint* p = mem_new<RoutePoint>();
    if (!p) return nullptr;
    p->pin = pin;
    return p;
}

PinEntry* sdb_new_pin_entry() { return mem_new<PinEntry>(); }

// A given points ring becomes the leg's. Without one a new head is made, and if that fails the leg
// is freed.
RouteLeg* sdb_new_route_leg(RingNode* points, int state, int byte) {
    RouteLeg* l = mem_new<RouteLeg>();
    if (!l) return nullptr;
    l->points = points ? points : new_ring();
    if (!l->points) {
        mem_delete(l);
        return nullptr;
    }
    l->state = static_cast<int16_t>(state);
    l->byte = static_cast<uint8_t>(byte);
    return l;
}

// Null texts give count empty strings; a count of 0 or less gives none.
StringArray* sdb_new_string_array(int count, const std::string* texts) {
    StringArray* a = mem_new<StringArray>();
    if (!a) return nullptr;
    for (int i = 0; i < count; ++i) a->texts.push_back(texts ? texts[i] : std::string());
    return a;
}

Symbol* sdb_new_symbol(double size) {
    Symbol* s = mem_new<Symbol>();
    if (!s) return nullptr;
    s->size = static_cast<float>(size);
    s->height = 8.0f;
    s->polylines = new_ring();
    s->texts = new_ring();
    if (!s->polylines || !s->texts) sdb_free_symbol(s);
    return s;
}

ItemRef* sdb_new_item_ref(void* target, int index) {
    ItemRef* r = mem_new<ItemRef>();
    if (!r) return nullptr;
    r->target = target;
    r->index = static_cast<int16_t>(index);
    return r;
}

Text* sdb_new_text(double x, double y, double height, double width) {
    Text* t = mem_new<Text>();
    if (!t) return nullptr;
    t->x = static_cast<float>(x);
    t->y = static_cast<float>(y);
    t->height = static_cast<float>(height);
    t->width = static_cast<float>(width);
    t->spacing = 0.33f;
    return t;
}

RouteNode* sdb_new_route_node(double x, double y, int grid_i, int grid_j, int a, int b) {
    RouteNode* n = mem_new<RouteNode>();
    if (!n) return nullptr;
    n->x = x;
    n->y = y;
    n->grid_i = static_cast<int16_t>(grid_i);
    n->grid_j = static_cast<int16_t>(grid_j);
    n->values[0] = static_cast<int16_t>(a);
    n->values[1] = static_cast<int16_t>(b);
    return n;
}

// ---- Composite operations -----------------------------------------------------------

Component* sdb_new_component(const std::string& identity) {
    // Builds an instance of the current type: one placement per func part, each with one pin
    // instance per pin definition. Null comes back when there is no current type, the identity
    // fails or memory runs out. The component is not put on any list here.
    CompType* t = g_db.current_type;
    if (!t) return nullptr;
    Component* c = sdb_alloc_component(identity, static_cast<int>(t->parts.size()));
    if (!c) return nullptr;
    // Counted before the parts are made, so the delete after a failure brings the count back.
    ++t->instance_count;
    c->type = t;
    c->macro_level = t->level;
    for (size_t i = 0; i < t->parts.size(); ++i) {
        FuncPart* f = t->parts[i];
        int n = f ? static_cast<int>(f->pins.size()) : 0;
        Placement* p = sdb_new_placement(c, f, n);
        // Stored before its pins are made, so a failure part way through leaves every placement
        // and pin made so far where the delete finds it; the slots not yet made are null.
        c->placements[i] = p;
        bool made = p != nullptr;
        for (int k = 0; k < n && made; ++k) made = (p->pins[k] = sdb_new_pin_instance(p, f->pins[k])) != nullptr;
        if (!made) {
            // Out of memory: the component goes again, as if it had never been made.
            sdb_delete_component(c);
            return nullptr;
        }
    }
    return c;
}

// Makes the component with type as the current type for this call only. It is then listed on the
// level, when one is given, and on the type's instances through a cell it keeps. The type's macro
// level, if any, gains a user.
Component* sdb_add_component(Level* level, CompType* type, const std::string& identity) {
    CompType* saved = g_db.current_type;
    g_db.current_type = type;
    Component* c = sdb_new_component(identity);
    g_db.current_type = saved;
    if (!c) return nullptr;
    ReferenceCell* cell = sdb_new_ref_cell(c);
    if (!cell) {
        sdb_delete_component(c);
        return nullptr;
    }
    if (level) ring_insert_before(c, level->components);
    ring_insert_before(cell, type->instances);
    c->type_cell = cell;
    if (type->level) ++type->level->users;
    return c;
}

bool sdb_place(Placement* placement, Page* page, int grid_x, int grid_y, int orientation,
               int flags) {
    // Moving to another page, or to none, first takes the part off the page it was on.
    if (placement->page && placement->page != page) {
        sdb_note_change(SDB_PLACEMENT_UNLISTED, placement);
        drop_page_refs(placement->page->placements, placement, placement->page_cell);
    }
    placement->grid_x = static_cast<int16_t>(grid_x);
    placement->grid_y = static_cast<int16_t>(grid_y);
    placement->orientation = sdb_normal_orientation(orientation);
    placement->flags = static_cast<int16_t>(flags);
    // A page that cannot reference the part would leave it pointing at the page after the
    // page is gone: the part stays unplaced then.
    // A page lists a placement exactly when the placement names that page, so only a part
    // placed again on its own page can be listed already; any other is appended without a
    // search of the page's list (which made placing a page full of parts quadratic).
    bool listed = false;
    if (page && placement->page == page) {
        // Listed already through its kept cell, or (a cell not known) looked for.
        const SdbRefResult r = placement->page_cell && placement->page_cell->target == placement
                                   ? SDB_REF_PRESENT
                                   : sdb_add_unique_ref(page->placements, placement);
        // A part already present and one newly added both count as listed.
        listed = r != SDB_REF_FAILED;
        if (r == SDB_REF_PRESENT) sdb_note_change(SDB_PLACEMENT_CHANGED, placement);
        if (r == SDB_REF_ADDED) sdb_note_change(SDB_PLACEMENT_LISTED, placement, page);
    } else if (page) {
        if (ReferenceCell* cell = sdb_new_ref_cell(placement)) {
            ring_insert_before(cell, page->placements);
            placement->page_cell = cell;
            listed = true;
            sdb_note_change(SDB_PLACEMENT_LISTED, placement, page);
        }
    }
    // A page that could not list the part leaves it unplaced. With a null page the call unplaces
    // the part and returns true.
    placement->page = listed ? page : nullptr;
    return placement->page == page;
}

// Every name is checked before anything changes, so a refusal leaves the placement as it was. The
// values array is made on first use. The owning component gains the values mark, counted once per
// component in the database's parameter count.
bool sdb_set_placement_values(Placement* placement, const std::vector<std::string>& values,
                              const std::string& text) {
    if (!sdb_check_name(text)) return false;
    for (const std::string& v : values)
        if (!sdb_check_name(v)) return false;
    if (!placement->values) placement->values = mem_new<StringArray>();
    if (!placement->values) return false;
    placement->values->texts = values;
    placement->parameter_text = text;
    if (Component* c = sdb_owner_component(placement)) {
        if (!(c->kind & SDB_KIND_VALUES)) ++g_db.parameter_components;
        c->kind |= SDB_KIND_VALUES;
    }
    return true;
}

// The pin is listed on the signal once, however often this is called. A bus lists the pin without
// becoming its signal, so the pin keeps its own net. The change notice goes out even when the pin
// was listed already.
bool sdb_connect_pin(Signal* signal, PinInstance* pin) {
    if (sdb_add_unique_ref(signal->pins, pin) == SDB_REF_FAILED) return false;
    if ((signal->flags & 3) != 1) pin->signal = signal;
    sdb_note_change(SDB_SIGNAL_CHANGED, signal);
    return true;
}

bool sdb_rename_signal(Signal* signal, const std::string& name) {
    if (!sdb_check_name(name)) return false;
    signal->name = name;
    return true;
}

bool sdb_set_identity(Component* component, const std::string& identity) {
    if (!sdb_check_name(identity)) return false;
    component->identity = identity;
    return true;
}

// A linear search of the list, ending present, added or failed (no memory).
SdbRefResult sdb_add_unique_ref(RingNode* list, void* target) {
    for (RingNode* n = ring_first(list); n; n = ring_first(n))
        if (static_cast<ReferenceCell*>(n)->target == target) return SDB_REF_PRESENT;
    ReferenceCell* cell = sdb_new_ref_cell(target);
    if (!cell) return SDB_REF_FAILED;
    ring_insert_before(cell, list);
    return SDB_REF_ADDED;
}

// Returns the first connection of the signal on the page. When there is none and bits 4 .. 7 of
// flags are all clear, null comes back. Otherwise a connection listed on the page is made with the
// low four flag bits, adding bit 0x80 unless the identity hook is set and reports on. Example:
// flags 0x13 give 0x03 with that hook on, and 0x83 otherwise.
Connection* sdb_signal_connection_on_page(Signal* signal, Page* page, int flags) {
    Connection* found = nullptr;
    ring_for_each<Connection>(signal->connections, [&](Connection* c) {
        if (!found && c->page == page) found = c;
    });
    if (found || !(flags & 0xF0)) return found;
    uint8_t f = static_cast<uint8_t>(flags & 0x0F);
    if (!g_db.hooks.connection_identity_on || !g_db.hooks.connection_identity_on()) f |= 0x80;
    return sdb_new_connection(page, signal, true, f);
}

void sdb_report_missing_func_part() { sdb_report("TVK001 Missing internal func. part."); }

// Each find walks its ring in order and returns the first exact match, or null.
Signal* sdb_find_signal(Level* level, const std::string& name) {
    for (RingNode* n = ring_first(level->signals); n; n = ring_first(n))
        if (static_cast<Signal*>(n)->name == name) return static_cast<Signal*>(n);
    return nullptr;
}

Component* sdb_find_component(Level* level, const std::string& identity) {
    for (RingNode* n = ring_first(level->components); n; n = ring_first(n))
        if (static_cast<Component*>(n)->identity == identity) return static_cast<Component*>(n);
    return nullptr;
}

Page* sdb_find_page(Level* level, const std::string& name) {
    for (RingNode* n = ring_first(level->pages); n; n = ring_first(n))
        if (static_cast<Page*>(n)->name == name) return static_cast<Page*>(n);
    return nullptr;
}

CompType* sdb_find_component_type(const std::string& name) {
    for (RingNode* n = ring_first(g_db.types); n; n = ring_first(n))
        if (static_cast<CompType*>(n)->name == name) return static_cast<CompType*>(n);
    return nullptr;
}

CompType* sdb_find_component_type_number(int type_number) {
    for (RingNode* n = ring_first(g_db.types); n; n = ring_first(n))
        if (static_cast<CompType*>(n)->type_number == type_number) return static_cast<CompType*>(n);
    return nullptr;
}

Level* sdb_find_macro_level(const std::string& type_name) {
    CompType* t = sdb_find_component_type(type_name);
    return t ? t->level : nullptr;
}

Library* sdb_find_source_library(const std::string& name) {
    // Start-up lower-cases the names of "%LIBRARY INSERT" and Add upper-cases what is typed:
    // one library is one name whatever its case.
    for (RingNode* n = ring_first(g_db.libraries); n; n = ring_first(n))
        if (ascii_equal_nocase(static_cast<Library*>(n)->name, name)) return static_cast<Library*>(n);
    return nullptr;
}

// Pins are matched on the first text of their definition, taking placements and pins in order; the
// first match wins.
PinInstance* sdb_find_component_pin(Component* component, const std::string& pin_name) {
    for (Placement* p : component->placements) {
        if (!p) continue;
        for (PinInstance* i : p->pins)
            if (i && i->def && i->def->texts[0] == pin_name) return i;
    }
    return nullptr;
}

PinInstance* sdb_find_part_pin(Placement* placement, const std::string& pin_name) {
    for (PinInstance* i : placement->pins)
        if (i && i->def && i->def->texts[0] == pin_name) return i;
    // Unlike the component search, a miss here is reported.
    sdb_report("TVK002 Missing internal pin.");
    return nullptr;
}

FuncPart* sdb_find_func_part_by_pin(CompType* type, int pin_number) {
    for (FuncPart* f : type->parts) {
        if (!f) continue;
        for (PinDef* d : f->pins)
            if (d && d->number == pin_number) return f;
    }
    return nullptr;
}

// Any signal listing the pin counts, buses included; the first in ring order wins.
Signal* sdb_find_signal_with_pin(Level* level, PinInstance* pin) {
    for (RingNode* n = ring_first(level->signals); n; n = ring_first(n))
        for (RingNode* c = ring_first(static_cast<Signal*>(n)->pins); c; c = ring_first(c))
            if (static_cast<ReferenceCell*>(c)->target == pin) return static_cast<Signal*>(n);
    return nullptr;
}

RouteLeg* sdb_find_route_leg(Connection* connection, RoutePoint* point) {
    for (RingNode* l = ring_first(connection->legs); l; l = ring_first(l))
        for (RingNode* p = ring_first(static_cast<RouteLeg*>(l)->points); p; p = ring_first(p))
            if (p == point) return static_cast<RouteLeg*>(l);
    return nullptr;
}

// A direction of 0 or more steps forward, a negative one backward.
RingNode* sdb_ring_step(RingNode* cell, int direction) {
    return direction >= 0 ? ring_first(cell) : ring_last(cell);
}

// The links of every node are swapped, the head's too, so the head stays the head and the members
// run backward: A, B, C becomes C, B, A. An empty ring is left as it is.
void sdb_ring_reverse(RingNode* head) {
    if (!head || ring_is_empty(head)) return;
    RingNode* n = head;
    do {
        RingNode* t = n->next;
        n->next = n->prev;
        n->prev = t;
        n = t;
    } while (n != head);
}

// Keeps the ring ascending by x, then y. A point equal to ones already there goes after them.
// Example: inserting (2,1) into (1,5), (2,3) gives (1,5), (2,1), (2,3).
void sdb_insert_point_sorted(RingNode* ring, Point* point) {
    for (RingNode* n = ring_first(ring); n; n = ring_first(n)) {
        Point* p = static_cast<Point*>(n);
        if (p->x > point->x || (p->x == point->x && p->y > point->y)) {
            ring_insert_before(point, n);
            return;
        }
    }
    ring_insert_before(point, ring);
}

// A placement's owner may be a level instead of a component; null comes back then, as for no
// owner.
Component* sdb_owner_component(const Placement* placement) {
    if (!placement || !placement->component) return nullptr;
    if (!(placement->component->kind & SDB_KIND_COMPONENT)) return nullptr;
    return static_cast<Component*>(placement->component);
}

// ---- Destruction --------------------------------------------------------------------

void sdb_free_ref_list(RingNode*& head) {
    // The cells are disposed of along with the head; what they point at is left.
    if (!head) return;
    ring_clear(head, RING_DISPOSE);
    free_ring_head(head);
}

// The legs with their points, and the connection's loose points, are freed, but the heads stay, so
// the connection can be routed again. The change notice goes out only when there were legs.
void sdb_free_route_lists(Connection* c) {
    if (!ring_is_empty(c->legs)) sdb_note_change(SDB_CONNECTION_CHANGED, c);
    ring_for_each<RouteLeg>(c->legs, [](RouteLeg* l) {
        ring_for_each<RoutePoint>(l->points, [](RoutePoint* p) { unlink_and_delete(p); });
        free_ring_head(l->points);
        unlink_and_delete(l);
    });
    ring_for_each<Point>(c->points, [](Point* p) { unlink_and_delete(p); });
}

void sdb_free_route_leg(RouteLeg*& l) {
    if (!l) return;
    ring_for_each<RoutePoint>(l->points, [](RoutePoint* p) { unlink_and_delete(p); });
    free_ring_head(l->points);
    unlink_and_delete(l);
    l = nullptr;
}

// Sets the values mark from whether any placement holds values. The database's count moves by one
// when the mark changes, and never below 0.
void sdb_recount_values(Component* c) {
    if (!c) return;
    bool any = false;
    for (Placement* p : c->placements) any = any || (p && p->values);
    if (any && !(c->kind & SDB_KIND_VALUES)) ++g_db.parameter_components;
    if (!any && (c->kind & SDB_KIND_VALUES) && g_db.parameter_components > 0) --g_db.parameter_components;
    c->kind = static_cast<uint8_t>(any ? c->kind | SDB_KIND_VALUES : c->kind & ~SDB_KIND_VALUES);
}

// The segment, routes, ring heads and reference texts go first, then the unlisted notice, then the
// page's cell. Last, the record leaves its signal's ring.
void sdb_free_connection(Connection*& c) {
    if (!c) return;
    if (c->segment && g_db.hooks.delete_segment) g_db.hooks.delete_segment(c->segment);
    sdb_free_route_lists(c);
    free_ring_head(c->legs);
    free_ring_head(c->points);
    free_reference_texts(c->names);
    free_reference_texts(c->page_refs);
    sdb_note_change(SDB_CONNECTION_UNLISTED, c);
    if (c->page) drop_page_refs(c->page->connections, c, c->page_cell);
    unlink_and_delete(c);
}

// Pins whose own signal this is lose it, while a bus's member pins keep theirs. The signal's
// connections are freed with it.
void sdb_free_signal(Signal*& s) {
    if (!s) return;
    const bool bus = (s->flags & 3) == 1;
    Signal* self = s;
    ring_for_each<ReferenceCell>(s->pins, [&](ReferenceCell* c) {
        PinInstance* pin = static_cast<PinInstance*>(c->target);
        if (pin && pin->signal == self) pin->signal = nullptr;
        unlink_and_delete(c);
    });
    free_ring_head(s->pins);
    ring_for_each<Connection>(s->connections, [](Connection* c) { sdb_free_connection(c); });
    free_ring_head(s->connections);
    unlink_and_delete(s);
    // Only once the bus is off the level: the listener told of its connections going may
    // have read the level's buses meanwhile, the bus still among them.
    if (bus) ++g_db.bus_epoch;
}

// The notice goes out only for a real text; null passes.
void sdb_free_text(Text*& t) {
    if (t) sdb_note_change(SDB_TEXT_UNLISTED, t);
    unlink_and_delete(t);
}

void sdb_free_polyline(Polyline*& p) {
    if (p) sdb_note_change(SDB_POLYLINE_UNLISTED, p);
    unlink_and_delete(p);
}

void sdb_free_pin_def(PinDef*& d) { mem_delete(d); }

// Polylines and texts are freed, with their notices, before the heads and the symbol.
void sdb_free_symbol(Symbol*& s) {
    if (!s) return;
    ring_for_each<Polyline>(s->polylines, [](Polyline* p) { sdb_free_polyline(p); });
    ring_for_each<Text>(s->texts, [](Text* t) { sdb_free_text(t); });
    free_ring_head(s->polylines);
    free_ring_head(s->texts);
    mem_delete(s);
}

// Only the record goes. Its placements and type cell must be dealt with first, as
// sdb_delete_component does.
void sdb_free_component(Component*& c) {
    if (!c) return;
    ring_unlink(c);
    mem_delete(c);
}

// Takes a pin off every signal of the level that references it: its own net and the level's
// buses, which list the pins of their members.
static void unhook_pin(const std::vector<Signal*>& buses, PinInstance* pin) {
    // A notice goes out for each signal that lost the pin, and the pin ends with no signal.
    if (pin->signal && drop_refs(pin->signal->pins, pin)) sdb_note_change(SDB_SIGNAL_CHANGED, pin->signal);
    for (Signal* s : buses)
        if (drop_refs(s->pins, pin)) sdb_note_change(SDB_SIGNAL_CHANGED, s);
    pin->signal = nullptr;
}

// A level that owns the part directly is the answer. For a component, the part's page gives the
// level, then any sibling part's page, and last a search of every level's components. Null when
// none holds it.
static Level* owner_level(const Placement* p) {
    if (!p->component) return nullptr;
    if (!(p->component->kind & SDB_KIND_COMPONENT)) return static_cast<Level*>(p->component);
    // A placed part's page knows its level; otherwise the component is looked for on the
    // component rings.
    if (p->page && p->page->level) return p->page->level;
    for (Placement* q : static_cast<const Component*>(p->component)->placements)
        if (q && q->page && q->page->level) return q->page->level;
    for (RingNode* n = ring_first(g_db.levels); n; n = ring_first(n)) {
        Level* l = static_cast<Level*>(n);
        for (RingNode* c = ring_first(l->components); c; c = ring_first(c))
            if (c == p->component) return l;
    }
    return nullptr;
}

// Deletes the graphics segment of a placement through the hook.
static void drop_segment(Placement* p) {
    // The segment number is cleared whether or not the hook ran.
    if (p->segment && g_db.hooks.delete_segment) g_db.hooks.delete_segment(p->segment);
    p->segment = 0;
}

// Each connection of the signal that has a route point at the pin loses its segment and all its
// routing. Its low three flag bits become 1, so flags 0x86 become 0x81.
void sdb_unroute_at_pin(Signal* s, const PinInstance* pin) {
    if (!s) return;
    ring_for_each<Connection>(s->connections, [&](Connection* c) {
        bool held = false;
        ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* l) {
            ring_for_each<RoutePoint>(l->points, [&](RoutePoint* q) { held = held || q->pin == pin; });
        });
        if (!held) return;
        if (c->segment && g_db.hooks.delete_segment) g_db.hooks.delete_segment(c->segment);
        c->segment = 0;
        sdb_free_route_lists(c);
        c->flags = static_cast<uint8_t>((c->flags & ~7) | 1);
    });
}

// The order is: segment, inspect entries, page listing, then the pins. Each pin is unrouted from
// its net and the level's buses before it is unhooked, since unhooking clears the pin's signal,
// which the unrouting reads. The values and the placement go last.
static void free_placement_in(Level* level, Placement*& p) {
    if (!p) return;
    drop_segment(p);
    ring_for_each<InspectEntry>(g_db.macro_hierarchy, [&](InspectEntry* e) {
        if (e->placement == p) unlink_and_delete(e);
    });
    if (p->page) {
        sdb_note_change(SDB_PLACEMENT_UNLISTED, p);
        drop_page_refs(p->page->placements, p, p->page_cell);
    }
    // The level's buses, which may list the pins.
    const std::vector<Signal*> buses = level ? sdb_level_buses(level) : std::vector<Signal*>();
    for (PinInstance*& pin : p->pins) {
        if (!pin) continue;
        sdb_unroute_at_pin(pin->signal, pin);
        for (Signal* s : buses) sdb_unroute_at_pin(s, pin);
        unhook_pin(buses, pin);
        mem_delete(pin);
    }
    mem_delete(p->values);
    mem_delete(p);
}

void sdb_free_placement(Placement*& p) {
    if (!p) return;
    free_placement_in(owner_level(p), p);
}

// Without a level, the first placement whose level can be found gives it for all. Every placement
// is freed and the component leaves its type's instances. The type's count and its macro level's
// users then drop by one when above 0, and the parameter count too when the component had values.
void sdb_delete_component(Component*& c, Level* level) {
    if (!c) return;
    for (Placement* p : c->placements)
        if (p && !level) level = owner_level(p);
    for (Placement*& p : c->placements) free_placement_in(level, p);
    if (CompType* t = c->type) {
        drop_type_cell(t, c);
        if (t->instance_count > 0) --t->instance_count;
        if (t->level && t->level->users > 0) --t->level->users;
    }
    if (c->kind & SDB_KIND_VALUES && g_db.parameter_components > 0) --g_db.parameter_components;
    sdb_free_component(c);
}

// Refuses, returning false, while any part is placed. The type is kept aside before the delete,
// and a type whose name begins "_GEC" goes too once it has no instances left.
bool sdb_delete_unplaced_component(Component*& c, Level* level) {
    if (!c) return false;
    for (Placement* p : c->placements)
        if (p && p->page) return false;
    CompType* t = c->type;
    sdb_delete_component(c, level);
    if (t && t->name.compare(0, 4, "_GEC") == 0 && t->instance_count == 0)
        sdb_delete_component_type(t);
    return true;
}

// Finds the placement's index in c and removes the placement at that index from every instance on
// the type's list, or from c alone when the list is empty. The type's func part at that index goes
// when it is the placement's part: its pin definitions go, its symbol goes only when no remaining
// part uses it, and the remaining parts are numbered again from 1. Removing the second of three
// leaves 1 and 2. False when c does not hold the placement.
bool sdb_remove_func_part(Component* c, Placement* placement) {
    if (!c || !placement) return false;
    size_t index = 0;
    while (index < c->placements.size() && c->placements[index] != placement) ++index;
    if (index == c->placements.size()) return false;
    CompType* t = c->type;
    FuncPart* part = placement->part;
    Level* level = owner_level(placement);
    // Every instance keeps one placement per func part of the type.
    std::vector<Component*> instances;
    if (t)
        ring_for_each<ReferenceCell>(t->instances, [&](ReferenceCell* r) {
            instances.push_back(static_cast<Component*>(r->target));
        });
    if (instances.empty()) instances.push_back(c);
    for (Component* k : instances) {
        if (index >= k->placements.size()) continue;
        Placement* q = k->placements[index];
        // c's level is already known; each other instance's level is looked up from its own
        // placement.
        free_placement_in(k == c ? level : owner_level(q ? q : placement), q);
        k->placements.erase(k->placements.begin() + static_cast<std::ptrdiff_t>(index));
    }
    if (t && index < t->parts.size() && t->parts[index] == part) {
        t->parts.erase(t->parts.begin() + static_cast<std::ptrdiff_t>(index));
        bool shared = false;
        for (FuncPart* f : t->parts) shared = shared || (f && part && f->symbol == part->symbol);
        if (part) {
            for (PinDef*& d : part->pins) sdb_free_pin_def(d);
            if (!shared) sdb_free_symbol(part->symbol);
            mem_delete(part);
        }
        uint8_t number = 0;
        for (FuncPart* f : t->parts)
            if (f) f->number = ++number;
    }
    return true;
}

// ---- Inspect path -------------------------------------------------------------------

bool sdb_inspect_push(Placement* placement, Level* level) {
    // Entries are appended, so the last one is the most recent. False without the list or without
    // memory.
    if (!g_db.macro_hierarchy) return false;
    InspectEntry* e = mem_new<InspectEntry>();
    if (!e) return false;
    e->placement = placement;
    e->level = level;
    ring_insert_before(e, g_db.macro_hierarchy);
    return true;
}

InspectEntry* sdb_inspect_last() {
    return g_db.macro_hierarchy ? static_cast<InspectEntry*>(ring_last(g_db.macro_hierarchy)) : nullptr;
}

Placement* sdb_inspect_pop() {
    InspectEntry* e = sdb_inspect_last();
    if (!e) return nullptr;
    Placement* p = e->placement;
    unlink_and_delete(e);
    return p;
}

void sdb_inspect_clear() {
    ring_for_each<InspectEntry>(g_db.macro_hierarchy, [](InspectEntry* e) { unlink_and_delete(e); });
}

// Once an entry is deleted, the search of c's placements for it stops.
void sdb_clear_macro_levels(Component* c) {
    if (!c) return;
    ring_for_each<InspectEntry>(g_db.macro_hierarchy, [&](InspectEntry* e) {
        for (Placement* p : c->placements)
            if (p && e->placement == p) {
                unlink_and_delete(e);
                return;
            }
    });
}

// An entry goes when it names the level, or when its placement lies on one of the level's pages.
void sdb_inspect_drop_level(Level* level) {
    if (!level) return;
    ring_for_each<InspectEntry>(g_db.macro_hierarchy, [&](InspectEntry* e) {
        if (e->level == level || (e->placement && e->placement->page && e->placement->page->level == level))
            unlink_and_delete(e);
    });
}

// Parts may share a symbol, so each symbol is freed once, after all the parts. The instance list
// loses only its cells.
void sdb_free_component_type(CompType*& t) {
    if (!t) return;
    std::vector<Symbol*> symbols;
    for (FuncPart*& f : t->parts) {
        if (!f) continue;
        for (PinDef*& d : f->pins) sdb_free_pin_def(d);
        bool seen = false;
        for (Symbol* s : symbols) seen = seen || s == f->symbol;
        if (f->symbol && !seen) symbols.push_back(f->symbol);
        mem_delete(f);
    }
    for (Symbol*& s : symbols) sdb_free_symbol(s);
    ring_for_each<NameCell>(t->aliases, [](NameCell* c) { unlink_and_delete(c); });
    ring_for_each<Parameter>(t->parameters, [](Parameter* p) { unlink_and_delete(p); });
    ring_for_each<PinEntry>(t->pin_names, [](PinEntry* p) { unlink_and_delete(p); });
    free_ring_head(t->aliases);
    free_ring_head(t->parameters);
    free_ring_head(t->pin_names);
    sdb_free_ref_list(t->instances);
    // The caller's pointer may be the state's own (sdb_state().current_type): clearing that
    // must not lose the record to be freed.
    CompType* self = t;
    if (g_db.current_type == self) g_db.current_type = nullptr;
    if (g_db.root_type == self) g_db.root_type = nullptr;
    unlink_and_delete(self);
    t = nullptr;
}

// The macro-pick hook runs after the type has gone.
void sdb_delete_component_type(CompType*& t) {
    sdb_free_component_type(t);
    if (g_db.hooks.rebuild_macro_picks) g_db.hooks.rebuild_macro_picks();
}

// Pages are taken apart first, leaving their parts and connections unplaced. Then go the signals,
// the components with their placements and pins (nothing is left to unroute), and the placements
// the level owns itself. The type, the current level and the root level lose their pointers to it,
// and the caller's pointer is nulled.
void sdb_free_level(Level*& l) {
    if (!l) return;
    sdb_note_change(SDB_PAGE_CHANGED, nullptr, nullptr);
    Level* level = l;
    sdb_inspect_drop_level(level);
    ring_for_each<Page>(l->pages, [&](Page* p) {
        // The level goes as a whole: its signals and components are freed below, so the
        // page is taken apart without the cascade.
        ring_for_each<ReferenceCell>(p->placements, [](ReferenceCell* c) {
            static_cast<Placement*>(c->target)->page = nullptr;
            static_cast<Placement*>(c->target)->page_cell = nullptr;
            unlink_and_delete(c);
        });
        ring_for_each<ReferenceCell>(p->connections, [](ReferenceCell* c) {
            static_cast<Connection*>(c->target)->page = nullptr;
            static_cast<Connection*>(c->target)->page_cell = nullptr;
            unlink_and_delete(c);
        });
        // Connections that named the page without being on its list lose it too.
        for (Connection* c : unreferenced_connections(level, p)) c->page = nullptr;
        ring_for_each<Text>(p->texts, [](Text* t) { sdb_free_text(t); });
        ring_for_each<Polyline>(p->polylines, [](Polyline* q) { sdb_free_polyline(q); });
        if (g_db.hooks.release_page_graphics) g_db.hooks.release_page_graphics(p);
        free_ring_head(p->placements);
        free_ring_head(p->connections);
        free_ring_head(p->texts);
        free_ring_head(p->polylines);
        if (g_db.current_page == p) g_db.current_page = nullptr;
        unlink_and_delete(p);
    });
    ring_for_each<Signal>(l->signals, [](Signal* s) { sdb_free_signal(s); });
    Level* self = l;
    ring_for_each<Component>(l->components, [&](Component* c) {
        for (Placement*& p : c->placements) {
            if (!p) continue;
            drop_segment(p);
            for (PinInstance*& pin : p->pins) mem_delete(pin);
            mem_delete(p->values);
            mem_delete(p);
        }
        if (CompType* t = c->type) {
            drop_type_cell(t, c);
            if (t->instance_count > 0) --t->instance_count;
        }
        // A macro level other than this one loses the component as a user.
        if (c->macro_level && c->macro_level != self && c->macro_level->users > 0)
            --c->macro_level->users;
        sdb_free_component(c);
    });
    // Placements owned by the level itself, not by a component.
    for (Placement*& p : l->placements) {
        if (!p) continue;
        drop_segment(p);
        for (PinInstance*& pin : p->pins) mem_delete(pin);
        mem_delete(p->values);
        mem_delete(p);
    }
    free_ring_head(l->signals);
    free_ring_head(l->components);
    free_ring_head(l->pages);
    if (l->type && l->type->level == l) l->type->level = nullptr;
    if (g_db.current_level == level) g_db.current_level = nullptr;
    if (g_db.root_level == level) g_db.root_level = nullptr;
    unlink_and_delete(level);
    l = nullptr;
}

// The page-free cascade: connections referenced from the page are freed; bus signals
// lose their pins that lie on the page (and go when left without pins); components none
// of whose parts stay placed are deleted with their pins (signals left without pins go
// too); texts and polylines are freed; then the page.
void sdb_free_page(Page*& page) {
    if (!page) return;
    Page* pg = page;
    sdb_note_change(SDB_PAGE_CHANGED, nullptr, pg);
    Level* level = pg->level;
    ring_for_each<ReferenceCell>(pg->connections, [](ReferenceCell* c) {
        Connection* conn = static_cast<Connection*>(c->target);
        sdb_free_connection(conn);   // drops the page's reference cell too
    });
    // Any cell the loop left behind is disposed of.
    ring_clear(pg->connections, RING_DISPOSE);
    for (Connection* conn : unreferenced_connections(level, pg)) sdb_free_connection(conn);
    std::vector<Signal*> touched;
    if (level) {
        ring_for_each<Signal>(level->signals, [&](Signal* s) {
            if ((s->flags & 3) != 1) return;
            bool dropped = false;
            ring_for_each<ReferenceCell>(s->pins, [&](ReferenceCell* c) {
                PinInstance* pin = static_cast<PinInstance*>(c->target);
                if (pin && pin->placement && pin->placement->page == pg) {
                    unlink_and_delete(c);
                    dropped = true;
                }
            });
            // A bus left with no pins is freed.
            if (dropped && ring_is_empty(s->pins)) sdb_free_signal(s);
        });
    }
    // Parts on the page are no longer placed.
    std::vector<Component*> owners;
    ring_for_each<ReferenceCell>(pg->placements, [&](ReferenceCell* c) {
        Placement* p = static_cast<Placement*>(c->target);
        p->page = nullptr;
        p->page_cell = nullptr;
        if (Component* k = sdb_owner_component(p)) {
            bool seen = false;
            for (Component* o : owners) seen = seen || o == k;
            if (!seen) owners.push_back(k);
        }
        unlink_and_delete(c);
    });
    // Checked only once every cell has gone, so a component with parts on this page and none
    // elsewhere is deleted whole.
    for (Component* k : owners) {
        bool placed = false;
        for (Placement* p : k->placements) placed = placed || (p && p->page);
        if (placed) continue;
        // The signals of its pins are noted first, since the pins are gone after the delete.
        for (Placement* p : k->placements)
            if (p)
                for (PinInstance* pin : p->pins)
                    if (pin && pin->signal) touched.push_back(pin->signal);
        sdb_delete_unplaced_component(k);
    }
    // Signals that lost their last pin with the deleted components.
    if (level) {
        ring_for_each<Signal>(level->signals, [&](Signal* s) {
            bool was_touched = false;
            for (Signal* t : touched) was_touched = was_touched || t == s;
            if (was_touched && ring_is_empty(s->pins)) sdb_free_signal(s);
        });
    }
    ring_for_each<Text>(pg->texts, [](Text* t) { sdb_free_text(t); });
    ring_for_each<Polyline>(pg->polylines, [](Polyline* p) { sdb_free_polyline(p); });
    if (g_db.hooks.release_page_graphics) g_db.hooks.release_page_graphics(pg);
    free_ring_head(pg->placements);
    free_ring_head(pg->connections);
    free_ring_head(pg->texts);
    free_ring_head(pg->polylines);
    if (g_db.current_page == pg) g_db.current_page = nullptr;
    unlink_and_delete(pg);
    page = nullptr;
}

void sdb_free_special_data(SpecialData*& s) { unlink_and_delete(s); }

// The library's images are deleted, and the database's design and current library pointers are
// cleared when they name it.
void sdb_free_library(Library*& l) {
    if (!l) return;
    for (LibImage*& image : l->images) {
        delete image;
        image = nullptr;
    }
    Library* self = l;
    if (g_db.design_library == self) g_db.design_library = nullptr;
    if (g_db.current_library == self) g_db.current_library = nullptr;
    unlink_and_delete(self);
    l = nullptr;
}
