// Input of the layout editor: the event reader, typed lines, the yes/no box, the design name,
// passing a pick on to the command loop, and the report commands.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/text.h"
#include "graphics/editor/event.h"
#include "graphics/editor/menu.h"
#include "graphics/forms.h"
#include "graphics/gk.h"
#include "graphics/tw.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pview.h"
#include "platform/raster/raster.h"

namespace {

// The message strip's text for questions (world units of view 3 at 3.125e-4 NDC each).
constexpr double kNdcPerUnit = 0.84375 / 2700.0;
constexpr double kBoxHeight = 35.0 * kNdcPerUnit;
constexpr double kBoxSpacing = 8.0 * kNdcPerUnit;
constexpr double kScreenTop = 0.75;
constexpr double kMargin = 0.004;

int current_view() {
    const NormalisationTransformation* t = gk_state().current_transformation;
    return t ? t->number : 0;
}

// True when a shown form owns transformation t.
bool form_owns(int t) {
    RingNode* forms = form_state().forms;
    if (!forms) return false;
    for (Form* f = ring_first_as<Form>(forms); f; f = ring_first_as<Form>(f))
        if (f->shown && f->transformation == t) return true;
    return false;
}

// True while a close of the window waits for the command loop; it sets the abort flag, so that
// the running command ends at once, as at the close itself, and the loop runs EXIT.
bool close_waits() {
    if (!ras_close_requested()) return false;
    pcb_editor().abort = true;
    return true;
}

// The locator with "BUSY" hidden while it waits; a cancelled input sets the abort flag. While
// a close waits nothing more is read.
int read_plain(int* view, double* x, double* y) {
    if (close_waits()) return 0;
    menu_show_busy(0);
    const int key = gk_request_locator(view, x, y);
    ++pcb_editor().events_read;
    menu_show_busy(1);
    if (key == 0) pcb_editor().abort = true;
    return key;
}

bool fixed_view(int v) {
    return v == PCB_VIEW_MENU || v == PCB_VIEW_MESSAGE || v == PCB_VIEW_DRAWING || v == PCB_VIEW_STATUS;
}

}  // namespace

bool pui_form_alive(const Form* form) {
    RingNode* forms = form_state().forms;
    if (!form || !forms) return false;
    for (Form* f = ring_first_as<Form>(forms); f; f = ring_first_as<Form>(f))
        if (f == form) return true;
    return false;
}

int pui_read_event(int* view, double* x, double* y) {
    EditorState& e = pcb_editor();
    MenuState& m = menu_state();
    int wanted = *view;
    for (;;) {
        int t = -1, key = 0;
        double px = m.last_event.x, py = m.last_event.y;
        if (e.event_carried) {
            e.event_carried = false;
            t = m.last_event.view;
            key = m.last_event.key;
        } else {
            if (wanted >= 0) t = m.last_event.view;
            key = read_plain(&t, &px, &py);
            m.last_event = {t, key, px, py};
        }
        if (key == 0) {
            *view = t;
            *x = px;
            *y = py;
            return 0;
        }
        if (form_owns(t)) {
            const int before = current_view();
            form_pick(t, px, py);
            if (before >= 1 && before <= 999) pui_select_view(before);
            if (e.abort) return 0;
            wanted = -1;
            continue;
        }
        if (key == '2' && t == PCB_VIEW_DRAWING && e.view.pan_allowed) {
            pui_centre_drawing_window(px, py);
            pcb_redraw(1, 0, 1, 1, PCB_COLOUR_BY_LAYER);
            continue;
        }
        *view = t;
        *x = px;
        *y = py;
        return key;
    }
}

PuiFormInput pui_form_event(const Form* form, int* result) {
    for (;;) {
        int which = 0;
        const PuiFormInput input = pui_forms_event(&form, 1, &which, result);
        if (input != PUI_FORM_KEY) return input;
        gk_bell(1);
    }
}

PuiFormInput pui_forms_event(const Form* const* forms, int count, int* which, int* result) {
    *result = 0;
    *which = -1;
    for (;;) {
        int t = -1;
        double x = 0, y = 0;
        const int key = read_plain(&t, &x, &y);
        menu_state().last_event = {t, key, x, y};
        if (key == 0) return PUI_FORM_ENDED;
        for (int i = 0; i < count; ++i) {
            if (!forms[i] || t != forms[i]->transformation) continue;
            const int before = current_view();
            *which = i;
            *result = form_pick(t, x, y);
            if (before >= 1 && before <= 999) pui_select_view(before);
            return pcb_editor().abort ? PUI_FORM_ENDED : PUI_FORM_PICK;
        }
        // Only a pick reaches the menus: a key typed while the cursor rests on them (where it
        // is right after the item that opened the form) is a key like any other.
        if (!editor_is_pick(key)) return PUI_FORM_KEY;
        if (t == PCB_VIEW_MENU) return PUI_FORM_MENU;
        gk_bell(1);
    }
}

int pui_prompt_line(char* buffer, size_t capacity, const char* prompt, TextTrim trim) {
    // A close of the window (before or while the line is typed) is no answer: the line is
    // empty and the abort flag ends the command, which must not ask again.
    if (capacity > 0) buffer[0] = '\0';
    if (close_waits()) return 0;
    menu_show_busy(0);
    const int n = tw_read_line(buffer, capacity, prompt, trim);
    menu_show_busy(1);
    if (close_waits()) {
        if (capacity > 0) buffer[0] = '\0';
        return 0;
    }
    return n;
}

