// The menu of the result analysis: its item lists, drawing, highlight, dispatch and help.
#include "simulation/simresult/resmenu.h"

#include "base/mem.h"
#include "base/text.h"
#include "graphics/editor/yesno.h"
#include "graphics/gk.h"
#include "graphics/help.h"
#include "graphics/tw.h"
#include "simulation/simresult/rescommands.h"
#include "simulation/simresult/resdisplay.h"
#include "simulation/simresult/resscreen.h"

namespace {

// Segments: list k is drawn in kListSegment + k, the highlight in kHighlightSegment.
constexpr int kListSegment = 310;
constexpr int kHighlightSegment = 320;

constexpr double kItemWidth = 300.0;
constexpr double kLabelY = 35.0;
constexpr double kFirstLineY = 88.0;
constexpr double kLabelFactor = 1.33;
// Where the commands of an open list stand.
constexpr float kListX[4] = {2440, 2770, 3100, 3430};

struct ItemSpec {
    int list;
    float x;
    const char* lines[2];
    int16_t code;
};

const ItemSpec kItems[] = {
    {1, 300, {"QUIT", nullptr}, 1},
    {1, 640, {"Special", "in/out"}, 6},
    {1, 980, {"Calcu-", "lations"}, 5},
    {1, 1320, {"Logic &", "timing"}, 2},
    {1, 1660, {"Select", "signals"}, 3},
    {1, 2000, {"Edit", "screen"}, 4},
    {2, 0, {"Show", "time"}, 101},
    {2, 0, {"Measure", "time"}, 102},
    {2, 0, {"Trace", "event"}, 103},
    {2, 0, {"Show", "distrib."}, 104},
    {3, 0, {"Insert", "signal"}, 201},
    {3, 0, {"Insert", "bus"}, 202},
    {3, 0, {"Delete", "signal"}, 203},
    {3, 0, {"Swap", "signal"}, 205},
    {4, 0, {"Redraw", "screen"}, 301},
    {4, 0, {"Zoom", nullptr}, 302},
    {4, 0, {"Pan", nullptr}, 303},
    {4, 0, {"Diagram", "bottom"}, 304},
    {5, 0, {"Time", "margin"}, 401},
    {5, 0, {"Fault", "coverage"}, 402},
    {6, 0, {"Save", "diagram"}, 501},
    {6, 0, {"Make", "stimuli"}, 502},
    {6, 0, {"Store", "testpoint"}, 504},
    {6, 0, {"Read", "testpoint"}, 505},
};

ResMenu g_menu;

bool inside(double x, double y, const float* box) { return x >= box[0] && x <= box[1] && y >= box[2] && y <= box[3]; }

bool on_help_strip(double x, double y, const ResMenuItem* item) {
    return x >= item->label[0] - 40.0 && x < item->label[0] && y >= item->label[1] + 48.0 && y <= RES_STRIP_TOP;
}

ResMenuHit hit_in(RingNode* list, double x, double y) {
    if (!list) return {RES_MENU_NONE, nullptr};
    for (auto* i = ring_first_as<ResMenuItem>(list); i; i = ring_first_as<ResMenuItem>(i)) {
        if (on_help_strip(x, y, i)) return {RES_MENU_HELP, i};
        if (inside(x, y, i->box)) return {RES_MENU_ITEM, i};
    }
    return {RES_MENU_NONE, nullptr};
}

void draw_list(int k) {
    RingNode* list = g_menu.lists[k];
    if (!list || ring_is_empty(list)) return;
    int segment = kListSegment + k;
    if (gk_segment_exists(segment)) {
        gk_select_transformation(RES_VIEW);
        gk_set_visibility(segment, 1);
        return;
    }
    gk_select_transformation(RES_VIEW);
    gk_create_segment(segment);
    if (resscreen_xor()) gk_set_segment_mode(segment, 0);
    auto* first = ring_first_as<ResMenuItem>(list);
    auto* last = ring_last_as<ResMenuItem>(list);
    gk_set_fill_colour(RES_BACKGROUND);
    gk_fill_box(first->box[0], 0, last->box[1], RES_STRIP_TOP);
    for (auto* i = first; i; i = ring_first_as<ResMenuItem>(i)) {
        double x = i->box[0];
        gk_set_fill_colour(RES_BACKGROUND);
        gk_fill_box(x - 40.0, 78.0, x, 128.0);
        resscreen_text_style(kLabelFactor, RES_FOREGROUND);
        gk_text(x - 30.0, kFirstLineY, "?");
        gk_text(x, kFirstLineY, i->lines[0]);
        if (i->lines[1]) gk_text(x, kLabelY, i->lines[1]);
    }
    gk_close_segment();
    gk_set_visibility(segment, 1);
}

void hide_list(int k) {
    if (k > 0 && gk_segment_exists(kListSegment + k)) gk_set_visibility(kListSegment + k, 0);
}

// The highlight is drawn once, at the first item it marks, and afterwards moved.
float g_highlight_origin = 0.0f;

void make_highlight(const ResMenuItem* item) {
    double x = item->box[0];
    g_highlight_origin = static_cast<float>(x);
    gk_select_transformation(RES_VIEW);
    gk_create_segment(kHighlightSegment);
    gk_set_segment_mode(kHighlightSegment, 0);
    if (resscreen_colour()) {
        gk_set_fill_colour(RES_FOREGROUND);
        gk_fill_box(x, 30.0, x + 290.0, 140.0);
    } else {
        const float outline[10] = {static_cast<float>(x - 5), 30, static_cast<float>(x + 305), 30,
                                   static_cast<float>(x + 305), 140, static_cast<float>(x - 5), 140,
                                   static_cast<float>(x - 5), 30};
        gk_set_line_colour(RES_FOREGROUND);
        gk_set_linetype(1);
        gk_polyline(5, outline);
    }
    gk_close_segment();
}

// Moves the highlight to an item (it is hidden while it moves).
void highlight(const ResMenuItem* item) {
    if (!item) return;
    if (!gk_segment_exists(kHighlightSegment)) {
        make_highlight(item);
    } else {
        resmenu_show_highlight(false);
        gk_set_segment_shift(kHighlightSegment, (item->box[0] - g_highlight_origin) / RES_SCREEN_WIDTH, 0.0);
    }
    gk_set_visibility(kHighlightSegment, 1);
}

int more_info() {
    YesNoStyle style;
    style.text_height = RES_CHAR_HEIGHT * kLabelFactor;
    style.text_spacing = 0.0;
    return yn_ask(style, RES_VIEW, "More info?", 40.0, 60.0, 0) == YN_YES;
}

// The first command item after start-up: the dialogue window takes 5 lines and the
// diagram's lower edge comes above them, counted as set by the user. A layout that changes
// so is shown at once: the rows the command picks on are those of the new layout.
void start_commands() {
    if (g_menu.commands_started) return;
    g_menu.commands_started = true;
    ResDisplay& d = res_display();
    const int32_t layout[3] = {d.layout_set, d.bottom, d.dialogue_lines};
    d.dialogue_lines = 5;
    d.bottom = static_cast<int32_t>((5.0 * tw_window().line_spacing + 0.13) * RES_SCREEN_WIDTH);
    d.layout_set = 1;
    tw_set_visible_lines(d.dialogue_lines);
    if (layout[0] != d.layout_set || layout[1] != d.bottom || layout[2] != d.dialogue_lines)
        res_update(true);
    else
        tw_redraw(1);
}

}  // namespace

