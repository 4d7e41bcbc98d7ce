// The values of the simulation-control form: every refusal leaves the kept value, the
// toggles keep chip design and correlation together, the sliders decide by the pick's x,
// and the fields show the values kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simulation/simcontrol/scvalues.h"
#include "simulation/simcontrol/simctl.h"

namespace {

// Fixture around the shared control state: s is a reference to what the sc_ setters change and
// sc_item_text shows, so tests arrange a kept value by writing fields of s directly.
class ScValuesTest : public ::testing::Test {
protected:
    // Reset before and after each test, so no test's values reach the next test or another suite
    // in the same binary.
    void SetUp() override { simctl_reset(); }
    void TearDown() override { simctl_reset(); }
    SimControlState& s = simctl_state();
};

// Each case first stores "OLD" as a known accepted name. A refused candidate must then leave both
// the stored design and its field text at "OLD".
TEST_F(ScValuesTest, DesignNamesOutsideTheSharedRuleAreRefusedAndTheOldNameStays) {
    struct Case {
        std::string name;
        bool accepted;
    };
    // The cases bracket the length limit (46 letters accepted, 47 refused) and refuse blanks, path
    // separators, a leading '-' and ';'.
    const std::vector<Case> cases = {
        {"DEMO", true},
        {"A-1_b", true},
        {std::string(46, 'N'), true},
        {"", false},
        {"A B", false},                  // a blank would split the simulator's arguments
        {"../DEMO", false},
        {"SUB/DEMO", false},
        {"SUB\\DEMO", false},
        {"-DEMO", false},
        {std::string(47, 'N'), false},   // the result header holds 46
        {"DEMO;X", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        simctl_reset();
        ASSERT_EQ(sc_set_design("OLD"), SC_ACCEPTED);
        ScRefusal r = sc_set_design(c.name);
        // Only accepted versus refused is checked here, not which refusal.
        EXPECT_EQ(r == SC_ACCEPTED, c.accepted);
        EXPECT_EQ(s.design, c.accepted ? c.name : "OLD");
        EXPECT_EQ(sc_item_text(SC_DESIGN), c.accepted ? c.name : "OLD");
    }
    // The third argument puts the typed name into the message.
    EXPECT_EQ(sc_refusal_text(SC_DESIGN, SC_BAD_DESIGN_NAME, "A B"),
              "Illegal design name: A B\nA name has 1 to 46 letters, digits, '_' or '-', not '-' first.\n");
}

// The rejected forms show that an exponent and a lone '.' do not count as real numbers. 100 is
// inside the range and 100.01 is not, so both ends are inclusive.
TEST_F(ScValuesTest, QualityFactorIsARealNumberFrom0To100KeptAsTyped) {
    struct Case {
        std::string text;
        ScRefusal result;
    };
    const std::vector<Case> cases = {
        {"99.5", SC_ACCEPTED}, {"100", SC_ACCEPTED}, {"0", SC_ACCEPTED},   {"50", SC_ACCEPTED},
        {"101", SC_OUT_OF_RANGE}, {"-1", SC_OUT_OF_RANGE}, {"100.01", SC_OUT_OF_RANGE},
        {"abc", SC_NOT_REAL},  {"9 8", SC_NOT_REAL}, {"1e2", SC_NOT_REAL}, {".", SC_NOT_REAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The text is set back to "98" before each case, so an unchanged "98" afterwards proves
        // the refusal kept the old value.
        s.quality_text = "98";
        EXPECT_EQ(sc_set_quality(c.text), c.result);
        // An accepted text is kept exactly as typed ("99.5" stays "99.5"), not reformatted.
        EXPECT_EQ(s.quality_text, c.result == SC_ACCEPTED ? c.text : "98");
    }
    EXPECT_EQ(sc_refusal_text(SC_QUALITY, SC_OUT_OF_RANGE), "Illegal value, must be in the range   0 <---> 100.\n");
    EXPECT_EQ(sc_refusal_text(SC_QUALITY, SC_NOT_REAL), "Illegal value, must be a real number.\n");
    s.quality_text = "99.5";
    // The field appends " %" to the kept text.
    EXPECT_EQ(sc_item_text(SC_QUALITY), "99.5 %");
    // Here an empty answer clears the value. For the queue and the X limit an empty answer instead
    // keeps the old value.
    EXPECT_EQ(sc_set_quality(""), SC_ACCEPTED);   // an empty answer empties the text
    EXPECT_EQ(s.quality_text, "");
}

// Queue range is 1..32767 and X limit range is -32767..32767. -32768 is refused even though it
// fits in 16 bits.
TEST_F(ScValuesTest, QueueLengthAndXLimitStayInTheirRangesAndAnEmptyAnswerShowsTheKeptValue) {
    struct Case {
        ScItem item;
        std::string text;
        ScRefusal result;
        std::string shown;   // the field after the answer (queue kept at 77, limit at 9)
    };
    const std::vector<Case> cases = {
        {SC_QUEUE, "1", SC_ACCEPTED, "1"},
        {SC_QUEUE, "32767", SC_ACCEPTED, "32767"},
        {SC_QUEUE, "", SC_ACCEPTED, "77"},
        {SC_QUEUE, "0", SC_OUT_OF_RANGE, "77"},
        {SC_QUEUE, "-3", SC_OUT_OF_RANGE, "77"},
        {SC_QUEUE, "32768", SC_OUT_OF_RANGE, "77"},      // would wrap to -32768 in 16 bits
        {SC_QUEUE, "65586", SC_OUT_OF_RANGE, "77"},      // would wrap to 50
        {SC_QUEUE, "99999999999999999999", SC_OUT_OF_RANGE, "77"},
        {SC_QUEUE, "12x", SC_BAD_PARAMETER, "77"},
        {SC_QUEUE, "1.5", SC_BAD_PARAMETER, "77"},
        {SC_X_LIMIT, "-32767", SC_ACCEPTED, "-32767"},
        {SC_X_LIMIT, "32767", SC_ACCEPTED, "32767"},
        {SC_X_LIMIT, "0", SC_ACCEPTED, "<unspec>"},
        {SC_X_LIMIT, "", SC_ACCEPTED, "9"},
        {SC_X_LIMIT, "-32768", SC_OUT_OF_RANGE, "9"},
        {SC_X_LIMIT, "32768", SC_OUT_OF_RANGE, "9"},
        {SC_X_LIMIT, "many", SC_BAD_PARAMETER, "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Known values before each case, so the shown column tells a refusal or an empty answer
        // (kept 77 or 9) from an accepted one.
        s.block.queue_length = 77;
        s.block.x_limit = 9;
        // The case's item selects which setter gets the text.
        ScRefusal r = c.item == SC_QUEUE ? sc_set_queue(c.text) : sc_set_x_limit(c.text);
        EXPECT_EQ(r, c.result);
        // An X limit of 0 is accepted but shows "<unspec>".
        EXPECT_EQ(sc_item_text(c.item), c.shown);
    }
    EXPECT_EQ(sc_refusal_text(SC_QUEUE, SC_OUT_OF_RANGE), "Illegal value, must be in the range   1 <---> 32767.\n");
    EXPECT_EQ(sc_refusal_text(SC_X_LIMIT, SC_OUT_OF_RANGE),
              "Illegal value, must be in the range -32767 <---> 32767.\n");
    EXPECT_EQ(sc_refusal_text(SC_QUEUE, SC_BAD_PARAMETER), "Illegal parameter!\n");
}

// Negative numbers and non-integers are refused with separate codes. The field shows " ns" or "
// cm" after the kept text.
TEST_F(ScValuesTest, TimeAndWireLengthAreIntegersThatCannotBeNegative) {
    struct Case {
        ScItem item;
        std::string text;
        ScRefusal result;
        std::string shown;   // time kept at "100", wire at "4"
    };
    const std::vector<Case> cases = {
        {SC_SIM_TIME, "2500", SC_ACCEPTED, "2500 ns"},
        {SC_SIM_TIME, "0", SC_ACCEPTED, "0 ns"},
        {SC_SIM_TIME, "", SC_ACCEPTED, ""},
        {SC_SIM_TIME, "-5", SC_NEGATIVE, "100 ns"},
        {SC_SIM_TIME, "2.5", SC_NOT_INTEGER, "100 ns"},
        {SC_SIM_TIME, "ten", SC_NOT_INTEGER, "100 ns"},
        {SC_WIRE, "10", SC_ACCEPTED, "10 cm"},
        {SC_WIRE, "", SC_ACCEPTED, "<unspec>"},
        {SC_WIRE, "-1", SC_NEGATIVE, "4 cm"},
        {SC_WIRE, "2.5", SC_NOT_INTEGER, "4 cm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The text and the numeric sim_time are set together, so both start as 100.
        s.sim_time_text = "100";
        s.block.sim_time = 100.0;
        s.wire_text = "4";
        ScRefusal r = c.item == SC_SIM_TIME ? sc_set_sim_time(c.text) : sc_set_wire(c.text);
        EXPECT_EQ(r, c.result);
        // An empty time shows an empty field, while an empty wire length shows "<unspec>".
        EXPECT_EQ(sc_item_text(c.item), c.shown);
    }
    ASSERT_EQ(sc_set_sim_time("2500"), SC_ACCEPTED);
    // An accepted time is also stored as the number the run block carries.
    EXPECT_EQ(s.block.sim_time, 2500.0);
    EXPECT_EQ(sc_refusal_text(SC_SIM_TIME, SC_NOT_INTEGER), "Illegal value, must be an integer.\n");
}

// sc_toggle returns the other item it changed as a side effect, or 0 if it changed none. The reset
// state is chip NO, correlation YES.
TEST_F(ScValuesTest, ChipDesignAndCorrelationTurnEachOther) {
    // Start: chip NO, correlation YES.
    EXPECT_EQ(sc_toggle(SC_CORRELATION), 0);   // correlation NO, chip stays NO
    EXPECT_EQ(sc_item_text(SC_CORRELATION), "NO");
    EXPECT_EQ(sc_toggle(SC_CHIP), SC_CORRELATION);   // chip YES needs correlation YES
    EXPECT_EQ(sc_item_text(SC_CHIP), "YES");
    EXPECT_EQ(sc_item_text(SC_CORRELATION), "YES");
    // The correlation field shows YES while block.correlation is 0, so the stored value is the
    // inverse of the text.
    EXPECT_EQ(s.block.correlation, 0);
    // Showing correlation NO (stored 1) forces chip back to 0, and the return value names SC_CHIP.
    EXPECT_EQ(sc_toggle(SC_CORRELATION), SC_CHIP);   // correlation NO turns chip NO
    EXPECT_EQ(s.block.chip, 0);
    EXPECT_EQ(s.block.correlation, 1);
    EXPECT_EQ(sc_toggle(SC_CHIP), SC_CORRELATION);
    // Turning chip off returns 0, and correlation stays shown YES (stored 0).
    EXPECT_EQ(sc_toggle(SC_CHIP), 0);   // chip NO leaves correlation alone
    EXPECT_EQ(s.block.correlation, 0);
}

// Each toggle flips its text from the reset value. Race starts at YES, and its stored value after
// the toggle is 1 while it shows NO, so race's text is inverted.
TEST_F(ScValuesTest, TogglesShowTheirBytesRaceAndCorrelationInverted) {
    struct Case {
        ScItem item;
        const char* before;
        const char* after;
    };
    const std::vector<Case> cases = {
        {SC_RACE, "YES", "NO"},     {SC_NOTES, "NO", "YES"},      {SC_WARNINGS, "NO", "YES"},
        {SC_CORRECTIONS, "NO", "YES"}, {SC_COMPRESSED, "NO", "YES"},
    };
    for (const Case& c : cases) {
        // The trace shows the item's enum value.
        SCOPED_TRACE(c.item);
        EXPECT_EQ(sc_item_text(c.item), c.before);
        sc_toggle(c.item);
        EXPECT_EQ(sc_item_text(c.item), c.after);
    }
    EXPECT_EQ(s.block.race, 1);
    EXPECT_EQ(s.block.notes, 1);
    EXPECT_EQ(s.compressed, 1);
}

// The value is -1 left of the middle band, 0 inside it with both ends included, and 1 right of it.
// Temperature's band is 1960..2030, so x 1959.9 gives -1 and marker 1890. Supply's band is
// 1730..1800.
TEST_F(ScValuesTest, SlidersDecideByThePicksXWithTheEndsNormal) {
    struct Case {
        ScItem item;
        double x;
        int value;
        double marker;
    };
    const std::vector<Case> cases = {
        {SC_TEMPERATURE, 1959.9, -1, 1890}, {SC_TEMPERATURE, 1960, 0, 1960}, {SC_TEMPERATURE, 2000, 0, 1960},
        {SC_TEMPERATURE, 2030, 0, 1960},    {SC_TEMPERATURE, 2030.1, 1, 2030}, {SC_TEMPERATURE, 1770, -1, 1890},
        {SC_SUPPLY, 1729.9, -1, 1660},      {SC_SUPPLY, 1730, 0, 1730},        {SC_SUPPLY, 1800, 0, 1730},
        {SC_SUPPLY, 1800.1, 1, 1800},       {SC_SUPPLY, 1950, 1, 1800},
    };
    // Every case runs on the state left by the previous case. The result depends only on x.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        sc_slider_pick(c.item, c.x);
        EXPECT_EQ(c.item == SC_TEMPERATURE ? s.block.temperature : s.block.supply, c.value);
        // The marker takes one of three fixed positions per slider, whatever x was inside its
        // zone.
        EXPECT_EQ(sc_slider_marker(c.item), c.marker);
    }
}

// Numbers set by item, as the defaults file gives them. A refused number must leave the value read
// just after reset.
TEST_F(ScValuesTest, NumbersOfTheDefaultsFileKeepTheirRanges) {
    struct Case {
        ScNumber which;
        long long value;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {SC_NUM_MAX_CPU, 0, true},         {SC_NUM_MAX_CPU, -1, false},     {SC_NUM_MAX_CPU, 2147483648LL, false},
        {SC_NUM_QUEUE, 32767, true},       {SC_NUM_QUEUE, 0, false},        {SC_NUM_QUEUE, 40000, false},
        {SC_NUM_RACE, 1, true},            {SC_NUM_RACE, 2, false},         {SC_NUM_CHIP, -1, false},
        {SC_NUM_NOTES, 256, false},        {SC_NUM_X_LIMIT, -32767, true},  {SC_NUM_X_LIMIT, -32768, false},
        {SC_NUM_BUILD, 1, true},           {SC_NUM_COMPRESSED, 3, false},   {SC_NUM_SUPPLY, -1, true},
        {SC_NUM_SUPPLY, 2, false},         {SC_NUM_TEMPERATURE, 1, true},   {SC_NUM_TEMPERATURE, -2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.which << " " << c.value);
        simctl_reset();
        long long before = sc_number(c.which);
        EXPECT_EQ(sc_set_number(c.which, c.value) == SC_ACCEPTED, c.accepted);
        EXPECT_EQ(sc_number(c.which), c.accepted ? c.value : before);
    }
}

// Field texts straight after reset. After and deadline start with a blank before "<unspec>", and
// max CPU shows its three parts two blanks apart.
TEST_F(ScValuesTest, FieldsShowTheirStartValues) {
    const std::vector<std::pair<int, std::string>> expected = {
        {SC_TITLE, "simcontrol 2.2.3"}, {SC_DESIGN, "<unspec>"}, {SC_SIM_TIME, ""},   {SC_QUALITY, "98 %"},
        {SC_NORMAL_START, ""},          {SC_AFTER, " <unspec>"}, {SC_DEADLINE, " <unspec>"},
        {SC_MAX_CPU, "00  05  00"},     {SC_PRIORITY, "<unspec>"}, {SC_BATCH_QUEUE, "<unspec>"},
        {SC_QUEUE, "50"},               {SC_RACE, "YES"},        {SC_CHIP, "NO"},     {SC_CORRELATION, "YES"},
        {SC_NOTES, "NO"},               {SC_X_LIMIT, "<unspec>"}, {SC_CHECKPOINT, "NO"}, {SC_BUILD, "NO"},
        {SC_COMPRESSED, "NO"},          {SC_TEMPERATURE, "-->"}, {SC_WIRE, "<unspec>"}, {SC_RUN, ""},
        {35, ""},
    };
    // The message names the item of a failing comparison.
    for (const auto& [item, text] : expected) EXPECT_EQ(sc_item_text(item), text) << item;
}

}  // namespace
