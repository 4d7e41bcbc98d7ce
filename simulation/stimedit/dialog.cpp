// Messages, typed lines and yes/no questions of the stimuli editor.
#include "simulation/stimedit/dialog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/text.h"
#include "graphics/editor/menu.h"
#include "graphics/editor/yesno.h"
#include "graphics/gk.h"
#include "graphics/tw.h"
#include "platform/raster/raster.h"
#include "simulation/stimedit/screen.h"
#include "simulation/stimedit/state.h"

namespace {

// The editor's start-up sets the segment counter to 50, so this fixed number below it cannot meet
// a number handed out for a drawing.
constexpr int kYesNoSegment = 17;

}  // namespace

void se_message(const char* text, bool bell) {
    tw_print(text, 1);
    if (!tw_window().shown) tw_show(1);
    if (bell) gk_bell(1);
}

void se_clear_messages() {
    tw_clear();
    tw_show(0);
}

void se_say(bool bell, const char* format, const std::string& text) {
    char message[400];
    // The result is cut to 399 characters, and the format must take exactly one string argument,
    // since text.c_str() is the only one passed.
    std::snprintf(message, sizeof message, format, text.c_str());
    se_message(message, bell);
}

bool se_closing() { return ras_close_requested(); }

int se_read_string(const char* prompt, char* out, size_t cap) {
    // A missing or zero-sized buffer reads nothing and returns 0, which every asking loop takes as
    // a cancel.
    if (!out || cap == 0) return 0;
    out[0] = '\0';
    // During a pending close no line is read, and the empty answer makes each caller give up at
    // once.
    if (se_closing()) return 0;
    menu_show_busy(0);
    if (!tw_window().shown) tw_show(1);
    int n = tw_read_line(out, cap, prompt, TEXT_TRIM_BOTH);
    // BUSY comes back only when the command is still marked busy, so the reply itself cannot
    // switch it on.
    if (se_editor().busy) menu_show_busy(1);
    return n;
}

bool se_ask_yes_no(const char* question) {
    YesNoStyle style;
    style.segment = kYesNoSegment;
    style.text_height = SE_QUESTION_HEIGHT;
    style.text_spacing = SE_QUESTION_SPACING;
    style.yes_colour = 3;
    style.no_colour = 2;
    // A pending close answers no without drawing the box.
    if (se_closing()) return false;
    menu_show_busy(0);
    int answer = yn_ask(style, SE_AREA_DRAWING, question, SE_QUESTION_X, SE_QUESTION_Y, 0);
    if (se_editor().busy) menu_show_busy(1);
    return answer == YN_YES;
}

bool se_ask_real(const char* prompt, double min, double max, double* value, bool above_min) {
    for (;;) {
        char answer[81];
        if (se_read_string(prompt, answer, sizeof answer) == 0) return false;
        double v = 0.0;
        // With above_min, min itself is refused: for min 0, both "0" and "-2" get "Illegal
        // value.". Without above_min, "-2" gets the bounds message instead.
        if (text_parse_real(answer, {.form = TEXT_FORM_SCANF, .tail = TEXT_TAIL_ANY}, &v) != TEXT_NUMBER_OK ||
            (above_min && !(v > min))) {
            se_message("\nIllegal value.", true);
            continue;
        }
        if (v < min || v > max) {
            char text[160];
            std::snprintf(text, sizeof text, "\nSorry, must be between %lf and %lf", min, max);
            se_message(text, true);
            continue;
        }
        *value = v;
        return true;
    }
}

bool se_ask_any_real(const char* prompt, const char* complaint, bool bell, double* value) {
    for (;;) {
        char answer[81];
        if (se_read_string(prompt, answer, sizeof answer) == 0) return false;
        double v = 0.0;
        if (text_parse_real(answer, {.form = TEXT_FORM_SCANF, .tail = TEXT_TAIL_ANY, .size = TEXT_REAL_FLOAT_RANGE}, &v) ==
            TEXT_NUMBER_OK) {
            *value = v;
            return true;
        }
        se_message(complaint, bell);
    }
}

bool se_ask_whole(const char* prompt, long long lo, long long hi, long long* value) {
    for (;;) {
        char answer[81];
        if (se_read_string(prompt, answer, sizeof answer) == 0) return false;
        int64_t v = 0;
        // The parser checks lo..hi itself, so a number out of range gets the same "Illegal value."
        // as text that is no number.
        if (text_parse_integer(answer, {.tail = TEXT_TAIL_ANY, .low = lo, .high = hi}, &v) != TEXT_NUMBER_OK) {
            se_message("\nIllegal value.", true);
            continue;
        }
        *value = v;
        return true;
    }
}
