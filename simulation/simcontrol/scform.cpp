// The simulation-control form: its layout, drawing, pick dispatch and field handlers.
#include "simulation/simcontrol/scform.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/handover.h"
#include "base/text.h"
#include "graphics/editor/yesno.h"
#include "graphics/fonts.h"
#include "graphics/forms.h"
#include "graphics/gk.h"
#include "graphics/help.h"
#include "graphics/tw.h"
#include "platform/files.h"
#include "platform/process.h"
#include "simulation/simcontrol/scdefaults.h"
#include "simulation/simcontrol/scrun.h"
#include "simulation/simcontrol/scvalues.h"

namespace {

// Text of the form: stroke font 1, cell width 28 x 0.5454545 + 4 = 19.27 units.
constexpr double kTextHeight = 28;
// The width factor passed with every label and field text.
constexpr double kTextWidth = 1.0;
constexpr double kTextSpacing = 4;
constexpr double kHeadingHeight = 32;
constexpr double kTitleHeight = 40;

// Colour indexes used for the form's lines, texts and background.
enum Colour : int { BACKGROUND = 0, WHITE = 1, RED = 2, GREEN = 3, YELLOW = 5, CYAN = 6, GREY = 8 };
// The fill value passed for every field box.
constexpr int kUnfilled = 17;

// The help pages are drawn into a square on the right; the question after each page
// stands left of it, in the form's units.
constexpr int kHelpView = 1;
// Where "More info?" is asked after each help page, in form units.
constexpr double kMoreX = 20, kMoreY = 60;

// The program name under which the help topics are looked up.
const char* const kProgram = "simcontrol";

// A framed group: box is xmin, ymin, xmax, ymax in world units. Its heading is drawn 30 right of
// the left edge and 50 below the top.
struct Group {
    const char* heading;
    float box[4];
};
// The two list groups lie above y 1160 and the environment and action groups below it, all inside
// the 3200 x 2400 window.
const Group kGroups[] = {
    {"SCHEDULING", {20, 1180, 1580, 2080}},
    {"SIMULATOR PERFORMANCE", {1620, 1180, 3180, 2080}},
    {"ENVIRONMENT PARAMETERS", {20, 20, 2280, 1140}},
    {"ACTIONS", {2320, 20, 3180, 1140}},
};

// The state of the one form on screen. sc_form_delete resets all of it at once.
struct FormData {
    Form* form = nullptr;
    // Indexed by item. An entry is null when form_add_field failed, and drawing then skips it.
    FormField* fields[SC_ITEMS] = {};
    RingNode* frames[SC_ITEMS] = {};   // the buttons' frames (their fields do not own them)
    // The item whose handler is running; 0 between picks.
    int current = 0;
    // The x of the pick that started the handler; the sliders take their new value from it.
    double pick_x = 0;
    // Set by sc_message and by a run that did not start, and cleared at each pick. While it is
    // set, end_dialogue leaves the dialogue window up.
    bool message_shown = false;
};
FormData g_form;

// Filled once by make_layout, on the first call that needs it.
ScFieldLayout g_layout[SC_ITEMS];
bool g_layout_made = false;

// A row of a list group (SCHEDULING or SIMULATOR PERFORMANCE): label, value and help strip
// in columns from the group's left edge, one row every 60 units from the top.
ScFieldLayout list_row(int item, const char* label, float group_x, int row) {
    // For example, row 2 of SCHEDULING (group_x 20) has baseline 1850. Its label is at 100 and its
    // value at 560, its box spans 90..1560 by 1835..1890, and its help strip stands at (40, 1845).
    float y = 1970.0f - 60.0f * static_cast<float>(row);
    return {item, label, group_x + 80, y, group_x + 540, {group_x + 70, y - 15, group_x + 1540, y + 40},
            group_x + 20, y - 5, true};
}

// A button of ACTIONS: row 0 at the top.
ScFieldLayout button(int item, const char* label, int row, bool help) {
    // For example, row 0 has its bottom at 920, a box of 2420..3140 by 920..1010, and its caption
    // at y 950.
    float bottom = 920.0f - 125.0f * static_cast<float>(row);
    return {item, label, 2450, bottom + 30, 2450, {2420, bottom, 3140, bottom + 90}, 2350, bottom + 25, help};
}

// The loops assign by offset, so the item numbers must run without gaps: 13 from SC_DESIGN, 11
// from SC_QUEUE and 8 from SC_RUN.
void make_layout() {
    if (g_layout_made) return;
    ScFieldLayout* l = g_layout;
    // The title has no label and no help strip; its text is drawn at x 2300.
    l[SC_TITLE] = {SC_TITLE, nullptr, 2300, 2290, 2300, {2300, 2280, 3180, 2340}, 0, 0, false};
    static const char* const kScheduling[] = {"Design:", "Simulated time:", "Quality factor:", "Normal start",
                                              "After:", "Deadline:", "Max cpu time:", "Priority:", "Max pages:",
                                              "Job identity:", "File protection:", "Core:", "Batch queue:"};
    for (int r = 0; r < 13; ++r) l[SC_DESIGN + r] = list_row(SC_DESIGN + r, kScheduling[r], 20, r);
    static const char* const kPerformance[] = {"Queuelength:", "Race calculations:", "Chip design:", "Correlation:",
                                               "Notes:", "Warnings:", "Corrections:", "X-trans max limit:",
                                               "Checkpoint:", "Build simulator:", "Compressed result:"};
    for (int r = 0; r < 11; ++r) l[SC_QUEUE + r] = list_row(SC_QUEUE + r, kPerformance[r], 1620, r);
    // The sliders: the box spans "Low" to "High"; the marker stands at its value's place.
    l[SC_TEMPERATURE] = {SC_TEMPERATURE, "Temperature:", 100, 930, 1960, {1760, 915, 2200, 1020}, 40, 925, true};
    l[SC_SUPPLY] = {SC_SUPPLY, "Supply voltage:", 100, 650, 1730, {1530, 635, 1970, 740}, 40, 645, true};
    l[SC_WIRE] = {SC_WIRE, "Average wirelength:", 100, 370, 560, {90, 355, 1500, 410}, 40, 365, true};
    static const char* const kButtons[] = {"RUN SIMULATOR",   "SUBMIT SIMULATION", "Q  U  I  T",
                                           "Normal start",    "Restart simulation", "Halt simulation",
                                           "Stop simulation", "Continue simulation"};
    // Only the first three buttons (RUN, SUBMIT, QUIT) get a help strip.
    for (int r = 0; r < 8; ++r) l[SC_RUN + r] = button(SC_RUN + r, kButtons[r], r, r < 3);
    g_layout_made = true;
}

// ---- Dialogue ----------------------------------------------------------------------------

bool is_button(int item) { return item >= SC_RUN; }
// Only temperature and supply are sliders. The wire length is laid out like them but is answered
// as a typed field.
bool is_slider(int item) { return item == SC_TEMPERATURE || item == SC_SUPPLY; }

// Prompts in the dialogue window; the answer trimmed at both ends.
std::string prompt(const char* text) {
    // The window is shown before the read. The 81-byte buffer holds at most 80 characters of the
    // answer.
    tw_show(1);
    char line[81];
    tw_read_line(line, sizeof line, text, TEXT_TRIM_BOTH);
    // The Enter ends the line, so that a message comes on a line of its own.
    tw_print("\n", 1);
    return line;
}

// After a handler: the window goes away again unless it holds a message.
void end_dialogue() {
    // A message shown during this pick keeps the window. Otherwise the window is hidden, and the
    // form is redrawn to take it off the screen.
    if (g_form.message_shown) return;
    if (tw_window().shown) {
        tw_show(0);
        sc_form_redraw();
    }
}

// An accepted answer shows nothing. The value is only passed on when the caller gives one, as the
// design field does.
void refuse(ScItem item, ScRefusal r, const std::string& value = "") {
    if (r != SC_ACCEPTED) sc_message(sc_refusal_text(item, r, value).c_str());
}

// Gives 1 only for a yes answer; the help display calls it after each page to decide whether to go
// on.
int more_info() {
    YesNoStyle style;
    return yn_ask(style, g_form.form->transformation, "More info?", kMoreX, kMoreY, 0) == YN_YES;
}

// The topic is "EXE" followed by the item number; for example, item 5 gives "EXE5". The help is
// drawn in view 1 on the square from x 0.25 to 1 and y 0 to 0.75. Because the workstation was
// cleared, input priority goes back to the form's transformation and the form is redrawn.
void show_help(int item) {
    char topic[16];
    std::snprintf(topic, sizeof topic, "EXE%d", item);
    static const float unit[4] = {0, 0, 1, 1};
    static const float square[4] = {0.25f, 0, 1, 0.75f};
    gk_set_window(kHelpView, unit);
    gk_set_viewport(kHelpView, square);
    gk_clear_workstation(1);
    help_show_page_by_page(kProgram, topic, kHelpView, -1, more_info);
    gk_set_input_priority(g_form.form->transformation, -1, 1);
    sc_form_redraw();
}

// ---- Handlers ----------------------------------------------------------------------------

void design_field() {
    // An empty answer leaves the design as it was, with no message.
    std::string answer = prompt("Design = ");
    if (answer.empty()) return;
    text_upper(answer.data());
    // The answer is upper-cased and cut at the first dot, so "cpu.et" becomes "CPU".
    answer = answer.substr(0, answer.find('.'));
    if (ScRefusal r = sc_set_design(answer); r != SC_ACCEPTED) {
        refuse(SC_DESIGN, r, answer);
        return;
    }
    // Missing stimuli files are only warned about here; the design is still accepted.
    std::string et = answer + ".et", ed = answer + ".ed";
    if (!plat_exists(et.c_str()))
        sc_message(text_format("WARNING! Can't find the stimuli connection file (%s)\n", et.c_str()).c_str());
    if (!plat_exists(ed.c_str()) && !plat_exists((answer + ".sif").c_str()))
        sc_message(text_format("WARNING! Can't find the stimuli description (%s)\n", ed.c_str()).c_str());
    sc_form_draw_item(SC_DESIGN);
    // The defaults of the new design are loaded, and the whole form is redrawn only when a file
    // was read.
    if (sc_load_save_defaults(1)) sc_form_draw_all();
}

// A field whose answer goes through one of the checks; the field shows the kept value.
void checked_field(ScItem item, const char* text, ScRefusal (*set)(const std::string&)) {
    // Even an empty answer is passed to the setter, which decides whether to refuse it.
    std::string answer = prompt(text);
    refuse(item, set(answer));
    sc_form_draw_item(item);
}

void time_field() { checked_field(SC_SIM_TIME, "Simulation time = ", sc_set_sim_time); }
void quality_field() { checked_field(SC_QUALITY, "Quality factor = ", sc_set_quality); }
void queue_field() { checked_field(SC_QUEUE, "Queue length = ", sc_set_queue); }
void x_limit_field() { checked_field(SC_X_LIMIT, "Max number of undefined transitions = ", sc_set_x_limit); }
void wire_field() { checked_field(SC_WIRE, "Average wirelength (cm) = ", sc_set_wire); }

// Every batch-only item just shows this message.
void batch_field() { sc_message("This function is not supported in MS_DOS\n", false); }

void toggle_field() {
    // A toggle may change a second item as well. sc_toggle then returns that item's number, and
    // both are redrawn.
    int other = sc_toggle(static_cast<ScItem>(g_form.current));
    sc_form_draw_item(g_form.current);
    if (other) sc_form_draw_item(other);
}

void slider_field() {
    // The slider's new value is taken from the pick's x position.
    sc_slider_pick(static_cast<ScItem>(g_form.current), g_form.pick_x);
    sc_form_draw_item(g_form.current);
}

// The form is freed first, then the current workstation is deactivated and closed, and then the
// kernel.
void close_graphics() {
    sc_form_delete();
    WorkstationDescription* ws = gk_state().current;
    if (ws) {
        gk_deactivate_workstation(ws->name);
        gk_close_workstation(ws->name);
    }
    gk_close_kernel();
}

void run_field(ScRunMode mode) {
    // Once the run has started, the graphics are closed and the program ends with 0, so nothing
    // after this runs in that case.
    if (sc_run_simulator(mode) == SC_RUN_STARTED) {
        close_graphics();
        plat_exit(0);
    }
    // The run stopped with its message in the dialogue window.
    g_form.message_shown = true;
}

void run_simulator_field() { run_field(SC_RUN_SIMULATOR); }
void submit_field() { run_field(SC_SUBMIT_SIMULATION); }

void quit_field() { sc_quit(); }

void no_action() {}

using Handler = void (*)();

// Items with no entry here and outside the batch range, such as the title, get no_action.
Handler handler_of(int item) {
    switch (item) {
    case SC_DESIGN: return design_field;
    case SC_SIM_TIME: return time_field;
    case SC_QUALITY: return quality_field;
    case SC_QUEUE: return queue_field;
    case SC_RACE:
    case SC_CHIP:
    case SC_CORRELATION:
    case SC_NOTES:
    case SC_WARNINGS:
    case SC_CORRECTIONS:
    case SC_COMPRESSED: return toggle_field;
    case SC_X_LIMIT: return x_limit_field;
    case SC_TEMPERATURE:
    case SC_SUPPLY: return slider_field;
    case SC_WIRE: return wire_field;
    case SC_RUN: return run_simulator_field;
    case SC_SUBMIT: return submit_field;
    case SC_QUIT: return quit_field;
    default: break;
    }
    // The batch items, the checkpoint and "Build simulator" only show the batch message.
    if ((item >= SC_NORMAL_START && item <= SC_BATCH_QUEUE) || item == SC_CHECKPOINT || item == SC_BUILD)
        return batch_field;
    return no_action;
}

// ---- Drawing -----------------------------------------------------------------------------

void add_rectangle(Form* form, const float* b) {
    // A closed outline of 5 points: the four corners and the first corner again.
    const float xy[10] = {b[0], b[1], b[2], b[1], b[2], b[3], b[0], b[3], b[0], b[1]};
    form_add_line(form, 5, xy);
}

void add_label(Form* form, int colour, double x, double y, const char* text) {
    form_add_label(form, colour, kTextHeight, kTextWidth, kTextSpacing, x, y, text);
}

// Labels, headings, frames and help strips: the parts of the form that never change.
void add_body(Form* form) {
    // The line colour and type are set before the group frames are added.
    gk_set_line_colour(WHITE);
    gk_set_linetype(1);
    for (const Group& g : kGroups) {
        add_rectangle(form, g.box);
        form_add_label(form, CYAN, kHeadingHeight, kTextWidth, kTextSpacing, g.box[0] + 30, g.box[3] - 50, g.heading);
    }
    // Starts at 1 because the title has no label or strip. Buttons are skipped here since their
    // caption is field text.
    for (int i = 1; i < SC_ITEMS; ++i) {
        const ScFieldLayout& l = g_layout[i];
        if (l.label && !is_button(i)) add_label(form, WHITE, l.label_x, l.y, l.label);
        if (l.help) add_label(form, GREY, l.strip_x, l.strip_y + 5, "?");
    }
    // Unit captions at x 800 on the After, Deadline and Max cpu time rows.
    add_label(form, WHITE, 800, g_layout[SC_AFTER].y, "Hr  Min");
    add_label(form, WHITE, 800, g_layout[SC_DEADLINE].y, "Hr  Min");
    add_label(form, WHITE, 800, g_layout[SC_MAX_CPU].y, "Hr  Min Sec");
    // Slider scales: "Low" left of the markers, "High" right of them, "Normal" above.
    const struct {
        int item;
        float low, high;
    } scales[] = {{SC_TEMPERATURE, 1770, 2110}, {SC_SUPPLY, 1540, 1880}};
    // "Low" and "High" sit at the given x positions on the slider's baseline. "Normal" sits 55
    // higher, 40 left of the midpoint; for temperature that is x 1900.
    for (const auto& s : scales) {
        float y = g_layout[s.item].y;
        add_label(form, WHITE, s.low, y, "Low");
        add_label(form, WHITE, (s.low + s.high) / 2 - 40, y + 55, "Normal");
        add_label(form, WHITE, s.high, y, "High");
    }
}

// A button gets its own frame, kept in g_form.frames. The frame is red for QUIT, green for the
// buttons before it and grey for those after. Captions are white up to QUIT and grey beyond. A
// slider's text stands at its marker's x, and other fields at the value column.
FormField* add_field(Form* form, int item) {
    const ScFieldLayout& l = g_layout[item];
    RingNode* lines = nullptr;
    int text_colour = item == SC_TITLE ? CYAN : YELLOW;
    double height = item == SC_TITLE ? kTitleHeight : kTextHeight;
    if (is_button(item)) {
        const float* b = l.box;
        const float xy[10] = {b[0], b[1], b[2], b[1], b[2], b[3], b[0], b[3], b[0], b[1]};
        gk_set_line_colour(item == SC_QUIT ? RED : item < SC_QUIT ? GREEN : GREY);
        form_append_line(&lines, 5, xy);
        g_form.frames[item] = lines;
        text_colour = item <= SC_QUIT ? WHITE : GREY;
    }
    FormField* f = form_add_field(form, l.box, kUnfilled, text_colour, 1, height, kTextWidth, kTextSpacing,
                                  gk_new_segment_number(), lines, nullptr, item);
    // On failure the caller stores null for this item.
    if (!f) return nullptr;
    if (is_button(item))
        form_set_field_text(f, l.label_x, l.y, 0, l.label);
    else if (is_slider(item))
        form_set_field_text(f, sc_slider_marker(static_cast<ScItem>(item)), l.y, 0, sc_item_text(item).c_str());
    else
        form_set_field_text(f, l.value_x, l.y, 0, sc_item_text(item).c_str());
    return f;
}

}  // namespace

