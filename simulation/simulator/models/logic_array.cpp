// The logic-array engine: term and OR-row layouts, the block reader and cascade evaluation.
#include "simulation/simulator/models/logic_array.h"

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "simulation/simulator/element.h"
#include "simulation/simulator/models/model_group.h"
#include "simulation/simulator/sim_run.h"

namespace {

// Limits of the record's counts: 16-bit fields, and blocks a run can hold.
constexpr int kMostArrays = 64;
constexpr int kMostWork = 4096;
constexpr int kMostValues = 1024;
constexpr int kMostRoom = 16384;

// Bits of a row slot and rows per word for an array with that many outputs.
int row_bits(int outputs) { return outputs <= 8 ? 8 : outputs <= 16 ? 16 : 32; }

}  // namespace

// Each term holds two code bits per input, so 16 inputs fill a 32-bit word; for example 20 inputs
// take (20 - 1) / 16 + 1 = 2 words, and a count below 1 still takes one word.
int la_words_per_term(int inputs) { return inputs < 1 ? 1 : (inputs - 1) / 16 + 1; }

// Up to 32 outputs, a row takes an 8-, 16- or 32-bit slot and rows share words: 10 rows of 16
// outputs take 2 per word, so 5 words. Above 32 outputs each row takes whole words of its own: 40
// outputs give 2 words per row.
int la_or_words(int rows, int outputs) {
    if (rows <= 0) return 0;
    if (outputs > 32) return rows * ((outputs - 1) / 32 + 1);
    int per_word = 32 / row_bits(outputs);
    return (rows + per_word - 1) / per_word;
}

namespace {

// Word and shift of input i's two bits in a term.
void code_place(int inputs, int i, int* word, int* shift) {
    *word = i / 16;
    // Every word but the last holds 16 inputs; the last holds the rest, right-aligned, with the
    // lowest input index in its highest used bits. With 20 inputs, input 17 is in word 1, in_word
    // is 4, and its shift is 2 * (4 - 1 - 1) = 4; input 19 lands at bits 0 and 1.
    int in_word = inputs - *word * 16;
    if (in_word > 16) in_word = 16;
    *shift = 2 * (in_word - 1 - i % 16);
}

// Word and bit of output k of row r.
void or_place(int outputs, int row, int k, int* word, int* bit) {
    // Wide rows take per_row words each, and output k lies at bit 31 - k % 32 of word k / 32 of
    // its row.
    if (outputs > 32) {
        int per_row = (outputs - 1) / 32 + 1;
        *word = row * per_row + k / 32;
        *bit = 31 - k % 32;
        return;
    }
    // Slots fill from the high end of a word: with 16 outputs, row 3 is the second slot of word 1,
    // so its output 0 is bit 31 - 16 - 0 = 15.
    int bits = row_bits(outputs);
    int per_word = 32 / bits;
    *word = row / per_word;
    *bit = 31 - (row % per_word) * bits - k;
}

}  // namespace

uint32_t la_term_code(const uint32_t* term, int inputs, int i) {
    int word, shift;
    code_place(inputs, i, &word, &shift);
    return (term[word] >> shift) & 3u;
}

// The two old bits are cleared first, and only the code's low two bits are stored.
void la_set_term_code(uint32_t* term, int inputs, int i, uint32_t code) {
    int word, shift;
    code_place(inputs, i, &word, &shift);
    term[word] = (term[word] & ~(3u << shift)) | ((code & 3u) << shift);
}

bool la_or_bit(const uint32_t* or_words, int outputs, int row, int k) {
    int word, bit;
    or_place(outputs, row, k, &word, &bit);
    return (or_words[word] >> bit) & 1u;
}

// Bits are only set, never cleared, so the OR words must start at zero as la_read_block leaves
// them.
void la_set_or_bit(uint32_t* or_words, int outputs, int row, int k) {
    int word, bit;
    or_place(outputs, row, k, &word, &bit);
    or_words[word] |= 1u << bit;
}

// The arrays' term words lie back to back, term_room words per array whatever each array uses;
// la_or_of works the same with or_room.
uint32_t* la_terms_of(LogicArray* la, int a) { return la->term_words + static_cast<ptrdiff_t>(a) * la->term_room; }

uint32_t* la_or_of(LogicArray* la, int a) { return la->or_words + static_cast<ptrdiff_t>(a) * la->or_room; }

