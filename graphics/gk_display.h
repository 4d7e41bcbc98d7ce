// The display workstation ("FLASH"): the kernel's operations on the raster display, with
// the mouse as locator and the keyboard for lines and keys.
#pragma once

#include "graphics/gk.h"

WorkstationDescription* gk_display_description();
void gk_display_reset_for_tests();

// Palette entry of a colour index through the colour map (index -> entry, identity unless
// the palette mapped it).
int gk_display_colour_entry(int index);
// Screen size in pixels once open.
int gk_display_width();
int gk_display_height();
// Device point (rounded) of a float device coordinate, kept in a safe range.
int gk_display_pixel(float v);
// Draws text with the display's bitmap text routine in a colour index, in normal or XOR mode.
void gk_display_bitmap_text(float x, float y, const char* text, int colour, bool xor_mode);
// Draws a box of device pixels (inclusive) anew: the background, then every visible segment
// of the display clipped to the box, in their order. What a passing box (the dialogue window,
// the "BUSY" mark) covered comes back as the segments hold it now.
void gk_display_redraw_box(int x1, int y1, int x2, int y2);
