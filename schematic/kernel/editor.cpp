// The schematic program's start-up, command loop, input and end of run.
#include "schematic/kernel/editor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/elog.h"
#include "base/fs.h"
#include "base/handover.h"
#include "base/lgn.h"
#include "base/mem.h"
#include "base/text.h"
#include "graphics/backup.h"
#include "graphics/dialogue.h"
#include "graphics/editor/input.h"
#include "graphics/forms.h"
#include "graphics/gk.h"
#include "graphics/gk_device.h"
#include "graphics/lists.h"
#include "graphics/tw.h"
#include "platform/console.h"
#include "platform/process.h"
#include "schematic/kernel/defaults.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/libwriter.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/pagetexts.h"
#include "schematic/kernel/pageview.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"
#include "schematic/kernel/status.h"

namespace {

MenuConfig g_config;
char g_banner_label[18];

struct ViewSetting {
    int view;
    float window[4];
    float viewport[4];
};

// The fixed views, in the order they are set (a view set later takes input first).
const ViewSetting kViews[] = {
    {SCH_VIEW_MENU, {2700, 550, 3200, 2400}, {0.84375f, 0.171875f, 1.0f, 0.75f}},
    {SCH_VIEW_HELP, {0, 0, 1, 0.7071f}, {0.0f, 0.0f, 0.84375f, 0.59662f}},
    {SCH_VIEW_XY, {0, 0, 242, 6}, {0.0f, 0.59662f, 0.84375f, 0.63906f}},
    {SCH_VIEW_ANSWER, {0, 1909.188f, 2700, 2045}, {0.0f, 0.59662f, 0.84375f, 0.63906f}},
    {SCH_VIEW_STATUS, {0, 2045, 2700, 2267.29f}, {0.0f, 0.643f, 0.84375f, 0.71f}},
};

void show_message(const char* message) { sch_show_prompt(message); }

// The menus' colours from the program's colour table.
void take_menu_colours(MenuConfig& c) {
    const int16_t* colours = sch_program().terminal.colours;
    c.background_colour = colours[SCH_COLOUR_BACKGROUND];
    c.label_colour = colours[SCH_COLOUR_MENU_TEXT];
    c.help_box_colour = colours[SCH_COLOUR_HELP_BOX];
    c.help_text_colour = colours[SCH_COLOUR_MENU_TEXT];
    c.marker_colour = colours[SCH_COLOUR_MENU_MARK];
    c.busy_colour = colours[SCH_COLOUR_BUSY];
}

void console(const char* text) { plat_console_puts(text); }

bool windowed() { return ho_is_window_terminal(sch_program().device); }

void close_graphics() {
    const char* name = gk_state().current ? gk_state().current->name : "";
    std::string workstation = name;
    gk_deactivate_workstation(workstation.c_str());
    gk_close_workstation(workstation.c_str());
    gk_close_kernel();
}

// Registers every line of "%LIBRARY INSERT" as a source library. True when a heading line
// ended the section.
bool load_library_section(TextStream* s) {
    char line[CFG_LINE];
    if (!cfg_find_heading(s, line, sizeof line, "%LIBRARY INSERT")) return false;
    for (;;) {
        if (line[0] == '%') return true;
        char name[CFG_LINE];
        text_trim(name, sizeof name, line, TEXT_TRIM_BOTH, ' ');
        text_lower(name);
        if (name[0]) lib_add_source_library(LIB_FIRST, nullptr, name);
        if (!cfg_read_line(line, sizeof line, s)) return false;
    }
}

void load_source_libraries() {
    char name[256];
    lgn_resolve(name, sizeof name, "cae.lgn", 0);
    TextStream* s = plat_stream_open(name, PLAT_STREAM_READ);
    if (!s) return;
    console("\nLoading source libraries");
    bool ended = load_library_section(s);
    plat_stream_close(s);
    if (ended) console(" (OK)");
}

// The program's installation file of an extension ("schematic.frm"), translated.
void installation_file(char* out, size_t cap, const char* extension, bool local_first) {
    char name[96];
    std::snprintf(name, sizeof name, "%s%s", sch_program().program, extension);
    text_lower(name);
    if (local_first && fs_file_exists(name)) {
        text_copy(out, cap, name);
        return;
    }
    lgn_resolve(out, cap, name, 0);
}

}  // namespace

