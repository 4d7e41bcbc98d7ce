// The footprint record reader: name, kind, unit, outline and the pads of the three kinds.
#include "pcb/netlist/footprint.h"

#include <cmath>

#include "base/num.h"

namespace {

// Counts are capped at 32767, and positions must fit a signed 16-bit board word.
constexpr int32_t kMaxCount = 32767;
constexpr int32_t kMinWord = -32768, kMaxWord = 32767;

// Reads one footprint record field by field from the decoder into fp; each reading method returns
// false at the first bad field, and the record is given up.
struct Reader {
    LibDecoder& d;
    Footprint& fp;
    std::string error;

    // Only the first failure is kept, with the decoder's own error in parentheses when it has one;
    // returning false lets a read end in || fail(...).
    bool fail(const std::string& why) {
        if (error.empty()) error = why + (d.error.empty() ? std::string() : " (" + d.error + ")");
        return false;
    }

    bool integer(int32_t& v, const char* what) { return dec_int(d, v) || fail(std::string(what) + " missing"); }

    // A count must lie in 1..32767, so zero is refused; outline runs, which end on a count of 0,
    // use integer instead.
    bool count(int32_t& v, const char* what) {
        if (!integer(v, what)) return false;
        if (v < 1 || v > kMaxCount) return fail(std::string(what) + " out of range");
        return true;
    }

    // The value is converted with the footprint's unit, so the unit must be read before any
    // coordinate.
    bool mils(int32_t& out, const char* what) {
        float v = 0;
        if (!dec_real(d, v)) return fail(std::string(what) + " missing");
        if (!fp_to_mils(v, fp.unit, &out)) return fail(std::string(what) + " beyond a board word");
        return true;
    }

    // A dimension, appended to the footprint's dimensions; its index in *index.
    bool dimension(int* index, bool adjustable, const char* what) {
        float v = 0;
        if (!dec_real(d, v)) return fail(std::string(what) + " missing");
        FpDimension dim;
        // Only an adjustable field can ask for adjustment, by a negative value: its magnitude is
        // the library value, and lower and upper limits and a label follow. With unit 0, -2.54
        // gives an adjustable 100 mils. A negative value in a fixed field is converted as it is.
        const bool asked = adjustable && v < 0;
        if (!fp_to_mils(asked ? -v : v, fp.unit, &dim.library)) return fail(std::string(what) + " beyond a board word");
        if (asked) {
            dim.adjustable = true;
            if (!mils(dim.lower, "lower limit") || !mils(dim.upper, "upper limit")) return false;
            if (!dec_rest_of_record(d, dim.label)) return fail("label missing");
        }
        // The working value starts at the library value; the caller keeps an index into dims,
        // which stays valid as dims grows.
        dim.value = dim.library;
        *index = static_cast<int>(fp.dims.size());
        fp.dims.push_back(dim);
        return true;
    }

    // n points x y, the first with the pen up; those beyond the limit are read and dropped.
    bool points(int32_t n, std::vector<FpPoint>& out) {
        for (int32_t i = 0; i < n; ++i) {
            FpPoint p;
            if (!mils(p.x, "point x") || !mils(p.y, "point y")) return false;
            // Each call starts a new stroke, so every outline run and every polygon begins with
            // the pen up.
            p.pen_up = i == 0;
            // Points past FP_MAX_POINTS are still read, which keeps the decoder on the next field.
            if (out.size() < FP_MAX_POINTS) out.push_back(p);
        }
        return true;
    }

    bool outline() {
        // read counts every point of every run, dropped ones too.
        int32_t read = 0;
        for (;;) {
            int32_t n = 0;
            if (!integer(n, "outline point count")) return false;
            // Runs of points follow one another until a count of 0.
            if (n == 0) break;
            if (n < 0 || n > kMaxCount) return fail("outline point count out of range");
            if (!points(n, fp.outline)) return false;
            read += n;
        }
        // At least two points are needed in all; body_box reads the first two.
        if (read < 2) return fail("outline of fewer than 2 points");
        return true;
    }

