// FETCH DESIGN, FORMAT and EXIT.
#include "pcb/commands/pfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/elog.h"
#include "base/lgn.h"
#include "base/text.h"
#include "graphics/editor/input.h"
#include "graphics/editor/menu.h"
#include "graphics/editor/pui_menu.h"
#include "graphics/forms.h"
#include "graphics/gk.h"
#include "graphics/lists.h"
#include "pcb/board/board.h"
#include "pcb/board/wordstore.h"
#include "pcb/commands/phandover.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pformat.h"
#include "pcb/editor/pirp.h"
#include "pcb/editor/pnav.h"
#include "pcb/editor/pspace.h"
#include "pcb/editor/pstatus.h"
#include "pcb/editor/pview.h"
#include "platform/ascii.h"
#include "platform/files.h"

namespace {

// The formats list over the drawing (NDC), eight rows at most.
constexpr double kListBox[4] = {0.30, 0.25, 0.52, 0.55};
constexpr double kListRow = 0.03;
constexpr int kListRows = 8;
constexpr int kFormatNameWidth = 16;

void log_text(const char* format, const char* a, const char* b = "") {
    char message[600];
    std::snprintf(message, sizeof message, format, a, b);
    elog_write(message);
}

std::string board_file(const std::string& design) { return design + ".pcb"; }

// The highlight references of tracks and planes never reach a file: they are freed before a
// save, as the marks they carry are only of this run.
void clear_highlight_words(WordStore* s) {
    for (int32_t r = pcb_first_element(s); r > 0; r = pcb_next_element(s, r)) {
        const int hw = pcb_highlight_word(pcb_id_type(ws_peek(s, r, 0)));
        if (hw < 0 || (ws_peek(s, r, hw) == 0 && ws_peek(s, r, hw + 1) == 0)) continue;
        ws_reference_free(s, ws_handle_of(ws_peek(s, r, hw), ws_peek(s, r, hw + 1)));
        ws_seek(s, r, hw);
        ws_put_word(s, 0);
        ws_put_word(s, 0);
    }
}

}  // namespace

void pfile_place_netlist_parts(WordStore* s, DesignNetlist* net) {
    if (!s || !net || !net->parts) return;
    for (int32_t r = pcb_first_element(s); r > 0; r = pcb_next_element(s, r)) {
        const int type = pcb_id_type(ws_peek(s, r, 0));
        if (type != PCB_COMPONENT && type != PCB_PAD_GROUP && type != PCB_FLAT_PACK && type != PCB_EDGE) continue;
        if (static_cast<int16_t>(ws_peek(s, r, 6) & 0xFFFF) < 0) continue;   // a pad-group member
        const std::string label = ws_text_field(s, r, 6, 6);
        if (label.empty()) continue;
        if (DlibPart* part = dlib_find_part(label.c_str(), net->parts)) part->placed_record = r;
    }
}

namespace {

// Takes the loaded store as the working store, with the editor state that goes with a board.
void take_board(WordStore* loaded) {
    EditorState& e = pcb_editor();
    pgeo_clear_markers(e.markers);
    pgeo_remove_highlight();
    pgeo_drop_segment(PCB_SEG_MARK);
    ws_free(e.work_store);
    e.work_store = loaded;
    WordStore* s = loaded;
    menu_state().current_item = nullptr;
    e.defaults.snap = 1;
    pcb_editor_load_header();
    // The whole board names the highest numbers, not only the elements a redraw shows.
    pcb_editor_count_highest();
    e.revision = -ws_peek(s, 1, 13);
    PcbHeader h;
    pcb_read_header(s, &h);
    if (!pcb_header_is_legal(&h)) pui_message("\nIllegal Board file.", 0);
    clear_highlight_words(s);
    if (e.old_board_mode == 1) e.old_board_mode = 2;
    gk_clear_viewport(PCB_VIEW_DRAWING);
    pui_fit_board_view();
    pui_set_view_side(PCB_SIDE_C);
    pui_refresh_status_panel();
    if (e.netlist_loaded) pfile_place_netlist_parts(s, e.netlist);
    pcb_redraw(0, 0, 1, 1, PCB_COLOUR_BY_LAYER);
    e.fetch_flags |= PCB_FETCHED_BOARD;
    e.design_modified = false;
    // Records of an earlier board would name the wrong components.
    pui_discard_backannotation();
}

}  // namespace

std::string pfile_formats_file() {
    const std::string stem = ascii_lower_copy(pcb_editor().program_name) + ".frm";
    char file[256];
    lgn_resolve(file, sizeof file, stem.c_str(), 0);
    return file;
}

void pfile_fetch_design() {
    EditorState& e = pcb_editor();
    if (e.fetch_flags & PCB_FETCHED_DESIGN) {
        pui_message("\nYou have already fetched a design.", 0);
        return;
    }
    MenuState& m = menu_state();
    pui_close_submenu(&m.current_submenu);
    pui_clear_dialogue();
    pui_select_view(PCB_VIEW_MESSAGE);
    char name[128];
    if (pui_current_code() == -1) {
        text_copy(name, sizeof name, e.design_name.c_str());
    } else if (!pui_ask_design_name(name, sizeof name)) {
        if (!e.quit && !e.abort) pui_message("\nNo action --- select new command.", 0);
        return;
    }
    e.design_name = name;
    e.design_named = true;
    e.netlist_loaded = e.netlist && dlib_load_design(name, *e.netlist) == DLIB_OK;
    e.fetch_flags |= PCB_FETCHED_DESIGN;

    const std::string board = board_file(name);
    if (!plat_exists(board.c_str())) {
        pui_message("\nNew PCB design", 0);
        return;
    }
    if ((e.fetch_flags & PCB_FETCHED_BOARD) != 0) return;
    if (e.design_modified && !pui_ask_yes_no_here("Discard the changes to the board on the screen")) {
        e.unloaded_board = name;
        log_text("\n%s is not loaded; the board on the screen is kept.", board.c_str());
        return;
    }
    char store_name[64];
    ws_temp_file_name(store_name, sizeof store_name, "pcb", e.instance.c_str());
    WordStore* loaded = ws_open(store_name, board.c_str(), WS_LOAD);
    if (!loaded) {
        // The store said why on the screen; the log keeps the reason too. The board on the
        // screen stays, and EXIT will not write over the file without asking.
        e.unloaded_board = name;
        const std::string& why = ws_state().last_open_reason;
        if (why.empty())
            log_text("\n%s could not be read; the board on the screen is kept.", board.c_str());
        else
            log_text("\n%s could not be read; the board on the screen is kept. %s", board.c_str(), why.c_str());
        return;
    }
    take_board(loaded);
}

