// The window's close box met at every kind of wait of the layout editor: a pick on the board,
// a drag, a group's second corner, a track's next vertex, a plane's outline questions, typed
// lines, values and coordinates, yes/no questions, the report file question, forms and a
// form's typed field, the status panel's list, FORMAT's and LIBRARY's lists, the help pages,
// Place's choice area and a name begun with a key. Each run closes the window there with more
// input left in the script: the close must end what waits at once and run EXIT, whose answers
// save the board; the saved board is the board as it was before the command (a close is no
// answer), and the input after EXIT's answers is never reached.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pcblayout_script.h"
#include "testutil/testutil.h"
#include "testutil/walk.h"

namespace {

using namespace pcbscript;

// The board of the command walk: allkinds.pcb (IC1 with pad 1 at 1000, 1000, track T1 from it
// to a via, the plane G1 over nearly all of the 4000 x 3000 board) and the design "walk" with
// the unplaced parts U1 and U2 of the footprint library fplib.
std::string on_board(double x, double y) { return board_pick(x, y, 4000, 3000); }

// The working-layer field of the status panel (form units 32..39 of 100 across NDC 0..0.84375,
// 1..5.5 of 6.5 up NDC 0..0.0548438).
const std::string kWorkField = "pick 306 28\n";
// The VIEW button at the panel's left opens the layer form.
const std::string kViewField = "pick 40 28\n";
// WORKING DEFAULTS with "digitise by default" (row 13) turned on: Move and Copy drag at once.
const std::string kDigitise = kWorkingDefaults + form_field(15, false, 13) + form_ok();
// The message strip, where a pick says the user will type.
const std::string kMessageStrip = "pick 700 690\n";

// EXIT's answers after the close: save the board, under the design's own name; and what it
// says once saved.
const std::string kSave = "key Y\nkey Y\n";
const char* kSaved = "\nPlease wait while file is being saved. (OK)";

struct Close {
    const char* name;
    std::string reach;           // after the backup form's NO, up to the wait the close meets
    const char* unsaid = "";     // what the dialogue must never show
    const char* unwritten = "";  // a file the ended command must not write
    std::string setup = "";      // settings made before the command, which the saved board keeps
};

std::vector<Close> table() {
    return {
        // The baseline: the saved board every other run must save too.
        {"the command loop", ""},
        {"an open submenu", kComponent},
        {"a pick on the board", kComponent + kMove},
        {"a move's typed coordinates", kComponent + kMove + on_board(1000, 1000)},
        {"the drag of a component", kComponent + kMove + on_board(1000, 1000), "", "", kDigitise},
        // IC1 dropped on the component at 2000, 2200: "Accept space violation" asks.
        {"a drag's space question", kComponent + kMove + on_board(1000, 1000) + on_board(2000, 2200), "", "",
         kDigitise},
        // "Are you sure" of Erase-1 picked on IC1: its YES would erase it.
        {"Erase-1's question", kComponent + item(1150, 2750) + on_board(1000, 1000)},
        // T1's net following the cursor: a pick would store the copy.
        {"the drag of a net's copy", kConnection + item(1150, 2750) + on_board(1250, 1000)},
        {"the drag of a plane", kGroundPlane + item(1150, 2750) + on_board(100, 1500)},
        {"a hole's outline", kGroundPlane + item(1350, 2901.091) + on_board(100, 1500) + on_board(200, 2200)},
        // A via asked for on IC1's pad: "Accept space violation" asks; its YES would store it.
        {"Via's space question", kConnection + item(1350, 3102.545) + on_board(1000, 1000)},
        {"the drag of a copy", kComponent + item(1200, 2750) + on_board(1000, 1000) + "type IC9\n", "", "", kDigitise},
        {"a group's second corner", kComponent + item(1150, 3001.818) + on_board(900, 850)},
        {"a track's next vertex", kConnection + item(1350, 2750) + on_board(1000, 1000)},
        {"a track vertex's new place", kConnection + item(1250, 2750) + on_board(1000, 1000)},
        // A silk polygon is finished by the end of its input as by a menu pick: the close
        // stores the line of the points digitised, which EXIT saves (so does a net step's
        // first copy, below).
        {"a silk polygon's next point",
         kSilkScreen + item(1100, 2750) + on_board(500, 2000) + on_board(800, 2000) + on_board(800, 2300)},
        // A square outline closed on its first point: "Radius" asks, and its NO would ask
        // "Fill inside bounary" and store the plane.
        {"the plane's radius question",
         kGroundPlane + item(1350, 2750) + on_board(200, 2200) + on_board(600, 2200) + on_board(600, 2600) +
             on_board(200, 2600) + on_board(200, 2200)},
        {"the plane's fill question",
         kGroundPlane + item(1350, 2750) + on_board(200, 2200) + on_board(600, 2200) + on_board(600, 2600) +
             on_board(200, 2600) + on_board(200, 2200) + "key N\n"},
        // The plane G1 (layer NC, the working layer chosen from the status panel's list) copied
        // without a change of layer, placed: its label is asked before the copy is stored.
        {"a copied plane's label",
         kWorkField + "pick 368 148\n" + kGroundPlane + item(1100, 2750) + on_board(100, 1500) + "key N\n" +
             on_board(300, 1500)},
        {"a typed line", kFind},
        {"typed coordinates", kSilkScreen + item(1350, 2750) + kMessageStrip + "type 0.5\n"},
        // The first of the four questions on the order of numbering.
        {"a yes/no question", kComponent + item(1050, 3001.818)},
        // Auto label's question on the character width: its NO would ask for a text size and
        // then label every component.
        {"a question whose NO asks for a value", kSilkScreen + item(1150, 2750)},
        // Its NO would ask for the report's name.
        {"the report file question", kChecking + item(1300, 2750), "Report file = \n", "temp.rpt"},
        // "0 = All, 1 = rats nested, 2 = auto routed" answered; "Single Track width only" asks.
        {"a question after a box of tracks",
         kConnection + item(1100, 3077.364) + on_board(900, 850) + on_board(1600, 1400) + "type 0\n"},
        {"a form", kWorkingDefaults},
        {"a form's typed field", kWorkingDefaults + form_field(15, false, 4)},
        {"the status panel's list", kWorkField},
        {"the layer form", kViewField},
        // ZOOM beside the overview waits for the corners of a rectangle; a pick in the
        // overview shows a frame that follows the cursor until the next pick. Both reached
        // while Move waits for its pick.
        {"ZOOM's first corner", kComponent + kMove + "pick 900 25\n"},
        {"the overview's frame", kComponent + kMove + "pick 942 112\n"},
        {"FORMAT's list", kFormat},
        // HALF-EURO, lower than the board: "Trial format" asks, and its NO would switch the
        // board to it without a trial.
        {"FORMAT's trial question", kFormat + format_entry(3, 2)},
        {"LIBRARY's list", kLibrary + item(1300, 2750)},
        // Move's help: the chooser of its two pages, the first shown.
        {"the chooser of help pages", kComponent + help_strip(1250)},
        {"Place's choice area", kComponent + kPlace + "key Y\n"},
        // A key on the message strip begins a free text: the close must not place "A".
        {"a text begun with a key", kSilkScreen + item(1350, 2750) + "move 700 690\nkey A\n"},
        // EXIT picked: its first question waits; the close asks it again.
        {"EXIT's question", kExit},
        // A key begins the name: the close must not look "N" up.
        {"a name begun with a key", kComponent + kDefine + on_board(1000, 1000) + "key N\n", "not found"},
        {"View's choice", kConnection + item(750, 3027)},
        // 5 V, the voltage of the power layer 7: a pick would connect the pad under it.
        {"Power connect's pad picks", kComponent + item(750, 2750) + "type 5\n"},
        // New footprints: the close must store none.
        {"a new footprint's label", kComponent + item(1000, 2750)},
        {"a new footprint's form", kComponent + item(1000, 3102.545) + "type p1\n"},
        {"a new footprint's typed field", kComponent + item(950, 2750) + "type p1\n" + form_field(9, false, 0)},
        {"a new pad's coordinates", kComponent + item(1000, 2750) + "type p1\n" + form_ok()},
        {"an edge connector's position", kComponent + item(900, 2750) + "type p1\n" + form_ok()},
        // &Step of a net: T1 copied from IC1's pad 4; the copy is stored before the count is asked.
        {"a net step's count", kConnection + item(1150, 3027) + on_board(1250, 1000) + on_board(1000, 1300)},
        // &Step of a plane: G1 stepped by 200 mils, its label asked before the copy is stored.
        {"a stepped plane's label", kGroundPlane + item(1100, 3027) + on_board(100, 1500) + "key N\n" + on_board(300, 1500)},
    };
}

// What the dialogue shows once a row's wait is reached, where it shows something.
const std::map<std::string, const char*>& reached() {
    static const std::map<std::string, const char*> m = {
        {"a pick on the board", "\nPick component to move"},
        {"a move's typed coordinates", "\nCoordinates (x, y) = "},
        {"the drag of a component", "\nDigitize the new position."},
        {"the drag of a copy", "\nComponent label = "},
        {"a group's second corner", "\nDefine group boundary"},
        {"a track's next vertex", "\nTrack start: IC1, pad 1"},
        {"a track vertex's new place", "\nDigitize the new location."},
        {"a silk polygon's next point", "\nDigitize the next point.\nDigitize the next point.\nDigitize the next point."},
        {"a typed line", "\nIdentity = "},
        {"a copied plane's label", "Digitise new position of Ground Plane.\n\nLabel = "},
        {"typed coordinates", "\nText = \nCoordinates (x, y) = "},
        {"a question after a box of tracks", "\n0 = All, 1 = rats nested, 2 = auto routed : "},
        {"a form's typed field", "\nGrid pitch = "},
        {"ZOOM's first corner", "\nDigitize the first corner of rectangle bounding."},
        {"a name begun with a key", "\nComponent name = "},
        {"Via's space question", "\nPick location for via\nDigitize position of Via."},
        {"the drag of a net's copy", "\nDigitise the contact point for the new network"},
        {"the drag of a plane", "\nDigitize the new position"},
        {"a hole's outline", "\nDigitise hole"},
        {"a text begun with a key", "\nText = A"},
        {"View's choice", "\n0 = all, 1 = rats nested, 2 = auto routed : "},
        {"Power connect's pad picks", "\nPick the pads you want to connect/disconnect"},
        {"a new footprint's label", "\nComponent label = "},
        {"a new footprint's typed field", "\nTotal number of pins = "},
        {"a new pad's coordinates", "\nCoordinates (x, y) = "},
        {"an edge connector's position", "\nDigitize the position of the edge connector (on the board outline)"},
        {"a stepped plane's label", "\nLabel = "},
        {"a net step's count", "\nNumber of additional copies = "},
    };
    return m;
}

// Shards of the table, run side by side by ctest.
constexpr size_t kShards = 3;

class PcblayoutCloseBoard : public ::testing::Test {
protected:
    void SetUp() override {
        lay_out_walk_board(template_);
        std::filesystem::create_directory(template_.file("doc"));
        // Move's help page of the installation twice, so that the chooser of its pages waits.
        const std::string page = testutil::read_file(testutil::korvin_dir() + "/doc/pcblayout/c203.p1");
        ASSERT_FALSE(page.empty());
        testutil::write_file(template_.file("doc/c203.p1"), page);
        testutil::write_file(template_.file("doc/c203.p2"), page);
    }
    void lay_out(const testutil::TempDir& dir) const {
        std::filesystem::copy(template_.path(), dir.path(), std::filesystem::copy_options::recursive);
    }
    // The board saved after the settings and a close at the command loop.
    std::string baseline(const std::string& setup) const {
        testutil::TempDir dir;
        lay_out(dir);
        const testutil::WalkRun w =
            testutil::run_walk(dir, "pcblayout", {}, std::string(kBackupNo) + setup + "close\n" + kSave, {}, 30);
        EXPECT_EQ(w.run.exit_code, 0) << w.run.err;
        EXPECT_NE(w.dialogue.find(kSaved), std::string::npos) << w.dialogue;
        return testutil::read_file(dir.file("walk.pcb"));
    }
    testutil::TempDir template_;
};

class PcblayoutClose : public PcblayoutCloseBoard, public ::testing::WithParamInterface<size_t> {};

TEST_P(PcblayoutClose, TheCloseBoxEndsWhatWaitsAndRunsExitAtOnce) {
    const std::vector<Close> rows = table();
    std::map<std::string, std::string> saved_after;   // by the rows' settings
    for (const auto& [name, text] : reached()) {
        bool row = false;
        for (const Close& c : rows) row = row || name == c.name;
        EXPECT_TRUE(row) << "no row \"" << name << "\"";
    }
    // What a run still has after EXIT's answers: keys that would bring the script to its end.
    const std::string left = "key ESC\nkey ESC\nkey ESC\n";
    for (size_t k = GetParam(); k < rows.size(); k += kShards) {
        const Close& c = rows[k];
        testutil::TempDir dir;
        lay_out(dir);
        if (!saved_after.count(c.setup)) saved_after[c.setup] = baseline(c.setup);
        const std::string& saved = saved_after[c.setup];
        ASSERT_FALSE(saved.empty()) << c.name;
        const std::string before = std::string(kBackupNo) + c.setup + c.reach + "close\n";
        const std::string later = "snap " + dir.file("later.png") + "\n";
        const testutil::WalkRun w = testutil::run_walk(dir, "pcblayout", {}, before + kSave + later + left, {}, 30);
        const std::string tail = w.dialogue.substr(w.dialogue.size() > 400 ? w.dialogue.size() - 400 : 0);
        EXPECT_EQ(w.run.exit_code, 0) << "closed at " << c.name << ": " << w.run.err << "\n" << tail;
        EXPECT_EQ(w.run.err.find("input script ended"), std::string::npos) << "closed at " << c.name;
        EXPECT_EQ(w.run.err.find("window closed again"), std::string::npos) << "closed at " << c.name;
        // The command loop never waited again after the close.
        const long closed = testutil::script_events(before);
        for (long mark : w.marks) EXPECT_LT(mark, closed) << "closed at " << c.name;
        // Nor was it waiting for the close itself: the close met the wait of a command (the
        // submenu's wait is the loop's own).
        const std::string name = c.name;
        if (name != "the command loop" && name != "an open submenu") {
            ASSERT_FALSE(w.marks.empty()) << c.name;
            EXPECT_LT(w.marks.back(), closed - 1) << "the close met the command loop, not " << c.name;
        }
        EXPECT_FALSE(testutil::file_exists(dir.file("later.png"))) << "closed at " << c.name << ": more input waited for";
        EXPECT_NE(w.dialogue.find(kSaved), std::string::npos) << "closed at " << c.name << ": not saved\n" << tail;
        const bool stores = std::string(c.name) == "a silk polygon's next point" || std::string(c.name) == "a net step's count";
        EXPECT_EQ(testutil::read_file(dir.file("walk.pcb")) == saved, !stores)
            << "closed at " << c.name << ": the saved board is " << (stores ? "" : "not ") << "the board before the command\n"
            << tail;
        const auto shown = reached().find(c.name);
        if (shown != reached().end()) {
            EXPECT_NE(w.dialogue.find(shown->second), std::string::npos) << "not reached: " << c.name << "\n" << tail;
        }
        if (*c.unsaid) {
            EXPECT_EQ(w.dialogue.find(c.unsaid), std::string::npos) << "closed at " << c.name << ":\n" << tail;
        }
        if (*c.unwritten) {
            EXPECT_FALSE(testutil::file_exists(dir.file(c.unwritten))) << "closed at " << c.name << ": " << c.unwritten;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Waits, PcblayoutClose, ::testing::Range<size_t>(0, kShards));

// A second close while EXIT asks after a close met inside a command ends the program at once,
// without saving, and keeps the backup journal as the work left it (the journal of a run whose
// script ended at the same wait).
TEST_F(PcblayoutCloseBoard, ASecondCloseAtExitsQuestionEndsAtOnceAndKeepsTheJournal) {
    const std::string backup_yes = "pick 630 421\n";
    // A component moved, then Move waits for the next one's typed coordinates.
    const std::string work = backup_yes + kComponent + kMove + on_board(1000, 1000) + "type 2.0, 1.0\n" +
                             on_board(3000, 2500);
    testutil::TempDir ended, closed;
    lay_out(ended);
    lay_out(closed);
    const testutil::WalkRun cut = testutil::run_walk(ended, "pcblayout", {}, work, {}, 30);
    ASSERT_EQ(cut.run.exit_code, 3) << cut.run.err;
    const std::string journal = testutil::read_file(ended.file("bku1.tmp"));
    ASSERT_FALSE(journal.empty());
    const testutil::WalkRun w = testutil::run_walk(closed, "pcblayout", {}, work + "close\nclose\n" + kSave, {}, 30);
    EXPECT_EQ(w.run.exit_code, 0) << w.run.err;
    EXPECT_NE(w.run.err.find("window closed again"), std::string::npos) << w.run.err;
    EXPECT_EQ(w.dialogue.find(kSaved), std::string::npos) << w.dialogue;
    EXPECT_TRUE(testutil::read_file(closed.file("bku1.tmp")) == journal) << "the journal is not the work's";
    EXPECT_TRUE(testutil::read_file(closed.file("walk.pcb")) == testutil::read_file(ended.file("walk.pcb")));
}

// Waits met without a design fetched, on the empty board of the default format EURO (6299 x
// 3937): FETCH DESIGN's name question, and an edge connector's (the walk's plane leaves no room
// for one). A close there is no answer: nothing is fetched or stored, and EXIT saves the empty
// board under the name it is given, as a close at the command loop does.
TEST_F(PcblayoutCloseBoard, TheCloseWithoutADesignStoresNothingAndRunsExit) {
    const auto on_euro = [](double x, double y) { return board_pick(x, y, 6299, 3937); };
    const std::string connector = kComponent + item(900, 2750) + "type p1\n" + form_ok() + on_euro(3000, 0);
    struct Wait {
        const char* name;
        std::string reach;      // after the backup form's NO, up to the wait the close meets
        const char* shown;      // what the dialogue shows once it waits there
        bool stored = false;    // an element was stored, then erased by the close
    };
    const std::vector<Wait> table = {
        {"FETCH DESIGN's name", kFetch, "\nDesign = "},
        {"an edge connector's second digitise", connector, "\nDigitise the same location again to fix."},
        // Its first element is stored before the question: the close erases it again, and the
        // store keeps its records as an erased element (type 15, number 0) behind the header.
        {"an edge connector's opposite label", connector + on_euro(3000, 0), "\nLabel for opposite side of board = ",
         true},
    };
    const std::string save = "key Y\ntype fresh\n";
    testutil::TempDir at_loop;
    lay_out(at_loop);
    std::filesystem::remove(at_loop.file("def1.tmp"));
    const testutil::WalkRun base =
        testutil::run_walk(at_loop, "pcblayout", {}, std::string(kBackupNo) + "close\n" + save, {}, 30);
    ASSERT_EQ(base.run.exit_code, 0) << base.run.err;
    const std::string saved = testutil::read_file(at_loop.file("fresh.pcb"));
    ASSERT_FALSE(saved.empty()) << base.dialogue;
    for (const Wait& c : table) {
        testutil::TempDir dir;
        lay_out(dir);
        std::filesystem::remove(dir.file("def1.tmp"));
        const std::string before = std::string(kBackupNo) + c.reach + "close\n";
        const std::string later = "snap " + dir.file("later.png") + "\n";
        const testutil::WalkRun w =
            testutil::run_walk(dir, "pcblayout", {}, before + save + later + "key ESC\nkey ESC\n", {}, 30);
        EXPECT_EQ(w.run.exit_code, 0) << c.name << ": " << w.run.err << "\n" << w.dialogue;
        EXPECT_NE(w.dialogue.find(c.shown), std::string::npos) << "not reached: " << c.name << "\n" << w.dialogue;
        for (const char* unsaid : {"\nNo action --- select new command.", "\nNew PCB design", "Can't open library"})
            EXPECT_EQ(w.dialogue.find(unsaid), std::string::npos) << c.name << ": " << unsaid << "\n" << w.dialogue;
        ASSERT_FALSE(w.marks.empty()) << c.name;
        EXPECT_LT(w.marks.back(), testutil::script_events(before) - 1) << c.name << ": the close met the command loop";
        EXPECT_FALSE(testutil::file_exists(dir.file("later.png"))) << c.name << ": more input waited for";
        const std::string board = testutil::read_file(dir.file("fresh.pcb"));
        if (!c.stored) {
            EXPECT_TRUE(board == saved) << c.name << ": the saved board is not the empty board\n" << w.dialogue;
            continue;
        }
        const int first = board_word(saved, 1, 1);
        ASSERT_GT(first, 1) << c.name;
        EXPECT_TRUE(board.compare(0, (first - 1) * 64, saved, 0, (first - 1) * 64) == 0) << c.name << ": header";
        EXPECT_EQ(board_word(board, 1, 1), first) << c.name;
        EXPECT_EQ(board_word(board, first, 0), static_cast<int16_t>(0xF000)) << c.name << ": not erased";
    }
}

}  // namespace
