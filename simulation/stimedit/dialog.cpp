// Messages, typed lines and yes/no questions of the stimuli editor.
#include "simulation/stimedit/dialog.h"

#include "graphics/editor/menu.h"
#include "graphics/editor/yesno.h"
#include "graphics/gk.h"
#include "graphics/tw.h"
#include "simulation/stimedit/screen.h"
#include "simulation/stimedit/state.h"

namespace {

constexpr int kYesNoSegment = 17;

}  // namespace

void se_message(const char* text, bool bell) {
    tw_print(text, 1);
    if (bell) gk_bell(1);
}

int se_read_string(const char* prompt, char* out, size_t cap) {
    if (!out || cap == 0) return 0;
    menu_show_busy(0);
    int n = tw_read_line(out, cap, prompt, TEXT_TRIM_BOTH);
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
    menu_show_busy(0);
    int answer = yn_ask(style, SE_AREA_DRAWING, question, SE_QUESTION_X, SE_QUESTION_Y, 0);
    if (se_editor().busy) menu_show_busy(1);
    return answer == YN_YES;
}
