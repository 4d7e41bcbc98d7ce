// Board formats: the default name and the formats of both forms of the formats file, the
// numbers that make a format unusable, and the words a format leaves in the header of a new
// board, of a board whose drawing outgrows the header, of a board with elements and of an
// old board; the trial questions of a smaller format.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "editor_test_util.h"
#include "graphics/editor/menu.h"
#include "pcb/editor/pformat.h"
#include "pcb/editor/pview.h"
#include "screen_util.h"
#include "testutil/png_read.h"

using namespace edtest;

namespace {

// A record-form file; TINY's drawing runs over two records, and a record of CUT is longer
// than the record length of 40 only by blanks.
const char* kRecordForm =
    "#40\r\n"
    "%TINY\r\n"
    " 3000 2000 50 -25\r\n"
    " 5 0 0 3000 0 3000 2000 0 2000 0 0 0\r\n"
    " 2 100 100 2900\r\n"
    " 100\r\n"
    " 0\r\n"
    " 1 -200 -200 0\r\n"
    "%OTHER\r\n"
    " 100 100 0 0\r\n"
    " 0 0 0\r\n"
    "%&\r\n";

const char* kTextForm =
    "SMALL\r\n"
    "$SMALL\r\n"
    "R 4,3\r\n"
    "%NOTCH\r\n"
    " lines other than R lines are passed over\r\n"
    "R 0,0, 2,0\r\n"
    "r 2,1.5,1,1.5\r\n"
    "R 1,1, 0,1\r\n"
    "$LINE\r\n"
    "R 0,0,1,0,2,0,2,1,0,1\r\n"
    "$BIG\r\n"
    "R 33,1\r\n"
    "$TALL\r\n"
    "R 1,32.8\r\n"
    "$BAD\r\n"
    "R 1,x\r\n"
    "$ODD\r\n"
    "R 1,2,3\r\n"
    "$EMPTY\r\n"
    "$GAP\r\n"
    "R 1,,2\r\n"
    "%&\r\n";

PcbPolyline points(const std::vector<int32_t>& xy) {
    PcbPolyline p;
    for (size_t i = 0; i + 1 < xy.size(); i += 2) p.push_back({xy[i], xy[i + 1]});
    return p;
}

bool same(const PcbPolyline& a, const PcbPolyline& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
}

std::vector<int32_t> words(const WordStore* s, int32_t record, int32_t from, int32_t count) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t k = from + i;
        out.push_back(ws_peek(s, record + k / WS_RECORD_WORDS, k % WS_RECORD_WORDS));
    }
    return out;
}

std::string text(WordStore* s, int32_t record, const PcbTextField& f) {
    char buf[64];
    ws_get_text(s, record, f.word, buf, sizeof buf, f.capacity);
    return buf;
}

class Formats : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        testutil::write_file("record.frm", kRecordForm);
        testutil::write_file("text.frm", kTextForm);
    }
    // A new board as start-up makes it: a fresh header, no elements.
    WordStore* new_board(int32_t first_element = WS_NEW_FIRST_ELEMENT) {
        WordStore* s = ws_new("pcb1.tmp");
        s->first_element_record = first_element;
        pcb_write_fresh_header(s, 0);
        stores_.push_back(s);
        return s;
    }
    void TearDown() override {
        for (WordStore*& s : stores_) ws_free(s);
        EditorTest::TearDown();
    }
    testutil::TempDir dir_{true};
    std::vector<WordStore*> stores_;
};

TEST_F(Formats, DefaultName) {
    testutil::write_file("spaced.frm", "#80\r\n%  SPACED NAME  \r\n 1 1 0 0 0 0 0\r\n");
    testutil::write_file("empty.frm", "");
    testutil::write_file("header.frm", "#80\r\n");
    const struct {
        const char* file;
        PfileOpen result;
        const char* name;
    } cases[] = {
        {"record.frm", PFILE_OPENED, "TINY"},   {"spaced.frm", PFILE_OPENED, "SPACED NAME"},
        {"text.frm", PFILE_OPENED, "SMALL"},    {"empty.frm", PFILE_CANT_READ, ""},
        {"header.frm", PFILE_CANT_READ, ""},    {"missing.frm", PFILE_CANT_OPEN, ""},
    };
    for (const auto& k : cases) {
        std::string name;
        EXPECT_EQ(pfile_default_format(k.file, &name), k.result) << k.file;
        if (k.result == PFILE_OPENED) {
            EXPECT_EQ(name, k.name) << k.file;
        }
    }
}

