// Framebuffer drawing and the driver choice.
#include "platform/raster/raster.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/clock.h"
#include "platform/process.h"
#include "platform/raster/raster_driver.h"

namespace {

struct RasterState {
    const RasDriver* driver = nullptr;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;          // top row first
    uint8_t palette[256][3] = {};
    int clip[4] = {0, 0, -1, -1};
    int colour = 1;
    bool xor_mode = false;
    int style = RAS_SOLID;
    int pointer_x = 0;
    int pointer_y = 0;
    int confine[4] = {0, 0, -1, -1};
    bool crosshair = false;
    long events_taken = 0;
    // The close box: a close taken and not yet reported to the command loop; a close taken
    // since the command loop last waited (the next one ends the program).
    bool close_pending = false;
    bool close_armed = false;
    std::string title;
    RasTitleSource title_source = nullptr;
    uint64_t generation = 0;   // counts drawing calls
};

RasterState g_ras;

const uint16_t kStylePatterns[] = {0xFFFF, 0xFFC0, 0xCCCC, 0xFE38, 0xFF00};

void default_palette() {
    static const uint8_t base[16][3] = {
        {0, 0, 0},       {255, 255, 255}, {255, 0, 0},     {0, 255, 0},
        {0, 0, 255},     {255, 255, 0},   {0, 255, 255},   {255, 0, 255},
        {128, 128, 128}, {192, 192, 192}, {128, 0, 0},     {0, 128, 0},
        {0, 0, 128},     {128, 128, 0},   {0, 128, 128},   {128, 0, 128}};
    for (int i = 0; i < 256; ++i) {
        if (i < 16) {
            std::memcpy(g_ras.palette[i], base[i], 3);
        } else {
            uint8_t v = static_cast<uint8_t>((i - 16) * 255 / 239);
            g_ras.palette[i][0] = g_ras.palette[i][1] = g_ras.palette[i][2] = v;
        }
    }
}

inline bool inside_clip(int x, int y) {
    return x >= g_ras.clip[0] && x <= g_ras.clip[2] && y >= g_ras.clip[1] && y <= g_ras.clip[3];
}

inline void plot(int x, int y) {
    if (!inside_clip(x, y)) return;
    uint8_t& p = g_ras.pixels[static_cast<size_t>(g_ras.height - 1 - y) * g_ras.width + x];
    p = g_ras.xor_mode ? static_cast<uint8_t>(p ^ g_ras.colour) : static_cast<uint8_t>(g_ras.colour);
}

// Far-off end points are first cut (Liang-Barsky) to a box a little larger than the screen,
// so that a zoomed-in drawing does not walk millions of invisible pixels.
constexpr long kFar = 16384;

bool cut_far_line(int* x1, int* y1, int* x2, int* y2) {
    double xa = *x1, ya = *y1, dx = double(*x2) - *x1, dy = double(*y2) - *y1;
    double lo = 0, hi = 1;
    double box[4] = {-2.0, -2.0, g_ras.width + 2.0, g_ras.height + 2.0};
    double p[4] = {-dx, dx, -dy, dy};
    double q[4] = {xa - box[0], box[2] - xa, ya - box[1], box[3] - ya};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
        } else {
            double t = q[i] / p[i];
            if (p[i] < 0) lo = std::max(lo, t);
            else hi = std::min(hi, t);
        }
    }
    if (lo > hi) return false;
    *x1 = static_cast<int>(std::lround(xa + lo * dx));
    *y1 = static_cast<int>(std::lround(ya + lo * dy));
    *x2 = static_cast<int>(std::lround(xa + hi * dx));
    *y2 = static_cast<int>(std::lround(ya + hi * dy));
    return true;
}

