// The command walk's own helpers: counting a script's events, reading the loop log, judging a
// run and comparing screens.
#include <gtest/gtest.h>

#include "testutil/walk.h"

namespace {

TEST(WalkHelpers, ScriptEventsCountWhatTheHeadlessDriverGives) {
    struct Case {
        const char* script;
        long events;
    };
    const Case cases[] = {
        {"", 0},
        {"# a comment\n\nwait 100\nsnap a.png\n", 0},
        {"pick 1 2\nmove 3 4\nkey ENTER\nclose\n", 4},
        {"type AB C\n", 5},    // four characters and Enter
        {"type\n", 1},         // an empty line is Enter alone
        {"  pick 1 2 right\r\n", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(testutil::script_events(c.script), c.events) << c.script;
}

TEST(WalkHelpers, LoopMarksAreTheNumbersOfTheLoopLines) {
    EXPECT_EQ(testutil::loop_marks("command loop 0\ncommand loop 12\nother\ncommand loop 13\n"),
              (std::vector<long>{0, 12, 13}));
    EXPECT_TRUE(testutil::loop_marks("").empty());
}

TEST(WalkHelpers, AFailureNamesEachBrokenRule) {
    testutil::WalkRun good;
    good.run.exit_code = 3;
    good.run.err = "input script ended\n";
    good.marks = {0, 4, 9};
    EXPECT_EQ(testutil::walk_failure(good, 9), "");

    testutil::WalkRun trapped = good;
    trapped.marks = {0, 4};   // the leaving pick at event 9 never came back to the loop
    EXPECT_NE(testutil::walk_failure(trapped, 9).find("not back in the command loop"), std::string::npos);

    testutil::WalkRun chatty = good;
    chatty.dialogue.assign(20000, 'x');
    EXPECT_NE(testutil::walk_failure(chatty, 9).find("dialogue grew"), std::string::npos);

    testutil::WalkRun crashed = good;
    crashed.run.exit_code = 1;
    crashed.run.err = "==1==ERROR: AddressSanitizer: heap-use-after-free\n";
    std::string why = testutil::walk_failure(crashed, 9);
    EXPECT_NE(why.find("sanitizer report"), std::string::npos);
    EXPECT_NE(why.find("exit code 1"), std::string::npos);
}

TEST(WalkHelpers, ScreenDiffCountsOnlyInsideTheAreaAndOutsideExclusions) {
    std::vector<uint8_t> a(1024u * 768u * 3u, 0), b = a;
    auto set = [&](int x, int y) { b[(static_cast<size_t>(767 - y) * 1024 + x) * 3 + 1] = 200; };
    set(10, 10);     // inside the area
    set(50, 50);     // inside the area but excluded
    set(500, 500);   // outside the area
    testutil::ScreenDiff d = testutil::screen_diff(a, b, {0, 0, 100, 100}, {{40, 40, 60, 60}});
    EXPECT_EQ(d.count, 1);
    EXPECT_EQ(d.x, 10);
    EXPECT_EQ(d.y, 10);
    EXPECT_EQ(testutil::screen_diff(a, a, {0, 0, 1023, 767}).count, 0);
    EXPECT_EQ(testutil::screen_diff(a, {}, {0, 0, 1023, 767}).count, -1);   // an unreadable screen
}

}  // namespace

TEST(WalkHelpers, TheFirstTextMissingInOrderIsNamed) {
    const std::string d = "\nType number = 74LS00\nSpace not allowed here.\nType number = ";
    struct Case {
        std::vector<std::string> wanted;
        const char* missing;
    };
    const Case cases[] = {
        {{}, ""},
        {{"\nType number = ", "\nSpace not allowed here.", "\nType number = "}, ""},
        // A text seen only before the one ahead of it is not in order.
        {{"\nSpace not allowed here.", "74LS00"}, "74LS00"},
        // Each is looked for after the whole of the one before: one occurrence serves once.
        {{"\nSpace", "\nSpace"}, "\nSpace"},
        {{"\nType number = ", "not in library"}, "not in library"},
    };
    for (const Case& c : cases) EXPECT_EQ(testutil::first_missing_in_order(d, c.wanted), c.missing);
}
