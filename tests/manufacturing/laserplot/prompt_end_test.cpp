// laserplot when the input ends at its questions, also at the question a failing port asks:
// the picture is abandoned, the program ends with exit code 0 at the next picture question.
#include <gtest/gtest.h>

#include <string>

#include "testutil/testutil.h"

namespace {

using testutil::RunOptions;
using testutil::RunResult;
using testutil::TempDir;
using testutil::write_file;

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(LaserplotInputEnds, AtEveryQuestionAndAtAFailingPort) {
    TempDir dir;
    write_file(dir.file("device.ini"), "%TERMINAL\nVGA\n%&\n");
    write_file(dir.file("cae.lgn"), "%LOGICAL NAMES\n%PROGRAMS\nlaserplot L\n%&\n");
    write_file(dir.file("pic.mf"),
               "GKSM Track plan\r\nGKSM 500 A4 4.00 2.00 1.00000 0.50000\r\nGKSM 11 2 0.1 0.1 0.9 0.4\r\nGKSM 0\r\n");
    // An unmapped serial port takes nothing: every write to it fails.
    const std::string failure = "\nWrite failure to port COM1, try again?";
    const std::string picture = "Metafile name : ";
    struct Row {
        const char* input;
        size_t failures;    // times the failure question is asked
        std::string tail;   // the end of the console output
    };
    const Row rows[] = {
        {"", 0, "Printer port (LPT1) : "},
        {"PRN\n", 0, "Can't open PRN\nPrinter port (LPT1) : "},
        {"COM1\n", 0, "Printer port (LPT1) : " + picture},
        {"COM1\nnone.mf\n", 0, "Can't open none.mf\n" + picture},
        {"COM1\npic.mf\n", 1, failure + picture},
        {"COM1\npic.mf\ny\n", 2, failure + failure + picture},
        {"COM1\npic.mf\nn\n", 1, failure + picture},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        RunOptions options;
        options.cwd = dir.path();
        options.env = {{"CAE_CLOCK", testutil::kFixedClock}, {"FG_DISPLAY", "headless"}};
        options.unset_env = {"CAE_PORT_LPT1", "CAE_PORT_COM1"};
        options.input = row.input;
        options.timeout_seconds = 60;
        RunResult r = testutil::run_program("laserplot", {}, options);
        EXPECT_EQ(r.exit_code, 0) << r.out;
        EXPECT_EQ(count_of(r.out, failure), row.failures) << r.out;
        ASSERT_GE(r.out.size(), row.tail.size()) << r.out;
        EXPECT_EQ(r.out.substr(r.out.size() - row.tail.size()), row.tail) << r.out;
    }
}

}  // namespace
