// The generation pass: the board scan, the plot extent, and every output in its order.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "manufacturing/artwork/art_draw.h"
#include "manufacturing/artwork/art_picture.h"

namespace {

// Describes one output. The extension gets the layer's letter appended in begin_plot. The title
// goes to apf_open, and the creating text opens the progress message.
struct OutputKind {
    const char* extension;
    const char* title;
    const char* creating;
};

const OutputKind TRACK_PLAN = {".tr", "GKSM Track plan", "\nCreating Track plan"};
const OutputKind SCREEN_PRINT = {".pr", "GKSM Screen print", "\nCreating Screen print"};
const OutputKind SOLDER_RESIST = {".sr", "GKSM Solder resist", "\nCreating Solder resist"};
const OutputKind SOLDER_PASTE = {".pa", "GKSM Solder paste", "\nCreating Solder paste"};
const OutputKind GLUE_MASK = {".gl", "GKSM Glue mask", "\nCreating Glue mask"};
const OutputKind DRILL_PLAN = {".dp", "GKSM Drill plan", "\nCreating Drill plan"};
const OutputKind BOARD_OUTLINE = {".br", "GKSM Board outline", "\nCreating Board outline"};

// Tracks narrower than this are drawn in their own pass before everything else in a track plan.
// The scan records, per copper layer, whether any exist.
constexpr int32_t THIN_TRACK = 10;
constexpr double EDGE_LINE_OFFSET = 78;
constexpr double EDGE_LINE_WIDTH = 40;
// Distance of each of a SOT89's two glue spots from its centre point.
constexpr int32_t GLUE_SPOT_OFFSET = 60;

// Reduces a side word to its low bit. Odd values give the non-component side 7 and even values
// give 0, so 9 gives 7 and 8 gives 0.
int side_of(int32_t side_word) { return (side_word & 1) ? 7 : 0; }

// Layer 0 gives 'c', 7 gives 'n' and inner layers their digit. A track plan of layer 3 is
// therefore written as ".tr3".
char side_letter(int layer) { return layer == 0 ? 'c' : layer == 7 ? 'n' : static_cast<char>('0' + layer); }

// The creating message, the extent and the picture start of one plot. False when the plot is
// skipped: a board without an outline has no extent to scale by, or the file can't be made.
bool begin_plot(const OutputKind& kind, int layer, int view) {
    ArtState& a = art_state();
    const ArtExtent extent = art_plot_extent(view);
    // An empty extent means no outline. The message appears once per run because art_generate
    // clears unscaled_reported. Every later plot is still skipped.
    if (extent.width <= 0 || extent.height <= 0) {
        if (!a.unscaled_reported)
            art_message("\nThe board has no outline to scale the plots by: no picture file is created.");
        a.unscaled_reported = true;
        return false;
    }
    char where[64];
    if (layer == 0) std::snprintf(where, sizeof where, "component side of board: ");
    else if (layer == 7) std::snprintf(where, sizeof where, "non-component side of board: ");
    else std::snprintf(where, sizeof where, "internal layer %d: ", layer);
    const std::string extension = std::string(kind.extension) + side_letter(layer);
    art_message("%s file for %s%s%s\n", kind.creating, where, a.design_name.c_str(), extension.c_str());
    // On failure the caller returns before apf_close, so a plot that never opened is never closed.
    if (!apf_open(a.design_name.c_str(), extension.c_str(), kind.title, false)) return false;
    ArtPicture& p = apf_picture();
    // The shift moves the extent's lowest corner to the picture origin.
    p.shift_x = extent.shift_x;
    p.shift_y = extent.shift_y;
    p.board_width = a.header.board_width;
    apf_write_header(extent.width, extent.height, a.format_name.c_str());
    p.line_width = -1;
    apf_set_line_width(0);
    apf_write_text_font();
    return true;
}

void track_plan(int view, int layer) {
    ArtState& a = art_state();
    if (!begin_plot(TRACK_PLAN, layer, view)) return;
    const ArtPlot plot{ART_PLOT_TRACK, view, layer};
    if (a.set.ref_marks) art_draw_reference_marks(view);
    // Thin tracks go first, and only when the scan found some on this layer. The later pass takes
    // the remaining, wider tracks, so no track is drawn twice.
    if (a.scan.thin_tracks[layer]) {
        art_for_each_element([&](const ArtElement& e) {
            if (e.type == PCB_TRACK && e.w[10] == layer && e.w[17] < THIN_TRACK) art_draw_track(e, plot);
        });
    }
    apf_set_line_width(0);
    // Collects the edge number (w[25] & 3) of every edge element whose contacts were drawn. The
    // set collapses repeats, so each board edge gets at most one line.
    std::set<int> edges;
    art_for_each_element([&](const ArtElement& e) {
        switch (e.type) {
            case PCB_TEXT:
                // Only texts with bit 0 of w[18] clear, and only on outer layers. Texts with the
                // bit set belong to the screen print. Layer 7 text drawn in the unmirrored view 0
                // is mirrored.
                if (!(e.w[18] & 1) && e.w[10] == layer && art_is_outer(layer)) art_draw_text(e, view, layer == 7 && view == 0);
                break;
            case PCB_TRACK:
                if (e.w[10] == layer && e.w[17] >= THIN_TRACK) art_draw_track(e, plot);
                break;
            case PCB_EDGE:
                if (art_is_outer(layer) && art_draw_edge_contacts(e, plot)) edges.insert(e.w[25] & 3);
                break;
            case PCB_PLANE:
                // A zero w[13] excludes the blocking areas, which the scan also treats as carrying
                // no copper.
                if (e.w[10] == layer && e.w[24] == 0 && e.w[13] == 0) art_draw_plane(e, plot);
                break;
            case PCB_FLAT_PACK:
                if (art_is_outer(layer)) art_draw_flat_pack_pads(e, plot);
                break;
            default:
                break;
        }
    });
    // Component and via pads are drawn in a pass after tracks, planes and texts.
    art_for_each_element([&](const ArtElement& e) {
        if (e.type == PCB_COMPONENT || e.type == PCB_VIA) art_draw_pads(e, plot);
    });
    if (a.set.outline_in_plans) art_draw_board_outline(view, a.set.inner_artwork);
    if (!edges.empty()) {
        // A line outside each board edge that carries edge-connector contacts.
        const double w = a.header.board_width, h = a.header.board_height, o = EDGE_LINE_OFFSET;
        apf_set_line_width(EDGE_LINE_WIDTH);
        // Edge 0 lies below y 0, 1 right of the width, 2 above the height and 3 left of x 0. On a
        // board 4000 wide, edge 1 gets a line at x 4078 from 0 to the height.
        if (edges.count(0)) apf_write_line(0, -o, w, -o, view);
        if (edges.count(1)) apf_write_line(w + o, 0, w + o, h, view);
        if (edges.count(2)) apf_write_line(0, h + o, w, h + o, view);
        if (edges.count(3)) apf_write_line(-o, 0, -o, h, view);
    }
    apf_close();
}

void voltage_plan(int view, int layer) {
    if (!begin_plot(TRACK_PLAN, layer, view)) return;
    if (art_state().set.ref_marks) art_draw_reference_marks(view);
    art_voltage_plan(layer, view);
    apf_close();
}

void layer_plan(int view, int layer) {
    // The voltages flag of the layer chooses the plan. A flagged layer gets the voltage plan,
    // which has no track, pad or edge passes.
    if (art_state().header.voltages.flag[layer]) voltage_plan(view, layer);
    else track_plan(view, layer);
}

void screen_print(int side) {
    ArtState& a = art_state();
    // The side serves as both layer and view, so the files are ".prc" for side 0 and ".prn" for
    // side 7.
    if (!begin_plot(SCREEN_PRINT, side, side)) return;
    const ArtPlot plot{ART_PLOT_SILK, side, side};
    const int silk = side == 0 ? LAYER_SC : LAYER_SNC;
    if (a.set.ref_marks) art_draw_reference_marks(side);
    art_for_each_element([&](const ArtElement& e) {
        if (e.type == PCB_TRACK && e.w[10] == silk) art_draw_track(e, plot);
        if (e.type == PCB_PLANE && e.w[10] == silk && e.w[24] == 0 && e.w[13] == 0) art_draw_plane(e, plot);
    });
    art_for_each_element([&](const ArtElement& e) {
        // Components that are not members are outlined on the component side always, and on side 7
        // only with outlines_both_sides.
        if (e.type == PCB_COMPONENT && !art_is_member(e) && (side == 0 || a.set.outlines_both_sides))
            art_component_outline(e, side);
        // A pad group shows when w[10] is 0 or matches the side modulo 8. For example, 15 % 8 is
        // 7, and the last test lets a group with 15 reach side 7 even without outlines_both_sides.
        if (e.type == PCB_PAD_GROUP && (e.w[10] == 0 || e.w[10] % 8 == side) &&
            (side == 0 || a.set.outlines_both_sides || e.w[10] == 15))
            art_component_outline(e, side);
    });
    art_for_each_element([&](const ArtElement& e) {
        if (e.type == PCB_FLAT_PACK && !art_is_member(e) && side_of(e.w[10]) == side) art_component_outline(e, side);
    });
    art_for_each_element([&](const ArtElement& e) {
        // Only texts with bit 0 set appear here. A nonzero w[10] puts the text on side 7.
        if (e.type == PCB_TEXT && (e.w[18] & 1) && (e.w[10] != 0 ? 7 : 0) == side) art_draw_text(e, side, false);
    });
    apf_close();
}

void solder_mask(int side, bool paste) {
    ArtState& a = art_state();
    if (!begin_plot(paste ? SOLDER_PASTE : SOLDER_RESIST, side, side)) return;
    const ArtPlot plot{paste ? ART_PLOT_PASTE : ART_PLOT_RESIST, side, side};
    art_for_each_element([&](const ArtElement& e) {
        // Paste takes only flat packs with w[11] above 1 and stops there. Resist takes every flat
        // pack, then component pads and, unless cover_vias is set, via pads.
        if (e.type == PCB_FLAT_PACK && (!paste || e.w[11] > 1)) art_draw_flat_pack_pads(e, plot);
        if (paste) return;
        if (e.type == PCB_COMPONENT || (e.type == PCB_VIA && !a.set.cover_vias)) art_draw_pads(e, plot);
    });
    apf_close();
}

// Shared by the glue mask and the glue coordinate file, so both list the same spots.
std::vector<ArtPointD> glue_spots(int side) {
    std::vector<ArtPointD> spots;
    art_for_each_element([&](const ArtElement& e) {
        if (e.type == PCB_FLAT_PACK && e.w[11] > 1 && side_of(e.w[10]) == side) {
            char name[96];
            ws_get_text(art_state().store, e.record, 20, name, sizeof name, 8);
            const double x = e.w[12], y = e.w[13];
            // The name is read as 8 characters from word 20, so the comparison uses the
            // space-padded form. A SOT89 at (1000,500) with bit 0 of w[25] clear gets spots at
            // (940,500) and (1060,500).
            if (std::strcmp(name, "SOT89   ") == 0) {
                // Two spots on either side of the middle, along the body.
                const bool along_y = (e.w[25] & 1) != 0;
                const double dx = along_y ? 0 : GLUE_SPOT_OFFSET, dy = along_y ? GLUE_SPOT_OFFSET : 0;
                spots.push_back({x - dx, y - dy});
                spots.push_back({x + dx, y + dy});
            } else {
                spots.push_back({x, y});
            }
        }
        // The spot is the rounded midpoint of (w[2],w[3]) and (w[4],w[5]). For example, (100,200)
        // and (301,200) give (201,200). Only values of w[10] above 7 qualify, and side_of still
        // uses their low bit.
        if (e.type == PCB_PAD_GROUP && e.w[10] > 7 && e.w[9] > 1 && side_of(e.w[10]) == side)
            spots.push_back({std::round((e.w[2] + e.w[4]) / 2.0), std::round((e.w[3] + e.w[5]) / 2.0)});
    });
    return spots;
}

void glue_mask(int side) {
    if (!begin_plot(GLUE_MASK, side, side)) return;
    const double radius = art_state().set.glue_diameter / 2.0;
    for (const ArtPointD& p : glue_spots(side)) apf_write_flash(APF_ROUND, p.x, p.y, side, radius, 0, 0, 0);
    apf_close();
}

void drill_plan(int side) {
    ArtState& a = art_state();
    if (!begin_plot(DRILL_PLAN, side, side)) return;
    const ArtPlot plot{ART_PLOT_DRILL, side, side};
    if (a.set.ref_marks) art_draw_reference_marks(side);
    art_for_each_element([&](const ArtElement& e) {
        if (e.type == PCB_COMPONENT || e.type == PCB_VIA || e.type == PCB_EDGE) art_draw_drill_marks(e, plot);
    });
    // The drill plan always carries the outline, without the inner artwork.
    art_draw_board_outline(side, false);
    apf_close();
}

void board_outline_file() {
    if (!begin_plot(BOARD_OUTLINE, 0, 0)) return;
    art_draw_board_outline(0, false);
    apf_close();
}

}  // namespace

