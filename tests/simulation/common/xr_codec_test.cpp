// The network file: records placed within 80 columns, a file read into its network and
// written again byte for byte, and where reading stops in files that are not whole.
#include "simulation/common/xr_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "testutil/testutil.h"

namespace {

// Three gates on five nets, as the fixture tests/fixtures/simulation/network/nets.xr holds
// them (worked out from the compiler's layout of the file).
XrNetwork nets() {
    XrNetwork n;
    n.first_line = "LAST ACCESS: 1991-10-08,13:50:00";
    n.modules = {"gate", "zttl", "zwttl"};
    n.stimuli = {{"IN", 1, 0}};
    n.components = {{"U1", "INV", "GATE", 1, 1}, {"U2", "NAND2", "GATE", 2, 1}, {"U3", "INV", "GATE", 1, 1}};
    n.signals = {{"IN", "CONNECTION", "ZTTL", 1, 2},
                 {"W", "CONNECTION", "ZWTTL", 2, 0},
                 {"OUT", "CONNECTION", "ZTTL", 1, 0},
                 {"VCC", "CONNECTION", "ZTTL", 0, 1},
                 {"GND", "CONNECTION", "ZTTL", 0, 1}};
    n.blocks = {{4, {{0, 0, true}, {1, -1, false}, {2, -1, false}}},
                {5, {{1, 1, false}, {3, 1, false}}},
                {6, {{2, 1, false}}},
                {7, {{2, -2, false}}},
                {8, {{3, -1, false}}}};
    n.system = {{"!!!!!\"", 2, {1, 3}}, {"!!!!!#", 1, {2}}};
    n.model = n.system;
    return n;
}

TEST(XrCodec, WritesTheCompilersFile) {
    EXPECT_EQ(xr_encode(nets()), testutil::read_file(testutil::fixture("simulation/network/nets.xr")));
}

TEST(XrCodec, ReadsTheFileIntoItsNetwork) {
    XrParsed p = xr_parse(testutil::read_file(testutil::fixture("simulation/network/nets.xr")));
    ASSERT_EQ(p.fault.kind, XR_OK);
    EXPECT_TRUE(p.stamped);
    EXPECT_EQ(p.elements, 8);
    EXPECT_EQ(p.signals, 5);
    XrNetwork want = nets();
    EXPECT_EQ(p.network.first_line, want.first_line);
    EXPECT_EQ(p.network.modules, want.modules);
    ASSERT_EQ(p.network.stimuli.size(), 1u);
    EXPECT_EQ(p.network.stimuli[0].name, "IN");
    ASSERT_EQ(p.network.components.size(), 3u);
    EXPECT_EQ(p.network.components[1].type, "NAND2");
    EXPECT_EQ(p.network.components[1].inputs, 2);
    ASSERT_EQ(p.network.signals.size(), 5u);
    EXPECT_EQ(p.network.signals[1].model, "ZWTTL");
    EXPECT_EQ(p.network.signals[1].drivers, 2);
    ASSERT_EQ(p.network.blocks.size(), 5u);
    ASSERT_EQ(p.network.blocks[0].pins.size(), 3u);
    EXPECT_EQ(p.network.blocks[0].pins[0].component, 0);
    EXPECT_EQ(p.network.blocks[0].pins[2].pin, -1);
    ASSERT_EQ(p.network.system.size(), 2u);
    EXPECT_EQ(p.network.system[0].key, "!!!!!\"");
    EXPECT_EQ(p.network.system[0].components, (std::vector<int32_t>{1, 3}));
    EXPECT_TRUE(p.network.user.empty());
    for (const auto& before : p.before) EXPECT_TRUE(before.empty());
    // A stimulus connection reads as component 0, pin 0; written again it is " 0 0" as before.
    for (XrBlock& b : p.network.blocks)
        for (XrPin& pin : b.pins) pin.stimulus = pin.component == 0 && pin.pin == 0;
    EXPECT_EQ(xr_encode(p.network), xr_encode(want));
}

TEST(XrCodec, FieldsThatWouldPassColumn80StartANewRecord) {
    XrNetwork n;
    n.first_line = "LAST ACCESS: 1991-10-08,13:50:00";
    for (int k = 0; k < 12; ++k) n.modules.push_back("model" + std::to_string(k));
    n.modules[10] = "m10xxx";   // " 12" and ten " modelN" take 73 columns, " m10xxx" the last 7
    n.components = {{std::string(70, 'L'), "T", "GATE", 1, 1}};
    n.user = {{"KEY1", 1}, {"KEY2", 1}};
    std::vector<std::string> r = xr_records(n);
    ASSERT_GE(r.size(), 4u);
    EXPECT_EQ(r[2], " 12 model0 model1 model2 model3 model4 model5 model6 model7 model8 model9 m10xxx");
    EXPECT_EQ(r[2].size(), 80u);
    EXPECT_EQ(r[3], " model11");
    // The counts " 1 0", a blank, the component's blank and its label take 76 columns; the
    // blank, type and blank 79; the model would pass 80 and starts the next record.
    auto at = std::find(r.begin(), r.end(), "%NETWORK DEFINITION");
    ASSERT_NE(at, r.end());
    EXPECT_EQ(at[1], " 1 0  " + std::string(70, 'L') + " T");
    EXPECT_EQ(at[2], "GATE 1 1");
    EXPECT_EQ(r[r.size() - 2], " 2  KEY1 1 KEY2 1");
    EXPECT_EQ(r.back(), "%&");
    for (const std::string& line : r) {
        EXPECT_LE(line.size(), 80u);
        EXPECT_TRUE(line.empty() || line.back() != ' ');
    }
    XrParsed p = xr_parse(xr_encode(n));
    ASSERT_EQ(p.fault.kind, XR_OK);
    EXPECT_EQ(p.network.modules.size(), 12u);
    EXPECT_EQ(p.network.components[0].label, std::string(70, 'L'));
    ASSERT_EQ(p.network.user.size(), 2u);
    EXPECT_EQ(p.network.user[1].key, "KEY2");
}

TEST(XrCodec, AnUnstampedFirstLine) {
    XrNetwork n = nets();
    n.first_line = "NETWORK OF 1986";
    XrParsed p = xr_parse(xr_encode(n));
    EXPECT_EQ(p.fault.kind, XR_OK);
    EXPECT_FALSE(p.stamped);
    EXPECT_EQ(p.network.first_line, "NETWORK OF 1986");
}

// The fixture with one piece replaced, and where reading must stop.
struct Case {
    const char* what;
    const char* from;
    const char* to;
    XrFaultKind kind;
    XrPlace place;
    size_t record;
    size_t field;
    const char* text;
};

const Case kCases[] = {
    {"no network definition", "%NETWORK DEFINITION", "%NETWORK", XR_NO_NETWORK, XR_AT_COUNTS, 0, 0, ""},
    {"element count no number", " 8 5  U1", " x 5  U1", XR_FIELD_BAD, XR_AT_COUNTS, 0, 0, "x"},
    {"signal count beyond the elements", " 8 5  U1", " 8 9  U1", XR_FIELD_BAD, XR_AT_COUNTS, 0, 1, "9"},
    {"negative element count", " 8 5  U1", " -8 5  U1", XR_FIELD_BAD, XR_AT_COUNTS, 0, 0, "-8"},
    {"component pin count no number", "U2 NAND2 GATE 2 1", "U2 NAND2 GATE 2 one", XR_FIELD_BAD, XR_AT_COMPONENT,
     1, 4, "one"},
    {"negative driver count", " W CONNECTION ZWTTL 2 0", " W CONNECTION ZWTTL -2 0", XR_FIELD_BAD, XR_AT_SIGNAL,
     1, 3, "-2"},
    {"block of a component", " 6 2 1", " 3 2 1", XR_FIELD_BAD, XR_AT_BLOCK, 2, 0, "3"},
    {"block beyond the signals", " 6 2 1", " 9 2 1", XR_FIELD_BAD, XR_AT_BLOCK, 2, 0, "9"},
    {"pin no number", " 5 1 1 3 1", " 5 1 1 3 x", XR_FIELD_BAD, XR_AT_BLOCK, 1, 4, "x"},
    {"no system section", "%SYSTEM DEFINED PARAMETERS", "%SYSTEM PARAMETERS", XR_NO_SECTION, XR_AT_SYSTEM, 0, 0, ""},
    {"system usage no number", "!!!!!#  1 2\r\n%MODEL", "!!!!!#  a 2\r\n%MODEL", XR_FIELD_BAD, XR_AT_SYSTEM, 2, 1,
     "a"},
    {"no model section", "%MODEL DEFINED PARAMETERS", "%MODEL", XR_NO_SECTION, XR_AT_MODEL, 0, 0, ""},
    {"model entry short", "!!!!!#  1 2\r\n%USER", "!!!!!#  3 2\r\n%USER", XR_FIELD_BAD, XR_AT_MODEL, 2, 3, "%USER"},
    {"no user section", "%USER DEFINED PARAMETERS", "%USERS", XR_NO_SECTION, XR_AT_USER, 0, 0, ""},
    {"user count no number", "%USER DEFINED PARAMETERS\r\n 0", "%USER DEFINED PARAMETERS\r\n zero", XR_FIELD_BAD,
     XR_AT_USER, 0, 0, "zero"},
    {"user entry cut off", "%USER DEFINED PARAMETERS\r\n 0\r\n%&", "%USER DEFINED PARAMETERS\r\n 1 K", XR_FIELD_MISSING,
     XR_AT_USER, 1, 1, ""},
};

TEST(XrCodec, WhereReadingStops) {
    const std::string whole = testutil::read_file(testutil::fixture("simulation/network/nets.xr"));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::string bytes = whole;
        size_t at = bytes.find(c.from);
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, std::string(c.from).size(), c.to);
        XrParsed p = xr_parse(bytes);
        EXPECT_EQ(p.fault.kind, c.kind);
        EXPECT_EQ(p.fault.place, c.place);
        EXPECT_EQ(p.fault.record, c.record);
        EXPECT_EQ(p.fault.field, c.field);
        EXPECT_EQ(p.fault.text, c.text);
    }
}