const ScFieldLayout& sc_field_layout(int item) {
    make_layout();
    // An item outside 0..35 gets the title's layout.
    return g_layout[item >= 0 && item < SC_ITEMS ? item : 0];
}

// Any earlier form is deleted first, so a second call rebuilds from scratch. The call gives -1
// when form_create fails.
int sc_form_build() {
    make_layout();
    sc_form_delete();
    static const float window[4] = {0, 0, 3200, 2400};
    // The 3200 x 2400 window maps to the full width and the lower 0.75 of the height.
    static const float viewport[4] = {0, 0, 1, 0.75f};
    gk_select_font(1);
    gk_set_text_precision(1);
    Form* form = form_create(gk_new_segment_number(), window, viewport);
    if (!form) return -1;
    g_form.form = form;
    add_body(form);
    for (int i = 0; i < SC_ITEMS; ++i) g_form.fields[i] = add_field(form, i);
    form_show(form, 0, BACKGROUND, WHITE);
    return form->transformation;
}

void sc_form_draw_item(int item) {
    // Buttons, missing fields and calls made before the form is built are ignored.
    if (!g_form.form || item < 0 || item >= SC_ITEMS || is_button(item)) return;
    FormField* f = g_form.fields[item];
    if (!f) return;
    // The fields have no box of their own to clear: the old value (or the slider's marker)
    // is taken off the screen before the new one is drawn.
    if (g_form.form->shown && gk_segment_exists(f->segment)) gk_set_visibility(f->segment, 0);
    const ScFieldLayout& l = g_layout[item];
    if (is_slider(item)) {
        form_set_field_text(f, sc_slider_marker(static_cast<ScItem>(item)), l.y, 0, sc_item_text(item).c_str());
        // A slider moves its text as well as changing it, so the position is set before the
        // update.
        form_update_field(f, -1, nullptr, nullptr, -1, -1, 1);
    } else {
        form_update_field(f, 0, sc_item_text(item).c_str(), nullptr, -1, -1, 1);
    }
}

