// PROM files: the input is recognised as a PROM file (or not), and taken as the answers the
// PROM generator checks (data, addresses, sizes).
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "utilities/promgen/promgen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch();
    fuzz::write_file("in.prm", data, size);
    int32_t words = 0, bits = 0;
    promgen_recognise("in.prm", &words, &bits);
    std::string text(reinterpret_cast<const char*>(data), size > 200 ? 200 : size);
    text = text.c_str();   // an answer ends at its first NUL
    promgen_hex_bits(text.c_str());
    for (int32_t b : {1, 8, 29, 64}) {
        promgen_valid_binary(text.c_str(), b);
        promgen_valid_hex(text.c_str(), b);
    }
    for (bool hex : {false, true})
        if (promgen_valid_address(text.c_str(), hex)) promgen_address_value(text.c_str(), hex);
    promgen_size_value(text.c_str(), PROM_MAX_WORDS);
    return 0;
}
