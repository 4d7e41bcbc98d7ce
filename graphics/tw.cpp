// The dialogue window: its line ring, printing, line and key input with the journal seam,
// scrolling, and its drawing on the display.
#include "graphics/tw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/mem.h"
#include "base/text.h"
#include "graphics/gk.h"
#include "graphics/gk_display.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/raster/raster.h"

namespace {

// Used both for the text width (widest) and for placing the caret after the text.
constexpr int kCharAdvance = 8;   // pixels per character of the display's bitmap text
// Pixels between the frame and the text, on the left and right and once vertically.
constexpr int kMargin = 3;

// The window's frame in device pixels.
struct Frame {
    // x1,y1 is the lower-left corner (y grows upward); pitch is pixels per line and descender the
    // baseline offset within a line.
    int x1, y1, x2, y2;
    int pitch, descender;
};

struct TwState {
    DialogueWindow window{};
    // The line and text length at which input echo began, and lines_used then. tw_echo_text
    // restores all three before appending the typed text, so each echo replaces the previous one
    // rather than adding to it.
    DialogueLine* echo_node = nullptr;
    int echo_length = 0;
    int echo_used = 0;
    bool drawn = false;     // the window stands on the screen in drawn_frame
    Frame drawn_frame{};
};

TwState g_tw;

DialogueWindow& W() { return g_tw.window; }

// Appends a text shown in the window to the transcript file that $CAE_DIALOGUE_LOG names,
// so that scripted runs of a program can be checked for what it said.
void transcribe(const char* message) {
    // The file is opened and closed for each message, appending, so the transcript is complete
    // even if the program stops.
    const char* name = plat_getenv("CAE_DIALOGUE_LOG");
    if (!name || !*name) return;
    PlatStream* s = plat_stream_open(name, PLAT_STREAM_APPEND);
    if (!s) return;
    plat_stream_write(s, message, std::strlen(message));
    plat_stream_close(s);
}
// The current workstation's operations, or null when there is none.
WorkstationOps* ops() { return gk_state().current ? &gk_state().current->ops : nullptr; }

void init_window() {
    W() = DialogueWindow{};
    // Defaults: a ring of 10 lines, 3 of them visible, 80 characters each.
    W().ring_size = 10;
    W().visible = 3;
    W().line_length = 80;
}

// A static object runs init_window at start-up, so the defaults hold before any call.
struct TwInit {
    TwInit() { init_window(); }
} g_tw_init;

// Skips the ring's head node, so stepping past the last line wraps round to the first. prev_line
// does the same backwards.
DialogueLine* next_line(DialogueLine* l) {
    RingNode* n = l->next;
    if (n->head) n = n->next;
    return static_cast<DialogueLine*>(n);
}

DialogueLine* prev_line(DialogueLine* l) {
    RingNode* n = l->prev;
    if (n->head) n = n->prev;
    return static_cast<DialogueLine*>(n);
}

DialogueLine* add_line() {
    auto* l = mem_new<DialogueLine>();
    if (!l) return nullptr;
    // line_length + 1 zeroed bytes, so a new line starts empty and always has room for its
    // terminator.
    l->text = static_cast<char*>(mem_alloc_zeroed(W().line_length + 1));
    if (!l->text) {
        mem_dispose(l);
        return nullptr;
    }
    // Inserting before the head puts the new line at the end of the ring.
    ring_insert_before(l, W().lines);
    return l;
}

void free_lines() {
    if (!W().lines) return;
    while (auto* l = ring_first_as<DialogueLine>(W().lines)) {
        mem_dispose(l->text);
        ring_unlink(l);
        mem_dispose(l);
    }
    mem_dispose(W().lines);
    // Both pointed into the lines just freed.
    W().current = W().first_shown = nullptr;
}

void build_lines() {
    free_lines();
    W().lines = ring_new();
    if (!W().lines) return;
    // The ring gets at least as many lines as are visible. For example, ring_size 10 with 3
    // visible gives 10 lines; with 12 visible it gives 12.
    int n = std::max(W().ring_size, W().visible);
    for (int i = 0; i < n; ++i) add_line();
    W().current = ring_first_as<DialogueLine>(W().lines);
    W().first_shown = W().current;
    // The current line counts as used even while it is empty.
    W().lines_used = 1;
    W().scroll_back = 0;
    W().widest = 0;
}

void update_first_shown() {
    if (!W().current) return;
    // back is how far first_shown lies behind current, capped by the lines that hold text. For
    // example, with 3 visible, scroll_back 0 and lines_used 2, back is 1 and only 2 lines are
    // shown.
    int back = W().visible - 1 + W().scroll_back;
    back = std::min(back, std::max(W().lines_used - 1, 0));
    DialogueLine* l = W().current;
    for (int i = 0; i < back; ++i) l = prev_line(l);
    W().first_shown = l;
}

void new_line() {
    // Moving on to the next line and clearing it overwrites the oldest text once the ring is full.
    W().current = next_line(W().current);
    W().current->text[0] = '\0';
    // lines_used never exceeds the ring's length; new output also drops any scroll-back.
    W().lines_used = std::min(W().lines_used + 1, std::max(W().ring_size, W().visible));
    W().scroll_back = 0;
    update_first_shown();
}

void append_char(char c) {
    if (!W().current) return;
    if (c == '\n') {
        new_line();
        return;
    }
    size_t len = std::strlen(W().current->text);
    // A full line wraps: with line_length 80, the 81st character opens a new line.
    if (static_cast<int>(len) >= W().line_length) {
        new_line();
        len = 0;
    }
    W().current->text[len] = c;
    W().current->text[len + 1] = '\0';
}

// widest only grows here; build_lines and tw_ws_clear reset it to 0.
void update_widest() {
    if (!W().lines) return;
    for (auto* l = ring_first_as<DialogueLine>(W().lines); l; l = ring_first_as<DialogueLine>(l))
        W().widest = std::max(W().widest, static_cast<int>(std::strlen(l->text)) * kCharAdvance);
}

bool display_shows() {
    // The window is drawn only when the raster is open, the display has an open operation, and the
    // display is the current workstation.
    return ras_is_open() && gk_display_description()->ops.open != nullptr && gk_state().current == gk_display_description();
}

Frame frame() {
    WorkstationDescription* ws = gk_display_description();
    Frame f{};
    // The window's position goes through the display's window-to-viewport mapping and then to
    // pixels.
    double x = (W().x - ws->window[0]) * ws->scale_x + ws->viewport[0];
    double y = (W().y - ws->window[1]) * ws->scale_y + ws->viewport[1];
    // At least 1 pixel, so the frame always has height for tw_hit_test to divide by.
    f.pitch = std::max(1, static_cast<int>(std::lround(W().line_spacing * ws->scale_y)));
    f.descender = static_cast<int>(std::lround(W().descender * ws->scale_y));
    f.x1 = gk_display_pixel(static_cast<float>(x));
    f.y1 = gk_display_pixel(static_cast<float>(y));
    // The width is the widest line plus a margin on each side. For example, widest 160 gives x2 =
    // x1 + 166.
    f.x2 = f.x1 + W().widest + 2 * kMargin;
    f.y2 = f.y1 + W().visible * f.pitch + kMargin;
    return f;
}

// What the window covered comes back as the screen's segments hold it now (the window is
// drawn over them, not kept in a segment).
void uncover(int x1, int y1, int x2, int y2) { gk_display_redraw_box(x1, y1, x2, y2); }

// Draws the window (on) in its frame of now, and gives back what the frame drawn before
// covered beyond it; or takes it off the screen (off), giving back all it covered.
void draw_window(int on) {
    if (!display_shows() || !W().lines) return;
    const bool had = g_tw.drawn;
    const Frame old = g_tw.drawn_frame;
    if (!on) {
        g_tw.drawn = false;
        if (had) uncover(old.x1, old.y1, old.x2, old.y2);
        return;
    }
    Frame f = frame();
    // Only a changed lower-left corner counts as a move; a changed size is handled by the strips
    // at the end.
    const bool moved = had && (old.x1 != f.x1 || old.y1 != f.y1);
    if (moved) uncover(old.x1, old.y1, old.x2, old.y2);
    // The raster colour and XOR mode are saved so that drawing the window leaves the kernel's
    // drawing state as it was; both are restored below.
    int saved_colour = ras_colour();
    bool saved_xor = ras_xor();
    ras_set_xor(false);
    // The whole screen is used so the window is drawn even outside the kernel's clip box, which is
    // set again further down.
    ras_clip_whole_screen();
    // Colour entry 0 fills the background; entry 1 draws the border and the text.
    ras_set_colour(gk_display_colour_entry(0));
    ras_fill_box(f.x1, f.y1, f.x2, f.y2);
    ras_set_colour(gk_display_colour_entry(1));
    ras_set_line_style(RAS_SOLID);
    int box[] = {f.x1, f.y1, f.x2, f.y1, f.x2, f.y2, f.x1, f.y2, f.x1, f.y1};
    ras_polyline(box, 5);
    // first_shown follows scroll_back and any change of visible since the last draw.
    update_first_shown();
    // The lines are written in the window's own character size and upright, whatever
    // text the program drew last: the frame is measured for that size.
    WorkstationDescription* ws = gk_display_description();
    float saved_height = ws->char_height;
    int16_t saved_angle = ws->char_angle;
    ws->char_height = static_cast<float>(W().char_height * ws->scale_y);
    ws->char_angle = 0;
    DialogueLine* l = W().first_shown;
    for (int i = 0; i < W().visible && l; ++i) {
        // Rows run downward from the top. For example, with y2 = 100, pitch 12 and descender 3,
        // row 0 has its baseline at 91 and row 1 at 79.
        int base = f.y2 - (i + 1) * f.pitch + f.descender;
        gk_display_bitmap_text(static_cast<float>(f.x1 + kMargin), static_cast<float>(base), l->text, 1, false);
        // Lines after current hold older text from the ring and are not drawn.
        if (l == W().current) break;
        l = next_line(l);
    }
    ws->char_height = saved_height;
    ws->char_angle = saved_angle;
    // Back to the kernel's clip box.
    const float* c = gk_state().clip_box;
    ras_set_clip(gk_display_pixel(c[0]), gk_display_pixel(c[1]), gk_display_pixel(c[2]), gk_display_pixel(c[3]));
    ras_set_colour(saved_colour);
    ras_set_xor(saved_xor);
    // A narrower or lower window gives back the strips of the old one beyond it.
    if (had && !moved) {
        // The right strip takes the old height in full, so the top strip stops at the narrower of
        // the two widths to avoid redrawing that corner twice.
        if (old.x2 > f.x2) uncover(f.x2 + 1, old.y1, old.x2, old.y2);
        if (old.y2 > f.y2) uncover(old.x1, f.y2 + 1, std::min(old.x2, f.x2), old.y2);
    }
    g_tw.drawn = true;
    g_tw.drawn_frame = f;
}

void redraw_if_shown() {
    if (W().shown) draw_window(1);
}

}  // namespace

