// The help pages of the result analysis and the help topic in force.
#include "simulation/simresult/reshelp.h"

#include "graphics/editor/yesno.h"
#include "graphics/gk.h"
#include "graphics/help.h"
#include "graphics/tw.h"
#include "simulation/simresult/resredraw.h"
#include "simulation/simresult/resscreen.h"
#include "simulation/simresult/resstrip.h"

namespace {

// The question's text height is the result screen's character height scaled by this factor.
constexpr double kLabelFactor = 1.33;

// The topic starts as "TIMTRA", and res_help_topic returns a reference to it, so callers change
// the topic in place.
std::string g_topic = "TIMTRA";

int more_info() {
    YesNoStyle style;
    style.text_height = RES_CHAR_HEIGHT * kLabelFactor;
    style.text_spacing = 0.0;
    // Returns 1 only for a YES answer. The question is asked in RES_VIEW at (40, 60). It is given
    // to help_show_page_by_page as its question.
    return yn_ask(style, RES_VIEW, "More info?", 40.0, 60.0, 0) == YN_YES;
}

}  // namespace

void res_show_help(const std::string& topic) {
    DialogueWindow& w = tw_window();
    // The dialogue window's position and visible line count are saved here because the help
    // replaces the screen. They are restored before res_redraw draws everything again.
    double x = w.x, y = w.y;
    int lines = w.visible;
    resstrip_show_highlight(false);
    tw_show(0);
    gk_clear_workstation(1);
    help_show_page_by_page("simresult", topic.c_str(), RES_HELP_VIEW, -1, more_info);
    gk_set_input_priority(RES_VIEW, -1, 1);
    tw_set_position(x, y);
    tw_set_visible_lines(lines);
    res_redraw();
}

std::string& res_help_topic() { return g_topic; }

void res_show_topic_help() { res_show_help(g_topic); }
