// Whether a command left half way marks the design modified: one that changed nothing (a part
// or item taken towards another page and left at the page chooser, a copy given up at its drag,
// a name copy taken back) leaves the design as FETCH DESIGN read it, so that EXIT ends the
// editor at once, as right after a save; one that did change it (a part dropped, an item moved
// to another page, a page made in the chooser, a name placed) still makes EXIT ask, and its NO
// and YES leave without an update. Each run fetches the design DEMO, takes the command to its
// middle, leaves it with a pick on the banner and picks EXIT.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "schematic/library/libfiles.h"
#include "schematic_script.h"
#include "simulation/walk_batch.h"
#include "testutil/walk.h"

namespace {

using namespace schscript;

// Page points (row, column) of the design DEMO's page 1.
const std::string kR1 = page(40.4, 31);          // R1, RESISTOR, at (40, 30)
const std::string kOutPin = page(51, 54);        // the end of U1's pin OUT, on the connection OUT
const std::string kBus = page(11, 64.5);         // the bus DBUS's line
const std::string kText = page(75.5, 7);         // the page text "DEMO BOARD"
const std::string kFree = page(30, 90);          // an empty place
const std::string kR1Pin1 = page(40.5, 29.6);    // R1's pin 1
const std::string kTypeText = page(39.1, 31);    // R1's type text in its symbol
const std::string kNameText = page(41.5, 31);    // R1's name text in its symbol
const std::string kJ1 = page(10.5, 61);          // J1, CONN4, at (10, 60)
const std::string kJ1Type = page(9.1, 61);       // J1's type text in its symbol
const std::string kJ1J = page(14.3, 60.2);       // the free text "J" in J1's symbol

std::string moved(double row, double column) {
    std::string p = page(row, column);
    return "move" + p.substr(4);
}
double col(int characters) { return 2750 + characters * 25.181816; }

const std::string kBanner = menu(2350);
const std::string kBusMenu = menu(1900);
const std::string kTextMenu = menu(1700);
const std::string kMove = kComponent + menu(1250);
const std::string kMoveGroup = kComponent + menu(1200);
const std::string kTextMove = kTextMenu + menu(800);
const std::string kTextCopy = kTextMenu + menu(800, col(9));
const std::string kNameAdd = kConnection + menu(650);
const std::string kBusNameAdd = kBusMenu + menu(1100);
const std::string kSymbol = menu(1650) + kR1;     // R1's symbol edited
// Page 2 in the page chooser a command opens: "<-- QUIT -->", "BRAND NEW", "*1", " 2".
const std::string kPage2 = page_entry(4, 3);
const std::string kBrandNew = page_entry(4, 1);

struct Row {
    const char* name;
    std::string script;   // from the fetched design up to the pick on the banner that leaves
    bool modified;        // EXIT must ask to save
};

TEST(SchematicModified, OnlyACommandThatChangedTheDesignMakesExitAskToSaveIt) {
    testutil::TempDir fixture;
    testutil::write_file(fixture.file("cae.lgn"), kLocalNames);
    ASSERT_TRUE(write_demo(fixture));
    const std::string group_box = page(8, 17) + page(8, 25) + page(24, 25) + page(24, 17) + page(8, 17);
    const std::vector<Row> table = {
        {"nothing done", "", false},
        {"Move at the page chooser", kMove + kR1 + kAnswerArea, false},
        {"Move group at the page chooser", kMoveGroup + page(11, 21) + group_box + kAnswerArea, false},
        {"TEXT Move at the page chooser", kTextMove + kText + kAnswerArea, false},
        {"TEXT Copy at its drag", kTextCopy + kText + moved(70, 40), false},
        {"TEXT Copy at the page chooser", kTextCopy + kText + kAnswerArea, false},
        // The copy taken to page 2 goes again when it is given up there: page 2 is as it was.
        {"TEXT Copy taken to page 2, at its drag there", kTextCopy + kText + kAnswerArea + kPage2 + moved(70, 40),
         false},
        {"TEXT GrpCopy at its drag", kTextMenu + menu(750, col(9)) + page(73, 2) + page(78, 25) + kText + moved(70, 40),
         false},
        {"Name-add at the place of the name", kNameAdd + kOutPin + moved(48, 45), false},
        {"BUS NAME-add at the place of the name", kBusNameAdd + kBus + moved(25, 70), false},
        {"Define at the line-up of a new 74LS00's gates",
         kComponent + kDefine + kAnswerArea + "type 74LS00\nkey Y\n", false},
        {"Define with the identity declined, then none typed",
         kComponent + kDefine + kAnswerArea + "type 74LS00\nkey N\ntype\n", false},
        {"Move with the part following the cursor", kMove + kR1 + moved(30, 80), false},
        {"Move group with the group following the cursor", kMoveGroup + page(11, 21) + group_box + moved(30, 80), false},
        {"TEXT-new with its text following the cursor", kTextMenu + menu(1400) + "type HELLO\n" + moved(65, 5), false},
        {"CONNECTION Move-point with the corner following the cursor",
         kConnection + menu(1075) + page(15.5, 26.5) + moved(17, 30), false},
        {"CONNECTION Make-point with the new corner following the cursor",
         kConnection + menu(1025) + page(15.5, 60) + moved(17, 60), false},
        {"BUS Make-point with the new corner following the cursor", kBusMenu + menu(1000) + kBus + moved(14, 70), false},
        {"BUS MOVE-point with the corner following the cursor", kBusMenu + menu(1050) + page(12.5, 64.5) + moved(14, 64.5),
         false},
        {"Rename with an empty new identity", kComponent + menu(1100) + kR1 + "type\n", false},
        {"Rotate-n with an empty increment", kComponent + menu(950) + page(51, 51.5) + "type\n", false},
        {"PAGE New with an empty name", menu(1750) + menu(1400) + "type\n", false},
        {"MACRO Create new with an empty name", menu(1800) + menu(1400) + "type\n", false},
        {"TEXT Move with a text following the cursor", kTextMove + kText + moved(70, 40), false},
        {"SYMBOL editor's PIN-move with the pin following the cursor",
         menu(1650) + kR1 + menu(1850) + page(40.5, 29.6) + moved(40.5, 28), false},
        {"SYMBOL editor's Border at its second corner", menu(1650) + kR1 + menu(1950) + page(40, 30) + moved(42, 34),
         false},
        {"WORKING DEFAULTS cancelled after a change", kWorkingDefaults + defaults_row(0) + kDefaultsCancel, false},
        {"PAGE Erase answered NO", menu(1750) + menu(1400, col(9)) + page_list_entry(2, 1) + "key N\n", false},
        {"Highlight of a component", kComponent + menu(850) + kR1, false},
        {"SYMBOL editor's -redef. with the pin's new start following the cursor",
         kSymbol + menu(1850, col(10)) + kR1Pin1 + moved(40.5, 28), false},
        {"SYMBOL editor's PIN-ring picking no pin", kSymbol + menu(1800) + kFree, false},
        {"SYMBOL editor's PIN-ring refusing R1's short pin 1", kSymbol + menu(1800) + kR1Pin1, false},
        {"SYMBOL editor's -space with too few values", kSymbol + menu(1700, col(10)) + kTypeText + "type 3\n", false},
        {"SYMBOL editor's -space with an empty answer", kSymbol + menu(1700, col(10)) + kTypeText + "type\n", false},
        {"SYMBOL editor's TEXT-align with its reference picked", kSymbol + menu(1650) + kTypeText, false},
        {"SYMBOL editor's TEXT-align of the reference to itself", kSymbol + menu(1650) + kTypeText + kTypeText, false},
        // R1's name text lies on the type text's line already, as large and as spaced.
        {"SYMBOL editor's TEXT-align of R1's name text, aligned already", kSymbol + menu(1650) + kTypeText + kNameText,
         false},
        {"TEXT-align of the reference to itself", kTextMenu + menu(1300) + kText + kText, false},
        // Items that share a handler with others but ask their own question, given nothing.
        {"Rot-90 picking nothing", kComponent + menu(1000, col(10)) + kFree, false},
        {"Type -OFF picking nothing", kComponent + menu(750, col(13)) + kFree, false},
        {"Pageref-ON picking nothing", kConnection + menu(600) + kFree, false},
        {"BUS UNDO -all picking a connection that is no bus", kBusMenu + menu(1250, col(10)) + kOutPin, false},
        {"MACRO D.C. picking nothing", menu(1800) + menu(1050, 3100) + kFree, false},
        {"TEXTrot -1 picking nothing", kTextMenu + menu(1200, col(14)) + kFree, false},
        // R1's texts are all shown, at the orientation 0 and the scale 1.
        {"Type-ON of R1", kComponent + menu(750) + kR1, false},
        {"Identity-ON of R1", kComponent + menu(800) + kR1, false},
        {"Parameter-ON of R1", kComponent + menu(700) + kR1, false},
        {"Rotate-n of R1 by 0 degrees", kComponent + menu(950) + kR1 + "type 0\n", false},
        {"Scale of R1 to 1", kComponent + menu(650) + kR1 + "type 1\n", false},
        {"Rename of R1 to R1", kComponent + menu(1100) + kR1 + "type R1\n", false},
        // Changes, then the command left the same way.
        {"Move of R1 to a free place", kMove + kR1 + kFree + kR1 + kAnswerArea, true},
        {"Rot-90 of R1", kComponent + menu(1000, col(10)) + kR1, true},
        {"TEXTrot -1 of the page text", kTextMenu + menu(1200, col(14)) + kText, true},
        {"Type -OFF of R1", kComponent + menu(750, col(13)) + kR1, true},
        {"Identity -OFF of R1", kComponent + menu(800, col(13)) + kR1, true},
        {"Parameter -OFF of R1", kComponent + menu(700, col(13)) + kR1, true},
        {"Rotate-n of R1 by 90 degrees", kComponent + menu(950) + kR1 + "type 90\n", true},
        {"Scale of R1 to 2", kComponent + menu(650) + kR1 + "type 2\n", true},
        {"TEXT Move to page 2, at its drag there", kTextMove + kText + kAnswerArea + kPage2 + moved(70, 40), true},
        // BRAND NEW in the chooser makes the page P3: the design has a page more, though the
        // copy taken there goes again.
        {"TEXT Copy taken to a new page, at its drag there",
         kTextCopy + kText + kAnswerArea + kBrandNew + "type P3\n" + moved(70, 40), true},
        {"TEXT GrpCopy taken to a new page, at its drag there",
         kTextMenu + menu(750, col(9)) + page(73, 2) + page(78, 25) + kText + kAnswerArea + kBrandNew + "type P3\n" +
             moved(70, 40),
         true},
        {"TEXT Copy dropped, then at the page chooser",
         kTextCopy + kText + page(70, 40) + kText + kAnswerArea, true},
        {"Define with a gate placed, then at its next type",
         kComponent + kDefine + kAnswerArea + "type 74LS00\nkey Y\n" + page(71, 112) + page(30, 80), true},
        // The gate placed picked again: the others line up, and the command is left there.
        {"Define with a gate placed, then at the line-up of the others",
         kComponent + kDefine + kAnswerArea + "type 74LS00\nkey Y\n" + page(71, 112) + page(30, 80) + page(30, 80),
         true},
        {"Name-add placed, then at the place of the next", kNameAdd + kOutPin + page(48, 45) + kOutPin + moved(48, 60),
         true},
        {"SYMBOL editor's -redef. of R1's pin 1, then at its next pick",
         kSymbol + menu(1850, col(10)) + kR1Pin1 + page(40.5, 28), true},
        {"SYMBOL editor's -space of R1's type text", kSymbol + menu(1700, col(10)) + kTypeText + "type 3 2 1\n", true},
        // J1's symbol: its free text "J", smaller than the type text CONN4, aligned to it.
        {"SYMBOL editor's TEXT-align of J1's text J to its type text", menu(1650) + kJ1 + menu(1650) + kJ1Type + kJ1J,
         true},
        // The title block's page-numbered text at (82.5, 6) aligned to the page text.
        {"TEXT-align of a text of the title block", kTextMenu + menu(1300) + kText + page(82.5, 6), true},
    };
    const std::vector<std::pair<std::string, std::string>> design = demo_design_files(fixture);
    // EXIT's NO to saving and YES to "Are you sure?" where it asks; what follows would only be
    // read by an editor still waiting.
    const std::string no_update = "key N\nkey Y\n";
    const std::string left = "key ESC\nkey ESC\nkey ESC\n";
    std::vector<std::unique_ptr<testutil::TempDir>> dirs;
    std::vector<walkbatch::Job> jobs;
    for (const Row& r : table) {
        dirs.push_back(std::make_unique<testutil::TempDir>());
        const testutil::TempDir& d = *dirs.back();
        testutil::write_file(d.file("cae.lgn"), kLocalNames);
        for (const auto& [name, bytes] : design) testutil::write_file(d.file(name), bytes);
        jobs.push_back({d.path(), "schematic", {},
                        kBackupNo + kFetchDemo + r.script + kBanner + kExit + (r.modified ? no_update : "") +
                            "snap later.png\n" + left});
    }
    const int parallel = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 3u));
    const std::vector<testutil::WalkRun> runs = walkbatch::run_walks(jobs, parallel);
    for (size_t k = 0; k < runs.size(); ++k) {
        const Row& r = table[k];
        const testutil::WalkRun& w = runs[k];
        const std::string tail = w.dialogue.substr(w.dialogue.size() > 400 ? w.dialogue.size() - 400 : 0);
        EXPECT_EQ(w.run.exit_code, 0) << r.name << ": " << w.run.err << "\n" << tail;
        EXPECT_EQ(w.run.err.find("input script ended"), std::string::npos) << r.name << "\n" << tail;
        EXPECT_FALSE(testutil::file_exists(dirs[k]->file("later.png"))) << r.name << ": EXIT did not end the editor";
        EXPECT_EQ(testutil::said_count(w.dialogue, "\nNo update done."), r.modified ? 1u : 0u) << r.name << "\n"
                                                                                                << tail;
        // Back in the command loop at the pick that leaves, before EXIT.
        const long left_at = testutil::script_events(kBackupNo + kFetchDemo + r.script + kBanner);
        EXPECT_NE(std::find(w.marks.begin(), w.marks.end(), left_at), w.marks.end())
            << r.name << ": not back in the command loop at the pick that leaves";
    }
}

}  // namespace