// The record gives counts and rooms, then each array's term and OR words, the selector, the
// constant values and last the arrays' input and output counts; the number of terms can only be
// worked out once the input counts are read.
LogicArray* la_read_block(const Element* e) {
    auto* la = sim_run_blocks<LogicArray>(1);
    *la = LogicArray{};
    la->arrays = static_cast<int16_t>(mg_integer(e, "array count", 1, kMostArrays));
    la->work_size = static_cast<int16_t>(mg_integer(e, "work size", 1, kMostWork));
    la->value_count = static_cast<int16_t>(mg_integer(e, "value count", 0, kMostValues));
    la->term_room = static_cast<int16_t>(mg_integer(e, "term words", 0, kMostRoom));
    la->or_room = static_cast<int16_t>(mg_integer(e, "OR words", 0, kMostRoom));
    int n = la->arrays;
    la->terms = sim_run_blocks<int16_t>(static_cast<size_t>(n));
    la->inputs = sim_run_blocks<int16_t>(static_cast<size_t>(n));
    la->outputs = sim_run_blocks<int16_t>(static_cast<size_t>(n));
    la->term_words = sim_run_blocks<uint32_t>(static_cast<size_t>(n) * static_cast<size_t>(la->term_room));
    la->or_words = sim_run_blocks<uint32_t>(static_cast<size_t>(n) * static_cast<size_t>(la->or_room));
    // Words a count leaves unread stay zero.
    std::memset(la->term_words, 0, static_cast<size_t>(n) * static_cast<size_t>(la->term_room) * sizeof(uint32_t));
    std::memset(la->or_words, 0, static_cast<size_t>(n) * static_cast<size_t>(la->or_room) * sizeof(uint32_t));
    std::vector<int32_t> given(static_cast<size_t>(n));
    for (int a = 0; a < n; ++a) {
        std::string what = "term word count of array " + std::to_string(a + 1);
        int32_t count = mg_integer(e, what.c_str(), 0, la->term_room);
        given[static_cast<size_t>(a)] = count;
        uint32_t* terms = la_terms_of(la, a);
        for (int32_t k = 0; k < count; ++k) terms[k] = mg_word(e, "term word");
        what = "OR word count of array " + std::to_string(a + 1);
        count = mg_integer(e, what.c_str(), 0, la->or_room);
        uint32_t* ors = la_or_of(la, a);
        for (int32_t k = 0; k < count; ++k) ors[k] = mg_word(e, "OR word");
    }
    la->selector = static_cast<int16_t>(mg_integer(e, "selector", -32768, 32767));
    la->values = sim_run_blocks<uint32_t>(static_cast<size_t>(la->value_count));
    for (int b = 0; b < la->value_count; ++b) {
        // Each constant is binary with its first digit highest: "101" gives 5. A digit other than
        // '1' counts as 0.
        std::string digits = mg_text_upper(e, "constant value");
        if (digits.size() > 32) mg_refuse(e, "constant value %d has %zu digits, at most 32", b + 1, digits.size());
        uint32_t v = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') mg_refuse(e, "constant value %d: \"%s\" is not made of digits", b + 1, digits.c_str());
            v = (v << 1) | (c == '1' ? 1u : 0u);
        }
        la->values[b] = v;
    }
    for (int a = 0; a < n; ++a) {
        std::string what = "input count of array " + std::to_string(a + 1);
        // The outputs are written right after the inputs in the work vector, so both must fit in
        // work_size together.
        la->inputs[a] = static_cast<int16_t>(mg_integer(e, what.c_str(), 1, la->work_size));
        what = "output count of array " + std::to_string(a + 1);
        la->outputs[a] = static_cast<int16_t>(mg_integer(e, what.c_str(), 1, la->work_size));
        if (la->inputs[a] + la->outputs[a] > la->work_size) {
            mg_refuse(e, "array %d: %d inputs and %d outputs do not fit a work vector of %d", a + 1, la->inputs[a],
                      la->outputs[a], la->work_size);
        }
        // Words beyond the last whole term stay unused.
        la->terms[a] = static_cast<int16_t>(given[static_cast<size_t>(a)] / la_words_per_term(la->inputs[a]));
        // For example 10 given words with 20 inputs make 5 terms, whose OR rows must fit or_room.
        int need = la_or_words(la->terms[a], la->outputs[a]);
        if (need > la->or_room) {
            mg_refuse(e, "array %d: the OR rows of %d terms take %d words, the room is %d", a + 1, la->terms[a], need,
                      la->or_room);
        }
    }
    // Until an evaluation fills it, every work slot reads X.
    la->work = sim_run_blocks<uint8_t>(static_cast<size_t>(la->work_size));
    std::memset(la->work, LEVEL_X, static_cast<size_t>(la->work_size));
    return la;
}

