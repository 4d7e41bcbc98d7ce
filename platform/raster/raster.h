// Raster display: an 8-bit palette framebuffer with mouse and keyboard input.
//
// Device coordinates have their origin at the lower left, y up. Every drawing call draws
// into the framebuffer through the clip box in the current colour (a palette entry) and
// mode (normal or XOR); the driver shows the framebuffer when the program waits for input.
//
// The driver is chosen by $FG_DISPLAY: "headless" (no window; input from the script named
// by $CAE_INPUT) or "sdl" (a window). Unset: "sdl" when built with SDL2 and $DISPLAY is set,
// else "headless".
//
// Headless input script, one command a line (blank lines and lines starting '#' skipped):
//   pick X Y [left|middle|right]   move to device pixel (X, Y) and press the button (left)
//   move X Y                       move to device pixel (X, Y)
//   key C | key NAME               one key: a character, or ENTER CR LF BS DEL ESC TAB SPACE
//                                  or CTRL-A .. CTRL-Z
//   type TEXT                      the characters of TEXT, then ENTER
//   wait MS                        the next input comes MS milliseconds after the one before
//                                  (virtual clock); without a wait it comes 500 ms after it,
//                                  so "wait 0" or "wait 100" between two picks makes a chord
//   snap FILE.png                  writes the screen as PNG when the program next waits
//   close                          the window's close box
// When the program waits for input after the last line, "input script ended" is written to
// stderr and the program ends with exit code 3.
//
// The close box: the first close is handed to the program as an input (RAS_EVENT_QUIT), which
// the kernel's reads turn into a cancelled input, and ras_take_close_request() reports it
// once, so that the command loop runs the program's own EXIT or QUIT with its questions. A
// second close taken before the command loop waits again (ras_note_command_loop) ends the
// program at once: nothing more is asked or written, so a backup journal stays for a restore.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int RAS_HEADLESS_WIDTH = 1024;
constexpr int RAS_HEADLESS_HEIGHT = 768;

// Driver line styles: 16-pixel patterns, bit 15 first.
enum RasLineStyle { RAS_SOLID = 0, RAS_LONG_DASH = 1, RAS_DOTTED = 2, RAS_DASH_DOT = 3, RAS_DASHED = 4 };

enum RasButtons { RAS_BUTTON_LEFT = 1, RAS_BUTTON_RIGHT = 2, RAS_BUTTON_MIDDLE = 4 };

enum RasEventKind { RAS_EVENT_NONE = 0, RAS_EVENT_MOVE = 1, RAS_EVENT_BUTTON = 2, RAS_EVENT_KEY = 3,
                    RAS_EVENT_QUIT = 4 };

struct RasEvent {
    int kind;
    int x, y;          // pointer position (device pixels) at the event
    int buttons;       // RAS_BUTTON_* pressed by a button event
    int key;           // key code 0..255 of a key event
    int64_t time_ms;   // driver clock at the event
};

// ---- Life cycle ----------------------------------------------------------------------

// Starts the driver chosen by $FG_DISPLAY. False (with a message on stderr) when the driver
// is unknown or cannot start. The palette starts with the default colours, the screen black.
bool ras_open();
void ras_close();
bool ras_is_open();
// "headless" or "sdl" once open.
const char* ras_driver_name();
// True when this build has the SDL driver.
bool ras_have_sdl();
int ras_width();
int ras_height();

// ---- Drawing -------------------------------------------------------------------------

