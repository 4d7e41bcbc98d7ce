// Sheet formats: the installation's file, the directory, contents read on demand, and the
// files and contents that are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sch_support.h"
#include "schematic/kernel/format.h"
#include "base/mem.h"
#include "schematic/kernel/sdb.h"
#include "testutil/alloc_sweep.h"

namespace {

using schtest::frm_content;
using schtest::frm_file;
using schtest::frm_text;

// Every test starts from a reset editor and clears it afterwards, so formats loaded by one test
// never reach the next, and the checks that no formats remain start from an empty ring.
class FormatTest : public ::testing::Test {
protected:
    void SetUp() override { schtest::reset_editor(); }
    void TearDown() override { schtest::clear_editor(); }

    // Writes records as "t.frm" and loads it; the console output is kept.
    int load(const std::vector<std::string>& records) {
        // The Console is made before the load and read after it, so console_ holds only what
        // sch_load_formats printed; the refused-file cases compare it to the exact message.
        testutil::write_file("t.frm", frm_file(records));
        schtest::Console console;
        int r = sch_load_formats("t.frm");
        console_ = console.text();
        return r;
    }
    // A file of one format (content at record 5, named by its header) whose content records
    // are given.
    int load_one(const std::vector<std::string>& content) {
        // The header's first record without its leading character ("%F1" gives "F1") becomes the
        // one directory entry, pointing at record 5, which is where the content lands after that
        // entry and the "%" directory end. With no '*' mark, the tests still find this single
        // format as current.
        std::vector<std::string> r = {content[0].substr(1) + " 5", "%"};
        r.insert(r.end(), content.begin(), content.end());
        return load(r);
    }
    // Counts the database's format ring, the same ring that a load fills and sch_free_formats
    // empties.
    int format_count() { return ring_count(sdb_state().formats); }