// Makes one pass over the elements and fills a fresh ArtScan. Storing it whole at the end leaves
// no flags from an earlier scan.
void art_scan_board() {
    ArtState& a = art_state();
    ArtScan s{};
    const VoltageLayerTable& v = a.header.voltages;
    auto copper = [](int32_t layer) { return layer >= 0 && layer <= 7; };
    art_for_each_element([&](const ArtElement& e) {
        const int32_t layer = e.w[10];
        switch (e.type) {
            case PCB_TEXT:
                if (!(e.w[18] & 1) && copper(layer)) s.layer_used[layer] = true;
                break;
            case PCB_TRACK:
                // The floating-end check comes before the layer test, so a track on any layer
                // counts.
                if (e.w[8] < 0 || e.w[9] < 0) s.floating_tracks = true;
                if (!copper(layer)) break;
                s.layer_used[layer] = true;
                if (e.w[17] < THIN_TRACK) s.thin_tracks[layer] = true;
                if (v.flag[layer]) s.tracks_on_voltage_layers = true;
                break;
            case PCB_PLANE:
                // Blocking areas carry no copper.
                if (layer < 0 || e.w[13] != 0) break;
                s.has_planes = true;
                if (copper(layer)) s.layer_used[layer] = true;
                // Outside fill is a copper plane with w[24] 0 and bit 0 of w[12] set.
                if (e.w[24] == 0 && (e.w[12] & 1)) s.outside_fill = true;
                break;
            case PCB_FLAT_PACK:
                // The flag is indexed by the low bit of w[10], so any value lands in 0 or 1.
                s.flat_packs[e.w[10] & 1] = true;
                break;
            default:
                break;
        }
    });
    a.scan = s;
}

