// The footprint record reader: the fields of the three kinds in inches and millimetres, the
// adjustable dimensions with their limits and labels, the outline's pen-up points, the
// members of a pad group, and the records it refuses whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "pcb/netlist/footprint.h"
#include "testutil/testutil.h"

namespace {

// The data records of an entry, padded to 80 columns as a library file holds them.
bool read(const std::vector<std::string>& lines, Footprint& fp, std::string* why = nullptr) {
    static LibRecords records;
    records.clear();
    for (const std::string& l : lines) records.push_back(l + std::string(80 - l.size(), ' '));
    LibDecoder d;
    dec_init(d, records, 0, static_cast<int32_t>(records.size()));
    return fp_read(d, fp, why);
}

int32_t dim(const Footprint& fp, int index) { return fp.dims[static_cast<size_t>(index)].value; }

TEST(Footprint, ComponentInInchesWithAnAdjustableHole) {
    Footprint fp;
    ASSERT_TRUE(read({"DIL8 2 1", " 2 -0.05 -0.05 0.35 0.35",
                      " 5 -0.05 0.05 0.35 0.05 0.35 0.25 -0.05 0.25 -0.05 0.05 0", " 8 0.1 0.3",
                      " -0.039 0.020 0.060 Hole diameter", " 0.060 0.0 0 1 1"},
                     fp));
    EXPECT_EQ(fp.name, "DIL8");
    EXPECT_EQ(fp.kind, FP_COMPONENT);
    EXPECT_EQ(fp.unit, 1);
    ASSERT_EQ(fp.outline.size(), 7u);
    // The first point of each polyline has its pen up; the body box is the first two points.
    EXPECT_TRUE(fp.outline[0].pen_up);
    EXPECT_FALSE(fp.outline[1].pen_up);
    EXPECT_TRUE(fp.outline[2].pen_up);
    EXPECT_EQ(fp.outline[0].x, -50);
    EXPECT_EQ(fp.outline[1].y, 350);
    EXPECT_EQ(fp.outline[4].x, 350);
    EXPECT_EQ(fp.outline[4].y, 250);
    EXPECT_EQ(fp.count, 8);
    EXPECT_EQ(dim(fp, fp.dim[0]), 100);
    EXPECT_EQ(dim(fp, fp.dim[1]), 300);
    const FpDimension& hole = fp.dims[static_cast<size_t>(fp.dim[2])];
    EXPECT_TRUE(hole.adjustable);
    EXPECT_EQ(hole.library, 39);
    EXPECT_EQ(hole.value, 39);
    EXPECT_EQ(hole.lower, 20);
    EXPECT_EQ(hole.upper, 60);
    EXPECT_EQ(hole.label, "Hole diameter");
    EXPECT_EQ(dim(fp, fp.dim[3]), 60);
    EXPECT_FALSE(fp.dims[static_cast<size_t>(fp.dim[3])].adjustable);
    EXPECT_EQ(dim(fp, fp.dim[4]), 0);
    EXPECT_EQ(fp.oval_nc, 0);
    EXPECT_EQ(fp.staggered, 1);
    EXPECT_EQ(fp.polarity, 1);
}

TEST(Footprint, MillimetresAreDividedBy25_4AndRounded) {
    // 2.54 mm is 100 mils, 10.16 mm 400, 1.0 mm 39.37 (39), 1.6 mm 62.99 (63), -1.27 mm -50,
    // 11.43 mm 450.
    Footprint fp;
    ASSERT_TRUE(read({"DIL8W 2 0", " 2 -1.27 -1.27 8.89 11.43 0", " 8 2.54 10.16 1.0 1.6 0.0 0 0 0"}, fp));
    EXPECT_EQ(fp.unit, 0);
    EXPECT_EQ(fp.outline[0].x, -50);
    EXPECT_EQ(fp.outline[1].x, 350);
    EXPECT_EQ(fp.outline[1].y, 450);
    EXPECT_EQ(dim(fp, fp.dim[0]), 100);
    EXPECT_EQ(dim(fp, fp.dim[1]), 400);
    EXPECT_EQ(dim(fp, fp.dim[2]), 39);
    EXPECT_EQ(dim(fp, fp.dim[3]), 63);
}

TEST(Footprint, FlatPackWithANegativePinOneOffset) {
    Footprint fp;
    ASSERT_TRUE(read({"SO8 6 0", " 2 -2.54 -3.81 2.54 3.81 0", " 8 4 1.27 0.6 1.5 -3"}, fp));
    EXPECT_EQ(fp.kind, FP_FLAT_PACK);
    EXPECT_EQ(fp.count, 8);
    EXPECT_EQ(fp.first_row, 4);
    EXPECT_EQ(dim(fp, fp.dim[0]), 50);
    EXPECT_EQ(dim(fp, fp.dim[1]), 24);   // 0.6 mm = 23.62
    EXPECT_EQ(dim(fp, fp.dim[2]), 59);   // 1.5 mm = 59.06
    EXPECT_EQ(fp.pin1_offset, 0);        // a negative offset counts as 0
}

TEST(Footprint, PadGroupMembersUntilThePadsAreRead) {
    // 16 pads: a row of 14, then (style 0, sub-kind 2) two circular mounting holes.
    Footprint fp;
    ASSERT_TRUE(read({"CONN14 4 1", " 5 -0.1 -0.1 0.7 -0.1 0.7 0.4 -0.1 0.4 -0.1 -0.1 0", " 16 0",
                      " 0 14 0.1 0.3 0.039 0.060 0.0 0 0 0 0.0 0.0",
                      " 0 2 2 0.120 0.150 -0.3 0.15 0.120 0.150 0.9 0.15"},
                     fp));
    EXPECT_EQ(fp.total_pads, 16);
    ASSERT_EQ(fp.members.size(), 2u);
    const FpMember& row = fp.members[0];
    EXPECT_EQ(row.kind, FP_PAD_ROW);
    EXPECT_EQ(row.count, 14);
    EXPECT_EQ(dim(fp, row.dim[0]), 100);
    EXPECT_EQ(dim(fp, row.dim[3]), 60);
    const FpMember& holes = fp.members[1];
    EXPECT_EQ(holes.kind, FP_CIRCULAR_PADS);
    ASSERT_EQ(holes.pads.size(), 2u);
    EXPECT_EQ(dim(fp, holes.pads[0].hole), 120);
    EXPECT_EQ(dim(fp, holes.pads[0].x), -300);
    EXPECT_EQ(dim(fp, holes.pads[1].x), 900);
    EXPECT_EQ(dim(fp, holes.pads[1].y), 150);
}

TEST(Footprint, AnUnknownSubKindAddsNoPadsAndTheNextIntegerIsAStyle) {
    // Style 0 with sub-kind 7 is nothing; then style 1, sub-style 1: one polygon pad of four
    // points.
    Footprint fp;
    ASSERT_TRUE(read({"P 4 1", " 2 0 0 0.1 0.1 0", " 1 0", " 7", " 1 1 1 4 0 0 0.1 0 0.1 0.1 0 0"}, fp));
    ASSERT_EQ(fp.members.size(), 2u);
    EXPECT_EQ(fp.members[0].kind, FP_NO_PADS);
    EXPECT_EQ(fp.members[1].kind, FP_POLYGON_PADS);
    ASSERT_EQ(fp.members[1].pads.size(), 1u);
    EXPECT_EQ(fp.members[1].pads[0].polygon.size(), 4u);
    EXPECT_EQ(fp.members[1].pads[0].polygon[2].x, 100);
}

TEST(Footprint, AnUnknownKindEndsAfterTheOutline) {
    Footprint fp;
    ASSERT_TRUE(read({"ODD 9 1", " 2 0.0 0.0 0.1 0.1 0"}, fp));
    EXPECT_EQ(fp.kind, 9);
    EXPECT_EQ(fp.outline.size(), 2u);
}

TEST(Footprint, PointsBeyondAHundredAreReadAndDropped) {
    std::vector<std::string> lines = {"MANY 9 1", " 150"};
    for (int i = 0; i < 150; ++i) lines.push_back(" 0.001 0.002");
    lines.push_back(" 0");
    Footprint fp;
    ASSERT_TRUE(read(lines, fp));
    EXPECT_EQ(fp.outline.size(), 100u);
    EXPECT_EQ(fp.outline[99].x, 1);
    EXPECT_EQ(fp.outline[99].y, 2);
}

TEST(Footprint, BrokenRecordsAreRefusedWhole) {
    const struct {
        const char* why;
        std::vector<std::string> lines;
    } cases[] = {
        {"an outline of one point", {"F 2 1", " 1 0 0 0", " 2 0.1 0 0.03 0.05 0 0 0 0"}},
        {"an outline count below 0", {"F 2 1", " -2 0 0 1 1 0", " 2 0.1 0 0.03 0.05 0 0 0 0"}},
        {"no pads", {"F 2 1", " 2 0 0 0.1 0.1 0", " 0 0.1 0 0.03 0.05 0 0 0 0"}},
        {"a count beyond 16 bits", {"F 2 1", " 2 0 0 0.1 0.1 0", " 40000 0.1 0 0.03 0.05 0 0 0 0"}},
        {"a dimension beyond 16 bits", {"F 2 1", " 2 0 0 0.1 0.1 0", " 2 40.0 0 0.03 0.05 0 0 0 0"}},
        {"a millimetre point beyond 16 bits", {"F 2 0", " 2 0 0 900 1 0", " 2 1 0 1 1 0 0 0 0"}},
        {"a limit beyond 16 bits", {"F 2 1", " 2 0 0 0.1 0.1 0", " 2 0.1 0", " -0.03 0.01 99.0 Hole", " 0.05 0 0 0 0"}},
        {"a field missing", {"F 2 1", " 2 0 0 0.1 0.1 0", " 2 0.1 0 0.03 0.05 0 0 0"}},
        {"a text for a number", {"F 2 1", " 2 0 0 0.1 0.1 0", " 2 0.1 X 0.03 0.05 0 0 0 0"}},
        {"a pad row of no pads", {"G 4 1", " 2 0 0 0.1 0.1 0", " 4 0", " 0 0 0.1 0 0.03 0.05 0 0 0 0 0 0"}},
        {"a pad row of minus one pads", {"G 4 1", " 2 0 0 0.1 0.1 0", " 4 0", " 0 -1 0.1 0 0.03 0.05 0 0 0 0 0 0"}},
        {"members ending before the pads", {"G 4 1", " 2 0 0 0.1 0.1 0", " 4 0", " 2 2 0.02 0.04 0 0 0.02 0.04 0.1 0"}},
        {"unknown sub-kinds to the end", {"G 4 1", " 2 0 0 0.1 0.1 0", " 4 0", " 5 0 6 0 7"}},
        {"a flat pack of pad width 0", {"S 6 1", " 2 0 0 0.1 0.1 0", " 8 4 0.05 0 0.04 0"}},
        {"more pins in the first row than pins", {"S 6 1", " 2 0 0 0.1 0.1 0", " 8 9 0.05 0.02 0.04 0"}},
        {"a polygon of one point", {"G 4 1", " 2 0 0 0.1 0.1 0", " 1 1", " 1 1 1 0 0"}},
    };
    for (const auto& k : cases) {
        Footprint fp;
        std::string why;
        EXPECT_FALSE(read(k.lines, fp, &why)) << k.why;
        EXPECT_FALSE(why.empty()) << k.why;
    }
}

// The body box is the box of the first two outline points: a component or flat pack whose
// box is flat (the two points share an x or a y) is refused with the reason, while a pad group,
// whose box comes from all its points and members, may start with a flat line.
TEST(Footprint, AFlatBodyBoxIsRefusedForComponentsAndFlatPacks) {
    const struct {
        const char* what;
        std::vector<std::string> lines;
        bool ok;
    } cases[] = {
        {"component of zero width", {"Z 2 1", " 2 0.95 0.95 0.95 1.05 0", " 14 0.1 0.3 0.039 0.056 0 0 0 0"}, false},
        {"component of zero height", {"Z 2 1", " 2 0 0.3 0.65 0.3 0", " 14 0.1 0.3 0.039 0.056 0 0 0 0"}, false},
        {"component of one point twice", {"Z 2 1", " 2 0.1 0.1 0.1 0.1 0", " 1 0 0 0.03 0.05 0 0 0 0"}, false},
        {"flat body read from two groups", {"Z 2 1", " 1 0 0 1 0 0.5 0", " 1 0 0 0.03 0.05 0 0 0 0"}, false},
        {"flat pack of zero width", {"S 6 1", " 2 0.2 0 0.2 0.4 0", " 8 4 0.05 0.02 0.04 0"}, false},
        {"component with a body", {"Z 2 1", " 2 -0.05 -0.05 0.65 0.35 0", " 14 0.1 0.3 0.039 0.056 0 0 0 0"}, true},
        {"flat pack with a body", {"S 6 1", " 2 0 0 0.4 0.4 0", " 8 4 0.05 0.02 0.04 0"}, true},
        {"pad group starting flat", {"G 4 1", " 2 -0.1 -0.1 0.7 -0.1 0", " 14 0", " 0 14 0.1 0.3 0.039 0.060 0.0 0 0 0 0.0 0.0"}, true},
    };
    for (const auto& k : cases) {
        Footprint fp;
        std::string why;
        EXPECT_EQ(read(k.lines, fp, &why), k.ok) << k.what << ": " << why;
        if (!k.ok) {
            EXPECT_EQ(why, "body box of zero width or height") << k.what;
        }
    }
}

TEST(Footprint, MilsOfTheUnits) {
    const struct {
        double value;
        int32_t unit;
        bool ok;
        int32_t mils;
    } cases[] = {
        {0.1, 1, true, 100},      {-0.0005, 1, true, 0},     {0.0005, 1, true, 1},  {32.767, 1, true, 32767},
        {32.768, 1, false, 0},    {-32.768, 1, true, -32768}, {2.54, 0, true, 100}, {832.2, 0, true, 32764},
        {832.4, 0, false, 0},
    };
    for (const auto& k : cases) {
        int32_t mils = 0;
        EXPECT_EQ(fp_to_mils(k.value, k.unit, &mils), k.ok) << k.value << " " << k.unit;
        if (k.ok) {
            EXPECT_EQ(mils, k.mils) << k.value << " " << k.unit;
        }
    }
}

// The data records of footprint `name` in the installed caestd.pcs.
std::vector<std::string> caestd_entry(const std::string& name) {
    std::istringstream in(testutil::read_file(testutil::fixtures_dir() + "/../../korvin/lib/caestd.pcs"));
    std::vector<std::string> lines;
    bool inside = false;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (!l.empty() && l[0] == '%') {
            if (inside) break;
            inside = l.find_last_not_of(' ') + 1 == name.size() + 1 && l.compare(1, name.size(), name) == 0;
            continue;
        }
        if (inside) lines.push_back(l);
    }
    return lines;
}

