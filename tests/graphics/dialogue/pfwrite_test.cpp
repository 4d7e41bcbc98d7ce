// Picture files written through the "MO" workstation, byte for byte.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rfile.h"
#include "dialogue_support.h"
#include "graphics/gk.h"
#include "graphics/pfread.h"
#include "graphics/pfwrite.h"

namespace {

// Checks the picture-file writer byte for byte. Each test opens the MO workstation on a sequential
// record file inside a dlgtest::Kernel, runs graphics calls through picture(), closes the
// workstation and compares the file with the expected records. Every file starts with the fixed
// header record and the opening items 72 and 61, ends with "GKSM 0", and has CR LF after each
// record; records() builds expected lines in that form. Reals get six decimals, and long items go
// on in continuation records that start with a blank. The last test reads a written file back
// through the picture reader.
const char* kHeader = "GKSM TALVEK-GKS 3.2 1991-10-08,13:53:39\r\n";
const char* kOpening = "GKSM 72 0.000000 1.000000 0.000000 1.000000\r\nGKSM 61 0 1 0 1\r\n";

// A picture file opened, drawn into by body, and closed; the file's bytes come back.
template <class Body>
std::string picture(Body body) {
    // The kernel's directory is where the relative name "pic.gks" ends up, since the bytes are
    // read back from k.dir.
    dlgtest::Kernel k;
    RecordFile* f = rf_new_sequential("pic.gks");
    // A writable buffer, because gk_open_workstation takes a non-const terminal name.
    char terminal[8] = "MO";
    // The record file goes to the workstation in GkOpenArgs; it is not freed here after close,
    // whereas UnopenableFileFailsWithoutHeader frees it after a failed open.
    GkOpenArgs args{"", 1.0, f};
    EXPECT_EQ(gk_open_workstation(terminal, &args), 1);
    gk_activate_workstation("MO");
    body();
    gk_close_workstation("MO");
    // Closing must remove the picture writer from the global state.
    EXPECT_EQ(gk_state().picture, nullptr);
    return testutil::read_file(k.dir.file("pic.gks"));
}

std::string records(std::initializer_list<const char*> lines) {
    std::string s;
    // Each expected record ends in CR LF, the line end the writer uses.
    for (const char* l : lines) s += std::string(l) + "\r\n";
    return s;
}

TEST(PictureWriter, TwoPointPolylineGivesThePartsRecords) {
    std::string bytes = picture([] {
        const float xy[4] = {0.1f, 0.2f, 0.3f, 0.4f};
        gk_polyline(2, xy);
    });
    EXPECT_EQ(bytes, std::string(kHeader) + kOpening +
                         records({"GKSM 11 2 0.100000 0.200000 0.300000 0.400000", "GKSM 0"}));
}

TEST(PictureWriter, LongPolylineContinuesWithoutSplittingAField) {
    std::string bytes = picture([] {
        std::vector<float> xy;
        // Twenty points run from (0,1) to (0.95,0.05). "GKSM 11 20" takes 10 columns and seven
        // 9-column fields reach 73, while an eighth would reach 82, so the first record stops at
        // 0.150000. Continuation records hold eight fields, 72 columns, so no field is split.
        for (int i = 0; i < 20; ++i) {
            xy.push_back(i / 20.0f);
            xy.push_back(1 - i / 20.0f);
        }
        gk_polyline(20, xy.data());
    });
    EXPECT_EQ(bytes, std::string(kHeader) + kOpening +
                         records({"GKSM 11 20 0.000000 1.000000 0.050000 0.950000 0.100000 0.900000 0.150000",
                                  " 0.850000 0.200000 0.800000 0.250000 0.750000 0.300000 0.700000 0.350000",
                                  " 0.650000 0.400000 0.600000 0.450000 0.550000 0.500000 0.500000 0.550000",
                                  " 0.450000 0.600000 0.400000 0.650000 0.350000 0.700000 0.300000 0.750000",
                                  " 0.250000 0.800000 0.200000 0.850000 0.150000 0.900000 0.100000 0.950000",
                                  " 0.050000", "GKSM 0"}));
}

TEST(PictureWriter, SegmentItems) {
    std::string bytes = picture([] {
        // The expected items show the flag of gk_set_visibility written inverted (0 gives "92 7
        // 1", 1 gives "92 7 0"). The shift becomes item 91 with the rows 1 0 0.1 and 0 1 0.2, and
        // clearing with 0 writes item 1 with the value 1.
        gk_create_segment(7);
        const float xy[4] = {0, 0, 1, 1};
        gk_polyline(2, xy);
        gk_close_segment();
        gk_set_visibility(7, 0);
        gk_set_visibility(7, 1);
        gk_set_highlighting(7, 1);
        gk_set_segment_shift(7, 0.1, 0.2);
        gk_delete_segment(7);
        // Item 84 is written for a segment number that was never created as well.
        gk_delete_segment(9);   // unknown: the number alone
        gk_clear_workstation(0);
    });
    EXPECT_EQ(bytes, std::string(kHeader) + kOpening +
                         records({"GKSM 81 7", "GKSM 11 2 0.000000 0.000000 1.000000 1.000000", "GKSM 82",
                                  "GKSM 92 7 1", "GKSM 92 7 0", "GKSM 93 7 1",
                                  "GKSM 91 7 1 0 0.100000 0 1 0.200000", "GKSM 84 7", "GKSM 84 9", "GKSM 1 1",
                                  "GKSM 0"}));
}

TEST(PictureWriter, FilledBoxWrapsItsLastCorner) {
    // The box becomes a four-point fill area running (x1,y1), (x1,y2), (x2,y2), (x2,y1). "GKSM 14
    // 4" plus seven fields reaches 72 columns, so the eighth value, 0.200000, goes on a
    // continuation record.
    std::string bytes = picture([] { gk_fill_box(0.1, 0.2, 0.5, 0.6); });
    EXPECT_EQ(bytes, std::string(kHeader) + kOpening +
                         records({"GKSM 14 4 0.100000 0.200000 0.100000 0.600000 0.500000 0.600000 0.500000",
                                  " 0.200000", "GKSM 0"}));
}

TEST(PictureWriter, TextItems) {
    struct Case {
        const char* name;
        double x, y;
        std::string text;
        std::string expected;
    };
    std::string x85(85, 'X'), x80(80, 'X'), s60(60, 's');
    // Trailing blanks are dropped before the length is taken. For 60 characters, "GKSM 13 0.500000
    // 0.500000 60" already fills 28 columns, so a blank and the string would need 89 and the
    // string moves to the next record. Past 80 characters the text is cut. CR and LF are written
    // as byte 0x7F so that they cannot end a record.
    Case cases[] = {
        {"trailing blanks removed", 0.5, 0.5, "AB  ", "GKSM 13 0.500000 0.500000 2 AB\r\n"},
        {"string moves to the next record", 0.5, 0.5, s60, "GKSM 13 0.500000 0.500000 60\r\n" + s60 + "\r\n"},
        {"longer than a record: cut to 80", 0.1, 0.1, x85, "GKSM 13 0.100000 0.100000 80\r\n" + x80 + "\r\n"},
        {"line ends kept off the record", 0.25, 0.75, "A\nB\rC", "GKSM 13 0.250000 0.750000 5 A\x7f" "B\x7f" "C\r\n"},
        {"empty", 0.5, 0.25, "   ", "GKSM 13 0.500000 0.250000 0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // [&] captures c, so the lambda uses this case's position and text.
        std::string bytes = picture([&] { gk_text(c.x, c.y, c.text.c_str()); });
        EXPECT_EQ(bytes, std::string(kHeader) + kOpening + c.expected + "GKSM 0\r\n");
    }
}

TEST(PictureWriter, TextSizeWritesCharacterVectorsAndSpacing) {
    // Transformation 0: the height itself; W = 0.02 x 0.5454545 = 0.010909.
    std::string bytes = picture([] { gk_set_text_size(0.02, 1.0, 0.005, 90); });
    // At 90 degrees the height vector comes out as (-0.02, 0) and the width vector as (0,
    // 0.010909), followed by the spacing as item 32.
    EXPECT_EQ(bytes, std::string(kHeader) + kOpening +
                         records({"GKSM 34 -0.020000 0.000000 0.000000 0.010909", "GKSM 32 0.005000", "GKSM 0"}));

    // Transformation 3: window 0..10 on viewport 0..0.5 in x and 0..20 on 0..0.5 in y
    // (scales 0.05 and 0.025): H = 0.8 x 0.025 = 0.02, W = 0.02 x 0.5454545 x 2 = 0.021818,
    // spacing 2 x 0.05 = 0.1; at 180 degrees both vectors turn round.
    bytes = picture([] {
        const float window[4] = {0, 0, 10, 20}, viewport[4] = {0, 0, 0.5f, 0.5f};
        gk_set_window(3, window);
        gk_set_viewport(3, viewport);
        gk_select_transformation(3);
        gk_set_text_size(0.8, 2.0, 2.0, 180);
    });
    // Only the two text-size items are looked for, wherever they fall in the file; the bytes are
    // printed if they are missing.
    EXPECT_NE(bytes.find("GKSM 34 0.000000 -0.020000 -0.021818 0.000000\r\nGKSM 32 0.100000\r\n"), std::string::npos)
        << bytes;
}

TEST(PictureWriter, RawRecordsStandAsGivenBehindTheHeader) {
    // A program's own record right behind the header, as the page dump writes its item 500:
    // it stays open until the next item, and is cut at the record's 80 columns.
    std::string long_record = "GKSM 500 " + std::string(80, 'L');
    std::string bytes = picture([&] {
        // The caller's text becomes a record of its own; the next item, linetype 22, starts a
        // fresh record after it.
        pf_write_record("GKSM 500 A4 292 198 1.000000 0.750000");
        gk_set_linetype(2);
        // "GKSM 500 " plus 80 characters is 89 long, and the record keeps only its first 80.
        pf_write_record(long_record.c_str());
    });
    EXPECT_EQ(bytes, std::string(kHeader) + kOpening +
                         records({"GKSM 500 A4 292 198 1.000000 0.750000", "GKSM 22 2",
                                  long_record.substr(0, 80).c_str(), "GKSM 0"}));
}

TEST(PictureWriter, RealsAreRoundedToSinglePrecision) {
    // 1.0000005 prints as 1.000001 in double precision; as a float it is 1.00000048 -> 1.000000.
    std::string bytes = picture([] { gk_set_linewidth(1.0000005); gk_set_linetype(3); });
    EXPECT_EQ(bytes, std::string(kHeader) + kOpening + records({"GKSM 23 1.000000", "GKSM 22 3", "GKSM 0"}));
}

TEST(PictureWriter, ClippingItems) {
    std::string bytes = picture([] {
        const float viewport[4] = {0.1f, 0.2f, 0.6f, 0.7f};
        gk_set_viewport(4, viewport);   // applies the clipping of transformation 0: no change
        gk_select_transformation(4);    // applies the new viewport, clipping off
        // Setting clipping on writes the viewport of transformation 4 as the clipping rectangle.
        gk_set_clipping(1);
        gk_apply_clipping();
        // Turning it off writes the whole unit square again.
        gk_set_clipping(0);
    });
    // The items after the opening, in order.
    std::string items = bytes.substr(std::string(kHeader).size() + std::string(kOpening).size());
    // Right after the opening, the same clipping applied again is not repeated.
    EXPECT_EQ(items, records({"GKSM 61 0.100000 0.600000 0.200000 0.700000",   // set on
                              "GKSM 61 0.100000 0.600000 0.200000 0.700000",   // applied on
                              "GKSM 61 0.000000 1.000000 0.000000 1.000000",   // set off
                              "GKSM 0"}));
}

TEST(PictureWriter, FontAndFills) {
    std::string bytes = picture([] {
        // Precision 2 gives item 30 with the font number first and the precision second.
        gk_set_text_precision(2);
        const float tri[6] = {0.1f, 0.1f, 0.3f, 0.1f, 0.2f, 0.3f};
        // With the last argument 1 the triangle is written as fill area 14 and the circle as item
        // 402 with centre and radius.
        gk_fill_area(3, tri, 1);
        gk_fill_circle(0.5, 0.5, 0.25, 0, 1);
    });
    // The default stroke font of the installation is number 1.
    EXPECT_EQ(bytes, std::string(kHeader) + kOpening +
                         records({"GKSM 30 1 2", "GKSM 14 3 0.100000 0.100000 0.300000 0.100000 0.200000 0.300000",
                                  "GKSM 402 0.500000 0.500000 0.250000", "GKSM 0"}));
}

TEST(PictureWriter, HolesAreNotWrittenAsFills) {
    // A picture has no item for a hole: painting it as a disc or polygon would fill what
    // must stay empty.
    std::string bytes = picture([] {
        gk_fill_circle(0.5, 0.5, 0.25, 0, 1);
        // With the last argument 0, neither the inner circle nor the triangle reaches the file;
        // only the outer circle's 402 does.
        gk_fill_circle(0.5, 0.5, 0.1, 0, 0);
        const float tri[6] = {0.1f, 0.1f, 0.3f, 0.1f, 0.2f, 0.3f};
        gk_fill_area(3, tri, 0);
    });
    EXPECT_EQ(bytes, std::string(kHeader) + kOpening + records({"GKSM 402 0.500000 0.500000 0.250000", "GKSM 0"}));
}

TEST(PictureWriter, UnopenableFileFailsWithoutHeader) {
    dlgtest::Kernel k;
    RecordFile* f = rf_new_sequential("no/such/dir/pic.gks");
    char terminal[8] = "MO";
    GkOpenArgs args{"", 1.0, f};
    // A failed open writes nothing and leaves no picture in the state; the test then frees the
    // record file itself.
    EXPECT_EQ(gk_open_workstation(terminal, &args), 0);
    EXPECT_EQ(gk_state().picture, nullptr);
    rf_free(f);
}

TEST(PictureWriter, WhatIsWrittenReadsBack) {
    // "GKSM 13 0.123456 0.654321 70" takes 28 columns, so a blank and 70 characters would need 99
    // and the text gets its own record.
    std::string long_text(70, 'q');
    std::string bytes = picture([&] {
        std::vector<float> xy;
        // Thirty points are 60 floats, so item 11 runs over several continuation records.
        for (int i = 0; i < 30; ++i) {
            xy.push_back(i * 0.01f);
            xy.push_back(0.5f - i * 0.01f);
        }
        gk_polyline(30, xy.data());
        gk_text(0.123456, 0.654321, long_text.c_str());
    });
    testutil::TempDir d;
    testutil::write_file(d.file("p.gks"), bytes);
    PictureReader r{};
    ASSERT_EQ(pfr_open(&r, d.file("p.gks").c_str()), 1);
    int32_t item, n;
    ASSERT_EQ(pfr_next_item(&r, &item), 1);
    EXPECT_EQ(item, 72);
    ASSERT_EQ(pfr_next_item(&r, &item), 1);
    EXPECT_EQ(item, 61);
    ASSERT_EQ(pfr_next_item(&r, &item), 1);
    EXPECT_EQ(item, 11);
    ASSERT_EQ(pfr_integer(&r, &n), 1);
    ASSERT_EQ(n, 30);
    std::vector<float> got(60);
    ASSERT_EQ(pfr_points(&r, n, got.data()), 1);
    // The last point, i = 29: 0.29 and 0.5 - 0.29 = 0.21.
    EXPECT_FLOAT_EQ(got[58], 0.29f);
    EXPECT_FLOAT_EQ(got[59], 0.21f);
    ASSERT_EQ(pfr_next_item(&r, &item), 1);
    EXPECT_EQ(item, 13);
    double x, y;
    ASSERT_EQ(pfr_real(&r, &x), 1);
    ASSERT_EQ(pfr_real(&r, &y), 1);
    ASSERT_EQ(pfr_integer(&r, &n), 1);
    char text[PFR_TEXT_MAX + 1];
    // The text comes back whole from the record after its length.
    ASSERT_EQ(pfr_text(&r, n, text, sizeof text), 1);
    EXPECT_EQ(std::string(text), long_text);
    ASSERT_EQ(pfr_next_item(&r, &item), 1);
    EXPECT_EQ(item, 0);
    pfr_close(&r);
}

}  // namespace
