// The loader's libraries and their files, the records and their lifetime, lookups.
#include "base/elog.h"
#include "base/mem.h"
#include "pcb/netlist/dlib_internal.h"
#include "platform/console.h"

// ---- Messages ----------------------------------------------------------------------------

void dlib_report(DesignNetlist& net, const std::string& text) {
    if (net.report)
        net.report(text.c_str());
    else
        elog_write(text.c_str());
}

void dlib_show(DesignNetlist& net, const std::string& text) {
    if (net.show)
        net.show(text.c_str());
    else
        plat_console_puts(text.c_str());
}

// The names are compared exactly, case included, so "gnd" or "+5v" fall through to the blank class
// ' '.
char dlib_supply_class(const std::string& name) {
    if (name == "GND" || name == "ZERO-REF" || name == "VSS") return 'Z';
    if (name == "VCC" || name == "+5" || name == "+5V" || name == "VDD") return '+';
    if (name == "-5" || name == "-5V") return '-';
    return ' ';
}

// Every caller should classify through here so that a caller's supply_class hook replaces the
// default table for the whole load.
char dlib_classify(const DesignNetlist& net, const std::string& name) {
    return net.supply_class ? net.supply_class(name) : dlib_supply_class(name);
}

std::string dlib_date_text(int32_t packed) {
    static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Zero and the smallest encodings give an empty text rather than a date with no year or month.
    if (packed <= 32) return std::string();
    // The packed value holds the day in bits 0-4, the month in bits 5-8 and the year since 1980 in
    // bits 9-15; the two-digit form prints year - 1900.
    long day = packed & 31;
    int month = (packed >> 5) & 15;
    long year = 1980 + ((packed >> 9) & 127);
    // A month outside 1..12 cannot be named; it is shown as its number.
    std::string name = month >= 1 && month <= 12 ? months[month - 1] : std::to_string(month);
    return text_format("%02ld-%s-%02ld", day, name.c_str(), year - 1900);
}

// ---- Records -------------------------------------------------------------------------------

DlibLevel* dlib_new_level(DlibComponentType* type) {
    DlibLevel* level = mem_new<DlibLevel>();
    if (!level) return nullptr;
    level->type = type;
    // The rings are made here so that dlib_free_level can free any level without testing for
    // missing rings.
    level->parts = ring_new();
    level->signals = ring_new();
    return level;
}

DlibPart* dlib_new_part(const std::string& label, DlibComponentType* type) {
    DlibPart* p = mem_new<DlibPart>();
    if (!p) return nullptr;
    p->label = label;
    p->type = type;
    return p;
}

DlibSignal* dlib_new_signal(const std::string& name) {
    DlibSignal* s = mem_new<DlibSignal>();
    if (!s) return nullptr;
    s->name = name;
    // A signal starts in the blank supply class until a classification sets it.
    s->supply = ' ';
    s->connections = ring_new();
    return s;
}

DlibConnection* dlib_add_connection(DlibSignal* signal, DlibPart* part, int32_t func_part, int32_t pin) {
    DlibConnection* c = mem_new<DlibConnection>();
    if (!c) return nullptr;
    c->part = part;
    c->func_part = func_part;
    c->pin = pin;
    c->signal = signal;
    // Inserting before the head places the connection last, so connections keep the order in which
    // they were read.
    ring_insert_before(c, signal->connections);
    return c;
}

// Unlinks and frees every record of a ring with free_one, then the head.
template <class T, class F>
static void free_ring_of(RingNode*& head, F free_one) {
    // A ring that was never made is passed over, so freeing a half-built record is allowed.
    if (!head) return;
    ring_for_each<T>(head, [&](T* r) {
        ring_unlink(r);
        free_one(r);
    });
    mem_dispose(head);
}

void dlib_free_signal(DlibSignal*& s) {
    if (!s) return;
    ring_unlink(s);
    free_ring_of<DlibConnection>(s->connections, [](DlibConnection* c) { mem_delete(c); });
    mem_delete(s);
}

void dlib_free_part(DlibPart*& p) {
    if (!p) return;
    ring_unlink(p);
    mem_delete(p);
}

void dlib_free_level(DlibLevel*& level) {
    if (!level) return;
    ring_unlink(level);
    // Signals and their connections are freed before the parts those connections point at.
    free_ring_of<DlibSignal>(level->signals, [](DlibSignal* s) { dlib_free_signal(s); });
    free_ring_of<DlibPart>(level->parts, [](DlibPart* p) { dlib_free_part(p); });
    mem_delete(level);
}