// caestd's DIL footprints are the layout editor's standard dual-in-line patterns of their pin
// counts: pitch 100, rows 300 apart below 22 pins, 900 for 48 and 64, 600 otherwise (24, 28
// and 40); hole 39 and land 56 as DIL14's. Pad 1 lies at the origin, so the body box runs
// from (-50, -50) to the last pad of the first row and the second row, plus 50.
TEST(Footprint, CaestdDilFootprintsAreTheStandardPatterns) {
    const struct {
        const char* name;
        int32_t pads, row;
    } cases[] = {{"DIL14", 14, 300}, {"DIL16", 16, 300}, {"DIL18", 18, 300}, {"DIL20", 20, 300}, {"DIL24", 24, 600},
                 {"DIL28", 28, 600}, {"DIL40", 40, 600}, {"DIL64", 64, 900}};
    for (const auto& k : cases) {
        Footprint fp;
        std::string why;
        const std::vector<std::string> lines = caestd_entry(k.name);
        ASSERT_FALSE(lines.empty()) << k.name;
        ASSERT_TRUE(read(lines, fp, &why)) << k.name << ": " << why;
        EXPECT_EQ(fp.name, k.name);
        EXPECT_EQ(fp.kind, FP_COMPONENT) << k.name;
        EXPECT_EQ(fp.count, k.pads) << k.name;
        EXPECT_EQ(dim(fp, fp.dim[0]), 100) << k.name;
        EXPECT_EQ(dim(fp, fp.dim[1]), k.row) << k.name;
        EXPECT_EQ(dim(fp, fp.dim[2]), 39) << k.name;
        EXPECT_EQ(dim(fp, fp.dim[3]), 56) << k.name;
        EXPECT_EQ(fp.staggered, 0) << k.name;
        ASSERT_GE(fp.outline.size(), 2u) << k.name;
        EXPECT_EQ(fp.outline[0].x, -50) << k.name;
        EXPECT_EQ(fp.outline[0].y, -50) << k.name;
        EXPECT_EQ(fp.outline[1].x, (k.pads / 2 - 1) * 100 + 50) << k.name;
        EXPECT_EQ(fp.outline[1].y, k.row + 50) << k.name;
        // The body outline stays 50 inside the rows, its notch at half the row distance.
        int32_t low = 1 << 30, high = -(1 << 30);
        for (size_t i = 2; i < fp.outline.size(); ++i) {
            low = std::min(low, fp.outline[i].y);
            high = std::max(high, fp.outline[i].y);
        }
        EXPECT_EQ(low, 50) << k.name;
        EXPECT_EQ(high, k.row - 50) << k.name;
        EXPECT_EQ(fp.outline.back().y, k.row / 2 + 30) << k.name;
    }
}

}  // namespace