ArtExtent art_plot_extent(int view) {
    const ArtState& a = art_state();
    ArtExtent x{};
    const int32_t bw = a.header.board_width, bh = a.header.board_height;
    // Old layouts use the board size. With reference marks, 197 is added on every side for the
    // 197-unit corner strokes, which gives +394 and a shift of 197.
    if (a.drawing.old_layout) {
        if (a.set.ref_marks) return {bw + 394, bh + 394, 197, 197};
        return {bw, bh, 0, 0};
    }
    // The extent starts at zero, so the origin is always inside it. Outline x from 0 to 4000 with
    // marks reaching −200 gives width 4200 and shift_x 200. With no outline and no marks the width
    // is 0, and begin_plot skips the plot.
    int64_t min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    auto take = [&](const std::vector<PcbPolyline>& lines) {
        for (const PcbPolyline& line : lines) {
            for (const PcbPoint& p : line) {
                // The extent of the view the plot shows: a mirrored view turns x round.
                const int64_t px = view == 7 ? static_cast<int64_t>(bw) - p.x : p.x;
                min_x = std::min(min_x, px);
                max_x = std::max(max_x, px);
                min_y = std::min<int64_t>(min_y, p.y);
                max_y = std::max<int64_t>(max_y, p.y);
            }
        }
    };
    take(a.drawing.outline);
    if (a.set.ref_marks) take(a.drawing.reference_marks);
    x.width = static_cast<int32_t>(max_x - min_x);
    x.height = static_cast<int32_t>(max_y - min_y);
    x.shift_x = static_cast<int32_t>(-min_x);
    x.shift_y = static_cast<int32_t>(-min_y);
    return x;
}