TEST(XrCodec, WhatWasReadBeforeTheFaultIsKept) {
    std::string bytes = testutil::read_file(testutil::fixture("simulation/network/nets.xr"));
    bytes.replace(bytes.find(" 5 1 1 3 1"), 10, " 5 1 1 3 x");
    XrParsed p = xr_parse(bytes);
    ASSERT_EQ(p.fault.kind, XR_FIELD_BAD);
    EXPECT_EQ(p.network.components.size(), 3u);
    EXPECT_EQ(p.network.signals.size(), 5u);
    ASSERT_EQ(p.network.blocks.size(), 2u);   // the block at fault holds the pins before it
    EXPECT_EQ(p.network.blocks[1].pins.size(), 1u);
    EXPECT_TRUE(p.network.system.empty());
}

TEST(XrCodec, WhatStandsBeforeASection) {
    std::string bytes = testutil::read_file(testutil::fixture("simulation/network/nets.xr"));
    bytes.replace(bytes.find(" 8 3 -1\r\n"), 9, " 8 3 -1 7\r\n\r\n  LOOSE  \r\n%OTHER\r\n");
    XrParsed p = xr_parse(bytes);
    ASSERT_EQ(p.fault.kind, XR_OK);
    EXPECT_EQ(p.before[0], (std::vector<std::string>{"7", "  LOOSE", "%OTHER"}));
    EXPECT_TRUE(p.before[1].empty());
}