// Bresenham from (x1, y1) to (x2, y2); skip_first / skip_last leave out the end pixels;
// *step carries the pattern position across the segments of a polyline.
void draw_line(int x1, int y1, int x2, int y2, bool skip_first, bool skip_last, int* step) {
    if (std::labs(x1) > kFar || std::labs(y1) > kFar || std::labs(x2) > kFar || std::labs(y2) > kFar) {
        if (!cut_far_line(&x1, &y1, &x2, &y2)) return;
    }
    uint16_t pattern = kStylePatterns[g_ras.style];
    int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1, y = y1;
    bool first = true;
    for (;;) {
        bool last = (x == x2 && y == y2);
        if (!(first && skip_first) && !(last && skip_last)) {
            if (pattern & (0x8000u >> (*step & 15))) plot(x, y);
        }
        ++*step;
        if (last) break;
        first = false;
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x += sx; }
        if (e2 <= dx) { err += dx; y += sy; }
    }
}

void order(int* a, int* b) {
    if (*a > *b) std::swap(*a, *b);
}

// Puts the corners of a box in order: (x1, y1) lower left, (x2, y2) upper right.
void order_box(int* x1, int* y1, int* x2, int* y2) {
    order(x1, x2);
    order(y1, y2);
}

// The box of two corners in any order, cut to bounds (x1, y1, x2, y2), into out; the
// result is empty (x2 < x1 or y2 < y1) when the box misses the bounds.
void ordered_box_within(int x1, int y1, int x2, int y2, const int bounds[4], int out[4]) {
    order_box(&x1, &y1, &x2, &y2);
    out[0] = std::max(x1, bounds[0]);
    out[1] = std::max(y1, bounds[1]);
    out[2] = std::min(x2, bounds[2]);
    out[3] = std::min(y2, bounds[3]);
}

const RasDriver* choose_driver() {
    const char* name = std::getenv("FG_DISPLAY");
    if (!name || !*name) {
#ifdef CAE_HAVE_SDL2
        const char* display = std::getenv("DISPLAY");
        if (display && *display) return &ras_sdl_driver;
#endif
        return &ras_headless_driver;
    }
    if (std::strcmp(name, "headless") == 0) return &ras_headless_driver;
    if (std::strcmp(name, "sdl") == 0) {
#ifdef CAE_HAVE_SDL2
        return &ras_sdl_driver;
#else
        std::fprintf(stderr, "FG_DISPLAY=sdl: this build has no SDL2 display\n");
        return nullptr;
#endif
    }
    std::fprintf(stderr, "FG_DISPLAY=%s: unknown display (use headless or sdl)\n", name);
    return nullptr;
}

// The platform's sleeps go to the open driver, in pieces that fit its int milliseconds.
void sleep_on_display(int64_t ms) {
    while (ms > 0 && g_ras.driver) {
        int piece = ms > INT32_MAX ? INT32_MAX : static_cast<int>(ms);
        g_ras.driver->sleep_ms(piece);
        ms -= piece;
    }
}

void clamp_pointer() {
    if (g_ras.confine[2] < g_ras.confine[0]) return;
    g_ras.pointer_x = std::clamp(g_ras.pointer_x, g_ras.confine[0], g_ras.confine[2]);
    g_ras.pointer_y = std::clamp(g_ras.pointer_y, g_ras.confine[1], g_ras.confine[3]);
}

// Events report the pointer inside the confinement box; the pointer follows them.
void follow_event(RasEvent* ev) {
    if (ev->kind == RAS_EVENT_MOVE || ev->kind == RAS_EVENT_BUTTON) {
        int ox = ev->x, oy = ev->y;
        g_ras.pointer_x = ev->x;
        g_ras.pointer_y = ev->y;
        clamp_pointer();
        ev->x = g_ras.pointer_x;
        ev->y = g_ras.pointer_y;
        if ((ox != ev->x || oy != ev->y) && g_ras.driver) g_ras.driver->warp(ev->x, ev->y);
    } else {
        ev->x = g_ras.pointer_x;
        ev->y = g_ras.pointer_y;
    }
}

void show_title() {
    if (g_ras.driver && g_ras.driver->set_title) g_ras.driver->set_title(g_ras.title.c_str());
}