DialogueWindow& tw_window() { return W(); }

void tw_reset_for_tests() {
    free_lines();
    init_window();
    g_tw.echo_node = nullptr;
    g_tw.drawn = false;
}

// ---- Workstation operations ------------------------------------------------------------

void tw_ws_set_position(double x, double y) {
    // Takes effect at the next draw.
    W().x = x;
    W().y = y;
}

void tw_ws_allocate_lines(int flag) {
    if (flag) build_lines();
    else free_lines();
}

void tw_ws_show(int flag) {
    // Takes the window off while the flag still says shown, then stores the new flag.
    if (W().shown && !flag) draw_window(0);
    W().shown = flag;
    if (flag) draw_window(1);
}

void tw_ws_clear() {
    if (!W().lines) return;
    // All lines are emptied and output starts again at the first line of the ring.
    for (auto* l = ring_first_as<DialogueLine>(W().lines); l; l = ring_first_as<DialogueLine>(l)) l->text[0] = '\0';
    W().current = ring_first_as<DialogueLine>(W().lines);
    W().lines_used = 1;
    W().scroll_back = 0;
    W().widest = 0;
    update_first_shown();
    redraw_if_shown();
}

void tw_ws_set_visible_lines(int n) {
    if (n < 1) return;
    W().visible = n;
    // The ring only grows to hold the visible lines; it never shrinks here.
    if (W().lines)
        while (ring_count(W().lines) < n) add_line();
    update_first_shown();
}