TEST(XrCodec, WhatStandsBeforeASectionBeginsWithTheRestOfTheLastLineOnlyWhenThereIsSome) {
    const std::string whole = testutil::read_file(testutil::fixture("simulation/network/nets.xr"));
    struct Row {
        const char* to;
        std::vector<std::string> before;
        bool rest;
    };
    const Row rows[] = {
        {" 8 3 -1\r\n", {}, false},
        {" 8 3 -1 %X\r\n", {"%X"}, true},
        {" 8 3 -1\r\n%X\r\n", {"%X"}, false},
        {" 8 3 -1 7\r\n%X\r\n", {"7", "%X"}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.to);
        std::string bytes = whole;
        bytes.replace(bytes.find(" 8 3 -1\r\n"), 9, row.to);
        XrParsed p = xr_parse(bytes);
        ASSERT_EQ(p.fault.kind, XR_OK);
        EXPECT_EQ(p.before[0], row.before);
        EXPECT_EQ(p.rest_before[0], row.rest);
        EXPECT_FALSE(p.rest_before[1]);
    }
}

// Numbers as each reading takes them: the writer's digits, or a leading decimal number of
// whole value.
TEST(XrCodec, NumbersAsEachReadingTakesThem) {
    struct Row {
        const char* field;
        bool digits;        // read under XR_DIGITS
        bool leading;       // read under XR_LEADING
        int32_t value;
    };
    const Row rows[] = {
        {"12", true, true, 12},          {"-7", true, true, -7},
        {"+5", true, true, 5},           {"007", true, true, 7},
        {"5.0", false, true, 5},         {"5e1", false, true, 50},
        {"5x", false, true, 5},          {"5.5", false, false, 0},
        {"x5", false, false, 0},         {"", false, false, 0},
        {"2147483647", true, true, INT32_MAX}, {"2147483648", false, false, 0},
        {"-2147483648", true, false, INT32_MIN}, {"1e300", false, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        int32_t v = -99;
        EXPECT_EQ(xr_whole(XR_DIGITS, row.field, &v), row.digits);
        if (row.digits) {
            EXPECT_EQ(v, row.value);
        }
        v = -99;
        EXPECT_EQ(xr_whole(XR_LEADING, row.field, &v), row.leading);
        if (row.leading) {
            EXPECT_EQ(v, row.value);
        }
    }
    // A whole file read under each: the count "8.0" stops the writer's reading only.
    std::string bytes = testutil::read_file(testutil::fixture("simulation/network/nets.xr"));
    bytes.replace(bytes.find(" 8 5  U1"), 8, " 8.0 5  U1");
    XrParsed digits = xr_parse(bytes);
    EXPECT_EQ(digits.fault.kind, XR_FIELD_BAD);
    EXPECT_EQ(digits.fault.text, "8.0");
    XrParsed leading = xr_parse(bytes, XR_LEADING);
    ASSERT_EQ(leading.fault.kind, XR_OK);
    EXPECT_EQ(leading.elements, 8);
}

// A number not written in its plain form is kept as it stands, so that a program can name
// the field as the file has it.
TEST(XrCodec, NumbersNotInTheirPlainFormAreKeptAsTheyStand) {
    std::string bytes = testutil::read_file(testutil::fixture("simulation/network/nets.xr"));
    bytes.replace(bytes.find("U2 NAND2 GATE 2 1"), 17, "U2 NAND2 GATE +2 01");
    XrParsed p = xr_parse(bytes);
    ASSERT_EQ(p.fault.kind, XR_OK);
    EXPECT_EQ(p.network.components[1].inputs, 2);
    ASSERT_EQ(p.spelled.size(), 2u);
    EXPECT_EQ(xr_number_text(p, XR_AT_COMPONENT, 1, 3, 2), "+2");
    EXPECT_EQ(xr_number_text(p, XR_AT_COMPONENT, 1, 4, 1), "01");
    EXPECT_EQ(xr_number_text(p, XR_AT_COMPONENT, 0, 3, 1), "1");
}

// Numbers in a file at the edges of their plain form, in a component's output count (any
// whole number) and in a connection's driver count (0 up): a plain number is kept with no
// spelling, any other form with its spelling, and one outside its range stops the reading
// with the field as it stands, whichever form it has.
TEST(XrCodec, NumbersAtTheEdgesOfThePlainFormReadAsTheyStand) {
    struct Row {
        const char* outputs;       // U2's output count
        const char* drivers;       // the driver count of W
        XrFaultKind kind;
        const char* fault;         // the field reading stopped at
        int32_t value;             // U2's outputs when read (0 when reading stopped there)
        std::vector<std::string> spelled;
    };
    const Row rows[] = {
        {"0", "2", XR_OK, "", 0, {}},
        {"-0", "2", XR_OK, "", 0, {"-0"}},
        {"00", "2", XR_OK, "", 0, {"00"}},
        {"-07", "2", XR_OK, "", -7, {"-07"}},
        {"999999999", "2", XR_OK, "", 999999999, {}},
        {"-999999999", "2", XR_OK, "", -999999999, {}},
        {"1234567890", "2", XR_OK, "", 1234567890, {}},
        {"0999999999", "2", XR_OK, "", 999999999, {"0999999999"}},
        {"2147483647", "2", XR_OK, "", INT32_MAX, {}},
        {"-2147483648", "2", XR_OK, "", INT32_MIN, {}},
        {"2147483648", "2", XR_FIELD_BAD, "2147483648", 0, {}},
        {"-2147483649", "2", XR_FIELD_BAD, "-2147483649", 0, {}},
        {"9999999999", "2", XR_FIELD_BAD, "9999999999", 0, {}},
        {"1", "-1", XR_FIELD_BAD, "-1", 1, {}},
        {"1", "2-", XR_FIELD_BAD, "2-", 1, {}},
        {"1", "-", XR_FIELD_BAD, "-", 1, {}},
    };
    const std::string fixture = testutil::read_file(testutil::fixture("simulation/network/nets.xr"));
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.outputs) + " / " + row.drivers);
        std::string bytes = fixture;
        bytes.replace(bytes.find("U2 NAND2 GATE 2 1"), 17, std::string("U2 NAND2 GATE 2 ") + row.outputs);
        bytes.replace(bytes.find("W CONNECTION ZWTTL 2 0"), 22, std::string("W CONNECTION ZWTTL ") + row.drivers + " 0");
        XrParsed p = xr_parse(bytes);
        EXPECT_EQ(p.fault.kind, row.kind);
        EXPECT_EQ(p.fault.text, row.fault);
        ASSERT_GE(p.network.components.size(), 2u);
        EXPECT_EQ(p.network.components[1].outputs, row.value);
        std::vector<std::string> spelled;
        for (const XrSpelling& sp : p.spelled) spelled.push_back(sp.text);
        EXPECT_EQ(spelled, row.spelled);
    }
}