namespace {

// The yes/no box's reader: a typed Q sets the quit flag and ends the question (with no), as
// it abandons the command that asked.
int read_answer(int* view, double* x, double* y) {
    const int key = read_plain(view, x, y);
    if (key == 'Q' || key == 'q') {
        pcb_editor().quit = true;
        return 0;
    }
    return key;
}

}  // namespace

YesNoStyle pui_yes_no_style() {
    YesNoStyle s;
    s.text_height = kBoxHeight;
    s.text_expansion = 0.9;
    s.text_spacing = kBoxSpacing;
    s.question_colour = PCB_COLOUR_TEXT;
    s.background_colour = PCB_COLOUR_BACKGROUND;
    s.read_event = read_answer;
    return s;
}

namespace {

// The NDC point where a question asked at (x, y) of a view goes, moved so that its box lies
// on the screen.
void question_point(const YesNoStyle& style, const char* question, int view, double x, double y, double* nx,
                    double* ny) {
    editor_view_to_ndc(view, x, y, nx, ny);
    YesNoLayout l;
    yn_layout(style, question, *nx, *ny, &l);
    double dx = 0, dy = 0;
    if (l.box[2] > 1.0 - kMargin) dx = (1.0 - kMargin) - l.box[2];
    if (l.box[0] + dx < kMargin) dx = kMargin - l.box[0];
    if (l.box[3] > kScreenTop - kMargin) dy = (kScreenTop - kMargin) - l.box[3];
    if (l.box[1] + dy < kMargin) dy = kMargin - l.box[1];
    *nx += dx;
    *ny += dy;
}

}  // namespace

int pui_ask_yes_no(int view, const char* question, double x, double y, int buttons) {
    const YesNoStyle style = pui_yes_no_style();
    double nx, ny;
    question_point(style, question, view, x, y, &nx, &ny);
    return yn_ask(style, 0, question, nx, ny, buttons) == YN_YES ? 1 : 0;
}

int pui_ask_yes_no_here(const char* question) {
    const MenuEvent& last = menu_state().last_event;
    if (fixed_view(last.view)) return pui_ask_yes_no(last.view, question, last.x, last.y, 0);
    return pui_ask_yes_no(PCB_VIEW_MESSAGE, question, 100.0, 1950.0, 0);
}

void pui_pass_pick_to_main_loop() {
    menu_state().input_pending = true;
    menu_hide_frame(2);
    pui_select_view(PCB_VIEW_MENU);
}

int pui_ask_design_name(char* buffer, size_t capacity) {
    EditorState& e = pcb_editor();
    if (e.design_name != PCB_NO_DESIGN && !e.design_name.empty()) {
        char question[160];
        std::snprintf(question, sizeof question, "Design = %s", e.design_name.c_str());
        if (pui_ask_yes_no_here(question)) {
            text_copy(buffer, capacity, e.design_name.c_str());
            return 1;
        }
        if (e.quit || e.abort) return 0;
    }
    char answer[81];
    if (pui_prompt_line(answer, sizeof answer, "\nDesign = ", TEXT_TRIM_BOTH) == 0 || answer[0] == '\0') return 0;
    text_strip_extension(buffer, capacity, answer);
    text_lower(buffer);
    if (std::strcmp(buffer, PCB_NO_DESIGN) == 0) {
        pui_message("\n<unspec> is not a design name.", 0);
        buffer[0] = '\0';
    }
    return buffer[0] != '\0' ? 1 : 0;
}

int pui_current_code() {
    const MenuItem* item = menu_state().current_item;
    return item ? item->code : 0;
}

const char* pui_current_prompt() {
    const MenuItem* item = menu_state().current_item;
    return item && item->prompt ? item->prompt : "";
}

namespace {

ReportContext report_context() {
    ReportContext c;
    c.box = pui_yes_no_style();
    const MenuEvent& last = menu_state().last_event;
    double nx, ny;
    if (fixed_view(last.view)) question_point(c.box, "Report file = temp.rpt", last.view, last.x, last.y, &nx, &ny);
    else question_point(c.box, "Report file = temp.rpt", PCB_VIEW_MESSAGE, 100.0, 1950.0, &nx, &ny);
    c.view = 0;
    c.x = nx;
    c.y = ny;
    const char* prompt = pui_current_prompt();
    if (prompt[0] != '\0') c.prompt = prompt;
    c.redraw = [] { pcb_redraw(1, 0, 1, 1, PCB_COLOUR_BY_LAYER); };
    c.busy = menu_show_busy;
    return c;
}

}  // namespace

BufferedFile* pui_open_report() { return rpt_open(report_context()); }

int pui_report_line(BufferedFile* stream, const char* text) { return rpt_line(stream, text); }

int pui_close_report(BufferedFile* stream) { return rpt_close(stream); }

void pui_print_report() {
    const ReportContext c = report_context();
    if (pui_current_code() == 1018) rpt_display(c);
    else rpt_print(c);
}