void tw_ws_set_line_length(int n) {
    if (n < 1) return;
    // Buffers grow only for a longer length; with a shorter one they keep their size and new text
    // wraps sooner. If an allocation fails, the length stays unchanged and the lines already grown
    // keep their larger buffers.
    if (W().lines && n > W().line_length) {
        for (auto* l = ring_first_as<DialogueLine>(W().lines); l; l = ring_first_as<DialogueLine>(l)) {
            char* grown = static_cast<char*>(mem_alloc_zeroed(n + 1));
            if (!grown) return;
            std::strcpy(grown, l->text);
            mem_dispose(l->text);
            l->text = grown;
        }
    }
    W().line_length = n;
}

void tw_ws_set_line_count(int n) {
    if (n < 1) return;
    W().ring_size = n;
    // An existing ring is rebuilt at the new size, which discards its text.
    if (W().lines) build_lines();
}

void tw_ws_set_char_size(double width, double height, double spacing) {
    W().char_height = width;
    W().descender = height;
    W().line_spacing = spacing;
}

// ---- Kernel interface ------------------------------------------------------------------

void tw_set_position(double x, double y) {
    // Each kernel call below goes to the current workstation's operation when it has one and does
    // nothing otherwise.
    if (ops() && ops()->tw_set_position) ops()->tw_set_position(x, y);
}
void tw_allocate_lines(int flag) {
    if (ops() && ops()->tw_allocate_lines) ops()->tw_allocate_lines(flag);
}
void tw_show(int flag) {
    if (ops() && ops()->tw_show) ops()->tw_show(flag);
}
void tw_clear() {
    if (ops() && ops()->tw_clear) ops()->tw_clear();
}
void tw_set_visible_lines(int n) {
    if (ops() && ops()->tw_set_visible_lines) ops()->tw_set_visible_lines(n);
}
void tw_set_line_length(int n) {
    if (ops() && ops()->tw_set_line_length) ops()->tw_set_line_length(n);
}
void tw_set_line_count(int n) {
    if (ops() && ops()->tw_set_line_count) ops()->tw_set_line_count(n);
}
void tw_set_char_size(double width, double height, double spacing) {
    if (ops() && ops()->tw_set_char_size) ops()->tw_set_char_size(width, height, spacing);
}