ResMenu& res_menu() { return g_menu; }

void resmenu_free() {
    for (int k = 1; k <= RES_MENU_LISTS; ++k) {
        if (gk_segment_exists(kListSegment + k)) gk_delete_segment(kListSegment + k);
        RingNode*& list = g_menu.lists[k];
        ring_for_each<ResMenuItem>(list, [](ResMenuItem* i) {
            ring_unlink(i);
            mem_delete(i);
        });
        if (list) mem_dispose(list);
    }
    if (gk_segment_exists(kHighlightSegment)) gk_delete_segment(kHighlightSegment);
    g_menu = ResMenu{};
}

void res_build_menu() {
    resmenu_free();
    int placed[RES_MENU_LISTS + 1] = {};
    for (const ItemSpec& s : kItems) {
        RingNode*& list = g_menu.lists[s.list];
        if (!list) list = ring_new();
        auto* item = mem_new<ResMenuItem>();
        if (!list || !item) return;
        float x = s.list == 1 ? s.x : kListX[placed[s.list]];
        placed[s.list] += 1;
        item->box[0] = x;
        item->box[1] = x + static_cast<float>(kItemWidth);
        item->box[2] = 0;
        item->box[3] = static_cast<float>(RES_STRIP_TOP);
        item->label[0] = x;
        item->label[1] = static_cast<float>(kLabelY);
        item->lines[0] = s.lines[0];
        item->lines[1] = s.lines[1];
        item->code = s.code;
        item->handler = res_command_handler(s.code);
        ring_insert_before(item, list);
    }
}

