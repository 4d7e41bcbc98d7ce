// Services shared by the memory models (PROM, RPROM, STATRAM, DYNRAM, DPDRAM): addresses from
// groups of input pins, combined enables, outputs driven without the race analysis, the PROM
// content files cached by name, the substitute timing values of a check, and the refresh
// supervision of the dynamic RAMs.
#pragma once

#include <cstdint>

#include "base/mem.h"
#include "simulation/simulator/element.h"
#include "simulation/simulator/ic.h"
#include "simulation/simulator/models/model_group.h"
#include "simulation/simulator/sim_error.h"
#include "utilities/promgen/prom_file.h"

struct Element;
struct ComponentType;

// A new element of a memory model with the IC class set up; fatal when memory is exhausted.
template <typename T>
T* mem_new_model() {
    auto* m = mem_new<T>();
    if (!m) sim_error_procedure("Not enough memory. Cannot proceed.");
    ic_init_class(m);
    return m;
}

// Widest address the models take: 2^30 words still count in 32 bits.
constexpr int MEM_MAX_ADDRESS_BITS = 30;

// The address on input pins -first ... -(first + count - 1), the first the least significant
// bit; -1 when one of them is X (or Z).
int32_t mem_address(Element* e, int first, int count);
// The combined level of `count` enable inputs from pin -first on, each inverted first when
// inverted[k] is set (inverted may be null): the disabling level as soon as one input has it,
// else X when one is X, else the other level.
int mem_combine_enables(Element* e, int first, int count, int disabling, const uint8_t* inverted);
// A strobe's edges: falling to 0 (from 1 or X), rising from 0 to 1.
inline bool mem_falls(int level, int previous) { return level == LEVEL_LOW && previous != LEVEL_LOW; }
inline bool mem_rises(int level, int previous) { return level == LEVEL_HIGH && previous == LEVEL_LOW; }
// Drives an output through the element's drive_output with its race-check flag cleared for
// the call and restored after.
void mem_drive_quiet(Element* e, int pin, int level);
// Drives an output when its present level (the newest transition's, Z kept) differs; with
// `quiet` without the race analysis. True when driven.
bool mem_drive_if_changed(Element* e, int pin, int level, bool quiet);
// The level of a word character: '0' and '1' give 0 and 1, anything else X.
int mem_char_level(char c);

// ---- PROM content files ------------------------------------------------------------------

// Reads the PROM file of that name once and shares it among the ICs that name it (the count
// of users rises by one). Null when it cannot be opened.
const PromWords* mem_prom_content(const char* file_name);
// Drops a use of a content file got through mem_prom_content; the last one frees it.
void mem_prom_release(const PromWords* words);
// Forgets every cached content file (for tests and the end of a run).
void mem_prom_reset();
// Writes the report of a word beyond the content file and counts an error.
void mem_prom_missing_word(Element* e, int32_t word);

// ---- Substitute timing values ------------------------------------------------------------

// While it lives, the first `count` (at most 8) first limits of the type's limit pairs 1 ...
// stand for the values given; the type's own come back when it ends, so the shared type is
// never left changed. Nothing is swapped for an element without a type or one with fewer
// limit pairs (only the pairs it has).
class MemTimingSwap {
public:
    MemTimingSwap(Element* e, const float* values, int count, int first_pair = 1);
    ~MemTimingSwap();
    MemTimingSwap(const MemTimingSwap&) = delete;
    MemTimingSwap& operator=(const MemTimingSwap&) = delete;

private:
    ComponentType* type_;
    int first_;
    int count_;
    float saved_[8];
};

// ---- Refresh supervision -----------------------------------------------------------------

// The refresh deadlines of a dynamic RAM's rows in a heap ordered by deadline, so that one
// look per evaluation finds every row overdue. Rows 0 .. rows - 1; storage from sim_run_block.
struct MemRefresh {
    int32_t rows;
    int32_t size;         // rows in the heap
    int32_t* heap;        // row numbers, earliest deadline first
    int32_t* position;    // per row: its place in the heap, -1 when not in it
    double* deadline;     // per row
};

// Refresh time of a row: 4 ms in nanoseconds.
constexpr double MEM_REFRESH_TIME = 4000000.0;

// Storage for `rows` rows, none with a deadline.
void mem_refresh_init(MemRefresh* r, int32_t rows);
// Gives the row its new deadline (replacing the one it had).
void mem_refresh_set(MemRefresh* r, int32_t row, double deadline);
// The next row whose deadline is positive and has been reached at time `now`, taken out of
// the heap; -1 when there is none.
int32_t mem_refresh_next_overdue(MemRefresh* r, double now);
// Counts the warning of a row not refreshed in time and writes it (warnings on, after
// settling): the row right-aligned in five columns, then the time, IC and current pin.
void mem_refresh_warning(Element* e, int32_t row);

// ---- Dynamic RAM storage -----------------------------------------------------------------

// The cells of a dynamic RAM: per row, made on the first write into it, `columns` columns of
// four levels (all X when made), and whether the row holds data; with the rows' refresh
// deadlines. Storage from sim_run_block, so a row discarded keeps its block for the next
// write and a RAM never takes more than rows x columns x 4 bytes.
struct MemDram {
    int32_t rows;
    int32_t columns;
    uint8_t** cells;          // per row: columns x 4 levels, or null
    uint8_t* has_data;        // per row
    MemRefresh refresh;
};

void mem_dram_init(MemDram* d, int32_t rows, int32_t columns);
// The level of bit 0..3 of a column; X for a cell never written (or a row or column of -1).
int mem_dram_level(const MemDram* d, int32_t row, int32_t column, int bit);
// Writes bit 0..3 of a column; the row holds data from then on. The undefined cases: row -1
// discards every row, column -1 the row, bit -1 makes the four bits of the column X.
void mem_dram_write(MemDram* d, int32_t row, int32_t column, int bit, int level);
// Makes the row's cells X; it holds no data.
void mem_dram_discard_row(MemDram* d, int32_t row);
// The refresh check of an evaluation: every row whose deadline has been reached and that
// holds data is reported (mem_refresh_warning) and discarded, once.
void mem_dram_supervise(Element* e, MemDram* d);

// The input change a dynamic RAM's evaluation acts on: the refresh check of the evaluation
// first (mem_dram_supervise), then the current pin with its level and the one before; false
// when the current pin is not an input or its level did not change.
struct MemInputChange {
    int pin;
    int level;
    int previous;
};
bool mem_dram_input_change(Element* e, MemDram* d, MemInputChange* change);

// Reads the n reals of a dynamic RAM's model group and gives them, in `field`, to the IC
// whose entry is read and the other count - 1 ICs of the entry, each checked for its pin
// counts.
template <typename T, int N>
void mem_read_shared_reals(Element* e, int count, const char* what, int inputs, int outputs,
                           float (T::*field)[N]) {
    float values[N];
    for (float& v : values) v = mg_real(e, what);
    Element* ic = e;
    for (int i = 0; i < count; ++i) {
        if (i > 0) ic = mg_next_ic(e);
        mg_check_pins(ic, inputs, outputs);
        float* to = static_cast<T*>(ic)->*field;
        for (int k = 0; k < N; ++k) to[k] = values[k];
    }
}
