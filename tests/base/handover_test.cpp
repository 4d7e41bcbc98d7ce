// The hand-over file, the decision at program end and "NXTPRG.BAT".
#include "base/handover.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/lgn.h"
#include "base/mem.h"
#include "testutil/testutil.h"

namespace {

using testutil::file_exists;
using testutil::read_file;
using testutil::TempDir;
using testutil::write_file;

// Each test gets an installation directory whose korvin/bin is on PATH, a scratch working
// directory, a fixed clock and a system cae.lgn whose program table maps M to CadMenu, P to
// A/b/Prog and both O and N to (none). Both caches are cleared afterwards, so the lookups of the
// test read this file rather than entries kept from an earlier test.
class HandOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fast death-test style forks and runs the exiting call straight away in the child, so
        // the child inherits the PATH, clock and working directory set up here.
        GTEST_FLAG_SET(death_test_style, "fast");
        std::filesystem::create_directories(install_.path() + "/korvin/bin");
        env_.set("PATH", install_.path() + "/korvin/bin:/usr/bin:/bin");
        env_.set("CAE_CLOCK", testutil::kFixedClock);
        write_file(install_.path() + "/korvin/cae.lgn",
                   "%LOGICAL NAMES\ncad c:/cad/menu\n%PROGRAMS\nCadMenu M\nA/b/Prog P\n(none) O\n(none) N\n");
        mem_reset_for_tests();
        lgn_reset_for_tests();
    }
    // Cleared again so that entries read from this test's temporary installation do not reach the
    // next test.
    void TearDown() override { lgn_reset_for_tests(); }

    TempDir install_;
    // The true flag makes this the working directory: def1.tmp and NXTPRG.BAT are written by
    // relative name and checked through cwd_.file.
    TempDir cwd_{true};
    testutil::ScopedEnv env_;
};

TEST_F(HandOverTest, FileNameOfAnInstance) {
    char name[16];
    ho_file_name(name, sizeof name, "1");
    EXPECT_STREQ("def1.tmp", name);
    // Six bytes hold five characters and the NUL, so "def12.tmp" is cut to "def12" rather than
    // left empty.
    ho_file_name(name, 6, "12");
    EXPECT_STREQ("def12", name);   // cut at the buffer
}

