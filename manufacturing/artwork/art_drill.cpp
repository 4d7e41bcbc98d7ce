// Drilling data: the drill table, the hole coordinate files (Excellon or generic), the
// drill-table document and the drill-table picture.
#include <cmath>
#include <cstdio>
#include <string>

#include "manufacturing/artwork/art_draw.h"
#include "manufacturing/artwork/art_picture.h"
#include "platform/ascii.h"
#include "platform/files.h"

namespace {

// The drill-table picture: 65 mm wide, the table 55 mm, rows 5 mm high.
constexpr int32_t TABLE_PICTURE_WIDTH = 2559;
// Sizes here are board units at 39.37 per millimetre (thousandths of an inch, as inch_text reads
// them): 55 mm gives 2165.
constexpr int32_t TABLE_WIDTH = 2165;
constexpr double MM5 = 5 * 39.37;
constexpr double TABLE_TEXT = 117;

// std::lround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
int32_t rounded(double v) { return static_cast<int32_t>(std::lround(v)); }

// Millimetres with two decimals, exactly: hundredths rounded half away from zero.
std::string mm_text(int64_t units) {
    const bool negative = units < 0;
    const int64_t magnitude = negative ? -units : units;
    // Integer arithmetic keeps the result exact: 1 unit gives (254 + 50) / 100 = 3, so "0.03"; 100
    // units give 25450 / 100 = 254, so "2.54". The sign is put on afterwards, so -1 gives "-0.03".
    const int64_t hundredths = (magnitude * 254 + 50) / 100;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%lld.%02lld", negative ? "-" : "", static_cast<long long>(hundredths / 100),
                  static_cast<long long>(hundredths % 100));
    return buf;
}

// Inches with three decimals from board units, exactly.
std::string inch_text(int64_t units) {
    // Example: 1234 gives "1.234" and -5 gives "-0.005".
    const bool negative = units < 0;
    const int64_t magnitude = negative ? -units : units;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%lld.%03lld", negative ? "-" : "", static_cast<long long>(magnitude / 1000),
                  static_cast<long long>(magnitude % 1000));
    return buf;
}

// A size as the drill outputs show it: "%4.2f" millimetres (art_mm_value) or "%5.3f" inches.
std::string size_text(int32_t size, bool mm, const char* mm_format, const char* inch_format) {
    // mm_format receives a double and inch_format a string, so the inch format must use a string
    // conversion such as "%5s".
    char buf[48];
    if (mm) std::snprintf(buf, sizeof buf, mm_format, art_mm_value(size, 2));
    else std::snprintf(buf, sizeof buf, inch_format, inch_text(size).c_str());
    return buf;
}

// Builds a coordinate file in memory, one line per call of line() or hole(); nothing goes to disk
// until write_file.
struct HoleWriter {
    std::string text;
    int side;
    bool excellon;
    bool mm;
    int32_t shift_x = 0, shift_y = 0;

    void line(const std::string& l) { text += l + "\n"; }

    void hole(int32_t x, int32_t y) {
        // The non-component side is mirrored across the board width before the shift: with width
        // 4000, x 1000 becomes 3000.
        int64_t hx = side == 7 ? static_cast<int64_t>(art_state().header.board_width) - x : x;
        int64_t hy = y;
        hx += shift_x;
        hy += shift_y;
        char buf[96];
        if (excellon) {
            // Hundredths of a millimetre (truncated) or thousandths of an inch.
            if (mm) {
                // Integer division truncates toward zero: 1000 units give 2540, printed
                // zero-padded to at least five digits as X02540.
                hx = hx * 254 / 100;
                hy = hy * 254 / 100;
            }
            std::snprintf(buf, sizeof buf, "X%05lldY%05lld", static_cast<long long>(hx), static_cast<long long>(hy));
        } else if (mm) {
            std::snprintf(buf, sizeof buf, "%s, %s", mm_text(hx).c_str(), mm_text(hy).c_str());
        } else {
            std::snprintf(buf, sizeof buf, "%s, %s", inch_text(hx).c_str(), inch_text(hy).c_str());
        }
        line(buf);
    }
};