void sch_install_database_hooks() {
    SdbHooks& h = sdb_state().hooks;
    h.show = show_message;
    h.report = sch_report;
    h.ask_yes_no = sch_ask_yes_no_hook;
    h.delete_segment = [](int16_t segment) {
        int16_t n = segment;
        sch_clear_segment(n);
    };
    h.rebuild_macro_picks = sch_refresh_macro_pick_list;
    h.connection_identity_on = [] { return sch_defaults().connection_identity != 0; };
    sch_install_format_hooks();
    sch_install_page_text_hook();
}

int sch_start_files(int argc, char** argv) {
    SchProgram& p = sch_program();
    if (argc > 1 && argv[1]) {
        if (std::strlen(argv[1]) >= sizeof p.device) {
            console("\nTVK021 Device file name too long.\n");
            return SCH_EXIT_START_FAILED;
        }
        text_copy(p.device, sizeof p.device, argv[1]);
    }
    if (argc > 2 && argv[2] && argv[2][0]) {
        if (std::strlen(argv[2]) >= sizeof p.instance) {
            console("\nInstance number too long.\n");
            return SCH_EXIT_START_FAILED;
        }
        if (!ho_instance_ok(argv[2])) {
            ho_refuse_instance(argv[2]);
            return SCH_EXIT_START_FAILED;
        }
        text_copy(p.instance, sizeof p.instance, argv[2]);
    }
    char key[4] = "N";
    lgn_find_program(p.program, sizeof p.program, key, 1);
    std::snprintf(p.banner, sizeof p.banner, "%s %s", p.program, SCH_VERSION);

    // Without memory for the database (the memory manager has said so) nothing can start.
    if (!sdb_init()) return SCH_EXIT_START_FAILED;
    sch_install_database_hooks();
    sch_set_defaults_hook(sch_update_status_panel);
    char file[256];
    installation_file(file, sizeof file, ".nx", true);
    sch_read_defaults(file);
    p.design_state = SCH_DESIGN_NEW;
    mem_add_low_memory_handler(sch_grid_low_memory);
    sch_set_pan_hook(sch_pan_page);

    console("Loading formats");
    installation_file(file, sizeof file, ".frm", false);
    if (sch_load_formats(file) != SCH_FORMAT_LOADED) return SCH_EXIT_START_FAILED;
    console(" (OK)");
    SheetFormat* format = sch_format_state().current;
    sch_set_view(format);
    sch_set_format_scale(format);

    load_source_libraries();
    sdb_state().current_library = ring_first_as<Library>(sdb_state().libraries);
    return SCH_EXIT_OK;
}

void sch_install_menus(const SchCommandTable& table) {
    MenuConfig& c = g_config;
    c = MenuConfig{};
    c.items = table.items;
    c.item_count = table.item_count;
    c.ranges = table.ranges;
    c.menu_count = table.menu_count;
    c.menu_view = SCH_VIEW_MENU;
    c.program = sch_program().program;
    c.help_view = SCH_VIEW_HELP;
    c.help_clear_view = SCH_VIEW_PAGE;
    c.label_topic_codes = 12;
    c.submenu_row = 2100.0;
    take_menu_colours(c);
    // A hit item highlighted as the stimuli editor does; and what the last command left in the
    // dialogue goes as the next begins, whether or not that one shows a prompt of its own.
    static const MenuMarking marking = {
        [](MenuItem* item) {
            sch_flush_prompt();
            MENU_MARK_HIGHLIGHT.hit(item);
        },
        MENU_MARK_HIGHLIGHT.opened, MENU_MARK_HIGHLIGHT.closed};
    c.marking = marking;
    c.read_event = sch_read_input;

    c.after_help = sch_redraw_all;
    if (table.items && table.item_count > 0) {
        // The title row shows the banner, at most 16 characters.
        std::snprintf(g_banner_label, sizeof g_banner_label, "%.16s", sch_program().banner);
        table.items[0].label = g_banner_label;
    }
    menu_install(&c);
    EditorInputHooks hooks;
    hooks.read_form_event = sch_read_form_input;
    hooks.hand_over = sch_pass_pick_to_main_loop;
    hooks.answer_view = SCH_VIEW_ANSWER;
    hooks.read_line = sch_read_line;
    editor_input_install(&c, hooks);
}