void tw_redraw(int flag) { draw_window(flag); }

void tw_print(const char* message, int redraw) {
    if (!message) return;
    // The transcript gets every message, even one with no line ring to go to.
    transcribe(message);
    // Without a line ring, the message goes to the workstation's message hooks instead of the
    // window.
    if (!W().lines) {
        if (ops() && ops()->message_hook) ops()->message_hook(message);
        if (ops() && ops()->message_output) ops()->message_output(message);
        return;
    }
    for (const char* p = message; *p; ++p) append_char(*p);
    update_widest();
    if (W().shown && redraw) draw_window(1);
}

int tw_prompt_read(char* buffer, size_t capacity, const char* prompt) {
    if (prompt) tw_print(prompt, 1);
    buffer[0] = '\0';
    WorkstationOps* o = ops();
    if (!o || !o->read_line || capacity < 1) return 0;
    // At most 80 characters, and never more than capacity allows. For example, capacity 40 allows
    // 39.
    int max_length = static_cast<int>(std::min<size_t>(80, capacity - 1));
    GkWaitHook wait = gk_state().wait_hook;
    if (o->before_input) o->before_input();
    // The wait hook is told 1 before the read and 0 after it, inside the before and after input
    // calls.
    if (wait) wait(1);
    int length = o->read_line(buffer, max_length);
    if (wait) wait(0);
    if (o->after_input) o->after_input();
    return length;
}

