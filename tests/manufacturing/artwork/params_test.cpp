// Artwork parameters: millimetre values, trimmed numbers, typed lengths and the parameter
// file of every version.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "manufacturing/artwork/art_params.h"

namespace {

TEST(ArtMmValue, IntegerArithmeticWithTheLastDigitRule) {
    struct Case {
        int32_t units;
        int decimals;
        double mm;
    } cases[] = {
        {39, 2, 1.00},     // 0.9906 mm: 99, last digit 9, up to 100
        {31, 2, 0.78},     // 0.7874 mm: 78 stays
        {36, 2, 0.90},     // 0.9144 mm: 91, last digit 1, down to 90
        {40, 2, 1.00},     // 1.016 mm: 101 down to 100
        {4000, 2, 101.60}, // 101.6 mm exactly: a float product can come out a hair below
        {3000, 2, 76.20},
        {2559, 2, 65.00},  // 64.9986 mm: 6499 up to 6500
        {500, 2, 12.70},
        // Exact products that a floating product puts a hair below the whole number: 350
        // units are 8.89 mm exactly (889, last digit 9, up to 890), 700 units 17.78 mm
        // (1778 stays); truncating 888.99... or 1777.99... would give 8.88 and 17.77.
        {350, 2, 8.90},
        {700, 2, 17.78},
        {1300, 2, 33.02},  // 3302 stays, not 3301 - 1 = 3300
        {0, 2, 0.00},
        {-39, 2, -1.00},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(art_mm_value(c.units, c.decimals), c.mm) << c.units;
    }
    // 1125 units = 28.575 mm: one decimal gives 285, whose last digit 5 stays.
    EXPECT_DOUBLE_EQ(art_mm_value(1125, 1), 28.5);
    // 4 units = 0.1016 mm: three decimals give 101, down to 100.
    EXPECT_DOUBLE_EQ(art_mm_value(4, 3), 0.100);
}

TEST(ArtTrimNumber, TrailingZerosAndPointGo) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"0.039000", "0.039"}, {"1.000000", "1"}, {"0.000000", "0"}, {".", "0"},
                 {"", "0"},          {"120", "120"},  {"25.400000", "25.4"}};
    for (const Case& c : cases) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s", c.in);
        EXPECT_STREQ(art_trim_number(buf), c.out) << c.in;
    }
}

TEST(ArtParseLength, PlainNumbersAreInTheDisplayUnitAndAnInchSignMarksInches) {
    struct Case {
        const char* text;
        bool mm;
        bool ok;
        double inches;
    } cases[] = {
        {"1", true, true, 1 / 25.4},   {"0.05", false, true, 0.05}, {"1\"", true, true, 1.0},
        {"2I", true, true, 2.0},       {"0.5i", false, true, 0.5},  {" 2.54 ", true, true, 0.1},
        {"abc", true, false, 0},       {"", false, false, 0},      {"1mm", true, false, 0},
    };
    for (const Case& c : cases) {
        double v = -7;
        EXPECT_EQ(art_parse_length(c.text, c.mm, &v), c.ok) << c.text;
        if (c.ok) EXPECT_NEAR(v, c.inches, 1e-12) << c.text;
        else EXPECT_EQ(v, -7) << c.text;
    }
}

// The defaults of the table as the file holds them.
std::string default_file() {
    std::vector<std::string> rows(49, "N");
    for (int i : {11, 16, 19, 22, 33, 37, 38, 41, 42, 43, 44}) rows[static_cast<size_t>(i)] = "Y";
    rows[26] = "0.000";
    rows[34] = "0.020";
    rows[45] = "0.039";
    rows[46] = "0.056";
    rows[47] = "0.078";
    rows[48] = "0.059";
    std::string out = "#5\n";
    for (const std::string& r : rows) out += r + "\n";
    return out;
}

// Rows 0-44 of a file: "N" for the yes/no rows, 0.010 for the two reals among them.
std::string first_rows(const char* yes_no) {
    std::string out;
    for (int i = 0; i < 45; ++i)
        out += (i == ROW_RESIST_CLEARANCE || i == ROW_GLUE_DIAMETER) ? std::string("0.010\n") : std::string(yes_no) + "\n";
    return out;
}

