// Services shared by the memory models: addresses, enables, quiet drives, the PROM content
// cache, substitute timing values and the refresh heap of the dynamic RAMs.
#include "simulation/simulator/models/memory.h"

#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "simulation/simulator/component_type.h"
#include "simulation/simulator/element.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/sqs.h"

namespace {

// One content file as read, with the number of ICs holding a pointer to it.
struct CachedContent {
    PromWords words;
    int users = 0;
};

struct MemoryState {
    std::map<std::string, CachedContent> contents;
};

// The content cache is keyed by file name. It is a std::map, so pointers into entries stay valid
// while other files are added or removed.
MemoryState g_memory;

// X and Z come back unchanged.
int invert(int level) { return level == LEVEL_LOW ? LEVEL_HIGH : level == LEVEL_HIGH ? LEVEL_LOW : level; }

}  // namespace

// Example: first = 3, count = 2, pin -3 high and pin -4 low give 1. Each level is shifted in as
// its bit.
int32_t mem_address(Element* e, int first, int count) {
    int32_t address = 0;
    for (int i = 0; i < count; ++i) {
        int level = elem_pin_level(e, -(first + i));
        if (level != LEVEL_LOW && level != LEVEL_HIGH) return -1;
        address |= static_cast<int32_t>(level) << i;
    }
    return address;
}

// The scan stops at the first disabling input, even after an X. Example: with disabling = 1,
// levels X then 1 give 1, while X then 0 give X.
int mem_combine_enables(Element* e, int first, int count, int disabling, const uint8_t* inverted) {
    bool unknown = false;
    for (int k = 0; k < count; ++k) {
        int level = elem_pin_level(e, -(first + k));
        if (inverted && inverted[k]) level = invert(level);
        if (level == disabling) return disabling;
        if (level != LEVEL_LOW && level != LEVEL_HIGH) unknown = true;
    }
    return unknown ? LEVEL_X : 1 - disabling;
}

void mem_drive_quiet(Element* e, int pin, int level) {
    // The flag is saved rather than set to 1 afterwards, so an element that had the race check off
    // keeps it off.
    uint8_t race = e->race_check;
    e->race_check = 0;
    e->cls->drive_output(e, pin, level);
    e->race_check = race;
}

bool mem_drive_if_changed(Element* e, int pin, int level, bool quiet) {
    // A pin with no transition yet is always driven, even when its level already matches.
    if (elem_pin_level_with_z(e, pin) == level && elem_newest(e, pin)) return false;
    if (quiet) {
        mem_drive_quiet(e, pin, level);
    } else {
        e->cls->drive_output(e, pin, level);
    }
    return true;
}

int mem_char_level(char c) { return c == '0' ? LEVEL_LOW : c == '1' ? LEVEL_HIGH : LEVEL_X; }

// ---- PROM content files ------------------------------------------------------------------

const PromWords* mem_prom_content(const char* file_name) {
    // A file that fails to read is not cached, so a later call tries it again. Each successful
    // call, first or repeated, adds one user.
    auto found = g_memory.contents.find(file_name);
    if (found == g_memory.contents.end()) {
        CachedContent fresh;
        if (!prom_read_words(file_name, &fresh.words)) return nullptr;
        found = g_memory.contents.emplace(file_name, std::move(fresh)).first;
    }
    found->second.users += 1;
    return &found->second.words;
}

void mem_prom_release(const PromWords* words) {
    // The entry is found by the address of its words. A pointer the cache does not hold changes
    // nothing.
    for (auto it = g_memory.contents.begin(); it != g_memory.contents.end(); ++it) {
        if (&it->second.words != words) continue;
        if (--it->second.users <= 0) g_memory.contents.erase(it);
        return;
    }
}

// Entries go regardless of their users.
void mem_prom_reset() { g_memory.contents.clear(); }

void mem_prom_missing_word(Element* e, int32_t word) {
    sim_run().counters.errors += 1;
    sim_message("\nToo few words on ROM/PROM-content file for: IC = %s type = %s\n",
                e->instance_name ? e->instance_name : "", e->type_name ? e->type_name : "");
    sim_message("Missing word is no: %d\n", word);
}

