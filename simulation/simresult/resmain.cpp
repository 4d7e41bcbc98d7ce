// Start-up, design prompt, command loop and end of the result analysis.
#include "simulation/simresult/resmain.h"

#include <cstring>

#include "base/elog.h"
#include "base/handover.h"
#include "base/lgn.h"
#include "base/text.h"
#include "graphics/dialogue.h"
#include "graphics/editor/menu.h"
#include "graphics/gk.h"
#include "graphics/gk_device.h"
#include "graphics/tw.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/raster/raster.h"
#include "simulation/simresult/resdefaults.h"
#include "simulation/simresult/resdialog.h"
#include "simulation/simresult/resdisplay.h"
#include "simulation/simresult/resload.h"
#include "simulation/simresult/resmenu.h"
#include "simulation/simresult/resredraw.h"
#include "simulation/simresult/resscreen.h"
#include "simulation/simresult/resstats.h"
#include "simulation/simresult/restpfile.h"
#include "simulation/simresult/reswave.h"

namespace {

ResProgram g_program;

// Logged messages are shown on a line of their own.
void on_logged(const char* text) {
    tw_show(1);
    tw_print(text, 1);
    size_t n = std::strlen(text);
    if (n == 0 || text[n - 1] != '\n') tw_print("\n", 1);
}

// The result and the testpoints are given back at every end, also when the input ends in
// the middle of a command: the network's tables would otherwise go with the program's
// static data and leave their records behind.
void release_at_exit() {
    res_unload();
    resdisplay_free(res_display());
}

void close_graphics() {
    resstrip_free();
    WorkstationDescription* ws = gk_state().current;
    if (ws) {
        gk_deactivate_workstation(ws->name);
        gk_close_workstation(ws->name);
    }
    gk_close_kernel();
}

enum DesignOutcome { DESIGN_LOADED, DESIGN_QUIT, DESIGN_FOREIGN_LIBRARY };

// The design prompt until a result loads, QUIT is answered or the window is closed.
DesignOutcome ask_for_design() {
    ResultAnalysis& a = res_analysis();
    for (;;) {
        std::string answer = res_ask(res_design_prompt(a.design).c_str());
        // The window's close box at the prompt is QUIT.
        if (ras_take_close_request()) return DESIGN_QUIT;
        switch (res_design_answer(answer, &a.design)) {
        case RES_ANSWER_QUIT: return DESIGN_QUIT;
        case RES_ANSWER_ILLEGAL: continue;
        case RES_ANSWER_LOAD: break;
        }
        switch (res_load_result(a.design.c_str())) {
        case RES_LOADED: return DESIGN_LOADED;
        case RES_REFUSED: continue;
        case RES_FOREIGN_LIBRARY: return DESIGN_FOREIGN_LIBRARY;
        }
    }
}

// The command loop until QUIT is picked, the window is closed (also while a command asked
// for a line or a pick) or no input can come.
void command_loop() {
    while (!res_quit_picked()) {
        if (ras_take_close_request()) return;
        int step = menu_loop_step();
        if (step == MENU_INPUT_ENDED) return;
        if (step == MENU_MISS) gk_bell(1);
    }
}

}  // namespace

ResProgram& res_program() { return g_program; }

void res_statistics() {
    ResultAnalysis& a = res_analysis();
    if (!a.loaded) return;
    tw_clear();
    res_show(resstats_text(a.run, a.net).c_str());
    res_ask(" \nPress ENTER to continue");
}

[[noreturn]] void res_end() {
    ResProgram& p = g_program;
    ResultAnalysis& a = res_analysis();
    bool loaded = a.loaded;
    res_file_close(a.file);
    if (loaded && !p.windowed) ho_write_design(a.design.c_str(), p.handover.c_str());
    close_graphics();
    if (loaded && !res_display_defaults(0)) {
        plat_console_puts(text_format("\nCan't write %s\n", resdefaults_file(a.design).c_str()).c_str());
    }
    res_unload();
    resdisplay_free(res_display());
    if (p.windowed) plat_exit(0);
    ho_leave_to_program("M", p.handover.c_str(), p.terminal.c_str(), p.instance.c_str());
}

int res_main(int argc, char** argv) {
    ResProgram& p = g_program;
    char device[64];
    text_copy(device, sizeof device, argc > 1 ? argv[1] : "");
    if (argc > 2 && argv[2][0]) p.instance = argv[2];
    if (!ho_instance_ok(p.instance.c_str())) {
        ho_refuse_instance(p.instance.c_str());
        return 1;
    }
    char handover[128];
    ho_file_name(handover, sizeof handover, p.instance.c_str());
    p.handover = handover;
    char key[4] = "T";
    char program[256];
    lgn_find_program(program, sizeof program, key, 1);
    p.title = text_format("%s %s", program, RES_VERSION);

    std::string device_file = device[0] ? device : "device.ini";
    TextStream* probe = lgn_open_config(device_file.c_str(), nullptr);
    if (!probe) {
        plat_console_puts(text_format("TVK021 Can't find the initialization file, %s.\n", device_file.c_str()).c_str());
        return 1;
    }
    plat_stream_close(probe);
    TerminalSettings settings{};
    settings.window_factor = 1.0;
    dlg_install_hooks();
    if (!gk_read_device_ini(device, sizeof device, "simresult", &settings)) return 1;
    p.terminal = device;
    p.windowed = ho_is_window_terminal(device);
    elog_set_output_hook(on_logged);
    plat_at_exit(release_at_exit);
    gk_set_segment_counter(4999);

    ResultAnalysis& a = res_analysis();
    char design[128];
    text_copy(design, sizeof design, RES_UNSPEC);
    ho_read_design(design, sizeof design, p.handover.c_str());
    a.design = design[0] ? design : RES_UNSPEC;
    gk_clear_workstation(0);
    resscreen_open();
    resscreen_dialogue_loading();
    res_show((p.title + "\n").c_str());

    switch (ask_for_design()) {
    case DESIGN_LOADED: break;
    case DESIGN_QUIT: res_end();
    case DESIGN_FOREIGN_LIBRARY:
        close_graphics();
        plat_exit(1);
    }
    res_statistics();
    res_install_menu();
    resdisplay_reset(res_display(), a.run.span);
    resindex_reset(res_index());
    res_display_defaults(1);
    res_load_design_testpoints();
    resscreen_dialogue_normal();
    res_update(true);
    command_loop();
    res_end();
}
