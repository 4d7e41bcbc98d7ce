// The LIBRARY menu (Add, Remove, LIST-all, -content) and COMPONENT Define: the source
// libraries of the run and components placed from them under new labels.
#include <algorithm>
#include <string>
#include <vector>

#include "base/lgn.h"
#include "base/text.h"
#include "graphics/editor/input.h"
#include "graphics/editor/menu.h"
#include "graphics/editor/pui_menu.h"
#include "graphics/forms.h"
#include "graphics/gk.h"
#include "graphics/lists.h"
#include "pcb/commands/pforms.h"
#include "pcb/commands/plib.h"
#include "pcb/commands/pplace.h"
#include "pcb/commands/psymbol.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pstore.h"
#include "pcb/editor/pview.h"
#include "platform/ascii.h"

namespace {

// The name lists over the drawing (NDC): 12 rows of 12 characters. A shorter list keeps the
// row height and the top edge, so a few names read as a full page of them does.
const float kListBox[4] = {0.62f, 0.12f, 0.82f, 0.56f};
// Rows of the list box, also the divisor of its row height whatever the number of names.
constexpr int kListRows = 12;
constexpr int kListWidth = 12;
constexpr double kListMargin = 0.02;   // NDC the list adds to its rows (lists.h)

// Every command here works on the single netlist of the program.
DesignNetlist& net() { return pcb_netlist(); }

// Removed descriptors stay on the ring, so every walk over it must test this flag itself.
bool removed(const LibraryFiles* l) { return (l->flags & PLIB_REMOVED) != 0; }

// A list window of the names (kept in names and entries, which must outlive it), shown and not
// modal; null when there is nothing to show.
ListWindow* show_names(std::vector<std::string>& names, std::vector<char*>& entries) {
    // An empty list gets no window, and show_until_menu_pick accepts the null this returns.
    if (names.empty()) return nullptr;
    entries.clear();
    // The entries point into the strings of names, so names must not change while the window
    // exists.
    for (std::string& n : names) entries.push_back(n.data());
    const int rows = std::min<int>(kListRows, static_cast<int>(entries.size()));
    // Example: (0.56 - 0.12 - 0.02) / 12 = 0.035 NDC per row.
    const double row_height = (kListBox[3] - kListBox[1] - kListMargin) / kListRows;
    // Example: with 3 names the bottom is 0.56 - 0.02 - 3 * 0.035 = 0.435; with 12 or more it
    // reaches 0.12, the box's lower edge.
    const double bottom = kListBox[3] - kListMargin - rows * row_height;
    ListWindow* list = list_create(kListBox[0], bottom, kListBox[2], kListBox[3], static_cast<int>(entries.size()),
                                   kListWidth, kListRows, entries.data());
    if (!list) return nullptr;
    // Not modal, so the caller's event loop keeps control while the list is shown.
    list->modal = 0;
    list_select(list);
    pui_select_view(PCB_VIEW_DRAWING);
    return list;
}

// Keeps a list shown until a pick in the menus (left for the command loop) or the end of the
// input; other inputs ring the bell.
void show_until_menu_pick(ListWindow* list) {
    for (;;) {
        int result = 0;
        const PuiFormInput input = pui_form_event(list ? list->form : nullptr, &result);
        // Picks inside the list change nothing here and the wait goes on.
        if (input == PUI_FORM_PICK) continue;
        // A menu pick is handed over for the command loop to run; any other input simply ends the
        // wait.
        if (input == PUI_FORM_MENU) editor_hand_over_menu_input();
        break;
    }
    if (list) list_delete(list);
}

// The LIBRARY items leave their submenu open: their prompts and lists lie outside the menu
// column, so its items stay ready for the next pick. Define opens a form of the COMPONENT
// menu's kind and closes the submenu as the form commands do.
void begin_library_command() { pui_clear_dialogue(); }

void begin_define() {
    pui_close_submenu(&menu_state().current_submenu);
    pui_clear_dialogue();
}

// Asks the current item's prompt; the answer upper-cased, empty for none or ended input.
std::string ask_upper(const char* prompt) {
    // An 81-byte buffer, so at most 80 characters of an answer are kept.
    char answer[81];
    pui_prompt_line(answer, sizeof answer, prompt, TEXT_TRIM_BOTH);
    // An aborted prompt yields the same empty answer as no answer, so callers treat both alike.
    if (pcb_editor().abort) return std::string();
    return ascii_upper_copy(answer);
}

}  // namespace

