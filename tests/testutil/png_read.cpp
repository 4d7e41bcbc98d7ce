// Reading PNG screens for the tests.
#include "testutil/png_read.h"

#include <png.h>

#include <fstream>
#include <iterator>

namespace testutil {

std::vector<uint8_t> read_png_rgb(const std::string& path) {
    // The simplified libpng interface needs version set before any call; begin reads only the
    // header and fills in the size and the file's own format.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    // Asking for RGB before sizing the buffer makes libpng convert whatever the file holds to
    // three bytes a pixel, and PNG_IMAGE_SIZE depends on this format.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means packed rows, top row first; no colour map and no background are
    // given.
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    return rgb;
}

std::vector<int> screen_rgb(const std::vector<uint8_t>& rgb, int x, int y) {
    // Rows are stored top first, so device y is flipped: pixel (0, 0) starts at byte 767 * 1024 *
    // 3 = 2356224, the first of the last row.
    const size_t at = (static_cast<size_t>(767 - y) * 1024 + x) * 3;
    if (x < 0 || x > 1023 || y < 0 || y > 767 || at + 2 >= rgb.size()) return {};
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

// Both sizes are set to 0 first, so each refusal below leaves them 0.
std::vector<uint8_t> read_xwd_rgb(const std::string& path, int* width, int* height) {
    *width = *height = 0;
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The header's words are big-endian.
    auto word = [&](size_t at) -> uint32_t {
        // Reading past the end gives 0, so a file shorter than the header fails the w == 0 test
        // below.
        if (at + 4 > bytes.size()) return 0;
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
        return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    };
    const uint32_t header = word(0), w = word(16), h = word(20), order = word(28), bits = word(44), line = word(48),
                   colours = word(76);
    // Only 32-bit pixels are read, and each row must have room for w of them; the 16384 cap keeps
    // w * 4 and the buffer size small.
    if (w == 0 || h == 0 || w > 16384 || h > 16384 || bits != 32 || line < w * 4) return {};
    // Pixels begin after the header and its colour map, 12 bytes an entry; the whole w by h image
    // must lie inside the file.
    const size_t start = header + static_cast<size_t>(colours) * 12;
    if (start + static_cast<size_t>(line) * h > bytes.size()) return {};
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(w) * h * 3);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + start + static_cast<size_t>(y) * line + x * 4);
            // Least significant byte first: blue, green, red; else the other way round.
            if (order == 0) rgb.insert(rgb.end(), {p[2], p[1], p[0]});
            else rgb.insert(rgb.end(), {p[1], p[2], p[3]});
        }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return rgb;
}

}  // namespace testutil
