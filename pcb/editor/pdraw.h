// Drawing of the board in the drawing view: the board format, the grid, and every element
// as outlines (tracks by their edge lines and rounded ends, pads by their lands and holes,
// planes by their outlines and hatching, texts in the stroke font).
//
// The board is drawn straight onto the display, not into retained segments; only the
// digitised-point cross and the highlight box have segments of their own. Colour arguments
// are palette indexes; PCB_COLOUR_BY_LAYER draws each element in its layer's colour.
#pragma once

#include <cstdint>

#include "pcb/editor/pgeom.h"

constexpr int PCB_COLOUR_BY_LAYER = -1;

// Repaints the board. first_record 0 or 1: the whole board (0 also sets the drawing window
// to the whole board): board format, grid dots (grid flag and grid display on) and every
// element on an active layer. Otherwise only the element at first_record and, with single
// 0, the elements of its group chain (word 26). clear clears the drawing viewport first.
// Every element met raises the highest number of its type. The record buffer is left alone.
void pcb_redraw(int32_t first_record, int single, int clear, int grid, int colour);
// Repaints the board inside a box of board units (x1, y1, x2, y2, any order) as pcb_redraw
// paints the whole board, cut to the box: the box cleared, the format and grid, then every
// element near it in chain order. What an element undrawn in the background colour took from
// the elements under it comes back; nothing outside the box changes.
void pcb_redraw_area(const int32_t area[4]);
// The board area an element's picture takes: its box (words 2-5; with the space-test box,
// words 14-17, of a pad layout, component or via), widened by what wide tracks, lands and
// texts reach past it.
void pcb_element_area(int32_t record, int32_t area[4]);
// pcb_redraw_area over pcb_element_area of the element at record: after an element was
// undrawn in the background colour (erased, changed, or its highlight taken back), what lies
// under it comes back. A caller that changed the element's box repaints its old area too.
void pcb_redraw_element_area(int32_t record);

// One element without its chain, when its layer is active.
void pcb_draw_element(const PcbElementView& e, int colour);
// Pad `pad` of the element at (x, y). By layer the pad takes the highlight colour when the
// element carries the highlight mark (word 25 bit 15) or the pad belongs to the traced net.
void pcb_draw_pad(const PcbElementView& e, int32_t pad, int32_t x, int32_t y, int colour);
// A track (or silk-screen line) of the working store from its vertices.
void pcb_draw_track(int32_t record, int colour);
// One straight track segment: its two edge lines at half the width and rounded ends; a
// width of 0 or less draws the centre line.
void pcmd_draw_track_segment(double x1, double y1, double x2, double y2, double width, int colour);
// A two-point line and a closed box (centre and half sizes) in the current line colour.
void pcb_draw_line(double x1, double y1, double x2, double y2);
void pcb_draw_box(double cx, double cy, double hx, double hy);
// A rectangle; PCB_COLOUR_BY_LAYER makes it the single highlight box (replacing the previous,
// drawn in XOR).
void pcmd_draw_rectangle(double x1, double y1, double x2, double y2, int colour);
// Removes the highlight box.
void pgeo_remove_highlight();
// Takes a marker segment (highlight box, cross, highlighted element) off the screen and
// deletes it; nothing when it does not exist. Marker segments are drawn in XOR, so the board
// under them comes back.
void pgeo_drop_segment(int n);
// Draws the element at record (without its chain) in the highlight colour into a new marker
// segment of its own (XOR, so that dropping it restores the board), for the marker list.
// Returns the segment, or 0 when none could be made.
int pgeo_mark_element(int32_t record);
// A cross 30 mils wide at the last digitised point, replacing the previous cross (XOR).
void pcmd_mark_point();
void pgeo_draw_ground_plane(int32_t record, int colour);
// A text in the stroke font, its character width word 11 and its quarter turn word 25; a text
// of the non-component side (word 10 not 0) reads mirrored in x about its origin.
void pgeo_draw_text_element(int32_t record, int colour);
// The element and every element of its group chain, in their layer colours (draw 1) or in
// the background colour (draw 0, erasing them from the screen).
void pgeo_draw_element_chain(int32_t record, int draw);
// The grid dots over the visible window: every displayed-pitch multiple of the grid pitch
// from the grid origin; nothing when either pitch is not above 0 or the dots would lie closer
// than 3 pixels.
void pcb_draw_grid();

// REDRAW: clears the workstation, shows every retained segment again (menus, status panel),
// repaints the board and clears the dialogue line.
void pcmd_redraw_screen();
// Redraw: repaints the board and clears the dialogue line.
void pcmd_redraw_board();
