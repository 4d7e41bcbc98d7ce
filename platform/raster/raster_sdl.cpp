// The SDL2 driver: a window that shows the framebuffer scaled to fit, with the mouse and
// keyboard mapped to the keys the graphics kernel expects. The window opens no larger than
// the screen leaves room for; shown smaller than the framebuffer, the picture is shrunk so
// that its thin lines stay (ras_shrink_indices), larger it is simply enlarged.
#ifdef CAE_HAVE_SDL2

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/raster/raster_driver.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct SdlState {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<uint8_t> rgb;
    std::deque<RasEvent> queue;
    // The shrunk picture of a window smaller than the framebuffer, kept while neither the
    // picture nor the size changes.
    SDL_Texture* small = nullptr;
    int small_w = 0, small_h = 0;
    uint64_t small_generation = 0;
    std::vector<uint8_t> small_indices;
    std::vector<uint8_t> small_rgb;
};

SdlState g_sdl;

// The largest size of the framebuffer's shape that fits w x h, never above the framebuffer.
void fit(int w, int h, int* out_w, int* out_h) {
    if (w >= kWidth && h >= kHeight) {
        *out_w = kWidth;
        *out_h = kHeight;
        return;
    }
    double scale = std::min(static_cast<double>(w) / kWidth, static_cast<double>(h) / kHeight);
    *out_w = std::max(1, static_cast<int>(kWidth * scale));
    *out_h = std::max(1, static_cast<int>(kHeight * scale));
}

// Sizes and places the window inside the usable part of its screen, its frame included
// (the window manager's title bar, known only for some once the window exists).
void place_window() {
    SDL_Rect usable;
    int display = SDL_GetWindowDisplayIndex(g_sdl.window);
    if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &usable) != 0) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(g_sdl.window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    int room_w = usable.w - left - right, room_h = usable.h - top - bottom;
    if (room_w >= kWidth && room_h >= kHeight) return;
    int w = 0, h = 0;
    fit(room_w, room_h, &w, &h);
    SDL_SetWindowSize(g_sdl.window, w, h);
    SDL_SetWindowPosition(g_sdl.window, usable.x + left + (room_w - w) / 2, usable.y + top + (room_h - h) / 2);
}

bool sdl_open(int* width, int* height) {
    // A click that gives the window the focus is a pick like any other: the programs were
    // made for a screen of their own, where no click was ever spent on focusing.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A termination signal ends the program as it would without a window; SDL would turn it
    // into a close of the window, which asks the program's questions.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return false;
    }
    // SDL falls back to a window nobody can see or use when no display answers; that is
    // no window for a person, unless SDL_VIDEODRIVER asked for it.
    const char* video = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (video && (!asked || !*asked) && (std::strcmp(video, "offscreen") == 0 || std::strcmp(video, "dummy") == 0)) {
        std::fprintf(stderr, "SDL: no display can be reached\n");
        SDL_Quit();
        return false;
    }
    int w = kWidth, h = kHeight, x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && (usable.w < kWidth || usable.h < kHeight)) {
        fit(usable.w, usable.h, &w, &h);
        x = usable.x + (usable.w - w) / 2;
        y = usable.y + (usable.h - h) / 2;
    }
    // The window is shown only once its renderer is made: making one may replace the window by
    // a new one (for OpenGL), and a window seen and then gone confuses whoever watches the screen.
    g_sdl.window = SDL_CreateWindow(ras_title(), x, y, w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (g_sdl.window) g_sdl.renderer = SDL_CreateRenderer(g_sdl.window, -1, 0);
    if (!g_sdl.renderer && g_sdl.window) g_sdl.renderer = SDL_CreateRenderer(g_sdl.window, -1, SDL_RENDERER_SOFTWARE);
    if (g_sdl.renderer)
        g_sdl.texture = SDL_CreateTexture(g_sdl.renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                          kWidth, kHeight);
    if (!g_sdl.texture) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        if (g_sdl.renderer) SDL_DestroyRenderer(g_sdl.renderer);
        if (g_sdl.window) SDL_DestroyWindow(g_sdl.window);
        SDL_Quit();
        g_sdl = SdlState();
        return false;
    }
    SDL_ShowWindow(g_sdl.window);
    place_window();
    // Mouse coordinates arrive in framebuffer pixels whatever the window's size.
    SDL_RenderSetLogicalSize(g_sdl.renderer, kWidth, kHeight);
    SDL_StartTextInput();
    g_sdl.rgb.resize(static_cast<size_t>(kWidth) * kHeight * 3);
    *width = kWidth;
    *height = kHeight;
    return true;
}

