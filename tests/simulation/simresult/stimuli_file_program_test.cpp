// The simresult program refusing a stimuli connection file that is not whole, as a user
// meets it: the numbered message logged and shown, and the design prompt again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resscript.h"
#include "ressupport.h"
#include "testutil/testutil.h"

namespace {

using restest::Scratch;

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
        s.write("script.txt", "type demo\ntype quit\n");
        testutil::RunOptions o;
        o.cwd = s.dir.path();
        o.env = {{"FG_DISPLAY", "headless"},
                 {"CAE_INPUT", s.dir.file("script.txt")},
                 {"CAE_CLOCK", testutil::kFixedClock},
                 {"CAE_DIALOGUE_LOG", s.dir.file("dialogue.log")}};
        testutil::RunResult r = testutil::run_program("simresult", {}, o);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        std::string said = s.read("dialogue.log");
        EXPECT_NE(said.find(std::string(c.message) + "\nDesign file (or QUIT to abort) /demo/ = "), std::string::npos)
            << said;
        EXPECT_EQ(s.read("cae.err"), std::string("1991-10-08,13:53:39\r\n") + c.message + "\r\n");
        EXPECT_EQ(said.find("Press ENTER to continue"), std::string::npos) << said;   // no statistics
    }
}

}  // namespace