// Asks the program's title source again; the window changes only when the text does.
void refresh_title() {
    if (!g_ras.title_source) return;
    char text[256] = "";
    g_ras.title_source(text, sizeof text);
    if (g_ras.title == text) return;
    g_ras.title = text;
    show_title();
}

// A close of the window was taken as an input. The first one is the user's request to end,
// which the program answers with its own EXIT and its questions; one more before the command
// loop waits again ends the program here, without a question and without closing anything,
// so that the backup journal of the work is not deleted.
void take_close() {
    if (g_ras.close_armed) {
        std::fflush(stdout);
        std::fprintf(stderr, "window closed again: the program ends without saving\n");
        plat_exit(0);
    }
    g_ras.close_armed = true;
    g_ras.close_pending = true;
}

// Bookkeeping of every event the program takes.
void took(RasEvent* event) {
    ++g_ras.events_taken;
    follow_event(event);
    if (event->kind == RAS_EVENT_QUIT) take_close();
}

}  // namespace

// ---- Life cycle ------------------------------------------------------------------------

bool ras_open() {
    if (g_ras.driver) return true;
    const RasDriver* driver = choose_driver();
    if (!driver) return false;
    int w = 0, h = 0;
    if (!driver->open(&w, &h)) {
        // Without FG_DISPLAY the window is only a preference: a display that cannot be
        // reached leaves the program headless rather than without a screen.
        const char* chosen = std::getenv("FG_DISPLAY");
        if ((chosen && *chosen) || driver == &ras_headless_driver) return false;
        std::fprintf(stderr, "no window could be opened; the display is headless\n");
        driver = &ras_headless_driver;
        if (!driver->open(&w, &h)) return false;
    }
    g_ras.driver = driver;
    plat_set_sleep_hook(sleep_on_display);
    g_ras.width = w;
    g_ras.height = h;
    g_ras.pixels.assign(static_cast<size_t>(w) * h, 0);
    default_palette();
    g_ras.colour = 1;
    g_ras.xor_mode = false;
    g_ras.style = RAS_SOLID;
    ras_clip_whole_screen();
    g_ras.pointer_x = w / 2;
    g_ras.pointer_y = h / 2;
    ras_confine_pointer_screen();
    g_ras.close_pending = false;
    g_ras.close_armed = false;
    refresh_title();
    show_title();
    return true;
}

void ras_close() {
    if (!g_ras.driver) return;
    plat_set_sleep_hook(nullptr);
    g_ras.driver->close();
    g_ras.driver = nullptr;
}

bool ras_is_open() { return g_ras.driver != nullptr; }
const char* ras_driver_name() { return g_ras.driver ? g_ras.driver->name : ""; }
bool ras_have_sdl() {
#ifdef CAE_HAVE_SDL2
    return true;
#else
    return false;
#endif
}
int ras_width() { return g_ras.width; }
int ras_height() { return g_ras.height; }

// ---- Drawing ---------------------------------------------------------------------------

void ras_set_palette(int entry, int red, int green, int blue) {
    if (entry < 0 || entry > 255) return;
    g_ras.palette[entry][0] = static_cast<uint8_t>(std::clamp(red, 0, 255));
    g_ras.palette[entry][1] = static_cast<uint8_t>(std::clamp(green, 0, 255));
    g_ras.palette[entry][2] = static_cast<uint8_t>(std::clamp(blue, 0, 255));
}

void ras_get_palette(int entry, int* red, int* green, int* blue) {
    entry = std::clamp(entry, 0, 255);
    *red = g_ras.palette[entry][0];
    *green = g_ras.palette[entry][1];
    *blue = g_ras.palette[entry][2];
}

void ras_set_clip(int x1, int y1, int x2, int y2) {
    const int screen[4] = {0, 0, g_ras.width - 1, g_ras.height - 1};
    ordered_box_within(x1, y1, x2, y2, screen, g_ras.clip);
}

