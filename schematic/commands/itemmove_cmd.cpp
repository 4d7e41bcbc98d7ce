// Moving and copying page texts and polylines, one at a time (Move, Copy) or as the group a
// box encloses (GrpMove, GrpCopy), within the page or onto another page of the level.
//
// A copy is made before the drag and freed again when the drag is cancelled. A page-numbered
// text belongs to its page: it moves within the page but never to another one, and a copy of
// it is a free text. The group's offset is snapped to the snap grid, so a group drawn on the
// grid stays on it.
#include <algorithm>
#include <string>
#include <vector>

#include "schematic/commands/cmdloop.h"
#include "schematic/commands/drawask.h"
#include "schematic/commands/drawcmds.h"
#include "schematic/commands/drawops.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/geometry.h"
#include "schematic/kernel/group.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/pages.h"
#include "schematic/kernel/schprog.h"

namespace {

using namespace scmd;

void show(const std::string& text) { sch_show_prompt(text.c_str()); }

struct Item {
    Text* text;
    Polyline* polyline;
};

bool numbered(const Item& i) { return i.text && (i.text->flags & SCH_TEXT_PAGE_NUMBERED); }

void offset(const Item& i, double drow, double dcolumn) {
    if (i.text) {
        i.text->x = static_cast<float>(i.text->x + drow);
        i.text->y = static_cast<float>(i.text->y + dcolumn);
    } else {
        sch_offset_polyline(i.polyline, drow, dcolumn, false);
    }
}

void relink(const Item& i, Page* page) {
    if (i.text) ring_insert_before(i.text, page->texts);
    else ring_insert_before(i.polyline, page->polylines);
}

void free_item(Item& i) {
    scmd_grid_item(i.text, i.polyline, false);
    if (i.text) sdb_free_text(i.text);
    if (i.polyline) sdb_free_polyline(i.polyline);
}

// Copies of the items on the page; an item that could not be copied is dropped.
std::vector<Item> copies_of(const std::vector<Item>& items, Page* page) {
    std::vector<Item> out;
    for (const Item& i : items) {
        Item c{nullptr, nullptr};
        if (i.text) {
            c.text = sdb_copy_text(i.text, page->texts);
            if (c.text) c.text->flags &= static_cast<uint8_t>(~SCH_TEXT_PAGE_NUMBERED);
        } else {
            c.polyline = sdb_copy_polyline(i.polyline, page->polylines);
        }
        if (c.text || c.polyline) out.push_back(c);
    }
    return out;
}

// The items dragged with the cursor, held at (row, column); 0 when no echo could be made.
int echo(const std::vector<Item>& items, double row, double column) {
    std::vector<const Text*> texts;
    std::vector<const Polyline*> lines;
    for (const Item& i : items) {
        if (i.text) texts.push_back(i.text);
        if (i.polyline) lines.push_back(i.polyline);
    }
    return begin_drag_echo(page_plane(), texts, lines, row, column);
}

// The drag: the next pick on the page places the items by its offset from (row, column)
// (snapped for a group); a pick elsewhere chooses another page. False when a menu pick or
// the end of input cancelled it; *relinked tells that the items went to another page first,
// *page_made that the chooser made a new page.
bool drag(std::vector<Item>& items, double row, double column, bool group, bool* relinked, bool* page_made) {
    int segment = echo(items, row, column);
    for (;;) {
        double r, c;
        Input in = read(&r, &c);
        if (in == INPUT_END) {
            // The echo was drawn over the items where they stand; a deleted segment stays on
            // the screen, so the page is drawn again as the data hold it.
            end_drag_echo(segment);
            if (segment > 0 && sdb_state().current_page && sch_draw_state().drawn_page == sdb_state().current_page)
                sch_redraw_page_contents();
            return false;
        }
        if (in == INPUT_PAGE) {
            end_drag_echo(segment);
            double dr = r - row, dc = c - column;
            if (group) sch_snap_point(&dr, &dc);
            for (const Item& i : items) {
                scmd_grid_item(i.text, i.polyline, false);
                offset(i, dr, dc);
                scmd_grid_item(i.text, i.polyline, true);
            }
            scmd_page_items_changed();
            return true;
        }
        bool stays = false;
        for (const Item& i : items) stays = stays || numbered(i);
        if (stays) {
            show("\nA page-numbered text stays on its page.");
            continue;
        }
        Page* before = sdb_state().current_page;
        for (const Item& i : items) scmd_grid_item(i.text, i.polyline, false);
        end_drag_echo(segment);
        bool made = false;
        sch_select_page(&made);
        if (made) *page_made = true;
        Page* after = sdb_state().current_page;
        if (after && after != before) {
            for (const Item& i : items) relink(i, after);
            *relinked = true;
        }
        for (const Item& i : items) scmd_grid_item(i.text, i.polyline, true);
        if (after) sch_redraw_page_contents();
        // A menu pick in the page chooser ends the command; the items stay where they were.
        if (menu_state().input_pending) return false;
        segment = echo(items, row, column);
    }
}

// Runs a drag of items (copies of them with copy set); copies are freed when it is cancelled.
// A cancelled drag changed the design only when it had moved the items to another page or the
// page chooser had made a new page: a copy given up goes again, and the design is otherwise as
// modified as it was before.
bool drag_items(std::vector<Item> items, double row, double column, bool copy, bool group) {
    Page* page = sdb_state().current_page;
    const int16_t state = sch_program().design_state;
    if (copy) items = copies_of(items, page);
    if (items.empty()) return true;
    bool relinked = false, page_made = false;
    if (drag(items, row, column, group, &relinked, &page_made)) return true;
    if (copy) {
        for (Item& i : items) free_item(i);
        scmd_page_items_changed();
        sch_program().design_state = state;
    }
    if (page_made || (relinked && !copy)) sch_mark_modified();
    return false;
}

bool inside(const int* box, double r0, double c0, double r1, double c1) {
    return box[0] >= std::min(r0, r1) && box[2] <= std::max(r0, r1) && box[1] >= std::min(c0, c1) &&
           box[3] <= std::max(c0, c1);
}

}  // namespace