TEST(ArtParameterFile, DefaultsAreWrittenAsVersion5With49Lines) {
    ArtworkParameter rows[ART_ROWS];
    art_default_parameters(rows);
    EXPECT_EQ(art_parameter_file_text(rows), default_file());
    EXPECT_STREQ(rows[48].label, "Board margin clearance for voltage layers (ground plane)");
    EXPECT_EQ(art_row_value_text(rows[ROW_EXCELLON], ROW_EXCELLON, false), "Excellon");
    rows[ROW_EXCELLON].value = 0;
    EXPECT_EQ(art_row_value_text(rows[ROW_EXCELLON], ROW_EXCELLON, false), "Generic ");
    EXPECT_EQ(art_row_value_text(rows[ROW_VIA_DRILL], ROW_VIA_DRILL, false), "0.039");
    EXPECT_EQ(art_row_value_text(rows[ROW_VIA_DRILL], ROW_VIA_DRILL, true), "0.9906");
    EXPECT_EQ(art_row_value_text(rows[ROW_REF_MARKS], ROW_REF_MARKS, false), "Yes");
}

TEST(ArtParameterFile, OneMillimetreTypedForTheViaHoleIsWrittenAs0039) {
    ArtworkParameter rows[ART_ROWS];
    art_default_parameters(rows);
    rows[ROW_VIA_DRILL].value = 0;
    ASSERT_TRUE(art_parse_length("1", true, &rows[ROW_VIA_DRILL].value));
    const std::string text = art_parameter_file_text(rows);
    EXPECT_NE(text.find("\nY\n0.039\n0.056\n"), std::string::npos) << text;
    EXPECT_EQ(art_units_rounded(rows[ROW_VIA_DRILL].value), 39);
}

TEST(ArtParameterFile, AHugeTypedValueKeepsItsLineAndTheRowsAfterIt) {
    // A length of 1e70 inches prints as 75 characters: the line must still end there, or
    // every later row of the file is read one line off. Read back, the value is refused
    // (beyond a board) and its row keeps the default.
    ArtworkParameter rows[ART_ROWS];
    art_default_parameters(rows);
    ASSERT_TRUE(art_parse_length("1e70", false, &rows[ROW_RESIST_CLEARANCE].value));
    rows[ROW_PASTE_C].value = 1;
    const std::string text = art_parameter_file_text(rows);
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    EXPECT_EQ(lines, 1u + 49u);
    ArtworkParameter back[ART_ROWS];
    art_default_parameters(back);
    std::vector<ArtPbaDrill> drills;
    std::vector<std::string> refusals;
    EXPECT_EQ(art_parse_parameter_file(text, back, &drills, &refusals), 5);
    EXPECT_DOUBLE_EQ(back[ROW_RESIST_CLEARANCE].value, 0.0);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].rfind("line 28: Solder resist clearance 1", 0), 0u) << refusals[0];
    EXPECT_EQ(back[ROW_PASTE_C].value, 1);
    EXPECT_DOUBLE_EQ(back[ROW_MARGIN].value, 0.059);
    // The page shows the whole number too.
    EXPECT_EQ(art_row_value_text(rows[ROW_RESIST_CLEARANCE], ROW_RESIST_CLEARANCE, false).size(), 71u);
}

