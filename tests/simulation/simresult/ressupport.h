// Support of the result analysis's tests: the hand-built result of the demo design copied
// into a scratch directory (tests/fixtures/simresult), files changed in place, and the
// dialogue captured with scripted answers.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "testutil/testutil.h"

namespace restest {

// The fixture files: the demo design's network, stimuli connection, pin and library files,
// its result in the text form (demo.sir, connection delay) and in the binary form
// (demo.que, no connection delay).
extern const char* const kFixtureFiles[];

// The statistics of the text result demo.sir, worked out from its records (without the
// blank line before them and the question after them).
extern const char* const kDemoStatistics;

// A scratch directory holding a copy of the fixture files; the process works inside it.
class Scratch {
public:
    Scratch();
    ~Scratch();
    std::string read(const std::string& name) const;
    void write(const std::string& name, const std::string& bytes) const;
    void remove(const std::string& name) const;
    // Replaces the first occurrence of from by to in a file (the test fails when absent).
    void replace(const std::string& name, const std::string& from, const std::string& to) const;
    testutil::TempDir dir{true};
};

// The program run headless in the scratch folder on an input script (script.txt), with the
// fixed clock and its dialogue logged to dialogue.log.
// env is added to the program's environment.
testutil::RunResult run_headless(const Scratch& s, const std::string& script,
                                 const std::vector<std::string>& args = {},
                                 const std::map<std::string, std::string>& env = {});

// The dialogue of the result analysis captured: shown texts and logged messages (as
// "LOG:" and the message, then a line feed) go to said in order; prompts too ("ASK:" and
// the prompt, a line feed), each answered from the front of answers (empty when none is
// left). The error log "cae.err" is not written.
struct Dialogue {
    Dialogue();
    ~Dialogue();
    std::string said;
    std::deque<std::string> answers;
};
Dialogue& dialogue();

// A text record of 80 columns and its CR LF, as the text result holds record n (1-based).
std::string text_record(const std::string& file, int n);
// The text result with record n replaced by an 80-column line.
std::string with_record(const std::string& file, int n, const std::string& record);

}  // namespace restest
