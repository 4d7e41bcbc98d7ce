// The parameter file of a design and the rules that turn the rows into generation settings.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "base/text.h"
#include "manufacturing/artwork/artwork.h"
#include "platform/files.h"

namespace {

// The one state that art_state() hands out; every function here works on it, and
// art_reset_for_tests replaces it whole.
ArtState g_state;

// The design name is used as it stands, while the drill outputs in art_drill.cpp lower-case their
// names.
std::string pba_name() { return art_state().design_name + ".pba"; }

}  // namespace

ArtState& art_state() { return g_state; }

void art_reset_for_tests() {
    // The word store is freed first because assigning a fresh ArtState{} would drop the pointer
    // without releasing it.
    if (g_state.store) ws_free(g_state.store);
    g_state = ArtState{};
}

// The message is formatted once and then goes to the message hook when one is set, else to stderr.
void art_message(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    const std::string text = text_vformat(format, ap);
    va_end(ap);
    if (g_state.message) g_state.message(text.c_str());
    else std::fputs(text.c_str(), stderr);
}

void art_load_parameters() {
    ArtState& a = art_state();
    // Defaults are set before the file is looked at, so a missing or unreadable file leaves
    // default rows, no remembered drills and version 0.
    art_default_parameters(a.rows);
    a.pba_drills.clear();
    a.pba_version = 0;
    const std::string name = pba_name();
    std::string bytes;
    if (!plat_exists(name.c_str()) || plat_read_file(name.c_str(), bytes) != 0) return;
    art_message("\n**** Reading contents of parameter file %s ****", name.c_str());
    std::vector<std::string> refusals;
    // Each refused row comes back as text and is reported on its own line, prefixed with the file
    // name; " (Ok)" still follows.
    a.pba_version = art_parse_parameter_file(bytes, a.rows, &a.pba_drills, &refusals);
    for (const std::string& r : refusals) art_message("\n%s %s", name.c_str(), r.c_str());
    art_message(" (Ok)\n");
}

void art_write_parameters() {
    const std::string name = pba_name();
    art_message("\n**** Writing parameters to file %s ****", name.c_str());
    std::string text = art_parameter_file_text(art_state().rows);
    if (plat_replace_file(name.c_str(), text.data(), text.size()) != 0) {
        art_message("\nCan't open %s", name.c_str());
        return;
    }
    art_message(" (Ok)\n");
}

void art_write_drill_rows() {
    ArtState& a = art_state();
    const std::string name = pba_name();
    std::vector<ArtPbaDrill> rows;
    // Each collected drill row keeps only its size, category and plain flag for the file.
    for (const ArtDrillRow& d : a.drills) rows.push_back({d.size, d.category, d.plain});
    // The rows go behind the 49 parameter lines that GO on the parameter pages wrote. The
    // whole file is written again rather than the rows appended to what it holds: when the
    // parameters could not be written, the old file's rows would otherwise be kept twice.
    std::string bytes = art_parameter_file_text(a.rows) + art_drill_rows_text(rows);
    // On failure only "Can't open" is reported, with no " (Ok)" as art_write_parameters gives on
    // success.
    if (plat_replace_file(name.c_str(), bytes.data(), bytes.size()) != 0)
        art_message("\nCan't open %s", name.c_str());
}

void art_reset_parameters() {
    ArtState& a = art_state();
    // Only the values go back to their defaults; enabled and offered stay as the last
    // art_apply_parameters left them.
    for (ArtworkParameter& r : a.rows) r.value = r.deflt;
}

