// The key-choice tool: key lists with hexadecimal codes, case and the exit code.
#include "utilities/askyn/askyn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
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

// A byte script for the decoder: PLAT_KEY_NONE stands for a pause longer than the
// escape time (a timed read sees nothing; a waiting read goes on behind it).
std::vector<int> g_bytes;
size_t g_next = 0;

int script_wait() {
    while (g_next < g_bytes.size() && g_bytes[g_next] == PLAT_KEY_NONE) ++g_next;
    return g_next < g_bytes.size() ? g_bytes[g_next++] : PLAT_KEY_EOF;
}
int script_within(int) {
    if (g_next >= g_bytes.size()) return PLAT_KEY_EOF;
    int b = g_bytes[g_next++];
    return b;
}

// Loads the byte script ('|' is a pause) and forgets codes still owed.
void load(const std::string& bytes, bool pause_at_end = false) {
    askyn_reset_for_tests();
    g_bytes.clear();
    g_next = 0;
    for (char c : bytes) g_bytes.push_back(c == '|' ? PLAT_KEY_NONE : static_cast<unsigned char>(c));
    if (pause_at_end) g_bytes.push_back(PLAT_KEY_NONE);
}

int script_key() {
    static const AskynByteSource source = {script_wait, script_within};
    return askyn_decode_key(source);
}

std::vector<int> decoded(const std::string& bytes, bool pause_at_end = false) {
    load(bytes, pause_at_end);
    std::vector<int> keys;
    for (int k = script_key(); k >= 0; k = script_key()) keys.push_back(k);
    return keys;
}

TEST(AskynTerminalKeys, EscapeSequencesAreOneExtendedKey) {
    // '|' marks a pause between bytes.
    struct Case {
        const char* bytes;
        std::vector<int> keys;
    } cases[] = {
        {"\x1b[A", {0, 72}},              // Up
        {"\x1b[B\x1b[C\x1b[D", {0, 80, 0, 77, 0, 75}},
        {"\x1bOA", {0, 72}},              // Up in application mode
        {"\x1b[H\x1b[F", {0, 71, 0, 79}},
        {"\x1b[1~\x1b[4~\x1b[5~\x1b[6~", {0, 71, 0, 79, 0, 73, 0, 81}},
        {"\x1b[2~\x1b[3~", {0, 82, 0, 83}},
        {"\x1bOP\x1bOS", {0, 59, 0, 62}},   // F1, F4
        {"\x1b[15~\x1b[21~\x1b[24~", {0, 63, 0, 68, 0, 134}},   // F5, F10, F12
        {"\x1b[[A\x1b[[E", {0, 59, 0, 63}},   // the Linux console's F1, F5
        {"\x1b[1;5A", {0, 72}},           // Ctrl-Up reads as Up
        {"\x1b[Z", {0, 15}},              // Shift-Tab
        {"\x1b[99~y", {'y'}},             // no key of ours: passed over
        {"\x1b|y", {27, 'y'}},            // a lone ESC, then a key
        {"\x1bq", {27, 'q'}},             // ESC and a byte that starts no sequence
        {"a\x1b[Ab", {'a', 0, 72, 'b'}},
        {"\x1b", {27}},                   // ESC at the end of the input
        {"\x1b[", {}},                    // cut short by the end of the input
    };
    for (const Case& c : cases) EXPECT_EQ(decoded(c.bytes), c.keys) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(decoded("\x1b", true), std::vector<int>{27}) << "ESC, then nothing for a while";
    EXPECT_EQ(decoded("\x1b[|A"), std::vector<int>({'A'})) << "a sequence that stops half-way is dropped";
}

TEST(AskynTerminalKeys, WaitTakesTheScanCodeOfAnArrowKey) {
    // Escape and 'H' (72, the scan code of Up) listed: Up chooses 'H', not Escape.
    int keys[] = {27, 'H'};
    load("\x1b[A");
    EXPECT_EQ(askyn_wait(keys, 2, false, script_key), 1);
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

TEST(AskynProgram, ArrowKeysOnATerminalAreNotEscape) {
    struct Case {
        std::string input;
        int exit_code;
    } cases[] = {
        {"\x1b[A", 1},   // Up: 0 and 72 ('H')
        {"\x1bOB", 2},   // Down: 0 and 80 ('P')
        {"\x1b", 0},     // a lone ESC stays Escape
    };
    for (const Case& c : cases) {
        RunOptions options;
        options.use_pty = true;
        options.input = c.input;
        options.timeout_seconds = 20;
        auto r = run_program("askyn", {"$01BHP"}, options);
        EXPECT_EQ(r.exit_code, c.exit_code) << testing::PrintToString(c.input);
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
