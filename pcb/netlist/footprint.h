// Footprints (PCB symbols) of a library: the records that tell the layout editor how to build
// a component's pads and outline on the board.
//
// A footprint is an entry of the library's ".pcs" file, beside the types' PCB-parameter
// entries; it is keyed by its name (a type's entry by its id), so it is found through the
// same sorted index. A type names its footprints in PCB parameters "PACKAGE", one a
// parameter: the first is its footprint, the others its alternatives, in a circle.
//
// The entry's data are blank-separated fields running over its records (the design-library
// record rules), in this order:
//   name kind unit                    kind 2 component, 4 pad group, 6 flat pack; unit 0 mm,
//                                     else inch
//   outline                           groups of a point count n and n points x y, ended by a
//                                     count of 0; at least 2 points, the first two the body
//                                     box's opposite corners (100 points are kept)
//   kind 2: pads pitch row hole land oval oval-nc-only staggered polarity-sign
//   kind 4: total-pads style, then member descriptions (FpMember) until the pads are read
//   kind 6: pins first-row pitch pad-width pad-depth pin1-offset
// A dimension is a real in the unit. Where a field may be adjusted at placement a negative
// value means: the next two reals are the lower and upper limits, the rest of that record is
// the label of the question, and the value is the number's absolute value. Every dimension
// and count must fit a board word once in mils: a record that breaks a rule is refused whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "schematic/library/libcodec.h"

enum FpKind : int32_t {
    FP_COMPONENT = 2,
    FP_PAD_GROUP = 4,
    FP_FLAT_PACK = 6,
};

// Points kept of an outline or a polygon pad.
constexpr int FP_MAX_POINTS = 100;

// A dimension in mils. value is what placement uses: the library's value until the user
// adjusts it within the limits.
struct FpDimension {
    int32_t library = 0;
    int32_t value = 0;
    bool adjustable = false;
    int32_t lower = 0;
    int32_t upper = 0;
    std::string label;
};

struct FpPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool pen_up = false;   // the first point of a polyline
};

// What a member description of a pad group builds.
enum FpMemberKind : int {
    FP_PAD_ROW,        // style 0, sub-kind 0: one pad component of n pads
    FP_OVAL_PADS,      // style 0, sub-kind 1: one single-pad component per pad
    FP_CIRCULAR_PADS,  // style 0, sub-kind 2: the same, round
    FP_NO_PADS,        // style 0, another sub-kind: nothing
    FP_SMD_ROW,        // a style other than 0, sub-style 0: one flat pack of n pads
    FP_POLYGON_PADS,   // a style other than 0, another sub-style: one polygon flat pack per pad
};

// Dimensions are indexes into Footprint::dims.
struct FpPad {
    int hole = -1, land = -1, oval = -1;   // oval and circular pads
    int32_t oval_nc = 0, turns = 0;        // oval pads
    int x = -1, y = -1;                    // oval and circular pads: the position
    std::vector<FpPoint> polygon;          // polygon pads
};

struct FpMember {
    FpMemberKind kind = FP_NO_PADS;
    int32_t style = 0;
    int32_t sub = 0;
    int32_t count = 0;   // pads
    // Pad row: pitch, row distance, hole, land, oval length; surface-mount row: pin distance,
    // pad width, pad depth, body width, body depth.
    int dim[5] = {-1, -1, -1, -1, -1};
    int32_t oval_nc = 0, staggered = 0;   // pad row
    int32_t first_row = 0, pin1_offset = 0;   // surface-mount row
    int32_t turns = 0;
    int offset_x = -1, offset_y = -1;     // both rows
    std::vector<FpPad> pads;              // oval, circular and polygon pads
};

struct Footprint {
    std::string name;
    int32_t kind = 0;
    int32_t unit = 1;                 // 0 millimetres, else inches
    std::vector<FpPoint> outline;     // at most FP_MAX_POINTS
    std::vector<FpDimension> dims;    // every dimension read after the outline, in reading order
    // Kind 2: pad count, then the dimensions pitch, row distance, hole, land, oval length, and
    // the flags oval pads on the non-component side only, staggered rows, polarity sign.
    // Kind 6: pin count, pins in the first row, pin 1 offset (0 for a negative value), and
    // the dimensions pin distance, pad width, pad depth.
    int32_t count = 0;
    int dim[5] = {-1, -1, -1, -1, -1};
    int32_t oval_nc = 0, staggered = 0, polarity = 0;
    int32_t first_row = 0, pin1_offset = 0;
    // Kind 4.
    int32_t total_pads = 0;
    int32_t first_style = 0;
    std::vector<FpMember> members;
};

// Reads a footprint from a decoder placed on its entry's data. A kind other than 2, 4 and 6
// ends the reading after the outline (the caller refuses it). False, with *error saying why,
// when the record breaks a rule: a field missing or not a number, a count below 1 or above
// 32767, a dimension or limit beyond a board word, an outline of fewer than 2 points, a
// component or flat pack whose first two outline points (its body box) share an x or a y, a flat
// pack or surface-mount row of pad width 0 (the mark of a polygon pad), a pad group whose
// members end before its pads or whose pad row has no pads.
bool fp_read(LibDecoder& d, Footprint& fp, std::string* error = nullptr);

// A dimension of the unit in mils: inch values times 1000, millimetres divided by 25.4 and
// times 1000, rounded. False when it does not fit a board word.
bool fp_to_mils(double value, int32_t unit, int32_t* mils);