void ras_clip_whole_screen() { ras_set_clip(0, 0, g_ras.width - 1, g_ras.height - 1); }
void ras_set_colour(int entry) { g_ras.colour = entry & 0xFF; }
int ras_colour() { return g_ras.colour; }
void ras_set_xor(bool on) { g_ras.xor_mode = on; }
bool ras_xor() { return g_ras.xor_mode; }
void ras_set_line_style(int style) { g_ras.style = (style >= 0 && style <= RAS_DASHED) ? style : RAS_SOLID; }

void ras_set_pixel(int x, int y) {
    ++g_ras.generation;
    if (g_ras.pixels.empty()) return;
    plot(x, y);
}

int ras_get_pixel(int x, int y) {
    if (x < 0 || y < 0 || x >= g_ras.width || y >= g_ras.height) return -1;
    return g_ras.pixels[static_cast<size_t>(g_ras.height - 1 - y) * g_ras.width + x];
}

void ras_line(int x1, int y1, int x2, int y2) {
    ++g_ras.generation;
    if (g_ras.pixels.empty()) return;
    int step = 0;
    draw_line(x1, y1, x2, y2, false, false, &step);
}

void ras_polyline(const int* xy, int n) {
    ++g_ras.generation;
    if (g_ras.pixels.empty() || n < 1) return;
    if (n == 1) {
        plot(xy[0], xy[1]);
        return;
    }
    bool closed = n > 2 && xy[0] == xy[2 * (n - 1)] && xy[1] == xy[2 * (n - 1) + 1];
    int step = 0;
    for (int i = 0; i + 1 < n; ++i) {
        bool last_segment = (i + 2 == n);
        draw_line(xy[2 * i], xy[2 * i + 1], xy[2 * i + 2], xy[2 * i + 3], i > 0,
                  last_segment && closed, &step);
    }
}

void ras_fill_box(int x1, int y1, int x2, int y2) {
    ++g_ras.generation;
    if (g_ras.pixels.empty()) return;
    int box[4];
    ordered_box_within(x1, y1, x2, y2, g_ras.clip, box);
    if (box[0] > box[2]) return;
    // The box lies within the clip, and so on the screen: each row is one run of bytes (a
    // cleared viewport is most of the screen, filled many times a session).
    const auto colour = static_cast<uint8_t>(g_ras.colour);
    for (int y = box[1]; y <= box[3]; ++y) {
        uint8_t* row = g_ras.pixels.data() + static_cast<size_t>(g_ras.height - 1 - y) * g_ras.width;
        if (!g_ras.xor_mode) {
            std::fill(row + box[0], row + box[2] + 1, colour);
            continue;
        }
        for (int x = box[0]; x <= box[2]; ++x) row[x] = static_cast<uint8_t>(row[x] ^ colour);
    }
}

void ras_span(int x1, int x2, int y) { ras_fill_box(x1, y, x2, y); }

void ras_bitmap(int x, int y, const uint8_t* bits, int width, int rows, int bytes_per_row) {
    ++g_ras.generation;
    if (g_ras.pixels.empty() || !bits) return;
    for (int r = 0; r < rows; ++r) {
        const uint8_t* row = bits + static_cast<size_t>(r) * bytes_per_row;
        for (int c = 0; c < width && c / 8 < bytes_per_row; ++c)
            if (row[c / 8] & (0x80u >> (c % 8))) plot(x + c, y - r);
    }
}

void ras_clear(int entry) {
    ++g_ras.generation;
    std::fill(g_ras.pixels.begin(), g_ras.pixels.end(), static_cast<uint8_t>(entry & 0xFF));
}

void ras_read_rect(int x1, int y1, int x2, int y2, uint8_t* out) {
    order_box(&x1, &y1, &x2, &y2);
    size_t k = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x, ++k) {
            int p = ras_get_pixel(x, y);
            out[k] = static_cast<uint8_t>(p < 0 ? 0 : p);
        }
}

void ras_write_rect(int x1, int y1, int x2, int y2, const uint8_t* in) {
    ++g_ras.generation;
    order_box(&x1, &y1, &x2, &y2);
    size_t k = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x, ++k)
            if (x >= 0 && y >= 0 && x < g_ras.width && y < g_ras.height)
                g_ras.pixels[static_cast<size_t>(g_ras.height - 1 - y) * g_ras.width + x] = in[k];
}

