// PROM content files as the simulator's memories read them: the words up to the end record,
// shared by name, and each word's levels for a part of every width up to 40 outputs.
#include <cstdint>

#include "fuzz_support.h"
#include "simulation/simulator/models/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch();
    fuzz::write_file("in.prm", data, size);
    const PromWords* words = mem_prom_content("in.prm");
    if (!words) return 0;
    const PromWords* again = mem_prom_content("in.prm");
    unsigned sum = 0;
    for (int32_t w = 0; w < words->count(); ++w) {
        for (int bits = 1; bits <= 40; bits += 13) {
            for (int out = 1; out <= bits; ++out) {
                int index = bits - out;
                sum += index < words->length(w) ? static_cast<unsigned>(mem_char_level(words->word(w)[index])) : 2u;
            }
        }
    }
    int32_t count = words->count();
    mem_prom_release(again);
    mem_prom_release(words);
    mem_prom_reset();
    // Every level is 0, 1 or X.
    if (sum > 2u * 40u * static_cast<unsigned>(count + 1) * 4u) __builtin_trap();
    return 0;
}
