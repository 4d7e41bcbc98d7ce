// The laser plotter's bitmap: allocation and setting dots and spans.
#include "manufacturing/laserplot/lp_bitmap.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/mem.h"

// ---- Bitmap ----------------------------------------------------------------------------

bool lp_bitmap_alloc(LpBitmap* b, int32_t width, int32_t height, bool portrait) {
    *b = LpBitmap{};
    // The whole struct is reset first, so a refused size or a failed allocation leaves bits null
    // and both counters at 0.
    if (width < 1 || height < 1) return false;
    b->width = width;
    b->height = height;
    // A row is rounded up to whole bytes: width 10 gives 2 bytes, the last 6 bits unused.
    b->row_bytes = (width + 7) / 8;
    b->portrait = portrait;
    size_t bytes = static_cast<size_t>(b->row_bytes) * static_cast<size_t>(height);
    b->bits = static_cast<uint8_t*>(mem_alloc(bytes));
    if (!b->bits) return false;
    std::memset(b->bits, 0, bytes);
    return true;
}

void lp_bitmap_free(LpBitmap* b) {
    if (b->bits) mem_dispose(b->bits);
    b->bits = nullptr;
}

namespace {

// Sets the bit of a row and column inside the bitmap.
inline void set_bit(LpBitmap* b, int64_t row, int64_t column) {
    // The leftmost dot is the byte's top bit: column 10 is byte 1, mask 0x20.
    uint8_t* p = b->bits + row * b->row_bytes + column / 8;
    uint8_t mask = static_cast<uint8_t>(0x80u >> (column % 8));
    if (!(*p & mask)) {
        *p |= mask;
        ++b->set;
    }
}

// Sets the bits first..last (inclusive, inside the row) of a row, byte by byte.
void set_bits(LpBitmap* b, int64_t row, int64_t first, int64_t last) {
    uint8_t* line = b->bits + row * b->row_bytes;
    while (first <= last) {
        int64_t byte = first / 8;
        int from = static_cast<int>(first % 8);
        // Example first 5, last 18: byte 0 mask 0x07, byte 1 mask 0xFF, byte 2 (to 2) mask 0xE0,
        // then first becomes 19 and the loop ends.
        int to = last / 8 == byte ? static_cast<int>(last % 8) : 7;
        uint8_t mask = static_cast<uint8_t>((0xFFu >> from) & (0xFFu << (7 - to)));
        // Only bits that were clear are added to set, as set_bit does.
        uint8_t fresh = static_cast<uint8_t>(mask & ~line[byte]);
        b->set += std::popcount(static_cast<unsigned>(fresh));
        line[byte] |= mask;
        first = byte * 8 + to + 1;
    }
}

}  // namespace

void lp_set_dot(LpBitmap* b, int64_t x, int64_t y) {
    // The exchange happens before the bounds test, so the test checks the page position.
    if (b->portrait) {
        int64_t exchanged = b->height - 1 - x;
        x = y;
        y = exchanged;
    }
    if (x < 0 || x >= b->width || y < 0 || y >= b->height) {
        ++b->lost;
        return;
    }
    // Row height - 1 - y puts picture y = 0 on the bottom row, since row 0 prints first.
    set_bit(b, b->height - 1 - y, x);
}

int lp_bit(const LpBitmap* b, int32_t row, int32_t column) {
    if (row < 0 || row >= b->height || column < 0 || column >= b->width) return 0;
    return (b->bits[static_cast<size_t>(row) * b->row_bytes + column / 8] >> (7 - column % 8)) & 1;
}

void lp_fill_span(LpBitmap* b, int64_t y, int64_t x0, int64_t x1) {
    if (x1 < x0) return;
    // The extents of the dot coordinates that reach the bitmap.
    int64_t ext_x = b->portrait ? b->height : b->width;
    int64_t ext_y = b->portrait ? b->width : b->height;
    int64_t count = x1 - x0 + 1;
    if (y < 0 || y >= ext_y || x1 < 0 || x0 >= ext_x) {
        b->lost += count;
        return;
    }
    int64_t a = std::max<int64_t>(x0, 0), e = std::min<int64_t>(x1, ext_x - 1);
    // The clipped ends count as lost: x0 -3, x1 4 on width 3 keeps 0..2, losing 5 of 8.
    b->lost += count - (e - a + 1);
    if (!b->portrait) {
        set_bits(b, b->height - 1 - y, a, e);
    } else {
        // In portrait every dot of the span lies in a different row, so bits are set one by one.
        for (int64_t x = a; x <= e; ++x) set_bit(b, x, y);
    }
}
