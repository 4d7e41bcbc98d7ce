// The defaults file "<design>.ex": written line by line as worked out by hand, read back
// through the checks of typed answers, with a bad or short file changing no more than it
// holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "example.h"
#include "simulation/simcontrol/scdefaults.h"
#include "simulation/simcontrol/scvalues.h"
#include "simulation/simcontrol/simctl.h"
#include "testutil/testutil.h"

namespace {

std::string join(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// The file of a design "DEMO" at the start values: 1 header line, 36 item lines, 12 texts,
// 13 numbers.
std::vector<std::string> start_file() {
    std::vector<std::string> l = {"DEFAULT VALUES 1", "simcontrol 2.2.3", "DEMO", "", "98 %", "", " <unspec>",
                                  " <unspec>", "00  05  00"};
    for (int i = 0; i < 6; ++i) l.push_back("<unspec>");   // Priority .. Batch queue
    for (const char* t : {"50", "YES", "NO", "YES", "NO", "NO", "NO", "<unspec>", "NO", "NO", "NO", "-->", "-->",
                          "<unspec>"})
        l.push_back(t);
    for (int i = 0; i < 8; ++i) l.push_back("");   // the buttons
    for (const char* t : {"", "98", " <unspec>", " <unspec>", "00  05  00"}) l.push_back(t);
    for (int i = 0; i < 6; ++i) l.push_back("<unspec>");
    l.push_back("");                               // average wire length
    for (const char* n : {"300", "50", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}) l.push_back(n);
    return l;
}

class ScDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        simctl_reset();
        ASSERT_EQ(sc_set_design("DEMO"), SC_ACCEPTED);
    }
    void TearDown() override { simctl_reset(); }
    SimControlState& s = simctl_state();
    testutil::TempDir dir{true};
};

TEST_F(ScDefaultsTest, StartValuesWriteSixtyTwoLinesWorkedByHand) {
    std::vector<std::string> expected = start_file();
    ASSERT_EQ(expected.size(), 62u);
    EXPECT_EQ(sc_defaults_text(), join(expected));
    // The file is named after the design in lower case.
    ASSERT_EQ(sc_load_save_defaults(0), 1);
    EXPECT_EQ(testutil::read_file(dir.file("demo.ex")), join(expected));
}

TEST_F(ScDefaultsTest, ChangedValuesGoToTheirLines) {
    screxample::set_values();
    std::vector<std::string> expected = screxample::ex_lines();
    ASSERT_EQ(expected.size(), 62u);
    EXPECT_EQ(sc_defaults_text(), join(expected));
    // Read back into a fresh state, the file gives the same values.
    simctl_reset();
    ASSERT_EQ(sc_set_design("DEMO"), SC_ACCEPTED);
    ASSERT_EQ(sc_defaults_read(join(expected)), 1);
    EXPECT_EQ(sc_defaults_text(), join(expected));
}

TEST_F(ScDefaultsTest, ReadingTakesTheValuesAndKeepsTheCurrentDesign) {
    std::vector<std::string> l = start_file();
    l[2] = "OTHER";            // written for another design
    l[6] = " 12  30";          // After
    l[23] = "YES";             // Checkpoint
    l[37] = "750";
    l[38] = "90";
    l[39] = " 12  30";
    l[48] = "3";
    l[49] = "600";
    l[50] = "64";
    l[53] = "1";               // correlation NO
    l[56] = "1";               // corrections
    l[59] = "1";               // compressed
    l[60] = "1";
    l[61] = "-1";
    ASSERT_EQ(sc_defaults_read(join(l)), 1);
    EXPECT_EQ(s.design, "DEMO");
    EXPECT_EQ(sc_item_text(SC_DESIGN), "DEMO");
    EXPECT_EQ(sc_item_text(SC_AFTER), " 12  30");
    EXPECT_EQ(sc_item_text(SC_CHECKPOINT), "YES");
    EXPECT_EQ(s.sim_time_text, "750");
    EXPECT_EQ(s.block.sim_time, 750.0);
    EXPECT_EQ(s.quality_text, "90");
    EXPECT_EQ(s.batch[SC_BATCH_AFTER], " 12  30");
    EXPECT_EQ(s.wire_text, "3");
    EXPECT_EQ(s.block.max_cpu, 600);
    EXPECT_EQ(s.block.queue_length, 64);
    EXPECT_EQ(sc_item_text(SC_QUEUE), "64");
    EXPECT_EQ(sc_item_text(SC_CORRELATION), "NO");
    EXPECT_EQ(s.block.corrections, 1);
    EXPECT_EQ(s.compressed, 1);
    EXPECT_EQ(s.block.supply, 1);
    EXPECT_EQ(s.block.temperature, -1);
    EXPECT_EQ(sc_slider_marker(SC_TEMPERATURE), 1890);
    // Read back, the state writes the same file (apart from the design line).
    l[2] = "DEMO";
    l[3] = "750 ns";
    l[4] = "90 %";
    l[15] = "64";
    l[18] = "NO";
    l[21] = "YES";
    l[25] = "YES";
    l[28] = "3 cm";
    EXPECT_EQ(sc_defaults_text(), join(l));
}

