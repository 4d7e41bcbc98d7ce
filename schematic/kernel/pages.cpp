// Pages: showing, choosing and selecting pages, placing a text.
#include "schematic/kernel/pages.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/text.h"
#include "graphics/editor/input.h"
#include "graphics/editor/menu.h"
#include "graphics/gk.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/editor.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/pageview.h"
#include "schematic/kernel/partdraw.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"
#include "schematic/kernel/status.h"
#include "schematic/library/libcodec.h"

namespace {

// The page chooser over the page (NDC): up to ten rows of 20 characters from the top.
const float kChooserBox[4] = {0.30f, 0.20f, 0.54f, 0.56f};
constexpr double kChooserRow = 0.036;
constexpr int kChooserRows = 10;
constexpr int kChooserWidth = 20;

bool fetching() {
    const MenuItem* item = menu_state().current_item;
    return item && item->label && std::strncmp(item->label, "FETCH", 5) == 0;
}

// Asks the name of a new page: empty on an empty answer; a name with a blank is refused.
std::string ask_new_page_name() {
    for (;;) {
        char answer[81];
        if (sch_read_line("\nNew work page = ", answer, sizeof answer) == 0) return std::string();
        if (lib_field_ok(answer)) return answer;
        sch_show_prompt("\nSpace not allowed here.");
    }
}

// Shows the entries and returns the index picked; -1 when nothing was picked (a pick in the
// menus, which is left for the command loop).
int run_list(std::vector<std::string>& names) {
    sch_hide_highlight();
    return sch_choose_from_list(names, kChooserBox, kChooserRow, kChooserRows, kChooserWidth, true);
}

}  // namespace

void sch_show_page(Page* page) {
    if (!page) return;
    SchematicDatabase& db = sdb_state();
    db.current_page = page;
    SheetFormat* f = page->format ? page->format : sch_format_state().current;
    if (f && sch_read_format(f)) {
        page->format = f;
        sch_format_state().current = f;
        sch_set_view(f);
        sch_set_format_scale(f);
        sch_setup_page(f, f->columns + f->margin_x1 + f->margin_x2, f->rows + f->margin_y, 1);
    }
    sch_xy_follow_window();
    sch_build_routing_grid();
    gk_clear_viewport(SCH_VIEW_PAGE);
    sch_select_view(SCH_VIEW_PAGE);
    sch_redraw_page(page, 0, 1);
    sch_draw_page_parts();
    sch_redraw_page_connections();
    sch_layout_menus();
    sch_select_view(SCH_VIEW_PAGE);
}

Page* sch_choose_page(bool* made) {
    SchematicDatabase& db = sdb_state();
    if (made) *made = false;
    Level* level = db.current_level;
    if (!level) return nullptr;
    bool fetch = fetching();
    for (;;) {
        std::vector<std::string> names;
        if (!fetch) names.push_back("<-- QUIT -->");
        names.push_back("BRAND NEW");
        size_t first_page = names.size();
        ring_for_each<Page>(level->pages, [&](Page* p) { names.push_back((p == db.current_page ? "*" : " ") + p->name); });
        const int picked = run_list(names);
        // A close of the window or a pick in the menus ends the choice without a page (FETCH
        // shows the first one), rather than taking it for the first entry, BRAND NEW in FETCH,
        // and asking its name; the menu pick then runs its command.
        if (sch_closing() || picked < 0) return nullptr;
        const size_t chosen = static_cast<size_t>(picked);
        if (!fetch && chosen == 0) return nullptr;
        std::string name;
        if (chosen < first_page) {
            name = ask_new_page_name();
            if (name.empty()) {
                if (!fetch) return nullptr;
                sch_show_prompt("\nSelect a page, please.");
                continue;
            }
        } else {
            name = names[chosen].substr(1);
        }
        if (Page* p = sdb_find_page(level, name)) return p;
        Page* p = sdb_new_page(name, sch_format_state().current, level);
        if (p && made) *made = true;
        return p;
    }
}

void sch_select_page(bool* made_page) {
    SchematicDatabase& db = sdb_state();
    sch_show_prompt("\nSelect page!");
    bool made = false;
    Page* page = sch_choose_page(&made);
    if (made_page) *made_page = made;
    if (!page || page == db.current_page) return;
    gk_clear_viewport(SCH_VIEW_PAGE);
    if (Page* old = db.current_page) sch_erase_page_segments(old, 1);
    sch_show_page(page);
}

int sch_place_text(Text* text) {
    char answer[81];
    if (!text || sch_read_line("\nText string = ", answer, sizeof answer) == 0) return 0;
    const SchPageView& v = sch_page_view();
    for (;;) {
        const EditorInput in = editor_next_input(-1, 0, 0);
        if (editor_input_ends_command(in)) return 0;
        if (in.view != SCH_VIEW_PAGE) return 0;
        const double x = in.x, y = in.y;
        if (x < v.limits[0] || x > v.limits[2] || y < v.limits[1] || y > v.limits[3]) {
            sch_show_prompt("\nYou must put it somewhere on the sheet.");
            continue;
        }
        double row, column;
        sch_world_to_page(x, y, &row, &column);
        text->x = static_cast<float>(row);
        text->y = static_cast<float>(column);
        text->string = answer;
        return 1;
    }
}