void ras_bell() {
    // The terminal's bell: BEL on standard output.
    std::fflush(stdout);
    ssize_t written = write(1, "\a", 1);
    (void)written;
}

void ras_present() {
    if (g_ras.driver) g_ras.driver->present();
}

void ras_framebuffer_rgb(uint8_t* out) { ras_indices_rgb(g_ras.pixels.data(), g_ras.pixels.size(), out); }

void ras_indices_rgb(const uint8_t* indices, size_t count, uint8_t* out) {
    for (size_t i = 0; i < count; ++i) std::memcpy(out + 3 * i, g_ras.palette[indices[i]], 3);
}

uint64_t ras_drawing_generation() { return g_ras.generation; }

namespace {

// libpng reports errors by longjmp; nothing with a destructor may live in this frame.
bool write_png_rows(png_structp png, png_infop info, FILE* f, png_bytep* rows, int width, int height,
                    RasPngKind kind) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, f);
    if (kind == RAS_PNG_GREY1)
        png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    else
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool ras_write_png_image(const char* path, int width, int height, RasPngKind kind, const uint8_t* const* rows) {
    if (width <= 0 || height <= 0 || !rows) return false;
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(f);
        return false;
    }
    bool ok = write_png_rows(png, info, f, const_cast<png_bytep*>(rows), width, height, kind);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0 && ok;
}

bool ras_write_png(const char* path) {
    if (g_ras.pixels.empty()) return false;
    std::vector<uint8_t> rgb(g_ras.pixels.size() * 3);
    ras_framebuffer_rgb(rgb.data());
    std::vector<const uint8_t*> rows(g_ras.height);
    for (int y = 0; y < g_ras.height; ++y) rows[y] = rgb.data() + static_cast<size_t>(y) * g_ras.width * 3;
    return ras_write_png_image(path, g_ras.width, g_ras.height, RAS_PNG_RGB, rows.data());
}

void ras_shrink_indices(const uint8_t* src, int sw, int sh, uint8_t* dst, int dw, int dh) {
    if (!src || !dst || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || dw > sw || dh > sh) return;
    // Source columns and rows of each target column and row: [begin, end), never empty.
    auto spans = [](int from, int to) {
        std::vector<int> edge(static_cast<size_t>(to) + 1);
        for (int i = 0; i <= to; ++i)
            edge[static_cast<size_t>(i)] = static_cast<int>(static_cast<int64_t>(i) * from / to);
        return edge;
    };
    const std::vector<int> xs = spans(sw, dw), ys = spans(sh, dh);
    int count[256] = {};
    for (int ty = 0; ty < dh; ++ty)
        for (int tx = 0; tx < dw; ++tx) {
            const int x1 = xs[static_cast<size_t>(tx)], x2 = xs[static_cast<size_t>(tx) + 1];
            const int y1 = ys[static_cast<size_t>(ty)], y2 = ys[static_cast<size_t>(ty) + 1];
            // Colours are counted over the block and one pixel round it: a line through a
            // block of two pixels is as frequent as the background there, but not around it.
            const int ex1 = std::max(x1 - 1, 0), ex2 = std::min(x2 + 1, sw);
            const int ey1 = std::max(y1 - 1, 0), ey2 = std::min(y2 + 1, sh);
            for (int y = ey1; y < ey2; ++y)
                for (int x = ex1; x < ex2; ++x) ++count[src[static_cast<size_t>(y) * sw + x]];
            // The rarest colour of the block; among equals the one met first.
            int best = -1;
            for (int y = y1; y < y2; ++y)
                for (int x = x1; x < x2; ++x) {
                    const int c = src[static_cast<size_t>(y) * sw + x];
                    if (best < 0 || count[c] < count[best]) best = c;
                }
            for (int y = ey1; y < ey2; ++y)
                for (int x = ex1; x < ex2; ++x) count[src[static_cast<size_t>(y) * sw + x]] = 0;
            dst[static_cast<size_t>(ty) * dw + tx] = static_cast<uint8_t>(best);
        }
}