HoleWriter hole_writer(int side, bool mm) {
    const ArtState& a = art_state();
    HoleWriter w;
    w.side = side;
    w.excellon = a.set.excellon;
    w.mm = mm;
    // Only when same_origin is set are the holes shifted by the side's plot extent, so they share
    // their origin with the plots.
    if (a.set.same_origin) {
        ArtExtent extent = art_plot_extent(side);
        w.shift_x = extent.shift_x;
        w.shift_y = extent.shift_y;
    }
    return w;
}

// Reports the failure itself, so callers need only the result.
bool write_file(const std::string& name, const std::string& text) {
    if (plat_replace_file(name.c_str(), text.data(), text.size()) == 0) return true;
    art_message("\nCan't open %s", name.c_str());
    return false;
}

// Probes that a file can be made (a new empty probe is removed again).
bool can_create(const std::string& name) {
    const bool existed = plat_exists(name.c_str());
    int h = plat_open(name.c_str(), PLAT_WRITE | PLAT_CREATE);
    if (h < 0) return false;
    plat_close(h);
    if (!existed) plat_remove(name.c_str());
    return true;
}


}  // namespace

// Vias all count as size 0 and not plain; components are keyed by word 10 and by word 9 being
// negative (plain). Word 11 gives the holes, with negative counts taken as 0.
bool art_collect_drill_sizes() {
    ArtState& a = art_state();
    a.drills.clear();
    bool too_many = false;
    art_for_each_element([&](const ArtElement& e) {
        if (e.type != PCB_COMPONENT && e.type != PCB_VIA) return;
        const int32_t size = e.type == PCB_VIA ? 0 : e.w[10];
        const int32_t plain = e.type == PCB_VIA ? 0 : (e.w[9] < 0 ? 1 : 0);
        const int32_t count = e.w[11] > 0 ? e.w[11] : 0;
        // A size that is already known is merged before the limit check, so only distinct size and
        // plain pairs count toward ART_MAX_DRILLS.
        for (ArtDrillRow& d : a.drills) {
            if (d.size == size && d.plain == plain) {
                d.count += count;
                return;
            }
        }
        if (a.drills.size() >= static_cast<size_t>(ART_MAX_DRILLS)) {
            // The walk goes on but adds no rows; the whole list is cleared below.
            too_many = true;
            return;
        }
        a.drills.push_back({size, count, plain, 0});
    });
    if (too_many) {
        a.drills.clear();
        art_message("\nMore than %d drill sizes on the board; no output created.", ART_MAX_DRILLS);
        return false;
    }
    // Neighbour swaps until a pass swaps nothing: rows of one size keep their order.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 0; i + 1 < a.drills.size(); ++i) {
            if (a.drills[i].size > a.drills[i + 1].size) {
                std::swap(a.drills[i], a.drills[i + 1]);
                swapped = true;
            }
        }
    }
    return true;
}

void art_default_drill_categories() {
    ArtState& a = art_state();
    for (size_t i = 0; i < a.drills.size(); ++i) {
        ArtDrillRow& d = a.drills[i];
        // Rows get letters by position ('A' for the first, 'B' for the second); a remembered row
        // with the same size and plain flag and a non-zero code wins, the first such one found.
        d.category = 'A' + static_cast<int32_t>(i);
        for (const ArtPbaDrill& p : a.pba_drills) {
            if (p.size != d.size || p.plain != d.plain || p.code == 0) continue;
            d.category = p.code;
            break;
        }
    }
}

int32_t art_drill_size(const ArtDrillRow& row) {
    // The via row takes its size from the applied settings, so art_apply_parameters must have run
    // first.
    return row.size == 0 ? art_state().set.via_drill : row.size;
}

