// dlgtest: a small graphic program over the dialogue side, for the tests and for looking at
// it. Not part of the suite.
//
//   dlgtest [device-file] [instance]
//   dlgtest --show FILE.png     draws text, a form, a list and a help page without input,
//                               writes the screen to FILE.png and ends
//
// It asks the continuous-backup question, then shows a drawing area (transformation 1) and
// a menu form: TEXT draws texts in every font, LIST offers a list of 20 entries, HELP shows
// the help topic "intro", NOTE asks for a line, KEY reads one key, CLEAR empties the sketch,
// EXIT ends. Picks in the drawing area extend the sketch. After every input the program's
// data is written to "dlgtest.dat", so a test can compare it.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/elog.h"
#include "base/text.h"
#include "graphics/backup.h"
#include "graphics/dialogue.h"
#include "graphics/fonts.h"
#include "graphics/forms.h"
#include "graphics/gk.h"
#include "graphics/gk_device.h"
#include "graphics/help.h"
#include "graphics/lists.h"
#include "graphics/tw.h"
#include "platform/files.h"
#include "platform/raster/raster.h"
#include "platform/process.h"

namespace {

// Results of the menu's fields (2 and 3 would pass a pick on to the neighbouring field).
enum Command { CMD_TEXT = 10, CMD_LIST, CMD_HELP, CMD_NOTE, CMD_KEY, CMD_CLEAR, CMD_EXIT };

// Runs an interactive program for the dialogue side. main reads the device settings and shows the
// backup form. It then maps window 0..100 by 0..75 onto the drawing viewport as transformation 1,
// draws a frame and the menu form, and loops on locator requests. Each input adds a pick to the
// sketch, reads a key, or goes to form_pick, whose result is the Command kept as the field's user
// value. Every path ends in save_data, which writes dlgtest.dat from the global g. Each draw_*
// function rebuilds its own fixed-numbered segment.
constexpr int kDrawing = 1;
// Fixed numbers, so each redraw can delete the previous segment by number; main starts
// gk_new_segment_number's counter at 4999 for the other segments.
constexpr int kSketchSegment = 100;
constexpr int kTextSegment = 101;
constexpr int kNoteSegment = 102;

// State written out by save_data: sketch holds picked points as x,y pairs in transformation 1
// coordinates, and picked holds the list entry last chosen, or "-".
struct Data {
    std::vector<float> sketch;
    std::vector<std::string> notes;
    std::vector<int> keys;
    std::string picked = "-";
    int text_shown = 0;
} g;

// list_create is given these pointers into the 16-byte rows of g_list_text, both kept at file
// scope.
char* g_list_entries[20];
char g_list_text[20][16];

// Installed as elog's output hook, so logged messages appear in text window 1.
void show_message(const char* message) { tw_print(message, 1); }

void save_data() {
    std::string s = "SKETCH";
    char buf[64];
    // i + 1 < size avoids computing an unsigned size - 1, so an empty sketch writes just "SKETCH";
    // one point at (12,30) writes "SKETCH 12.000,30.000".
    for (size_t i = 0; i + 1 < g.sketch.size(); i += 2) {
        std::snprintf(buf, sizeof buf, " %.3f,%.3f", g.sketch[i], g.sketch[i + 1]);
        s += buf;
    }
    s += "\r\nPICKED " + g.picked + "\r\n";
    for (const std::string& n : g.notes) s += "NOTE " + n + "\r\n";
    for (int k : g.keys) {
        std::snprintf(buf, sizeof buf, "KEY %d\r\n", k);
        s += buf;
    }
    std::snprintf(buf, sizeof buf, "TEXT %d\r\n", g.text_shown);
    s += buf;
    // Called after each input, so the file always follows the latest state.
    plat_replace_file("dlgtest.dat", s.data(), s.size());
}

void draw_sketch() {
    gk_select_transformation(kDrawing);
    gk_set_visibility(kSketchSegment, 0);
    // The segment is hidden, deleted and recreated, then filled again from all of g.sketch.
    gk_delete_segment(kSketchSegment);
    gk_create_segment(kSketchSegment);
    gk_set_line_colour(3);
    gk_set_linetype(1);
    // A polyline needs at least two points, four floats; with a single point only its box is
    // drawn.
    if (g.sketch.size() >= 4) gk_polyline(static_cast<int>(g.sketch.size() / 2), g.sketch.data());
    gk_set_fill_colour(5);
    // Each point gets a 0.8 by 0.8 box in window units centred on it.
    for (size_t i = 0; i + 1 < g.sketch.size(); i += 2) gk_fill_box(g.sketch[i] - 0.4, g.sketch[i + 1] - 0.4, g.sketch[i] + 0.4, g.sketch[i + 1] + 0.4);
    gk_close_segment();
}

void draw_notes() {
    gk_select_transformation(kDrawing);
    gk_set_visibility(kNoteSegment, 0);
    gk_delete_segment(kNoteSegment);
    gk_create_segment(kNoteSegment);
    gk_set_text_precision(1);
    gk_select_font(1);
    gk_set_text_colour(6);
    gk_set_text_size(2.5, 1.0, 0.5, 0);
    // The picked entry is drawn at y = 8 and each note 3.5 units further along y.
    double y = 8;
    std::string line = "Picked: " + g.picked;
    gk_text(2, y, line.c_str());
    for (const std::string& n : g.notes) {
        y += 3.5;
        gk_text(2, y, n.c_str());
    }
    gk_close_segment();
}

void draw_texts() {
    gk_select_transformation(kDrawing);
    gk_set_visibility(kTextSegment, 0);
    gk_delete_segment(kTextSegment);
    gk_create_segment(kTextSegment);
    static const char* kSample = "The quick brown fox 0123";
    gk_set_text_precision(1);
    double y = 70;
    // Fonts 1 to 4 at y = 70, 62, 54 and 46, each line starting with its font number.
    for (int font = 1; font <= 4; ++font) {
        gk_select_font(font);
        gk_set_text_colour(1);
        gk_set_text_size(4.0, 1.0, 0.8, 0);
        char line[96];
        std::snprintf(line, sizeof line, "%d %s", font, kSample);
        gk_text(3, y, line);
        y -= 8;
    }
    gk_select_font(1);
    gk_set_text_colour(2);
    // Font 1 at 90 and at 30 degrees, each in its own colour.
    gk_set_text_size(3.0, 1.0, 0.5, 90);
    gk_text(95, 20, "Upwards 90");
    gk_set_text_colour(4);
    gk_set_text_size(3.0, 1.0, 0.5, 30);
    gk_text(45, 22, "At 30 degrees");
    // Precision 0 gives bitmap text; the \x01, \x7f and \xe9 bytes are characters outside 32..127.
    gk_set_text_precision(0);
    gk_set_text_colour(1);
    gk_set_text_size(2.5, 1.0, 0.0, 0);
    gk_text(3, 33, "Bitmap text: \x01 \x7f \xe9 codes outside 32-127 show a block");
    gk_close_segment();
    // Set back to 1, the precision the other drawing functions also use.
    gk_set_text_precision(1);
}

void redraw_all() {
    // Used after a list or help page has drawn over the screen: clears the workstation, redraws
    // its segments and then the text window.
    gk_clear_workstation(1);
    gk_redraw_segments(gk_state().current->name);
    tw_redraw(1);
}

Form* g_menu = nullptr;

// Each field's user value is its Command, which is what form_pick yields for that field in main's
// switch.
int menu_callback(FormField*, intptr_t user) { return static_cast<int>(user); }

void make_menu() {
    static const float window[4] = {0, 0, 10, 36};
    static const float viewport[4] = {0.84f, 0.06f, 0.99f, 0.64f};
    // The form has window 0..10 by 0..36; fields are 4 high and 5 apart from top 35, so TEXT
    // covers 31..35 and EXIT 1..5.
    g_menu = form_create(gk_new_segment_number(), window, viewport);
    gk_set_text_precision(1);
    gk_select_font(1);
    static const char* labels[] = {"TEXT", "LIST", "HELP", "NOTE", "KEY", "CLEAR", "EXIT"};
    for (int i = 0; i < 7; ++i) {
        float top = 35 - i * 5.0f;
        const float box[4] = {1, top - 4, 9, top};
        // The user value CMD_TEXT + i follows the labels' order, which matches the Command enum.
        FormField* f = form_add_field(g_menu, box, 12, 1, 1, 1.8, 0.75, 0.25, gk_new_segment_number(), nullptr,
                                      menu_callback, CMD_TEXT + i);
        form_set_field_text(f, 2, top - 3, 0, labels[i]);
    }
    form_show(g_menu, 1, 0, 1);
}

void do_list() {
    for (int i = 0; i < 20; ++i) {
        // Entries go in as "Entry 20" down to "Entry 01" and are then sorted.
        std::snprintf(g_list_text[i], sizeof g_list_text[i], "Entry %02d", 20 - i);
        g_list_entries[i] = g_list_text[i];
    }
    ListWindow* list = list_create(0.55, 0.30, 0.80, 0.62, 20, 8, 8, g_list_entries);
    list_sort(list, 0, 1, nullptr);
    list_select(list);
    // A negative selection means nothing was chosen, and picked goes back to "-".
    g.picked = list->selected >= 0 ? g_list_entries[list->selected] : "-";
    list_delete(list);
    // The list drew over the screen, so everything is redrawn and then the notes show the new
    // pick.
    redraw_all();
    draw_notes();
}

// Everything at once, for looking at: texts, the menu form, a list and a help page.
void show_all(const char* png) {
    static const float window[4] = {0, 0, 100, 75};
    static const float viewport[4] = {0.01f, 0.06f, 0.82f, 0.64f};
    gk_set_window(kDrawing, window);
    gk_set_viewport(kDrawing, viewport);
    draw_texts();
    make_menu();
    for (int i = 0; i < 20; ++i) {
        std::snprintf(g_list_text[i], sizeof g_list_text[i], "Entry %02d", i + 1);
        g_list_entries[i] = g_list_text[i];
    }
    ListWindow* list = list_create(0.62, 0.36, 0.80, 0.62, 20, 8, 8, g_list_entries);
    // Not modal, because --show runs without any input.
    list->modal = 0;
    list_select(list);
    static const float page[4] = {0.02f, 0.07f, 0.40f, 0.45f};
    // The help page is drawn on transformation 3, whose viewport is 0.02..0.40 by 0.07..0.45.
    gk_set_viewport(3, page);
    gk_select_transformation(3);
    char name[256];
    help_page_name(name, sizeof name, "dlgtest", "intro", 1);
    gk_clear_viewport(3);
    help_draw_page(name);
    tw_print("\nText, a form, a list and a help page.", 1);
    WorkstationDescription* ws = gk_state().current;
    // The driver's service runs only when the driver provides one, before the raster is written.
    if (ws && ws->ops.driver_service) ws->ops.driver_service();
    // If the PNG cannot be written, the program exits with code 1 without going through finish.
    if (!ras_write_png(png)) plat_exit(1);
}

// Saves the data, then closes the current and the display workstation and the kernel before
// exiting; reached for key 0, EXIT, a refused backup form and the end of --show.
void finish(int code) {
    save_data();
    gk_deactivate_workstation(gk_state().current->name);
    gk_close_workstation(gk_display_description()->name);
    gk_close_kernel();
    plat_exit(code);
}

}  // namespace