LibraryFiles* plib_find_library(const std::string& name) {
    DesignNetlist& n = net();
    if (!n.libraries || name.empty()) return nullptr;
    LibraryFiles* found = nullptr;
    ring_for_each<LibraryFiles>(n.libraries, [&](LibraryFiles* l) {
        // Only the first match in ring order is taken, removed descriptors included, so Add can
        // take a removed one back.
        if (!found && ascii_equal_nocase(l->name, name)) found = l;
    });
    return found;
}

LibraryFiles* plib_design_library() {
    const EditorState& e = pcb_editor();
    // Before a design is loaded the netlist's current library is not the design's, so none is
    // reported.
    return e.netlist_loaded ? net().current_library : nullptr;
}

bool plib_content_names(LibraryFiles* library, std::vector<std::string>* names) {
    names->clear();
    if (!library || !dlib_open_library_file(net(), library, LIB_LIB)) return false;
    const LibIndexTable* table = library->indexes[LIB_LIB];
    if (!table || !table->ok) return false;
    for (const LibIndexEntry& entry : table->head.index)
        if (entry.key != net().root_name) names->push_back(entry.key);
    return true;
}

void plib_add_library() {
    begin_library_command();
    const std::string name = ask_upper(pui_current_prompt());
    if (name.empty()) {
        pui_clear_dialogue();
        return;
    }
    LibraryFiles* library = plib_find_library(name);
    if (library) {
        // A known name only has its removed flag cleared; its ".lib" file is not checked here.
        library->flags &= static_cast<uint8_t>(~PLIB_REMOVED);
    } else {
        library = plib_new_library(name);
        // A new descriptor whose ".lib" cannot be opened is taken off the ring again, so a failed
        // Add leaves the ring as it was.
        if (!library || !dlib_open_library_file(net(), library, LIB_LIB)) {
            if (library) dlib_remove_library(net(), library);
            pui_message(text_format("\n%s not found.", name.c_str()).c_str(), 0);
            return;
        }
    }
    PlibState& p = plib_state();
    if (!p.current) {
        p.current = library;
        // The ".lib" of the newly current library is opened, as plib_next_library does for a
        // current one.
        dlib_open_library_file(net(), library, LIB_LIB);
    }
}

void plib_remove_library() {
    begin_library_command();
    PlibState& p = plib_state();
    for (;;) {
        const std::string name = ask_upper(pui_current_prompt());
        if (name.empty()) return;
        LibraryFiles* library = plib_find_library(name);
        if (!library || removed(library)) {
            pui_message(text_format("\n%s not found.", name.c_str()).c_str(), 0);
            continue;
        }
        if (library == plib_design_library()) {
            pui_message(text_format("\nSorry, %s is the design's library.", name.c_str()).c_str(), 0);
            continue;
        }
        // The files are closed before the flag is set; the descriptor itself stays on the ring.
        dlib_close_library_files(net(), library);
        library->flags |= PLIB_REMOVED;
        // plib_next_library leaves current unchanged when no other library is left that is not
        // removed; the next line then clears it, so a removed library never stays current.
        if (p.current == library) plib_next_library();
        if (p.current == library) p.current = nullptr;
    }
}