void sdl_close() {
    if (!g_sdl.window) return;
    SDL_StopTextInput();
    if (g_sdl.small) SDL_DestroyTexture(g_sdl.small);
    SDL_DestroyTexture(g_sdl.texture);
    SDL_DestroyRenderer(g_sdl.renderer);
    SDL_DestroyWindow(g_sdl.window);
    SDL_Quit();
    g_sdl = SdlState();
}

// The picture shrunk to w x h pixels in its own texture; false when that cannot be made.
bool update_small(int w, int h) {
    if (!g_sdl.small || g_sdl.small_w != w || g_sdl.small_h != h) {
        if (g_sdl.small) SDL_DestroyTexture(g_sdl.small);
        g_sdl.small = SDL_CreateTexture(g_sdl.renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!g_sdl.small) return false;
        g_sdl.small_w = w;
        g_sdl.small_h = h;
        g_sdl.small_indices.assign(static_cast<size_t>(w) * h, 0);
        g_sdl.small_rgb.assign(static_cast<size_t>(w) * h * 3, 0);
        g_sdl.small_generation = ras_drawing_generation() - 1;
    }
    if (g_sdl.small_generation != ras_drawing_generation()) {
        ras_shrink_indices(ras_framebuffer(), kWidth, kHeight, g_sdl.small_indices.data(), w, h);
        g_sdl.small_generation = ras_drawing_generation();
    }
    // The palette may change without a drawing call: the colours are looked up each time.
    ras_indices_rgb(g_sdl.small_indices.data(), g_sdl.small_indices.size(), g_sdl.small_rgb.data());
    SDL_UpdateTexture(g_sdl.small, nullptr, g_sdl.small_rgb.data(), w * 3);
    return true;
}

void sdl_present() {
    if (!g_sdl.renderer) return;
    SDL_SetRenderDrawColor(g_sdl.renderer, 0, 0, 0, 255);
    SDL_RenderClear(g_sdl.renderer);
    // The logical size scales the framebuffer to the window; smaller than the framebuffer,
    // a texture of the window's own pixels is drawn instead, pixel for pixel.
    float scale_x = 1, scale_y = 1;
    SDL_RenderGetScale(g_sdl.renderer, &scale_x, &scale_y);
    int small_w = std::min(kWidth, static_cast<int>(std::lround(kWidth * scale_x)));
    int small_h = std::min(kHeight, static_cast<int>(std::lround(kHeight * scale_y)));
    if ((small_w < kWidth || small_h < kHeight) && small_w > 0 && small_h > 0 && update_small(small_w, small_h)) {
        SDL_RenderCopy(g_sdl.renderer, g_sdl.small, nullptr, nullptr);
    } else {
        ras_framebuffer_rgb(g_sdl.rgb.data());
        SDL_UpdateTexture(g_sdl.texture, nullptr, g_sdl.rgb.data(), kWidth * 3);
        SDL_RenderCopy(g_sdl.renderer, g_sdl.texture, nullptr, nullptr);
    }
    if (ras_crosshair_shown()) {
        int x = ras_pointer_x(), y = kHeight - 1 - ras_pointer_y();
        SDL_SetRenderDrawBlendMode(g_sdl.renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(g_sdl.renderer, 255, 255, 255, 255);
        SDL_RenderDrawLine(g_sdl.renderer, x - 12, y, x + 12, y);
        SDL_RenderDrawLine(g_sdl.renderer, x, y - 12, x, y + 12);
    }
    SDL_RenderPresent(g_sdl.renderer);
}

RasEvent make(const SDL_Event& e, int kind, int x, int y) {
    RasEvent ev{};
    ev.kind = kind;
    ev.x = x;
    ev.y = kHeight - 1 - y;
    ev.time_ms = static_cast<int64_t>(e.common.timestamp);
    return ev;
}

// Turns one SDL event into queued raster events; true when the picture needs showing again.
bool translate(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEMOTION:
        g_sdl.queue.push_back(make(e, RAS_EVENT_MOVE, e.motion.x, e.motion.y));
        return true;
    case SDL_MOUSEBUTTONDOWN: {
        RasEvent ev = make(e, RAS_EVENT_BUTTON, e.button.x, e.button.y);
        if (e.button.button == SDL_BUTTON_LEFT) ev.buttons = RAS_BUTTON_LEFT;
        else if (e.button.button == SDL_BUTTON_RIGHT) ev.buttons = RAS_BUTTON_RIGHT;
        else if (e.button.button == SDL_BUTTON_MIDDLE) ev.buttons = RAS_BUTTON_MIDDLE;
        else return false;
        g_sdl.queue.push_back(ev);
        return false;
    }
    case SDL_TEXTINPUT:
        for (const char* p = e.text.text; *p; ++p) {
            unsigned char c = static_cast<unsigned char>(*p);
            if (c >= 32 && c < 127) {
                RasEvent ev = make(e, RAS_EVENT_KEY, 0, 0);
                ev.key = c;
                g_sdl.queue.push_back(ev);
            }
        }
        return false;
    case SDL_KEYDOWN: {
        int key = -1;
        SDL_Keycode sym = e.key.keysym.sym;
        if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) key = 13;
        else if (sym == SDLK_BACKSPACE) key = 8;
        else if (sym == SDLK_DELETE) key = 127;
        else if (sym == SDLK_ESCAPE) key = 27;
        else if (sym == SDLK_TAB) key = 9;
        else if ((e.key.keysym.mod & KMOD_CTRL) && sym >= SDLK_a && sym <= SDLK_z) key = sym - SDLK_a + 1;
        if (key < 0) return false;
        RasEvent ev = make(e, RAS_EVENT_KEY, 0, 0);
        ev.key = key;
        g_sdl.queue.push_back(ev);
        return false;
    }
    case SDL_QUIT:
        g_sdl.queue.push_back(make(e, RAS_EVENT_QUIT, 0, 0));
        return false;
    case SDL_WINDOWEVENT:
        return true;
    default:
        return false;
    }
}