std::string art_drill_row_label(const ArtDrillRow& row) {
    const bool mm = art_state().set.drill_mm;
    const int32_t size = art_drill_size(row);
    char buf[96];
    const std::string value = mm ? "" : inch_text(size);
    if (row.size == 0) {
        // Example in inches: a via row of size 35 with 12 holes reads "Drill size = 0.035 in  via
        // 12 holes  Cat".
        if (mm) std::snprintf(buf, sizeof buf, "Drill size = %5.2f mm  via  %4d holes  Cat", art_mm_value(size, 2), row.count);
        else std::snprintf(buf, sizeof buf, "Drill size = %5s in  via  %4d holes  Cat", value.c_str(), row.count);
    } else {
        const char* kind = row.plain ? "plain" : "     ";
        if (mm) std::snprintf(buf, sizeof buf, "Drill size = %5.2f mm %s %4d holes  Cat", art_mm_value(size, 2), kind, row.count);
        else std::snprintf(buf, sizeof buf, "Drill size = %5s in %s %4d holes  Cat", value.c_str(), kind, row.count);
    }
    return buf;
}

void art_write_hole_file(int side) {
    ArtState& a = art_state();
    const std::string doc_name = ascii_lower_copy(a.design_name + ".doc");
    // The document file is probed first; failing it sets a.quit, which art_apply_parameters then
    // reads when it enables the via drill row.
    if (!can_create(doc_name)) {
        art_message("\nCan't open %s", doc_name.c_str());
        a.quit = true;
        return;
    }
    const std::string letter = side == 7 ? "n" : "c";
    art_message("\nCreating Hole coordinate file for %s of board: %s.ho%s\n",
                side == 7 ? "non-component side" : "component side", a.design_name.c_str(), letter.c_str());
    const std::string hole_name = ascii_lower_copy(a.design_name + ".ho" + letter);
    if (!can_create(hole_name)) {
        art_message("\nCan't open %s", hole_name.c_str());
        return;
    }
    HoleWriter w = hole_writer(side, a.set.hole_mm);
    std::string doc;
    // Only the generic format gets a title line; the "%", G90 and M71 or M72 lines are written in
    // either format, but only when there are drill rows.
    if (!w.excellon) w.line("GKSM Hole coordinate");
    if (!a.drills.empty()) {
        w.line("%");
        w.line("G90");
        w.line(w.mm ? "M71" : "M72");
        doc += "Drill Table\r\n\r\n";
    }
    for (size_t t = 0; t < a.drills.size(); ++t) {
        const ArtDrillRow& row = a.drills[t];
        const int32_t size = art_drill_size(row);
        char buf[96];
        // Tools are numbered from 1 in table order (T01, T02, …); the generic format names each
        // group by its size instead.
        if (w.excellon) std::snprintf(buf, sizeof buf, "T%02d", static_cast<int>(t + 1));
        else std::snprintf(buf, sizeof buf, "D%s", size_text(size, a.set.drill_mm, "%4.2f", "%5s").c_str());
        w.line(buf);
        if (w.excellon) std::snprintf(buf, sizeof buf, "T%02d = ", static_cast<int>(t + 1));
        else std::snprintf(buf, sizeof buf, "Drill = ");
        doc += buf;
        doc += size_text(size, a.set.drill_mm, "%4.2f mm", "%5s Inch");
        std::snprintf(buf, sizeof buf, ", quantity = %d%s\r\n", row.count,
                      row.size == 0 ? ", vias" : row.plain ? ", plain holes" : "");
        doc += buf;
        art_for_each_element([&](const ArtElement& e) {
            // The same keys as in art_collect_drill_sizes pick a row's elements, and each row
            // walks the whole element chain again.
            const bool match = (e.type == PCB_COMPONENT && e.w[10] == row.size && (e.w[9] < 0 ? 1 : 0) == row.plain) ||
                               (e.type == PCB_VIA && row.size == 0 && row.plain == 0);
            if (!match) return;
            for (int32_t i = 1; i <= e.w[11]; ++i) {
                int32_t x = 0, y = 0;
                // Pads are numbered from 1 to word 11; a pad whose position cannot be found is
                // skipped.
                if (pcb_pad_position_at(a.store, e.record, e.type, i, &x, &y)) w.hole(x, y);
            }
        });
    }
    if (w.excellon) w.line("M30");
    // Both files are written from memory at the end; the document is written even when the hole
    // file fails.
    write_file(hole_name, w.text);
    write_file(doc_name, doc);
}