int tw_check_overflow(int length, char* buffer, const char* prompt) {
    // Returns 1 only for an overlong line, after printing the notice and the prompt again and
    // emptying the buffer, so the caller reads once more.
    if (length != GK_LINE_TOO_LONG) return 0;
    tw_print("\nToo long input line!", 1);
    if (prompt) tw_print(prompt, 1);
    buffer[0] = '\0';
    return 1;
}

int tw_read_line(char* buffer, size_t capacity, const char* prompt, TextTrim trim) {
    KernelState& k = gk_state();
    if (!buffer || capacity < 1) return 0;
    buffer[0] = '\0';
    int16_t saved_clipping = k.clipping;
    // Input runs with clipping off, applied through the workstation, and the saved setting is
    // restored the same way after the loop.
    gk_set_clipping(0);
    if (ops() && ops()->apply_clip) ops()->apply_clip(k.clip_box);
    const char* show = prompt;
    for (;;) {
        if (k.journal_mode == GK_JOURNAL_REPLAY) {
            std::string line;
            if (k.journal.replay_line && k.journal.replay_line(&line)) {
                // Trailing blanks, LF and CR are stripped from replayed lines.
                while (!line.empty() && (line.back() == ' ' || line.back() == '\n' || line.back() == '\r'))
                    line.pop_back();
                if (line.size() > capacity - 1) {
                    // A journal line that does not fit ends the replay; input is live again.
                    tw_print("\nToo long input line in the backup file; the restore ends here.", 1);
                    k.journal_mode = GK_JOURNAL_LIVE;
                    // The mode is now live, so the next pass of the loop reads from the
                    // workstation.
                    continue;
                }
                std::memcpy(buffer, line.c_str(), line.size() + 1);
                break;
            }
            // A failed replay read ends the replay, and the same pass goes on to read live.
            k.journal_mode = GK_JOURNAL_LIVE;
        }
        int length = tw_prompt_read(buffer, capacity, show);
        // The prompt is shown on the first read only; after an overflow, tw_check_overflow prints
        // it itself.
        show = nullptr;
        if (tw_check_overflow(length, buffer, prompt)) continue;
        if (trim) {
            // The typed text is copied so that text_trim reads from a separate source while
            // writing back into buffer.
            std::string typed(buffer);
            text_trim(buffer, capacity, typed.c_str(), trim, ' ');
        }
        // Only live input is recorded; lines taken from the replay are not.
        if (k.journal_mode == GK_JOURNAL_LIVE && k.journal.record_line) k.journal.record_line(buffer);
        break;
    }
    gk_set_clipping(saved_clipping);
    if (ops() && ops()->apply_clip) ops()->apply_clip(k.clip_box);
    // The length after trimming.
    return static_cast<int>(std::strlen(buffer));
}

int tw_read_key() {
    KernelState& k = gk_state();
    if (k.journal_mode == GK_JOURNAL_REPLAY) {
        int key = 0;
        if (k.journal.replay_key && k.journal.replay_key(&key)) return key;
        // Replay ends at its first failed key read, and the key is then read live.
        k.journal_mode = GK_JOURNAL_LIVE;
    }
    WorkstationOps* o = ops();
    if (!o || !o->read_key) return 0;
    if (o->before_input) o->before_input();
    if (k.wait_hook) k.wait_hook(1);
    int key = o->read_key();
    if (k.wait_hook) k.wait_hook(0);
    if (o->after_input) o->after_input();
    if (k.journal_mode == GK_JOURNAL_LIVE && k.journal.record_key) k.journal.record_key(key);
    return key;
}

bool tw_input_open() { return ras_is_open(); }

