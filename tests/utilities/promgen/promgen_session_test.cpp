// promgen sessions: the installed program run in a scratch directory with its answers on
// stdin, the PROM files compared byte for byte with hand-written files.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <string>
#include <vector>

#include "testutil/testutil.h"

using testutil::fixture;
using testutil::read_file;
using testutil::RunOptions;
using testutil::RunResult;
using testutil::TempDir;
using testutil::write_file;

namespace {

// The exact texts promgen writes; tests join them into the whole expected console output, with no
// answers between them, as the input never appears in the output.
const char* const BANNER = "\npromgen 2.2.3\n\n";
const char* const NAME_PROMPT = "PROM file name = ";
const char* const ADDRESS_PROMPT = "Do you want to represent the address in HEX-code. (y/n)";
const char* const DATA_PROMPT = "Do you want to represent the data in HEX-code. (y/n)";
const char* const BITS_PROMPT = "Number of bits/word = ";
// Printed only when words are added, for a new file or a grown one, so its presence tells a grown
// file from a kept one.
const char* const FILL = "I'll fill the file with /1/, just a minute.\n";

// existing is the word count the program found in the file, 0 for a new one; words_prompt(16)
// gives "Number of words in ROM  /16/ = ".
std::string words_prompt(int existing) {
    return "Number of words in ROM  /" + std::to_string(existing) + "/ = ";
}

std::string saved(const std::string& name) { return "PROM content saved in file = " + name + "\n"; }

// The search resumes one character after each hit, so overlapping hits count: "aa" occurs twice in
// "aaa". Tests use it to count how often a question was asked again.
size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Each test gets a new scratch directory from TempDir, and SetUp puts a device file and a
// logical-names file in it before every test.
class PromgenSession : public ::testing::Test {
protected:
    TempDir dir_;

    void SetUp() override {
        write_file(dir_.file("device.ini"), "%TERMINAL\nVGA\n%&\n");
        write_file(dir_.file("cae.lgn"), "%LOGICAL NAMES\n%PROGRAMS\nmenu M\npromgen R\n%&\n");
    }
    // The program edits the copy under the new name, while the fixture under promgen/ stays
    // unchanged for the byte comparison.
    void copy_fixture(const std::string& name, const std::string& as) {
        write_file(dir_.file(as), read_file(fixture("promgen/" + name)));
    }
    std::string file(const std::string& name) { return read_file(dir_.file(name)); }
    bool exists(const std::string& name) { return testutil::file_exists(dir_.file(name)); }