TEST_F(Formats, NamesOfTheFormatsInFileOrder) {
    testutil::write_file("badlength.frm", "#x\r\n%A\r\n");
    std::string many = "MANY\r\n";
    for (int i = 0; i < PFILE_MAX_FORMATS + 5; ++i) many += "$F" + std::to_string(i) + "\r\nR 1,1\r\n";
    testutil::write_file("many.frm", many);
    const struct {
        const char* file;
        PfileOpen result;
        std::vector<std::string> names;
    } cases[] = {
        {"record.frm", PFILE_OPENED, {"TINY", "OTHER"}},
        {"text.frm", PFILE_OPENED, {"SMALL", "NOTCH", "LINE", "BIG", "TALL", "BAD", "ODD", "EMPTY", "GAP"}},
        {"badlength.frm", PFILE_CANT_READ, {}},
        {"missing.frm", PFILE_CANT_OPEN, {}},
    };
    for (const auto& k : cases) {
        std::vector<std::string> names = {"stale"};
        EXPECT_EQ(pfile_format_names(k.file, &names), k.result) << k.file;
        EXPECT_EQ(names, k.names) << k.file;
    }
    // A file of more formats lists the first PFILE_MAX_FORMATS.
    std::vector<std::string> names;
    EXPECT_EQ(pfile_format_names("many.frm", &names), PFILE_OPENED);
    ASSERT_EQ(names.size(), static_cast<size_t>(PFILE_MAX_FORMATS));
    EXPECT_EQ(names.back(), "F" + std::to_string(PFILE_MAX_FORMATS - 1));
}

TEST_F(Formats, RecordForm) {
    BoardFormat f;
    ASSERT_EQ(pfile_load_board_format("record.frm", "TINY", &f), PFILE_OK);
    EXPECT_EQ(f.form, PFILE_RECORD_FORM);
    EXPECT_EQ(f.name, "TINY");
    EXPECT_EQ(f.width, 3000);
    EXPECT_EQ(f.height, 2000);
    EXPECT_EQ(f.grid_origin[0], 50);
    EXPECT_EQ(f.grid_origin[1], -25);
    ASSERT_EQ(f.outline.size(), 1u);
    EXPECT_TRUE(same(f.outline[0], points({0, 0, 3000, 0, 3000, 2000, 0, 2000, 0, 0})));
    ASSERT_EQ(f.inner_artwork.size(), 1u);
    EXPECT_TRUE(same(f.inner_artwork[0], points({100, 100, 2900, 100})));
    ASSERT_EQ(f.reference_marks.size(), 1u);
    EXPECT_TRUE(same(f.reference_marks[0], points({-200, -200})));
    // Three polylines and 16 coordinates.
    EXPECT_EQ(f.values_read, 19);

    ASSERT_EQ(pfile_load_board_format("record.frm", "OTHER", &f), PFILE_OK);
    EXPECT_EQ(f.width, 100);
    EXPECT_TRUE(f.outline.empty() && f.inner_artwork.empty() && f.reference_marks.empty());
    EXPECT_EQ(pfile_load_board_format("record.frm", "NONE", &f), PFILE_FAILED);

    // A record is cut at the record length: "xx" lies beyond it.
    testutil::write_file("cut.frm", "#14\r\n%CUT\r\n 4000 3000 0 0 xx\r\n 0 0 0\r\n%&\r\n");
    ASSERT_EQ(pfile_load_board_format("cut.frm", "CUT", &f), PFILE_OK);
    EXPECT_EQ(f.width, 4000);
}