    bool component() {
        if (!count(fp.count, "pad count")) return false;
        // The five dimensions fill fp.dim[0..4] in this order, each holding an index into fp.dims.
        static const char* const names[5] = {"pitch", "row distance", "hole", "land", "oval length"};
        for (int k = 0; k < 5; ++k)
            if (!dimension(&fp.dim[k], true, names[k])) return false;
        return integer(fp.oval_nc, "oval flag") && integer(fp.staggered, "staggered flag") &&
               integer(fp.polarity, "polarity flag");
    }

    bool flat_pack() {
        if (!count(fp.count, "pin count") || !integer(fp.first_row, "pins in the first row")) return false;
        // The first row may hold anything from none to all of the pins.
        if (fp.first_row < 0 || fp.first_row > fp.count) return fail("pins in the first row out of range");
        static const char* const names[3] = {"pin distance", "pad width", "pad depth"};
        for (int k = 0; k < 3; ++k)
            if (!dimension(&fp.dim[k], true, names[k])) return false;
        // A pad width of 0 marks a polygon pad, which a flat pack is not.
        if (fp.dims[static_cast<size_t>(fp.dim[1])].value == 0) return fail("pad width 0");
        if (!integer(fp.pin1_offset, "pin 1 offset")) return false;
        // A negative pin 1 offset is taken as 0; one above 32767 fails.
        if (fp.pin1_offset < 0) fp.pin1_offset = 0;
        if (fp.pin1_offset > kMaxCount) return fail("pin 1 offset out of range");
        return true;
    }

    bool member(int32_t style, FpMember& m) {
        m.style = style;
        if (!integer(m.sub, style == 0 ? "sub-kind" : "sub-style")) return false;
        // Style 0 picks a through-hole kind by sub: 0 a row, 1 oval pads, 2 circular pads, any
        // other value no pads; any other style gives an SMD row for sub 0 and polygon pads
        // otherwise.
        if (style == 0) {
            m.kind = m.sub == 0 ? FP_PAD_ROW : m.sub == 1 ? FP_OVAL_PADS : m.sub == 2 ? FP_CIRCULAR_PADS : FP_NO_PADS;
        } else {
            m.kind = m.sub == 0 ? FP_SMD_ROW : FP_POLYGON_PADS;
        }
        // A member without pads has no count and no further fields.
        if (m.kind == FP_NO_PADS) return true;
        if (!count(m.count, "member pad count")) return false;
        switch (m.kind) {
        case FP_PAD_ROW: {
            static const char* const names[5] = {"pitch", "row distance", "hole", "land", "oval length"};
            for (int k = 0; k < 5; ++k)
                if (!dimension(&m.dim[k], true, names[k])) return false;
            return integer(m.oval_nc, "oval flag") && integer(m.staggered, "staggered flag") &&
                   integer(m.turns, "quarter turns") && dimension(&m.offset_x, false, "offset x") &&
                   dimension(&m.offset_y, false, "offset y");
        }
        case FP_OVAL_PADS:
        case FP_CIRCULAR_PADS:
            // Each pad carries its own hole and land, oval pads also an oval length, flag and
            // turns, then its position.
            for (int32_t i = 0; i < m.count; ++i) {
                FpPad p;
                if (!dimension(&p.hole, true, "hole") || !dimension(&p.land, true, "land")) return false;
                if (m.kind == FP_OVAL_PADS &&
                    (!dimension(&p.oval, true, "oval length") || !integer(p.oval_nc, "oval flag") ||
                     !integer(p.turns, "quarter turns")))
                    return false;
                if (!dimension(&p.x, false, "pad x") || !dimension(&p.y, false, "pad y")) return false;
                m.pads.push_back(p);
            }
            return true;
        case FP_SMD_ROW: {
            if (!integer(m.first_row, "pins in the first row")) return false;
            if (m.first_row < 0 || m.first_row > m.count) return fail("pins in the first row out of range");
            static const char* const names[5] = {"pin distance", "pad width", "pad depth", "body width", "body depth"};
            for (int k = 0; k < 5; ++k)
                if (!dimension(&m.dim[k], true, names[k])) return false;
            // As for a flat pack, the pad width is m.dim[1], and its value must not be 0.
            if (fp.dims[static_cast<size_t>(m.dim[1])].value == 0) return fail("pad width 0");
            if (!integer(m.pin1_offset, "pin 1 offset")) return false;
            if (m.pin1_offset < 0) m.pin1_offset = 0;
            if (m.pin1_offset > kMaxCount) return fail("pin 1 offset out of range");
            return integer(m.turns, "quarter turns") && dimension(&m.offset_x, false, "offset x") &&
                   dimension(&m.offset_y, false, "offset y");
        }
        case FP_POLYGON_PADS:
            for (int32_t i = 0; i < m.count; ++i) {
                FpPad p;
                int32_t n = 0;
                if (!integer(n, "polygon point count")) return false;
                // Each polygon pad needs from 2 to 32767 points.
                if (n < 2 || n > kMaxCount) return fail("polygon point count out of range");
                if (!points(n, p.polygon)) return false;
                m.pads.push_back(p);
            }
            return true;
        case FP_NO_PADS: return true;
        }
        return true;
    }

