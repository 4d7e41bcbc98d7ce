// The routing grid map: packing, edges, blocks of the format, rebuilding, and giving the
// block up when memory runs out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/mem.h"
#include "design_fixture.h"
#include "sch_support.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/pageview.h"
#include "schematic/kernel/sdb.h"

namespace {

// A format of R rows and C columns (band width 4) on the database's list, and page "1" on it
// as the current page.
Page* current_page_on_format(int rows, int columns, std::vector<int16_t> areas = {}) {
    SheetFormat* f = mem_new<SheetFormat>();
    f->texts = ring_new();
    f->polylines = ring_new();
    f->rows = static_cast<int16_t>(rows);
    f->columns = static_cast<int16_t>(columns);
    f->band_width = 4;
    f->areas = std::move(areas);
    ring_insert_before(f, sdb_state().formats);
    Page* page = sdb_new_page("1", f, sdb_state().root_level);
    sdb_state().current_page = page;
    return page;
}

// On the page: the text "ABC" at row 4.2, column 1.1 (three characters of 0.8 with 0.2 between
// reach column 1.1 + 2.8 = 3.9, and 0.9 high row 5.1), and a line along row 2 from column 2 to
// column 6 (page points row, column). Gives the text.
Text* add_text_and_row_line(Page* page) {
    Text* t = sdb_new_text(4.2, 1.1, 0.9, 0.8);
    t->spacing = 0.2f;
    t->string = "ABC";
    ring_insert_before(t, page->texts);
    const float xy[4] = {2.5f, 2.5f, 2.5f, 6.5f};
    ring_insert_before(sdb_new_polyline(1, 0, xy, 4), page->polylines);
    return t;
}

class GridMapTest : public ::testing::Test {
protected:
    void SetUp() override { schtest::reset_editor(); }
    void TearDown() override { schtest::clear_editor(); }

