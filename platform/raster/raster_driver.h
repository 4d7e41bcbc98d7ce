// The table of procedures behind each raster driver (internal to platform/raster).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/raster/raster.h"

struct RasDriver {
    const char* name;
    bool (*open)(int* width, int* height);
    void (*close)();
    void (*present)();
    bool (*wait_event)(RasEvent* event, int timeout_ms);
    bool (*peek_event)(RasEvent* event);
    void (*take_event)();               // drops the event that peek_event returned
    bool (*key_waiting)();
    void (*warp)(int x, int y);
    int (*held_buttons)();
    int64_t (*clock_ms)();
    void (*sleep_ms)(int ms);
    void (*set_title)(const char* title);   // null: the driver has no title to show
};

extern const RasDriver ras_headless_driver;
#ifdef CAE_HAVE_SDL2
extern const RasDriver ras_sdl_driver;
#endif

// Shared with the drivers.
int ras_pointer_x();
int ras_pointer_y();
bool ras_crosshair_shown();
// The framebuffer as 8-bit RGB, top row first (width * height * 3 bytes).
void ras_framebuffer_rgb(uint8_t* out);
// Palette indices as 8-bit RGB through the current palette (count * 3 bytes).
void ras_indices_rgb(const uint8_t* indices, size_t count, uint8_t* out);
// Grows whenever a drawing call may have changed the framebuffer, so that a driver can keep
// work derived from the picture until it changes.
uint64_t ras_drawing_generation();
