// Reading the screens that programs write as PNG (ras_write_png, headless "snap" lines).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testutil {

// The RGB bytes of a PNG file, rows from the top; empty when it cannot be read.
std::vector<uint8_t> read_png_rgb(const std::string& path);
// The RGB bytes of an X server's screen dump in XWD form (the frame-buffer file of Xvfb's
// -fbdir, 32 bits a pixel), rows from the top, with its size; empty when it is not such a file.
std::vector<uint8_t> read_xwd_rgb(const std::string& path, int* width, int* height);
// RGB of device pixel (x, y) (origin lower left) of a 1024 x 768 screen read by read_png_rgb.
std::vector<int> screen_rgb(const std::vector<uint8_t>& rgb, int x, int y);

}  // namespace testutil