TEST_F(Formats, DamagedRecordFormIsRefused) {
    const struct {
        const char* header;
        const char* body;
    } cases[] = {
        {"#80", " x 3000 0 0 0 0 0"},                   // not a number
        {"#80", " 3000.5 2000 0 0 0 0 0"},              // not a whole number
        {"#80", " 0 3000 0 0 0 0 0"},                   // no width
        {"#80", " 40000 3000 0 0 0 0 0"},               // wider than a board word
        {"#80", " 3000 2000 0 0 -1 0 0 0"},             // a negative point count
        {"#80", " 3000 2000 0 0 2 0 0 40000 0 0 0 0"},  // a coordinate beyond a word
        {"#80", " 3000 2000 0 0 3 0 0 1 1"},            // points missing at the next format
        {"#80", " 3000 2000 0 0 0 0"},                  // the last list not ended
        {"#abc", " 3000 2000 0 0 0 0 0"},               // no record length
        {"#0", " 3000 2000 0 0 0 0 0"},                 // a record length of 0
    };
    for (const auto& k : cases) {
        testutil::write_file("bad.frm", std::string(k.header) + "\r\n%F\r\n" + k.body + "\r\n%&\r\n");
        BoardFormat f;
        EXPECT_EQ(pfile_load_board_format("bad.frm", "F", &f), PFILE_FAILED) << k.header << k.body;
    }
    BoardFormat f;
    EXPECT_EQ(pfile_load_board_format("missing.frm", "F", &f), PFILE_FAILED);
}

TEST_F(Formats, TextForm) {
    BoardFormat f;
    ASSERT_EQ(pfile_load_board_format("text.frm", "SMALL", &f), PFILE_OK);
    EXPECT_EQ(f.form, PFILE_TEXT_FORM);
    EXPECT_EQ(f.width, 4000);
    EXPECT_EQ(f.height, 3000);
    EXPECT_EQ(f.grid_origin[0], 0);
    ASSERT_EQ(f.outline.size(), 1u);
    // One point is the size of a rectangle, closed on its first point.
    EXPECT_TRUE(same(f.outline[0], points({0, 0, 4000, 0, 4000, 3000, 0, 3000, 0, 0})));
    EXPECT_TRUE(f.inner_artwork.empty() && f.reference_marks.empty());

    ASSERT_EQ(pfile_load_board_format("text.frm", "NOTCH", &f), PFILE_OK);
    EXPECT_EQ(f.width, 2000);
    EXPECT_EQ(f.height, 1500);
    EXPECT_TRUE(same(f.outline[0], points({0, 0, 2000, 0, 2000, 1500, 1000, 1500, 1000, 1000, 0, 1000, 0, 0})));

    // The flat corner at (1000, 0) goes.
    ASSERT_EQ(pfile_load_board_format("text.frm", "LINE", &f), PFILE_OK);
    EXPECT_TRUE(same(f.outline[0], points({0, 0, 2000, 0, 2000, 1000, 0, 1000, 0, 0})));

    for (const char* bad : {"BAD", "ODD", "EMPTY", "GAP", "NONE"})
        EXPECT_EQ(pfile_load_board_format("text.frm", bad, &f), PFILE_FAILED) << bad;
}

TEST_F(Formats, TextFormBeyondABoardWordIsLogged) {
    BoardFormat f;
    EXPECT_EQ(pfile_load_board_format("text.frm", "BIG", &f), PFILE_FAILED);
    EXPECT_EQ(pfile_load_board_format("text.frm", "TALL", &f), PFILE_FAILED);
    const std::string log = testutil::read_file("cae.err");
    EXPECT_NE(log.find("\r\n\r\nBIG  Too big board size (X)\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\r\n\r\nTALL  Too big board size (Y)\r\n"), std::string::npos) << log;
}

