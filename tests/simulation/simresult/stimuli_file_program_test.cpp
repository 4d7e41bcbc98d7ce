// The simresult program refusing a stimuli connection file that is not whole, as a user
// meets it: the numbered message logged and shown, and the design prompt again; and the
// files its reading takes that a stricter one would not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resscript.h"
#include "ressupport.h"
#include "testutil/testutil.h"

namespace {

using restest::Scratch;

// The program run headless in the scratch folder on an input script.
testutil::RunResult run(const Scratch& s, const std::string& script) { return restest::run_headless(s, script); }

struct Case {
    const char* what;
    const char* from;       // replaced in the demo's demo.et; null: the file is removed
    const char* to;
    const char* message;
};

const Case kCases[] = {
    {"no file", nullptr, nullptr, "TVK308 Missing demo.et"},
    {"an empty file", "", "", "TVK305 demo.et incomplete"},
    {"no data line", "%STIMULI DATA", "%STIMULI", "TVK305 demo.et incomplete"},
    {"a count that is no number", "STIMULI STIMULI 0 2", "STIMULI STIMULI 0 two", "TVK305 demo.et incomplete"},
    {"no connections", "%STIMULI CONNECTIONS", "%STIMULI", "TVK306 demo.et incomplete"},
    {"an entry without its name", "2 2 B", "2 2", "TVK306 demo.et incomplete"},
    {"an entry whose second number is a name", "2 2 B", "2 B B", "TVK306 demo.et incomplete"},
    {"counts that differ", "0 2\n1 1 A", "0 1\n1 1 A", "TVK307 Parameter mismatch in demo.et"},
};

TEST(SimresultStimuliFile, AFileThatIsNotWholeIsRefusedAndTheDesignPromptComesBack) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Scratch s;
        s.write("cae.lgn", restest::kLocalNames);
        if (!c.from) {
            s.remove("demo.et");
        } else if (!*c.from) {
            s.write("demo.et", "");
        } else {
            s.replace("demo.et", c.from, c.to);
        }
        testutil::RunResult r = run(s, "type demo\ntype quit\n");
        EXPECT_EQ(r.exit_code, 0) << r.err;
        std::string said = s.read("dialogue.log");
        EXPECT_NE(said.find(std::string(c.message) + "\nDesign file (or QUIT to abort) /demo/ = "), std::string::npos)
            << said;
        EXPECT_EQ(s.read("cae.err"), std::string("1991-10-08,13:53:39\r\n") + c.message + "\r\n");
        EXPECT_EQ(said.find("Press ENTER to continue"), std::string::npos) << said;   // no statistics
    }
}

// The result analysis reads the numbers of the file as reals from the start of each field
// ("2.0", "2e0" and "2x" are all 2; a count or number must be whole), and its search for
// "%STIMULI DATA" begins on the first line, which is also the stamp: such files load, a
// stamp that differs from the result's with the warning.
TEST(SimresultStimuliFile, NumbersReadAsRealsAndAHeadingOnTheFirstLineLoad) {
    const char* const kWarning = "The stimuli has been modified after the simulation run.\n";
    struct Accepted {
        const char* what;
        const char* et;
        bool warned;
    };
    const Accepted cases[] = {
        {"numbers written as reals",
         "1991-10-08,13:50:00\n%STIMULI DATA\nSTIMULI STIMULI 0.0 2e0 0 100 0.001 1 1\n%STIMULI CONNECTIONS\n"
         "0 2.0\n1.0 1e0 A\n2 2 B\n",
         false},
        {"numbers followed by letters",
         "1991-10-08,13:50:00\n%STIMULI DATA\nSTIMULI STIMULI 0 2pins 0 100 0.001 1 1\n%STIMULI CONNECTIONS\n"
         "0 2x\n1st 1 A\n2 2nd B\n",
         false},
        {"the heading on the first line",
         "%STIMULI DATA\nSTIMULI STIMULI 0 2 0 100 0.001 1 1\n%STIMULI CONNECTIONS\n0 2\n1 1 A\n2 2 B\n", true},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch s;
        s.write("cae.lgn", restest::kLocalNames);
        s.write("demo.et", c.et);
        testutil::RunResult r = run(s, "type demo\ntype\n" + restest::kQuit);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        std::string said = s.read("dialogue.log");
        EXPECT_NE(said.find(restest::kDemoStatistics), std::string::npos) << said;
        EXPECT_EQ(said.find(kWarning) != std::string::npos, c.warned) << said;
        EXPECT_FALSE(testutil::file_exists(s.dir.file("cae.err"))) << s.read("cae.err");
    }
}

}  // namespace