void dlib_free_type(DlibComponentType*& t) {
    if (!t) return;
    ring_unlink(t);
    // Only the PCB parameter ring is freed by hand; the type's vectors and strings go with
    // mem_delete.
    free_ring_of<DlibPcbParameter>(t->pcb_parameters, [](DlibPcbParameter* p) { mem_delete(p); });
    mem_delete(t);
}

// ---- Lists -----------------------------------------------------------------------------------

void dlib_free_netlist(DesignNetlist& net) {
    if (net.libraries) {
        // Libraries go first so that every open image and index is released, and current_library
        // is cleared as each one is removed.
        ring_for_each<LibraryFiles>(net.libraries, [&](LibraryFiles* l) { dlib_remove_library(net, l); });
        mem_dispose(net.libraries);
    }
    if (net.levels) {
        ring_for_each<DlibLevel>(net.levels, [](DlibLevel* l) { dlib_free_level(l); });
        mem_dispose(net.levels);
    }
    if (net.component_types) {
        ring_for_each<DlibComponentType>(net.component_types,
                                         [](DlibComponentType* t) { dlib_free_type(t); });
        mem_dispose(net.component_types);
    }
    // Types that were looked for and not found are only in the map (as null).
    net.types_by_name.clear();
    net.chains.clear();
    net.current_library = nullptr;
    net.current_level = nullptr;
    net.parts = nullptr;
}

void dlib_init(DesignNetlist& net) {
    dlib_free_netlist(net);
    // The three heads are made fresh after the free, since dlib_free_netlist leaves them pointing
    // at disposed heads.
    net.libraries = ring_new();
    net.component_types = ring_new();
    net.levels = ring_new();
}

// ---- Libraries and files --------------------------------------------------------------------

LibraryFiles* dlib_new_library(DesignNetlist& net, const std::string& name) {
    LibraryFiles* l = mem_new<LibraryFiles>();
    if (!l) return nullptr;
    l->name = name;
    for (int k = 0; k < LIB_FILES; ++k)
        l->file_names[k] = name + (k == LIB_PCS ? net.seventh : std::string(lib_extensions[k]));
    ring_insert_before(l, net.libraries);
    return l;
}

void dlib_remove_library(DesignNetlist& net, LibraryFiles*& library) {
    if (!library) return;
    dlib_close_library_files(net, library);
    // The current library is cleared so that later lookups do not use a freed descriptor.
    if (net.current_library == library) net.current_library = nullptr;
    ring_unlink(library);
    mem_delete(library);
}

static void close_file(LibraryFiles* l, int k) {
    if (!l->images[k]) return;
    mem_delete(l->images[k]);
    mem_delete(l->indexes[k]);
    // The count of open files sits in the low 6 bits; the upper 2 bits are written back unchanged.
    uint8_t open = l->flags & DLIB_OPEN_MASK;
    l->flags = static_cast<uint8_t>((l->flags & ~DLIB_OPEN_MASK) | ((open - 1) & DLIB_OPEN_MASK));
}

void dlib_close_library_files(DesignNetlist& net, LibraryFiles* library) {
    if (!library) return;
    for (int k = 0; k < LIB_FILES; ++k) close_file(library, k);
    // After every image is closed, the count should be zero; a count left over means it disagreed
    // with the images, so it is zeroed and reported.
    if (library->flags & DLIB_OPEN_MASK) {
        library->flags &= static_cast<uint8_t>(~DLIB_OPEN_MASK);
        dlib_report(net, text_format("TVK003 Phasing error in library %s", library->name.c_str()));
    }
}

// Closes the files of the first library before `from` (walking back, round the ring) that
// has any open; false when no other library has files open.
static bool close_another_library(LibraryFiles* from) {
    for (RingNode* n = ring_prev(from); n && n != from; n = ring_prev(n)) {
        // A node marked as head is not a library and is passed over.
        if (n->head) continue;
        LibraryFiles* other = static_cast<LibraryFiles*>(n);
        if (!(other->flags & DLIB_OPEN_MASK)) continue;
        // Every file of that library is closed, not just one, which frees as many handles as that
        // library held.
        for (int k = 0; k < LIB_FILES; ++k) close_file(other, k);
        return true;
    }
    return false;
}