TEST_F(Formats, TextFormKeepsThirtyOnePoints) {
    std::string line = "R 0,0";
    for (int i = 1; i < 40; ++i) line += "," + std::to_string(i * 0.1).substr(0, 3) + "," + (i % 2 ? "0.1" : "0");
    testutil::write_file("many.frm", "MANY\r\n$MANY\r\n" + line + "\r\n");
    BoardFormat f;
    ASSERT_EQ(pfile_load_board_format("many.frm", "MANY", &f), PFILE_OK);
    ASSERT_EQ(f.outline.size(), 1u);
    // Points 0..30 of the zigzag, then the first again.
    ASSERT_EQ(f.outline[0].size(), 32u);
    EXPECT_EQ(f.outline[0][30].x, 3000);
    EXPECT_EQ(f.outline[0][30].y, 0);
    EXPECT_EQ(f.outline[0][31].x, 0);
    EXPECT_EQ(f.width, 3000);
    EXPECT_EQ(f.height, 100);
}

TEST_F(Formats, NewBoardHeader) {
    WordStore* s = new_board();
    pcb_editor().work_store = s;
    BoardFormat f;
    ASSERT_EQ(pfile_load_board_format("record.frm", "TINY", &f), PFILE_OK);
    ASSERT_EQ(pfile_apply_board_format(s, f, PFILE_NEW_BOARD), PFILE_OK);
    // Record 2: created by this program, the format's size and name, word 11 the values
    // read, no long texts, version 5, the grid origin, zeros, the routing area the board.
    EXPECT_EQ(words(s, 2, 0, 6), (std::vector<int32_t>{1, 0, 0, 0, 3000, 2000}));
    EXPECT_EQ(text(s, 2, PCB_RECORD2_TEXTS[0]), "TINY");
    EXPECT_EQ(words(s, 2, 11, 15), (std::vector<int32_t>{19, 0, 5, 50, -25, 0, 0, 0, 0, 0, 0, 0, 0, 3000, 2000}));
    EXPECT_EQ(text(s, 2, PCB_RECORD2_TEXTS[1]), "n");
    // Record 1: the first element record, the board size, title and designer "n".
    EXPECT_EQ(ws_peek(s, 1, 1), 12);
    EXPECT_EQ(words(s, 1, 4, 2), (std::vector<int32_t>{3000, 2000}));
    EXPECT_EQ(text(s, 1, PCB_RECORD1_TEXTS[0]), "n");
    EXPECT_EQ(text(s, 1, PCB_RECORD1_TEXTS[1]), "n");
    // The drawing from record 3: the three groups, each ended by 0, the marks negated.
    EXPECT_EQ(words(s, 3, 0, 24), (std::vector<int32_t>{5, 0, 0, 3000, 0, 3000, 2000, 0, 2000, 0, 0, 0, 2, 100, 100,
                                                         2900, 100, 0, -1, -200, -200, 0, 0, 0}));
    for (int32_t w : words(s, 3, 22, 9 * 32 - 22)) ASSERT_EQ(w, 0);
    // The readers of the board find it again.
    PcbBoardDrawing d;
    pcb_read_board_drawing(s, &d);
    ASSERT_EQ(d.outline.size(), 1u);
    EXPECT_TRUE(same(d.outline[0], f.outline[0]));
    ASSERT_EQ(d.inner_artwork.size(), 1u);
    EXPECT_TRUE(same(d.inner_artwork[0], f.inner_artwork[0]));
    ASSERT_EQ(d.reference_marks.size(), 1u);
    EXPECT_TRUE(same(d.reference_marks[0], f.reference_marks[0]));
    EXPECT_EQ(pcb_editor().board_width, 3000);
    EXPECT_EQ(pcb_editor().board_height, 2000);
}