// The lengths a board house can use: diameters of at least one board unit, lands and
// clearances not negative, nothing beyond the board's 16-bit word, no NaN or infinity.
TEST(ArtLengthRefusal, DiametersLandsAndClearancesWithinTheBoardsWord) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        int row;
        double inches;
        bool usable;
    } cases[] = {
        {ROW_VIA_DRILL, 0.039, true},        {ROW_VIA_DRILL, -1, false},
        {ROW_VIA_DRILL, 0, false},           {ROW_VIA_DRILL, 0.0009, false},   // below one unit
        {ROW_VIA_DRILL, 0.001, true},        {ROW_VIA_DRILL, 32.767, true},
        {ROW_VIA_DRILL, 32.768, false},      {ROW_VIA_DRILL, 1e30, false},
        {ROW_VIA_DRILL, std::nan(""), false}, {ROW_VIA_DRILL, inf, false},
        {ROW_GLUE_DIAMETER, 0.001, true},    {ROW_GLUE_DIAMETER, 0.0009, false},  // truncates to 0
        {ROW_GLUE_DIAMETER, -0.02, false},
        {ROW_VIA_LAND, 0, true},             {ROW_VIA_LAND, -0.056, false},
        {ROW_VIA_LAND_INNER, 0.078, true},   {ROW_VIA_LAND_INNER, -inf, false},
        {ROW_RESIST_CLEARANCE, 0, true},     {ROW_RESIST_CLEARANCE, -0.001, false},
        {ROW_RESIST_CLEARANCE, 40, false},   {ROW_MARGIN, 0.059, true},
        {ROW_MARGIN, -0.059, false},         {ROW_MARGIN, std::nan(""), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(art_length_refusal(c.row, c.inches, false).empty(), c.usable) << c.row << " " << c.inches;
    EXPECT_EQ(art_length_refusal(ROW_VIA_DRILL, -1, false),
              "a diameter must be at least 0.001 inch and at most 32.767 inch");
    EXPECT_EQ(art_length_refusal(ROW_VIA_DRILL, 1e30, true),
              "a diameter must be at least 0.0254 mm and at most 832.2818 mm");
    EXPECT_EQ(art_length_refusal(ROW_RESIST_CLEARANCE, -1, false),
              "a clearance may not be negative or above 32.767 inch");
}

// A parameter file's refused lengths keep their rows' defaults and are named by line and row;
// the rows after them are read all the same.
TEST(ArtParameterFile, RefusedLengthsKeepTheirDefaultsAndTheRowsAfterThemAreRead) {
    std::string text = default_file();
    auto set_line = [&](int row, const std::string& value) {
        size_t at = 0;
        for (int line = 0; line <= row; ++line) at = text.find('\n', at) + 1;
        text.replace(at, text.find('\n', at) - at, value);
    };
    set_line(ROW_RESIST_CLEARANCE, "-0.010");
    set_line(ROW_GLUE_DIAMETER, "nan");
    set_line(ROW_VIA_DRILL, "-5");
    set_line(ROW_VIA_LAND, "0.000");      // a zero land stands for the standard land
    set_line(ROW_VIA_LAND_INNER, "1e30");
    set_line(ROW_MARGIN, "0.100");
    text += "36\n65\n0\n";
    ArtworkParameter rows[ART_ROWS];
    art_default_parameters(rows);
    std::vector<ArtPbaDrill> drills;
    std::vector<std::string> refusals;
    EXPECT_EQ(art_parse_parameter_file(text, rows, &drills, &refusals), 5);
    EXPECT_DOUBLE_EQ(rows[ROW_RESIST_CLEARANCE].value, 0.0);
    EXPECT_DOUBLE_EQ(rows[ROW_GLUE_DIAMETER].value, 0.02);
    EXPECT_DOUBLE_EQ(rows[ROW_VIA_DRILL].value, 0.039);
    EXPECT_DOUBLE_EQ(rows[ROW_VIA_LAND].value, 0.0);
    EXPECT_DOUBLE_EQ(rows[ROW_VIA_LAND_INNER].value, 0.078);
    EXPECT_DOUBLE_EQ(rows[ROW_MARGIN].value, 0.1);
    ASSERT_EQ(drills.size(), 1u);
    EXPECT_EQ(drills[0].size, 36);
    const std::vector<std::string> want = {
        "line 28: Solder resist clearance -0.010 refused (a clearance may not be negative or above 32.767 inch); "
        "the default 0 is kept.",
        "line 36: Diameter of glue spot nan refused (a diameter must be at least 0.001 inch and at most 32.767 inch); "
        "the default 0.02 is kept.",
        "line 47: Diameter of standard hole for vias -5 refused (a diameter must be at least 0.001 inch and at most "
        "32.767 inch); the default 0.039 is kept.",
        "line 49: Diameter of land for vias on internal layers 1e30 refused (a land may not be negative or above "
        "32.767 inch; 0 is the standard land); the default 0.078 is kept.",
    };
    EXPECT_EQ(refusals, want);

    // A real row that is no number ends the reading, with a message.
    set_line(ROW_VIA_DRILL, "big");
    art_default_parameters(rows);
    refusals.clear();
    art_parse_parameter_file(text, rows, &drills, &refusals);
    ASSERT_EQ(refusals.size(), 3u);
    EXPECT_EQ(refusals[2], "line 47: Diameter of standard hole for vias \"big\" is no number; the rows from here "
                           "keep their defaults.");
    EXPECT_DOUBLE_EQ(rows[ROW_MARGIN].value, 0.059);
}

TEST(ArtParameterFile, OlderVersionsLeaveLaterRowsAtTheirDefaults) {
    // Version 3: rows 0-46, then drill rows of two fields.
    std::string v3 = "#3\r\n";
    for (int i = 0; i < 45; ++i) v3 += "Y\r\n";
    v3 += "0.040\r\n0.060\r\n35\r\n68\r\n0\r\n-86\r\n-1\r\n";
    ArtworkParameter rows[ART_ROWS];
    art_default_parameters(rows);
    std::vector<ArtPbaDrill> drills;
    EXPECT_EQ(art_parse_parameter_file(v3, rows, &drills), 3);
    EXPECT_EQ(rows[0].value, 1);
    EXPECT_DOUBLE_EQ(rows[ROW_RESIST_CLEARANCE].value, 0.0);  // "Y" does not read as a real
    EXPECT_DOUBLE_EQ(rows[ROW_VIA_DRILL].value, 0.039);      // reading stopped at row 26
    EXPECT_TRUE(drills.empty());

    // A sound version 3 file: rows 47 and 48 keep 0.078 and 0.059.
    std::string good = "#3\n" + first_rows("y") + "0.040\n0.060\n35\n68\n0\n-86\n-1\n";
    art_default_parameters(rows);
    EXPECT_EQ(art_parse_parameter_file(good, rows, &drills), 3);
    EXPECT_DOUBLE_EQ(rows[ROW_VIA_DRILL].value, 0.040);
    EXPECT_DOUBLE_EQ(rows[ROW_VIA_LAND].value, 0.060);
    EXPECT_DOUBLE_EQ(rows[ROW_VIA_LAND_INNER].value, 0.078);
    EXPECT_DOUBLE_EQ(rows[ROW_MARGIN].value, 0.059);
    EXPECT_EQ(rows[ROW_PLAN_NC].value, 1);  // 'y' is yes
    ASSERT_EQ(drills.size(), 2u);
    EXPECT_EQ(drills[0].size, 35);
    EXPECT_EQ(drills[0].code, 68);
    EXPECT_EQ(drills[0].plain, 0);
    EXPECT_EQ(drills[1].size, 0);
    EXPECT_EQ(drills[1].code, -86);
}

TEST(ArtParameterFile, Version4ReadsRow47AndThePlainFlag) {
    std::string v4 = "#4\n" + first_rows("N");
    v4 += "0.040\n0.060\n0.090\n125\n65\n1\n125\n66\n0\n";
    ArtworkParameter rows[ART_ROWS];
    art_default_parameters(rows);
    std::vector<ArtPbaDrill> drills;
    EXPECT_EQ(art_parse_parameter_file(v4, rows, &drills), 4);
    EXPECT_DOUBLE_EQ(rows[ROW_VIA_LAND_INNER].value, 0.090);
    EXPECT_DOUBLE_EQ(rows[ROW_MARGIN].value, 0.059);
    ASSERT_EQ(drills.size(), 2u);
    EXPECT_EQ(drills[0].plain, 1);
    EXPECT_EQ(drills[1].plain, 0);
}

TEST(ArtParameterFile, AFileWithoutVersionLineIsVersion0AndDrillRowsStopAt21) {
    std::string v0 = "Y\n" + first_rows("N").substr(2) + "0.040\n0.060\n";   // "Y" read as row 0
    for (int k = 0; k < 25; ++k) v0 += std::to_string(30 + k) + "\n" + std::to_string(65 + k) + "\n";
    ArtworkParameter rows[ART_ROWS];
    art_default_parameters(rows);
    std::vector<ArtPbaDrill> drills;
    EXPECT_EQ(art_parse_parameter_file(v0, rows, &drills), 0);
    EXPECT_EQ(rows[0].value, 1);
    EXPECT_EQ(rows[ROW_REF_MARKS].value, 0);
    ASSERT_EQ(drills.size(), 21u);
    EXPECT_EQ(drills[20].size, 50);

    // A short file: the rows it does not reach keep their defaults.
    art_default_parameters(rows);
    EXPECT_EQ(art_parse_parameter_file("#5\nY\n", rows, &drills), 5);
    EXPECT_EQ(rows[0].value, 1);
    EXPECT_EQ(rows[ROW_REF_MARKS].value, 1);
    EXPECT_TRUE(drills.empty());
}

TEST(ArtParameterFile, DrillRowsAreWrittenThreeLinesEach) {
    EXPECT_EQ(art_drill_rows_text({{0, -86, 0}, {36, 68, 1}}), "0\n-86\n0\n36\n68\n1\n");
}

TEST(ArtUnits, TruncationForgivesBinaryFractionsAndValuesStayInWords) {
    EXPECT_EQ(art_units_truncated(0.029), 29);   // 28.999999... in binary
    EXPECT_EQ(art_units_truncated(0.0205), 20);
    EXPECT_EQ(art_units_rounded(0.0395), 40);
    EXPECT_EQ(art_units_rounded(1e9), 32767);
    EXPECT_EQ(art_units_truncated(-1e9), -32767);
}

}  // namespace