    bool pad_group() {
        // total_pads is the number of pads the members must supply, and the first member's style
        // comes with it.
        if (!count(fp.total_pads, "total pad count") || !integer(fp.first_style, "style")) return false;
        int32_t style = fp.first_style;
        int32_t pads = 0;
        for (;;) {
            FpMember m;
            if (!member(style, m)) return false;
            // Members are read until their pads reach the total, with a style read before each
            // further member. With a total of 10, members of 6 and 4 pads end the group; a member
            // with no pads adds 0, so another follows it. A sum past the total also ends the
            // group.
            pads += m.kind == FP_NO_PADS ? 0 : m.count;
            if (pads > kMaxCount) return fail("too many pads");
            fp.members.push_back(std::move(m));
            if (pads >= fp.total_pads) return true;
            if (!integer(style, "style")) return fail("members end before the pads");
        }
    }

    // The body box of a component or flat pack is the box of the outline's first two points;
    // a flat one would leave the space test nothing to guard while the pads lie outside it.
    bool body_box() {
        const FpPoint& a = fp.outline[0];
        const FpPoint& b = fp.outline[1];
        if (a.x == b.x || a.y == b.y) return fail("body box of zero width or height");
        return true;
    }

    // The unit is read before the outline because every coordinate is converted with it; kinds
    // other than the three known ones end after the outline.
    bool read() {
        if (!dec_string(d, fp.name)) return fail("name missing");
        if (!integer(fp.kind, "kind") || !integer(fp.unit, "unit flag") || !outline()) return false;
        switch (fp.kind) {
        case FP_COMPONENT: return body_box() && component();
        case FP_PAD_GROUP: return pad_group();
        case FP_FLAT_PACK: return body_box() && flat_pack();
        default: return true;
        }
    }
};

}  // namespace

bool fp_to_mils(double value, int32_t unit, int32_t* mils) {
    // A nonzero unit takes the value in inches and 0 in millimetres; for example 2.54 with unit 0
    // gives 100 mils.
    const double v = (unit ? value : value / 25.4) * 1000.0;
    // Values beyond the word widened by half a mil are refused before rounding, so the rounded
    // result cannot overflow: 32767.4 rounds to 32767, while 32767.5 is refused.
    if (!std::isfinite(v) || v < kMinWord - 0.5 || v >= kMaxWord + 0.5) return false;
    const int32_t m = num_round_to_long(v);
    // mils is written only once both checks pass.
    if (m < kMinWord || m > kMaxWord) return false;
    *mils = m;
    return true;
}

bool fp_read(LibDecoder& d, Footprint& fp, std::string* error) {
    // fp is reset first; on failure it holds the fields read before the bad one.
    fp = Footprint{};
    Reader r{d, fp, {}};
    const bool ok = r.read();
    // error is set only on failure and only when the caller passes a place for it.
    if (!ok && error) *error = r.error;
    return ok;
}