    // Every cell of the map with its code, row by row ("." free, hex digit otherwise).
    std::string picture() {
        std::string s;
        for (int r = 1; r <= sch_grid().rows; ++r) {
            for (int c = 0; c <= sch_grid().columns; ++c) {
                int code = sch_grid_cell(r, c);
                s += code == 0 ? '.' : "0123456789abcdef"[code];
            }
            s += '\n';
        }
        return s;
    }
};

TEST_F(GridMapTest, ColumnCOfARowIsItsOwnCellWhenCIsAMultipleOfFour) {
    ASSERT_EQ(sch_grid_allocate(4, 8, 4), 1);
    // Nine cells (columns 0..8) need three words a row.
    EXPECT_EQ(sch_grid().words_per_row, 3);
    sch_grid_set_cell(2, 8, 15);
    EXPECT_EQ(sch_grid_cell(2, 8), 15);
    EXPECT_EQ(sch_grid_cell(3, 0), 0);
    EXPECT_EQ(picture(), ".........\n........f\n.........\n.........\n");
}

TEST_F(GridMapTest, WordsPerRowForOtherColumnCounts) {
    const int cases[][2] = {{1, 1}, {3, 1}, {4, 2}, {7, 2}, {10, 3}, {11, 3}, {12, 4}};
    for (const auto& c : cases) {
        ASSERT_EQ(sch_grid_allocate(2, c[0], 4), 1);
        EXPECT_EQ(sch_grid().words_per_row, c[1]) << "C = " << c[0];
        sch_grid_reset();
    }
}

TEST_F(GridMapTest, OutsideTheMapReadsBlockedAndTakesNoWrites) {
    ASSERT_EQ(sch_grid_allocate(3, 8, 4), 1);
    const int outside[][2] = {{0, 0}, {0, 4}, {4, 0}, {-1, 2}, {1, -1}, {1, 9}, {3, 12}, {2, 100}};
    for (const auto& o : outside) {
        EXPECT_EQ(sch_grid_cell(o[0], o[1]), SCH_CELL_OBSTACLE) << o[0] << "," << o[1];
        sch_grid_set_cell(o[0], o[1], 7);
    }
    EXPECT_EQ(picture(), ".........\n.........\n.........\n");
    // The corners inside are cells of their own.
    EXPECT_EQ(sch_grid_cell(1, 0), 0);
    EXPECT_EQ(sch_grid_cell(3, 8), 0);
}

TEST_F(GridMapTest, SettingACellLeavesItsNeighboursInTheWord) {
    ASSERT_EQ(sch_grid_allocate(1, 8, 4), 1);
    sch_grid_set_cell(1, 1, 6);
    sch_grid_set_cell(1, 2, 8);
    sch_grid_set_cell(1, 3, 15);
    sch_grid_set_cell(1, 2, 4);
    EXPECT_EQ(picture(), ".64f.....\n");
    EXPECT_EQ(sch_grid().words[0], 0xF460);
}

TEST_F(GridMapTest, FormatAreasCloseTheirCellsClippedToTheMap) {
    ASSERT_EQ(sch_grid_allocate(5, 8, 4), 1);
    SheetFormat f{};
    // A title block in the corner, a block reaching below row 1 and one beyond R and C.
    f.areas = {1, 6, 2, 8, -2, 0, 1, 1, 5, 7, 9, 12};
    sch_mark_format_areas(&f);
    EXPECT_EQ(picture(),
              "ff....fff\n"
              "......fff\n"
              ".........\n"
              ".........\n"
              ".......ff\n");
}

TEST_F(GridMapTest, NoMapMeansEveryCellBlockedAndNothingToDo) {
    SheetFormat f{};
    f.areas = {1, 1, 2, 2};
    sch_mark_format_areas(&f);
    sch_clear_routing_grid();
    sch_grid_set_box(1, 1, 3, 3, 6);
    EXPECT_EQ(sch_grid_cell(1, 1), SCH_CELL_OBSTACLE);
    EXPECT_EQ(sch_grid().words, nullptr);
}

TEST_F(GridMapTest, RebuildingForThePageClosesTheFormatAreasWithoutARedraw) {
    SheetFormat* f = current_page_on_format(4, 8, {1, 5, 2, 8})->format;
    ASSERT_EQ(sch_grid_allocate(f->rows, f->columns, f->band_width), 1);
    sch_clear_routing_grid();
    sch_build_routing_grid();
    EXPECT_EQ(picture(), ".....ffff\n.....ffff\n.........\n.........\n");
}

TEST_F(GridMapTest, PageTextAndPolylineBecomeObstacles) {
    Page* page = current_page_on_format(5, 8);
    SheetFormat* f = page->format;
    add_text_and_row_line(page);
    // A page-numbered format text stays out of the map.
    Text* numbered = sdb_new_text(1.2, 0.2, 0.9, 0.8);
    numbered->string = "X";
    numbered->flags = SCH_TEXT_PAGE_NUMBERED;
    ring_insert_before(numbered, f->texts);
    ASSERT_EQ(sch_grid_allocate(f->rows, f->columns, f->band_width), 1);
    sch_build_routing_grid();
    EXPECT_EQ(picture(),
              ".........\n"
              "..fffff..\n"
              ".........\n"
              ".fff.....\n"
              ".fff.....\n");
}

// Lines and texts reaching far off the page (a design or format file may hold any value) mark
// the cells of the map they cross, and nothing else.
TEST_F(GridMapTest, LinesFarBeyondThePageMarkTheCellsTheyCross) {
    Page* page = current_page_on_format(4, 8);
    const float across[4] = {1.5f, 0.5f, 1.5f, 1.0e30f};
    const float down[4] = {-1.0e9f, 3.5f, 1.0e9f, 3.5f};
    const float outside[4] = {2.5f, 1.0e20f, 2.5f, 2.0e20f};
    for (const float* xy : {across, down, outside}) ring_insert_before(sdb_new_polyline(1, 0, xy, 4), page->polylines);
    Text* far = sdb_new_text(3.2, 4.0e30, 0.9, 0.8);
    far->string = "FAR";
    ring_insert_before(far, page->texts);
    ASSERT_EQ(sch_grid_allocate(4, 8, 4), 1);
    sch_build_routing_grid();
    EXPECT_EQ(picture(),
              "fffffffff\n"
              "...f.....\n"
              "...f.....\n"
              "...f.....\n");
}

TEST_F(GridMapTest, SameRowsAndWordsKeepTheMapOthersMakeANewOne) {
    ASSERT_EQ(sch_grid_allocate(6, 8, 4), 1);
    sch_grid_set_cell(1, 1, 5);
    uint16_t* first = sch_grid().words;
    ASSERT_EQ(sch_grid_allocate(6, 9, 4), 1);   // (9 + 4) / 4 = 3 words, as for 8
    EXPECT_EQ(sch_grid().words, first);
    EXPECT_EQ(sch_grid().columns, 9);
    ASSERT_EQ(sch_grid_allocate(7, 9, 4), 1);
    EXPECT_EQ(sch_grid().rows, 7);
    EXPECT_EQ(sch_grid_cell(1, 1), 0);
}

// A map kept for another format still gets a column table of that format's C / B + 1 bands:
// the router indexes it by column / B.
TEST_F(GridMapTest, AKeptMapGetsTheColumnTableOfTheNewFormat) {
    ASSERT_EQ(sch_grid_allocate(6, 8, 4), 1);
    EXPECT_EQ(sch_grid().band_count, 3);   // 8 / 4 + 1
    uint16_t* words = sch_grid().words;
    ASSERT_EQ(sch_grid_allocate(6, 9, 1), 1);   // 3 words a row, as for 8
    EXPECT_EQ(sch_grid().words, words);
    EXPECT_EQ(sch_grid().band_count, 10);   // 9 / 1 + 1
    sch_grid().bands[9] = 1;
    sch_clear_routing_grid();
    EXPECT_EQ(sch_grid().bands[9], 0);
    ASSERT_EQ(sch_grid_allocate(6, 10, 5), 1);
    EXPECT_EQ(sch_grid().words, words);
    EXPECT_EQ(sch_grid().band_count, 3);   // 10 / 5 + 1
}

TEST_F(GridMapTest, LowMemoryGivesTheMapUpUnlessAWalkHoldsIt) {
    ASSERT_EQ(sch_grid_allocate(10, 40, 4), 1);
    {
        SchGridWalk walk;
        EXPECT_EQ(sch_grid_low_memory(), 0);
        EXPECT_NE(sch_grid().words, nullptr);
    }
    EXPECT_EQ(sch_grid_take_note(), nullptr);
    EXPECT_EQ(sch_grid_low_memory(), 1);
    EXPECT_EQ(sch_grid().words, nullptr);
    EXPECT_STREQ(sch_grid_take_note(), "\nNOTE! Can't autoroute. Not enough memory");
    EXPECT_EQ(sch_grid_take_note(), nullptr);
    EXPECT_EQ(sch_grid_low_memory(), 0);
}

// The handler registered with the memory manager: when the heap runs out, an allocation
// gets the map's block unless a walk over the map is under way.
TEST_F(GridMapTest, AnExhaustedHeapTakesTheMapOnlyOutsideAWalk) {
    setenv("CAE_HEAP_LIMIT", "400000", 1);
    mem_reset_for_tests();
    mem_enable_warnings(0);
    mem_add_low_memory_handler(sch_grid_low_memory);
    // The map takes most of the budget: (400 + 4) / 4 = 101 words a row, 301 rows.
    ASSERT_EQ(sch_grid_allocate(300, 400, 8), 1);
    size_t rest = static_cast<size_t>(mem_free_total());
    void* block = nullptr;
    {
        SchGridWalk walk;
        block = mem_alloc(rest + 20000);
        EXPECT_EQ(block, nullptr);
        EXPECT_NE(sch_grid().words, nullptr);
    }
    block = mem_alloc(rest + 20000);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(sch_grid().words, nullptr);
    mem_dispose(block);
    unsetenv("CAE_HEAP_LIMIT");
    mem_reset_for_tests();
}

}  // namespace