// Where reading stops at a pin's pin number, the pin is not kept but its component number is
// in the fault; xr_stopped_at names only that field.
TEST(XrCodec, APinCutAtItsPinNumberKeepsItsComponentInTheFault) {
    std::string bytes = testutil::read_file(testutil::fixture("simulation/network/nets.xr"));
    bytes.replace(bytes.find(" 5 1 1 3 1"), 10, " 5 1 1 3 x");
    XrParsed p = xr_parse(bytes);
    ASSERT_EQ(p.fault.kind, XR_FIELD_BAD);
    EXPECT_EQ(p.fault.component, 3);
    EXPECT_NE(xr_stopped_at(p, XR_AT_BLOCK, 1, 4), nullptr);
    EXPECT_EQ(xr_stopped_at(p, XR_AT_BLOCK, 1, 3), nullptr);
    EXPECT_EQ(xr_stopped_at(p, XR_AT_SIGNAL, 1, 4), nullptr);
    EXPECT_EQ(xr_stopped_at(xr_parse(""), XR_AT_COUNTS, 0, 0), nullptr);   // no network: no field
}

// A section's entry count is kept as read, also when reading stops in its first entry.
TEST(XrCodec, EntryCountsAreKeptAsRead) {
    std::string bytes = testutil::read_file(testutil::fixture("simulation/network/nets.xr"));
    XrParsed whole = xr_parse(bytes);
    EXPECT_EQ(whole.entries[0], 2);
    EXPECT_EQ(whole.entries[1], 2);
    EXPECT_EQ(whole.entries[2], 0);
    bytes.replace(bytes.find("%USER DEFINED PARAMETERS\r\n 0"), 28, "%USER DEFINED PARAMETERS\r\n 5");
    XrParsed cut = xr_parse(bytes);
    EXPECT_EQ(cut.fault.kind, XR_FIELD_MISSING);
    EXPECT_EQ(cut.entries[2], 5);
    EXPECT_EQ(cut.network.user.size(), 1u);
}