void art_collect_plane_pads() {
    ArtState& a = art_state();
    a.plane_pads.clear();
    a.plane_of_pad.clear();
    std::set<int32_t> planes;
    art_for_each_element([&](const ArtElement& e) {
        // Copper planes are those with w[24] 0 and an even w[13]. Their record numbers are what
        // pad connection words name.
        if (e.type == PCB_PLANE && e.w[24] == 0 && e.w[13] % 2 == 0) planes.insert(e.record);
    });
    if (planes.empty()) return;
    art_for_each_element([&](const ArtElement& e) {
        if (e.type != PCB_COMPONENT && e.type != PCB_VIA) return;
        // Pads are numbered from 1 to w[11]. Each pad's connection words are searched, and the
        // first word naming a plane wins. This ties a pad to one plane, and art_draw_plane opens a
        // hole for it.
        for (int32_t i = 1; i <= e.w[11]; ++i) {
            int32_t first = 0;
            const int32_t count = pcb_pad_connection_words(e.type, e.w[6], e.w[11], i, &first);
            for (int32_t k = 0; k < count; ++k) {
                const int32_t v = e.word(first + k);
                if (v > 0 && planes.count(v)) {
                    a.plane_pads.push_back({e.record, i, v});
                    a.plane_of_pad.emplace(art_pad_key(e.record, i), v);
                    break;
                }
            }
        }
    });
}

