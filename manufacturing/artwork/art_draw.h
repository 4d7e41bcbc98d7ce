// How the artwork program draws board elements into its plots: pads as flash items, tracks
// and ground planes as wide polylines with rounded bends and filled groups, flat-pack and
// edge-connector pads, component outlines, voltage-layer plans, the board outline and the
// reference marks. Everything is written into the open picture (art_picture.h); sizes are
// board units.
#pragma once

#include <cstdint>
#include <vector>

#include "manufacturing/artwork/artwork.h"

// The plot being drawn.
enum ArtPlotKind : int {
    ART_PLOT_TRACK,       // track plan of a copper layer
    ART_PLOT_SILK,        // screen print
    ART_PLOT_RESIST,      // solder resist
    ART_PLOT_PASTE,       // solder paste
    ART_PLOT_DRILL,       // drill plan
};

struct ArtPlot {
    int kind;       // ArtPlotKind
    int view;       // 0 seen from the component side, 7 from the non-component side
    int layer;      // the copper layer plotted (0 or 7 for side outputs)
};

// An element's first record (sign-extended words) with its record and type.
struct ArtElement {
    int32_t record = 0;
    int type = -1;
    int32_t w[32]{};
    // Word k of the element, continuation records included.
    int32_t word(int32_t k) const;
};
bool art_read_element(int32_t record, ArtElement* e);
// Calls fn(element) for every element of the chain (erased ones skipped).
template <class Fn>
void art_for_each_element(Fn fn) {
    const WordStore* s = art_state().store;
    for (int32_t r = pcb_first_element(s); r > 0; r = pcb_next_element(s, r)) {
        ArtElement e;
        if (art_read_element(r, &e) && e.type != PCB_ERASED) fn(e);
    }
}

struct ArtPointD {
    double x;
    double y;
};

// ---- Pads (art_pads.cpp) ------------------------------------------------------------------

// Copper layers 0 and 7, the outer layers.
inline bool art_is_outer(int layer) { return layer == 0 || layer == 7; }
// An element that belongs to another one (a pad-group member): word 6 negative.
inline bool art_is_member(const ArtElement& e) { return static_cast<int16_t>(e.w[6] & 0xFFFF) < 0; }
// The pads of an element: word 9 of a pad group, word 11 of the others (never below 0).
int32_t art_pad_count(const ArtElement& e);
// The board position of a pad; false when the element has no such pad.
bool art_pad_at(const ArtElement& e, int32_t pad, double* x, double* y);

// The hole diameter of a pad component or via (the via drill when its hole word is 0).
int32_t art_hole_diameter(const ArtElement& e);
// The land radius of a pad component or via on a layer: word 9 above 0; the board's default
// land (half its pad land diameter, or 32) for 0; below 0 for a plain hole. A via takes the
// via land of the outer or the inner layers.
double art_pad_land(const ArtElement& e, int layer);
// The radius of a pad on a voltage layer (clearance or thermal ring): the larger of the land
// and half the hole, half the hole plus 20 for a plain hole.
double art_land_radius(const ArtElement& e, int layer);
// The plane a pad is tied to through its connection words, or 0.
int32_t art_plane_of_pad(int32_t record, int32_t pad);
// 1 when one of the pad's connection words ties it to voltage layer k.
bool art_pad_tied_to_layer(const ArtElement& e, int32_t pad, int layer);
// The pads of a pad component or via as the plot shows them (track plan, resist, drill plan
// pads).
void art_draw_pads(const ArtElement& e, const ArtPlot& plot);
// Flat-pack pads of the plotted side (resist grows them by the clearance).
void art_draw_flat_pack_pads(const ArtElement& e, const ArtPlot& plot);
// The contacts of an edge connector that lie on the plotted layer; true when any did.
bool art_draw_edge_contacts(const ArtElement& e, const ArtPlot& plot);
// Drill-plan marks of a pad component, via or edge connector: crosses or pads, and the
// category letters of plotted drill sizes.
void art_draw_drill_marks(const ArtElement& e, const ArtPlot& plot);
// A voltage-layer plan of layer k seen from view.
void art_voltage_plan(int layer, int view);

// ---- Tracks, planes, outlines (art_lines.cpp) ----------------------------------------------

// A track or silk line: its width, end adjustments at pads and rounded bends.
void art_draw_track(const ArtElement& e, const ArtPlot& plot);
// A ground plane (not a hole) as a filled group with its holes and tied pads.
void art_draw_plane(const ArtElement& e, const ArtPlot& plot);
// The first board-outline polyline inset by a margin (empty when the board has none).
std::vector<ArtPointD> art_inset_outline(double margin);
// The first board-outline polyline (empty when the board has none).
std::vector<ArtPointD> art_board_outline();
// The board-outline polylines, and the inner board artwork with it when asked.
void art_draw_board_outline(int view, bool inner_artwork);
// The reference marks of the board.
void art_draw_reference_marks(int view);
// A text element (copper or silk) as item 13 with its size and direction.
void art_draw_text(const ArtElement& e, int view, bool mirror);
// Writes a polyline of points (kind of apf_write_polygon).
void art_write_points(int kind, const std::vector<ArtPointD>& points, int side);

// ---- Glue (art_drill.cpp) -----------------------------------------------------------------

// The glue coordinate file of a side: the title record and one coordinate line per spot, in
// the hole files' format with the glue unit.
void art_write_glue_coordinates(int side, const std::vector<ArtPointD>& spots);

// ---- Outlines (art_outlines.cpp) -----------------------------------------------------------

// The screen-print outline of a pad component, pad group or flat pack.
void art_component_outline(const ArtElement& e, int view);
