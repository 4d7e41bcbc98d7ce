// The schematic program's frame: start-up, the command loop and its input, menu drawing and
// the end of the run.
//
// The command table (the items and their handlers) belongs to the commands; the program's
// main hands it to sch_main, which installs it in the shared menu framework.
#pragma once

#include <string>
#include <vector>

#include "graphics/editor/menu.h"

struct SchCommandTable {
    MenuItem* items;          // item 0's label is replaced by the banner
    int item_count;
    const MenuRange* ranges;  // ranges[m - 1] for menu m
    int menu_count;
};

// Exit codes of a run that ends early.
enum SchExit : int {
    SCH_EXIT_OK = 0,
    SCH_EXIT_START_FAILED = 1,   // bad arguments, formats or device file, or no memory
};

// The program: arguments device file (empty: "device.ini") and instance number ("1").
// Returns only when start-up fails (the exit code); a run that reaches the command loop ends
// through the hand-over of sch_finish.
int sch_main(int argc, char** argv, const SchCommandTable& table);

// The start-up before any graphics: arguments, program name and banner, database,
// defaults, formats and source libraries. SCH_EXIT_OK, or the exit code after a failure
// whose message was printed on the console.
int sch_start_files(int argc, char** argv);
// Fills the drawing database's hooks: messages and questions on the dialogue line, segments
// deleted, the format hooks, and the macro pick list rebuilt when a type goes.
void sch_install_database_hooks();
// Installs the command table in the menu framework with the schematic's configuration.
void sch_install_menus(const SchCommandTable& table);
// The start-up from the screen on, up to the backup form: device file, workstation, hand-over file and
// views. SCH_EXIT_OK or the exit code.
int sch_start_screen();
// After the backup form: menus, status panel, pick lists, page "1" and its drawing.
void sch_show_start_page();

// Reads one input for the loop and for every command (see the command loop): "BUSY" is hidden
// meanwhile; picks on forms run their fields and are not returned; key '2' on the page view
// pans there. Page points come as picked (the symbol editor snaps what it digitises itself).
// The input becomes the menu framework's last event. Returns the key, 0 when the input was
// cancelled (at once while sch_closing()).
int sch_read_input(int* view, double* x, double* y);

// As sch_read_input, but a pick that a form field took is returned too, with the field's
// result in *form_result (0 for every other input): for commands that show a form of their own.
int sch_read_form_input(int* view, double* x, double* y, int* form_result);

// Shows names in a list window hanging from the top of box (NDC: box[0] and box[2] across,
// box[3] its top; rows of row_height, at most max_rows shown, width characters) and reads
// inputs until an entry is picked: its index. -1 when the menus are picked (the pick is left for
// the command loop when pass_menu_pick is set) or input ends. The window goes before the return.
int sch_choose_from_list(std::vector<std::string>& names, const float* box, double row_height, int max_rows,
                         int width, bool pass_menu_pick);

// Runs the command loop until the quit flag is set; SCH_QUIT_SAVE then writes the design
// library, and a failed save goes back to the loop. Returns when the run is to end.
void sch_command_loop();
// The end of the run: hand-over file, libraries, segments, defaults file, workstation, and
// the hand-over to the main menu program.
[[noreturn]] void sch_finish();

// Offers a point of the menu view to menu n (the last event's view must be the menu view);
// call runs the hit item's handler. 1 hit, 0 none.
int sch_dispatch_menu_pick(int menu, double x, double y, int call);
// Draws (or shows again) the panel of menu n, and one item normal (1) or highlighted (2).
void sch_draw_menu(int menu);
void sch_draw_menu_item(const MenuItem* item, int mode);

// The name of the defaults file written at the end: "<design>.nx" lower-cased, or
// "<program>.nx" for an unnamed design (the file start-up reads).
void sch_defaults_file_name(char* out, int cap);