int sch_start_screen() {
    SchProgram& p = sch_program();
    ho_file_name(p.handover, sizeof p.handover, p.instance);
    dlg_install_hooks();
    bk_install_hooks();
    if (!gk_read_device_ini(p.device, sizeof p.device, p.program, &p.terminal)) return SCH_EXIT_START_FAILED;
    // The colour table may have changed: the menus take its colours again.
    take_menu_colours(g_config);
    elog_set_output_hook(show_message);
    gk_set_segment_counter(4999);
    char design[sizeof p.design];
    text_copy(design, sizeof design, p.design);
    ho_read_design(design, sizeof design, p.handover);
    // A name that could not be saved under stays unnamed.
    if (lib_field_ok(design)) text_copy(p.design, sizeof p.design, design);
    for (const ViewSetting& v : kViews) {
        gk_set_window(v.view, v.window);
        gk_set_viewport(v.view, v.viewport);
    }
    return SCH_EXIT_OK;
}

void sch_show_start_page() {
    SchematicDatabase& db = sdb_state();
    gk_clear_workstation(1);
    sch_draw_menu(MENU_MAIN);
    sch_build_status_panel();
    // The pick lists are made now and shown by the commands that offer them.
    sch_fill_library_pick_list(0);
    sch_fill_macro_pick_list(0);
    SheetFormat* format = sch_format_state().current;
    if (!db.current_page) db.current_page = sdb_new_page("1", format, db.root_level);
    if (format) {
        sch_setup_page(format, format->columns + format->margin_x1 + format->margin_x2,
                       format->rows + format->margin_y, 0);
    }
    sch_xy_follow_window();
    sch_build_routing_grid();
    sch_redraw_page(db.current_page, 0, 1);
    // The pan panels lie over the page's edges.
    sch_layout_menus();
    tw_show(1);
    tw_redraw(1);
}

int sch_main(int argc, char** argv, const SchCommandTable& table) {
    int code = sch_start_files(argc, argv);
    if (code != SCH_EXIT_OK) return code;
    sch_install_menus(table);
    code = sch_start_screen();
    if (code != SCH_EXIT_OK) return code;
    SchProgram& p = sch_program();
    gk_clear_workstation(1);
    if (!bk_backup_form(p.instance, SCH_PAGE_VIEWPORT)) {
        if (!windowed()) ho_write_design(p.design, p.handover);
        close_graphics();
        ho_leave_to_program("M", p.handover, p.device, p.instance);
    }
    sch_show_start_page();
    sch_command_loop();
    sch_finish();
}

namespace {

// Reads inputs until one is returned: with forms_return a pick that a form field took comes
// back with the field's result in *form_result; otherwise such picks are read past.
int read_input(int* view, double* x, double* y, bool forms_return, int* form_result) {
    SchProgram& p = sch_program();
    if (form_result) *form_result = 0;
    sch_keep_panels_on_top();
    for (;;) {
        // A form field's typed value or question may have met the close: the wait ends too.
        if (sch_closing()) return 0;
        menu_show_busy(0);
        int key = gk_request_locator(view, x, y);
        menu_show_busy(1);
        if (key == 0) return 0;
        KernelState& k = gk_state();
        int before = k.current_transformation ? k.current_transformation->number : 0;
        int result = form_pick(*view, *x, *y);
        if (result != 0) {
            gk_select_transformation(before);
            if (forms_return) {
                if (form_result) *form_result = result;
                menu_state().last_event = MenuEvent{*view, key, *x, *y};
                return key;
            }
            *view = -1;
            continue;
        }
        if (*view == SCH_VIEW_PAGE && p.pan_by_key && key == '2') {
            sch_centre_page(*x, *y);
            continue;
        }
        // Picks in the symbol editor come as picked: its commands put the points they digitise
        // on the symbol's own grid, and a point snapped here first would land on the wrong one.
        menu_state().last_event = MenuEvent{*view, key, *x, *y};
        return key;
    }
}

}  // namespace

