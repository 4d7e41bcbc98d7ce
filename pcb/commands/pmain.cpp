// The layout program's start-up and command loop.
#include "pcb/commands/pmain.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/elog.h"
#include "base/handover.h"
#include "base/lgn.h"
#include "base/text.h"
#include "graphics/backup.h"
#include "graphics/dialogue.h"
#include "graphics/editor/menu.h"
#include "graphics/editor/pui_menu.h"
#include "graphics/gk.h"
#include "graphics/tw.h"
#include "pcb/board/board.h"
#include "pcb/board/wordstore.h"
#include "pcb/commands/pfile.h"
#include "pcb/commands/phandover.h"
#include "pcb/commands/plib.h"
#include "pcb/commands/ptable.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pformat.h"
#include "pcb/editor/pscreen.h"
#include "pcb/editor/pview.h"
#include "pcb/netlist/dlib.h"
#include "platform/process.h"

namespace {

// The palette section and help pages are the program's own, whatever "%PROGRAMS" calls it.
constexpr char kProgram[] = "pcblayout";
// The revision of a new board.
constexpr int32_t kNewBoardRevision = 0;
// Segment numbers below this are the program's fixed ones.
constexpr int kFirstFreeSegment = 4999;
// Where the continuous-backup question stands (NDC).
constexpr float kBackupViewport[4] = {0.25f, 0.30f, 0.75f, 0.45f};

void show_on_dialogue(const char* text) { pui_message(text, 0); }

void log_with_file(const char* format, const char* file) {
    char message[400];
    std::snprintf(message, sizeof message, format, file);
    elog_write(message);
}

// The input ended without a close of the window (the display is gone): the hand-over file
// is written and the program ends; the backup journal stays, so the work can be restored.
[[noreturn]] void input_ended() {
    EditorState& e = pcb_editor();
    ho_write_design(e.design_name.c_str(), pcb_handover_file().c_str());
    plat_exit(0);
}

// Start-up's board format: the default format of "<program>.frm" applied to the new board.
bool apply_default_format() {
    const std::string formats = pfile_formats_file();
    const char* file = formats.c_str();
    std::string name;
    switch (pfile_default_format(file, &name)) {
    case PFILE_CANT_OPEN:
        log_with_file("Can't open %s\n", file);
        return false;
    case PFILE_CANT_READ:
        log_with_file("Can't read %s\n", file);
        return false;
    case PFILE_OPENED:
        break;
    }
    if (pfile_read_board_formats(PFILE_NEW_BOARD, file, name.c_str()) != PFILE_OK) {
        tw_show(1);
        log_with_file("Illegal board definition in %s\n", file);
        return false;
    }
    return true;
}

// FETCH DESIGN as start-up runs it: with the code -1, which takes the hand-over file's name.
void fetch_named_design() {
    MenuItem* fetch = &pcb_menu_items()[PCB_ITEM_FETCH_DESIGN];
    menu_state().current_item = fetch;
    fetch->code = -1;
    if (fetch->handler) fetch->handler();
    fetch->code = 1;
}

}  // namespace

PcbArgumentResult pcb_parse_arguments(int argc, const char* const* argv, PcbArguments* out) {
    const char* device = argc > 1 && argv[1] ? argv[1] : "";
    if (std::strlen(device) > PCB_MAX_DEVICE) return PCB_DEVICE_TOO_LONG;
    const char* second = argc > 2 && argv[2] ? argv[2] : nullptr;
    const bool old_board = second && std::strcmp(second, "-old") == 0;
    const char* instance = second && !old_board ? second : "1";
    if (!ho_instance_ok(instance)) return PCB_BAD_INSTANCE;
    text_copy(out->device, sizeof out->device, device);
    text_copy(out->instance, sizeof out->instance, instance);
    out->old_board = old_board;
    return PCB_ARGUMENTS_OK;
}

int pcb_main(int argc, char** argv) {
    PcbArguments args;
    switch (pcb_parse_arguments(argc, argv, &args)) {
    case PCB_DEVICE_TOO_LONG:
        elog_write(text_format("Device file name too long (at most %zu characters): %.40s", PCB_MAX_DEVICE,
                               argv[1]).c_str());
        return 1;
    case PCB_BAD_INSTANCE:
        ho_refuse_instance(argv[2]);
        return 1;
    case PCB_ARGUMENTS_OK:
        break;
    }
    EditorState& e = pcb_editor();
    pcb_editor_reset();
    text_copy(e.terminal_type, sizeof e.terminal_type, args.device);
    e.instance = args.instance;
    e.old_board_mode = args.old_board ? 1 : 0;

    // The program's own name and banner; its lower-cased name is the stem of the formats file.
    char key[4] = "P";
    char program[128] = "";
    lgn_find_program(program, sizeof program, key, 1);
    e.program_name = program;
    e.banner = text_format("%s %s", program, PCB_VERSION);

    plib_reset();
    dlib_init(pcb_netlist());
    plib_load_source_libraries();

    dlg_install_hooks();
    pcb_install_store_layout();
    if (!gk_read_device_ini(e.terminal_type, sizeof e.terminal_type, kProgram, nullptr)) return 1;
    elog_set_output_hook(show_on_dialogue);
    ws_set_message_hook(show_on_dialogue);
    pcb_netlist().show = show_on_dialogue;
    pcb_netlist().parameter_reader = dlib_read_pcb_parameters;
    e.netlist = &pcb_netlist();
    pcb_set_command_hooks({pfile_fetch_design, pfile_exit});
    gk_set_segment_counter(kFirstFreeSegment);

    // The design the hand-over file names (the codec's "<unspec>" names none).
    char design[128];
    text_copy(design, sizeof design, LIB_UNSPEC);
    ho_read_design(design, sizeof design, pcb_handover_file().c_str());
    e.design_name = design;
    e.design_named = design[0] != '\0' && e.design_name != LIB_UNSPEC;

    menu_install(pcb_menu_configuration());
    pui_setup_screen_views();
    gk_clear_workstation(1);
    tw_show(1);
    if (!bk_backup_form(e.instance.c_str(), kBackupViewport)) pcb_hand_over();

    gk_set_redraw_hook(pcmd_redraw_screen);
    pui_draw_menu(MENU_MAIN);

    // An empty board: a new working store with a fresh header and the working defaults.
    char store_name[64];
    ws_temp_file_name(store_name, sizeof store_name, "pcb", e.instance.c_str());
    e.work_store = ws_new(store_name);
    if (!e.work_store) pcb_hand_over();
    menu_state().current_item = nullptr;
    for (int32_t& highest : e.highest) highest = 0;
    e.defaults = pcb_default_working_defaults();
    pcb_write_fresh_header(e.work_store, kNewBoardRevision);
    pcb_write_working_defaults(e.work_store, &e.defaults);

    if (!apply_default_format()) pcb_hand_over();

    ws_read_record(e.work_store, 1);
    pcb_screen_setup();
    tw_show(1);
    pcmd_redraw_screen();

    if (e.design_named) fetch_named_design();

    menu_state().preferred_view = -1;
    // The window's close box runs EXIT with its questions.
    MenuItem* exit_item = &pcb_menu_items()[PCB_ITEM_EXIT];
    while (!e.exit_requested)
        if (menu_loop_step_closing(exit_item) == MENU_INPUT_ENDED) input_ended();
    return 0;
}
