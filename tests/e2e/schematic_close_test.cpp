// The window's close box met at every kind of wait of the schematic editor: a command's second
// pick, a typed answer, a YES/NO question, a form and a field's typed value, a list, the design
// and page choosers, the chooser of a help topic's pages, and EXIT's own question. Each run closes the window there with more input
// left in the script: the close must end what waits at once and run EXIT, which ends the
// editor when nothing is modified and asks first when something is; the input after EXIT's
// answers is never reached.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/editor/menu.h"
#include "schematic_script.h"
#include "testutil/walk.h"

namespace {

using namespace schscript;

struct Close {
    const char* name;
    std::string reach;         // after the backup form's NO, up to the wait the close meets
    std::string answers = "";  // EXIT's questions after the close, when the design is modified
    const char* saved = "";    // the design library those answers save
    bool demo = false;         // the design DEMO is in the working directory
    const char* unsaid = "";   // what the dialogue must not show after the close
    const char* unwritten = "";  // a file the ended command must not write
};

TEST(SchematicClose, TheCloseBoxEndsWhatWaitsAndRunsExitAtOnce) {
    const std::string define = kComponent + kDefine + kAnswerArea;   // "Type number = " waits
    const std::string save = "key Y\ntype closed\n";                 // save it, under CLOSED
    const std::vector<Close> table = {
        // A new 74LS00 with its first gate placed; the gate picked again lines up the others, and
        // the next one picked there waits for its drop. The gate placed is work that EXIT saves.
        {"the second pick of a drop",
         define + "type 74LS00\nkey Y\n" + page(71, 112) + page(30, 80) + page(30, 80) + page(71, 112), save,
         "closed.lib"},
        // The first gate picked, before any was placed: the component made for it goes again,
        // nothing changed, and EXIT ends at once.
        {"the drop of a new component's first part", define + "type 74LS00\nkey Y\n" + page(71, 112)},
        {"a typed answer", define},
        // A key begins the type number: the close ends it, no type "7" is looked for.
        {"a typed answer begun with a key", kComponent + kDefine + "key 7\n", "", "", false, "not in library"},
        // The identity question: its NO would ask for an identity to be typed.
        {"a yes/no question", define + "type 74LS00\n"},
        {"a form", kWorkingDefaults},
        // The component prefix asks for a value typed; the form stays up after it.
        {"a typed field of a form", kWorkingDefaults + defaults_row(6)},
        {"a list", kFormat},
        // The help pages of FORMAT, from the "?" before it: their chooser of pages waits.
        {"the chooser of help pages", menu(1600, MENU_HELP_STRIP_LEFT - 20)},
        {"the design chooser", kFetch, "", "", true},
        {"the page chooser", kFetch + design_entry(3, 2), "", "", true},
        // Dump all pages asks for the heading first: its NO must not dump the pages.
        {"the heading question of Dump all pages", kFetchDemo + menu(1500) + menu(1350), "", "", true, "", "p1.mf"},
        // Commands that changed nothing when the close came: EXIT ends at once, as after a save.
        // A text's copy following the cursor (the copy goes again).
        {"the drag of a text's copy", kFetchDemo + menu(1700) + menu(800, 2750 + 9 * 25.181816) + page(75.5, 7), "", "",
         true},
        // A copy of OUT's name waiting for its place (it is taken back).
        {"the place of a name's copy", kFetchDemo + kConnection + menu(650) + page(51, 54), "", "", true},
        // R1 taken towards another page: the page chooser waits.
        {"a part's page chooser", kFetchDemo + kComponent + menu(1250) + page(40.4, 31) + kAnswerArea, "", "", true},
        // R1's symbol edited: PIN-ring waits for a pin, -space for the size typed after its
        // text is picked; nothing changed yet.
        {"PIN-ring's pick", kFetchDemo + menu(1650) + page(40.4, 31) + menu(1800), "", "", true},
        {"-space's typed values",
         kFetchDemo + menu(1650) + page(40.4, 31) + menu(1700, 2750 + 10 * 25.181816) + page(39.1, 31), "", "", true},
        // EXIT picked on a modified design: its NO would ask "Are you sure?".
        {"EXIT's question", kFormat + format_entry(1) + kExit, save, "closed.lib"},
    };
    // What a run still has after the close: keys that would bring the script to its end.
    const std::string left = "key ESC\nkey ESC\nkey ESC\n";
    for (const Close& c : table) {
        testutil::TempDir dir;
        testutil::write_file(dir.file("cae.lgn"), kLocalNames);
        if (c.demo) {
            ASSERT_TRUE(write_demo(dir)) << c.name;
        }
        const std::string before = kBackupNo + c.reach + "close\n";
        // The snap is taken if the editor waits for one more input after EXIT's answers.
        const std::string later = "snap " + dir.file("later.png") + "\n";
        testutil::WalkRun w = testutil::run_walk(dir, "schematic", {}, before + c.answers + later + left);
        EXPECT_EQ(w.run.exit_code, 0) << "closed at " << c.name << ": " << w.run.err << "\n" << w.dialogue;
        EXPECT_EQ(w.run.err.find("input script ended"), std::string::npos) << "closed at " << c.name;
        EXPECT_EQ(w.run.err.find("window closed again"), std::string::npos) << "closed at " << c.name;
        // The command loop never waited again after the close.
        const long closed = testutil::script_events(before);
        for (long mark : w.marks) EXPECT_LT(mark, closed) << "closed at " << c.name;
        EXPECT_FALSE(testutil::file_exists(dir.file("later.png"))) << "closed at " << c.name << ": more input waited for";
        if (*c.unsaid) {
            EXPECT_EQ(w.dialogue.find(c.unsaid), std::string::npos) << "closed at " << c.name << ":\n" << w.dialogue;
        }
        if (*c.unwritten) {
            EXPECT_FALSE(testutil::file_exists(dir.file(c.unwritten))) << "closed at " << c.name << ": " << c.unwritten;
        }
        if (*c.saved) {
            EXPECT_TRUE(testutil::file_exists(dir.file(c.saved))) << "closed at " << c.name << ": " << c.saved;
        }
    }
}

}  // namespace
