// ComponentType: the timing and pin record of one parameter group, shared by every IC of
// that type. The layout of the delay tables (condition words, output words, row and
// column) is described in docs/simulator-parameter-layout.md.
#pragma once

#include <cstdint>

struct ComponentType {
    int16_t inputs;
    int16_t outputs;
    int16_t constraints;          // timing-constraint words
    int16_t timing_values;        // entries of the two extra tables
    int16_t delay_rows;           // at most 128
    int16_t delay_columns;        // at most 64
    int16_t tables;               // 1: condition and output words are given
    // Per input 1..inputs (index 0 unused): the condition word of that triggering input.
    uint32_t* condition_words;
    // Per output 1..outputs: two words at [2 * (p - 1)] and [2 * (p - 1) + 1].
    uint32_t* output_words;
    int16_t* input_loads;         // 1..inputs, default 5
    int16_t* output_loads;        // 1..outputs, default 15
    int16_t* pin_levels;          // indexed by inputs + pin: open-input level / output type
    uint32_t* constraint_table;   // sorted ascending (unsigned)
    char** pin_names;             // indexed by inputs + pin
    float timing_matrix[16];      // symmetric 4 x 4, [row * 4 + column]
    float* mean_table;            // delay_rows x delay_columns, row-major
    float* deviation_table;
    float* extra[2];              // 1..timing_values: limit pairs of the timing checks
    float falling_c0, rising_c0;  // linear load coefficients
    float falling_c1, rising_c1;  // quadratic load coefficients
    float falling_factor, rising_factor;  // derating by temperature and supply
    float min_pulse_width, min_pulse_variance;
    float race_margin, race_margin_variance;
    int32_t value_block_record;
    ComponentType* next_type;     // the run's list of types
};

// Bits of a condition word (one per triggering input).
constexpr uint32_t COND_PIN_MASK = 0xFF;        // three condition inputs, bytes 0-2
constexpr int COND_BAND_SHIFT = 24;             // first delay row of the input, bits 24-30
constexpr uint32_t COND_BAND_MASK = 0x7F;
// Bits of the output words: a 4-bit column offset per transition kind (kinds 0-7 in the
// first word, 8-11 in bits 0-15 of the second) and the output's first column in bits
// 16-21 of the second word.
constexpr int OUT_BASE_SHIFT = 16;
constexpr uint32_t OUT_BASE_MASK = 0x3F;

// Limits that the result record's row and column fields impose.
constexpr int CTYPE_MAX_ROWS = 128;
constexpr int CTYPE_MAX_COLUMNS = 64;

// A new type with every table allocated: loads 5 and 15, pin levels X for inputs and 0 for
// outputs, factors 1, everything else 0. It joins the run's list of types and is freed
// with the run. Null when memory is exhausted or a count is negative or too large.
ComponentType* ctype_new(int inputs, int outputs, int constraints, int delay_rows,
                         int delay_columns, int timing_values, int tables);

// Checks what a parameter file gave against the counts: every delay row and column that a
// condition word or output word can select lies inside the table, every condition pin is
// an input, the constraint words are sorted. Null when the type is sound, else a short
// description of the first fault.
const char* ctype_check(const ComponentType* t);

// Releases every type of the run.
void ctype_free_all();
