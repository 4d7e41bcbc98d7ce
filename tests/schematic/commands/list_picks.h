// Script picks of the screen for the schematic's command tests: a point given in normalized
// device coordinates, and an entry of a list window laid out as list windows lay out their
// cells (rows hanging from the top of the box, entries from its left edge).
#pragma once

#include <cmath>
#include <string>

namespace schtest {

// A pick of the 1024 x 768 screen at a point of normalized device coordinates (y up to 0.75).
inline std::string pick_ndc(double x, double y) {
    return "pick " + std::to_string(std::lround(x * 1023.0)) + " " + std::to_string(std::lround(y * 767.0 / 0.75)) +
           "\n";
}

// Entry k of a list window of `rows` visible rows in the box x0 y0 x1 y1 (NDC), picked in its
// first character cell (the list's form has a margin of 0.005 around its cells, and its rows
// share the box height less 0.02).
inline std::string list_entry_pick(double x0, double y0, double x1, double y1, int width, int rows, int k) {
    const double cw = (x1 - x0 - 0.01) / width, rh = (y1 - y0 - 0.02) / rows;
    return pick_ndc(x0 + 0.005 + 0.5 * cw, y0 + 0.005 + (rows - 1 - k + 0.5) * rh);
}

}  // namespace schtest