void drain() {
    SDL_Event e;
    bool redraw = false;
    while (SDL_PollEvent(&e)) redraw |= translate(e);
    if (redraw) sdl_present();
}

bool sdl_wait_event(RasEvent* ev, int timeout_ms) {
    sdl_present();
    uint64_t deadline = SDL_GetTicks64() + static_cast<uint64_t>(timeout_ms < 0 ? 0 : timeout_ms);
    for (;;) {
        drain();
        if (!g_sdl.queue.empty()) {
            *ev = g_sdl.queue.front();
            g_sdl.queue.pop_front();
            return true;
        }
        int wait = 100;
        if (timeout_ms >= 0) {
            uint64_t now = SDL_GetTicks64();
            if (now >= deadline) return false;
            wait = static_cast<int>(deadline - now);
        }
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, wait)) {
            if (translate(e)) sdl_present();
        }
    }
}

bool sdl_peek_event(RasEvent* ev) {
    drain();
    if (g_sdl.queue.empty()) return false;
    *ev = g_sdl.queue.front();
    return true;
}

void sdl_take_event() {
    if (!g_sdl.queue.empty()) g_sdl.queue.pop_front();
}

bool sdl_key_waiting() {
    drain();
    for (const RasEvent& ev : g_sdl.queue)
        if (ev.kind == RAS_EVENT_KEY) return true;
    return false;
}

void sdl_warp(int x, int y) {
    if (!g_sdl.window) return;
    int wx = 0, wy = 0;
    SDL_RenderLogicalToWindow(g_sdl.renderer, static_cast<float>(x), static_cast<float>(kHeight - 1 - y), &wx, &wy);
    SDL_WarpMouseInWindow(g_sdl.window, wx, wy);
}

int sdl_held_buttons() {
    uint32_t state = SDL_GetMouseState(nullptr, nullptr);
    int buttons = 0;
    if (state & SDL_BUTTON(SDL_BUTTON_LEFT)) buttons |= RAS_BUTTON_LEFT;
    if (state & SDL_BUTTON(SDL_BUTTON_RIGHT)) buttons |= RAS_BUTTON_RIGHT;
    if (state & SDL_BUTTON(SDL_BUTTON_MIDDLE)) buttons |= RAS_BUTTON_MIDDLE;
    return buttons;
}

int64_t sdl_clock_ms() { return static_cast<int64_t>(SDL_GetTicks64()); }

void sdl_sleep_ms(int ms) {
    sdl_present();
    SDL_Delay(static_cast<uint32_t>(ms));
}

void sdl_set_title(const char* title) {
    if (g_sdl.window) SDL_SetWindowTitle(g_sdl.window, title);
}

}  // namespace

const RasDriver ras_sdl_driver = {
    "sdl", sdl_open, sdl_close, sdl_present, sdl_wait_event, sdl_peek_event, sdl_take_event,
    sdl_key_waiting, sdl_warp, sdl_held_buttons, sdl_clock_ms, sdl_sleep_ms, sdl_set_title,
};

#endif