namespace {

// A one-part type whose symbol is 2 rows high and 2 columns wide, with one pin that leaves
// the body at row 0.5 toward smaller columns, placed on the current page.
Placement* place_part(Page* page, int row, int column, int flags) {
    CompType* type = sdb_new_component_type("GATE", 1);
    ring_insert_before(type, sdb_state().types);
    FuncPart* part = sdb_new_func_part(1, 1, 0);
    part->symbol = sdb_new_symbol(1.0);
    part->symbol->width = 2;
    part->symbol->height = 2.0f;
    PinDef* pin = sdb_new_pin_def(-1, 0);
    pin->x1 = 0.5f;
    pin->y1 = 0.0f;
    pin->x2 = 0.5f;
    pin->y2 = -1.0f;
    part->pins.push_back(pin);
    type->parts[0] = part;
    Component* c = sdb_add_component(sdb_state().root_level, type, "IC1");
    Placement* p = c->placements[0];
    sdb_place(p, page, row, column, 0, flags);
    return p;
}

class GridPartTest : public ::testing::Test {
protected:
    void SetUp() override {
        schtest::reset_editor();
        page_ = current_page_on_format(4, 8);
        format_ = page_->format;
    }
    void TearDown() override { schtest::clear_editor(); }
    std::string picture() {
        std::string s;
        for (int r = 1; r <= sch_grid().rows; ++r) {
            for (int c = 0; c <= sch_grid().columns; ++c) s += sch_grid_cell(r, c) ? 'f' : '.';
            s += '\n';
        }
        return s;
    }
    SheetFormat* format_ = nullptr;
    Page* page_ = nullptr;
    testutil::TempDir dir_{true};
};

TEST_F(GridPartTest, BodyAndPinLineAreObstaclesTheConnectionEndIsNot) {
    place_part(page_, 2, 3, 0);
    ASSERT_EQ(sch_grid_allocate(4, 8, 4), 1);
    sch_build_routing_grid();
    // Body rows 2-3, columns 3-4; the pin runs along row 2 from column 3 to its end at 2.
    EXPECT_EQ(picture(), ".........\n...ff....\n...ff....\n.........\n");
}

TEST_F(GridPartTest, AMirroredPartTakesItsColumnsFromTheOtherSide) {
    place_part(page_, 2, 3, 1);
    ASSERT_EQ(sch_grid_allocate(4, 8, 4), 1);
    sch_build_routing_grid();
    // The pin now leaves at column 5 toward its end at column 6.
    EXPECT_EQ(picture(), ".........\n...fff...\n...ff....\n.........\n");
    // Clearing the part leaves the map free again.
    Placement* p = static_cast<Placement*>(ring_first_as<ReferenceCell>(page_->placements)->target);
    sch_mark_part_in_grid(p, p->grid_x, p->grid_y, 0);
    EXPECT_EQ(picture(), ".........\n.........\n.........\n.........\n");
}

TEST_F(GridPartTest, SettingUpAPageWarnsOfPartsOutsideTheFormatsGrid) {
    place_part(page_, 2, 3, 0);
    place_part(page_, 2, 30, 0);
    sdb_state().hooks.report = nullptr;   // the error log itself
    sch_setup_page(format_, 12, 7, 1);
    std::string log = testutil::read_file("cae.err");
    EXPECT_EQ(log.find("IC1, part 1 outside page limits"), log.rfind("IC1, part 1 outside page limits"));
    EXPECT_NE(log.find("TVK022 WARNING, IC1, part 1 outside page limits."), std::string::npos) << log;
    EXPECT_NE(sch_grid().words, nullptr);
}

}  // namespace