// ---- Substitute timing values ------------------------------------------------------------

MemTimingSwap::MemTimingSwap(Element* e, const float* values, int count, int first_pair)
    : type_(e ? e->component_type : nullptr), first_(first_pair), count_(0) {
    // No swap is made without a type, without its limit table, or for a pair below 1. room counts
    // the pairs from first_pair to the last. Example: 6 pairs with first_pair 5 give room 2, and
    // count is then clamped to 0 .. 8.
    if (!type_ || !type_->extra[0] || first_pair < 1) return;
    int room = type_->timing_values - first_pair + 1;
    count_ = count < room ? count : room;
    if (count_ > 8) count_ = 8;
    if (count_ < 0) count_ = 0;
    for (int k = 0; k < count_; ++k) {
        saved_[k] = type_->extra[0][first_ + k];
        type_->extra[0][first_ + k] = values[k];
    }
}

MemTimingSwap::~MemTimingSwap() {
    // Only the count_ values actually replaced are put back.
    for (int k = 0; k < count_; ++k) type_->extra[0][first_ + k] = saved_[k];
}

// ---- Refresh supervision -----------------------------------------------------------------

namespace {

// Every move in the heap goes through here, so that position stays the inverse of heap.
void heap_swap(MemRefresh* r, int32_t a, int32_t b) {
    std::swap(r->heap[a], r->heap[b]);
    r->position[r->heap[a]] = a;
    r->position[r->heap[b]] = b;
}

double key(const MemRefresh* r, int32_t place) { return r->deadline[r->heap[place]]; }

void sift_up(MemRefresh* r, int32_t place) {
    while (place > 0) {
        int32_t parent = (place - 1) / 2;
        if (key(r, parent) <= key(r, place)) break;
        heap_swap(r, parent, place);
        place = parent;
    }
}

void sift_down(MemRefresh* r, int32_t place) {
    for (;;) {
        int32_t least = place;
        int32_t left = 2 * place + 1;
        int32_t right = left + 1;
        if (left < r->size && key(r, left) < key(r, least)) least = left;
        if (right < r->size && key(r, right) < key(r, least)) least = right;
        if (least == place) return;
        heap_swap(r, least, place);
        place = least;
    }
}

// The last entry fills the hole. It may be smaller than its new parent or larger than its
// children, so both sifts run and at most one moves it.
void heap_remove(MemRefresh* r, int32_t row) {
    int32_t place = r->position[row];
    if (place < 0) return;
    int32_t last = r->size - 1;
    if (place != last) heap_swap(r, place, last);
    r->size -= 1;
    r->position[row] = -1;
    if (place < r->size) {
        sift_up(r, place);
        sift_down(r, place);
    }
}

}  // namespace

void mem_refresh_init(MemRefresh* r, int32_t rows) {
    r->rows = rows;
    r->size = 0;
    r->heap = static_cast<int32_t*>(sim_run_block(static_cast<size_t>(rows) * sizeof(int32_t)));
    r->position = static_cast<int32_t*>(sim_run_block(static_cast<size_t>(rows) * sizeof(int32_t)));
    r->deadline = static_cast<double*>(sim_run_block(static_cast<size_t>(rows) * sizeof(double)));
    for (int32_t k = 0; k < rows; ++k) r->position[k] = -1;
}

// The old entry is removed first, so a row is never in the heap twice. A deadline of 0 or less is
// stored but leaves the row out of the heap.
void mem_refresh_set(MemRefresh* r, int32_t row, double deadline) {
    if (row < 0 || row >= r->rows) return;
    heap_remove(r, row);
    r->deadline[row] = deadline;
    if (deadline <= 0.0) return;
    r->heap[r->size] = row;
    r->position[row] = r->size;
    r->size += 1;
    sift_up(r, r->size - 1);
}

// A deadline equal to now counts as reached. Calling again until -1 yields every overdue row,
// earliest first. The deadline is reset to 0.
int32_t mem_refresh_next_overdue(MemRefresh* r, double now) {
    if (r->size == 0 || key(r, 0) > now) return -1;
    int32_t row = r->heap[0];
    heap_remove(r, row);
    r->deadline[row] = 0.0;
    return row;
}

