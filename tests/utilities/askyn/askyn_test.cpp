// The key-choice tool: key lists with hexadecimal codes, case and the exit code.
#include "utilities/askyn/askyn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testutil/testutil.h"

using testutil::run_program;
using testutil::RunOptions;

namespace {

std::vector<int> keys_of(const char* text) {
    std::vector<int> keys(64);
    keys.resize(askyn_build_keys(text, keys.data(), keys.size()));
    return keys;
}

TEST(AskynKeys, ListIsBuiltFromCharactersAndDollarCodes) {
    struct Case {
        const char* text;
        std::vector<int> expected;
    } cases[] = {
        {"YN", {'Y', 'N'}},
        {"$01B", {0x1B}},
        {"a$01Bb", {'a', 0x1B, 'b'}},
        {"$00d$00a", {0x0D, 0x0A}},
        {"$1b.", {0x1B}},                 // digits at the start of the three characters
        {"$", {'$'}},                     // fewer than three characters after '$'
        {"x$0", {'x', '$', '0'}},
        {"x$0a", {'x', '$', '0', 'a'}},
        {"$zzzab", {'a', 'b'}},           // a code that does not scan takes no position
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(keys_of(c.text), c.expected) << c.text;
}

TEST(AskynKeys, ListIsCutAtTheCapacity) {
    int keys[2];
    EXPECT_EQ(askyn_build_keys("abcd", keys, 2), 2u);
    EXPECT_EQ(keys[1], 'b');
}

// The program, run with the keys on its stdin (a pipe): exit code and output.
struct ProgramCase {
    std::vector<std::string> args;
    std::string input;
    int exit_code;
};

TEST(AskynProgram, ExitCodeIsThePositionOfTheFirstListedKey) {
    ProgramCase cases[] = {
        {{"YN"}, "n", ASKYN_END_OF_INPUT},       // case counts: n is not listed, input ends
        {{"YN", "/i"}, "n", 1},
        {{"YN", "/I"}, "y", 0},
        {{"yn", "/i"}, "N", 1},
        {{"YN", "i"}, "n", ASKYN_END_OF_INPUT},  // an option must begin with '/'
        {{"YN"}, "xyzN", 1},                     // unlisted keys are passed over
        {{"YNY"}, "Y", 0},                       // the first equal entry counts
        {{"$01B"}, "\x1b", 0},
        {{"ab$01B"}, "q\x1b", 2},
        {{"a$0"}, "$", 1},
        {{"a$0"}, "0", 2},
        {{"$zzzab"}, "b", 1},
        {{"$00dx"}, "\r", 0},
        {{"H"}, std::string("\0H", 2), 0},       // an extended key: 0, then its code
        {{"x"}, std::string("\0x", 2), 0},
        {{""}, "abc", ASKYN_END_OF_INPUT},       // empty list: no key ends it
        {{}, "abc", ASKYN_END_OF_INPUT},
        {{"YN"}, "", ASKYN_END_OF_INPUT},
    };
    for (const ProgramCase& c : cases) {
        RunOptions options;
        options.input = c.input;
        options.timeout_seconds = 20;
        auto r = run_program("askyn", c.args, options);
        std::string label = (c.args.empty() ? std::string("<none>") : c.args[0]) + " / " + c.input;
        EXPECT_EQ(r.exit_code, c.exit_code) << label;
        EXPECT_EQ(r.out, "") << label;           // the tool prints nothing
    }
}

TEST(AskynProgram, KeysOnATerminalNeedNoEnter) {
    RunOptions options;
    options.use_pty = true;
    options.input = "xn";                        // no line end: raw keys
    options.timeout_seconds = 20;
    auto r = run_program("askyn", {"YN", "/i"}, options);
    EXPECT_EQ(r.exit_code, 1);
}

}  // namespace