int main(int argc, char** argv) {
    // --show needs its file name in argv[2]; otherwise argv[1] and argv[2] are the device file and
    // the instance.
    bool show = argc > 2 && std::strcmp(argv[1], "--show") == 0;
    char device[64];
    // With no device argument an empty name is passed on; device goes to gk_read_device_ini
    // together with its size.
    std::snprintf(device, sizeof device, "%s", argc > 1 && !show ? argv[1] : "");
    const char* instance = argc > 2 && !show ? argv[2] : "1";
    TerminalSettings settings{};
    settings.window_factor = 1.0;
    dlg_install_hooks();
    if (!gk_read_device_ini(device, sizeof device, "dlgtest", &settings)) return 1;
    elog_set_output_hook(show_message);
    gk_set_segment_counter(4999);
    tw_show(1);
    tw_redraw(1);
    if (show) {
        show_all(argv[2]);
        finish(0);
    }
    static const float backup_viewport[4] = {0.25f, 0.30f, 0.75f, 0.45f};
    // A refused backup form ends the program through finish before the drawing area is set up.
    if (!bk_backup_form(instance, backup_viewport)) finish(0);

    static const float window[4] = {0, 0, 100, 75};
    static const float viewport[4] = {0.01f, 0.06f, 0.82f, 0.64f};
    gk_set_window(kDrawing, window);
    gk_set_viewport(kDrawing, viewport);
    gk_select_transformation(kDrawing);
    gk_set_line_colour(8);
    // Five points, the last repeating the first, close the frame around the whole window.
    const float frame[10] = {0, 0, 100, 0, 100, 75, 0, 75, 0, 0};
    gk_create_segment(gk_new_segment_number());
    gk_polyline(5, frame);
    gk_close_segment();
    make_menu();
    save_data();

    for (;;) {
        int t = -1;
        double x = 0, y = 0;
        // A returned key of 0 ends the program.
        int key = gk_request_locator(&t, &x, &y);
        if (plat_getenv("DLGTEST_TRACE")) std::fprintf(stderr, "locator %d %d %f %f\n", key, t, x, y);
        if (key == 0) finish(0);
        // Keys '1' to '3' add a point only when the locator fell in transformation 1; anywhere
        // else they go on to form_pick.
        if (t == kDrawing && (key == '1' || key == '2' || key == '3')) {
            g.sketch.push_back(static_cast<float>(x));
            g.sketch.push_back(static_cast<float>(y));
            draw_sketch();
        } else if (key == 'K' || key == 'k') {
            tw_print("\nKey = ", 1);
            g.keys.push_back(tw_read_key());
        } else {
            switch (form_pick(t, x, y)) {
            case CMD_TEXT:
                g.text_shown = 1;
                draw_texts();
                break;
            case CMD_LIST:
                do_list();
                break;
            case CMD_HELP: {
                // Help is shown on transformation 2 with viewport 0.125..0.875 by 0..0.75;
                // redraw_all then restores the screen.
                static const float square[4] = {0.125f, 0, 0.875f, 0.75f};
                gk_set_viewport(2, square);
                help_show_pages("dlgtest", "intro", 2, 2);
                redraw_all();
                break;
            }
            case CMD_NOTE: {
                // Up to 40 characters and the terminator; a line that is empty after trimming adds
                // no note, but the notes are still redrawn.
                char line[41];
                tw_read_line(line, sizeof line, "\nNote = ", TEXT_TRIM_BOTH);
                if (line[0]) g.notes.push_back(line);
                draw_notes();
                break;
            }
            case CMD_KEY:
                tw_print("\nKey = ", 1);
                g.keys.push_back(tw_read_key());
                break;
            case CMD_CLEAR:
                g.sketch.clear();
                draw_sketch();
                break;
            case CMD_EXIT:
                finish(0);
                break;
            // form_pick gives 0 when no field was hit.
            case 0:
                tw_print("\nYou missed.", 1);
                break;
            // Any other result from form_pick is ignored.
            default:
                break;
            }
        }
        // The data file is rewritten after every input that did not end the program.
        save_data();
    }
}