void plib_next_library() {
    PlibState& p = plib_state();
    DesignNetlist& n = net();
    if (!n.libraries) return;
    // The ring is copied into a vector so that it can be indexed and wrapped around with a modulo.
    std::vector<LibraryFiles*> ring;
    ring_for_each<LibraryFiles>(n.libraries, [&](LibraryFiles* l) { ring.push_back(l); });
    size_t from = 0;
    for (size_t i = 0; i < ring.size(); ++i)
        if (ring[i] == p.current) from = i + 1;
    // Example: ring A, B, C with B current gives from = 2, so C, then A, then B are tried, and B
    // is skipped as the current one.
    for (size_t k = 0; k < ring.size(); ++k) {
        LibraryFiles* l = ring[(from + k) % ring.size()];
        if (l == p.current || removed(l)) continue;
        p.current = l;
        dlib_open_library_file(n, l, LIB_LIB);
        return;
    }
}

void plib_list_libraries() {
    begin_library_command();
    // The names come from the logical-names files, not from the ring, so libraries never added are
    // listed as well.
    std::vector<std::string> names = lgn_library_names();
    if (names.empty()) {
        pui_message("\nNo libraries specified in the LGN file", 0);
        return;
    }
    std::vector<char*> entries;
    show_until_menu_pick(show_names(names, entries));
}

void plib_list_content() {
    begin_library_command();
    LibraryFiles* library = plib_state().current;
    if (!library) {
        pui_message("\nSorry, you have no source library.", 0);
        return;
    }
    std::vector<std::string> names;
    if (!plib_content_names(library, &names)) {
        pui_message(text_format("\n%s not found.", library->name.c_str()).c_str(), 0);
        return;
    }
    std::vector<char*> entries;
    show_until_menu_pick(show_names(names, entries));
}

DlibComponentType* plib_find_library_type(const std::string& name, LibraryFiles* library) {
    DesignNetlist& n = net();
    // The root is excluded for the same reason it is left out of the content names.
    if (!library || name.empty() || name == n.root_name) return nullptr;
    if (dlib_find_key(n, library, LIB_LIB, name) <= 0) return nullptr;
    // The netlist's current library is pointed at library only while the type is read and is
    // restored afterwards, so plib_design_library still reports the design's own library.
    LibraryFiles* keep = n.current_library;
    n.current_library = library;
    DlibComponentType* type = dlib_read_type(n, name, name);
    n.current_library = keep;
    return type;
}

// ---- Define ---------------------------------------------------------------------------------

namespace {

const char* const kDefineLabels[1] = {"Source library"};

struct DefineState {
    bool library_changed = false;
};
DefineState g_define;

// Called when the form's library row is picked: it moves to the next library, shows its name
// (empty when none is current) and flags the change so that Define's loop rebuilds the list of
// names.
int define_library_row(FormField*, intptr_t) {
    plib_next_library();
    g_define.library_changed = true;
    const LibraryFiles* l = plib_state().current;
    pcmd_form_set_row(0, l ? l->name : "");
    return 1;
}

// What one name of Define came to.
enum DefineStep : int { DEFINE_AGAIN = 0, DEFINE_END = 1 };

bool has_pcb_parameters(DlibComponentType* type) {
    // A missing ring of parameters and an empty one both mean the type cannot be placed on the
    // board.
    return type->pcb_parameters && !ring_is_empty(type->pcb_parameters);
}

DefineStep define_one(const std::string& name) {
    EditorState& e = pcb_editor();
    LibraryFiles* library = plib_state().current;
    DlibComponentType* type = plib_find_library_type(name, library);
    if (!type) {
        pui_message(text_format("\n%s not found", name.c_str()).c_str(), 0);
        return DEFINE_AGAIN;
    }
    if (!has_pcb_parameters(type)) {
        pui_message(text_format("\nTVK801 No PCB parameters for %s in library %s", name.c_str(), library->name.c_str())
                        .c_str(),
                    0);
        return DEFINE_AGAIN;
    }
    const std::string label = ask_upper("\nComponent Label = ");
    // An aborted label prompt ends Define entirely, while an empty label only returns to asking
    // for a name.
    if (e.abort) return DEFINE_END;
    if (label.empty()) return DEFINE_AGAIN;
    if (label.size() > 6) {
        pui_message("\nMax. 6 characters, please.", 0);
        return DEFINE_AGAIN;
    }
    int32_t number = 0;
    // A label already on the board is refused; number only receives what the lookup reports and is
    // not used afterwards.
    if (pgeo_find_label(label.c_str(), 0, &number)) {
        pui_message("\nLabel already exists.", 0);
        return DEFINE_AGAIN;
    }
    // Labels of components in the netlist that are not yet placed are refused too, so a new label
    // clashes with neither kind.
    if (e.netlist && e.netlist->parts && dlib_find_part(label.c_str(), e.netlist->parts)) {
        pui_message("\nLabel already exists (unplaced component).", 0);
        return DEFINE_AGAIN;
    }
    for (;;) {
        const DlibPcbSymbol* symbol = psym_current(type);
        pui_message(text_format("\nShape %s", symbol ? symbol->name.c_str() : "").c_str(), 0);
        const PcmdPlaceResult result = pcmd_place_footprint(PcmdPlaceAs{type, label, nullptr});
        // Asking for the next shape steps the type to its next PCB symbol and places again, unless
        // input was aborted.
        if (result == PCMD_NEXT_SHAPE && !e.abort) {
            psym_next(type);
            continue;
        }
        if (result == PCMD_PLACE_ENDED) {
            // An ended placement hands its menu input over to the command loop and ends Define.
            editor_hand_over_menu_input();
            return DEFINE_END;
        }
        return DEFINE_AGAIN;
    }
}

}  // namespace