namespace {

TEST_F(GridPartTest, APinEndStaysFreeUnderTheSymbolsTexts) {
    Placement* p = place_part(page_, 2, 3, 0);
    Text* t = sdb_new_text(0.2, -1.5, 1.0, 0.8);
    t->spacing = 0.2f;
    t->string = "XX";   // rows 2.2-3.2, columns 1.5-3.3 on the page: over the pin's end at (2.5, 2)
    ring_insert_before(t, p->part->symbol->texts);
    ASSERT_EQ(sch_grid_allocate(4, 8, 4), 1);
    sch_build_routing_grid();
    EXPECT_EQ(picture(), ".........\n.f.ff....\n.ffff....\n.........\n");
}

TEST_F(GridMapTest, ARouteMarksItsWiresCornersCrossingsAndJunctions) {
    Page* page = current_page_on_format(6, 12);
    Signal* s = sdb_new_signal("N1");
    ring_insert_before(s, sdb_state().root_level->signals);
    Connection* c = sdb_new_connection(page, s, true, 0);
    schtest::add_route_leg(c, 0, 1, {2.5f, 1.5f, 2.5f, 6.5f, 5.5f, 6.5f});   // along row 2, a corner, up column 6
    schtest::add_route_leg(c, 0, 1, {4.5f, 3.5f, 4.5f, 9.5f});               // along row 4 across column 6
    schtest::add_route_leg(c, 0, 3, {1.5f, 0.5f, 5.5f, 11.5f});              // a dotted pair left unrouted
    schtest::add_route_leg(c, 0, 1, {1.5f, 4.5f, 2.5f, 4.5f});               // ends on the first leg's wire
    ASSERT_EQ(sch_grid_allocate(6, 12, 4), 1);
    sch_build_routing_grid();
    EXPECT_EQ(picture(),
              "....5........\n"
              ".566465......\n"
              "......8......\n"
              "...5667665...\n"
              "......5......\n"
              ".............\n");
    // Taking the connection out gives every cell back.
    sch_mark_connection_in_grid(c, 1);
    std::string empty;
    for (int r = 0; r < 6; ++r) empty += std::string(13, '.') + "\n";
    EXPECT_EQ(picture(), empty);
    sch_mark_connection_in_grid(c, 0);
    EXPECT_EQ(sch_grid_cell(4, 6), SCH_CELL_CROSSING);
}

TEST_F(GridMapTest, SupplyNetsMarkTheirPinEndsAndRoutesNoVertexAtAPin) {
    Page* page = current_page_on_format(4, 8);
    Placement* p = place_part(page, 2, 3, 0);   // its pin ends at (2.5, 2)
    PinInstance* pin = p->pins.back();
    Signal* gnd = sdb_new_signal("GND");
    gnd->flags = 4;
    ring_insert_before(gnd, sdb_state().root_level->signals);
    sdb_connect_pin(gnd, pin);
    sdb_new_connection(page, gnd, true, 0);
    ASSERT_EQ(sch_grid_allocate(4, 8, 4), 1);
    sch_build_routing_grid();
    EXPECT_EQ(sch_grid_cell(2, 2), SCH_CELL_SYMBOL);
    // The same pin on a plain net: a wire from the pin end along row 2 to column 0 gets no
    // corner at the pin.
    sch_clear_routing_grid();
    gnd->flags = 0;
    Connection* c = sdb_signal_connection_on_page(gnd, page, 0);
    schtest::add_route_leg(c, 0, 1, {2.5f, 2.0f, 2.5f, 0.5f}, pin);
    sch_build_routing_grid();
    EXPECT_EQ(sch_grid_cell(2, 2), SCH_CELL_HORIZONTAL);
    EXPECT_EQ(sch_grid_cell(2, 1), SCH_CELL_HORIZONTAL);
    EXPECT_EQ(sch_grid_cell(2, 0), SCH_CELL_CORNER);
}

}  // namespace

