// The text box shared by the silk-screen text commands.
#include "pcb/commands/ptext.h"

#include <algorithm>

#include "base/num.h"

int32_t pcmd_text_length(int32_t characters, int32_t size) {
    return num_round_to_long((characters - 0.333) * size);
}

void pcmd_text_box(int32_t characters, int32_t size, int32_t x, int32_t y, int quadrant, int mirror, int32_t box[4]) {
    const int32_t l = pcmd_text_length(characters, size), h = size;
    // Corners of the unturned box relative to the start point, turned a quarter at a time.
    int32_t cx[2] = {0, l}, cy[2] = {0, h};
    for (int q = 0; q < (quadrant & 3); ++q) {
        for (int k = 0; k < 2; ++k) {
            const int32_t t = cx[k];
            cx[k] = -cy[k];
            cy[k] = t;
        }
    }
    if (mirror < 0) {
        cx[0] = -cx[0];
        cx[1] = -cx[1];
    }
    box[0] = x + std::min(cx[0], cx[1]);
    box[2] = x + std::max(cx[0], cx[1]);
    box[1] = y + std::min(cy[0], cy[1]);
    box[3] = y + std::max(cy[0], cy[1]);
}
