// FORMAT: the current page takes another sheet format.
//
// The page's format is part of the design (the design library keeps it with the page), so a
// new format marks the design modified and EXIT offers to save it.
#include <algorithm>
#include <string>
#include <vector>

#include "graphics/gk.h"
#include "graphics/lists.h"
#include "schematic/commands/commands.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/pagetexts.h"
#include "schematic/kernel/pageview.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"
#include "schematic/kernel/status.h"

namespace {

// The list of format names, over the page (NDC).
const float kListBox[4] = {0.30f, 0.25f, 0.52f, 0.50f};
constexpr double kRowHeight = 0.03;
constexpr int kNameWidth = 16;

// Shows the format names until one is picked; null when the user picked in the menus (the
// pick is then left for the command loop) or the input ended.
SheetFormat* choose_format() {
    std::vector<SheetFormat*> formats;
    std::vector<std::string> names;
    ring_for_each<SheetFormat>(sdb_state().formats, [&](SheetFormat* f) {
        formats.push_back(f);
        names.push_back(f->name);
    });
    // Rows of one cell height each, up to eight, hanging from the top of the box.
    int k = sch_choose_from_list(names, kListBox, kRowHeight, 8, kNameWidth, true);
    return k < 0 ? nullptr : formats[static_cast<size_t>(k)];
}

}  // namespace

bool sch_set_page_format(SheetFormat* format, SchPolylineRows polylines) {
    Page* page = sdb_state().current_page;
    if (!format || !page) return false;
    std::string error;
    if (!sch_read_format(format, &error)) {
        std::string message = "\nBad format specification " + format->name + ": " + error;
        sch_report(message.c_str());
        return false;
    }
    if (format == page->format) return true;
    gk_clear_viewport(SCH_VIEW_PAGE);
    sch_erase_page_segments(page, 1);
    if (polylines == SCH_POLYLINES_FROM_TOP && page->format) {
        // Mirrored about the old row count, then back about the new one (as a double).
        const float old_rows = page->format->rows;
        const double new_rows = format->rows;
        ring_for_each<Polyline>(page->polylines, [&](Polyline* q) {
            for (size_t k = 0; k < q->points.size(); k += 2) {
                const float from_top = old_rows - q->points[k];
                q->points[k] = static_cast<float>(new_rows - from_top);
            }
        });
    }
    page->format = format;
    sch_remake_page_texts(page);
    sch_format_state().current = format;
    sch_set_format_scale(format);
    sch_setup_page(format, format->columns + format->margin_x1 + format->margin_x2, format->rows + format->margin_y, 1);
    sch_xy_follow_window();
    sch_build_routing_grid();
    sch_redraw_all();
    sch_mark_modified();
    return true;
}

void sch_format_command() {
    sch_flush_prompt();
    if (!sdb_state().current_page) return;
    if (SheetFormat* format = choose_format()) sch_set_page_format(format);
}
