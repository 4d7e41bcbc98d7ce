// The dialogue window: the message and prompt lines of a graphic program, backed by a ring
// of remembered lines that the user scrolls by picking in the window.
#pragma once

#include <cstddef>

#include "base/ring.h"
#include "base/text.h"

struct DialogueLine : RingNode {
    char* text;     // line length + 1 bytes
};

struct DialogueWindow {
    RingNode* lines;            // null until allocated
    int ring_size;              // lines kept
    int visible;                // lines shown
    int line_length;            // characters per line
    DialogueLine* current;      // where text is appended
    DialogueLine* first_shown;
    double x, y;                // lower left corner (NDC)
    double char_height;         // character cell height (NDC)
    double descender;           // room kept below a line with descenders (NDC)
    double line_spacing;        // line pitch (NDC)
    int shown;
    int widest;                 // widest line in pixels
    int lines_used;             // lines written since the last clear (at most ring_size)
    int scroll_back;            // lines the shown part lies behind the newest
};

DialogueWindow& tw_window();
// Frees the lines and gives the window its initial settings (for tests; the kernel's reset
// leaves the window alone).
void tw_reset_for_tests();
// Fills the display's window slots 22-29 and the kernel's dialogue hooks. dlg_install_hooks
// calls it; a test of the kernel that uses the window calls it after gk_reset_for_tests.
void tw_install_hooks();

// Settings, through the workstation (each does nothing when it lacks the operation).
void tw_set_position(double x, double y);
void tw_allocate_lines(int flag);
void tw_show(int flag);
void tw_clear();
void tw_set_visible_lines(int n);
void tw_set_line_length(int n);
void tw_set_line_count(int n);
void tw_set_char_size(double width, double height, double spacing);
// 0 erases the window, 1 draws it.
void tw_redraw(int flag);
// Appends a message: '\n' starts a new line; long lines continue on the next one. When the
// environment variable CAE_DIALOGUE_LOG names a file, the message is also appended to it as
// it is (a transcript for scripted runs).
void tw_print(const char* message, int redraw);
// Prompts and reads one line into buffer (capacity bytes, so at most capacity - 1
// characters). A longer line, typed or replayed, is refused with "\nToo long input line!"
// and the prompt again. trim says which blanks are removed. Returns the length of the line.
int tw_read_line(char* buffer, size_t capacity, const char* prompt, TextTrim trim);
// Shows the prompt (when not null) and reads a line through the workstation; returns its
// length, or GK_LINE_TOO_LONG when it was longer than the buffer.
int tw_prompt_read(char* buffer, size_t capacity, const char* prompt);
// After a read that gave GK_LINE_TOO_LONG: the message, the prompt again, an empty buffer; 1. Else 0.
int tw_check_overflow(int length, char* buffer, const char* prompt);
int tw_read_key();
// False once the display can give no more input (its window closed): a line read then ends
// empty, and a caller that asks again while the answer is empty must stop instead.
bool tw_input_open();
// 1 when the device point lies in the window's frame and scrolled the shown lines.
int tw_hit_test(float x, float y);

// The window operations of the workstations (slots 22-29).
void tw_ws_set_position(double x, double y);
void tw_ws_allocate_lines(int flag);
void tw_ws_show(int flag);
void tw_ws_clear();
void tw_ws_set_visible_lines(int n);
void tw_ws_set_line_length(int n);
void tw_ws_set_line_count(int n);
void tw_ws_set_char_size(double width, double height, double spacing);

// Line input echo of the display: the typed text replaces what was typed so far behind
// the prompt on the current line.
void tw_echo_begin();
void tw_echo_text(const char* typed, int length);
// Device position of the character cell behind the echoed text (for the caret).
void tw_echo_caret(float* x, float* y, float* height);
// Text of the line k places behind the newest (0: the current line), for tests.
const char* tw_line_text(int k);