TEST_F(HandOverTest, WindowTerminalTypes) {
    struct Case {
        const char* type;
        bool window;
    };
    // Case matters, and a shorter spelling fails: XWIND, DWINDOW and ABC1600 are refused while
    // XWINDOW, DWINDOWC and ABC1600L pass. GPR2 and XWINDOWS, which extend GPR and XWINDOW, pass
    // as well.
    const Case cases[] = {
        {"GPR", true},      {"GPR2", true},      {"XWINDOW", true}, {"XWINDOWS", true},
        {"XWIND", false},   {"DWINDOWC", true},  {"DWINDOW", false}, {"ABC1600L", true},
        {"ABC1600", false}, {"FLASH", false},    {"gpr", false},     {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.window, ho_is_window_terminal(c.type)) << c.type;
    EXPECT_FALSE(ho_is_window_terminal(nullptr));
}

TEST_F(HandOverTest, ReadingTheDesign) {
    struct Case {
        const char* label;
        const char* text;   // null: no file
        const char* design;
        int result;
    };
    // The result is 1 only for a starred name, and the stars are stripped; a plain name gives 0.
    // Lines before %DESIGN are skipped, a later %DESIGN replaces an earlier name, %& ends the
    // reading, and CR LF or a missing final line end change nothing.
    const Case cases[] = {
        {"starred name", "%DESIGN\r\n*board1\r\n%&\r\n", "board1", 1},
        {"several stars", "%DESIGN\n**board1\n%&\n", "board1", 1},
        {"plain name, blanks around", "%DESIGN  \n  board2  \n%&\n", "board2", 0},
        {"design followed by the end", "%DESIGN\r\n%&\r\n", "<unspec>", 0},
        {"missing file", nullptr, "<unspec>", 0},
        {"no design heading", "%OTHER\nx\n%&\n", "<unspec>", 0},
        {"later design overrides", "%DESIGN\n*first\n%DESIGN\nsecond\n%&\n", "second", 0},
        {"end mark stops the reading", "%DESIGN\nfirst\n%&\n%DESIGN\nlate\n", "first", 0},
        {"other lines are skipped", "junk\n\n%DESIGN\nd3\n", "d3", 0},
        {"empty design line names none", "%DESIGN\n   \n%&\n", "<unspec>", 0},
        {"stars alone name none", "%DESIGN\n **\n%&\n", "<unspec>", 0},
        {"last line without a line end", "%DESIGN\nd4", "d4", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Removed first so that the missing-file case cannot read what the previous case wrote.
        std::filesystem::remove(cwd_.file("def1.tmp"));
        if (c.text) write_file(cwd_.file("def1.tmp"), c.text);
        // Preset so that an expected "<unspec>" shows the buffer was left untouched when no design
        // was found.
        char design[32] = "<unspec>";
        EXPECT_EQ(c.result, ho_read_design(design, sizeof design, "def1.tmp"));
        EXPECT_STREQ(c.design, design);
    }
}

// The explicit length of 17 keeps the embedded NUL in the text: a NUL right after the heading
// leaves the name empty, which names no design, and "ab\0cd" yields "ab".
TEST_F(HandOverTest, DesignNameEndsAtANul) {
    struct Case {
        std::string text;
        const char* design;
    } cases[] = {
        {std::string("%DESIGN\n\0NAME\n%&\n", 17), "<unspec>"},   // left empty: names none
        {std::string("%DESIGN\nab\0cd\n%&\n", 17), "ab"},
    };
    for (const Case& c : cases) {
        write_file(cwd_.file("def1.tmp"), c.text);
        char design[32] = "<unspec>";
        EXPECT_EQ(0, ho_read_design(design, sizeof design, "def1.tmp"));
        EXPECT_STREQ(c.design, design);
        // What was read is written back and read again the same.
        if (std::string(design) != "<unspec>") {
            // ho_write_design answers 1 on success; the name written to def2.tmp must read back
            // unchanged.
            ASSERT_EQ(1, ho_write_design(design, "def2.tmp"));
            char again[32] = "";
            ho_read_design(again, sizeof again, "def2.tmp");
            EXPECT_STREQ(design, again);
        }
    }
}

TEST_F(HandOverTest, LongDesignNameIsCutAtTheBuffer) {
    // Six bytes keep five characters and the NUL, so "abcdefghijkl" becomes "abcde".
    write_file(cwd_.file("def1.tmp"), "%DESIGN\nabcdefghijkl\n%&\n");
    char design[6] = "";
    ho_read_design(design, sizeof design, "def1.tmp");
    EXPECT_STREQ("abcde", design);
}

TEST_F(HandOverTest, WritingTheDesignReplacesTheFile) {
    // The old name is longer than the new one, so the exact text checked below shows that nothing
    // of the old content is left at the end.
    write_file(cwd_.file("def2.tmp"), "%DESIGN\nold-design-with-a-longer-name\n%&\n");
    EXPECT_EQ(1, ho_write_design("board1", "def2.tmp"));
    // Written lines end in CR LF and carry no star, so reading the name back answers 0.
    EXPECT_EQ("%DESIGN\r\nboard1\r\n%&\r\n", read_file(cwd_.file("def2.tmp")));
    char design[32] = "";
    EXPECT_EQ(0, ho_read_design(design, sizeof design, "def2.tmp"));
    EXPECT_STREQ("board1", design);
    // Nothing is left beside it.
    int files = 0;
    // def2.tmp must be the only regular file, so no temporary copy may remain once the write is
    // done.
    for (auto& e : std::filesystem::directory_iterator(cwd_.path())) files += e.is_regular_file();
    EXPECT_EQ(1, files);
}

TEST_F(HandOverTest, WritingIntoAMissingDirectoryFails) {
    // The file cannot be created in a directory that does not exist, and the result 0 reports
    // this.
    EXPECT_EQ(0, ho_write_design("board1", "nodir/def1.tmp"));
}

TEST_F(HandOverTest, AFailedFinalWriteIsReportedAndKeepsTheOldFile) {
    write_file(cwd_.file("def1.tmp"), "%DESIGN\nold\n%&\n");
    // The buffered text only reaches the disk when the file is closed; a file size limit
    // makes that last write fail.
    auto write_with_a_size_limit = [] {
        // With SIGXFSZ ignored, a write past the size limit fails with an error instead of killing
        // the child, so the test sees the function's own answer.
        signal(SIGXFSZ, SIG_IGN);
        // Four bytes is far below the 21 bytes of the new text, so the write must fail.
        struct rlimit limit = {4, 4};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The child exits 0 only when the failure was reported. The limit ends with the child, so
        // the parent can still read def1.tmp.
        std::exit(ho_write_design("board1", "def1.tmp") == 0 ? 0 : 1);
    };
    EXPECT_EXIT(write_with_a_size_limit(),
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ("%DESIGN\nold\n%&\n", read_file(cwd_.file("def1.tmp")));
}

// ---- The decision at program end ---------------------------------------------------------

// The batch text for a program path with the terminal type FLASH; "CAD" is c:/cad/menu.
std::string batch(const std::string& program) {
    // Slashes in the program path become backslashes, each line ends in CR LF, NXTPRG2.BAT is run
    // and then deleted when it exists, and the main menu path comes last.
    return "ECHO OFF\r\n" + program +
           " FLASH\r\n"
           "IF EXIST NXTPRG2.BAT NXTPRG2\r\n"
           "IF EXIST NXTPRG2.BAT DEL NXTPRG2.BAT\r\n"
           "ECHO OFF\r\n"
           "c:\\cad\\menu\r\n";
}

TEST_F(HandOverTest, NextProgramBatchForAProgramKey) {
    write_file(cwd_.file("def1.tmp"), "%DESIGN\nb\n%&\n");
    // ho_leave_to_program ends the process, hence EXPECT_EXIT; the files it leaves behind are
    // checked in the parent afterwards.
    EXPECT_EXIT(ho_leave_to_program("P", "def1.tmp", "FLASH", "1"), ::testing::ExitedWithCode(0), "");
    // The program comes through the logical names, which are lower-cased.
    EXPECT_EQ(batch("a\\b\\prog"), read_file(cwd_.file("NXTPRG.BAT")));
    EXPECT_TRUE(file_exists(cwd_.file("def1.tmp")));
}

TEST_F(HandOverTest, NextProgramWrittenDirectly) {
    EXPECT_EXIT(ho_write_next_program("A/b/Prog", "FLASH", "1"), ::testing::ExitedWithCode(0), "");
    // The path keeps its own case; it is upper-cased only to compare it with the main menu.
    EXPECT_EQ(batch("A\\b\\Prog"), read_file(cwd_.file("NXTPRG.BAT")));
}

TEST_F(HandOverTest, LeavingToTheMainMenuWritesNothing) {
    struct Case {
        const char* label;
        const char* key;
        const char* terminal;
    };
    // On a window terminal, M and the empty key both stay in the main menu. On FLASH, M names the
    // main menu program itself, N falls back to it through (none), and an unknown K does the same.
    const Case cases[] = {
        {"M on a window terminal", "M", "XWINDOW"},
        {"empty key on a window terminal", "", "GPR"},
        {"M on a PC display: the main menu program itself", "M", "FLASH"},
        {"a key without program falls back to M", "N", "FLASH"},
        {"a key missing from the table", "K", "FLASH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        write_file(cwd_.file("def1.tmp"), "%DESIGN\nb\n%&\n");
        EXPECT_EXIT(ho_leave_to_program(c.key, "def1.tmp", c.terminal, "1"), ::testing::ExitedWithCode(0), "");
        EXPECT_FALSE(file_exists(cwd_.file("NXTPRG.BAT")));
        EXPECT_TRUE(file_exists(cwd_.file("def1.tmp")));
    }
    // The main menu program is recognised without regard to case.
    EXPECT_EXIT(ho_write_next_program("cadmenu", "FLASH", "1"), ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(file_exists(cwd_.file("NXTPRG.BAT")));
}

TEST_F(HandOverTest, AKeyStandingForNoProgramDeletesTheHandOverFile) {
    write_file(cwd_.file("def1.tmp"), "%DESIGN\nb\n%&\n");
    // O stands for (none) in the table just as N does, yet it deletes the hand-over file instead
    // of keeping it.
    EXPECT_EXIT(ho_leave_to_program("O", "def1.tmp", "FLASH", "1"), ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(file_exists(cwd_.file("def1.tmp")));
    EXPECT_FALSE(file_exists(cwd_.file("NXTPRG.BAT")));
    // An empty hand-over file name deletes nothing.
    EXPECT_EXIT(ho_leave_to_program("O", "", "FLASH", "1"), ::testing::ExitedWithCode(0), "");
}

// The instance goes into file names: 1 to 8 letters, digits, '-' or '_', nothing else.
TEST(InstanceRule, PlainShortNamesOnly) {
    struct Case {
        const char* instance;
        bool ok;
    };
    // Accepted are one to eight characters from letters, digits, '-' and '_', including "-" alone.
    // Refused are the empty name, nine characters, any path or drive separator, a dot, a blank and
    // a byte above 127.
    const Case cases[] = {
        {"1", true},          {"12345678", true}, {"Run-2_b", true},  {"-", true},
        {"", false},          {"123456789", false}, {"../x", false},  {"sub/2", false},
        {"a.b", false},       {"a b", false},       {"c:x", false},   {"x\\y", false},
        {"\xe9", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ho_instance_ok(c.instance), c.ok) << c.instance;
    EXPECT_FALSE(ho_instance_ok(nullptr));
}

}  // namespace