void scmd_item_move() {
    sch_flush_prompt();
    const bool copy = item_code() == 1220;
    show(item_prompt());
    double row, column;
    while (next_page_point(&row, &column)) {
        Page* page = sdb_state().current_page;
        if (!page) return;
        Item item{scmd_pick_text(page->texts, row, column, true), nullptr};
        int index;
        if (!item.text) item.polyline = sch_pick_polyline_at(page->polylines, row, column, &index, nullptr);
        if (!item.text && !item.polyline) {
            show("\nYou missed");
            continue;
        }
        if (!drag_items({item}, row, column, copy, false)) return;
    }
}

void scmd_group_move() {
    sch_flush_prompt();
    const bool copy = item_code() == 1226;
    for (;;) {
        show(item_prompt());
        double r0, c0, r1, c1;
        if (!next_page_point(&r0, &c0)) return;
        if (!next_page_point(&r1, &c1)) return;
        Page* page = sdb_state().current_page;
        if (!page) return;
        std::vector<Item> items;
        int box[4];
        ring_for_each<Text>(page->texts, [&](Text* t) {
            sch_item_grid_box(t, nullptr, box);
            if (inside(box, r0, c0, r1, c1)) items.push_back({t, nullptr});
        });
        ring_for_each<Polyline>(page->polylines, [&](Polyline* p) {
            sch_item_grid_box(nullptr, p, box);
            if (inside(box, r0, c0, r1, c1)) items.push_back({nullptr, p});
        });
        if (items.empty()) {
            show("\nNothing enclosed");
            continue;
        }
        show("\nDigitise the reference point");
        double row, column;
        if (!next_page_point(&row, &column)) return;
        if (!drag_items(items, row, column, copy, true)) return;
    }
}
