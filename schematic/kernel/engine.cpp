// The editing engine: dialogue, views, pick lists, screen regeneration, database upkeep.
#include "schematic/kernel/engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "base/elog.h"
#include "base/mem.h"
#include "base/text.h"
#include "graphics/editor/menu.h"
#include "graphics/editor/yesno.h"
#include "graphics/gk.h"
#include "graphics/lists.h"
#include "graphics/tw.h"
#include "platform/raster/raster.h"
#include "schematic/kernel/defaults.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/libsource.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/pageview.h"
#include "schematic/kernel/partdraw.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"
#include "schematic/kernel/status.h"
#include "schematic/library/libcodec.h"

namespace {

// State shared by the dialogue and pick-list functions. Each entries vector holds pointers into
// the strings of the matching names vector, so a names vector must not be changed or grown while a
// list built from it still exists; sch_free_pick_lists resets all of it at once.
struct EngineState {
    // Set by sch_show_prompt; cleared by sch_flush_prompt and sch_forget_message, so it decides
    // whether the next flush clears the dialogue window.
    bool message_shown = false;
    SchPickLists lists{};
    std::vector<std::string> macro_names, library_names;
    std::vector<char*> macro_entries, library_entries;
} g_engine;

// Where the questions of the answer field start (world units of view 3).
constexpr double kAnswerX = 30.0;
constexpr double kAnswerY = 1955.0;

// Where the pick lists show, over the top of the page (NDC): three rows each.
const float kMacroBox[4] = {0.04f, 0.47f, 0.80f, 0.585f};
const float kLibraryBox[4] = {0.55f, 0.34f, 0.80f, 0.455f};

// Only the help view gets smaller text and spacing; the other fields keep YesNoStyle's defaults.
// Colours come from the terminal's colour table, indexed by the SCH_COLOUR_ constants.
YesNoStyle answer_style(int view) {
    const int16_t* c = sch_program().terminal.colours;
    YesNoStyle s;
    if (view == SCH_VIEW_HELP) {
        s.text_height = 0.018;
        s.text_spacing = 0.004;
    }
    s.question_colour = c[SCH_COLOUR_MENU_TEXT];
    s.background_colour = c[SCH_COLOUR_BACKGROUND];
    s.yes_colour = c[SCH_COLOUR_YES];
    s.no_colour = c[SCH_COLOUR_NO];
    // The program's own reader of inputs, as the menus use it.
    s.read_event = menu_state().config ? menu_state().config->read_event : nullptr;
    return s;
}

// Takes the pointer by reference and nulls it, so a second call on the same pointer returns at
// once.
void delete_list(ListWindow*& l) {
    if (!l) return;
    list_delete(l);
    l = nullptr;
}

// Makes and shows a non-modal list of names ("<empty>" when there is none).
ListWindow* make_list(const float* box, int width, std::vector<std::string>& names, std::vector<char*>& entries,
                      int show) {
    // The placeholder goes into the caller's names vector itself, which is why
    // sch_add_macro_pick_entry removes it before appending.
    if (names.empty()) names.push_back("<empty>");
    entries.clear();
    // The entries point into the strings of names, so names must stay untouched until this list is
    // deleted.
    for (std::string& n : names) entries.push_back(n.data());
    // The list shows up to three rows; its box is as high as the rows it shows, from the top.
    int rows = std::min<int>(3, static_cast<int>(entries.size()));
    // The bottom edge is lowered with the row count. With two names in kMacroBox, the height 0.115
    // gives y0 = 0.585 - 0.115 * 2 / 3 ≈ 0.508. With three or more names, y0 is box[1].
    double y0 = box[3] - (box[3] - box[1]) * rows / 3.0;
    ListWindow* l = list_create(box[0], y0, box[2], box[3], static_cast<int>(entries.size()), width, 3,
                                entries.data());
    if (!l) return nullptr;
    l->modal = 0;
    // The list is shown only when asked for and the workstation is active. list_select changes the
    // current transformation, so its number (0 when none) is kept and selected again afterwards.
    if (show && gk_state().state >= GK_WS_ACTIVE) {
        KernelState& k = gk_state();
        int keep = k.current_transformation ? k.current_transformation->number : 0;
        list_select(l);
        gk_select_transformation(keep);
    }
    return l;
}

// Points the shared SchPickLists at the vectors' current storage. A clear or push_back can move
// that storage, so this runs after every change to the vectors and on each sch_pick_lists call.
void sync_lists() {
    SchPickLists& p = g_engine.lists;
    p.macro_count = static_cast<int>(g_engine.macro_names.size());
    p.library_count = static_cast<int>(g_engine.library_names.size());
    p.macro_names = g_engine.macro_names.data();
    p.library_names = g_engine.library_names.data();
    p.macro_entries = g_engine.macro_entries.data();
    p.library_entries = g_engine.library_entries.data();
}

// The root type is known only by its name; it is kept out of the macro list and cannot become the
// picked type.
bool is_root_type(const CompType* t) { return t->name == LIB_ROOT_TYPE; }

}  // namespace

