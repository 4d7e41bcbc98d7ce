// The logic-array engine of the programmable parts (PLA, MUDEM, and the registered parts and
// counters that build on it): arrays of product terms over their inputs, each term's OR row
// naming the outputs it sets, evaluated as a cascade over one work vector of levels.
//
// Term words: per term ((inputs - 1) / 16 + 1) consecutive words, 2 bits per input (LA_*
// codes); in a full word the first input of the word takes the two highest bits, in a last
// word holding m < 16 inputs the first of them takes bits 2m - 1 and 2m - 2.
// OR rows: one bit per output, the first output in the row's highest bit; a row is 8 bits
// wide (4 rows a word, the first row in the highest byte) for at most 8 outputs, 16 bits (2
// rows a word) for at most 16, a word for at most 32, and ((outputs - 1) / 32 + 1) words
// beyond.
#pragma once

#include <cstdint>

struct Element;

// Input codes of a term.
enum : uint32_t {
    LA_DONT_CARE = 0,
    LA_MUST_BE_1 = 1,
    LA_MUST_BE_0 = 2,
    LA_NEVER = 3,
};

// A logic-array record as a model group gives it (docs/simulator-parameter-layout.md,
// "Model groups": the logic-array block). Blocks come from sim_run_block and live as long as
// the run.
struct LogicArray {
    int16_t arrays;         // N, at least 1
    int16_t work_size;      // V: levels of the work vector
    int16_t value_count;    // B: 32-bit constant values
    int16_t term_room;      // T: term words per array
    int16_t or_room;        // O: OR words per array
    int16_t selector;       // a model's own array number
    int16_t* terms;         // per array
    int16_t* inputs;        // per array
    int16_t* outputs;       // per array
    uint32_t* term_words;   // N x T
    uint32_t* or_words;     // N x O
    uint32_t* values;       // B
    uint8_t* work;          // V levels
};

// Term words of a term of an array with that many inputs.
int la_words_per_term(int inputs);
// OR words that `rows` rows of an array with that many outputs take.
int la_or_words(int rows, int outputs);
// The code of input i (from 0) in a term's words.
uint32_t la_term_code(const uint32_t* term, int inputs, int i);
// Sets the code of input i (from 0) in a term's words.
void la_set_term_code(uint32_t* term, int inputs, int i, uint32_t code);
// Whether row r of an OR array connects output k (both from 0).
bool la_or_bit(const uint32_t* or_words, int outputs, int row, int k);
// Connects output k in row r.
void la_set_or_bit(uint32_t* or_words, int outputs, int row, int k);

// The term words and OR words of array a (from 0).
uint32_t* la_terms_of(LogicArray* la, int a);
uint32_t* la_or_of(LogicArray* la, int a);

// Reads the logic-array block of the model group in hand (model_group.h), checking every
// count against the record's room (refused with the group refusal otherwise); `e` is named
// in a refusal.
LogicArray* la_read_block(const Element* e);
// A copy of the record with blocks of its own (for a part that loads its own content).
LogicArray* la_copy(const LogicArray* la);

// Evaluates array a (from 0) over the work vector: its first inputs(a) levels are the
// inputs (anything but 0 and 1 counts as X), the outputs(a) levels after them are set: 1
// when a term of the output is true, else X when one is X, else 0.
void la_evaluate_array(LogicArray* la, int a);
// Evaluates the cascade: arrays 1 .. N in turn, the outputs of each copied to the front of
// the work vector as the inputs of the next. The last array's outputs are left at
// work[inputs(N)] ...
void la_evaluate(LogicArray* la);
// The first output of the last array in the work vector after la_evaluate.
const uint8_t* la_last_outputs(const LogicArray* la);

// The evaluation of a part whose pins are the cascade's ends: the levels of input pins -1,
// -2, ... fill the work vector up to array 1's input count (Z, and pins the part does not
// have, read X); the cascade runs; the last array's outputs, less the last `dropped`, are
// compared with output pins 1, 2, ... in order and each that differs is driven.
void la_evaluate_pins(Element* e, LogicArray* la, int dropped);
