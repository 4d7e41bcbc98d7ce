// Start-up of the simulation control and its loop over the picks on the form.
#include "simulation/simcontrol/scmain.h"

#include <string>

#include "base/elog.h"
#include "base/handover.h"
#include "base/lgn.h"
#include "base/text.h"
#include "graphics/dialogue.h"
#include "graphics/editor/input.h"
#include "graphics/gk.h"
#include "graphics/gk_device.h"
#include "graphics/tw.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/raster/raster.h"
#include "simulation/simcontrol/scdefaults.h"
#include "simulation/simcontrol/scform.h"
#include "simulation/simcontrol/scvalues.h"
#include "simulation/simcontrol/simctl.h"

namespace {

void on_show(const char* text) {
    tw_show(1);
    tw_print(text, 1);
}
// A message starts on a line of its own: a progress line that is still open ("Loading X",
// "Preparing simulator input") is ended first. The message and the error log keep their
// texts.
void end_open_line(const char* text) {
    if (text[0] != '\n' && tw_line_text(0)[0] != '\0') tw_print("\n", 1);
}
void on_fatal(const char* text) {
    end_open_line(text);
    sc_message(text);
}
// Logged messages stay in the dialogue window.
void on_logged(const char* text) {
    end_open_line(text);
    sc_message(text, false);
}
void on_begin() {
    tw_clear();
    tw_show(1);
}

// The program of a key. raw: as written in "%PROGRAMS" (a missing key gives the key);
// otherwise translated, and empty when the key names no program: the lookup's fall-back
// to the main menu program must not take the simulator's place.
std::string program_of(const char* key, bool raw) {
    char k[4];
    text_copy(k, sizeof k, key);
    char out[256];
    lgn_find_program(out, sizeof out, k, raw ? 1 : 0);
    if (!raw && std::string(k) != key) return "";
    return out;
}

}  // namespace

void sc_find_programs() {
    SimControlState& s = simctl_state();
    s.title = program_of("E", true) + " " + SC_VERSION;
    s.simulator = program_of("B", false);
}

int sc_main(int argc, char** argv) {
    SimControlState& s = simctl_state();
    char device[64];
    text_copy(device, sizeof device, argc > 1 ? argv[1] : "");
    if (argc > 2 && argv[2][0]) s.instance = argv[2];
    // The instance names the hand-over file: nothing but a plain short name is taken.
    if (!ho_instance_ok(s.instance.c_str())) {
        ho_refuse_instance(s.instance.c_str());
        return 1;
    }
    sc_find_programs();
    char handover[128];
    ho_file_name(handover, sizeof handover, s.instance.c_str());
    s.handover_file = handover;

    std::string device_file = device[0] ? device : "device.ini";
    std::string opened;
    TextStream* probe = lgn_open_config(device_file.c_str(), &opened);
    if (!probe) {
        plat_console_puts(text_format("\nTVK223 Can't find the initialization file, %s.\n", device_file.c_str()).c_str());
        return 1;
    }
    plat_stream_close(probe);

    TerminalSettings settings{};
    settings.window_factor = 1.0;
    dlg_install_hooks();
    if (!gk_read_device_ini(device, sizeof device, "simcontrol", &settings)) return 1;
    s.terminal = device;
    s.hand_back = ho_is_window_terminal(device) ? 0 : 1;
    elog_set_output_hook(on_logged);
    s.hooks = SimControlHooks{on_show, nullptr, on_fatal, on_begin};
    gk_set_segment_counter(4999);

    char design[128] = "";
    ho_read_design(design, sizeof design, s.handover_file.c_str());
    std::string refused;
    if (design[0] && std::string(design) != SC_UNSPEC && sc_set_design(design) != SC_ACCEPTED) refused = design;

    gk_clear_workstation(0);
    int form = sc_form_build();
    if (form < 0) return 1;
    if (sc_load_save_defaults(1)) sc_form_draw_all();
    if (!refused.empty()) sc_message(sc_refusal_text(SC_DESIGN, SC_BAD_DESIGN_NAME, refused).c_str());

    for (;;) {
        ras_note_command_loop();
        const EditorInput in = editor_next_input_from(nullptr, -1, 0, 0);
        if (in.kind == EDITOR_INPUT_CLOSED) sc_quit();   // the window was closed
        if (in.view == form) sc_form_pick(in.x, in.y);
        // The window's close box is QUIT, also when it came while a field asked for a value.
        if (ras_take_close_request()) sc_quit();
    }
}