// ---- Dialogue -----------------------------------------------------------------------

void sch_show_prompt(const char* text, int end_echo) {
    if (end_echo) gk_echo_rubber_band(0, 0, 0);
    tw_print(text ? text : "", 1);
    g_engine.message_shown = true;
}

void sch_flush_prompt() {
    // Example: show, flush (window kept), flush (window cleared), because each flush resets the
    // flag.
    if (!g_engine.message_shown) tw_clear();
    g_engine.message_shown = false;
}

void sch_forget_message() { g_engine.message_shown = false; }

void sch_report(const char* message) { elog_write(message); }

bool sch_closing() { return ras_close_requested(); }

int sch_read_line(const char* prompt, char* buffer, size_t cap) {
    // The buffer is emptied first, so a caller that gets 0 while closing still reads an empty
    // string.
    if (buffer && cap > 0) buffer[0] = '\0';
    if (sch_closing()) return 0;
    menu_show_busy(0);
    int length = tw_read_line(buffer, cap, prompt ? prompt : "", TEXT_TRIM_BOTH);
    menu_show_busy(1);
    return length;
}

int sch_ask_yes_no(int view, const char* question, double x, double y) {
    if (sch_closing()) return 0;
    // Any view other than help is treated as the answer view.
    if (view != SCH_VIEW_HELP) view = SCH_VIEW_ANSWER;
    // If either coordinate is negative, both are replaced by the view's starting point, even when
    // the other coordinate was given.
    if (x < 0 || y < 0) {
        x = view == SCH_VIEW_HELP ? 0.02 : kAnswerX;
        y = view == SCH_VIEW_HELP ? 0.66 : kAnswerY;
    }
    // Any result other than YN_YES counts as NO.
    return yn_ask(answer_style(view), view, question, x, y, 0) == YN_YES ? 1 : 0;
}

int sch_ask_yes_no_hook(const char* question) { return sch_ask_yes_no(SCH_VIEW_ANSWER, question); }

int sch_ask_design_name(char* name, size_t cap) {
    const char* known = sch_program().design;
    // Only a name other than LIB_UNSPEC is offered. A NO falls through to the typed prompt.
    if (std::strcmp(known, LIB_UNSPEC) != 0) {
        // snprintf may shorten a long name in the question only; the full name is what gets
        // copied.
        char question[120];
        std::snprintf(question, sizeof question, "Design = %s", known);
        if (sch_ask_yes_no(SCH_VIEW_ANSWER, question)) {
            text_copy(name, cap, known);
            return 1;
        }
    }
    char answer[81];
    if (sch_read_line("\nDesign = ", answer, sizeof answer) == 0) return 0;
    return sch_take_design_name(answer, name, cap);
}

int sch_take_design_name(const char* answer, char* name, size_t cap) {
    char base[81];
    // Example: "amp.lib" becomes "AMP". An answer that is empty after stripping returns 0 with no
    // message.
    text_strip_extension(base, sizeof base, answer);
    text_upper(base);
    if (!base[0]) return 0;
    if (!lib_field_ok(base)) {
        sch_show_prompt("\nSpace not allowed here.");
        return 0;
    }
    text_copy(name, cap, base);
    return 1;
}

std::string sch_new_component_identity(Level* level, const std::string& prefix) {
    // Numbers start at the level's component count; the identities in use are looked up in
    // a set, so a level of thousands of components is not searched once per number.
    std::unordered_set<std::string> used;
    // With a null level the set stays empty, so the loop below starts at 0 and never touches
    // level.
    if (level) ring_for_each<Component>(level->components, [&](Component* c) { used.insert(c->identity); });
    // Numbering starts at the level's component count. Example: three components "B0", "B1", "B3"
    // with prefix "B": n starts at 3, "B3" is taken, so "B4" is returned. Some number is always
    // free because the set is finite.
    for (int n = static_cast<int>(used.size() > 0 ? ring_count(level->components) : 0);; ++n) {
        std::string id = prefix + std::to_string(n);
        if (!used.count(id)) return id;
    }
}

