// Content files of the programmable parts (simulation/simulator/models/pla_content): the
// native, PALASM and JEDEC readers and the native OR rows, over arrays whose sizes the input
// chooses, with every term decoded again from the words read.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "simulation/simulator/models/pla_content.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    // Byte 0: the reader (bits 0-1) and whether array input 1 has no fuses (bit 2); byte 1:
    // inputs 1..64; byte 2: terms (or OR rows) 0..63 and outputs 1..40 from its top bits.
    int reader = data[0] & 3;
    uint8_t no_fuses[64] = {};
    no_fuses[0] = (data[0] & 4) ? 1 : 0;
    int inputs = data[1] % 64 + 1;
    int count = data[2] % 64;
    int outputs = (data[2] >> 2) % 40 + 1;
    std::string text(reinterpret_cast<const char*>(data) + 3, size - 3);
    std::vector<uint32_t> words(static_cast<size_t>(la_words_per_term(inputs) * count) + 1, 0);
    ContentText c{text};
    bool ok = true;
    switch (reader) {
    case 0:
        ok = pla_read_native_terms(c, words.data(), inputs, count);
        break;
    case 1:
        ok = pla_read_palasm_terms(c, words.data(), inputs, count);
        break;
    case 2: {
        std::vector<uint32_t> ors(static_cast<size_t>(la_or_words(count, outputs)) + 1, 0);
        ok = pla_read_native_or_rows(c, ors.data(), outputs, count);
        if (ok) {
            for (int r = 0; r < count; ++r)
                for (int k = 0; k < outputs; ++k) (void)la_or_bit(ors.data(), outputs, r, k);
        }
        break;
    }
    default: {
        size_t fuses_wanted = static_cast<size_t>(count) * static_cast<size_t>(inputs) * 2;
        std::vector<uint8_t> fuses;
        std::string why;
        ok = pla_read_jedec(text, fuses_wanted, fuses, &why);
        if (ok) {
            if (fuses.size() != fuses_wanted) std::abort();
            for (uint8_t f : fuses)
                if (f > 1) std::abort();
            size_t next = 0;
            pla_jedec_terms(fuses, &next, words.data(), inputs, count, no_fuses);
            if (next > fuses_wanted) std::abort();
        } else if (why.empty()) {
            std::abort();
        }
        break;
    }
    }
    if (ok && reader != 2) {
        // Every code read back is one of the four.
        for (int t = 0; t < count; ++t)
            for (int i = 0; i < inputs; ++i)
                if (la_term_code(words.data() + t * la_words_per_term(inputs), inputs, i) > 3) std::abort();
    }
    return 0;
}