// The warning is always counted, but written only with warnings on and after the start time.
void mem_refresh_warning(Element* e, int32_t row) {
    SimRun& run = sim_run();
    run.counters.warnings += 1;
    double now = sqs_now();
    if (!run.params.warnings || run.start_time <= 0.0 || now <= run.start_time) return;
    char pin[64];
    elem_pin_name(e, pin, sizeof pin, run.current_pin);
    sim_message("\n**WARNING**  missing refresh for row: %5d\n", row);
    sim_message("%13sdetected at time=%13.1f IC=%s pin= %s\n", "", now - run.start_time,
                e->instance_name ? e->instance_name : "", pin);
}

// ---- Dynamic RAM storage -----------------------------------------------------------------

void mem_dram_init(MemDram* d, int32_t rows, int32_t columns) {
    d->rows = rows;
    d->columns = columns;
    d->cells = static_cast<uint8_t**>(sim_run_block(static_cast<size_t>(rows) * sizeof(uint8_t*)));
    d->has_data = static_cast<uint8_t*>(sim_run_block(static_cast<size_t>(rows)));
    mem_refresh_init(&d->refresh, rows);
}

int mem_dram_level(const MemDram* d, int32_t row, int32_t column, int bit) {
    if (row < 0 || row >= d->rows || column < 0 || column >= d->columns || bit < 0 || bit > 3) return LEVEL_X;
    const uint8_t* cells = d->cells[row];
    // Each column holds four consecutive levels, at column × 4 + bit.
    return cells ? int{cells[static_cast<size_t>(column) * 4 + static_cast<size_t>(bit)]} : int{LEVEL_X};
}

void mem_dram_discard_row(MemDram* d, int32_t row) {
    if (row < 0 || row >= d->rows) return;
    // The row keeps its block, so a later write reuses it.
    if (d->cells[row]) std::memset(d->cells[row], LEVEL_X, static_cast<size_t>(d->columns) * 4);
    d->has_data[row] = 0;
}

void mem_dram_write(MemDram* d, int32_t row, int32_t column, int bit, int level) {
    if (row < 0 || row >= d->rows) {
        for (int32_t r = 0; r < d->rows; ++r) mem_dram_discard_row(d, r);
        return;
    }
    if (column < 0 || column >= d->columns) {
        mem_dram_discard_row(d, row);
        return;
    }
    // A row gets its block on the first write, filled with X, so unwritten columns read X.
    if (!d->cells[row]) {
        size_t size = static_cast<size_t>(d->columns) * 4;
        d->cells[row] = static_cast<uint8_t*>(sim_run_block(size));
        std::memset(d->cells[row], LEVEL_X, size);
    }
    uint8_t* column_cells = d->cells[row] + static_cast<size_t>(column) * 4;
    if (bit < 0 || bit > 3) {
        std::memset(column_cells, LEVEL_X, 4);
    } else {
        column_cells[bit] = static_cast<uint8_t>(level);
    }
    d->has_data[row] = 1;
}

void mem_dram_supervise(Element* e, MemDram* d) {
    double now = sqs_now();
    for (int32_t row = mem_refresh_next_overdue(&d->refresh, now); row >= 0;
         row = mem_refresh_next_overdue(&d->refresh, now)) {
        // A row without data is only taken out of the heap. It is neither reported nor discarded.
        if (!d->has_data[row]) continue;
        mem_refresh_warning(e, row);
        mem_dram_discard_row(d, row);
    }
}

bool mem_dram_input_change(Element* e, MemDram* d, MemInputChange* change) {
    // Supervision runs before the change is read, so overdue rows are reported and discarded even
    // when the pin is not an input.
    mem_dram_supervise(e, d);
    int pin = sim_run().current_pin;
    // Inputs are pins -1 .. -inputs. Pin 0, output pins, and pins beyond the input count are
    // refused.
    if (pin >= 0 || -pin > e->inputs) return false;
    change->pin = pin;
    change->level = elem_pin_level(e, pin);
    change->previous = elem_previous_pin_level(e, pin);
    return change->level != change->previous;
}