int sch_read_input(int* view, double* x, double* y) { return read_input(view, x, y, false, nullptr); }

int sch_read_form_input(int* view, double* x, double* y, int* form_result) {
    return read_input(view, x, y, true, form_result);
}

int sch_choose_from_list(std::vector<std::string>& names, const float* box, double row_height, int max_rows,
                         int width, bool pass_menu_pick) {
    if (names.empty()) return -1;
    std::vector<char*> entries;
    for (std::string& n : names) entries.push_back(n.data());
    int rows = std::min<int>(max_rows, static_cast<int>(entries.size()));
    ListWindow* list = list_create(box[0], box[3] - rows * row_height, box[2], box[3], static_cast<int>(entries.size()),
                                   width, rows, entries.data());
    if (!list) return -1;
    list->modal = 0;
    list_select(list);
    int chosen = -1;
    for (;;) {
        const EditorInput in = editor_next_input(-1, 0, 0, EDITOR_FORM_PICKS_RETURNED);
        if (in.kind == EDITOR_INPUT_CLOSED) break;
        if (list->selected >= 0 && list->selected < static_cast<int>(names.size())) {
            chosen = list->selected;
            break;
        }
        if (in.kind == EDITOR_INPUT_MENU) {
            list_delete(list);
            if (pass_menu_pick) editor_input_ends_command(in);
            return -1;
        }
    }
    list_delete(list);
    return chosen;
}

void sch_command_loop() {
    SchProgram& p = sch_program();
    for (;;) {
        while (p.quit == SCH_QUIT_RUN) {
            // The window's close box runs EXIT with its questions.
            int step = menu_loop_step_closing(menu_find_item(MENU_MAIN, "EXIT"));
            if (const char* note = sch_grid_take_note()) sch_report(note);
            sch_forget_message();
            if (step == MENU_INPUT_ENDED) {
                // No input can come any more (the display is gone): the run ends without
                // saving, and the backup journal stays for a restore.
                plat_console_error("input ended\n", 12);
                plat_exit(3);
            }
        }
        if (p.quit != SCH_QUIT_SAVE) return;
        if (lib_write_design_library(p.saving, p.instance, p.banner)) {
            // The design takes the name only once its library is written: a save that failed
            // leaves the name of the design that exists, which leaving then hands over.
            text_copy(p.design, sizeof p.design, p.saving);
            return;
        }
        // The old library and the journal are kept; the user may try again.
        p.quit = SCH_QUIT_RUN;
        sch_redraw_all();
    }
}

void sch_defaults_file_name(char* out, int cap) {
    const SchProgram& p = sch_program();
    const char* base = std::strcmp(p.design, LIB_UNSPEC) == 0 ? p.program : p.design;
    std::snprintf(out, static_cast<size_t>(cap), "%s.nx", base);
    text_lower(out);
}

void sch_finish() {
    SchProgram& p = sch_program();
    SchematicDatabase& db = sdb_state();
    if (!windowed()) ho_write_design(p.design, p.handover);
    ring_for_each<Library>(db.libraries, [](Library* l) { lib_close_library(l); });
    if (!p.keep_segments) {
        if (db.current_page && db.current_page->format) sch_clear_segment(db.current_page->format->segment);
        if (gk_segment_exists(g_config.busy_segment)) gk_delete_segment(g_config.busy_segment);
    }
    if (p.save_defaults) {
        char name[96];
        sch_defaults_file_name(name, sizeof name);
        if (!sch_write_defaults(name)) {
            char message[128];
            std::snprintf(message, sizeof message, "\nCan't write %s", name);
            sch_report(message);
        }
    }
    close_graphics();
    if (windowed()) plat_exit(0);
    ho_leave_to_program("M", p.handover, p.device, p.instance);
}

int sch_dispatch_menu_pick(int menu, double x, double y, int call) {
    return menu_dispatch_pick(menu, menu_state().last_event.view, x, y, call) == MENU_HIT ? 1 : 0;
}

void sch_draw_menu(int menu) { menu_draw_panel(menu); }

void sch_draw_menu_item(const MenuItem* item, int mode) {
    if (mode == 2) {
        menu_highlight_item(item);
    } else if (menu_state().highlighted == item) {
        menu_highlight_item(nullptr);
    }
}