TEST(XrCodec, TheNetworkHeadingMayStandOnTheFirstLine) {
    std::string bytes = testutil::read_file(testutil::fixture("simulation/network/nets.xr"));
    bytes = bytes.substr(bytes.find("%NETWORK DEFINITION"));
    XrParsed p = xr_parse(bytes);
    ASSERT_EQ(p.fault.kind, XR_OK);
    EXPECT_FALSE(p.stamped);
    EXPECT_EQ(p.elements, 8);
    EXPECT_TRUE(p.network.modules.empty());
}

// A heading is missing to a reader that takes it only with a line after it: absent, or the
// file's last line; an empty line after it is enough.
TEST(XrCodec, AHeadingTheFileEndsWithIsMissingToAHeadingSearch) {
    const std::string whole = testutil::read_file(testutil::fixture("simulation/network/nets.xr"));
    auto upto = [&](const char* heading, const char* after) {
        return whole.substr(0, whole.find(heading) + std::string(heading).size()) + after;
    };
    struct Row {
        const char* what;
        std::string bytes;
        bool network;       // missing: "%NETWORK DEFINITION"
        bool system;        // "%SYSTEM DEFINED PARAMETERS"
        bool model;         // "%MODEL DEFINED PARAMETERS"
    };
    const Row rows[] = {
        {"the whole file", whole, false, false, false},
        {"no network heading", upto("%NETWORK", " DEFINITIONS\r\n 8 5"), true, false, false},
        {"ending with the network heading", upto("%NETWORK DEFINITION", "\r\n"), true, false, false},
        {"ending with it without a line end", upto("%NETWORK DEFINITION", ""), true, false, false},
        {"an empty line after it", upto("%NETWORK DEFINITION", "\r\n\r\n"), false, false, false},
        {"ending with the system heading", upto("%SYSTEM DEFINED PARAMETERS", "\r\n"), false, true, false},
        {"a blank line after it", upto("%SYSTEM DEFINED PARAMETERS", "\r\n \r\n"), false, false, false},
        {"no system heading", upto("%SYSTEM DEFINED PARAMETERS", "S\r\n 0 \r\n"), false, true, false},
        {"ending with the model heading", upto("%MODEL DEFINED PARAMETERS", "\r\n"), false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        XrParsed p = xr_parse(row.bytes);
        EXPECT_EQ(xr_heading_missing(p, XR_AT_COUNTS), row.network);
        EXPECT_EQ(xr_heading_missing(p, XR_AT_SYSTEM), row.system);
        EXPECT_EQ(xr_heading_missing(p, XR_AT_MODEL), row.model);
    }
}

TEST(XrCodec, EmptyFile) {
    XrParsed p = xr_parse("");
    EXPECT_EQ(p.fault.kind, XR_NO_NETWORK);
    EXPECT_FALSE(p.stamped);
}

}  // namespace
