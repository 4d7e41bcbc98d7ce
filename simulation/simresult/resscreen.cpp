// The screen of the result analysis: transformations, colours, texts and the dialogue window.
#include "simulation/simresult/resscreen.h"

#include "graphics/fonts.h"
#include "graphics/gk.h"
#include "graphics/tw.h"
#include "simulation/simresult/resdisplay.h"

namespace {

// The dialogue window's lower left corner (NDC): just above the command strip.
constexpr double kDialogueX = 0.004;
constexpr double kDialogueY = 0.046;

void place_dialogue(int lines) {
    tw_set_position(kDialogueX, kDialogueY);
    tw_set_visible_lines(lines);
    tw_show(1);
}

}  // namespace

void resscreen_open() {
    // The window spans the whole drawing space, 4095 by 3071.25 units, and the viewport is 1 by
    // 0.75, so a unit has the same length across and upwards.
    static const float window[4] = {0, 0, static_cast<float>(RES_SCREEN_WIDTH), static_cast<float>(RES_SCREEN_HEIGHT)};
    static const float viewport[4] = {0, 0, 1, 0.75f};
    gk_set_window(RES_VIEW, window);
    gk_set_viewport(RES_VIEW, viewport);
    static const float unit[4] = {0, 0, 1, 1};
    // Help pages draw in a unit square mapped onto x 0.25 to 1 and y 0 to 0.75 of the screen, a
    // square of 0.75 on the right, so their proportions stay square.
    static const float square[4] = {0.25f, 0.0f, 1.0f, 0.75f};
    gk_set_window(RES_HELP_VIEW, unit);
    gk_set_viewport(RES_HELP_VIEW, square);
    gk_set_input_priority(RES_VIEW, -1, 1);
    gk_select_transformation(RES_VIEW);
    gk_select_font(1);
    gk_set_text_precision(1);
}

bool resscreen_colour() {
    uint8_t colour = 0;
    // Both capability flags come from one inquiry; the flags not wanted are passed as null.
    gk_inquire_capabilities(&colour, nullptr, nullptr);
    return colour != 0;
}

bool resscreen_xor() {
    uint8_t xor_bit = 0;
    gk_inquire_capabilities(nullptr, &xor_bit, nullptr);
    return xor_bit != 0;
}

void resscreen_text_style(double factor, int colour) {
    gk_select_transformation(RES_VIEW);
    gk_set_text_precision(1);
    // The height scales RES_CHAR_HEIGHT: the command strip's factor of 1.33 gives 53.2 screen
    // units.
    gk_set_text_size(RES_CHAR_HEIGHT * factor, 1.0, 0.0, 0);
    gk_set_text_colour(colour);
}

void resscreen_dialogue_loading() {
    // The line count is set to 48, twice the 24 visible lines.
    tw_set_line_count(2 * RES_DIALOGUE_LOADING);
    place_dialogue(RES_DIALOGUE_LOADING);
}

void resscreen_dialogue_normal() {
    // The window is hidden first; place_dialogue shows it again at its place with the display's
    // line count.
    tw_show(0);
    place_dialogue(res_display().dialogue_lines);
}
