// Page dumps: a page of the design drawn into a picture file for the laser plotter.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/rfile.h"
#include "base/text.h"
#include "graphics/gk.h"
#include "graphics/pfwrite.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "schematic/commands/netfiles.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/pages.h"
#include "schematic/kernel/pageview.h"
#include "schematic/kernel/partdraw.h"
#include "schematic/kernel/schprog.h"

namespace {

// The picture's own transformation while a page is dumped.
constexpr int kDumpView = 10;
// Pages as tall as this against their width or taller keep the picture's height.
constexpr double kTallRatio = 0.7098;
constexpr double kPictureHeight = 0.7071;

constexpr const char* kTooNarrow = "\nSorry, the sheet is too narrow to dump.";

void show(const std::string& text) { sch_show_prompt(text.c_str()); }

// Draws one object of the page into a segment of its own: the object's stored segment is 0 for
// the call and given back afterwards, so that the screen's segments stay as they were; the new
// segment is noted, to go once the picture is closed.
template <class F>
void draw_apart(int16_t& segment, std::vector<int>& made, F draw) {
    int16_t keep = segment;
    segment = 0;
    draw();
    if (segment > 0) made.push_back(segment);
    segment = keep;
}

void draw_page_into_picture(Page* page, bool heading, std::vector<int>& made) {
    if (page->format) draw_apart(page->format->segment, made, [&] { sch_redraw_page(page, 1, heading ? 1 : 0); });
    ring_for_each<ReferenceCell>(page->placements, [&](ReferenceCell* c) {
        auto* p = static_cast<Placement*>(c->target);
        draw_apart(p->segment, made, [&] { sch_draw_part(p, 1); });
    });
    std::vector<Connection*> connections;
    ring_for_each<ReferenceCell>(page->connections, [&](ReferenceCell* c) {
        connections.push_back(static_cast<Connection*>(c->target));
    });
    for (Connection* c : connections) {
        int16_t keep = c->segment;
        c->segment = 0;
        Connection* drawn = c;
        sch_draw_connection(drawn);
        if (!drawn) {
            // The drawing dropped a connection with no pins on the page: its picture on the
            // screen goes with it.
            sch_clear_segment(keep);
            continue;
        }
        if (drawn->segment > 0) made.push_back(drawn->segment);
        drawn->segment = keep;
    }
    // The texts and lines of the page share one segment.
    int16_t& shared = sch_draw_state().page_segment;
    draw_apart(shared, made, [&] {
        shared = static_cast<int16_t>(gk_new_segment_number());
        gk_create_segment(shared);
        ring_for_each<Text>(page->texts, [](Text* t) {
            if (!(t->flags & SCH_TEXT_PAGE_NUMBERED) || net_dump_shows_numbered_text(t->number, t->string))
                sch_draw_text(t, 0, 0);
        });
        ring_for_each<Polyline>(page->polylines, [](Polyline* p) { sch_draw_polyline(p); });
        gk_close_segment();
    });
}

// The typed name of the dump file, lower-cased; empty when the user gives none.
std::string ask_dump_file() {
    char answer[81];
    if (sch_read_line("\nFile name = ", answer, sizeof answer) == 0) return std::string();
    return ascii_lower_copy(answer);
}

}  // namespace

bool net_dump_viewport(double w, double h, double* x, double* y) {
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return false;
    double r = h / w;
    if (r < kTallRatio) {
        *x = 1.0;
        *y = r;
    } else {
        *y = kPictureHeight;
        *x = kPictureHeight / r;
    }
    return true;
}

std::string net_sheet_record(const std::string& format, int width_mm, int height_mm, double x, double y) {
    // The extents as the picture file writes its reals: single precision, six decimals.
    return text_format("GKSM 500 %s %d %d %1.6f %1.6f", format.c_str(), width_mm, height_mm,
                       static_cast<double>(static_cast<float>(x)), static_cast<double>(static_cast<float>(y)));
}

std::vector<std::string> net_dump_file_names(const std::vector<std::string>& page_names) {
    std::vector<std::string> out;
    auto taken = [&](const std::string& name) {
        for (const std::string& o : out)
            if (ascii_equal_nocase(o, name)) return true;
        return false;
    };
    for (const std::string& page : page_names) {
        // Built by appending: GCC 12 warns wrongly about "p" + a string in optimised builds.
        std::string stem = "p";
        stem += ascii_lower_copy(page);
        for (char& c : stem)
            if (c == '/' || c == '\\' || c == ':') c = '_';
        std::string name = stem;
        name += ".mf";
        for (int n = 2; taken(name); ++n) {
            name = stem;
            name += '~';
            name += std::to_string(n);
            name += ".mf";
        }
        out.push_back(name);
    }
    return out;
}

bool net_dump_shows_numbered_text(int number, const std::string& string) {
    return number >= 0 && static_cast<size_t>(number) < string.size();
}

