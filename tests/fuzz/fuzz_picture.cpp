// Picture files: every item of the input is read field by field in the ways the readers of
// picture files read them (numbers, words, counted texts, point lists).
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "graphics/pfread.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch();
    fuzz::write_file("pic.plt", data, size);
    PictureReader r;
    if (!pfr_open(&r, "pic.plt")) return 0;
    int32_t item;
    std::vector<float> xy;
    int items = 0;
    while (pfr_next_item(&r, &item) && ++items < 100000) {
        int32_t n = 0;
        double v;
        char word[PFR_TEXT_MAX + 1];
        switch (item % 4) {
        case 0:
            // A point list: the count, then the pairs.
            if (pfr_integer(&r, &n) && pfr_count_fits(&r, n, 2)) {
                xy.assign(2 * static_cast<size_t>(n) + 2, 0.0f);
                pfr_points(&r, n, xy.data());
            }
            break;
        case 1:
            // A text: position, length, string.
            if (pfr_real(&r, &v) && pfr_real(&r, &v) && pfr_integer(&r, &n)) pfr_text(&r, n, word, sizeof word);
            break;
        case 2:
            while (pfr_real(&r, &v)) {
            }
            break;
        default:
            while (pfr_word(&r, word, sizeof word)) {
            }
            break;
        }
    }
    pfr_close(&r);
    return 0;
}
