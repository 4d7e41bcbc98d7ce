// Whole sessions of the stimuli editor program built by its commands, headless with input
// scripts and the clock fixed: the saved files compared with hand-worked bytes.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pixels.h"
#include "testutil/testutil.h"
#include "testutil/walk.h"

namespace {

using namespace sepx;
using testutil::read_file;
using testutil::write_file;

std::string fixture(const char* name) { return read_file(testutil::fixture(std::string("simulation/stimedit/") + name)); }

class StimeditProgram : public ::testing::Test {
protected:
    StimeditProgram() { write_file(dir_.file("cae.lgn"), "%LOGICAL NAMES\n%PROGRAMS\nmenu M\nstimedit G\n%&\n"); }

    testutil::RunResult run(const std::string& script) {
        write_file(dir_.file("script"), backup_no() + script);
        testutil::RunOptions o;
        o.cwd = dir_.path();
        o.env = {{"FG_DISPLAY", "headless"},
                 {"CAE_INPUT", dir_.file("script")},
                 {"CAE_CLOCK", testutil::kFixedClock},
                 {"CAE_DIALOGUE_LOG", dir_.file("dialogue.log")}};
        o.timeout_seconds = 120;
        return testutil::run_program("stimedit", {}, o);
    }
    std::string file(const std::string& name) const { return read_file(dir_.file(name)); }
    bool exists(const std::string& name) const { return testutil::file_exists(dir_.file(name)); }

    testutil::TempDir dir_;
};

TEST_F(StimeditProgram, StimuliBuiltByPicksAreSavedAsTheHandWorkedFiles) {
    // SIGNAL Add at the end: A and B. GRID Pitch 50, snap on. TRANSITION: A high near 103,
    // low near 198, high near 310; B toggled near 140, undefined near 260, tristate near 390:
    // each snapped to the grid. Saved as "ab" (the start-up stimuli asks for a name).
    std::string s = menu(kSignal) + menu(kAdd) + message_area() + "type a b\n";
    s += menu(kGrid) + menu(kPitch) + "type 50\n" + snap_field();
    s += menu(kTransition) + menu(kHigh) + wave(103, band(2)) + menu(kLow) + wave(198, band(2)) + menu(kHigh) +
         wave(310, band(2));
    s += menu(kToggle) + wave(140, band(4)) + menu(kUndefined) + wave(260, band(4)) + menu(kTristate) + wave(390, band(4));
    s += menu(kStimuli) + menu(kSaveCurrent) + "type ab\n" + menu(kExit);
    auto r = run(s);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(file("ab.gsd"), fixture("ab.gsd"));
    EXPECT_EQ(file("ab.et"), fixture("ab.et"));
    EXPECT_EQ(file("ab.sif"), fixture("ab.sif"));
}

TEST_F(StimeditProgram, ARenamedStimuliIsSavedWithoutAskingForAName) {
    // The start-up stimuli renamed "fresh" (the only one: no list), a signal added, saved:
    // no name is asked, so the EXIT that follows ends the program.
    std::string s = menu(kStimuli) + menu(kRenameStimuli) + "type Fresh\n" + menu(kSignal) + menu(kAdd) +
                    message_area() + "type x\nkey ENTER\n" + menu(kStimuli) + menu(kSaveCurrent) + menu(kExit);
    auto r = run(s);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(exists("fresh.gsd"));
    EXPECT_EQ(file("fresh.et"),
              "1991-10-08,13:53:39\n%STIMULI DATA\nSTIMULI STIMULI 0 1 0 100 0.001 1 1\n%STIMULI CONNECTIONS\n0 1\n1 1 X\n");
}

TEST_F(StimeditProgram, SaveAllNamesEachNewStimuliAndWritesNineFiles) {
    // "<1>", a BRAND NEW "two" (named) and a copy "three" of it (not named): Save all asks
    // the names of "<1>" and "three" only.
    std::string s = menu(kStimuli) + menu(kSelect) + list_line(1) + "type two\n" + list_line(0) + menu(kCopy) +
                    "type three\n" + menu(kSaveAll) + "type one\n" + "type three\n" + menu(kExit);
    auto r = run(s);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (const char* name : {"one", "two", "three"})
        for (const char* ext : {".gsd", ".et", ".sif"}) EXPECT_TRUE(exists(std::string(name) + ext)) << name << ext;
}

TEST_F(StimeditProgram, AKeyRungOffOverTheMenusLeavesTheLoopsCursorOnTheCommandsItem) {
    // SIGNAL Add waits for a pick; a key typed over Delete rings the bell and is no input of
    // the command, which then ends on an empty name. The command loop's cursor starts again
    // on Add, so the key typed next runs Add once more (its prompt follows the name's) and
    // not the Delete the first key lay on.
    std::string over_delete = menu(kDeleteSignal);
    over_delete.replace(0, 4, "move");
    const std::string s = menu(kSignal) + menu(kAdd) + over_delete + "key x\n" + message_area() + "type \n" +
                          "key x\n" + menu(kExit);
    const auto r = run(s);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string log = file("dialogue.log");
    const size_t asked = log.find("Signal name(s) = ");
    ASSERT_NE(asked, std::string::npos) << log;
    const std::string after = log.substr(asked);
    EXPECT_NE(after.find("Pick signal position OR this area"), std::string::npos) << log;
    EXPECT_EQ(after.find("Pick signal to delete"), std::string::npos) << log;
}

TEST_F(StimeditProgram, APickInTheMessageAreaLetsACommandReadATypedLine) {
    struct Case {
        const char* what;
        std::string script;                  // the command's picks and the typed line
        std::vector<std::string> dialogue;   // what the dialogue shows, in order
        std::string file, content;           // a saved file and a line it holds (empty: none)
    };
    // A run that saved a file leaves by EXIT; the others end with the script, in the command.
    const std::string exit = menu(kExit);
    const Case cases[] = {
        {"SIGNAL Add: the typed names are the new signals",
         menu(kSignal) + menu(kAdd) + message_area() + "type clk data\n" + menu(kStimuli) + menu(kSaveCurrent) +
             "type cd\n",
         {"Pick signal position OR this area", "Signal name(s) = "}, "cd.et", "\n1 1 CLK\n2 2 DATA\n"},
        {"STIMULI Delete: the typed name chooses the stimuli",
         menu(kStimuli) + menu(kCopy) + "type three\n" + menu(kDeleteStimuli) + message_area() + "type nosuch\n" +
             message_area() + "type three\n",
         {"Select stimuli!", "Stimuli = ", "nosuch does not exist!", "Stimuli = ", "three is selected. Can't delete it."},
         "", ""},
        {"GRID Align: the typed origin is asked again when refused",
         menu(kGrid) + menu(kAlign) + message_area() + "type -5\n" + "type 10\n",
         {"Digitise the grid origin", "Current grid origin = ", "Illegal value!"}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(dir_.file("dialogue.log").c_str());
        const bool saves = !c.file.empty();
        auto r = run(c.script + (saves ? exit : std::string()));
        ASSERT_EQ(r.exit_code, saves ? 0 : 3) << r.err << file("dialogue.log");
        const std::string log = file("dialogue.log");
        EXPECT_EQ(testutil::first_missing_in_order(log, c.dialogue), "") << log;
        if (!c.file.empty()) {
            EXPECT_NE(file(c.file).find(c.content), std::string::npos) << file(c.file);
        }
    }
}

}  // namespace
