// Reading PNG screens for the tests.
#include "testutil/png_read.h"

#include <png.h>

namespace testutil {

std::vector<uint8_t> read_png_rgb(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    return rgb;
}

std::vector<int> screen_rgb(const std::vector<uint8_t>& rgb, int x, int y) {
    const size_t at = (static_cast<size_t>(767 - y) * 1024 + x) * 3;
    if (x < 0 || x > 1023 || y < 0 || y > 767 || at + 2 >= rgb.size()) return {};
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

}  // namespace testutil
