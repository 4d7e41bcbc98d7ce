// Menu dispatch: the hit rules, the help strip, submenus and the command loop's step.
#include "graphics/editor/menu.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "graphics/editor/input.h"
#include "graphics/gk.h"
#include "graphics/help.h"
#include "platform/ascii.h"
#include "platform/raster/raster.h"

namespace {

MenuState g_menu;

// Every field is zeroed first; then last_event gets view -1 with key 0 and the next read may come
// from any view. The kernel's wait hook is set only when a configuration is given and is cleared
// otherwise.
void fresh_state(const MenuConfig* config) {
    g_menu = MenuState{};
    g_menu.config = config;
    g_menu.last_event = MenuEvent{-1, 0, 0.0, 0.0};
    g_menu.preferred_view = -1;
    // "BUSY" is hidden whenever the program waits for the user, whoever reads the input.
    gk_set_wait_hook(config ? menu_busy_while_waiting : nullptr);
}

// A static instance runs fresh_state(nullptr) during static initialisation, so the state is valid
// before menu_install is ever called.
struct MenuInit {
    MenuInit() { fresh_state(nullptr); }
} g_menu_init;

const char* label_of(const MenuItem* item) { return item->label ? item->label : ""; }

// Shows the help pages of an item, then reads the next event into last_event.
void show_help(const MenuConfig& c, const MenuItem* item) {
    char topic[64];
    menu_help_topic(topic, sizeof topic, item);
    // last_event is put back after the hooks and help pages, whatever they did to it, so the next
    // read starts from the pick's own view and point.
    MenuEvent saved = g_menu.last_event;
    if (c.before_help) c.before_help();
    help_show_pages(c.program ? c.program : "", topic, c.help_view, c.help_clear_view);
    if (c.after_help) c.after_help();
    g_menu.last_event = saved;
    int view = saved.view;
    double x = saved.x, y = saved.y;
    int key = editor_read_event(c.read_event, &view, &x, &y);
    // The new event replaces last_event and its view becomes the preferred one; menu_dispatch_pick
    // and menu_loop_step both read it from there.
    g_menu.last_event = MenuEvent{view, key, x, y};
    g_menu.preferred_view = view;
}

// The marking hook runs before current_item changes, so it still sees the previous item. The
// handler runs only when call is non-zero and the item has a handler.
void hit(const MenuConfig& c, MenuItem* item, int call) {
    if (c.marking.hit) c.marking.hit(item);
    g_menu.current_item = item;
    if (c.clear_quit) c.clear_quit();
    if (call && item->handler) item->handler();
}

}  // namespace

MenuState& menu_state() { return g_menu; }

void menu_reset_for_tests() { fresh_state(nullptr); }

void menu_install(const MenuConfig* config) { fresh_state(config); }

void menu_help_topic(char* out, size_t cap, const MenuItem* item) {
    if (!out || cap == 0) return;
    out[0] = '\0';
    if (!item) return;
    const MenuConfig* c = g_menu.config;
    // Without a configuration only code 1 takes its topic from the label. Example: label
    // "COMPONENT  " with code 1 gives strcspn 9 and "cCOMPONENT"; code 15 gives "c15"; the
    // lower-casing option turns them into "ccomponent" and "c15".
    int label_codes = c ? c->label_topic_codes : 1;
    if (item->code >= 1 && item->code <= label_codes) {
        const char* label = label_of(item);
        size_t word = std::strcspn(label, " ");
        std::snprintf(out, cap, "c%.*s", static_cast<int>(word), label);
    } else {
        std::snprintf(out, cap, "c%d", item->code);
    }
    if (c && c->help_topic_lower)
        for (char* p = out; *p; ++p) *p = ascii_lower(*p);
}

