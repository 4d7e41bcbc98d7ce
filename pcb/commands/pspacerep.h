// The space violation report (CHECKING "Space violation", 1009): every track and ground plane,
// or one picked, measured against the board outline and the copper near it on its layer, each
// place where copper comes closer than the space tolerance written to the report "Track
// Spacing" and, on request, marked on the screen.
//
// Copper tested: tracks on the copper layers 0-7 and every ground plane, plane hole and
// blocking area whose layer word is not negative. Silk-screen lines (tracks on layers 8 and 9)
// and silk texts are never copper to the spacing check. docs/layout-editing.md ("Space
// violation report") gives the geometry and the decisions taken where the design left room.
#pragma once

#include <cstdint>
#include <functional>

#include "base/num.h"
#include "pcb/board/wordstore.h"

// ---- Geometry ---------------------------------------------------------------------------------

// The point test: 1 when p lies closer than reach to the segment a-b. The distance is taken
// to the foot of the perpendicular from p on the segment's line, and the foot must lie within
// the segment's x range and y range, each widened by reach. A segment whose ends differ by less
// than 5 in x counts as vertical (the foot has p's y); when they also differ by less than 2 in
// y the segment is taken as its end point b.
int pchk_point_near_segment(NumPoint p, NumPoint a, NumPoint b, double reach);

// The reach of the end points of a band of half width b against a tested element of width w
// with the space tolerance t: t / 2 - 1 + trunc((t + w) / 2 + 1 + b), t / 2 in whole units
// (w / 2 + t + b for even values).
double pchk_band_reach(int32_t t, int32_t w, double b);

// The reach of a pad of land radius r: r + t / 2 - 1 (t / 2 in whole units).
double pchk_pad_reach(int32_t t, double r);

// ---- The check --------------------------------------------------------------------------------

// One place where copper comes too close.
struct PchkViolation {
    int32_t record;        // the tested track or ground plane
    int32_t segment;       // its segment (1-based)
    int other_type;        // the other element's type, 0-7, or 8 (PCB_OUTLINE) for the board outline
    int32_t other_record;  // its first record; 0 for the board outline
    int32_t other_index;   // the other's segment or pad number; 0 when it has none (a box edge)
};

// Where the check writes and what it asks while it runs.
struct PchkSpaceOutput {
    std::function<void(const char* text)> write;    // one report text (with its own "\n")
    std::function<void(int32_t record)> show;       // the element about to be tested (may be empty)
    std::function<bool()> stop;                     // asked after each element: true stops (may be empty)
    bool colour_trace = false;                      // mark reported segments on the screen
};

struct PchkSpaceResult {
    int32_t lines = 0;     // lines written (violations and "Not tested." lines)
    bool stopped = false;  // the stop callback ended the run before the last element
};

// Tests every track and ground plane of the store in chain order (single 0), or only the one at
// record `single`, against the board outline of the header and the elements whose boxes meet
// its search box, and writes a line for each violation (pchk_report_violation). A track with an
// end lying on an element unconnected (word 8 or 9 negative) is not tested: its "Not tested."
// line is written instead. In the full run each pair of tracks or planes is compared once, the
// earlier element in the chain being the tested one. The store is only read, except for the
// highlight rings of colour trace.
PchkSpaceResult pchk_check_spacing(WordStore* s, int32_t single, const PchkSpaceOutput& out);

// Writes the line of one violation, unless it is none: the board outline against a ground plane
// or edge connector, or two tracks or planes whose net labels name one net (empty labels name
// none). The line: "\n%c%ld,%ld" (tested type letter, number, segment), its layer code and
// " (%s)" with its label, " too close to  %c%ld" (the other's letter and number, B1 for the
// outline), ",%ld" with the other's segment or pad number when there is one, and " (%s)" with
// the other's label when it is a track or plane. With colour trace the segment joins the
// tested element's highlight ring and the element is redrawn. Returns 1 when written.
int pchk_report_violation(WordStore* s, const PchkViolation& v, const PchkSpaceOutput& out);

// Adds segment to the highlight ring of the track or ground plane at record (a ring is made
// when it has none; a segment already there is not added again). The board's modified flag is
// left as it was: the ring is drawing state, never saved. 0 when memory is exhausted or the
// element is no track or plane.
int pchk_mark_segment(WordStore* s, int32_t record, int32_t segment);

// The handler of CHECKING "Space violation  " (1009): asks "\nAll or individual Ground plane
// or Track : " (A, G or T; Q or nothing ends), for G and T a pick of the element, "Colour
// trace", and the report file (none ends the command); writes the heading "Track Spacing" and
// the lines of pchk_check_spacing, or "\nTrack spacing OK." when it wrote none and was not
// stopped. A key pressed while it runs stops it after the element being tested (the key is
// taken); the lines written stay.
void pchk_space_violations();