// Each kind of change between two updates, told by the database: after it, bringing the map
// up to date from the record of the last build gives what clearing and building it gives, and
// the checked update finds nothing untold.
TEST_F(GridMapTest, ARefreshGivesWhatABuildGivesAfterEachKindOfChange) {
    Page* page = current_page_on_format(6, 12, {5, 9, 6, 12});
    SheetFormat* f = page->format;
    Text* t = add_text_and_row_line(page);
    ASSERT_EQ(sch_grid_allocate(f->rows, f->columns, f->band_width), 1);
    sch_grid_set_update(SCH_GRID_UPDATE_CHECKED);
    sch_build_routing_grid();
    const std::string built = picture();
    EXPECT_EQ(built,
              ".............\n"
              "..fffff......\n"
              ".............\n"
              ".fff.........\n"
              ".fff.....ffff\n"
              ".........ffff\n");
    // Writes by others (a route's marks) go; the map is as built.
    sch_grid_set_cell(1, 0, SCH_CELL_HORIZONTAL);
    sch_grid_set_cell(4, 2, SCH_CELL_FREE);
    sch_grid_set_cell(2, 4, SCH_CELL_CORNER);
    sch_refresh_routing_grid();
    EXPECT_EQ(picture(), built);

    const float column8[4] = {1.5f, 8.5f, 4.5f, 8.5f};
    Polyline* added = nullptr;
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"text moved", [&] {
             t->y += 4.0f;
             sdb_note_change(SDB_TEXT_CHANGED, t);
         }},
        {"text longer", [&] {
             t->string = "ABCDE";
             sdb_note_change(SDB_TEXT_CHANGED, t);
         }},
        {"line added", [&] {
             added = sdb_new_polyline(1, 0, column8, 4);
             ring_insert_before(added, page->polylines);
             sdb_note_change(SDB_POLYLINE_LISTED, added, page);
         }},
        {"text taken off", [&] {
             ring_unlink(t);
             sdb_note_change(SDB_TEXT_UNLISTED, t);
         }},
        {"areas changed", [&] {
             f->areas = {1, 0, 1, 3};
             sdb_note_change(SDB_PAGE_CHANGED, nullptr, page);
         }},
        {"line taken off with a stray write", [&] {
             ring_unlink(added);
             sdb_note_change(SDB_POLYLINE_UNLISTED, added);
             sch_grid_set_cell(3, 8, SCH_CELL_VERTICAL);
         }},
    };
    for (const auto& [name, change] : changes) {
        change();
        sch_refresh_routing_grid();
        EXPECT_EQ(sch_grid_take_untold_changes(), "") << name;
        const std::string refreshed = picture();
        sch_clear_routing_grid();
        sch_build_routing_grid();
        EXPECT_EQ(refreshed, picture()) << name;
    }
    sdb_free_text(t);
    sdb_free_polyline(added);
}