int sch_ask_component_identity(std::string* identity, bool drop_unused, SchIdentityAsk ask) {
    SchematicDatabase& db = sdb_state();
    Level* level = db.current_level;
    // The proposal is made in every mode but used only by YES and QUE.
    std::string proposal = sch_new_component_identity(level, sch_defaults().block_prefix);
    int mode = sch_status_value(SCH_STATUS_ANSWER);
    if (mode == SCH_ANSWER_YES) {
        *identity = proposal;
        std::string shown = "\nIdentity = " + proposal;
        sch_show_prompt(shown.c_str());
        return 1;
    }
    if (mode == SCH_ANSWER_QUE) {
        std::string question = "Identity = /" + proposal + "/";
        if (sch_ask_yes_no(SCH_VIEW_ANSWER, question.c_str())) {
            *identity = proposal;
            return 1;
        }
    }
    // Rejected answers ask again; the loop ends without an identity only when the read returns an
    // empty line, which it also does while closing.
    for (;;) {
        char answer[81];
        if (sch_read_line("\nIdentity = ", answer, sizeof answer) == 0) {
            // With drop_unused set, a current type that has no instances is deleted before giving
            // up.
            if (drop_unused && db.current_type && db.current_type->instance_count == 0)
                sdb_delete_component_type(db.current_type);
            return 0;
        }
        text_upper(answer);
        if (!lib_field_ok(answer)) {
            sch_show_prompt("\nSpace not allowed here.");
            continue;
        }
        // In SCH_IDENTITY_NEW mode an identity already on the level is refused silently and the
        // prompt repeats; SCH_IDENTITY_ANY skips this check.
        if (ask == SCH_IDENTITY_NEW && level && sdb_find_component(level, answer)) continue;
        *identity = answer;
        return 1;
    }
}

// ---- Views and the command loop -------------------------------------------------------

void sch_select_view(int view) {
    gk_select_transformation(view);
    // The view number doubles as the transformation number; only the page view gets precision 1.
    gk_set_text_precision(view == SCH_VIEW_PAGE ? 1 : 0);
}

void sch_start_rubber_band(double from_row, double from_column) {
    double fx, fy;
    // The page point is converted before the page view is selected, so the echo is anchored in
    // page world coordinates.
    sch_page_to_world(from_row, from_column, &fx, &fy);
    sch_select_view(SCH_VIEW_PAGE);
    gk_echo_rubber_band(1, fx, fy);
}

void sch_hide_highlight() {
    const MenuConfig* c = menu_state().config;
    if (!c) return;
    // Hiding the highlight erases the item's place on its panel: the item is drawn normal
    // again, so that its label does not vanish with the highlight.
    if (menu_state().highlighted) {
        const KernelState& k = gk_state();
        // menu_highlight_item can change the current transformation, so the one selected before it
        // is restored.
        const int previous = k.current_transformation ? k.current_transformation->number : 0;
        menu_highlight_item(nullptr);
        gk_select_transformation(previous);
    } else if (gk_segment_exists(c->highlight_segment)) {
        gk_set_visibility(c->highlight_segment, 0);
    }
}

// The order matters: the prompt is flushed and the highlight removed first, then input_pending
// makes the command loop take the same input again in the menu view.
void sch_pass_pick_to_main_loop() {
    sch_flush_prompt();
    sch_hide_highlight();
    menu_state().input_pending = true;
    sch_select_view(SCH_VIEW_MENU);
}

// ---- Pick lists -----------------------------------------------------------------------

SchPickLists& sch_pick_lists() {
    sync_lists();
    return g_engine.lists;
}

void sch_fill_macro_pick_list(int show) {
    // The old list is deleted before its names are cleared, because its entries point into them.
    delete_list(g_engine.lists.macros);
    g_engine.macro_names.clear();
    ring_for_each<CompType>(sdb_state().types, [](CompType* t) {
        if (!is_root_type(t)) g_engine.macro_names.push_back(t->name);
    });
    g_engine.lists.macros = make_list(kMacroBox, 70, g_engine.macro_names, g_engine.macro_entries, show);
    sync_lists();
}