// Every block is duplicated, the work vector included, so the copy evaluates without touching the
// original's vectors.
LogicArray* la_copy(const LogicArray* from) {
    auto* la = sim_run_blocks<LogicArray>(1);
    *la = *from;
    size_t n = static_cast<size_t>(from->arrays);
    auto dup = [](const auto* source, size_t count) {
        using T = std::remove_const_t<std::remove_pointer_t<decltype(source)>>;
        T* copy = sim_run_blocks<T>(count);
        if (count) std::memcpy(copy, source, count * sizeof(T));
        return copy;
    };
    la->terms = dup(from->terms, n);
    la->inputs = dup(from->inputs, n);
    la->outputs = dup(from->outputs, n);
    la->term_words = dup(from->term_words, n * static_cast<size_t>(from->term_room));
    la->or_words = dup(from->or_words, n * static_cast<size_t>(from->or_room));
    la->values = dup(from->values, static_cast<size_t>(from->value_count));
    la->work = dup(from->work, static_cast<size_t>(from->work_size));
    return la;
}

// Reads array a's inputs from the start of the work vector and writes its outputs right after
// them. A term starts HIGH and goes LOW, which ends its scan, or X; a level above HIGH is read as
// X. Outputs start LOW. A HIGH term makes its outputs HIGH for good. An X term makes them X unless
// they are already HIGH, so a later HIGH term still wins.
void la_evaluate_array(LogicArray* la, int a) {
    int inputs = la->inputs[a];
    int outputs = la->outputs[a];
    int per_term = la_words_per_term(inputs);
    const uint8_t* in = la->work;
    uint8_t* out = la->work + inputs;
    std::memset(out, LEVEL_LOW, static_cast<size_t>(outputs));
    const uint32_t* terms = la_terms_of(la, a);
    const uint32_t* ors = la_or_of(la, a);
    for (int t = 0; t < la->terms[a]; ++t) {
        const uint32_t* term = terms + static_cast<ptrdiff_t>(t) * per_term;
        int value = LEVEL_HIGH;
        for (int i = 0; i < inputs && value != LEVEL_LOW; ++i) {
            uint32_t code = la_term_code(term, inputs, i);
            if (code == LA_DONT_CARE) continue;
            int level = in[i] <= LEVEL_HIGH ? static_cast<int>(in[i]) : static_cast<int>(LEVEL_X);
            if (code & LA_MUST_BE_0) {
                if (level == LEVEL_HIGH) value = LEVEL_LOW;
                else if (level == LEVEL_X) value = LEVEL_X;
            }
            if ((code & LA_MUST_BE_1) && value != LEVEL_LOW) {
                if (level == LEVEL_LOW) value = LEVEL_LOW;
                else if (level == LEVEL_X) value = code == LA_NEVER ? LEVEL_LOW : LEVEL_X;
            }
        }
        if (value == LEVEL_LOW) continue;
        for (int k = 0; k < outputs; ++k) {
            if (out[k] != LEVEL_HIGH && la_or_bit(ors, outputs, t, k)) out[k] = static_cast<uint8_t>(value);
        }
    }
}

// The cascade: each array's outputs are moved to the front of the work vector as the next array's
// inputs. memmove is needed because the two ranges can overlap.
void la_evaluate(LogicArray* la) {
    for (int a = 0; a < la->arrays; ++a) {
        la_evaluate_array(la, a);
        if (a + 1 < la->arrays) {
            std::memmove(la->work, la->work + la->inputs[a], static_cast<size_t>(la->outputs[a]));
        }
    }
}

// Only meaningful after la_evaluate: the last array's outputs sit after its inputs.
const uint8_t* la_last_outputs(const LogicArray* la) { return la->work + la->inputs[la->arrays - 1]; }

// Input pin -(i + 1) feeds position i. Positions beyond the element's inputs, and Z levels, read
// X. Only the first outputs, less the `dropped` ones, are driven, and only when the pin's level
// differs.
void la_evaluate_pins(Element* e, LogicArray* la, int dropped) {
    for (int i = 0; i < la->inputs[0]; ++i) {
        int level = i < e->inputs ? elem_pin_level(e, -(i + 1)) : LEVEL_X;
        la->work[i] = static_cast<uint8_t>(level <= LEVEL_HIGH ? level : LEVEL_X);
    }
    la_evaluate(la);
    const uint8_t* out = la_last_outputs(la);
    int count = la->outputs[la->arrays - 1] - dropped;
    for (int k = 0; k < count && k < e->outputs; ++k) {
        if (elem_pin_level_with_z(e, k + 1) != out[k]) e->cls->drive_output(e, k + 1, out[k]);
    }
}