void plib_define_component() {
    // The submenu is closed before any message, so even a refused Define leaves it closed.
    begin_define();
    EditorState& e = pcb_editor();
    if (!plib_state().current) {
        pui_message("\nSorry, you have no source library.", 0);
        return;
    }
    // Without a working store Define does nothing, and no message is shown.
    if (!e.work_store) return;
    // The flag is reset so that a change left over from an earlier Define cannot rebuild the list
    // on the first pick.
    g_define = DefineState{};
    Form* form = pcmd_form_open("DEFINE", 1, kDefineLabels, define_library_row, PCMD_BUTTONS_NONE);
    if (!form) return;
    form_show(form, 2, PCB_COLOUR_BACKGROUND, PCB_COLOUR_TEXT);
    pcmd_form_set_row(0, plib_state().current->name);
    std::vector<std::string> names;
    std::vector<char*> entries;
    plib_content_names(plib_state().current, &names);
    ListWindow* list = show_names(names, entries);
    for (;;) {
        // The list may be null when the library has no names; only the form is active then.
        const Form* forms[2] = {form, list ? list->form : nullptr};
        int which = -1, result = 0;
        const PuiFormInput input = pui_forms_event(forms, 2, &which, &result);
        if (input == PUI_FORM_ENDED) break;
        if (input == PUI_FORM_MENU) {
            editor_hand_over_menu_input();
            break;
        }
        std::string name;
        if (input == PUI_FORM_PICK) {
            // A pick that changed the library rebuilds the list: the old window is deleted before
            // names is refilled, because its entries point into those strings.
            if (g_define.library_changed) {
                g_define.library_changed = false;
                if (list) list_delete(list);
                plib_content_names(plib_state().current, &names);
                list = show_names(names, entries);
                continue;
            }
            // Only picks in the list with a selection inside names lead to a name; picks on the
            // form's own row and out-of-range selections are ignored.
            if (which != 1 || !list || list->selected < 0 || list->selected >= static_cast<int>(names.size())) continue;
            name = names[static_cast<size_t>(list->selected)];
            // The selection is cleared so that a later pick is not taken as the same name again.
            list->selected = -1;
        } else {
            // Input other than a pick is answered by typing a name, which goes through the same
            // checks as a picked one.
            name = ask_upper("\nComponent name = ");
            if (e.abort) break;
            if (name.empty()) continue;
        }
        if (define_one(name) == DEFINE_END) break;
    }
    // The list and the form are always removed together, whichever way the loop ended.
    if (list) list_delete(list);
    pcmd_form_close(form);
}