void sch_fill_library_pick_list(int show) {
    delete_list(g_engine.lists.libraries);
    g_engine.library_names.clear();
    ring_for_each<Library>(sdb_state().libraries, [](Library* l) {
        // Locked libraries are left out of the list.
        if (!lib_is_locked(l)) g_engine.library_names.push_back(l->name);
    });
    g_engine.lists.libraries = make_list(kLibraryBox, 20, g_engine.library_names, g_engine.library_entries, show);
    sync_lists();
}

void sch_refresh_macro_pick_list() {
    const ListWindow* l = g_engine.lists.macros;
    // A list whose form exists counts as shown, so it is rebuilt with the same visibility.
    sch_fill_macro_pick_list(l && l->form ? 1 : 0);
}

void sch_add_macro_pick_entry(const std::string& name) {
    // The placeholder is dropped so the new name does not appear after "<empty>".
    if (g_engine.macro_names.size() == 1 && g_engine.macro_names[0] == "<empty>") g_engine.macro_names.clear();
    // The new name goes into a copy: growing macro_names directly could move the strings that the
    // live list's entries still point to before it is deleted.
    std::vector<std::string> names = g_engine.macro_names;
    names.push_back(name);
    delete_list(g_engine.lists.macros);
    g_engine.macro_names = names;
    g_engine.lists.macros = make_list(kMacroBox, 70, g_engine.macro_names, g_engine.macro_entries, 1);
    sync_lists();
}

void sdb_select_picked_macro_type() {
    ListWindow* l = g_engine.lists.macros;
    // A selected index of -1, or one past the names, leaves the current type unchanged.
    if (!l || l->selected < 0 || l->selected >= static_cast<int>(g_engine.macro_names.size())) return;
    // The type is looked up by name, so a type removed since the list was filled gives null and
    // changes nothing.
    CompType* t = sdb_find_component_type(g_engine.macro_names[static_cast<size_t>(l->selected)]);
    if (t && !is_root_type(t)) sdb_state().current_type = t;
}

void sch_free_pick_lists() {
    delete_list(g_engine.lists.macros);
    delete_list(g_engine.lists.libraries);
    // Resets the message flag and the name vectors too, not only the lists.
    g_engine = EngineState{};
}

// ---- Screen ---------------------------------------------------------------------------

void sch_redraw_page_contents() {
    SchematicDatabase& db = sdb_state();
    // The page view is selected even when there is no current page.
    sch_select_view(SCH_VIEW_PAGE);
    if (!db.current_page) return;
    sch_redraw_page(db.current_page, 0, 1);
    sch_draw_page_parts();
    // The part whose symbol is edited shows its identity and type whatever its flags say; the
    // connections stay away while its pins may move.
    const SchProgram& p = sch_program();
    // Mode 2 draws the edited part with its texts, and its connections are skipped.
    if (p.symbol_edited && p.edited_part) sch_draw_part(p.edited_part, 2);
    else sch_redraw_page_connections();
}

void sch_redraw_all() {
    SchematicDatabase& db = sdb_state();
    sch_redraw_page_contents();
    // The menu frame: the main menu and the open submenu.
    menu_draw_panel(MENU_MAIN);
    // A submenu number of 0 or less means no submenu is open.
    if (menu_state().current_submenu > 0) menu_draw_panel(menu_state().current_submenu);
    ring_for_each<ItemRef>(db.scratch_segments, [](ItemRef* r) {
        // Only positive indices of segments that still exist are made visible and highlighted.
        if (r->index > 0 && gk_segment_exists(r->index)) {
            gk_set_visibility(r->index, 1);
            gk_set_highlighting(r->index, 1);
        }
    });
    // The pan panels lie over the page's edges.
    sch_layout_menus();
    // The page view is selected last because drawing the menus changes the view.
    sch_select_view(SCH_VIEW_PAGE);
}

void sch_show_level(int, double x0, double y0, double x1, double y1) {
    SchematicDatabase& db = sdb_state();
    sch_set_page_window(x0, y0, x1, y1);
    gk_clear_viewport(SCH_VIEW_PAGE);
    sch_xy_follow_window();
    // The old page's segments go before the redraw, so none of the earlier view stays behind.
    if (db.current_page) sch_erase_page_segments(db.current_page, 1);
    sch_redraw_all();
    // The buttons and lists a command shows over the page still take picks: they are drawn
    // over the new view.
    sch_draw_forms_over_page();
}