void art_apply_parameters() {
    // Rows are read and their enabled and offered flags rewritten in a fixed order, because later
    // rules test settings worked out earlier (voltage_plan, inner_plan, drill_plan); nothing
    // reaches a.set until the end.
    ArtState& a = art_state();
    ArtworkParameter* r = a.rows;
    const ArtScan& scan = a.scan;
    const VoltageLayerTable& volts = a.header.voltages;
    ArtSettings s{};
    // A row counts as chosen only when it is enabled, offered and has a non-zero value.
    auto on = [&](int row) { return r[row].enabled && r[row].offered && r[row].value != 0; };
    for (int i = 0; i < ART_ROWS; ++i) {
        // Every row starts enabled and offered, so a row that no rule below touches stays
        // available.
        r[i].enabled = true;
        r[i].offered = true;
    }

    // 1. Plans only for layers with copper or voltage layers.
    bool any_plan = false, voltage_plan = false, inner_plan = false;
    for (int k = 0; k < 8; ++k) {
        const int row = art_plan_row(k);
        // k runs over the eight copper layers; k 1 to 6 are the inner ones. A plan row is offered
        // only when the scan found the layer used or the layer is a voltage layer.
        r[row].offered = scan.layer_used[k] || volts.flag[k] != 0;
        r[row].enabled = r[row].offered;
        s.plan[k] = on(row);
        if (!s.plan[k]) continue;
        any_plan = true;
        if (volts.flag[k]) voltage_plan = true;
        if (k >= 1 && k <= 6) inner_plan = true;
    }
    // 2. Ground-plane holes.
    r[ROW_PLANE_HOLES_OPEN].enabled = any_plan && scan.has_planes;
    s.plane_holes_open = on(ROW_PLANE_HOLES_OPEN);
    // 3. Board margin.
    r[ROW_MARGIN].enabled = voltage_plan || scan.outside_fill;
    // The margin takes the truncated value whenever the row is enabled, even a zero one, since it
    // does not go through on().
    s.margin = r[ROW_MARGIN].enabled ? art_units_truncated(r[ROW_MARGIN].value) : 0;
    // 4. Voltage-layer pads and the sign of the plane plots.
    r[ROW_THERMAL].enabled = voltage_plan;
    r[ROW_CUT_RING].enabled = voltage_plan;
    s.thermal = on(ROW_THERMAL);
    s.cut_ring = on(ROW_CUT_RING);
    // Example: a voltage plan with thermal and cut ring off and no tracks on voltage layers
    // enables the row; a value of 0 then gives positive planes.
    r[ROW_PLANES_NEGATIVE].enabled =
        voltage_plan && !s.thermal && !s.cut_ring && !scan.tracks_on_voltage_layers;
    s.positive_planes = r[ROW_PLANES_NEGATIVE].enabled && r[ROW_PLANES_NEGATIVE].value == 0;
    // 5. Plan options.
    r[ROW_OUTLINE_IN_PLANS].enabled = any_plan;
    s.outline_in_plans = on(ROW_OUTLINE_IN_PLANS);
    s.outline_file = on(ROW_OUTLINE_FILE);
    s.ref_marks = on(ROW_REF_MARKS);
    s.inner_artwork = on(ROW_INNER_ARTWORK);
    r[ROW_REVERSE_INNER].enabled = inner_plan;
    s.reverse_inner = on(ROW_REVERSE_INNER);
    r[ROW_REVERSE_NC].enabled = s.plan[7];
    s.reverse_nc = on(ROW_REVERSE_NC);
    // 6. Via lands.
    s.via_land = art_units_truncated(r[ROW_VIA_LAND].value) / 2.0;
    if (!(s.via_land > 0)) s.via_land = 23;
    r[ROW_VIA_LAND_INNER].enabled = inner_plan;
    // A disabled inner row gives 0 here, so the fallback below makes it 29.
    s.via_land_inner = r[ROW_VIA_LAND_INNER].enabled ? art_units_truncated(r[ROW_VIA_LAND_INNER].value) / 2.0 : 0;
    if (!(s.via_land_inner > 0)) s.via_land_inner = 29;
    // 7. Screen prints.
    s.silk[0] = on(ROW_SILK_C);
    s.silk[1] = on(ROW_SILK_NC);
    r[ROW_OUTLINES_C_ONLY].enabled = s.silk[1];
    s.outlines_both_sides = r[ROW_OUTLINES_C_ONLY].enabled && r[ROW_OUTLINES_C_ONLY].value == 0;
    // 8. Solder resist.
    s.resist[0] = on(ROW_RESIST_C);
    s.resist[1] = on(ROW_RESIST_NC);
    // The chained assignment gives both rows the same enabled flag.
    r[ROW_RESIST_CLEARANCE].enabled = r[ROW_COVER_VIAS].enabled = s.resist[0] || s.resist[1];
    s.cover_vias = on(ROW_COVER_VIAS);
    s.resist_clearance = r[ROW_RESIST_CLEARANCE].enabled ? art_units_rounded(r[ROW_RESIST_CLEARANCE].value) : 0;
    // 9. Paste and glue, only for sides that carry flat packs.
    for (int row : {ROW_PASTE_C, ROW_GLUE_MASK_C, ROW_GLUE_COORDS_C}) r[row].offered = r[row].enabled = scan.flat_packs[0];
    for (int row : {ROW_PASTE_NC, ROW_GLUE_MASK_NC, ROW_GLUE_COORDS_NC}) r[row].offered = r[row].enabled = scan.flat_packs[1];
    s.paste[0] = on(ROW_PASTE_C);
    s.paste[1] = on(ROW_PASTE_NC);
    s.glue_mask[0] = on(ROW_GLUE_MASK_C);
    s.glue_mask[1] = on(ROW_GLUE_MASK_NC);
    s.glue_coords[0] = on(ROW_GLUE_COORDS_C);
    s.glue_coords[1] = on(ROW_GLUE_COORDS_NC);
    const bool glue_coords = s.glue_coords[0] || s.glue_coords[1];
    r[ROW_GLUE_MM].enabled = glue_coords;
    s.glue_mm = on(ROW_GLUE_MM);
    r[ROW_GLUE_DIAMETER].enabled = s.glue_mask[0] || s.glue_mask[1];
    s.glue_diameter = r[ROW_GLUE_DIAMETER].enabled ? art_units_truncated(r[ROW_GLUE_DIAMETER].value) : 0;
    // 10. Drill plans.
    s.drill_plan[0] = on(ROW_DRILL_PLAN_C);
    s.drill_plan[1] = on(ROW_DRILL_PLAN_NC);
    const bool drill_plan = s.drill_plan[0] || s.drill_plan[1];
    r[ROW_CROSSES].enabled = drill_plan;
    s.crosses = on(ROW_CROSSES);
    // 11. Pads filled or open.
    r[ROW_HOLES_OPEN].enabled = any_plan || (drill_plan && !s.crosses);
    s.holes_open = on(ROW_HOLES_OPEN);
    // 12. Hole files and drilling.
    s.hole_file[0] = on(ROW_HOLES_C);
    s.hole_file[1] = on(ROW_HOLES_NC);
    const bool hole_file = s.hole_file[0] || s.hole_file[1];
    r[ROW_DRILL_TABLE].enabled = drill_plan || hole_file;
    s.drill_table = on(ROW_DRILL_TABLE);
    r[ROW_SAME_ORIGIN].enabled = hole_file || glue_coords;
    s.same_origin = on(ROW_SAME_ORIGIN);
    r[ROW_EXCELLON].enabled = r[ROW_HOLES_MM].enabled = hole_file;
    s.excellon = on(ROW_EXCELLON);
    s.hole_mm = on(ROW_HOLES_MM);
    r[ROW_ROUNDED_BENDS].enabled = any_plan;
    s.rounded_bends = on(ROW_ROUNDED_BENDS);
    r[ROW_DRILL_MM].enabled = s.drill_table || hole_file;
    s.drill_mm = on(ROW_DRILL_MM);
    // Once a.quit is set (art_write_hole_file sets it when the document file cannot be made), the
    // row is disabled and the via drill comes from a.pad_hole.
    r[ROW_VIA_DRILL].enabled = (drill_plan || hole_file) && !a.quit;
    s.via_drill = r[ROW_VIA_DRILL].enabled ? art_units_rounded(r[ROW_VIA_DRILL].value) : a.pad_hole;
    // The settings are published in one assignment after all rules have run.
    a.set = s;
}