int dlib_open_library_file(DesignNetlist& net, LibraryFiles* library, int k) {
    if (!library || k < 0 || k >= LIB_FILES) return DLIB_FAILED;
    if (library->images[k]) return DLIB_OK;
    const std::string& name = library->file_names[k];
    // Each pass frees its image on failure; the loop ends on success, on a missing or malformed
    // file, or when no other library is left to close.
    for (;;) {
        LibImage* image = mem_new<LibImage>();
        if (!image) return DLIB_FAILED;
        std::string error;
        int r = lib_load_image(name.c_str(), *image, &error);
        // lib_load_image gives 1 when the file was read and 0 when it does not exist; any other
        // value is taken as a refusal by the system, and that is the case that gets a retry.
        if (r == 1) {
            LibIndexTable* table = mem_new<LibIndexTable>();
            if (!table) {
                mem_delete(image);
                return DLIB_FAILED;
            }
            lib_index_load(*image, *table);
            library->images[k] = image;
            library->indexes[k] = table;
            // When the index cannot be read, end_record is 0, but the file still counts as open.
            library->end_record[k] = table->ok ? table->head.end_record : 0;
            uint8_t open = library->flags & DLIB_OPEN_MASK;
            library->flags =
                static_cast<uint8_t>((library->flags & ~DLIB_OPEN_MASK) | ((open + 1) & DLIB_OPEN_MASK));
            return DLIB_OK;
        }
        mem_delete(image);
        if (r == 0) return DLIB_FAILED;
        // A read that failed on an overlong record is not a lack of handles, so closing other
        // libraries would not help.
        if (error.find("longer than") != std::string::npos) {
            // Read but not a file of 80-column records.
            dlib_report(net, "\n" + error);
            return DLIB_FAILED;
        }
        if (!close_another_library(library)) {
            dlib_report(net, text_format(net.style == DLIB_CHECKER ? "Too many files. Can't open %s.\n"
                                                                   : "\nToo many files. Can't open %s.",
                                         name.c_str()));
            return DLIB_FAILED;
        }
    }
}

int32_t dlib_find_key(DesignNetlist& net, LibraryFiles* library, int k, const std::string& key,
                      int32_t* amp) {
    // An empty key or "#" gives 0 at once, without opening the file.
    if (key.empty() || key == "#") return 0;
    if (!dlib_open_library_file(net, library, k)) return 0;
    return lib_index_find(*library->images[k], *library->indexes[k], key, amp);
}

bool dlib_entry(DesignNetlist& net, LibraryFiles* library, int k, const LibKeyRecord& key,
                LibDecoder& d) {
    if (key.key.empty() || key.key == "#") return false;
    if (!dlib_open_library_file(net, library, k)) return false;
    const LibImage& image = *library->images[k];
    // The record stored with the key is tried first; if it is 0, or the decoder finds no entry for
    // the key there, the index is searched.
    if (key.record > 0 && lib_entry_decoder(image, key.record, key.key, d)) return true;
    int32_t record = lib_index_find(image, *library->indexes[k], key.key);
    return record > 0 && lib_entry_decoder(image, record, key.key, d);
}

// ---- Lookups ---------------------------------------------------------------------------------

DlibSignal* dlib_find_signal(const char* name, RingNode* list) {
    std::string wanted = name ? name : "";
    // The walk follows the ring from its head and stops when ring_first_as gives null, so with
    // duplicate names the first in ring order wins.
    for (DlibSignal* s = ring_first_as<DlibSignal>(list); s; s = ring_first_as<DlibSignal>(s))
        if (s->name == wanted) return s;
    return nullptr;
}

DlibPart* dlib_find_part(const char* label, RingNode* list) {
    std::string wanted = label ? label : "";
    for (DlibPart* p = ring_first_as<DlibPart>(list); p; p = ring_first_as<DlibPart>(p))
        if (p->label == wanted) return p;
    return nullptr;
}

const LibPinRecord* dlib_connection_pin(const DlibConnection* c, const DlibLevel* owner) {
    if (!c) return nullptr;
    // A connection without a part lands on a pin of the owner level's own macro type; without
    // either one there is no pin.
    const DlibComponentType* t = c->part ? c->part->type : owner ? owner->type : nullptr;
    // A pin index outside the type's pin list, including any negative index, gives null rather
    // than a record.
    if (!t || c->pin < 0 || static_cast<size_t>(c->pin) >= t->pin_entry.pins.size()) return nullptr;
    return &t->pin_entry.pins[static_cast<size_t>(c->pin)];
}