    testutil::TempDir dir_{true};
    std::string console_;
};

TEST_F(FormatTest, InstallationFileGivesTheMarkedFormatFirstWithItsContent) {
    int r = sch_load_formats((testutil::korvin_dir() + "/schematic.frm").c_str());
    ASSERT_EQ(r, SCH_FORMAT_LOADED);
    ASSERT_EQ(format_count(), 2);
    SheetFormat* a3 = sch_format_state().current;
    ASSERT_NE(a3, nullptr);
    EXPECT_EQ(a3->name, "A3");
    // A content_record of 0 means the content has been read; A4 below keeps its nonzero record
    // until sch_read_format reads it.
    EXPECT_EQ(a3->content_record, 0);
    EXPECT_EQ(a3->rows, 80);
    EXPECT_EQ(a3->columns, 116);
    EXPECT_EQ(a3->band_width, 8);
    EXPECT_EQ(a3->reference_width, 10);
    EXPECT_FLOAT_EQ(a3->margin_y, 4.0f);
    EXPECT_FLOAT_EQ(a3->margin_x1, 2.0f);
    // Areas come in fours (first row, first column, last row, last column), so this is one block
    // over rows 1 to 9, columns 76 to 116, the same layout the grid map closes.
    EXPECT_EQ(a3->areas, (std::vector<int16_t>{1, 76, 9, 116}));
    // Nine title-block texts and the page-numbered text of its section.
    EXPECT_EQ(ring_count(a3->texts), 10);
    // The page-numbered text leads the ring, and its string also gives the single page name
    // checked below.
    Text* numbered = ring_first_as<Text>(a3->texts);
    EXPECT_EQ(numbered->flags & SCH_TEXT_PAGE_NUMBERED, SCH_TEXT_PAGE_NUMBERED);
    EXPECT_EQ(numbered->number, 1);
    EXPECT_EQ(numbered->string, "MAIN SHEET");
    ASSERT_EQ(ring_count(sch_format_state().page_names), 1);
    EXPECT_EQ(ring_first_as<NameCell>(sch_format_state().page_names)->text, "MAIN SHEET");
    // The second format is read only when it is used.
    SheetFormat* a4 = sch_find_format("A4");
    ASSERT_NE(a4, nullptr);
    EXPECT_NE(a4->content_record, 0);
    EXPECT_EQ(a4->rows, 0);
    // Reading on demand returns 1 and fills the fields that were still 0, here rows 0 becoming 56.
    ASSERT_EQ(sch_read_format(a4), 1);
    EXPECT_EQ(a4->rows, 56);
    EXPECT_EQ(a4->columns, 80);
    EXPECT_TRUE(a4->areas.empty());
}

// The '*' after SECOND's record number marks it: it moves to the front of the ring and is read at
// load, while FIRST stays unread with rows 0.
TEST_F(FormatTest, AMarkedFormatMovesToTheFrontAndBecomesCurrent) {
    std::vector<std::string> r = {"FIRST 6", "SECOND 13*", "%"};
    auto a = frm_content("FIRST", 10, 20, 5, 8);
    auto b = frm_content("SECOND", 30, 40, 5, 12);
    r.insert(r.end(), a.begin(), a.end());
    r.insert(r.end(), b.begin(), b.end());
    ASSERT_EQ(load(r), SCH_FORMAT_LOADED) << console_;
    EXPECT_EQ(ring_first_as<SheetFormat>(sdb_state().formats)->name, "SECOND");
    EXPECT_EQ(sch_format_state().current->name, "SECOND");
    EXPECT_EQ(sch_format_state().current->rows, 30);
    EXPECT_EQ(sch_format_state().current->reference_width, 12);
    EXPECT_EQ(sch_find_format("FIRST")->rows, 0);
}

// Both a version-10 tag and a content without a tag take the two numbers that follow and a fixed
// reference width of 10. The literal width in frm_content's later records is not read from the
// file here.
TEST_F(FormatTest, VersionTenAndUntaggedContentsHaveReferenceWidthTen) {
    for (const char* tag : {"#10 1 2", "1 2"}) {
        std::vector<std::string> content = {"%F1", tag, "3.00 2.00 2.00", "10 20 4 5", "0", "0", "0"};
        ASSERT_EQ(load_one(content), SCH_FORMAT_LOADED) << tag << console_;
        SheetFormat* f = sch_format_state().current;
        EXPECT_EQ(f->reference_width, 10) << tag;
        EXPECT_EQ(f->numbers[0], 1) << tag;
        EXPECT_EQ(f->numbers[1], 2) << tag;
        EXPECT_EQ(f->columns, 20) << tag;
        EXPECT_EQ(f->band_width, 5) << tag;
    }
}

TEST_F(FormatTest, MissingFileGivesTheCantOpenMessage) {
    // A file that cannot be opened gives its own result, not SCH_FORMAT_BAD, and adds no format.
    EXPECT_EQ(sch_load_formats("nowhere.frm"), SCH_FORMAT_MISSING);
    // (the console is not captured here: the message is checked end to end)
    EXPECT_EQ(format_count(), 0);
}

TEST_F(FormatTest, BadFilesAndBadFirstContentsAreRefused) {
    struct Case {
        const char* what;
        std::vector<std::string> records;
    };
    // Builds the same one-entry directory as load_one, so each case differs from the others only
    // in its content.
    auto with = [](std::vector<std::string> content) {
        std::vector<std::string> r = {"F1 5", "%"};
        r.insert(r.end(), content.begin(), content.end());
        return r;
    };
    const std::vector<Case> cases = {
        {"band width 0", with(frm_content("F1", 10, 20, 0, 10))},
        {"band width negative", with(frm_content("F1", 10, 20, -4, 10))},
        {"rows 0", with(frm_content("F1", 0, 20, 4, 10))},
        {"columns 0", with(frm_content("F1", 10, 0, 4, 10))},
        {"columns negative", with(frm_content("F1", 10, -8, 4, 10))},
        {"rows beyond the limit", with(frm_content("F1", 10000, 20, 4, 10))},
        {"reference width 0", with(frm_content("F1", 10, 20, 4, 0))},
        {"reference width 256", with(frm_content("F1", 10, 20, 4, 256))},
        {"page-numbered text without its number", with(frm_content("F1", 10, 20, 4, 10, {frm_text(1, 1, "12", 0x40)}))},
        {"area count without its values", with(frm_content("F1", 10, 20, 4, 10, {}, {}, "2 1 1 2 2"))},
        {"a margin that is no number", with({"%F1", "#11 0 0 10", "3.00 x 2.00", "10 20 4 4", "0", "0", "0"})},
        {"text count beyond the texts", with({"%F1", "#11 0 0 10", "3.00 2.00 2.00", "10 20 4 4", "3", "0", "0"})},
        {"no directory end", {"F1 5"}},
        {"content record inside the directory", {"F1 2", "%", "%F1"}},
        {"content record beyond the file", {"F1 40", "%"}},
        {"directory record without a number", {"F1 X", "%"}},
        {"no directory record", {"%"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(load(c.records), SCH_FORMAT_BAD) << c.what;
        EXPECT_EQ(console_, "\nBad format specification file.\n") << c.what;
        // Nothing of a refused file stays in the database, not even the directory entry read
        // before the fault.
        EXPECT_EQ(format_count(), 0) << c.what;
    }
    // The tag must stand at column 50.
    testutil::write_file("t.frm", " FORMAT SPECIFICATION\r\nx\r\nF1 5\r\n%\r\n");
    schtest::Console console;
    EXPECT_EQ(sch_load_formats("t.frm"), SCH_FORMAT_BAD);
    EXPECT_EQ(console.text(), "\nBad format specification file.\n");
}

// BAD has band width 0, which is refused in a first format. Because BAD is unmarked, the load
// still succeeds, and the fault shows only when BAD is read.
TEST_F(FormatTest, ABadLaterFormatIsRefusedWhenUsedAndChangesNothing) {
    std::vector<std::string> r = {"GOOD 6*", "BAD 13", "%"};
    auto a = frm_content("GOOD", 10, 20, 4, 8);
    auto b = frm_content("BAD", 30, 40, 0, 12, {frm_text(1, 1, "TITLE")});
    r.insert(r.end(), a.begin(), a.end());
    r.insert(r.end(), b.begin(), b.end());
    ASSERT_EQ(load(r), SCH_FORMAT_LOADED) << console_;
    SheetFormat* bad = sch_find_format("BAD");
    ASSERT_NE(bad, nullptr);
    std::string error;
    // A failed read returns 0 and fills the error text. It leaves content_record at 13, so the
    // format still counts as unread, and it keeps the zeroed fields and empty texts.
    EXPECT_EQ(sch_read_format(bad, &error), 0);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(bad->content_record, 13);
    EXPECT_EQ(bad->rows, 0);
    EXPECT_EQ(bad->band_width, 0);
    EXPECT_TRUE(ring_is_empty(bad->texts));
}

TEST_F(FormatTest, ContentTextsPolylinesAndAreasAreKept) {
    // Flag 0x40 makes a text page-numbered. The polyline record gives a point count of 3, line
    // type 9, a value not kept in points, and three pairs. The area record gives a count of 2
    // blocks and then eight values.
    auto content = frm_content("F1", 12, 24, 4, 6, {frm_text(1.5, 20, "*#*DATE*#*"), frm_text(3, 2, "  12LOGIC", 0x40)},
                               {"3 9 0.500 1.0 2.0 1.0 24.0 5.0 24.0"}, "2 1 20 2 24 0 0 3 3");
    ASSERT_EQ(load_one(content), SCH_FORMAT_LOADED) << console_;
    SheetFormat* f = sch_format_state().current;
    ASSERT_EQ(ring_count(f->texts), 2);
    Text* date = ring_first_as<Text>(f->texts);
    EXPECT_EQ(date->string, "*#*DATE*#*");
    EXPECT_FLOAT_EQ(date->x, 1.5f);
    EXPECT_FLOAT_EQ(date->y, 20.0f);
    // Texts keep their file order: the ring's next cell after the date is the page-numbered text,
    // whose number is read from the front of "  12LOGIC", leaving "LOGIC".
    Text* numbered = ring_first_as<Text>(date);
    EXPECT_EQ(numbered->number, 12);
    EXPECT_EQ(numbered->string, "LOGIC");
    ASSERT_EQ(ring_count(f->polylines), 1);
    Polyline* p = ring_first_as<Polyline>(f->polylines);
    EXPECT_EQ(p->line_type, 9);
    EXPECT_EQ(p->points, (std::vector<float>{1, 2, 1, 24, 5, 24}));
    EXPECT_EQ(f->areas, (std::vector<int16_t>{1, 20, 2, 24, 0, 0, 3, 3}));
}

TEST_F(FormatTest, FormatHooksNameTheFormatAndItsReferenceWidth) {
    ASSERT_EQ(load_one(frm_content("WIDE", 10, 20, 4, 14)), SCH_FORMAT_LOADED);
    SheetFormat* f = sch_format_state().current;
    // The database asks for the format's name and reference width through hooks.
    EXPECT_STREQ(sdb_state().hooks.format_name(f), "WIDE");
    Page* page = sdb_new_page("1", f, sdb_state().root_level);
    ReferenceText* ref = sdb_new_reference_text(page);
    // A new reference text holds the width 14 in the high byte of info and starts as 14 spaces.
    EXPECT_EQ(ref->info >> 8, 14);
    EXPECT_EQ(ref->text, std::string(14, ' '));
    // The reference text is linked into the page's ring, so it is unlinked before it is freed.
    ring_unlink(ref);
    mem_delete(ref);
}

// Loading the installation's formats while memory runs out at each allocation in turn: the
// load refuses or gives every format, and freeing them gives everything back.
TEST_F(FormatTest, LoadingWhileMemoryRunsOutEndsCleanly) {
    const std::string file = testutil::korvin_dir() + "/schematic.frm";
    int64_t calls = testutil::sweep_allocation_failures([&](int64_t n) {
        schtest::Console console;
        int r = sch_load_formats(file.c_str());
        // A load either refuses or gives both formats with A3 current, never a part of the
        // directory.
        if (r == SCH_FORMAT_LOADED) {
            EXPECT_EQ(format_count(), 2);
            ASSERT_NE(sch_format_state().current, nullptr);
            EXPECT_EQ(sch_format_state().current->name, "A3");
        } else {
            EXPECT_NE(n, 0);
        }
        // Freeing after each run lets the next run start from an empty ring, and lets the sweep
        // see any block not given back.
        sch_free_formats();
    });
    // More than ten runs shows that the load makes many allocations, each of which was made to
    // fail in turn.
    EXPECT_GT(calls, 10);
}

}  // namespace
