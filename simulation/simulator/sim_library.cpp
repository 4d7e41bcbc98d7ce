// The parameter and pin files of a run: opening, lookups, types and the model value reader.
#include "simulation/simulator/sim_library.h"

#include "base/text.h"
#include "schematic/library/libfiles.h"
#include "simulation/simulator/par_group.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_run.h"

namespace {

// One loaded library file, as its record image and its key index. A default one has open false, so
// lookups in it report not found.
struct LibraryFile {
    LibImage image;
    LibIndexTable index;
    bool open = false;
};

// Both files of the design, with the reader and key of the group the models read. Cursor and group
// change only on a successful seek and are cleared by simlib_close.
struct LibraryState {
    LibraryFile par;
    LibraryFile pin;
    std::string design;
    LibDecoder cursor;        // the group the models read
    std::string group;        // its key
};

LibraryState g_lib;

[[noreturn]] void fatal(const std::string& message) { sim_error_procedure(message.c_str()); }

// The file is cleared first, so nothing of an earlier file survives. A load result of 0 means the
// file is missing and gets the short message with the name only. A negative result or a failed
// index gets the bad-file message with the name and the error text.
void load(LibraryFile& f, const std::string& name, const char* missing, const char* bad) {
    f = LibraryFile{};
    std::string error;
    int loaded = lib_load_image(name.c_str(), f.image, &error);
    if (loaded == 0) fatal(text_format(missing, name.c_str()));
    if (loaded < 0 || !lib_index_load(f.image, f.index, &error)) fatal(text_format(bad, name.c_str(), error.c_str()));
    f.open = true;
}

std::string par_name() { return g_lib.par.image.name; }

// The decoder's own error text says which record and column failed.
[[noreturn]] void bad_value() {
    fatal(text_format("TVK608  Bad PAR file %s. Group %s: %s", par_name().c_str(), g_lib.group.c_str(),
                      g_lib.cursor.error.c_str()));
}

// The 0-based index behind the records of an entry that go on from `from` (0-based).
int32_t entry_end(const LibImage& image, int32_t from) {
    int32_t total = static_cast<int32_t>(image.records.size());
    int32_t end = from;
    while (end < total && image.records[end][0] != '%') ++end;
    return end;
}

}  // namespace

void simlib_open(const char* design) {
    // Closing first drops any earlier design. PAR is loaded before PIN, so a missing PAR file is
    // reported first.
    simlib_close();
    g_lib.design = design ? design : "";
    load(g_lib.par, g_lib.design + ".par", "\nTVK603  Can't open %s", "TVK608  Bad PAR file %s. %s");
    load(g_lib.pin, g_lib.design + ".pin", "\nTVK604  Can't open %s", "TVK609  Bad PIN file %s. %s");
}

ComponentType* simlib_read_type(const std::string& key) {
    LibDecoder d;
    // A closed file gives 0, which takes the same fatal path as a missing key.
    int32_t record = g_lib.par.open ? lib_index_find(g_lib.par.image, g_lib.par.index, key) : 0;
    if (record <= 0 || !lib_entry_decoder(g_lib.par.image, record, key, d)) {
        fatal(text_format("TVK623  Bad PAR file. System defined parameter group %s not found.", key.c_str()));
    }
    const SimParameters& p = sim_run().params;
    std::string error;
    // The group is read with the run's temperature and voltage, so the run's parameters must
    // already be set.
    ComponentType* t = ctype_read_group(d, p.temperature, p.voltage, &error);
    if (!t) fatal(text_format("TVK608  Bad PAR file %s. Group %s: %s", par_name().c_str(), key.c_str(), error.c_str()));

    record = g_lib.pin.open ? lib_index_find(g_lib.pin.image, g_lib.pin.index, key) : 0;
    if (record <= 0 || !lib_entry_decoder(g_lib.pin.image, record, key, d)) {
        fatal(text_format("TVK611  %s.pin incomplete. Parameter group not found.", g_lib.design.c_str()));
    }
    LibPinTypeEntry pins;
    // The index head's stamp chooses which pin decoder reads the entry.
    bool decoded = g_lib.pin.index.head.has_stamp ? lib_decode_pins(d, pins) : lib_decode_pins_unstamped(d, pins);
    // A decoder failure leaves its text in d. A pin mismatch found by ctype_read_pins fills error
    // itself.
    if (!decoded) error = d.error;
    if (!decoded || !ctype_read_pins(t, pins, &error)) {
        fatal(text_format("TVK609  Bad PIN file %s. Group %s: %s", g_lib.pin.image.name.c_str(), key.c_str(),
                          error.c_str()));
    }
    return t;
}

bool simlib_seek_model(const std::string& key) {
    if (!g_lib.par.open) return false;
    int32_t amp = 0;
    // amp receives the 1-based number of the entry's '&' record.
    int32_t record = lib_index_find(g_lib.par.image, g_lib.par.index, key, &amp);
    const LibRecords& records = g_lib.par.image.records;
    // The '&' record lies inside the entry, after its '%' record.
    if (record <= 0 || amp <= record || amp > static_cast<int32_t>(records.size()) || records[amp - 1][0] != '&' ||
        entry_end(g_lib.par.image, record) < amp) {
        return false;
    }
    // The group is set only after every check, so a failed seek keeps the previous group.
    g_lib.group = key;
    dec_init(g_lib.cursor, records, amp, entry_end(g_lib.par.image, amp));
    return true;
}

bool simlib_seek_user(const std::string& key) {
    if (!g_lib.par.open) return false;
    int32_t record = lib_index_find(g_lib.par.image, g_lib.par.index, key);
    if (record <= 0 || !lib_entry_decoder(g_lib.par.image, record, key, g_lib.cursor)) return false;
    g_lib.group = key;
    return true;
}

LibDecoder& simlib_cursor() { return g_lib.cursor; }

const std::string& simlib_group() { return g_lib.group; }

int32_t simlib_integer() {
    int32_t v = 0;
    // A failed read is fatal, so the default 0 is never returned. Each read advances the shared
    // cursor.
    if (!dec_int(g_lib.cursor, v)) bad_value();
    return v;
}

float simlib_real() {
    float v = 0.0f;
    if (!dec_real(g_lib.cursor, v)) bad_value();
    return v;
}

std::string simlib_text() {
    std::string v;
    if (!dec_string(g_lib.cursor, v)) bad_value();
    return v;
}

void simlib_refuse(const std::string& what) {
    fatal(text_format("TVK608  Bad PAR file %s. Group %s: %s", par_name().c_str(), g_lib.group.c_str(), what.c_str()));
}

// Only the pin file is dropped; the parameter file stays open for the models.
void simlib_close_pins() { g_lib.pin = LibraryFile{}; }

void simlib_close() { g_lib = LibraryState{}; }
