// promgen when the input ends at a question that other sessions leave answered: a refused
// file, a refused size, the help pages and a refused word. The program ends there with exit
// code 0, the PROM file whole (or never made) and the hand-over file written back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testutil/testutil.h"

namespace {

using testutil::read_file;
using testutil::RunOptions;
using testutil::RunResult;
using testutil::TempDir;
using testutil::write_file;

const std::string SAVED = "PROM content saved in file = e.prm\n";
const std::string WORDS = "Number of words in ROM  /0/ = ";
const std::string TWO_WORDS = "1111\r\n1111\r\n%&  \r\n";

TEST(PromgenInputEnds, AtEveryKindOfQuestion) {
    TempDir dir;
    write_file(dir.file("device.ini"), "%TERMINAL\nVGA\n%&\n");
    write_file(dir.file("cae.lgn"), "%LOGICAL NAMES\n%PROGRAMS\nmenu M\npromgen R\n%&\n");
    const std::string junk = "no PROM\r\n";
    struct Row {
        const char* input;
        std::string tail;   // the end of the console output
        std::string prom;   // e.prm afterwards ("" when it was never made)
    };
    const Row rows[] = {
        // A file that is no PROM file is refused; the input ends at the name asked again.
        {"junk.txt\n", "I'll check if it's a PROM/ROM-file.\nFile isn't a PROM-file. New PROM file name = \n", ""},
        // A refused size is asked again.
        {"e.prm\nx\n", WORDS + WORDS + "\n", ""},
        // Past the last help page the question is asked again.
        {"?\n?\n", "Can't open /korvin/doc/promgen/promaa.p2\nPROM file name = \n", ""},
        // At the editor's help prompt: what the editor holds is saved, as at its own prompt.
        {"e.prm\n2\nn\nn\n4\n?\n", "More <?> else <CR>.\n" + SAVED, TWO_WORDS},
        // A refused word is shown once, the same word asked again.
        {"e.prm\n2\nn\nn\n4\n12\n", "    0 :1111    ??12??\n    0 :1111  \n" + SAVED, TWO_WORDS},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        write_file(dir.file("junk.txt"), junk);
        std::remove(dir.file("e.prm").c_str());
        std::remove(dir.file("def1.tmp").c_str());
        RunOptions options;
        options.cwd = dir.path();
        options.env = {{"CAE_CLOCK", testutil::kFixedClock}, {"FG_DISPLAY", "headless"}};
        options.input = row.input;
        options.timeout_seconds = 30;
        RunResult r = testutil::run_program("promgen", {}, options);
        EXPECT_EQ(r.exit_code, 0) << r.out;
        ASSERT_GE(r.out.size(), row.tail.size()) << r.out;
        EXPECT_EQ(r.out.substr(r.out.size() - row.tail.size()), row.tail) << r.out;
        EXPECT_EQ(read_file(dir.file("e.prm")), row.prom);
        EXPECT_EQ(read_file(dir.file("junk.txt")), junk);
        EXPECT_EQ(read_file(dir.file("def1.tmp")), "%DESIGN\r\n<unspec>\r\n%&\r\n");
    }
}

}  // namespace
