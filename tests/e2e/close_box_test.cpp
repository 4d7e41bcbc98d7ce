// The window's close box, met as a user meets it in each graphic program: headless scripts
// with "close" lines. In the editors a close runs EXIT with its questions, a second close
// while they are asked ends at once with the backup journal kept, a close that cancelled a
// command still reaches EXIT, and EXIT abandoned leaves the editor working; in the programs
// of forms and pages a close is QUIT. Every end the user chose has exit code 0.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "testutil/png_read.h"
#include "testutil/testutil.h"
#include "testutil/walk.h"

namespace {

using testutil::file_exists;
using testutil::read_file;
using testutil::TempDir;
using testutil::write_file;

// One editor as its scripts reach it (device pixels from the README's screens).
struct Editor {
    const char* program;
    std::string names;           // the local cae.lgn
    const char* fixture;         // a fixture copied in under its own name, or null
    std::string backup_yes;      // the continuous-backup question answered YES (journal on)
    std::string modify;          // work that makes EXIT ask whether to save it
    std::string exit_pick;       // EXIT of the main menu
    std::string leave;           // EXIT's questions answered: end without saving
    std::string stay;            // EXIT's questions answered: back to the editor
    std::string during;          // a command left waiting for its next input
    bool question_in_place;      // EXIT asks at the same place whether picked or closed
};

const std::vector<Editor>& editors() {
    static const std::vector<Editor> list = {
        {"schematic", "%LOGICAL NAMES\n%&\n", nullptr, "pick 631 454\n",
         // FORMAT, then the second format of its list (A4): the design changes.
         "pick 892 516\npick 325 465\n", "pick 892 692\n",
         "key N\nkey Y\n",   // "Design is modified, save it?" no; "Are you sure?" yes
         "key N\nkey N\n",   // ... "Are you sure?" no
         "pick 892 516\n",   // FORMAT's list waits for a pick
         true},
        {"pcblayout", "%LOGICAL NAMES\r\ncae.lgn cae.lgn\r\n%LIBRARY INSERT\r\ncaestd\r\n", nullptr, "pick 630 421\n",
         "",                 // EXIT asks about every board
         "pick 886 612\n",
         "key N\nkey Y\n",   // "The design is modified, save it?" no; "Are you sure?" yes
         "key Q\n",          // a Q abandons EXIT
         "pick 886 708\n",   // WORKING DEFAULTS: its form waits
         false},             // the layout editor asks where the last pick was
        {"stimedit", "%LOGICAL NAMES\n%&\n", "simulation/stimedit/demo.gsd", "pick 630 421\n",
         // STIMULI, Load "demo", then its maximum time typed on the overview labels.
         "pick 895 663\npick 895 535\ntype demo\npick 500 12\ntype 2000\n", "pick 895 711\n",
         "key N\nkey Y\n",   // "demo is modified, save it" no; "... do you really want to exit?" yes
         "key N\nkey N\n",   // ... "do you really want to exit?" no
         "pick 895 663\npick 895 535\n",   // Load asks for a name
         true},
    };
    return list;
}

struct EditorRun {
    testutil::RunResult result;
    bool journal_kept = false;
    std::string journal;   // bku1.tmp as the run left it
};

// Runs an editor headless in dir with the script.
EditorRun run(const TempDir& dir, const Editor& e, const std::string& script) {
    write_file(dir.file("cae.lgn"), e.names);
    if (e.fixture) {
        std::string name = e.fixture;
        write_file(dir.file(name.substr(name.rfind('/') + 1)), read_file(testutil::fixture(name)));
    }
    std::remove(dir.file("bku1.tmp").c_str());
    write_file(dir.file("script"), script);
    testutil::RunOptions o;
    o.cwd = dir.path();
    o.env = {{"FG_DISPLAY", "headless"}, {"CAE_INPUT", dir.file("script")}, {"CAE_CLOCK", testutil::kFixedClock}};
    EditorRun r;
    r.result = testutil::run_program(e.program, {}, o);
    r.journal_kept = file_exists(dir.file("bku1.tmp"));
    r.journal = read_file(dir.file("bku1.tmp"));
    return r;
}

// Without the last line of a script of answers: the question that line answered still waits.
std::string all_but_last(const std::string& lines) {
    std::string s = lines.substr(0, lines.size() - 1);
    return s.substr(0, s.rfind('\n') + 1);
}

bool ended_by_choice(const EditorRun& r) {
    return r.result.exit_code == 0 && r.result.err.find("input") == std::string::npos &&
           r.result.err.find("closed again") == std::string::npos;
}

// A close at the main loop asks what EXIT asks (the same picture, where EXIT asks in one
// place), waits for the answers and ends the way they choose, with exit code 0 and the
// journal deleted as at every end the user chose.
TEST(CloseBox, AtTheCommandLoopACloseAsksWhatExitAsks) {
    for (const Editor& e : editors()) {
        TempDir dir;
        const std::string start = e.backup_yes + e.modify;
        EditorRun picked = run(dir, e, start + e.exit_pick + "snap " + dir.file("picked.png") + "\n" + e.leave);
        ASSERT_TRUE(ended_by_choice(picked)) << e.program << ": " << picked.result.err;
        EditorRun closed = run(dir, e, start + "snap " + dir.file("loop.png") + "\nclose\nsnap " + dir.file("closed.png") +
                                     "\n" + e.leave);
        EXPECT_TRUE(ended_by_choice(closed)) << e.program << ": " << closed.result.exit_code << " " << closed.result.err;
        EXPECT_FALSE(closed.journal_kept) << e.program;
        const auto loop = testutil::read_png_rgb(dir.file("loop.png"));
        const auto asked = testutil::read_png_rgb(dir.file("closed.png"));
        EXPECT_GT(testutil::screen_diff(loop, asked, {0, 0, 1023, 767}).count, 0)
            << e.program << ": the question is on the screen";
        if (e.question_in_place) {
            EXPECT_EQ(testutil::screen_diff(testutil::read_png_rgb(dir.file("picked.png")), asked, {0, 0, 1023, 767}).count, 0)
                << e.program << ": the close asks as EXIT asks";
        }
        // One answer short, the script ends while the program still asks.
        EditorRun waiting = run(dir, e, start + "close\n" + all_but_last(e.leave));
        EXPECT_EQ(waiting.result.exit_code, 3) << e.program << ": " << waiting.result.err;
        EXPECT_NE(waiting.result.err.find("input script ended"), std::string::npos) << e.program;
    }
}

// A second close while EXIT asks ends the program at once: no more questions, exit code 0,
// and the journal holds the work exactly as it did before the close, for a restore.
TEST(CloseBox, ASecondCloseWhileExitAsksEndsAtOnceAndKeepsTheJournal) {
    for (const Editor& e : editors()) {
        TempDir dir;
        const std::string start = e.backup_yes + e.modify;
        EditorRun worked = run(dir, e, start);   // the script ends: the journal stays as it was
        ASSERT_EQ(worked.result.exit_code, 3) << e.program << ": " << worked.result.err;
        ASSERT_TRUE(worked.journal_kept) << e.program;
        EditorRun closed = run(dir, e, start + "close\nclose\n" + e.leave);
        EXPECT_EQ(closed.result.exit_code, 0) << e.program << ": " << closed.result.err;
        EXPECT_NE(closed.result.err.find("window closed again"), std::string::npos) << e.program;
        EXPECT_TRUE(closed.journal_kept) << e.program;
        EXPECT_EQ(closed.journal, worked.journal) << e.program << ": the answers to EXIT are no work";
    }
}

// EXIT abandoned after a close: the editor goes on, and a later close is a new request with
// EXIT's questions again, not the second close that ends at once.
TEST(CloseBox, AfterExitWasAbandonedTheEditorGoesOnAndTheNextCloseAsksAgain) {
    for (const Editor& e : editors()) {
        TempDir dir;
        EditorRun r = run(dir, e, e.backup_yes + e.modify + "close\n" + e.stay + "close\n" + e.leave);
        EXPECT_TRUE(ended_by_choice(r)) << e.program << ": " << r.result.exit_code << " " << r.result.err;
        EXPECT_FALSE(r.journal_kept) << e.program;
    }
}

// A close while a command waits for its input (a list, a form, a typed name) ends that
// command and runs EXIT.
TEST(CloseBox, ACloseWhileACommandWaitsEndsItAndRunsExit) {
    for (const Editor& e : editors()) {
        TempDir dir;
        EditorRun r = run(dir, e, e.backup_yes + e.modify + e.during + "close\n" + e.leave);
        EXPECT_TRUE(ended_by_choice(r)) << e.program << ": " << r.result.exit_code << " " << r.result.err;
    }
}

// At the continuous-backup question of the start a close is its QUIT: the editor ends with
// exit code 0 and makes no journal.
TEST(CloseBox, AtTheBackupQuestionACloseIsQuit) {
    for (const Editor& e : editors()) {
        TempDir dir;
        EditorRun r = run(dir, e, "close\n");
        EXPECT_TRUE(ended_by_choice(r)) << e.program << ": " << r.result.exit_code << " " << r.result.err;
        EXPECT_FALSE(r.journal_kept) << e.program;
    }
}

// The layout editor's EXIT picked from the menu, then the window closed while it asks: the
// close runs EXIT again, which can be answered and ends the editor (the close used to leave
// EXIT's abort flag set, and EXIT could neither save nor end).
TEST(CloseBox, TheLayoutEditorsExitCanBeAnsweredAfterACloseInItsQuestion) {
    const Editor& layout = editors()[1];
    TempDir dir;
    EditorRun r = run(dir, layout, layout.backup_yes + layout.exit_pick + "close\n" + layout.leave);
    EXPECT_TRUE(ended_by_choice(r)) << r.result.exit_code << " " << r.result.err;
    EXPECT_EQ(read_file(dir.file("def1.tmp")), "%DESIGN\r\n<unspec>\r\n%&\r\n");
}

// The programs of forms and pages: a close is QUIT, at their loop and while a field asks for
// a value, with what QUIT writes and exit code 0.
TEST(CloseBox, InTheProgramsOfFormsAndPagesACloseIsQuit) {
    struct Case {
        const char* what;
        const char* program;
        std::vector<const char*> fixtures;   // copied under their own names
        std::string handover;                // def1.tmp before the run ("" none)
        std::string script;
        std::string handover_after;          // def1.tmp after the run
        const char* written;                 // a file QUIT writes, or null
        const char* not_written;             // a file that must not be there, or null
    };
    const std::vector<const char*> results = {"simresult/demo.sir", "simresult/demo.xr", "simresult/demo.et",
                                              "simresult/demo.lib", "simresult/demo.pin"};
    const std::string demo = "%DESIGN\r\ndemo\r\n%&\r\n";
    const std::string twolayer = "%DESIGN\r\ntwolayer\r\n%&\r\n";
    const Case cases[] = {
        {"the result analysis at its commands", "simresult", results, "", "type demo\ntype\nclose\n", demo,
         "demo.tx", nullptr},
        {"the result analysis at the design prompt", "simresult", results, "", "close\n", "", nullptr, "demo.tx"},
        {"simulation control at its form", "simcontrol", {}, demo, "close\n", demo, nullptr, "demo.ex"},
        // Design (field 1) asks for a name.
        {"simulation control while a field asks", "simcontrol", {}, demo, "pick 264 634\nclose\n", demo, nullptr,
         "demo.ex"},
        {"artwork at its design question", "artwork", {"artwork/twolayer.pcb"}, twolayer, "close\n", twolayer,
         nullptr, "twolayer.pba"},
        {"artwork at its pages", "artwork", {"artwork/twolayer.pcb"}, "", "type twolayer\nclose\n", twolayer, nullptr,
         "twolayer.pba"},
        // Page 2: a solder resist file for the component side (row 23, row 7 of the page)
        // offers "Solder resist clearance" (row 26, row 10), which asks for a length.
        {"artwork while a row asks", "artwork", {"artwork/twolayer.pcb"}, "",
         "type twolayer\npick 100 48\npick 400 358\npick 400 262\nclose\n", twolayer, nullptr, "twolayer.pba"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        write_file(dir.file("cae.lgn"), "%LOGICAL NAMES\r\ncad cadmenu\r\n%PROGRAMS\r\ncadmenu M\r\n%&\r\n");
        for (const char* f : c.fixtures) {
            std::string name = f;
            write_file(dir.file(name.substr(name.rfind('/') + 1)), read_file(testutil::fixture(name)));
        }
        if (!c.handover.empty()) write_file(dir.file("def1.tmp"), c.handover);
        write_file(dir.file("script"), c.script);
        testutil::RunOptions o;
        o.cwd = dir.path();
        o.env = {{"FG_DISPLAY", "headless"}, {"CAE_INPUT", dir.file("script")}, {"CAE_CLOCK", testutil::kFixedClock}};
        testutil::RunResult r = testutil::run_program(c.program, {}, o);
        EXPECT_EQ(r.exit_code, 0) << c.what << ": " << r.err;
        EXPECT_EQ(r.err.find("input script ended"), std::string::npos) << c.what;
        EXPECT_EQ(read_file(dir.file("def1.tmp")), c.handover_after) << c.what;
        if (c.written) {
            EXPECT_TRUE(file_exists(dir.file(c.written))) << c.what << ": " << c.written;
        }
        if (c.not_written) {
            EXPECT_FALSE(file_exists(dir.file(c.not_written))) << c.what << ": " << c.not_written;
        }
    }
}

}  // namespace