PfileSave pfile_save_board(const std::string& design) {
    EditorState& e = pcb_editor();
    WordStore* s = e.work_store;
    const std::string board = board_file(design);
    if (!s) return PFILE_SAVE_FAILED;
    clear_highlight_words(s);
    pcb_write_working_defaults(s, &e.defaults);
    // The board is written whether or not a word changed since the fetch.
    s->modified = 1;
    if (ws_save(s, WS_KEEP_PAGES) != WS_SAVED) {
        log_text("Can't save new design on %s", board.c_str());
        return PFILE_SAVE_FAILED;
    }
    // The working copy replaces the board file in one step: the old file stays until the new
    // one is in its place.
    if (plat_rename(s->file_name.c_str(), board.c_str()) != 0) {
        log_text("Can't rename %s to %s", s->file_name.c_str(), board.c_str());
        return PFILE_RENAME_FAILED;
    }
    // Only a board that reached its board file counts as unchanged: one left in the working
    // copy is still asked about before another board is loaded over it.
    e.design_modified = false;
    e.unloaded_board.clear();
    return PFILE_BOARD_SAVED;
}

void pfile_exit() {
    EditorState& e = pcb_editor();
    // A fresh command: an input cancelled before (a close of the window) must not make every
    // question of EXIT return at once, which left the editor unable to save or to end.
    e.quit = false;
    e.abort = false;
    if (e.work_store) {
        bool save = pui_ask_yes_no_here("The design is modified, save it?") != 0;
        if (e.quit || e.abort) return;
        if (!save) {
            save = pui_ask_yes_no_here("Are you sure?") == 0;
            if (e.quit || e.abort) return;
        }
        if (save) {
            char name[128];
            if (!pui_ask_design_name(name, sizeof name)) return;
            const std::string board = board_file(name);
            // File names are found whatever the case of their letters: so is the board's.
            if (!e.unloaded_board.empty() && ascii_equal_nocase(e.unloaded_board, name) && plat_exists(board.c_str())) {
                const std::string question = board + " was not loaded, write over it";
                if (!pui_ask_yes_no_here(question.c_str())) return;
            }
            pui_message("\nPlease wait while file is being saved.", 0);
            if (pfile_save_board(name) != PFILE_BOARD_SAVED) return;
            // The design takes the name only once its board file holds the board: a save that
            // failed hands over the name of the board that exists.
            e.design_name = name;
            e.design_named = true;
            pui_message(" (OK)", 0);
            pui_close_backannotation(name);
        } else {
            // Changes that were not saved do not reach the schematic.
            pui_discard_backannotation();
        }
    }
    if (!e.quit) pcb_hand_over();
}

void pfile_format() {
    MenuState& m = menu_state();
    pui_close_submenu(&m.current_submenu);
    pui_clear_dialogue();
    const std::string file = pfile_formats_file();
    std::vector<std::string> names;
    const PfileOpen opened = pfile_format_names(file.c_str(), &names);
    if (opened != PFILE_OPENED || names.empty()) {
        const std::string message =
            (opened == PFILE_CANT_OPEN ? "\nCan't open " : "\nCan't read from file ") + file;
        pui_message(message.c_str(), 0);
        return;
    }
    std::vector<char*> entries;
    for (std::string& n : names) entries.push_back(n.data());
    const int rows = std::min<int>(kListRows, static_cast<int>(entries.size()));
    ListWindow* list = list_create(kListBox[0], kListBox[3] - rows * kListRow, kListBox[2], kListBox[3],
                                   static_cast<int>(entries.size()), kFormatNameWidth, rows, entries.data());
    if (!list) return;
    list->modal = 0;
    list_select(list);
    bool to_menu = false;
    for (;;) {
        int result = 0;
        const PuiFormInput input = pui_form_event(list->form, &result);
        if (input != PUI_FORM_PICK) {
            to_menu = input == PUI_FORM_MENU;
            break;
        }
        const int chosen = list->selected;
        if (chosen < 0 || chosen >= static_cast<int>(names.size())) continue;
        list->selected = -1;
        if (pfile_read_board_formats(PFILE_CURRENT_BOARD, file.c_str(), names[static_cast<size_t>(chosen)].c_str()) !=
            PFILE_OK)
            continue;
        // The list is put back over the board once the board is drawn anew.
        form_hide(list->form);
        pui_fit_board_view();
        pcb_mark_modified();
        pcb_redraw(0, 0, 1, 1, PCB_COLOUR_BY_LAYER);
        form_show(list->form, 2, 0, list->colour_frame);
    }
    list_delete(list);
    if (to_menu) editor_hand_over_menu_input();
}
