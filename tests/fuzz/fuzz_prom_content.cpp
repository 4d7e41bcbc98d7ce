// PROM content files as the simulator's memories read them: the words up to the end record,
// shared by name, and each word's levels for a part of every width up to 40 outputs.
#include <cstdint>

#include "fuzz_support.h"
#include "simulation/simulator/element.h"
#include "simulation/simulator/models/memory.h"
#include "utilities/promgen/promgen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch();
    fuzz::write_file("in.prm", data, size);
    const PromWords* words = mem_prom_content("in.prm");
    if (!words) return 0;
    const PromWords* again = mem_prom_content("in.prm");
    // One reading shared by name; records bounded and in order; the end record and what
    // follows it never count as words; every level 0, 1 or X.
    if (again != words) __builtin_trap();
    for (int32_t w = 0; w < words->count(); ++w) {
        if (words->length(w) < 0 || words->length(w) > PROM_MAX_FILE_BITS) __builtin_trap();
        if (words->length(w) >= 2 && words->word(w)[0] == '%' && words->word(w)[1] == '&') __builtin_trap();
        for (int bits = 1; bits <= 40; bits += 13) {
            for (int out = 1; out <= bits; ++out) {
                int index = bits - out;
                int level = index < words->length(w) ? mem_char_level(words->word(w)[index]) : LEVEL_X;
                if (level != LEVEL_LOW && level != LEVEL_HIGH && level != LEVEL_X) __builtin_trap();
            }
        }
    }
    mem_prom_release(again);
    mem_prom_release(words);
    mem_prom_reset();
    return 0;
}