void ras_set_palette(int entry, int red, int green, int blue);   // 0..255 each
void ras_get_palette(int entry, int* red, int* green, int* blue);
// Clip box (inclusive device pixels); it is cut to the screen.
void ras_set_clip(int x1, int y1, int x2, int y2);
void ras_clip_whole_screen();
void ras_set_colour(int entry);
int ras_colour();
void ras_set_xor(bool on);
bool ras_xor();
void ras_set_line_style(int style);
void ras_set_pixel(int x, int y);                 // current colour and mode, clipped
int ras_get_pixel(int x, int y);                  // palette entry, -1 outside the screen
// A 1-pixel line including both end points, patterned by the line style.
void ras_line(int x1, int y1, int x2, int y2);
// A connected line through n points (x, y pairs). Shared vertices are set once, so a
// polyline drawn twice in XOR mode leaves the screen as it was.
void ras_polyline(const int* xy, int n);
void ras_fill_box(int x1, int y1, int x2, int y2);  // corners in any order
void ras_span(int x1, int x2, int y);
// A 1-bit image: rows of bytes_per_row bytes, most significant bit leftmost; set bits are
// drawn in the current colour and mode. (x, y) is the leftmost pixel of the top row.
void ras_bitmap(int x, int y, const uint8_t* bits, int width, int rows, int bytes_per_row);
void ras_clear(int entry);
// Copies the pixels of a rectangle (cut to the screen) out of / back into the framebuffer;
// the buffer holds (x2 - x1 + 1) * (y2 - y1 + 1) bytes, rows from the bottom up.
void ras_read_rect(int x1, int y1, int x2, int y2, uint8_t* out);
void ras_write_rect(int x1, int y1, int x2, int y2, const uint8_t* in);
void ras_bell();
// Shows the framebuffer now (the SDL window; nothing for headless).
void ras_present();
// Writes the screen as an RGB PNG file (a POSIX path). False on failure.
bool ras_write_png(const char* path);
// Writes an image as a PNG file (a POSIX path): each row either 8-bit RGB (RAS_PNG_RGB, three
// bytes a pixel) or 1-bit grey (RAS_PNG_GREY1, eight pixels a byte, the leftmost in the top bit,
// 1 white). False on failure.
enum RasPngKind { RAS_PNG_RGB, RAS_PNG_GREY1 };
bool ras_write_png_image(const char* path, int width, int height, RasPngKind kind, const uint8_t* const* rows);
// Draws a crosshair over the shown image at the pointer (not into the framebuffer).
void ras_show_crosshair(bool on);
// Shrinks a palette-indexed image (rows top first) to dw x dh pixels (no larger than the
// source). Each target pixel stands for a block of source pixels and takes the block's colour
// that is rarest in and round the block, so a line one pixel wide, a dot or a thin text stays
// visible however the blocks fall, where picking one source pixel per target would drop it.
void ras_shrink_indices(const uint8_t* src, int sw, int sh, uint8_t* dst, int dw, int dh);

// ---- The window ------------------------------------------------------------------------

// The window's title, which names the program and its design. The source, when set, writes
// the title into out (cap bytes); it is asked when the display opens and each time the
// command loop waits, and the window's title follows it. ras_set_title sets a title at once.
using RasTitleSource = void (*)(char* out, size_t cap);
void ras_set_title_source(RasTitleSource source);
void ras_set_title(const char* title);
// The title set last ("" before any).
const char* ras_title();

// ---- Input ---------------------------------------------------------------------------

// Waits for the next event; timeout_ms < 0 waits without limit. False on time-out (the
// clock has then advanced by the timeout). Headless: at the end of the script the program
// ends (see above); snap lines are carried out here.
bool ras_wait_event(RasEvent* event, int timeout_ms);
// The next event without taking it and without waiting; false when none is there now.
// Never runs into the end of the script.
bool ras_peek_event(RasEvent* event);
// Takes the next event when one is there now (as ras_peek_event); false otherwise.
bool ras_poll_event(RasEvent* event);
// True when a key is waiting: the next event is a key.
bool ras_key_waiting();
// Pointer position and the buttons held now.
void ras_pointer(int* x, int* y, int* buttons);
void ras_warp_pointer(int x, int y);
// Keeps the pointer inside a box (inclusive); ras_confine_pointer_screen releases it.
void ras_confine_pointer(int x1, int y1, int x2, int y2);
void ras_confine_pointer_screen();
// The number of input events taken so far (waited for or polled), from the driver's start.
long ras_events_taken();
// Called by a program each time its command loop waits for the next command. With
// $CAE_LOOP_LOG naming a file, appends the line "command loop <n>" to it, n being
// ras_events_taken(): scripted tests see when a command was left, and window tests when the
// program first listens (the window shows the current picture before the line is written).
// The window's title is brought up to date, and a close taken before counts as handled: the
// next close is again an ordinary request.
void ras_note_command_loop();
// True once for each close of the window taken as an input: the command loop then runs the
// program's EXIT (or QUIT). False when none is waiting to be answered.
bool ras_take_close_request();
// True while a close of the window waits for ras_take_close_request(), without taking it: a
// command that reads more input after the close can end at once and leave it to its loop.
bool ras_close_requested();
// Driver clock in milliseconds: virtual for headless (it moves only by waits), real for SDL.
int64_t ras_clock_ms();
void ras_sleep_ms(int ms);

// ---- Tests ---------------------------------------------------------------------------

// Closes the driver and forgets all state.
void ras_reset_for_tests();
// Direct access to the framebuffer (width * height bytes, top row first).
const uint8_t* ras_framebuffer();