TEST_F(Formats, DrawingLongerThanTheHeaderOfAnEmptyBoardMovesTheFirstElement) {
    WordStore* s = new_board();
    BoardFormat f;
    f.name = "LONG";
    f.width = 4000;
    f.height = 3000;
    PcbPolyline line;
    for (int i = 0; i < 200; ++i) line.push_back({i * 10, (i % 2) * 50});
    f.outline.push_back(line);
    ASSERT_EQ(pfile_apply_board_format(s, f, PFILE_NEW_BOARD), PFILE_OK);
    // 3 + 401 words: (404 / 32) + 4 = 16.
    EXPECT_EQ(ws_peek(s, 1, 1), 16);
    EXPECT_EQ(s->first_element_record, 16);
    EXPECT_EQ(words(s, 3, 0, 3), (std::vector<int32_t>{200, 0, 0}));
    EXPECT_EQ(words(s, 3, 399, 5), (std::vector<int32_t>{1990, 50, 0, 0, 0}));
    for (int32_t w : words(s, 3, 404, 13 * 32 - 404)) ASSERT_EQ(w, 0);
    for (int32_t w : words(s, 16, 0, 32)) ASSERT_EQ(w, 0) << "the end record";
    EXPECT_EQ(pcb_first_element(s), 0) << "still no elements";
    PcbBoardDrawing d;
    pcb_read_board_drawing(s, &d);
    ASSERT_EQ(d.outline.size(), 1u);
    EXPECT_TRUE(same(d.outline[0], line));
}

TEST_F(Formats, DrawingCutShortOnABoardWithElements) {
    Board board(4000, 3000);
    const int32_t via = board.add({id(PCB_VIA, 1), 0, 72, 72, 128, 128, 0, 0, 0, 0, 0, 1, 100, 100});
    ASSERT_EQ(via, 12);
    const std::vector<int32_t> element = words(board.s, 12, 0, 32);
    testutil::ScopedEnv log("CAE_DIALOGUE_LOG", dir_.file("dialogue.log"));
    BoardFormat f;
    f.name = "CROWDED";
    f.width = 5000;
    f.height = 4000;
    PcbPolyline outline, inner;
    for (int i = 0; i < 100; ++i) outline.push_back({i, i % 2});
    for (int i = 0; i < 50; ++i) inner.push_back({i, 7});
    f.outline.push_back(outline);
    f.inner_artwork.push_back(inner);
    f.reference_marks.push_back(points({-100, -100}));
    ASSERT_EQ(pfile_apply_board_format(board.s, f, PFILE_CURRENT_BOARD), PFILE_OK);
    // The outline (201 words) and its 0 fit the 288 words of records 3-11; the inner artwork
    // (101 words) does not: a 0 stands for it and the rest of the header is zero.
    EXPECT_EQ(words(board.s, 3, 0, 3), (std::vector<int32_t>{100, 0, 0}));
    EXPECT_EQ(words(board.s, 3, 199, 4), (std::vector<int32_t>{99, 1, 0, 0}));
    for (int32_t w : words(board.s, 3, 201, 288 - 201)) ASSERT_EQ(w, 0);
    EXPECT_EQ(words(board.s, 12, 0, 32), element) << "the element keeps its record";
    EXPECT_EQ(ws_peek(board.s, 1, 1), 12);
    EXPECT_EQ(testutil::read_file(dir_.file("dialogue.log")),
              "\nNot enough space, part of outline or ref markers may be missing");
    PcbBoardDrawing d;
    pcb_read_board_drawing(board.s, &d);
    ASSERT_EQ(d.outline.size(), 1u);
    EXPECT_TRUE(same(d.outline[0], outline));
    EXPECT_TRUE(d.inner_artwork.empty() && d.reference_marks.empty());
    // FORMAT writes neither the start of record 2 nor the texts of a new board.
    EXPECT_EQ(words(board.s, 2, 0, 6), (std::vector<int32_t>{0, 0, 0, 0, 5000, 4000}));
    EXPECT_EQ(text(board.s, 1, PCB_RECORD1_TEXTS[0]), "");
}

