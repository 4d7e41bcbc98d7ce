// Text-mode dialogue: prompts, answers, keywords and help pages.
#include "base/text.h"
#include "utilities/console/text_dialogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "base/elog.h"
#include "base/lgn.h"
#include "testutil/testutil.h"

using testutil::read_file;
using testutil::TempDir;
using testutil::write_file;

namespace {

// A dialogue whose keys come from a file and whose output goes to a file.
class Dialogue {
public:
    // The keys are written to a file and read back through a buffered file, so the code under test
    // reads them just as it reads any other input, and its screen output can be compared as a
    // whole string.
    explicit Dialogue(const std::string& input) {
        write_file(dir_.file("keys"), input);
        in_ = bf_open(dir_.file("keys").c_str(), BF_READ | BF_BINARY, 128);
        out_ = bf_open(dir_.file("screen").c_str(), BF_WRITE | BF_BINARY, 128);
    }
    // A null pointer is skipped, so a dialogue whose file failed to open is still torn down
    // without a close on nothing.
    ~Dialogue() {
        if (in_) bf_close(in_);
        if (out_) bf_close(out_);
    }
    BufferedFile* in() { return in_; }
    BufferedFile* out() { return out_; }
    // Everything written so far.
    std::string screen() {
        // Writes wait in the 128-byte buffer until flushed, and reading the file without this
        // flush would miss the end of what was shown.
        bf_flush(out_, BF_FLUSH_ALL);
        return read_file(dir_.file("screen"));
    }

private:
    // Declared first, so the directory exists before the constructor writes into it and is
    // destroyed only after the destructor has closed both files.
    TempDir dir_;
    BufferedFile* in_ = nullptr;
    BufferedFile* out_ = nullptr;
};

class TextDialogueTest : public ::testing::Test {
protected:
    // Text and logical-name state is reset around each test, so an ended input or a loaded name
    // table from one test never reaches the next.
    void SetUp() override {
        txt_reset_for_tests();
        lgn_reset_for_tests();
    }
    void TearDown() override {
        txt_reset_for_tests();
        lgn_reset_for_tests();
        elog_set_output_hook(nullptr);
    }
};

// The prompt is drawn as the text, the default in parentheses, then " : ". An empty line yields
// the default, so "\n" gives "COM2".
TEST_F(TextDialogueTest, PromptShowsDefaultAndEmptyAnswerTakesIt) {
    Dialogue d("\n");
    char answer[TXD_LINE_BUFFER];
    ASSERT_NE(txd_prompt_line(answer, sizeof answer, "Printer port", "COM2", "help", d.in(), d.out()),
              nullptr);
    EXPECT_STREQ(answer, "COM2");
    EXPECT_EQ(d.screen(), "Printer port (COM2) : ");
}

// With an empty default the parentheses are left out but " : " is still added, which doubles the
// blank after "Design =". Trailing blanks of the answer are removed.
TEST_F(TextDialogueTest, PromptWithoutDefaultShowsNoParentheses) {
    Dialogue d("board1  \n");
    char answer[TXD_LINE_BUFFER];
    ASSERT_NE(txd_prompt_line(answer, sizeof answer, "\nDesign = ", "", "help", d.in(), d.out()),
              nullptr);
    EXPECT_STREQ(answer, "board1");   // trailing blanks removed
    EXPECT_EQ(d.screen(), "\nDesign =  : ");
}

// "?" prints the help text on a line of its own and draws the prompt again. Only the next line,
// "LPT1", becomes the answer.
TEST_F(TextDialogueTest, QuestionMarkShowsHelpAndAsksAgain) {
    Dialogue d("?\nLPT1\n");
    char answer[TXD_LINE_BUFFER];
    ASSERT_NE(txd_prompt_line(answer, sizeof answer, "Printer port", "COM2",
                              "COM1, COM2, LPT1, LPT2, LPT3 or LPT4", d.in(), d.out()),
              nullptr);
    EXPECT_STREQ(answer, "LPT1");
    EXPECT_EQ(d.screen(),
              "Printer port (COM2) : \nCOM1, COM2, LPT1, LPT2, LPT3 or LPT4\nPrinter port (COM2) : ");
}

// Each case reaches end of input before a whole answer: no input, a line without its end, and help
// followed by nothing. Each returns null, empties the answer, and sets the ended flag. The
// unfinished text is dropped, not taken. The reset at the start of each case clears the flag from
// the case before.
TEST_F(TextDialogueTest, EndOfInputAtAPromptIsAnAnswerNotALoop) {
    struct Case {
        const char* input;
    } cases[] = {{""}, {"unfinished line"}, {"?\n"}};
    for (const Case& c : cases) {
        txt_reset_for_tests();
        Dialogue d(c.input);
        char answer[TXD_LINE_BUFFER] = "old";
        EXPECT_EQ(txd_prompt_line(answer, sizeof answer, "Printer port", "COM2", "h", d.in(), d.out()),
                  nullptr)
            << c.input;
        EXPECT_STREQ(answer, "") << c.input;
        EXPECT_TRUE(txd_input_ended()) << c.input;
    }
}

// Eighty characters is the limit. The 81-character line is refused with a message after a line
// break, and the prompt is shown again. The 80-character line is then accepted and the call
// returns 1.
TEST_F(TextDialogueTest, LineOfEightyOneCharactersIsRefusedAndAskedAgain) {
    std::string long_line(81, 'x');
    std::string limit_line(80, 'y');
    Dialogue d(long_line + "\n" + limit_line + "\n");
    char buf[TXD_LINE_BUFFER];
    ASSERT_EQ(txd_read_line(buf, sizeof buf, "Name: ", TEXT_TRIM_NONE, d.in(), d.out()), 1);
    EXPECT_EQ(std::string(buf), limit_line);
    EXPECT_EQ(d.screen(), "Name: \nToo long input line!Name: ");
}

// Tab, carriage return and escape are dropped, but the rest of an escape sequence ("[A") stays.
// Blanks are removed only on the sides named by the mode.
TEST_F(TextDialogueTest, ReadLineDropsControlCharactersAndTrimsByMode) {
    struct Case {
        const char* input;
        TextTrim mode;
        const char* expected;
    } cases[] = {
        {"a\tb\r\n", TEXT_TRIM_NONE, "ab"},
        {"  ab  \n", TEXT_TRIM_NONE, "  ab  "},
        {"  ab  \n", TEXT_TRIM_TRAILING, "  ab"},
        {"  ab  \n", TEXT_TRIM_LEADING, "ab  "},
        {"  ab  \n", TEXT_TRIM_BOTH, "ab"},
        {"\x1b[Ax\n", TEXT_TRIM_NONE, "[Ax"},
    };
    for (const Case& c : cases) {
        Dialogue d(c.input);
        char buf[TXD_LINE_BUFFER];
        ASSERT_EQ(txd_read_line(buf, sizeof buf, "", c.mode, d.in(), d.out()), 1) << c.input;
        EXPECT_STREQ(buf, c.expected) << c.input << " mode " << c.mode;
    }
}

// The size passed is 4, not the array's 6: "abcdefgh" does not fit three characters and a
// terminator, so it is refused. "abc" fits exactly, and buf[4] keeping '#' shows nothing was
// written past the given size.
TEST_F(TextDialogueTest, SmallBufferIsNeverOverrun) {
    Dialogue d("abcdefgh\nabc\n");
    char buf[6];
    std::memset(buf, '#', sizeof buf);
    ASSERT_EQ(txd_read_line(buf, 4, "> ", TEXT_TRIM_NONE, d.in(), d.out()), 1);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(buf[4], '#');
    EXPECT_EQ(d.screen(), "> \nToo long input line!> ");
}

// An answer matches when it is a leading part of the keyword, ignoring case. The empty answer is a
// leading part of every keyword. An answer that runs past the keyword ("quits") or leaves it
// ("qx") does not match.
TEST_F(TextDialogueTest, KeywordMatchesLeadingPartWithoutCase) {
    struct Case {
        const char* answer;
        const char* keyword;
        int expected;
    } cases[] = {
        {"q", "QUIT", 1},   {"qu", "QUIT", 1},   {"QUIT", "QUIT", 1}, {"Qui", "quit", 1},
        {"", "QUIT", 1},    {"quits", "QUIT", 0}, {"x", "QUIT", 0},   {"qx", "QUIT", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(txd_match_keyword(c.answer, c.keyword), c.expected) << c.answer << " " << c.keyword;
}

class TextHelpTest : public TextDialogueTest {
protected:
    TempDir dir_{true};
    void SetUp() override {
        TextDialogueTest::SetUp();
        // The page files of a program are found through its "_doc" logical name: "myprog" gives
        // help/, and topic "topic" gives help/topic.p1, .p2 and so on.
        write_file(dir_.file("cae.lgn"), "%LOGICAL NAMES\nmyprog_doc help/\n%PROGRAMS\n%&\n");
        std::filesystem::create_directory(dir_.file("help"));
        // Page one ends its lines with CR LF, and the screen shows them with LF alone.
        write_file(dir_.file("help/topic.p1"), "First page\r\nline two\r\n");
        write_file(dir_.file("help/topic.p2"), "Second page\n");
    }
};

// "MyProg" and "TOPIC" still find help/topic.p1, so the names are matched in lower case. An answer
// other than "?" ends the help, returns 1 and sets answered, with trailing blanks trimmed.
TEST_F(TextHelpTest, AnswerOtherThanQuestionMarkEndsTheHelp) {
    Dialogue d("next command  \n");
    char answer[TXD_LINE_BUFFER] = "";
    int answered = 0;
    EXPECT_EQ(txd_show_help("MyProg", "TOPIC", "More <?> else <CR>", d.in(), d.out(), answer,
                            sizeof answer, &answered),
              1);
    EXPECT_EQ(answered, 1);
    EXPECT_STREQ(answer, "next command");
    EXPECT_EQ(d.screen(), "First page\nline two\nMore <?> else <CR>");
}

// The first "?" shows page two. The second "?" asks for help/topic.p3, which is missing. The call
// then returns 0, and the missing page appears in cae.err, not on the screen.
TEST_F(TextHelpTest, QuestionMarkAfterTheLastPageLogsTheMissingPage) {
    Dialogue d("?\n?\n");
    char answer[TXD_LINE_BUFFER] = "";
    int answered = 0;
    EXPECT_EQ(txd_show_help("myprog", "topic", "A>", d.in(), d.out(), answer, sizeof answer,
                            &answered),
              0);
    EXPECT_EQ(d.screen(), "First page\nline two\nA>Second page\nA>");
    std::string log = read_file(dir_.file("cae.err"));
    EXPECT_NE(log.find("\r\nCan't open help/topic.p3\r\n\r\n"), std::string::npos) << log;
}

// End of input at the help prompt still returns 1, but answered is cleared and the answer is
// emptied.
TEST_F(TextHelpTest, EndOfInputAtTheHelpPromptLeavesNoAnswer) {
    Dialogue d("");
    char answer[TXD_LINE_BUFFER] = "old";
    int answered = 1;
    EXPECT_EQ(txd_show_help("myprog", "topic", "A>", d.in(), d.out(), answer, sizeof answer,
                            &answered),
              1);
    EXPECT_EQ(answered, 0);
    EXPECT_STREQ(answer, "");
    EXPECT_TRUE(txd_input_ended());
}

// The real console is used so the message on standard output can be captured. A missing first page
// returns 0 with no answer, and the message is also logged.
TEST_F(TextHelpTest, MissingFirstPageIsReportedOnTheConsoleAndLogged) {
    BufferedFile* in = nullptr;
    BufferedFile* out = nullptr;
    ASSERT_EQ(txt_open_console(&in, &out), 1);
    char answer[TXD_LINE_BUFFER] = "";
    int answered = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(txd_show_help("myprog", "nothing", "A>", in, out, answer, sizeof answer, &answered),
              0);
    std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_EQ(shown, "Can't open help/nothing.p1\n");
    EXPECT_EQ(answered, 0);
    EXPECT_NE(read_file(dir_.file("cae.err")).find("\r\nCan't open help/nothing.p1\r\n\r\n"), std::string::npos);
}

class TerminalTest : public TextDialogueTest {
protected:
    TempDir dir_{true};
};

// Sections before %TERMINAL are skipped. The line after it is trimmed and upper-cased, "  vga-qd
// " giving "VGA-QD". An empty buffer means device.ini is read.
TEST_F(TerminalTest, TerminalTypeIsTheTrimmedUpperCasedLineAfterTheHeading) {
    write_file(dir_.file("device.ini"), "%PALETTE\nx\n%TERMINAL\n  vga-qd  \n%&\n");
    char buf[64] = "";
    BufferedFile* in = nullptr;
    BufferedFile* out = nullptr;
    ASSERT_EQ(txd_open_terminal(buf, sizeof buf, &in, &out), 1);
    EXPECT_STREQ(buf, "VGA-QD");
    EXPECT_NE(in, nullptr);
    EXPECT_NE(out, nullptr);
}

// A buffer that already holds a name chooses the device file. When that file cannot be opened, the
// call returns 0, and the message goes both to standard output and to cae.err.
TEST_F(TerminalTest, MissingDeviceFileIsShownAndLogged) {
    char buf[64] = "other.ini";
    BufferedFile* in = nullptr;
    BufferedFile* out = nullptr;
    testing::internal::CaptureStdout();
    EXPECT_EQ(txd_open_terminal(buf, sizeof buf, &in, &out), 0);
    std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_EQ(shown, "TVK021 Can't open other.ini.\n");
    std::string log = read_file(dir_.file("cae.err"));
    EXPECT_NE(log.find("\r\nTVK021 Can't open other.ini.\r\n"), std::string::npos) << log;
}

// The first argument after the name is the device file and the second the instance, of which "7x"
// keeps only "7". That number gives "def7.tmp". Key "a" finds entry "A", and the title is the raw
// entry, a blank and the version. With no arguments the instance is "1", and an unknown key leaves
// only " 1.0".
TEST_F(TerminalTest, ProgramStartFromArgumentsAndTheProgramTable) {
    write_file(dir_.file("cae.lgn"), "%LOGICAL NAMES\n%PROGRAMS\nmenu M\ntools/archive A\n%&\n");
    char name[] = "prog";
    char device[] = "my.ini";
    char instance[] = "7x";
    char* with_both[] = {name, device, instance, nullptr};
    TxdProgramStart start;
    txd_program_start(3, with_both, "a", "2.2.3", start);
    EXPECT_STREQ(start.device, "my.ini");
    EXPECT_STREQ(start.instance, "7");
    EXPECT_STREQ(start.handover, "def7.tmp");
    EXPECT_STREQ(start.title, "tools/archive 2.2.3");   // the raw entry, not translated

    char* alone[] = {name, nullptr};
    txd_program_start(1, alone, "Z", "1.0", start);
    EXPECT_STREQ(start.device, "");
    EXPECT_STREQ(start.instance, "1");
    EXPECT_STREQ(start.handover, "def1.tmp");
    EXPECT_STREQ(start.title, " 1.0");                  // no program for the key
}

// Output written straight to the stream, through txt_puts, and through txt_printf with a null
// stream all reach standard output in the order of the calls.
TEST_F(TerminalTest, ConsoleOutputKeepsItsOrderWithBufferedWrites) {
    BufferedFile* in = nullptr;
    BufferedFile* out = nullptr;
    ASSERT_EQ(txt_open_console(&in, &out), 1);
    testing::internal::CaptureStdout();
    bf_write(out, "one ", 4);         // a caller that wrote through the stream itself
    txt_puts(out, "two ");
    txt_printf(nullptr, "%s %d\n", "three", 3);
    std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_EQ(shown, "one two three 3\n");
}

}  // namespace
