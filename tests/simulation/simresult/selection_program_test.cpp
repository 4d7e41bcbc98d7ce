// Choosing the testpoints as a user does, through the program headless on the demo's
// result: deleted rows leave no name behind, the counted bus form of Insert signal, and the
// refusal of testpoint and display defaults files that do not hold together.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resscript.h"
#include "ressupport.h"
#include "testutil/png_read.h"
#include "testutil/walk.h"

namespace {

using namespace restest;

// The fresh display defaults after the first command item (5 dialogue lines, the diagram's
// lower edge at 942) with the testpoint lines that follow.
const std::string kSetUpDefaults =
    "DEFAULT VALUES 1\n0.000000 1000.000000 0.000000 1000.000000 0.000000 1000.000000 1 942 5\n";

class SimresultSelection : public ::testing::Test {
protected:
    void SetUp() override { s.write("cae.lgn", kLocalNames); }
    // The design loaded and its statistics passed, then the script.
    testutil::WalkRun run(const std::string& script) {
        return testutil::run_walk(s.dir, "simresult", {}, "type demo\ntype\n" + script);
    }
    std::vector<uint8_t> screen(const std::string& name) const { return testutil::read_png_rgb(s.dir.file(name)); }
    Scratch s;
};

// The rows of A, B and N1 have their bases at 2760, 2600 and 2440 (pitch 80 under the lower
// edge 942). A deletion, then Redraw screen, must show what a session that never had the
// deleted rows shows: the diagram above the dialogue lines (y 942 and up) alike, no name of
// a deleted row drawn over the rows that moved up.
TEST_F(SimresultSelection, DeletedRowsLeaveNoNameBehindAfterARedraw) {
    struct Case {
        const char* what;
        std::string deletion;   // picks of Delete signal on the rows of A, B, N1
        const char* kept;       // the names a session inserts to show the same rows
    };
    const Case cases[] = {
        {"one row by a pick in the diagram", pick(2000, 2640), "a, n1"},
        {"a range by two picks in the names column", pick(200, 2640) + pick(200, 2480), "a"},
    };
    const std::string redraw = kEditScreen + kRedrawScreen + "snap shown.png\n";
    for (const Case& c : cases) {
        testutil::WalkRun w = run(kSelectSignals + kInsertSignal + "type a, b, n1\n" + kDeleteSignal + c.deletion +
                                  redraw);
        ASSERT_EQ(w.run.exit_code, 3) << c.what << w.run.err;
        std::vector<uint8_t> deleted = screen("shown.png");
        w = run(kSelectSignals + kInsertSignal + "type " + c.kept + "\n" + redraw);
        ASSERT_EQ(w.run.exit_code, 3) << c.what << w.run.err;
        std::vector<uint8_t> fresh = screen("shown.png");
        testutil::ScreenDiff d =
            testutil::screen_diff(deleted, fresh, {0, static_cast<int>(py(942)) + 1, 1023, 767});
        EXPECT_EQ(d.count, 0) << c.what << ": first difference at " << d.x << ", " << d.y;
    }
}

// The counted form takes its bits from the names that follow it in the answer, the highest
// bit first; an answer that ends before the last bit adds nothing and says so. What was added
// is what Store testpoint writes.
TEST_F(SimresultSelection, InsertSignalTakesACountedBusFromTheNamesThatFollow) {
    struct Case {
        const char* answer;
        const char* after;      // what answers the command afterwards
        const char* said;       // in the dialogue after the answer
        const char* stored;
    };
    const Case cases[] = {
        {"q(2), a, n1", "", "Signal name(s):\n\n100.0 % of total simulated time displayed.\n",
         "TESTPOINTS\n1 Q\nA\nN1\n"},
        {"y, q(2), a, n1, b", "", "Signal name(s):\n\n100.0 % of total simulated time displayed.\n",
         "TESTPOINTS\n0 Y\n1 Q\nA\nN1\n0 B\n"},
        // With no testpoint the names are asked again at once: Enter ends the command.
        {"q(2), a", "type\n", "Signal name(s):\nQ(2): no name for bit 0\nSignal name(s):\n", "TESTPOINTS\n"},
        {"q(3), a, , n1", "type\n", "Signal name(s):\nQ(3): no name for bit 1\nSignal name(s):\n", "TESTPOINTS\n"},
    };
    for (const Case& c : cases) {
        s.remove("tp.lst");
        testutil::WalkRun w = run(kSelectSignals + kInsertSignal + "type " + c.answer + "\n" + c.after + kSpecial +
                                  kStoreTestpoint + "type tp.lst\n");
        ASSERT_EQ(w.run.exit_code, 3) << c.answer << w.run.err;
        EXPECT_NE(w.dialogue.find(c.said), std::string::npos) << c.answer << "\n" << w.dialogue;
        EXPECT_EQ(s.read("tp.lst"), c.stored) << c.answer;
    }
}

// A testpoint file that ends inside the bit lines of a bus is refused whole with a message,
// whether Read testpoint names it or it is the design's file read at the start; a whole one
// is read.
TEST_F(SimresultSelection, ATestpointFileCutShortInABusIsRefusedWhole) {
    const std::string cut = "TESTPOINTS\n0 A\n2 BUS\nB\nN1\n";
    const std::string whole = cut + "Y\n";
    struct Case {
        const char* what;
        std::string ntp;        // the design's testpoint file, or empty
        std::string tp;         // the file Read testpoint reads, or empty
        const char* said;       // in the dialogue, or empty
        std::string tx;         // the display defaults written at QUIT
    };
    const Case cases[] = {
        {"Read testpoint, cut short", "", cut, "\ntp.lst ends inside the bits of bus BUS; nothing read.\n",
         kSetUpDefaults},
        {"Read testpoint, whole", "", whole, "", kSetUpDefaults + "0 A\n2 BUS\nB\nN1\nY\n"},
        {"the design's file, cut short", cut, "", "\ndemo.ntp ends inside the bits of bus BUS; nothing read.\n",
         "DEFAULT VALUES 1\n0.000000 1000.000000 0.000000 1000.000000 0.000000 1000.000000 0 600 3\n"},
        {"the design's file, whole", whole, "", "",
         "DEFAULT VALUES 1\n0.000000 1000.000000 0.000000 1000.000000 0.000000 1000.000000 0 600 3\n"
         "0 A\n2 BUS\nB\nN1\nY\n"},
    };
    for (const Case& c : cases) {
        s.remove("demo.ntp");
        s.remove("demo.tx");
        if (!c.ntp.empty()) s.write("demo.ntp", c.ntp);
        std::string script = c.tp.empty() ? std::string() : kSpecial + kReadTestpoint + "type tp.lst\n";
        if (!c.tp.empty()) s.write("tp.lst", c.tp);
        testutil::WalkRun w = run(script + kQuit);
        ASSERT_EQ(w.run.exit_code, 0) << c.what << w.run.err;
        if (*c.said) {
            EXPECT_NE(w.dialogue.find(c.said), std::string::npos) << c.what << "\n" << w.dialogue;
        }
        EXPECT_EQ(w.dialogue.find("nothing read") != std::string::npos, *c.said != '\0') << c.what;
        EXPECT_EQ(s.read("demo.tx"), c.tx) << c.what;
    }
}

// Display defaults whose time window, second window or shown window ends before it starts
// are not used: a message instead of a negative share, and the fresh defaults stay (and are
// written back at QUIT). A window inside the run is taken as before.
TEST_F(SimresultSelection, DisplayDefaultsWithAWindowEndingBeforeItStartsAreNotUsed) {
    const std::string refused = "\ndemo.tx: a time window ends before it starts; the display defaults are not used.\n";
    const std::string fresh =
        "DEFAULT VALUES 1\n0.000000 1000.000000 0.000000 1000.000000 0.000000 1000.000000 0 600 3\n";
    struct Case {
        const char* line2;
        bool used;
    };
    const Case cases[] = {
        {"500 100 0 1000 0 1000 0 600 3", false},
        {"0 1000 700 300 0 1000 0 600 3", false},
        {"0 1000 0 1000 400 399.5 0 600 3", false},
        {"100 500 0 1000 100 500 0 600 3", true},
    };
    for (const Case& c : cases) {
        s.write("demo.tx", std::string("DEFAULT VALUES 1\n") + c.line2 + "\n0 A\n");
        testutil::WalkRun w = run(kQuit);
        ASSERT_EQ(w.run.exit_code, 0) << c.line2 << w.run.err;
        EXPECT_EQ(w.dialogue.find(refused) != std::string::npos, !c.used) << c.line2 << "\n" << w.dialogue;
        EXPECT_EQ(w.dialogue.find("% of total simulated time displayed ***") != std::string::npos, c.used)
            << c.line2;
        EXPECT_EQ(w.dialogue.find("*** -"), std::string::npos) << c.line2;
        if (c.used) {
            EXPECT_EQ(s.read("demo.tx"),
                      "DEFAULT VALUES 1\n100.000000 500.000000 0.000000 1000.000000 100.000000 500.000000 0 600 3\n"
                      "0 A\n");
        } else {
            EXPECT_EQ(s.read("demo.tx"), fresh) << c.line2;
        }
    }
}

}  // namespace