void art_write_glue_coordinates(int side, const std::vector<ArtPointD>& spots) {
    ArtState& a = art_state();
    const std::string letter = side == 7 ? "n" : "c";
    art_message("\nCreating Glue coordinate file for %s of board: %s.gc%s\n",
                side == 7 ? "non-component side" : "component side", a.design_name.c_str(), letter.c_str());
    const std::string name = ascii_lower_copy(a.design_name + ".gc" + letter);
    if (!can_create(name)) {
        art_message("\nCan't open %s", name.c_str());
        return;
    }
    HoleWriter w = hole_writer(side, a.set.glue_mm);
    w.line("GKSM Glue coordinate");
    // Spot coordinates are truncated toward zero to whole board units.
    for (const ArtPointD& p : spots) w.hole(static_cast<int32_t>(p.x), static_cast<int32_t>(p.y));
    write_file(name, w.text);
}

void art_drill_table_picture() {
    ArtState& a = art_state();
    if (a.drill_table_written) return;
    // The flag is set before the picture is opened, so a failed open is not tried again later in
    // the run.
    a.drill_table_written = true;
    art_message("\nCreating Drill table file: %s.drt\n", a.design_name.c_str());
    if (!apf_open(a.design_name.c_str(), ".DRT", "GKSM Drill Table", false)) return;
    const int32_t n = static_cast<int32_t>(a.drills.size());
    // n drill rows and two header rows of 5 mm each, plus 10 mm. Example: n = 3 gives 35 × 39.37 =
    // 1377.95, rounded to 1378; H = 25 × 39.37 = 984.25, rounded to 984.
    const int32_t height = rounded((5.0 * (n + 2) + 10) * 39.37);
    const int32_t H = rounded(5.0 * (n + 2) * 39.37);
    const int32_t W = TABLE_WIDTH;
    ArtPicture& p = apf_picture();
    p.shift_x = p.shift_y = 0;
    p.board_width = 0;
    apf_write_header(TABLE_PICTURE_WIDTH, height, "Drill_Table");
    p.line_width = -1;
    apf_set_line_width(0);
    apf_write_text_font();
    apf_set_text(TABLE_TEXT, 0, false);
    art_write_points(APF_POLYLINE, {{0, 0}, {1.0 * W, 0}, {1.0 * W, 1.0 * H}, {0, 1.0 * H}, {0, 0}}, 0);
    // 197 units is about 5 mm, so these lines close the title row and the heading row.
    apf_write_line(0, H - 197, W, H - 197, 0);
    apf_write_line(0, H - 394, W, H - 394, 0);
    // The column lines stop below the title row, so the title spans the full width.
    for (double x : {197.0, 1063.0, 1575.0}) apf_write_line(x, 0, x, H - 197, 0);
    apf_write_text(157, H - 157, 0, "   DRILL TABLE");
    apf_write_text(236, H - 354, 0, a.set.drill_mm ? "SIZE mm QTY.Type" : "SIZE in QTY.Type");
    for (int32_t t = 0; t < n; ++t) {
        const ArtDrillRow& row = a.drills[static_cast<size_t>(t)];
        // Row t sits 14 + 5t mm below the top: t = 0 gives 551 units, so y = H - 551.
        const double y = H - rounded((5.0 * t + 14) * 39.37);
        // A row whose category is not positive gets no letter.
        if (row.category > 0) {
            const char letter[2] = {static_cast<char>(row.category), '\0'};
            apf_write_text(59, y, 0, letter);
        }
        apf_write_text(354, y, 0, size_text(art_drill_size(row), a.set.drill_mm, "%5.2f", "%5s").c_str());
        char buf[48];
        std::snprintf(buf, sizeof buf, "%4d %s", row.count, row.size == 0 ? " Via" : row.plain ? "hole" : "");
        apf_write_text(1102, y, 0, buf);
    }
    apf_close();
}
