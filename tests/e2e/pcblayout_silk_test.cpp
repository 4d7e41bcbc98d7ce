// The layout program drawing on the silk screen headless from a script: a polygon in the start
// width, then in a width of 0.1 inch a circle and a quarter arc, saved on a new board by EXIT.
// The saved elements' words are compared with values worked out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pcb/board/board.h"
#include "pcb/board/wordstore.h"
#include "pcblayout_script.h"
#include "tests/pcb/board_invariants.h"
#include "testutil/testutil.h"

namespace {

using namespace pcbscript;
using testutil::read_file;
using testutil::write_file;

// Words of a record and the records behind it, counted on from word `from` of `record`.
std::vector<int32_t> words_of(const std::string& bytes, int record, int from, int count) {
    std::vector<int32_t> v;
    for (int k = from; k < from + count; ++k) v.push_back(board_word(bytes, record + k / 32, k % 32));
    return v;
}

// Words 0-31 of a silk line on layer 8: identity T n, the chain link, its box, segments, width
// code and width.
std::vector<int32_t> silk_line(int32_t number, int32_t link, std::vector<int32_t> box, int32_t segments, int32_t code,
                               int32_t width) {
    std::vector<int32_t> v(32, 0);
    v[0] = PCB_TRACK * 4096 + number;
    v[1] = link;
    for (int k = 0; k < 4; ++k) v[2 + k] = box[k];
    v[10] = 8;
    v[11] = segments;
    v[16] = code;
    v[17] = width;
    return v;
}

// The new board is 6299 x 3937 mils (format EURO), snapped to the 100-mil grid.
std::string pick(double x, double y) { return board_pick(x, y, 6299, 3937); }

const std::string kSilk = item(1650, 2750);
const std::string kPolygon = item(1100, 2750);
const std::string kCircle = item(1100, 2951.455);
const std::string kArc = item(1100, 3127.727);
const std::string kLineWidth = item(1050, 2750);

TEST(PcblayoutSilk, PolygonCircleAndArcAreSaved) {
    testutil::TempDir dir;
    write_file(dir.file("cae.lgn"), local_names());
    const std::string script = std::string(kBackupNo) + kSilk + kPolygon + pick(1000, 1000) + pick(2000, 1000) +
                               pick(2000, 2000) + kLineWidth + "type 0.1\n" + kCircle + pick(3000, 2000) +
                               pick(3100, 2000) + kArc + pick(6000, 2000) + pick(5600, 2800) + pick(5000, 3000) +
                               kExit + "key Y\ntype silk\n";
    auto r = run_pcblayout(dir, script);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string log = read_file(dir.file("dialogue.log"));
    for (const char* prompt : {"\nNote! Working layer set to Silk screen, Component side", "\nDigitize the start point.",
                               "\nDigitize the next point.", "\nLine width /0.010000/ (in) = ",
                               "\nDigitize the center!", "\nDigitize a point on the circumference!",
                               "\nDigitize the middle point!", "\nDigitize the end point!"})
        EXPECT_NE(log.find(prompt), std::string::npos) << prompt;

    const std::string b = read_file(dir.file("silk.pcb"));
    // The new board's elements begin at record 12 (its header).
    EXPECT_EQ(board_word(b, 1, 1), 12);
    // The polygon, width 10 (code: q = round(10 / 29) = 0, r = 5): 2 segments; room for 9
    // vertices, 32 + 18 words in records 12-13.
    EXPECT_EQ(words_of(b, 12, 0, 32), silk_line(1, 14, {1000, 1000, 2000, 2000}, 2, 5, 10));
    EXPECT_EQ(words_of(b, 12, 32, 6), (std::vector<int32_t>{1000, 1000, 2000, 1000, 2000, 2000}));
    // The circle about (3000, 2000) through (3100, 2000) in width 100 (q = round(100 / 29) = 3,
    // r = round(100 / 6) = 17: code 785): radius = width, 8 segments of 45 degrees, 70.7 mils
    // across and up; room for 17 vertices, 66 words in records 14-16.
    EXPECT_EQ(words_of(b, 14, 0, 32), silk_line(2, 17, {2900, 1900, 3100, 2100}, 8, 785, 100));
    EXPECT_EQ(words_of(b, 14, 32, 18), (std::vector<int32_t>{3100, 2000, 3071, 2071, 3000, 2100, 2929, 2071, 2900, 2000,
                                                             2929, 1929, 3000, 1900, 3071, 1929, 3100, 2000}));
    // The quarter about (5000, 2000) of radius 1000 from (6000, 2000) to (5000, 3000): 9 steps of
    // 10 degrees, 1000 (cos 10k, sin 10k) rounded; room for 19 vertices, 70 words in records 17-19.
    EXPECT_EQ(words_of(b, 17, 0, 32), silk_line(3, 20, {5000, 2000, 6000, 3000}, 9, 785, 100));
    EXPECT_EQ(words_of(b, 17, 32, 20), (std::vector<int32_t>{6000, 2000, 5985, 2174, 5940, 2342, 5866, 2500, 5766,
                                                             2643, 5643, 2766, 5500, 2866, 5342, 2940, 5174, 2985,
                                                             5000, 3000}));
    // Record 20 ends the chain.
    EXPECT_EQ(words_of(b, 20, 0, 2), (std::vector<int32_t>{0, 0}));

    ws_reset_for_tests();
    pcb_install_store_layout();
    WordStore* s = ws_open("check.tmp", dir.file("silk.pcb").c_str(), WS_LOAD);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(board_faults(s), std::vector<std::string>{});
    ws_free(s);
}

}  // namespace