TEST_F(ScDefaultsTest, ValuesOfTheFileGoThroughTheChecksOfTypedAnswers) {
    struct Case {
        size_t line;          // 0-based line of the start file
        std::string text;
        std::string item;     // what the field shows afterwards
        int field;
    };
    const std::vector<Case> cases = {
        {37, "-20", "", SC_SIM_TIME},            // negative time: the start value (empty) stays
        {37, "1.5", "", SC_SIM_TIME},
        {38, "101", "98 %", SC_QUALITY},
        {38, "high", "98 %", SC_QUALITY},
        {48, "-4", "<unspec>", SC_WIRE},
        {50, "0", "50", SC_QUEUE},               // queue 1..32767
        {50, "65586", "50", SC_QUEUE},
        {51, "2", "YES", SC_RACE},               // bytes 0 or 1
        {53, "-1", "YES", SC_CORRELATION},
        {57, "40000", "<unspec>", SC_X_LIMIT},
        {59, "7", "NO", SC_COMPRESSED},
        {60, "5", "-->", SC_SUPPLY},             // sliders -1..1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        simctl_reset();
        ASSERT_EQ(sc_set_design("DEMO"), SC_ACCEPTED);
        std::vector<std::string> l = start_file();
        l[c.line] = c.text;
        l[61] = "1";   // the number after them is still read
        ASSERT_EQ(sc_defaults_read(join(l)), 1);
        EXPECT_EQ(sc_item_text(c.field), c.item);
        EXPECT_EQ(s.block.supply, 0);
        EXPECT_EQ(s.block.temperature, 1);
    }
}

TEST_F(ScDefaultsTest, ChipDesignReadWithCorrelationOffTurnsCorrelationOn) {
    std::vector<std::string> l = start_file();
    l[52] = "1";
    l[53] = "1";
    ASSERT_EQ(sc_defaults_read(join(l)), 1);
    EXPECT_EQ(s.block.chip, 1);
    EXPECT_EQ(s.block.correlation, 0);
}

TEST_F(ScDefaultsTest, AShortOrBrokenFileKeepsWhatItDoesNotHold) {
    std::vector<std::string> l = start_file();
    l[37] = "900";
    l[50] = "99";
    // Ends after the simulated-time text: the time is read, the rest keeps its values.
    std::vector<std::string> shorter(l.begin(), l.begin() + 38);
    ASSERT_EQ(sc_defaults_read(join(shorter)), 1);
    EXPECT_EQ(s.sim_time_text, "900");
    EXPECT_EQ(s.block.queue_length, 50);

    // A word that is not a number ends the numbers there.
    simctl_reset();
    l[51] = "1";
    l[52] = "x";
    l[53] = "1";
    ASSERT_EQ(sc_defaults_read(join(l)), 1);
    EXPECT_EQ(s.block.queue_length, 99);
    EXPECT_EQ(s.block.race, 1);
    EXPECT_EQ(s.block.correlation, 0);

    // The numbers are free-format: several on a line count in order.
    simctl_reset();
    std::vector<std::string> packed(l.begin(), l.begin() + 49);
    packed.push_back("300 77 1");
    packed.push_back("1");
    ASSERT_EQ(sc_defaults_read(join(packed)), 1);
    EXPECT_EQ(s.block.queue_length, 77);
    EXPECT_EQ(s.block.race, 1);
    EXPECT_EQ(s.block.chip, 1);
}

TEST_F(ScDefaultsTest, AFileWithoutItsFirstLineIsNotRead) {
    for (const std::string& bytes : {std::string(""), std::string("DEFAULTS 1\n900\n"),
                                     std::string("default values 1\n"), std::string("\nDEFAULT VALUES 1\n")}) {
        SCOPED_TRACE(bytes);
        simctl_reset();
        std::vector<std::string> l = start_file();
        EXPECT_EQ(sc_defaults_read(bytes + join(std::vector<std::string>(l.begin() + 1, l.end()))), 0);
        EXPECT_EQ(sc_defaults_text().substr(0, 17), "DEFAULT VALUES 1\n");
        EXPECT_EQ(s.kept_text[SC_AFTER], " <unspec>");
    }
    // Any version number is read; CR LF line ends too.
    std::string crlf;
    std::vector<std::string> l = start_file();
    l[0] = "DEFAULT VALUES 7";
    l[37] = "333";
    for (const std::string& line : l) crlf += line + "\r\n";
    EXPECT_EQ(sc_defaults_read(crlf), 1);
    EXPECT_EQ(s.sim_time_text, "333");
}

TEST_F(ScDefaultsTest, LoadingNeedsADesignAndAFile) {
    EXPECT_EQ(sc_load_save_defaults(1), 0);   // no DEMO.ex yet
    std::vector<std::string> l = start_file();
    l[37] = "1234";
    testutil::write_file(dir.file("DEMO.EX"), join(l));   // found without regard to case
    EXPECT_EQ(sc_load_save_defaults(1), 1);
    EXPECT_EQ(s.sim_time_text, "1234");
    simctl_reset();
    EXPECT_EQ(sc_load_save_defaults(1), 0);   // "<unspec>"
    EXPECT_EQ(sc_load_save_defaults(0), 0);
    EXPECT_FALSE(testutil::file_exists(dir.file("<unspec>.ex")));
}

}  // namespace