// The same kinds of change left untold: the update does not see them (the map keeps what
// the record knew), and the checked update names each.
TEST_F(GridMapTest, AChangeLeftUntoldIsNamedByTheCheckedUpdate) {
    Page* page = current_page_on_format(6, 12);
    SheetFormat* f = page->format;
    Text* t = sdb_new_text(4.2, 1.1, 0.9, 0.8);
    t->string = "ABC";
    ring_insert_before(t, page->texts);
    const float row2[4] = {2.5f, 2.5f, 2.5f, 6.5f};
    Polyline* line = sdb_new_polyline(1, 0, row2, 4);
    ring_insert_before(line, page->polylines);
    const float column8[4] = {1.5f, 8.5f, 4.5f, 8.5f};
    Polyline* added = sdb_new_polyline(1, 0, column8, 4);
    ASSERT_EQ(sch_grid_allocate(f->rows, f->columns, f->band_width), 1);
    sch_grid_set_update(SCH_GRID_UPDATE_CHECKED);
    const struct {
        const char* name;
        std::function<void()> change, undo;
        const char* untold;
    } cases[] = {
        {"text moved", [&] { t->y += 4.0f; }, [&] { t->y -= 4.0f; }, "changed text\n"},
        {"line added", [&] { ring_insert_before(added, page->polylines); }, [&] { ring_unlink(added); },
         "unrecorded polyline\n"},
        {"line taken off", [&] { ring_unlink(line); }, [&] { ring_insert_before(line, page->polylines); },
         "recorded but gone\n"},
    };
    for (const auto& c : cases) {
        sch_clear_routing_grid();
        sch_build_routing_grid();
        const std::string before = picture();
        c.change();
        sch_refresh_routing_grid();
        EXPECT_EQ(sch_grid_take_untold_changes(), c.untold) << c.name;
        EXPECT_EQ(picture(), before) << c.name;
        sch_clear_routing_grid();
        sch_build_routing_grid();
        EXPECT_NE(picture(), before) << c.name << ": the change shows on a map built whole";
        c.undo();
    }
    sdb_free_text(t);
    sdb_free_polyline(added);
}