void sch_pan_page(double dx, double dy) {
    const SchPageView& v = sch_page_view();
    double w = v.window[2] - v.window[0], h = v.window[3] - v.window[1];
    // The window keeps its size and is held inside the limits. With limits 0..1000, window
    // 600..800 and dx = 2, x0 = 1000 is clamped to 800. When the page is narrower than the window,
    // max picks limits[0], pinning the window to the left edge.
    double x0 = std::clamp(v.window[0] + dx * w, v.limits[0], std::max(v.limits[0], v.limits[2] - w));
    double y0 = std::clamp(v.window[1] + dy * h, v.limits[1], std::max(v.limits[1], v.limits[3] - h));
    sch_show_level(0, x0, y0, x0 + w, y0 + h);
}

void sch_centre_page(double x, double y) {
    const SchPageView& v = sch_page_view();
    double w = v.window[2] - v.window[0], h = v.window[3] - v.window[1];
    // Example: x = 50 with w = 200 gives -50, which is clamped to limits[0].
    double x0 = std::clamp(x - w / 2, v.limits[0], std::max(v.limits[0], v.limits[2] - w));
    double y0 = std::clamp(y - h / 2, v.limits[1], std::max(v.limits[1], v.limits[3] - h));
    sch_show_level(0, x0, y0, x0 + w, y0 + h);
}

// ---- Database maintenance -------------------------------------------------------------

void sdb_unroute_connection(Connection* c) {
    if (!c) return;
    sch_clear_segment(c->segment);
    sdb_free_route_lists(c);
    // Clears the low three flag bits and sets bit value 1; for example flags 0x0E become 0x09.
    c->flags = static_cast<uint8_t>((c->flags & ~7) | 1);
}

void sdb_remove_pin_from_signal(Signal* s, PinInstance* pin) {
    if (!s || !pin) return;
    // Every cell pointing at the pin is removed, and a change is noted for each one removed.
    ring_for_each<ReferenceCell>(s->pins, [&](ReferenceCell* c) {
        if (c->target != pin) return;
        ring_unlink(c);
        mem_delete(c);
        sdb_note_change(SDB_SIGNAL_CHANGED, s);
    });
    // The pin's own link is cleared only when it points at this signal.
    if (pin->signal == s) pin->signal = nullptr;
}

void sdb_remove_page_connection_ref(Page* page, Signal* s) {
    if (!page || !s) return;
    ring_for_each<ReferenceCell>(page->connections, [&](ReferenceCell* c) {
        auto* conn = static_cast<Connection*>(c->target);
        if (!conn || conn->signal != s) return;
        sdb_note_change(SDB_CONNECTION_UNLISTED, conn);
        // The connection's back pointer to the cell is cleared before the cell is freed.
        if (conn->page_cell == c) conn->page_cell = nullptr;
        ring_unlink(c);
        mem_delete(c);
    });
}

void sdb_drop_empty_connections(Signal* s) {
    if (!s) return;
    ring_for_each<Connection>(s->connections, [&](Connection* c) {
        bool used = false;
        // A connection counts as used when any pin of the signal is placed on the connection's
        // page; pins without a placement do not count.
        ring_for_each<ReferenceCell>(s->pins, [&](ReferenceCell* r) {
            auto* pin = static_cast<PinInstance*>(r->target);
            if (pin && pin->placement && pin->placement->page == c->page) used = true;
        });
        if (used) return;
        // The page's references are removed before the connection is freed.
        sdb_remove_page_connection_ref(c->page, s);
        sdb_free_connection(c);
    });
}

RingNode* sch_collect_part_signals(Placement* const* parts, int count) {
    RingNode* list = ring_new();
    Page* page = sdb_state().current_page;
    for (int i = 0; i < count; ++i) {
        Placement* p = parts[i];
        // Null placements and those on other pages are skipped.
        if (!p || p->page != page) continue;
        for (PinInstance* pin : p->pins)
            if (pin && pin->signal) sdb_add_unique_ref(list, pin->signal);
    }
    return list;
}

void sch_apply_text_visibility(Placement* p) {
    if (!p) return;
    const SchWorkingDefaults& d = sch_defaults();
    // A shown identity clears bit 4 and a hidden one sets it; the type text uses bit 2 the same
    // way.
    p->flags = static_cast<int16_t>(d.component_identity ? p->flags & ~4 : p->flags | 4);
    p->flags = static_cast<int16_t>(d.component_type ? p->flags & ~2 : p->flags | 2);
}