namespace {

// The range of a menu that a point of a view may hit, or null.
const MenuRange* hit_range(const MenuConfig* c, int menu, int view) {
    // The menu number and its range are checked before any item is indexed, and a point of any
    // view other than the menu view never hits.
    if (!c || !c->items || !c->ranges || menu <= 0 || menu > c->menu_count) return nullptr;
    const MenuRange& r = c->ranges[menu - 1];
    if (r.first < 0 || r.last >= c->item_count || r.first > r.last) return nullptr;
    if (view != c->menu_view) return nullptr;
    return &r;
}

bool in_row(const MenuConfig& c, const MenuItem& item, double y) {
    // Disabled items never lie in a row. Example with the defaults: an item at row 2000 takes y
    // from 1995 to 2035.
    return item.code > 0 && y >= item.row - c.row_below && y <= item.row + c.row_above;
}

bool in_help_strip(const MenuItem& item, double x) {
    return x >= MENU_HELP_STRIP_LEFT && x < MENU_FIRST_COLUMN && item.column <= MENU_FIRST_COLUMN;
}

bool on_label(const MenuConfig& c, const MenuItem& item, double x) {
    // The hit box is as wide as the whole label, trailing blanks included. Example: an 8-character
    // label spans 8 × 25.181816 ≈ 201.45 units right of its column.
    return x >= item.column && x <= item.column + std::strlen(label_of(&item)) * c.char_width;
}

}  // namespace

// This is the same test as menu_dispatch_pick but without side effects: no hook, no help pages. A
// pick in the help strip, or a MENU_ON_HELP from a hit rule, gives null.
MenuItem* menu_item_at(int menu, int view, double x, double y) {
    const MenuConfig* c = g_menu.config;
    const MenuRange* r = hit_range(c, menu, view);
    if (!r) return nullptr;
    for (int i = r->first; i <= r->last; ++i) {
        MenuItem* item = &c->items[i];
        if (c->hit_rule) {
            if (item->code <= 0) continue;
            int on = c->hit_rule(item, x, y);
            if (on == MENU_ON_NOTHING) continue;
            return on == MENU_ON_ITEM ? item : nullptr;
        }
        if (!in_row(*c, *item, y)) continue;
        if (in_help_strip(*item, x)) return nullptr;
        if (on_label(*c, *item, x)) return item;
    }
    return nullptr;
}

int menu_dispatch_pick(int menu, int view, double x, double y, int call) {
    const MenuConfig* c = g_menu.config;
    const MenuRange* range = hit_range(c, menu, view);
    if (!range) return MENU_MISS;
    const MenuRange& r = *range;
    for (int i = r.first; i <= r.last; ++i) {
        MenuItem* item = &c->items[i];
        if (item->code <= 0) continue;
        if (c->hit_rule) {
            // Any result other than MENU_ON_NOTHING ends the dispatch with MENU_HIT, including a
            // help pick when no own_help is configured.
            int on = c->hit_rule(item, x, y);
            if (on == MENU_ON_ITEM) hit(*c, item, call);
            if (on == MENU_ON_HELP && c->own_help) c->own_help(item);
            if (on == MENU_ON_NOTHING) continue;
            return MENU_HIT;
        }
        if (!in_row(*c, *item, y)) continue;
        if (in_help_strip(*item, x)) {
            show_help(*c, item);
            // Only a pick of the menu view goes on to the menu.
            if (g_menu.last_event.key == 0 || g_menu.last_event.view != c->menu_view) return MENU_MISS;
            x = g_menu.last_event.x;
            y = g_menu.last_event.y;
            // Setting i to r.first - 1 lets ++i restart the scan at the first item with the new
            // point. Another help-strip pick shows help again, so the scan only ends on a pick off
            // the strip, a miss, or an event of another view.
            i = r.first - 1;
            continue;
        }
        if (on_label(*c, *item, x)) {
            hit(*c, item, call);
            return MENU_HIT;
        }
    }
    return MENU_MISS;
}

MenuItem* menu_find_item(int menu, const char* label) {
    const MenuConfig* c = g_menu.config;
    if (!c || !label || menu < 1 || menu > c->menu_count) return nullptr;
    const MenuRange& r = c->ranges[menu - 1];
    std::string wanted = label;
    // An all-blank string becomes empty here, since npos + 1 wraps to 0. The same trimming is
    // applied to each label below.
    wanted.erase(wanted.find_last_not_of(' ') + 1);
    for (int i = r.first; i <= r.last && i < c->item_count; ++i) {
        std::string text = label_of(&c->items[i]);
        text.erase(text.find_last_not_of(' ') + 1);
        if (text == wanted) return &c->items[i];
    }
    return nullptr;
}