int tw_hit_test(float x, float y) {
    if (!W().lines || !W().shown || !display_shows()) return 0;
    Frame f = frame();
    int px = gk_display_pixel(x), py = gk_display_pixel(y);
    if (px < f.x1 || px > f.x2 || py < f.y1 || py > f.y2) return 0;
    // Splits the frame into thirds from the bottom. For example, a frame 40 pixels high with py -
    // y1 = 30 gives 90 / 40 = band 2, the top.
    int band = (py - f.y1) * 3 / (f.y2 - f.y1 + 1);   // 0 bottom, 2 top (y up)
    int step = std::max(W().visible - 1, 1);
    // The farthest scroll-back that still fills the visible lines. The top band scrolls back by
    // visible - 1 lines up to this, the bottom band scrolls forward, and the middle band returns
    // to the newest lines.
    int oldest = std::max(W().lines_used - W().visible, 0);
    if (band == 2) W().scroll_back = std::min(W().scroll_back + step, oldest);
    else if (band == 0) W().scroll_back = std::max(W().scroll_back - step, 0);
    else W().scroll_back = 0;
    draw_window(1);
    return 1;
}

// ---- Line input echo -------------------------------------------------------------------

void tw_echo_begin() {
    g_tw.echo_node = W().current;
    // Remembers where the typed text will start on the current line.
    g_tw.echo_length = W().current ? static_cast<int>(std::strlen(W().current->text)) : 0;
    g_tw.echo_used = W().lines_used;
}

void tw_echo_text(const char* typed, int length) {
    if (!g_tw.echo_node || !W().lines) return;
    W().current = g_tw.echo_node;
    // Cuts the line back to its length at tw_echo_begin, dropping the earlier echo.
    W().current->text[g_tw.echo_length] = '\0';
    W().lines_used = g_tw.echo_used;
    W().scroll_back = 0;
    update_first_shown();
    for (int i = 0; i < length; ++i) append_char(typed[i]);
    update_widest();
    if (W().shown) draw_window(1);
}

void tw_echo_caret(float* x, float* y, float* height) {
    Frame f = frame();
    int row = 0;
    // The row of the current line counts down from first_shown; the caret x lies just after the
    // line's text.
    for (DialogueLine* l = W().first_shown; l && l != W().current && row < W().visible; l = next_line(l)) ++row;
    int len = W().current ? static_cast<int>(std::strlen(W().current->text)) : 0;
    *x = static_cast<float>(f.x1 + kMargin + len * kCharAdvance);
    *y = static_cast<float>(f.y2 - (row + 1) * f.pitch + f.descender);
    *height = static_cast<float>(f.pitch);
}

// ---- Hooks ---------------------------------------------------------------------------

namespace {

bool shown_caret(float* x, float* y, float* height) {
    // No caret while the window is hidden.
    if (!W().shown) return false;
    tw_echo_caret(x, y, height);
    return true;
}

}  // namespace

void tw_install_hooks() {
    WorkstationOps& o = gk_display_description()->ops;
    o.tw_set_position = tw_ws_set_position;
    o.tw_allocate_lines = tw_ws_allocate_lines;
    o.tw_show = tw_ws_show;
    o.tw_clear = tw_ws_clear;
    o.tw_set_visible_lines = tw_ws_set_visible_lines;
    o.tw_set_line_length = tw_ws_set_line_length;
    o.tw_set_line_count = tw_ws_set_line_count;
    o.tw_set_char_size = tw_ws_set_char_size;
    GkDialogueHooks& h = gk_state().dialogue;
    h.echo_begin = tw_echo_begin;
    h.echo_text = tw_echo_text;
    h.caret = shown_caret;
    h.hit_test = tw_hit_test;
    h.read_line = tw_read_line;
}

const char* tw_line_text(int k) {
    if (!W().current) return "";
    DialogueLine* l = W().current;
    // k = 0 is the current line and each step goes one line back; the ring wraps when k exceeds
    // its length.
    for (int i = 0; i < k; ++i) l = prev_line(l);
    return l->text;
}
