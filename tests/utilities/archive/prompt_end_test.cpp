// archive when the input ends at each of its questions: the program ends as EXI does (exit
// code 0, the design written to the hand-over file), the archive and the working files as
// they were, no temporary archive left.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testutil/testutil.h"

namespace {

using testutil::file_exists;
using testutil::read_file;
using testutil::RunOptions;
using testutil::RunResult;
using testutil::TempDir;
using testutil::write_file;

// Runs the archive program in the test directory with the given text on stdin, CAE_CLOCK set to
// testutil's fixed value, FG_DISPLAY set to headless, CAE_DRIVE_C removed from the environment and
// a 30-second limit.
RunResult run_archive(const TempDir& dir, const std::string& input) {
    RunOptions options;
    options.cwd = dir.path();
    options.env = {{"CAE_CLOCK", testutil::kFixedClock}, {"FG_DISPLAY", "headless"}};
    options.unset_env = {"CAE_DRIVE_C"};
    options.input = input;
    options.timeout_seconds = 30;
    return testutil::run_program("archive", {}, options);
}

TEST(ArchiveInputEnds, AtEveryQuestionAsExiDoes) {
    TempDir dir;
    write_file(dir.file("device.ini"), "%TERMINAL\nVGA\n%&\n");
    write_file(dir.file("cae.lgn"), "%LOGICAL NAMES\n%PROGRAMS\nmenu M\narchive A\n%&\n");
    const std::string defaults = "DEFAULT VALUES\r\n1.0\r\n";
    write_file(dir.file("demo.nx"), defaults);
    // Builds the baseline: archives demo as version V1 with empty comments, then leaves with EXI,
    // so every later row can be checked against an unchanged demo.arc.
    RunResult first = run_archive(dir, "demo\nARC\n\nV1\n$\n$\n\nEXI\n");
    ASSERT_EQ(first.exit_code, 0) << first.out;
    const std::string archive = read_file(dir.file("demo.arc"));
    // The stored entry for DEMO.nx must carry the working file's text, so the baseline really
    // holds the design.
    ASSERT_NE(archive.find("&&&&& DEMO.nx S 80\r\nDEFAULT VALUES\r\n"), std::string::npos) << archive;

    const std::string FURTHER = "Other files you want to store within this design, if none <CR>:  : ";
    const std::string supersede = "DEMO.nx already exists. Supersede it? /Yes/ ";
    struct Row {
        const char* input;
        std::string said;   // shown exactly once (empty: nothing to look for)
        std::string tail;   // the end of the console output
    };
    // Each input stops just after one question, and each tail ends with that question's prompt, so
    // the run must have reached the prompt before its input ran out.
    const Row rows[] = {
        {"", "", "Design name =  : "},
        {"demo\n", "", "Old\nA>"},
        {"demo\nARC\n", "", "A>Level: /Brief/"},
        {"demo\nARC\nx\n", "X is not a valid command\nValid commands are: \nAll     Brief\n", "Brief\nLevel: /Brief/"},
        {"demo\nARC\n?\n", "", "\nLevel: /Brief/"},
        {"demo\nARC\n\n", "", "Level: /Brief/Version:  : "},
        {"demo\nARC\n\n\n", "No version id. given", "Version:  : No version id. givenVersion:  : "},
        {"demo\nARC\n\nV2\n", "", "Version:  : Comments for this version (End with '$'):\n"},
        {"demo\nARC\n\nV2\nnot ended\n", "", "Comments for this version (End with '$'):\n"},
        {"demo\nARC\n\nV2\n$\n", "Storing: DEMO.nx (OK)\n", FURTHER},
        {"demo\nARC\n\nV2\n$\nmissing.txt\n", "Can't find MISSING.TXT\n", "Can't find MISSING.TXT\n" + FURTHER},
        {"demo\nRET\n", "", "A>Version:  : "},
        {"demo\nRET\nV1\n", "", "A>Version:  : " + supersede},
        {"demo\nRET\nV1\nmaybe\n", "Yes or No!\n", supersede + "Yes or No!\n" + supersede},
        {"demo\nDEL\n", "", "A>Version:  : "},
        {"demo\nINS\n", "", "A>Version (All) : "},
        {"demo\nDES\n", "", "A>New design:  (DEMO) : "},
        {"demo\nARC?\n", "", "\nA>"},
        {"demo\nwhat\n", "Illegal command!\n", "\nA>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        // Removing the hand-over file first means the contents checked below come from this run,
        // not from an earlier row.
        std::remove(dir.file("def1.tmp").c_str());
        RunResult r = run_archive(dir, row.input);
        EXPECT_EQ(r.exit_code, 0) << r.out;
        // Needed before substr: if the output were shorter than the tail, size() minus tail size
        // would wrap and substr would throw.
        ASSERT_GE(r.out.size(), row.tail.size()) << r.out;
        EXPECT_EQ(r.out.substr(r.out.size() - row.tail.size()), row.tail) << r.out;
        if (!row.said.empty()) {
            // A second search starting one byte past the first hit fails the row if a message is
            // printed again, for example on a retried prompt.
            size_t at = r.out.find(row.said);
            EXPECT_NE(at, std::string::npos) << r.out;
            EXPECT_EQ(r.out.find(row.said, at + 1), std::string::npos) << "said twice: " << r.out;
        }
        // Ending at any question must leave the archive as the baseline left it, with no leftover
        // demo.tmp and the working file untouched.
        EXPECT_EQ(read_file(dir.file("demo.arc")), archive);
        EXPECT_FALSE(file_exists(dir.file("demo.tmp")));
        EXPECT_EQ(read_file(dir.file("demo.nx")), defaults);
        // Before a design is chosen the hand-over file keeps the one it named (none here).
        EXPECT_EQ(read_file(dir.file("def1.tmp")),
                  row.input[0] ? "%DESIGN\r\nDEMO\r\n%&\r\n" : "%DESIGN\r\n<unspec>\r\n%&\r\n");
    }
}

}  // namespace