// Runs the whole pass: reset, scan, drill sizes, plane pads, parameters, pages, then each chosen
// output in a fixed order.
void art_generate() {
    ArtState& a = art_state();
    a.scan = ArtScan{};
    a.set = ArtSettings{};
    a.drill_table_written = false;
    a.unscaled_reported = false;
    art_scan_board();
    // When the drill sizes can't be collected, quit is set and nothing is written.
    if (!art_collect_drill_sizes()) {
        a.quit = true;
        return;
    }
    if (a.scan.floating_tracks && !a.quit)
        art_message("\nWARNING! Floating track ends detected. Plots may be faulty.");
    if (a.scan.has_planes) art_collect_plane_pads();
    art_load_parameters();
    art_apply_parameters();
    // A parameter page that returns anything other than ART_PAGES_GO ends the run before any
    // output.
    if (a.pages.parameter_pages && a.pages.parameter_pages() != ART_PAGES_GO) a.quit = true;
    if (a.quit) return;
    // The parameters are applied a second time, after the pages have run.
    art_apply_parameters();
    art_default_drill_categories();
    if (a.pages.drill_pages) a.pages.drill_pages();
    const ArtSettings& s = a.set;
    // Every output checks quit, so a quit set during one output stops all the later ones.
    auto go = [&]() { return !a.quit; };
    if (s.plan[0] && go()) layer_plan(0, 0);
    // With reverse_nc the non-component plan uses view 0. With reverse_inner the inner layers use
    // view 7.
    if (s.plan[7] && go()) layer_plan(s.reverse_nc ? 0 : 7, 7);
    for (int k = 1; k <= 6; ++k)
        if (s.plan[k] && go()) layer_plan(s.reverse_inner ? 7 : 0, k);
    for (int i = 0; i < 2; ++i)
        if (s.silk[i] && go()) screen_print(i * 7);
    for (int i = 0; i < 2; ++i)
        if (s.resist[i] && go()) solder_mask(i * 7, false);
    for (int i = 0; i < 2; ++i)
        if (s.paste[i] && go()) solder_mask(i * 7, true);
    for (int i = 0; i < 2; ++i)
        if (s.glue_mask[i] && go()) glue_mask(i * 7);
    for (int i = 0; i < 2; ++i)
        if (s.glue_coords[i] && go()) art_write_glue_coordinates(i * 7, glue_spots(i * 7));
    for (int i = 0; i < 2; ++i)
        if (s.drill_plan[i] && go()) drill_plan(i * 7);
    if (s.drill_table && go()) art_drill_table_picture();
    for (int i = 0; i < 2; ++i)
        if (s.hole_file[i] && go()) art_write_hole_file(i * 7);
    if (s.outline_file && go()) board_outline_file();
}