TEST_F(Formats, TextFormOnNewAndOldBoards) {
    BoardFormat f;
    ASSERT_EQ(pfile_load_board_format("text.frm", "NOTCH", &f), PFILE_OK);
    const std::vector<int32_t> pairs = {0, 0, 2000, 0, 2000, 1500, 1000, 1500, 1000, 1000, 0, 1000, 0, 0};

    // A new board keeps the counted layout that its readers expect; word 11 the last point.
    WordStore* s = new_board();
    ASSERT_EQ(pfile_apply_board_format(s, f, PFILE_NEW_BOARD), PFILE_OK);
    std::vector<int32_t> counted = {7};
    counted.insert(counted.end(), pairs.begin(), pairs.end());
    counted.insert(counted.end(), {0, 0, 0});
    EXPECT_EQ(words(s, 3, 0, 18), counted);
    EXPECT_EQ(ws_peek(s, 2, 11), 6);
    PcbBoardDrawing d;
    pcb_read_board_drawing(s, &d);
    ASSERT_EQ(d.outline.size(), 1u);
    EXPECT_TRUE(same(d.outline[0], f.outline[0]));

    // A board of the old layout (first element record 5) takes the pairs; loading it in
    // old-board mode ends when a format is applied.
    WordStore* old = new_board(5);
    pcb_editor().old_board_mode = 2;
    ASSERT_EQ(pfile_apply_board_format(old, f, PFILE_CURRENT_BOARD), PFILE_OK);
    EXPECT_EQ(pcb_editor().old_board_mode, 0);
    EXPECT_EQ(words(old, 3, 0, 14), pairs);
    for (int32_t w : words(old, 3, 14, 64 - 14)) ASSERT_EQ(w, 0);
    EXPECT_EQ(ws_peek(old, 2, 11), 6);
    EXPECT_EQ(ws_peek(old, 1, 1), 5);
    pcb_read_board_drawing(old, &d);
    ASSERT_EQ(d.outline.size(), 1u);
    EXPECT_TRUE(same(d.outline[0], f.outline[0]));
}

// The installation's formats: Eurocard sizes in mils (160 x 100 mm, 233.35 x 160 mm,
// 100 x 80 mm), each outline closed on its first point and lying on the board's extent.
TEST_F(Formats, InstallationFormatsLoad) {
    const std::string file = testutil::korvin_dir() + "/pcblayout.frm";
    std::string name;
    ASSERT_EQ(pfile_default_format(file.c_str(), &name), PFILE_OPENED);
    EXPECT_EQ(name, "EURO");
    const struct {
        const char* name;
        int32_t width, height;
    } cases[] = {{"EURO", 6299, 3937}, {"DBL-EURO", 9187, 6299}, {"HALF-EURO", 3937, 3150}};
    for (const auto& k : cases) {
        BoardFormat f;
        ASSERT_EQ(pfile_load_board_format(file.c_str(), k.name, &f), PFILE_OK) << k.name;
        EXPECT_EQ(f.width, k.width) << k.name;
        EXPECT_EQ(f.height, k.height) << k.name;
        ASSERT_EQ(f.outline.size(), 1u) << k.name;
        const PcbPolyline& o = f.outline[0];
        ASSERT_GE(o.size(), 5u) << k.name;
        EXPECT_TRUE(o.front().x == o.back().x && o.front().y == o.back().y) << k.name;
        int32_t w = 0, h = 0;
        for (const PcbPoint& p : o) {
            EXPECT_TRUE(p.x >= 0 && p.y >= 0) << k.name;
            w = std::max(w, p.x);
            h = std::max(h, p.y);
        }
        EXPECT_EQ(w, k.width) << k.name;
        EXPECT_EQ(h, k.height) << k.name;
    }
}

// A board of the old layout keeps its outline as pairs, and its readers count the points by
// record 2 word 11: a format of the record form must leave there the index of the last point
// it wrote, not the count of values it read.
TEST_F(Formats, RecordFormOnAnOldBoardCountsItsOutlinePoints) {
    BoardFormat f;
    ASSERT_EQ(pfile_load_board_format("record.frm", "TINY", &f), PFILE_OK);
    WordStore* old = new_board(5);
    ASSERT_EQ(pfile_apply_board_format(old, f, PFILE_CURRENT_BOARD), PFILE_OK);
    // The five corners of TINY's outline (0,0 3000,0 3000,2000 0,2000 0,0): index 4.
    EXPECT_EQ(words(old, 3, 0, 10), (std::vector<int32_t>{0, 0, 3000, 0, 3000, 2000, 0, 2000, 0, 0}));
    for (int32_t w : words(old, 3, 10, 64 - 10)) ASSERT_EQ(w, 0);
    EXPECT_EQ(ws_peek(old, 2, 11), 4);
    PcbBoardDrawing d;
    pcb_read_board_drawing(old, &d);
    ASSERT_EQ(d.outline.size(), 1u);
    EXPECT_TRUE(same(d.outline[0], points({0, 0, 3000, 0, 3000, 2000, 0, 2000, 0, 0})));
}

