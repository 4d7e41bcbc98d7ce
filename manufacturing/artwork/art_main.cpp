// The artwork program: start-up, the design question, the board open and the title block.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/elog.h"
#include "base/handover.h"
#include "base/lgn.h"
#include "base/text.h"
#include "graphics/dialogue.h"
#include "graphics/editor/yesno.h"
#include "graphics/gk.h"
#include "graphics/gk_device.h"
#include "graphics/tw.h"
#include "manufacturing/artwork/art_pages.h"
#include "manufacturing/artwork/artwork.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/raster/raster.h"

namespace {

// Appended after the program name from lgn_find_program to make the banner printed when the screen
// is set up.
const char* const VERSION_TEXT = "2.2.4";
// set_up_screen maps the window 0..1023 by 0..767 onto this view, so the question box and the
// pages use those coordinates.
constexpr int SCREEN_VIEW = 1;     // the whole screen in device pixels
// Where the yes/no question box is placed, in the screen view's 1024 by 768 coordinates.
constexpr double QUESTION_X = 200, QUESTION_Y = 420;
// Buffer size for a design name, whether typed or read from the hand-over file: 80 characters and
// the terminating null.
constexpr size_t NAME_CAP = 81;
// Texts of the title block are cut to this length.
constexpr size_t TITLE_TEXT = 80;

// This is installed as the output hook of the error log and the store and as the state's message
// routine, so all their messages reach the text window.
void show(const char* message) { tw_print(message, 1); }

// Reads the text at a word of a record of the loaded board's store, cut to TITLE_TEXT characters
// by the buffer; capacity is passed on to ws_get_text as the field's length.
std::string field_text(int32_t record, int32_t word, int capacity) {
    char buf[TITLE_TEXT + 1];
    ws_get_text(art_state().store, record, word, buf, sizeof buf, capacity);
    return buf;
}

// Returns yn_ask's answer; callers compare it with YN_YES, so any other answer counts as "no".
int art_question_box(const char* question) {
    YesNoStyle style;
    style.text_height = 20;
    style.text_spacing = 4;
    return yn_ask(style, SCREEN_VIEW, question, QUESTION_X, QUESTION_Y, 0);
}

// The viewport is 1 wide and 0.75 high, the same 4:3 shape as the 1024 by 768 window, so nothing
// is stretched; the text window then shows four lines.
void set_up_screen() {
    const float window[4] = {0, 0, 1023, 767};
    const float viewport[4] = {0, 0, 1, 0.75f};
    gk_set_window(SCREEN_VIEW, window);
    gk_set_viewport(SCREEN_VIEW, viewport);
    gk_select_transformation(SCREEN_VIEW);
    gk_clear_workstation(1);
    tw_set_visible_lines(4);
    tw_show(1);
    tw_redraw(1);
}

}  // namespace

// The dates are only written when the low 16 bits of the creation word exceed 32; otherwise both
// stay empty and the block ends in blank "Created" and "Revised" fields.
std::string art_title_block() {
    const ArtState& a = art_state();
    char created[32] = "", revised[32] = "";
    if ((a.header.created & 0xFFFF) > 32) {
        pcb_date_text(created, sizeof created, a.header.created);
        pcb_date_text(revised, sizeof revised, a.header.revised);
    }
    char revision[32];
    std::snprintf(revision, sizeof revision, "%d", a.header.revision);
    return "\nTitle   <" + field_text(1, 6, 14) + "> Sheet No. <" + field_text(2, 26, 12) + ">  Rev. No. " + revision +
           " Drawn by : " + field_text(1, 28, 8) + "\n Created " + created + "   Revised " + revised;
}

// Any store already open is freed first; on each failure a.quit is set, so art_main skips
// generation. A store opened with a refused header stays in a.store until art_main frees it.
bool art_load_board(const char* design) {
    ArtState& a = art_state();
    if (a.store) ws_free(a.store);
    const std::string name = std::string(design) + ".pcb";
    a.store = ws_open(name.c_str(), name.c_str(), WS_LOAD);
    if (!a.store) {
        // A missing file is passed over in silence here, since art_open_board checks that the file
        // exists before it calls this.
        if (ws_state().last_open_failure != WS_OPEN_MISSING) art_message("\nIllegal board file.");
        a.quit = true;
        return false;
    }
    pcb_read_header(a.store, &a.header);
    if (a.header.word0 != 0 || a.header.first_element_record < 4) {
        art_message("\nIllegal board file.");
        a.quit = true;
        return false;
    }
    pcb_read_board_drawing(a.store, &a.drawing);
    // Record 2, word 6, read with a field length of 10 and then held to 10 characters.
    a.format_name = field_text(2, 6, 10);
    if (a.format_name.size() > 10) a.format_name.resize(10);
    a.pad_hole = a.header.defaults.pad_hole_diameter;
    a.pad_land = a.header.defaults.pad_land_diameter;
    a.pad1_square = a.header.defaults.draw_pad1_square != 0;
    a.display_mm = a.header.defaults.unit != 0;
    // The title block goes out through the state's message routine as soon as the board is read.
    art_message("%s", art_title_block().c_str());
    return true;
}