void ras_show_crosshair(bool on) { g_ras.crosshair = on; }
bool ras_crosshair_shown() { return g_ras.crosshair; }

// ---- Input -----------------------------------------------------------------------------

bool ras_wait_event(RasEvent* event, int timeout_ms) {
    if (!g_ras.driver) return false;
    if (!g_ras.driver->wait_event(event, timeout_ms)) return false;
    took(event);
    return true;
}

bool ras_peek_event(RasEvent* event) {
    if (!g_ras.driver || !g_ras.driver->peek_event(event)) return false;
    return true;
}

bool ras_poll_event(RasEvent* event) {
    if (!ras_peek_event(event)) return false;
    g_ras.driver->take_event();
    took(event);
    return true;
}

bool ras_key_waiting() { return g_ras.driver && g_ras.driver->key_waiting(); }

void ras_pointer(int* x, int* y, int* buttons) {
    *x = g_ras.pointer_x;
    *y = g_ras.pointer_y;
    *buttons = g_ras.driver ? g_ras.driver->held_buttons() : 0;
}

int ras_pointer_x() { return g_ras.pointer_x; }
int ras_pointer_y() { return g_ras.pointer_y; }

void ras_warp_pointer(int x, int y) {
    g_ras.pointer_x = x;
    g_ras.pointer_y = y;
    clamp_pointer();
    if (g_ras.driver) g_ras.driver->warp(g_ras.pointer_x, g_ras.pointer_y);
}

void ras_confine_pointer(int x1, int y1, int x2, int y2) {
    const int screen[4] = {0, 0, g_ras.width - 1, g_ras.height - 1};
    ordered_box_within(x1, y1, x2, y2, screen, g_ras.confine);
    if (g_ras.confine[2] < g_ras.confine[0] || g_ras.confine[3] < g_ras.confine[1]) {
        ras_confine_pointer_screen();
        return;
    }
    int x = g_ras.pointer_x, y = g_ras.pointer_y;
    clamp_pointer();
    if ((x != g_ras.pointer_x || y != g_ras.pointer_y) && g_ras.driver)
        g_ras.driver->warp(g_ras.pointer_x, g_ras.pointer_y);
}

void ras_confine_pointer_screen() {
    g_ras.confine[0] = 0;
    g_ras.confine[1] = 0;
    g_ras.confine[2] = g_ras.width - 1;
    g_ras.confine[3] = g_ras.height - 1;
    clamp_pointer();
}

long ras_events_taken() { return g_ras.events_taken; }

void ras_note_command_loop() {
    g_ras.close_armed = false;
    refresh_title();
    const char* path = std::getenv("CAE_LOOP_LOG");
    if (!path || !*path) return;
    // The window shows the picture the loop waits with before the line says it waits.
    ras_present();
    // Opened for each line so that the file is complete whenever the program ends.
    FILE* f = std::fopen(path, "a");
    if (!f) return;
    std::fprintf(f, "command loop %ld\n", g_ras.events_taken);
    std::fclose(f);
}

bool ras_take_close_request() {
    bool pending = g_ras.close_pending;
    g_ras.close_pending = false;
    return pending;
}

bool ras_close_requested() { return g_ras.close_pending; }

void ras_set_title_source(RasTitleSource source) {
    g_ras.title_source = source;
    refresh_title();
}

void ras_set_title(const char* title) {
    g_ras.title = title ? title : "";
    show_title();
}

const char* ras_title() { return g_ras.title.c_str(); }

int64_t ras_clock_ms() { return g_ras.driver ? g_ras.driver->clock_ms() : 0; }

void ras_sleep_ms(int ms) {
    if (g_ras.driver && ms > 0) g_ras.driver->sleep_ms(ms);
}

// ---- Tests -----------------------------------------------------------------------------

void ras_reset_for_tests() {
    ras_close();
    g_ras = RasterState();
}

const uint8_t* ras_framebuffer() { return g_ras.pixels.data(); }