// FORMAT's trial of a smaller format, answered by keys.
class Trial : public Formats {
protected:
    void open(const std::string& script) {
        screen_ = std::make_unique<Screen>(script);
        ASSERT_TRUE(screen_->ok);
        menu_reset_for_tests();
        testutil::write_file("trial.frm", "SMALLER\r\n$SMALLER\r\nR 3,2\r\n$LARGER\r\nR 5,4\r\n");
        board_ = std::make_unique<Board>(4000, 3000);
        use_board(*board_);
        pui_set_whole_board_window();
    }
    void TearDown() override {
        pcb_editor().work_store = nullptr;
        board_.reset();
        screen_.reset();
        Formats::TearDown();
    }
    std::unique_ptr<Screen> screen_;
    std::unique_ptr<Board> board_;
};

TEST_F(Trial, NoTrialAppliesTheFormat) {
    open("key n\n");
    EXPECT_EQ(pfile_read_board_formats(PFILE_CURRENT_BOARD, "trial.frm", "SMALLER"), PFILE_OK);
    EXPECT_EQ(words(board_->s, 1, 4, 2), (std::vector<int32_t>{3000, 2000}));
    EXPECT_EQ(pcb_editor().board_width, 3000);
}

TEST_F(Trial, RefusedSwitchLeavesTheBoard) {
    open("key y\nsnap trial.png\nkey n\n");
    const std::vector<int32_t> before = words(board_->s, 1, 0, 12 * 32);
    EXPECT_EQ(pfile_read_board_formats(PFILE_CURRENT_BOARD, "trial.frm", "SMALLER"), PFILE_FAILED);
    EXPECT_EQ(words(board_->s, 1, 0, 12 * 32), before);
    EXPECT_EQ(pcb_editor().board_width, 4000);
    EXPECT_FALSE(gk_segment_exists(PCB_SEG_FORMAT_TRIAL));
    // While the second question waited, the trial outline lay on the board: its right side
    // at x = 3000 in the highlight colour (magenta).
    const std::vector<uint8_t> rgb = testutil::read_png_rgb(screen_->dir.file("trial.png"));
    ASSERT_FALSE(rgb.empty());
    int px, py;
    board_pixel(3000, 1000, 0, 0, 4000, 3000, false, &px, &py);
    bool magenta = false;
    for (int dx = -1; dx <= 1; ++dx) magenta |= testutil::screen_rgb(rgb, px + dx, py) == std::vector<int>{255, 0, 255};
    EXPECT_TRUE(magenta) << px << "," << py;
}

TEST_F(Trial, AcceptedSwitchAppliesTheFormat) {
    open("key y\nkey y\n");
    EXPECT_EQ(pfile_read_board_formats(PFILE_CURRENT_BOARD, "trial.frm", "SMALLER"), PFILE_OK);
    EXPECT_EQ(words(board_->s, 1, 4, 2), (std::vector<int32_t>{3000, 2000}));
}

TEST_F(Trial, LargerFormatAsksNothing) {
    open("");
    EXPECT_EQ(pfile_read_board_formats(PFILE_CURRENT_BOARD, "trial.frm", "LARGER"), PFILE_OK);
    EXPECT_EQ(words(board_->s, 1, 4, 2), (std::vector<int32_t>{5000, 4000}));
    EXPECT_EQ(words(board_->s, 2, 22, 4), (std::vector<int32_t>{0, 0, 5000, 4000}));
}

}  // namespace
