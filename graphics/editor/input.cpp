// The next input of a running command and its kind; handing menu inputs to the command loop.
#include "graphics/editor/input.h"

#include "graphics/editor/event.h"

namespace {

struct InputHooks {
    const MenuConfig* config = nullptr;
    EditorInputHooks hooks{};
} g_input;

// The hooks of the installed configuration (none while another one is installed).
EditorInputHooks hooks() {
    const MenuConfig* c = menu_state().config;
    return c && c == g_input.config ? g_input.hooks : EditorInputHooks{};
}

}  // namespace

void editor_input_install(const MenuConfig* config, const EditorInputHooks& hooks) {
    g_input.config = config;
    g_input.hooks = hooks;
}

EditorInput editor_classify_input(int view, int key, double x, double y, int form_result) {
    const MenuConfig* c = menu_state().config;
    const EditorInputHooks h = hooks();
    EditorInput in{EDITOR_INPUT_KEY, view, key, x, y, nullptr, 0};
    if (key == 0 || (h.input_ended && h.input_ended())) {
        in.kind = EDITOR_INPUT_CLOSED;
    } else if (form_result != 0) {
        in.kind = EDITOR_INPUT_FORM;
        in.form_result = form_result;
    } else if (c && view == c->menu_view) {
        in.kind = EDITOR_INPUT_MENU;
        // The loop offers the point to the open submenu first, then to the main menu.
        const int16_t submenu = menu_state().current_submenu;
        if (submenu > 0) in.item = menu_item_at(submenu, view, x, y);
        if (!in.item) in.item = menu_item_at(MENU_MAIN, view, x, y);
    } else if (h.answer_view >= 0 && view == h.answer_view) {
        in.kind = EDITOR_INPUT_LINE;
    } else if (editor_is_pick(key)) {
        in.kind = EDITOR_INPUT_PICK;
    }
    return in;
}

EditorInput editor_next_input(int view, double x, double y, EditorFormPicks forms) {
    const MenuConfig* c = menu_state().config;
    int form_result = 0;
    int key;
    const EditorInputHooks h = hooks();
    if (forms == EDITOR_FORM_PICKS_RETURNED && h.read_form_event)
        key = h.read_form_event(&view, &x, &y, &form_result);
    else
        key = editor_read_event(c ? c->read_event : nullptr, &view, &x, &y);
    // The last event stays as the program's reader keeps it (the command loop's next read
    // starts its cursor there); an input on the menus becomes it when it is handed over.
    return editor_classify_input(view, key, x, y, key != 0 ? form_result : 0);
}

EditorInput editor_next_input_from(EditorReadEvent reader, int view, double x, double y) {
    const int key = editor_read_event(reader, &view, &x, &y);
    return editor_classify_input(view, key, x, y);
}

EditorInput editor_last_input() {
    const MenuEvent& e = menu_state().last_event;
    return editor_classify_input(e.view, e.key, e.x, e.y);
}

int editor_read_line(const char* prompt, char* line, size_t cap) {
    if (line && cap > 0) line[0] = '\0';
    const EditorInputHooks h = hooks();
    if (!h.read_line || !line || cap == 0) return -1;
    return h.read_line(prompt ? prompt : "", line, cap);
}

bool editor_input_ends_command(const EditorInput& in, EditorMenuHandOver hand_over) {
    if (in.kind == EDITOR_INPUT_CLOSED) return true;
    if (in.kind != EDITOR_INPUT_MENU) return false;
    if (hand_over == EDITOR_HAND_OVER_ALL || editor_is_pick(in.key)) {
        menu_state().last_event = MenuEvent{in.view, in.key, in.x, in.y};
        const EditorInputHooks h = hooks();
        if (h.hand_over) h.hand_over();
        else menu_state().input_pending = true;
    }
    return true;
}

bool editor_hand_over_menu_input() {
    const EditorInput in = editor_last_input();
    if (in.kind != EDITOR_INPUT_MENU) return false;
    return editor_input_ends_command(in);
}
