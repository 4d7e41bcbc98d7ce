// The simulator started without arguments when its input ends at a question: without a
// design name nothing is simulated and nothing written (exit code 1 and the message of an
// illegal name); with the name given, an ended input at the result-form question is an
// empty answer, which takes the text form.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_fixture.h"
#include "testutil/testutil.h"

namespace {

using testutil::file_exists;
using testutil::read_file;

TEST(SimulatorInputEnds, AtTheDesignAndTheResultFormQuestions) {
    const std::string prompts = "\nsimulator 2.0\nDesign name: ASCII queue file (y): ";
    const std::string refused = "\nExecution terminated due to call of error procedure\n"
                                "Message: TVK618 Illegal design name: \n";
    struct Row {
        const char* input;
        int exit_code;
        bool simulated;   // pulse.sir written in the text form
    };
    const Row rows[] = {
        {"", 1, false},
        {"pulse", 1, false},   // a name without its line end was never given
        {"pulse\n", 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        testutil::TempDir dir;
        ASSERT_TRUE(simrun::write_design(dir.path(), "pulse", simrun::kPulse));
        size_t files_before = std::distance(std::filesystem::directory_iterator(dir.path()), {});
        testutil::RunOptions o;
        o.cwd = dir.path();
        o.env["CAE_CLOCK"] = testutil::kFixedClock;
        o.input = row.input;
        o.timeout_seconds = 60;
        testutil::RunResult r = testutil::run_program("simulator", {}, o);
        EXPECT_EQ(r.exit_code, row.exit_code) << r.out << r.err;
        EXPECT_EQ(r.out.substr(0, prompts.size()), prompts) << r.out;
        if (row.simulated) {
            EXPECT_EQ(read_file(dir.file("pulse.sir")).compare(0, 10, "Simulation"), 0);
            continue;
        }
        EXPECT_EQ(r.out, prompts + refused);
        // Nothing read, nothing written: the parameter block is still there.
        EXPECT_TRUE(file_exists(dir.file("pulse.sys")));
        EXPECT_FALSE(file_exists(dir.file("pulse.sir")));
        EXPECT_FALSE(file_exists(dir.file(".mes")));
        EXPECT_EQ(static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir.path()), {})),
                  files_before);
    }
}

}  // namespace