    // Runs the installed promgen in the scratch directory with the clock fixed by CAE_CLOCK and a
    // headless display; input goes to stdin, or through a pseudo-terminal when pty is true.
    RunResult run(const std::string& input, std::vector<std::string> args = {}, bool pty = false) {
        RunOptions options;
        options.cwd = dir_.path();
        options.env = {{"CAE_CLOCK", testutil::kFixedClock}, {"FG_DISPLAY", "headless"}};
        options.input = input;
        options.use_pty = pty;
        options.timeout_seconds = 30;
        RunResult r = run_program("promgen", args, options);
        // 137 is 128 plus signal 9, the status of a killed process; the message reads it as a
        // session that hung and was stopped, and shows what it printed.
        EXPECT_NE(r.exit_code, 137) << "promgen did not end: " << r.out;
        return r;
    }
    // Static, so the tests that build their own RunOptions (a shell with a file-size limit) call
    // the same runner.
    static RunResult run_program(const std::string& p, const std::vector<std::string>& a,
                                 const RunOptions& o) {
        return testutil::run_program(p, a, o);
    }
};

TEST_F(PromgenSession, NewFileIsFilledWithOnesAndEndRecord) {
    // Answers: file name, 4 words, decimal addresses, binary data, 8 bits, then exit at the
    // editor.
    RunResult r = run("new.prm\n4\nn\nn\n8\nexit\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(file("new.prm"), read_file(fixture("promgen/new-4x8.prm")));
    // For a new file the words prompt shows /0/ and the bits question is asked; the editor shows
    // word 0 with its eight ones before exit.
    EXPECT_EQ(r.out, std::string(BANNER) + NAME_PROMPT + words_prompt(0) + ADDRESS_PROMPT +
                         DATA_PROMPT + BITS_PROMPT + "Number of bits = 8\n" + FILL +
                         "    0 :11111111  " + saved("new.prm"));
    // The hand-over file is written back with the design (none known here).
    EXPECT_EQ(file("def1.tmp"), "%DESIGN\r\n<unspec>\r\n%&\r\n");
    EXPECT_FALSE(exists("NXTPRG.BAT"));
}

// A directory without its own device file works with the installation's one.
TEST_F(PromgenSession, InstallationDeviceFileServesADirectoryWithoutOne) {
    // Without the scratch directory's own device.ini the session still runs through to the saved
    // file.
    std::remove(dir_.file("device.ini").c_str());
    RunResult r = run("i.prm\n1\nn\nn\n2\nexit\n");
    EXPECT_EQ(r.exit_code, 0);
    // One 2-bit word of ones; the end record %& exactly fills 2 characters, so no spaces follow
    // it.
    EXPECT_EQ(file("i.prm"), "11\r\n%&\r\n");
}

TEST_F(PromgenSession, TwoAndSixtyFourBitWordsHoldTheEndRecord) {
    // "exi" ends the editor like exit; word 0 becomes 01 and word 1 stays 11.
    RunResult r = run("two.prm\n2\nn\nn\n2\n01\nexi\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(file("two.prm"), read_file(fixture("promgen/two-bit.prm")));

    std::string value = "1000000000000000000000000000000000000000000000000000000000000001";
    r = run("wide.prm\n1\nn\nn\n64\n" + value + "\nexit\n");
    EXPECT_EQ(r.exit_code, 0);
    // The end record is padded with spaces to the word width: 2 characters plus 62 spaces make 64.
    EXPECT_EQ(file("wide.prm"), value + "\r\n%&" + std::string(62, ' ') + "\r\n");
}

TEST_F(PromgenSession, ExistingFileIsKeptOrGrownNeverShortened) {
    copy_fixture("count-16x8.prm", "count.prm");
    // The existing 16-word file is asked for only 2 words: nothing is filled, the bits question is
    // skipped because the width comes from the file, and the file stays byte for byte as it was.
    RunResult r = run("count.prm\n2\nn\nn\nexit\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, std::string(BANNER) + NAME_PROMPT +
                         "count.prm already exists.\nI'll check if it's a PROM/ROM-file.\n" +
                         words_prompt(16) + ADDRESS_PROMPT + DATA_PROMPT + "Number of bits = 8\n" +
                         "    0 :00000000  " + saved("count.prm"));
    EXPECT_EQ(file("count.prm"), read_file(fixture("promgen/count-16x8.prm")));

    // 20 words, four more than the 16 there, so the fill message appears and the file grows.
    r = run("count.prm\n20\nn\nn\nexit\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find(FILL), std::string::npos);
    EXPECT_EQ(file("count.prm"), read_file(fixture("promgen/count-20x8.prm")));
}

TEST_F(PromgenSession, ListFillAndRefusedAnswersInDecimalAndBinary) {
    copy_fixture("count-16x8.prm", "count.prm");
    // Traced: j3 jumps to word 3; "-2 p" is refused and word 3 asked again; "-7 p" lists words 4
    // to 6 and stops at 7; j3 goes back; "-7 00001111" writes words 3 to 7 and moves to 8; "1010"
    // has 4 bits instead of 8 and is refused; "10101010" writes word 8 and moves to 9.
    RunResult r = run("count.prm\n16\nn\nn\nj3\n-2 p\n-7 p\nj3\n-7 00001111\n1010\n10101010\nexit\n");
    EXPECT_EQ(r.exit_code, 0);
    std::string editor =
        "    0 :00000000  "
        "    3 :00000011  "
        "  ?\?-2 p??\n"
        "    3 :00000011  "
        "    4 :00000100\n"
        "    5 :00000101\n"
        "    6 :00000110\n"
        "    7 :00000111  "
        "    3 :00000011  "
        "    8 :00001000  "
        "  ??1010??\n"
        "    8 :00001000  "
        "    9 :00001001  ";
    EXPECT_EQ(r.out, std::string(BANNER) + NAME_PROMPT +
                         "count.prm already exists.\nI'll check if it's a PROM/ROM-file.\n" +
                         words_prompt(16) + ADDRESS_PROMPT + DATA_PROMPT + "Number of bits = 8\n" +
                         editor + saved("count.prm"));
    EXPECT_EQ(file("count.prm"), read_file(fixture("promgen/count-16x8-edited.prm")));
}

TEST_F(PromgenSession, HexadecimalAddressesAndDataWrapAtTheEnd) {
    // Hex data of 8 bits: ff writes word 0, 0f writes word 1, then 1ff, 100 and 00f are refused as
    // nine bits each; "j a" jumps to word 10, 5 writes it, and "-f 3c" writes words b to f.
    RunResult r = run("hex.prm\n16\ny\ny\n8\nff\n0f\n1ff\n100\n00f\nj a\n5\n-f 3c\nexi\n");
    EXPECT_EQ(r.exit_code, 0);
    // Hex data is shown right-aligned and followed by one space, where binary words have two.
    std::string editor =
        "    0 :   ff "
        "    1 :   ff "
        "    2 :   ff "
        "  ??1ff??\n"
        "    2 :   ff "
        "  ??100??\n"
        "    2 :   ff "
        "  ??00f??\n"
        "    2 :   ff "
        "    a :   ff "
        "    b :   ff "
        "    0 :   ff ";   // -f 3c filled up to the last word: back at the first
    EXPECT_EQ(r.out, std::string(BANNER) + NAME_PROMPT + words_prompt(0) + ADDRESS_PROMPT +
                         DATA_PROMPT + BITS_PROMPT + "Number of bits = 8\n" + FILL + editor +
                         saved("hex.prm"));
    EXPECT_EQ(file("hex.prm"), read_file(fixture("promgen/hex-16x8.prm")));
}

TEST_F(PromgenSession, EditorWrapsRoundAfterTheLastWord) {
    // Four empty answers step 0, 1, 2, 3 and back to 0; 00000000 writes word 0, "j 99" lands on
    // word 0, j3 goes to word 3 and 00000001 writes it.
    RunResult r = run("w.prm\n4\nn\nn\n8\n\n\n\n\n00000000\nj 99\nj3\n00000001\nexit\n");
    EXPECT_EQ(r.exit_code, 0);
    std::string editor =
        "    0 :11111111  "
        "    1 :11111111  "
        "    2 :11111111  "
        "    3 :11111111  "
        "    0 :11111111  "    // stepping past the last word
        "    1 :11111111  "
        "    0 :00000000  "    // a jump beyond the last word
        "    3 :11111111  "
        "    0 :00000000  ";   // writing the last word
    // Only the editor part and the save line are matched, wherever they stand in the output.
    EXPECT_NE(r.out.find(editor + saved("w.prm")), std::string::npos) << r.out;
    // Six spaces pad the 2-character end record to 8 bits.
    EXPECT_EQ(file("w.prm"), "00000000\r\n11111111\r\n11111111\r\n00000001\r\n%&      \r\n");
}

TEST_F(PromgenSession, RefusedSizesAreAskedAgain) {
    // Words -5, +5, abc, 16777217 (one over 16777216), 0, an empty line, "4 " and a 20-digit
    // number are refused before 3 is taken: nine prompts. Bits 1, 65, 0, +8 and " 8" are refused
    // before 8: six prompts.
    RunResult r = run("s.prm\n-5\n+5\nabc\n16777217\n0\n\n4 \n99999999999999999999\n3\nn\nn\n"
                      "1\n65\n0\n+8\n 8\n8\nexit\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(count_of(r.out, words_prompt(0)), 9u) << r.out;
    EXPECT_EQ(count_of(r.out, BITS_PROMPT), 6u) << r.out;
    EXPECT_EQ(file("s.prm"), "11111111\r\n11111111\r\n11111111\r\n%&      \r\n");
}

TEST_F(PromgenSession, HexadecimalDataIsLimitedToTwentyNineBits) {
    // 30 bits with hex data is refused with the message, and the data and bits questions come
    // again but the address question does not; 1fffffff is 29 bits, 1 from the leading digit plus
    // 4 for each of seven f.
    RunResult r = run("h.prm\n1\nn\ny\n30\ny\n29\n1fffffff\nexit\n");
    EXPECT_EQ(r.exit_code, 0);
    // With a single word the editor wraps straight back to word 0 after writing it, so word 0 is
    // shown twice.
    EXPECT_EQ(r.out, std::string(BANNER) + NAME_PROMPT + words_prompt(0) + ADDRESS_PROMPT +
                         DATA_PROMPT + BITS_PROMPT +
                         "You can't use more than 29 bits/word if you want to\n"
                         "represent DATA in HEX.\n" +
                         DATA_PROMPT + BITS_PROMPT + "Number of bits = 29\n" + FILL +
                         "    0 :1fffffff " + "    0 :1fffffff " + saved("h.prm"));
    // 29 ones, and 2 characters plus 27 spaces give the 29-character end record.
    EXPECT_EQ(file("h.prm"), std::string(29, '1') + "\r\n%&" + std::string(27, ' ') + "\r\n");

    // An existing file keeps its width: only the radix is asked again.
    write_file(dir_.file("w30.prm"), std::string(30, '0') + "\r\n%&" + std::string(28, ' ') + "\r\n");
    // Answers 1 word, decimal addresses, hex data; hex is refused for 30 bits, so the data
    // question comes again and n is taken, while the bits question never comes.
    r = run("w30.prm\n1\nn\ny\nn\nexit\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(count_of(r.out, DATA_PROMPT), 2u);
    EXPECT_EQ(count_of(r.out, BITS_PROMPT), 0u);
    EXPECT_NE(r.out.find("Number of bits = 30\n"), std::string::npos);
}

TEST_F(PromgenSession, FilesThatAreNoPromFilesAreNeverChanged) {
    const char* files[] = {"text.txt", "lf-lines.txt", "ragged.txt", "no-end.txt"};
    for (const char* name : files) {
        copy_fixture(name, name);
        // Each file is refused at the name question; fresh.prm is then given and the input ends at
        // its words prompt, leaving a single newline.
        RunResult r = run(std::string(name) + "\nfresh.prm\n");
        EXPECT_EQ(r.exit_code, 0) << name;
        EXPECT_EQ(r.out, std::string(BANNER) + NAME_PROMPT + name +
                             " already exists.\nI'll check if it's a PROM/ROM-file.\n"
                             "File isn't a PROM-file. New " +
                             NAME_PROMPT + words_prompt(0) + "\n")
            << name;
        EXPECT_EQ(file(name), read_file(fixture(std::string("promgen/") + name))) << name;
        // fresh.prm is not made because the input ended before the editor.
        EXPECT_FALSE(exists("fresh.prm")) << name;
    }
}

TEST_F(PromgenSession, FilesOfWordsTooNarrowForTheEndRecordStartAnew) {
    const char* files[] = {"empty.prm", "one-bit.prm"};
    for (const char* name : files) {
        copy_fixture(name, name);
        // The output shows /0/ and asks for bits, as for a new file, and the file is replaced by 2
        // words of 8 bits.
        RunResult r = run(std::string(name) + "\n2\nn\nn\n8\nexit\n");
        EXPECT_EQ(r.exit_code, 0) << name;
        EXPECT_NE(r.out.find(words_prompt(0) + ADDRESS_PROMPT + DATA_PROMPT + BITS_PROMPT),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(file(name), "11111111\r\n11111111\r\n%&      \r\n") << name;
    }
}

TEST_F(PromgenSession, ZeroWordsForAnEmptyFileAreRefused) {
    copy_fixture("empty.prm", "empty.prm");
    // The first 0 is refused, then 1 word of 4 bits follows, so the words prompt shows twice.
    RunResult r = run("empty.prm\n0\n1\nn\nn\n4\nexit\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(count_of(r.out, words_prompt(0)), 2u);
    EXPECT_EQ(file("empty.prm"), "1111\r\n%&  \r\n");
}

TEST_F(PromgenSession, EndOfInputBeforeTheEditorWritesNothing) {
    // Each input ends at a different question before the editor is reached.
    const char* inputs[] = {
        "",
        "n.prm\n",
        "n.prm\n4\n",
        "n.prm\n4\nn\n",
        "n.prm\n4\nn\nn\n",
        "n.prm\n4\nn\nn\n8",     // the last answer was never confirmed
        "?\n",                   // at the help prompt
    };
    for (const char* input : inputs) {
        RunResult r = run(input);
        EXPECT_EQ(r.exit_code, 0) << input;
        EXPECT_FALSE(exists("n.prm")) << input;
        EXPECT_EQ(r.out.find("PROM content saved"), std::string::npos) << input;
        // The hand-over file is written even when the session stops this early.
        EXPECT_EQ(file("def1.tmp"), "%DESIGN\r\n<unspec>\r\n%&\r\n") << input;
    }
    // Growing an existing file is not confirmed until every question is answered.
    copy_fixture("count-16x8.prm", "count.prm");
    // The input ends after the address question, before anything is written, so the 16-word file
    // is unchanged.
    RunResult r = run("count.prm\n20\nn\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(file("count.prm"), read_file(fixture("promgen/count-16x8.prm")));
}

TEST_F(PromgenSession, EndOfInputInTheEditorEndsAsExitDoes) {
    // "0000" has no line end and is dropped; the session saves as on exit, with a newline after
    // the prompt at word 1.
    RunResult r = run("n.prm\n2\nn\nn\n8\n00000000\n0000");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(file("n.prm"), "00000000\r\n11111111\r\n%&      \r\n");
    EXPECT_NE(r.out.find("    1 :11111111  \n" + saved("n.prm")), std::string::npos) << r.out;
}

TEST_F(PromgenSession, BackslashRemovesTheLastCharacterAndAnswersAreLowerCased) {
    // The backslash removes X, the rest is lower-cased, and only "new.prm" before the spaces is
    // the name. In the data "\\0\1\\0110", backslashes on an empty line remove nothing and "0" and
    // "1" are each removed, leaving 0110.
    RunResult r = run("NEX\\W.PRM  other words\n1\nn\nn\n4\n\\\\0\\1\\\\0110\nexit\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(file("new.prm"), "0110\r\n%&  \r\n");
    EXPECT_NE(r.out.find(saved("new.prm")), std::string::npos);
}

TEST_F(PromgenSession, TooLongAnswersAreRefused) {
    // 80 characters is one too many, as 79 pass in the line test; the 400-character line is
    // refused too, so two refusals are counted.
    std::string long_line(80, '1');
    RunResult r = run("t.prm\n1\nn\nn\n4\n" + long_line + "\n" + std::string(400, '0') + "\nexit\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(count_of(r.out, "  ??Too long input line.??\n"), 2u) << r.out;
    EXPECT_EQ(file("t.prm"), "1111\r\n%&  \r\n");
}

TEST_F(PromgenSession, QuestionMarkShowsTheHelpPages) {
    // "?" then an empty line at the name question shows the page and returns to the question; in
    // the editor three "?" ask for three pages.
    RunResult r = run("?\n\nh.prm\n1\nn\nn\n4\n?\n?\n?\nexit\n");
    EXPECT_EQ(r.exit_code, 0);
    // The file-name question's page, its prompt, and the question again.
    EXPECT_NE(r.out.find(std::string(BANNER) + NAME_PROMPT + "PROM FILE NAME\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\nMore <?> else <CR>" + std::string(NAME_PROMPT)), std::string::npos);
    // The editor's two pages, then the missing third one.
    EXPECT_NE(r.out.find("EDITING THE WORDS\n"), std::string::npos);
    EXPECT_NE(r.out.find("EXAMPLES"), std::string::npos);
    // The missing third page is logged in cae.err rather than shown on the console.
    std::string log = file("cae.err");
    EXPECT_NE(log.find("Can't open "), std::string::npos) << log;
    EXPECT_NE(log.find("promaf.p3"), std::string::npos) << log;
    EXPECT_EQ(file("h.prm"), "1111\r\n%&  \r\n");
    // A backslash cannot be typed (it removes a character), so no page shows one.
    EXPECT_EQ(r.out.find('\\'), std::string::npos) << r.out;
}

TEST_F(PromgenSession, NameWithADirectoryIsTypedWithASlash) {
    // The answer is lower-cased, so the directory has to exist as "proms" for the file to be made.
    std::filesystem::create_directory(dir_.file("proms"));
    RunResult r = run("Proms/Decode.prm\n1\nn\nn\n2\nexit\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(file("proms/decode.prm"), "11\r\n%&\r\n");
    EXPECT_NE(r.out.find(saved("proms/decode.prm")), std::string::npos) << r.out;
}

TEST_F(PromgenSession, HandOverFileOfTheInstanceIsReadAndRewritten) {
    write_file(dir_.file("def2.tmp"), "%DESIGN\nboard1\n%&\n");
    // The second argument picks instance 2: def2.tmp is read and written back with CR LF lines,
    // and def1.tmp is never made.
    RunResult r = run("p.prm\n1\nn\nn\n2\nexit\n", {"device.ini", "2"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(file("def2.tmp"), "%DESIGN\r\nboard1\r\n%&\r\n");
    EXPECT_FALSE(exists("def1.tmp"));
}

TEST_F(PromgenSession, MissingDeviceFileHandsOverWithoutDialogue) {
    write_file(dir_.file("def1.tmp"), "%DESIGN\nboard1\n%&\n");
    // With a device file that cannot be opened the program ends after its message without reading
    // any answer.
    RunResult r = run("p.prm\n1\nn\nn\n2\nexit\n", {"nodevice.ini"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "TVK021 Can't open nodevice.ini.\n");
    // The log has a time stamp line, fixed by CAE_CLOCK, before the message.
    EXPECT_EQ(file("cae.err"), "1991-10-08,13:53:39\r\nTVK021 Can't open nodevice.ini.\r\n");
    EXPECT_FALSE(exists("p.prm"));
    // def1.tmp keeps its LF lines, so it is not rewritten on this path.
    EXPECT_EQ(file("def1.tmp"), "%DESIGN\nboard1\n%&\n");
}

TEST_F(PromgenSession, FileThatCannotBeOpenedIsReportedAndAskedAgain) {
    // The open fails only after every question is answered; the name is then asked again and the
    // input ends there.
    RunResult r = run("nodir/x.prm\n1\nn\nn\n2\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find("Number of bits = 2\n\nCan't open PROM file nodir/x.prm\n" +
                         std::string(NAME_PROMPT)),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("PROM content saved"), std::string::npos);
    // The same failure is also logged in cae.err.
    EXPECT_NE(file("cae.err").find("Can't open PROM file nodir/x.prm"), std::string::npos);
}

TEST_F(PromgenSession, FileThatCannotBeWrittenIsReportedAndLeftAsItWas) {
    // A file-size limit of about a kilobyte (writes beyond it fail instead of killing).
    copy_fixture("count-16x8.prm", "count.prm");
    RunOptions options;
    options.cwd = dir_.path();
    options.env = {{"CAE_CLOCK", testutil::kFixedClock}};
    options.timeout_seconds = 30;
    options.input = "count.prm\n2000\nn\nn\nbig.prm\n2000\nn\nn\n8\n";
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process. Growing count.prm to 2000 words of 8 bits needs 10 bytes a word, 20000 bytes, far
    // past the limit; big.prm fails the same way.
    RunResult r = run_program("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 2; exec promgen"}, options);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find(std::string(FILL) + "\nCan't write PROM file count.prm\n" + NAME_PROMPT),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(std::string(FILL) + "\nCan't write PROM file big.prm\n" + NAME_PROMPT),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("PROM content saved"), std::string::npos);
    // The failed write leaves the 16-word file exactly as it was.
    EXPECT_EQ(file("count.prm"), read_file(fixture("promgen/count-16x8.prm")));
    EXPECT_FALSE(exists("big.prm"));
    // No half-written file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

TEST_F(PromgenSession, WideWordsOfAnExistingFileAllowFewerWords) {
    // 200-bit words: the last reachable word is 2147483647 / 202 = 10631107 records in.
    std::string word(200, '0');
    // Each word line is 200 digits plus CR LF, 202 bytes.
    write_file(dir_.file("wide.prm"), word + "\r\n%&" + std::string(198, ' ') + "\r\n");
    RunOptions options;
    options.cwd = dir_.path();
    options.env = {{"CAE_CLOCK", testutil::kFixedClock}};
    options.timeout_seconds = 30;
    // 16777216 and 10631108 words are refused at this width before 2 is taken, giving three
    // prompts that show /1/.
    options.input = "wide.prm\n16777216\n10631108\n2\nn\nn\nexit\n";
    // A file-size limit, so that a wrongly accepted size cannot fill the disk.
    RunResult r = run_program("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 64; exec promgen"}, options);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(count_of(r.out, words_prompt(1)), 3u) << r.out;
    // One word of 200 ones is added before the padded end record.
    EXPECT_EQ(file("wide.prm"), word + "\r\n" + std::string(200, '1') + "\r\n%&" +
                                    std::string(198, ' ') + "\r\n");
}

TEST_F(PromgenSession, WorksOnATerminalAndEndsAtControlD) {
    // \x04 is Control-D, which a terminal turns into end of input; the editor then saves as on
    // exit, leaving word 1 as ones.
    RunResult r = run("t.prm\n2\nn\nn\n8\n00000011\n\x04", {}, true);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(file("t.prm"), "00000011\r\n11111111\r\n%&      \r\n");
}

}  // namespace