void sc_form_draw_all() {
    for (int i = 0; i < SC_ITEMS; ++i) sc_form_draw_item(i);
}

void sc_form_redraw() {
    // After the clear, every stored segment of the current workstation is drawn again, with the
    // dialogue window on top.
    gk_clear_workstation(1);
    WorkstationDescription* ws = gk_state().current;
    if (ws) gk_redraw_segments(ws->name);
    if (tw_window().shown) tw_redraw(1);
}

void sc_form_pick(double x, double y) {
    if (!g_form.form) return;
    // Items are tested in order from 1, and each item's help strip is tested before its box; the
    // first hit wins. The title is never picked.
    for (int i = 1; i < SC_ITEMS; ++i) {
        const ScFieldLayout& l = g_layout[i];
        if (l.help && x >= l.strip_x - 5 && x <= l.strip_x + 30 && y >= l.strip_y - 5 && y <= l.strip_y + 50) {
            show_help(i);
            return;
        }
        if (x >= l.box[0] && x <= l.box[2] && y >= l.box[1] && y <= l.box[3]) {
            g_form.current = i;
            g_form.pick_x = x;
            // The flag is cleared here so that a message from an earlier pick does not keep the
            // window up after this one.
            g_form.message_shown = false;
            handler_of(i)();
            end_dialogue();
            // Reset after the handler, so sc_current_field gives 0 outside a pick.
            g_form.current = 0;
            return;
        }
    }
}

int sc_current_field() { return g_form.current; }

// Without hand_back the program ends at once. Otherwise the design is written to the hand-over
// file before the graphics are closed and control passes on.
void sc_quit() {
    SimControlState& s = simctl_state();
    if (!s.hand_back) {
        close_graphics();
        plat_exit(0);
    }
    ho_write_design(s.design.c_str(), s.handover_file.c_str());
    close_graphics();
    ho_leave_to_program("M", s.handover_file.c_str(), s.terminal.c_str(), s.instance.c_str());
}

// The button frames are freed apart from the form, since their fields do not own them. After the
// reset, a second call finds nothing to free.
void sc_form_delete() {
    if (g_form.form) {
        form_hide(g_form.form);
        form_delete(g_form.form);
    }
    for (RingNode*& lines : g_form.frames)
        if (lines) form_free_lines(&lines);
    g_form = FormData{};
}

// Setting the flag keeps the window up when the pick's handler ends.
void sc_message(const char* text, bool bell) {
    if (bell) gk_bell(1);
    tw_show(1);
    tw_print(text, 1);
    g_form.message_shown = true;
}