void menu_run_item(MenuItem* item) {
    const MenuConfig* c = g_menu.config;
    // A null item, or no installed configuration, runs nothing.
    if (c && item) hit(*c, item, 1);
}

void menu_run_for_close(MenuItem* item) {
    KernelState& k = gk_state();
    // Recording is suspended only if it was live. It is restored only if the mode is still
    // suspended afterwards, so a mode that EXIT itself changed is kept.
    const int16_t mode = k.journal_mode;
    if (mode == GK_JOURNAL_LIVE) k.journal_mode = GK_JOURNAL_SUSPENDED;
    menu_run_item(item);
    if (mode == GK_JOURNAL_LIVE && k.journal_mode == GK_JOURNAL_SUSPENDED) k.journal_mode = mode;
}

std::string menu_not_available_message() {
    return menu_not_available_message(g_menu.current_item ? label_of(g_menu.current_item) : "");
}

std::string menu_not_available_message(const char* label) {
    std::string text = label ? label : "";
    text.erase(text.find_last_not_of(' ') + 1);
    // Example: label "MOVE   " gives "\nMOVE: not available yet."
    return "\n" + text + ": not available yet.";
}

int menu_loop_step() {
    const MenuConfig* c = g_menu.config;
    if (!c) return MENU_INPUT_ENDED;
    // An event left by menu_pass_event is dispatched as it is, without a read.
    if (!g_menu.input_pending) {
        ras_note_command_loop();
        int view = g_menu.preferred_view;
        double x = g_menu.last_event.x, y = g_menu.last_event.y;
        int key = editor_read_event(c->read_event, &view, &x, &y);
        g_menu.last_event = MenuEvent{view, key, x, y};
        g_menu.preferred_view = view;
    }
    // The flag is cleared on every step, so a passed event is dispatched once.
    g_menu.input_pending = false;
    if (g_menu.last_event.key == 0) return MENU_INPUT_ENDED;
    int result = MENU_MISS;
    // The open submenu is offered the event first; the main menu only gets what the submenu
    // missed.
    if (g_menu.current_submenu > 0)
        result = menu_dispatch_pick(g_menu.current_submenu, g_menu.last_event.view, g_menu.last_event.x,
                                    g_menu.last_event.y, 1);
    // The submenu may have read a new event after a help page: the main menu gets that one.
    if (result == MENU_MISS && g_menu.last_event.key != 0)
        result = menu_dispatch_pick(MENU_MAIN, g_menu.last_event.view, g_menu.last_event.x, g_menu.last_event.y, 1);
    // Key 0 here comes from a read after a help page, so input has ended even though the first
    // event was valid.
    if (result == MENU_MISS && g_menu.last_event.key == 0) return MENU_INPUT_ENDED;
    return result;
}

int menu_loop_step_closing(MenuItem* exit_item) {
    // A close taken while a command ran cancelled that command; the loop answers it now.
    if (ras_take_close_request()) {
        menu_run_for_close(exit_item);
        return MENU_HIT;
    }
    int step = menu_loop_step();
    // A close that ended the read runs EXIT instead of letting the program end.
    if (step == MENU_INPUT_ENDED && ras_take_close_request()) {
        menu_run_for_close(exit_item);
        return MENU_HIT;
    }
    return step;
}

void menu_pass_event(int view, int key, double x, double y) {
    // The passed event's view is not made preferred; only a read sets preferred_view.
    g_menu.last_event = MenuEvent{view, key, x, y};
    g_menu.input_pending = true;
}

void menu_open_submenu() {
    const MenuConfig* c = g_menu.config;
    MenuItem* item = g_menu.current_item;
    if (!c || !item) return;
    // The closed hook runs even when no submenu is open.
    menu_close_submenu(&g_menu.current_submenu);
    if (c->marking.opened) c->marking.opened(item);
    // Only an opener below submenu_row sets a new submenu. Example with 1900: an opener at row
    // 1850 opens its submenu, while one at 2000 only closes the old one and no panel is drawn.
    if (item->row < c->submenu_row) {
        g_menu.current_submenu = item->code;
        g_menu.submenu_opener = item;
    }
    if (g_menu.current_submenu > 0) menu_draw_panel(g_menu.current_submenu);
    g_menu.preferred_view = -1;
}