int net_write_dump(const char* name, bool heading) {
    SchematicDatabase& db = sdb_state();
    Page* page = db.current_page;
    SchPageView& v = sch_page_view();
    double w = v.window[2] - v.window[0], h = v.window[3] - v.window[1];
    double x, y;
    if (!page || !net_dump_viewport(w, h, &x, &y)) return -1;
    // The file is made before anything claims to produce it; the picture workstation then
    // writes into it.
    PlatStream* made_file = plat_stream_open(name, PLAT_STREAM_WRITE);
    if (!made_file || plat_stream_close(made_file) != 0) return 0;
    show(text_format("\nProducing: %s", name));
    RecordFile* file = rf_new_sequential(name);
    if (!file) return 0;
    char screen[GK_WS_NAME] = "";
    if (gk_state().current) text_copy(screen, sizeof screen, gk_state().current->name);
    if (screen[0]) gk_deactivate_workstation(screen);
    char terminal[GK_WS_NAME] = "MO";
    GkOpenArgs args{"", sch_program().terminal.window_factor, file};
    if (!gk_open_workstation(terminal, &args)) {
        rf_free(file);
        if (screen[0]) gk_activate_workstation(screen);
        return 0;
    }
    gk_activate_workstation("MO");
    const float window[4] = {static_cast<float>(v.window[0]), static_cast<float>(v.window[1]),
                             static_cast<float>(v.window[2]), static_cast<float>(v.window[3])};
    gk_set_window(kDumpView, window);
    const SheetFormat* f = page->format;
    pf_write_record(net_sheet_record(f ? f->name : std::string(), f ? f->numbers[0] : 0, f ? f->numbers[1] : 0, x, y)
                        .c_str());
    const float viewport[4] = {0.0f, 0.0f, static_cast<float>(x), static_cast<float>(y)};
    gk_set_viewport(kDumpView, viewport);
    SchDrawState& ds = sch_draw_state();
    const Page* shown = ds.drawn_page;
    ds.view = kDumpView;
    gk_select_transformation(kDumpView);
    std::vector<int> made;
    draw_page_into_picture(page, heading, made);
    ds.view = 0;
    ds.drawn_page = shown;
    gk_close_workstation("MO");
    // The picture is closed: the segments made for it go without a trace in the file.
    for (int n : made) gk_delete_segment(n);
    if (screen[0]) gk_activate_workstation(screen);
    gk_delete_transformation(kDumpView);
    sch_select_view(SCH_VIEW_PAGE);
    return pf_last_picture_whole() ? 1 : -2;
}

void net_dump_page() {
    sch_flush_prompt();
    for (;;) {
        sch_select_view(SCH_VIEW_ANSWER);
        bool heading = sch_ask_yes_no(SCH_VIEW_ANSWER, "Do you want the heading?") == 1;
        std::string name = ask_dump_file();
        if (name.empty()) break;
        if (plat_exists(name.c_str())) {
            if (!sch_ask_yes_no(SCH_VIEW_ANSWER, text_format("%s already exists. Supersede it?", name.c_str()).c_str()))
                continue;
            if (plat_remove(name.c_str()) != 0) {
                show(text_format("\nCan't delete the old %s", name.c_str()));
                continue;
            }
        }
        int made = net_write_dump(name.c_str(), heading);
        if (made == -2) {
            show(text_format("\nCan't write %s", name.c_str()));
            continue;
        }
        if (made < 0) {
            show(kTooNarrow);
            break;
        }
        if (made == 0) {
            show(text_format("\nCan't open %s", name.c_str()));
            continue;
        }
        show(" (OK)");
        break;
    }
    sch_hide_highlight();
}

void net_dump_all_pages() {
    sch_flush_prompt();
    SchematicDatabase& db = sdb_state();
    Level* level = db.current_level;
    Page* remembered = db.current_page;
    if (!level || !remembered) return;
    sch_select_view(SCH_VIEW_ANSWER);
    bool heading = sch_ask_yes_no(SCH_VIEW_ANSWER, "Do you want the heading?") == 1;
    if (sch_closing()) {
        // The window was closed at the question: its NO is no answer, nothing is dumped.
        sch_select_view(SCH_VIEW_PAGE);
        return;
    }
    SchFormatState& fs = sch_format_state();
    SheetFormat* format = fs.current;
    std::vector<Page*> pages;
    std::vector<std::string> page_names;
    ring_for_each<Page>(level->pages, [&](Page* p) {
        pages.push_back(p);
        page_names.push_back(p->name);
    });
    std::vector<std::string> names = net_dump_file_names(page_names);
    bool format_changed = false;
    for (size_t i = 0; i < pages.size(); ++i) {
        const char* name = names[i].c_str();
        if (plat_exists(name) && plat_remove(name) != 0) {
            sch_report(text_format("\nCan't delete the old %s. No new %s created.", name, name).c_str());
            continue;
        }
        Page* page = pages[i];
        db.current_page = page;
        SheetFormat* f = page->format ? page->format : fs.current;
        if (f && f != fs.current && sch_read_format(f)) {
            fs.current = f;
            sch_set_format_scale(f);
            sch_set_view(f);
            sch_setup_page(f, f->columns + f->margin_x1 + f->margin_x2, f->rows + f->margin_y, 0);
            format_changed = true;
        }
        // Routing the drawing may do on the way needs this page's map.
        sch_clear_routing_grid();
        sch_build_routing_grid();
        int made = net_write_dump(name, heading);
        if (made == -2) {
            sch_report(text_format("\nCan't write %s", name).c_str());
            continue;
        }
        if (made < 0) {
            sch_report(kTooNarrow);
            continue;
        }
        if (made == 0) {
            sch_report(text_format("\nCan't open %s", name).c_str());
            continue;
        }
        show(" (OK)");
    }
    db.current_page = remembered;
    if (format_changed || fs.current != format) {
        fs.current = format;
        sch_show_page(remembered);
    } else {
        sch_clear_routing_grid();
        sch_build_routing_grid();
    }
    sch_select_view(SCH_VIEW_PAGE);
    sch_hide_highlight();
}
