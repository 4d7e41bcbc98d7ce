// Working defaults and the defaults file: round trip, refused files, values checked one by
// one, the snap text.
#include <gtest/gtest.h>

#include <string>

#include "sch_support.h"
#include "schematic/kernel/defaults.h"

namespace {

using testutil::read_file;
using testutil::write_file;

class DefaultsTest : public ::testing::Test {
protected:
    void SetUp() override { schtest::reset_editor(); }
    void TearDown() override { schtest::clear_editor(); }
    testutil::TempDir dir_{true};
};

// A global shared by every test, so the test using it sets it to 0 before installing the hook.
int g_changed = 0;
void count_change() { ++g_changed; }

TEST_F(DefaultsTest, WrittenFileHasTheFiveLinesAndReadsBack) {
    SchWorkingDefaults& d = sch_defaults();
    d.component_identity = 0;
    d.component_type = 1;
    d.connection_identity = 1;
    d.symbol_name = 0;
    d.auto_allocate = 1;
    d.merge = SCH_MERGE_QUE;
    d.grid = SCH_GRID_COARSE;
    d.answer = SCH_ANSWER_YES;
    d.snap_x = 5;
    d.snap_y = 0;
    d.connection_prefix = "NET";
    d.block_prefix = "U";
    d.snap_text = "5, OFF";
    ASSERT_EQ(sch_write_defaults("round.nx"), 1);
    // The ten integers follow the field order above, so merge QUE, grid COARSE and answer YES are
    // written as 2, 1 and 2. Each line, the last one too, ends in CR LF.
    EXPECT_EQ(read_file("round.nx"), "DEFAULT VALUES 4\r\n0 1 1 0 1 2 1 2 5 0\r\nNET\r\nU\r\n5, OFF\r\n");
    // A copy taken before the reset, because the reset changes the same object that d refers to.
    SchWorkingDefaults written = d;
    // Back to the initial values, so that each field compared below can only have come from the
    // file.
    sch_defaults_reset();
    ASSERT_EQ(sch_read_defaults("round.nx"), SCH_DEFAULTS_READ);
    const SchWorkingDefaults& r = sch_defaults();
    EXPECT_EQ(r.component_identity, written.component_identity);
    EXPECT_EQ(r.connection_identity, written.connection_identity);
    EXPECT_EQ(r.symbol_name, written.symbol_name);
    EXPECT_EQ(r.auto_allocate, written.auto_allocate);
    EXPECT_EQ(r.merge, written.merge);
    EXPECT_EQ(r.grid, written.grid);
    EXPECT_EQ(r.answer, written.answer);
    EXPECT_EQ(r.snap_x, 5);
    EXPECT_EQ(r.snap_y, 0);
    EXPECT_EQ(r.connection_prefix, "NET");
    EXPECT_EQ(r.block_prefix, "U");
    EXPECT_EQ(r.snap_text, "5, OFF");
    ASSERT_EQ(sch_write_defaults("again.nx"), 1);
    // A second write of what was read gives the same bytes, so nothing is lost or changed in the
    // round trip.
    EXPECT_EQ(read_file("again.nx"), read_file("round.nx"));
}

TEST_F(DefaultsTest, InitialValuesAreWrittenAsTheFreshFile) {
    ASSERT_EQ(sch_write_defaults("fresh.nx"), 1);
    // The initial values: ten integers, prefixes "C" and "IC", and "OFF, OFF" because both snap
    // steps are 0.
    EXPECT_EQ(read_file("fresh.nx"), "DEFAULT VALUES 4\r\n1 1 0 1 0 0 0 0 0 0\r\nC\r\nIC\r\nOFF, OFF\r\n");
}

TEST_F(DefaultsTest, RefusedFilesChangeNothing) {
    struct Case {
        const char* what;
        const char* bytes;
    };
    // Each file must be refused as a whole, even where its first lines are well formed.
    const Case cases[] = {
        {"version 3", "DEFAULT VALUES 3\r\n0 0 1 0 1 2 1 2 5 5\r\nN\r\nU\r\n5, 5\r\n"},
        {"nine integers", "DEFAULT VALUES 4\r\n0 0 1 0 1 2 1 2 5\r\nN\r\nU\r\n5, 5\r\n"},
        {"eleven integers", "DEFAULT VALUES 4\r\n0 0 1 0 1 2 1 2 5 5 5\r\nN\r\nU\r\n5, 5\r\n"},
        {"a field that is no integer", "DEFAULT VALUES 4\r\n0 0 1 0 x 2 1 2 5 5\r\nN\r\nU\r\n5, 5\r\n"},
        {"no heading", "VALUES 4\r\n0 0 1 0 1 2 1 2 5 5\r\nN\r\nU\r\n5, 5\r\n"},
        {"first line only", "DEFAULT VALUES 4\r\n"},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        // Each case starts from the initial values, so a field taken from a refused file would
        // show in the check file.
        sch_defaults_reset();
        write_file("bad.nx", c.bytes);
        EXPECT_EQ(sch_read_defaults("bad.nx"), SCH_DEFAULTS_REFUSED) << c.what;
        ASSERT_EQ(sch_write_defaults("check.nx"), 1);
        // The check file equals the fresh file, so not one value of the refused file, not even a
        // leading good integer, was taken.
        EXPECT_EQ(read_file("check.nx"), "DEFAULT VALUES 4\r\n1 1 0 1 0 0 0 0 0 0\r\nC\r\nIC\r\nOFF, OFF\r\n") << c.what;
    }
    // A file that does not exist gives its own result, not SCH_DEFAULTS_REFUSED.
    EXPECT_EQ(sch_read_defaults("missing.nx"), SCH_DEFAULTS_MISSING);
}

TEST_F(DefaultsTest, EachBadValueKeepsTheOneBefore) {
    // Every value out of its range, or a prefix that could not be a name: the earlier value
    // stays while the good values of the same file are taken.
    write_file("mixed.nx",
               "DEFAULT VALUES 7\r\n2 0 -1 0 1 3 2 9 40000 -2\r\nC 1\r\n" + std::string(21, 'P') + "\r\nnonsense\r\n");
    // The file is read although most of its values are bad: a bad value refuses only itself.
    ASSERT_EQ(sch_read_defaults("mixed.nx"), SCH_DEFAULTS_READ);
    const SchWorkingDefaults& d = sch_defaults();
    EXPECT_EQ(d.component_identity, 1);    // 2: kept
    EXPECT_EQ(d.component_type, 0);        // taken
    EXPECT_EQ(d.connection_identity, 0);   // -1: kept
    EXPECT_EQ(d.symbol_name, 0);           // taken
    EXPECT_EQ(d.auto_allocate, 1);         // taken
    EXPECT_EQ(d.merge, SCH_MERGE_NO);      // 3: kept
    EXPECT_EQ(d.grid, SCH_GRID_FINE);      // 2: kept
    EXPECT_EQ(d.answer, SCH_ANSWER_QUE);   // 9: kept
    EXPECT_EQ(d.snap_x, 0);                // 40000: kept
    EXPECT_EQ(d.snap_y, 0);                // -2: kept
    EXPECT_EQ(d.connection_prefix, "C");   // a blank in it: kept
    EXPECT_EQ(d.block_prefix, "IC");       // 21 characters: kept
    EXPECT_EQ(d.snap_text, "OFF, OFF");    // formed from the steps, not taken from the file
}

TEST_F(DefaultsTest, LineEndsOfAnyKindAreRead) {
    // One file with LF only, and one with CR LF whose last line has no line end; both give the
    // same values.
    for (const char* bytes : {"DEFAULT VALUES 4\n1 1 0 1 0 0 1 1 3 4\nK\nB\nx\n",
                              "DEFAULT VALUES 4\r\n1 1 0 1 0 0 1 1 3 4\r\nK\r\nB\r\nx"}) {
        sch_defaults_reset();
        write_file("ends.nx", bytes);
        ASSERT_EQ(sch_read_defaults("ends.nx"), SCH_DEFAULTS_READ);
        EXPECT_EQ(sch_defaults().grid, SCH_GRID_COARSE);
        EXPECT_EQ(sch_defaults().snap_y, 4);
        EXPECT_EQ(sch_defaults().connection_prefix, "K");
        EXPECT_EQ(sch_defaults().block_prefix, "B");
        // "3, 4" comes from the snap steps 3 and 4, not from the "x" on the file's last line.
        EXPECT_EQ(sch_defaults().snap_text, "3, 4");
    }
}

TEST_F(DefaultsTest, ReadingCallsTheChangeHookOnlyForAFileThatWasTaken) {
    g_changed = 0;
    sch_set_defaults_hook(count_change);
    write_file("good.nx", "DEFAULT VALUES 4\r\n1 1 0 1 0 0 1 0 0 0\r\nC\r\nIC\r\nOFF, OFF\r\n");
    // Version 2 with only two lines: refused, so the hook must not be called.
    write_file("bad.nx", "DEFAULT VALUES 2\r\n1 1 0 1 0 0 1 0 0 0\r\n");
    sch_read_defaults("bad.nx");
    EXPECT_EQ(g_changed, 0);
    sch_read_defaults("good.nx");
    EXPECT_EQ(g_changed, 1);
}

TEST(SnapText, StepsOrOff) {
    // A step of 0 is shown as OFF, any other as its number, the x step first, then ", " and the y
    // step.
    EXPECT_EQ(sch_snap_text(0, 5), "OFF, 5");
    EXPECT_EQ(sch_snap_text(3, 0), "3, OFF");
    EXPECT_EQ(sch_snap_text(0, 0), "OFF, OFF");
    EXPECT_EQ(sch_snap_text(2, 7), "2, 7");
}

TEST(Prefix, NamesWithoutBlanksOfOneToTwentyCharacters) {
    EXPECT_TRUE(sch_prefix_ok("IC"));
    // Twenty characters is the longest prefix taken; 21 is refused, as are an empty prefix and any
    // blank or tab.
    EXPECT_TRUE(sch_prefix_ok(std::string(20, 'X')));
    EXPECT_FALSE(sch_prefix_ok(""));
    EXPECT_FALSE(sch_prefix_ok("I C"));
    EXPECT_FALSE(sch_prefix_ok(std::string(21, 'X')));
    EXPECT_FALSE(sch_prefix_ok("A\tB"));
}

}  // namespace
