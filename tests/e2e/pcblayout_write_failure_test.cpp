// The layout program when the disk refuses a write: every write of a session that saves a
// board on EXIT is failed once. Whatever write fails, the old board stays whole until the new
// one is in its place, no temporary file is left, a failed save is told on the screen and in
// the log, and the editor goes on, so that a second EXIT saves the board elsewhere and ends as
// usual.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pcblayout_script.h"
#include "testutil/testutil.h"
#include "testutil/write_sweep.h"

namespace {

using namespace pcbscript;
using testutil::read_file;
using testutil::write_file;

struct Session {
    testutil::RunResult result;
    std::string other;                 // other.pcb after the run
    std::string third;                 // third.pcb after the run
    std::string dialogue;
    std::string log;                   // cae.err
    std::vector<std::string> names;    // the directory after the run
};

// The fixture board "board.pcb" with the design library and the hand-over file naming it,
// and an older board "other.pcb". EXIT saves the board as "other"; should that fail, a
// second EXIT saves it as "third".
Session exit_twice(int failing_write) {
    testutil::TempDir dir;
    write_file(dir.file("cae.lgn"), local_names());
    for (const char* ext : {".lib", ".pin", ".par", ".sym", ".mac", ".sch", ".pcs", ".cif", ".spc"})
        std::filesystem::copy_file(testutil::fixture(std::string("schematic/board/board") + ext),
                                   dir.file(std::string("board") + ext));
    write_file(dir.file("board.pcb"), read_file(testutil::fixture("pcb/allkinds.pcb")));
    write_file(dir.file("other.pcb"), read_file(testutil::fixture("pcb/rename.pcb")));
    write_file(dir.file("def1.tmp"), handover("board"));
    write_file(dir.file("script"), std::string(kBackupNo) + kExit + "key Y\nkey N\ntype other\n" + kExit +
                                       "key Y\nkey N\ntype third\n");
    testutil::RunOptions o;
    o.cwd = dir.path();
    o.env = {{"FG_DISPLAY", "headless"},
             {"CAE_INPUT", dir.file("script")},
             {"CAE_CLOCK", testutil::kFixedClock},
             {"CAE_DIALOGUE_LOG", dir.file("dialogue.log")}};
    if (failing_write > 0) o.env["CAE_WRITE_FAIL_AFTER"] = std::to_string(failing_write);
    Session s;
    s.result = testutil::run_program("pcblayout", {}, o);
    s.other = read_file(dir.file("other.pcb"));
    s.third = read_file(dir.file("third.pcb"));
    s.dialogue = read_file(dir.file("dialogue.log"));
    s.log = read_file(dir.file("cae.err"));
    s.names = testutil::directory_names(dir.path());
    for (const char* made : {"script", "dialogue.log", "cae.err", "third.pcb"}) std::erase(s.names, std::string(made));
    return s;
}

TEST(PcblayoutWriteFailures, EveryFailedWriteOfExitKeepsTheBoardAndTheEditorGoesOn) {
    const Session clean = exit_twice(0);
    ASSERT_EQ(clean.result.exit_code, 0) << clean.result.err;
    ASSERT_EQ(clean.dialogue.find("Can't save"), std::string::npos) << clean.dialogue;
    ASSERT_TRUE(clean.third.empty());
    const std::string old_other = read_file(testutil::fixture("pcb/rename.pcb"));
    ASSERT_NE(clean.other, old_other);
    int failed_saves = 0;
    const int writes = testutil::sweep_program_write_failures([&](int n) {
        Session s = exit_twice(n);
        EXPECT_EQ(s.result.exit_code, 0) << "an EXIT ends the program: " << s.result.err;
        EXPECT_EQ(s.names, clean.names) << "no temporary file is left";
        if (s.dialogue.find("Can't save new design on other.pcb") == std::string::npos) {
            EXPECT_EQ(s.other, clean.other);
            EXPECT_TRUE(s.third.empty());
            return s.result;
        }
        ++failed_saves;
        EXPECT_NE(s.log.find("Can't save new design on other.pcb"), std::string::npos) << s.log;
        EXPECT_EQ(s.other, old_other) << "the old board is whole";
        EXPECT_EQ(s.third, clean.other) << "the board saved elsewhere by the second EXIT";
        return s.result;
    });
    EXPECT_GE(failed_saves, 1) << "a write of the board itself was failed";
    RecordProperty("writes_swept", writes);
}

}  // namespace