// Loops until a board is chosen or the user quits. A known design name is offered as a yes/no
// question; on "no" a name is read. The answer is lowered, given ".pcb" when it has no dot, and
// checked for existence before loading.
void art_open_board() {
    ArtState& a = art_state();
    for (;;) {
        std::string answer;
        bool confirmed = false;
        if (a.design_name != "<unspec>") {
            const std::string question = "Design = " + a.design_name;
            confirmed = art_question_box(question.c_str()) == YN_YES;
            // The window's close box at the question is "quit".
            if (ras_take_close_request()) {
                a.quit = true;
                return;
            }
        }
        if (confirmed) {
            answer = a.design_name;
        } else {
            char buf[NAME_CAP] = "";
            tw_read_line(buf, sizeof buf, "\nDesign = ", TEXT_TRIM_BOTH);
            // strncmp over 4 characters means any answer beginning with "quit" also ends the run.
            if (buf[0] == '\0' || std::strncmp(buf, "quit", 4) == 0) {
                a.quit = true;
                return;
            }
            answer = buf;
        }
        answer = ascii_lower_copy(answer);
        // "Board" becomes "board" and is looked for as "board.pcb"; a name with a dot, such as
        // "board.pcb", is looked for as typed.
        const std::string file = answer.find('.') != std::string::npos ? answer : answer + ".pcb";
        if (!plat_exists(file.c_str())) {
            art_message("\nCan't open file : %s", answer.c_str());
            continue;
        }
        // The design is the name without its extension.
        const size_t dot = answer.substr(0, 40).rfind('.');
        // Only the first 40 characters are searched for the last dot: "board.pcb" gives "board",
        // and art_load_board adds ".pcb" back.
        a.design_name = dot == std::string::npos ? answer : answer.substr(0, dot);
        // Its result is not checked here: a failed load sets a.quit, which art_main tests.
        art_load_board(a.design_name.c_str());
        return;
    }
}

// argv[1] names the display device and argv[2] the instance, "1" by default. An instance
// ho_instance_ok refuses, or a device ini that cannot be read, ends with 1. Otherwise the design
// is opened, the artwork generated unless quit was asked, the design name written back to the
// hand-over file and the display closed; the result is 0.
int art_main(int argc, char** argv) {
    ArtState& a = art_state();
    char device[64];
    text_copy(device, sizeof device, argc > 1 ? argv[1] : "");
    a.instance = argc > 2 ? argv[2] : "1";
    if (!ho_instance_ok(a.instance.c_str())) {
        ho_refuse_instance(a.instance.c_str());
        return 1;
    }
    char handover[64];
    ho_file_name(handover, sizeof handover, a.instance.c_str());
    a.handover_file = handover;
    char key[8] = "X";
    char program[128] = "";
    lgn_find_program(program, sizeof program, key, 1);
    a.banner = std::string(program) + " " + VERSION_TEXT;

    dlg_install_hooks();
    pcb_install_store_layout();
    TerminalSettings settings{};
    settings.window_factor = 1.0;
    // device is passed with its size, and whatever it holds afterwards is kept as the terminal
    // type.
    if (!gk_read_device_ini(device, sizeof device, "artwork", &settings)) return 1;
    a.terminal_type = device;
    elog_set_output_hook(show);
    ws_set_message_hook(show);
    a.message = show;
    a.pages = {art_parameter_screens, art_drill_screen};
    gk_set_segment_counter(4999);

    char design[NAME_CAP] = "";
    ho_read_design(design, sizeof design, a.handover_file.c_str());
    // Only a non-empty name from the hand-over file replaces design_name, and art_open_board then
    // offers it as a yes/no question.
    if (design[0]) a.design_name = design;
    set_up_screen();
    show(("\n" + a.banner).c_str());

    art_open_board();
    // Generation runs only when opening the board did not set quit.
    if (!a.quit) art_generate();

    // A run that never named a design leaves the hand-over file as it found it.
    if (a.design_name != "<unspec>") ho_write_design(a.design_name.c_str(), a.handover_file.c_str());
    if (a.store) ws_free(a.store);
    WorkstationDescription* display = gk_display_description();
    // The display workstation is deactivated, then closed, before the kernel itself is closed.
    gk_deactivate_workstation(display->name);
    gk_close_workstation(display->name);
    gk_close_kernel();
    return 0;
}