std::string resmenu_label(const ResMenuItem* item) {
    if (!item) return "";
    std::string label = item->lines[0] ? item->lines[0] : "";
    if (item->lines[1]) label += std::string(" ") + item->lines[1];
    return label;
}

std::string resmenu_topic(const ResMenuItem* item) { return text_format("TRA%d", item ? item->code : 0); }

ResMenuHit resmenu_hit(double x, double y) {
    if (g_menu.current_list > 1) {
        ResMenuHit h = hit_in(g_menu.lists[g_menu.current_list], x, y);
        if (h.kind != RES_MENU_NONE) return h;
    }
    return hit_in(g_menu.lists[1], x, y);
}

void res_dispatch(double x, double y) {
    ResMenuHit h = resmenu_hit(x, y);
    if (h.kind == RES_MENU_NONE) {
        gk_bell(1);
        return;
    }
    if (h.kind == RES_MENU_HELP) {
        resmenu_show_help(resmenu_topic(h.item));
        return;
    }
    ResMenuItem* before = g_menu.current_item;
    if (before && before->code == RES_CODE_FAULT_COVERAGE) {
        tw_set_visible_lines(res_display().dialogue_lines);
        tw_redraw(1);
    }
    g_menu.current_item = h.item;
    if (h.item->code > RES_MENU_LISTS) start_commands();
    highlight(h.item);
    if (h.item->handler) h.item->handler();
}

void resmenu_open_list() {
    ResMenuItem* title = g_menu.current_item;
    if (!title || title->code < 2 || title->code > RES_MENU_LISTS) return;
    // The dispatch has moved the highlight to the title already: it is drawn in exclusive-or
    // mode, so it leaves the list's items before the list goes.
    if (g_menu.current_list != title->code) hide_list(g_menu.current_list);
    g_menu.current_list = title->code;
    draw_list(title->code);
}

void resmenu_draw() {
    draw_list(1);
    if (g_menu.current_list > 1) draw_list(g_menu.current_list);
    if (g_menu.current_item) highlight(g_menu.current_item);
}

void resmenu_show_highlight(bool on) {
    if (!gk_segment_exists(kHighlightSegment)) return;
    Segment* s = gk_find_segment(kHighlightSegment);
    bool shown = s && (s->flags & SEG_VISIBLE);
    if (shown != on) gk_set_visibility(kHighlightSegment, on ? 1 : 0);
}

void resmenu_show_help(const std::string& topic) {
    DialogueWindow& w = tw_window();
    double x = w.x, y = w.y;
    int lines = w.visible;
    resmenu_show_highlight(false);
    tw_show(0);
    gk_clear_workstation(1);
    help_show_page_by_page("simresult", topic.c_str(), RES_HELP_VIEW, -1, more_info);
    gk_set_input_priority(RES_VIEW, -1, 1);
    tw_set_position(x, y);
    tw_set_visible_lines(lines);
    res_redraw();
}
