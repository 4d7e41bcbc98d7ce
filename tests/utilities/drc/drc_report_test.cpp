// The checks on designs made in memory: the edge cases of each check, the table columns and
// long lines, compared with lines worked out by hand.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "base/rfile.h"
#include "base/text.h"
#include "testutil/testutil.h"
#include "utilities/drc/drc.h"

namespace {

// Builds one pin record: texts[0] is the name, [1] and [2] the low- and high-level currents in
// amperes, [3] the output kind, and the rest are "#". The loop also fills slot 5, so the
// requirement is written after it and wins. The default "A" makes the pin reportable, while ""
// gives a pin with no requirement text, which Check 1 never reports.
LibPinRecord pin(int number, const std::string& name, const std::string& low, const std::string& high,
                 const std::string& kind, const std::string& requirement = "A") {
    LibPinRecord r;
    r.number = number;
    r.texts[0] = name;
    r.texts[1] = low;
    r.texts[2] = high;
    r.texts[3] = kind;
    for (int i = 4; i < 11; ++i) r.texts[i] = "#";
    r.texts[5] = requirement;
    return r;
}

// A design in memory: types of one func part, components and signals.
struct Design {
    // Deques keep the addresses of their elements when elements are added at the end. Each
    // component's parts point at a placement here, and each pin points at a pin record inside a
    // type here.
    std::deque<DlibComponentType> types;
    std::deque<DrcPlacement> placements;
    DrcDesign d;

    // Each call adds a new type with a single pin entry. The power text goes in
    // pin_entry.texts[0], which Check 3 reads. A special name such as "RESISTOR" marks a type
    // whose outputs never drive.
    const DlibComponentType* type(const std::string& name, const std::vector<LibPinRecord>& pins,
                                  const std::string& power = "1", const std::string& special = "#") {
        types.emplace_back();
        DlibComponentType& t = types.back();
        t.name = name;
        t.entry.special = special;
        t.pin_entry.texts[0] = power;
        t.pin_entry.pins = pins;
        return &t;
    }
    // Gives the component one func part, numbered 1, with one pin per pin record of its type, in
    // the same order. A part that is not placed gets a null placement, which leaves it out of
    // Check 1 and puts it in Check 2.
    DrcComponent& component(const std::string& identity, const DlibComponentType* t, bool placed = true) {
        d.components.emplace_back();
        DrcComponent& c = d.components.back();
        c.identity = identity;
        c.type = t;
        placements.emplace_back();
        // A placement is added even for an unplaced part, so the placements deque grows by exactly
        // one entry per component.
        placements.back().placed = true;
        DrcFuncPart part{1, placed ? &placements.back() : nullptr, {}};
        for (size_t i = 0; i < t->pin_entry.pins.size(); ++i)
            part.pins.push_back(DrcPin{&c, 1, &t->pin_entry.pins[i], static_cast<int32_t>(i), nullptr});
        c.parts.push_back(part);
        return c;
    }
    // A signal on pins given as (component, pin number).
    void signal(const std::string& name, const std::vector<std::pair<DrcComponent*, int>>& pins) {
        d.signals.emplace_back();
        DrcSignal& s = d.signals.back();
        s.name = name;
        for (auto [c, number] : pins)
            for (DrcPin& p : c->parts[0].pins)
                if (p.def->number == number) {
                    // Each pin keeps a link back to its signal, and the signal lists its pins.
                    // Both links are set here.
                    p.signal = &s;
                    s.connections.push_back(&p);
                }
    }
};

// The report's lines.
std::vector<std::string> report_of(const DrcDesign& d) {
    // Records are 80 characters long, so any report line longer than 80 goes on in the next
    // record. LongLinesAreWrapped relies on this width.
    RecordFile* f = rf_new_sequential("report.txt");
    EXPECT_EQ(rf_open(f, rf_new_buffer(80), 80), 1);
    drc_write_report(f, d);
    EXPECT_EQ(rf_close(f), 1);
    rf_free(f);
    return text_split_lines(testutil::read_file("report.txt"));
}

// The lines of a check after its line of dashes, up to the next empty line.
std::vector<std::string> check_lines(const std::vector<std::string>& report, const std::string& title) {
    // The title line is followed by a line of dashes, so the body starts two lines after the
    // title. If the title is missing, i ends at report.size(), and i + 2 is already past the end,
    // so the result is empty.
    std::vector<std::string> out;
    size_t i = 0;
    while (i < report.size() && report[i] != title) ++i;
    for (i += 2; i < report.size() && !report[i].empty(); ++i) out.push_back(report[i]);
    return out;
}

// These titles must match the report's heading lines exactly, because check_lines finds a check by
// comparing whole lines.
const char* const CHECK1 = "Check 1: Un-connected pins.";
const char* const CHECK2 = "Check 2: Un-used func. parts.";
const char* const CHECK3 = "Check 3: Power dissipation.";
const char* const CHECK4 = "Check 4: Output connections.";
const char* const CHECK5 = "Check 5: Static overload.";

// Each test holds a temporary directory for its whole run. report_of writes "report.txt" by a
// relative path and then reads it back.
class DrcReport : public ::testing::Test {
protected:
    testutil::TempDir dir_{true};
};

}  // namespace

// The total is given in whole watts once it reaches 1000 mW, with the rest dropped. "600" and
// "400" give 1000 mW, shown as "1 W", and "1999" also gives "1 W". "999" stays in mW. A "#" adds
// nothing to the total but is counted as unspecified.
TEST_F(DrcReport, PowerTotalsAndUnspecifiedComponents) {
    const struct {
        std::vector<std::string> powers;
        std::vector<std::string> lines;
    } cases[] = {
        {{"999"}, {"Total estimated power dissipation = 999 mW"}},
        {{"600", "400"}, {"Total estimated power dissipation = 1 W"}},
        {{"1999"}, {"Total estimated power dissipation = 1 W"}},
        {{"12", "3"}, {"Total estimated power dissipation = 15 mW"}},
        {{"2500", "#"},
         {"Total estimated power dissipation = 2 W", "Estimation probably too low.",
          " 1 component have unspecified power dissipation"}},
        // A text that is no number (a family name) leaves the power unspecified.
        {{"#", "TTL"},
         {"Total estimated power dissipation = 0 mW", "Estimation probably too low.",
          " 2 components have unspecified power dissipation"}},
    };
    for (const auto& c : cases) {
        Design d;
        // Each component gets its own type, with no pins, so that only its power text differs from
        // the others.
        for (size_t i = 0; i < c.powers.size(); ++i)
            d.component("U" + std::to_string(i + 1), d.type("T" + std::to_string(i), {}, c.powers[i]));
        EXPECT_EQ(check_lines(report_of(d.d), CHECK3), c.lines) << c.powers[0];
    }
}

// Which drivers are mixed: two open collectors or two three-state outputs are not, totem
// poles always are, and so is any difference of kinds; resistors, capacitors and edge
// connectors never drive, nor does a pin numbered 0.
TEST_F(DrcReport, OutputKindsOfTheDriversOfANet) {
    // The output kinds are "0" Totem Pole, "1" Open Collector, "2" 3-State and "3" Open Emitter.
    // "#" is Unspecified, and any other code, such as "5", is unknown. Each listed line is one
    // driver of net N.
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> drivers;   // (output kind, special-data name)
        std::vector<std::string> lines;
    } cases[] = {
        {"open collectors", {{"1", "#"}, {"1", "#"}}, {"No mixed outputs."}},
        {"three-state outputs", {{"2", "#"}, {"2", "#"}}, {"No mixed outputs."}},
        {"open emitters", {{"3", "#"}, {"3", "#"}}, {"No mixed outputs."}},
        {"open collector and three-state",
         {{"1", "#"}, {"2", "#"}},
         {"N have mixed outputs :", std::string(29, ' ') + "U1.Y is Open Collector.",
          std::string(29, ' ') + "U2.Y is 3-State."}},
        {"totem poles",
         {{"0", "#"}, {"0", "#"}},
         {"N have mixed outputs :", std::string(29, ' ') + "U1.Y is Totem Pole.",
          std::string(29, ' ') + "U2.Y is Totem Pole."}},
        {"unspecified first",
         {{"#", "#"}, {"#", "#"}},
         {"N have mixed outputs :", std::string(29, ' ') + "U1.Y is Unspecified.",
          std::string(29, ' ') + "U2.Y is Unspecified."}},
        {"unknown kinds",
         {{"5", "#"}, {"3", "#"}},
         {"N have mixed outputs :", std::string(29, ' ') + "U1.Y is unknown.",
          std::string(29, ' ') + "U2.Y is Open Emitter."}},
        {"one driver", {{"0", "#"}}, {"No mixed outputs."}},
        {"totem pole and a resistor", {{"0", "#"}, {"0", "RESISTOR"}}, {"No mixed outputs."}},
        {"resistor alone", {{"0", "RESISTOR"}}, {"N has no driver.", "No mixed outputs."}},
        {"capacitor and edge connector",
         {{"0", "CAPACITOR"}, {"0", "EDGE64"}},
         {"N has no driver.", "No mixed outputs."}},
    };
    for (const auto& c : cases) {
        Design d;
        std::vector<std::pair<DrcComponent*, int>> pins;
        for (size_t i = 0; i < c.drivers.size(); ++i) {
            const auto& [kind, special] = c.drivers[i];
            // Each driver gets a type with an input -1 and an output 2, and only pin 2 is joined
            // to N. The 29 blanks in the expected lines put each driver at column 30.
            const DlibComponentType* t =
                d.type("T" + std::to_string(i), {pin(-1, "A", "-0.0004", "0.00002", "#"), pin(2, "Y", "0.008", "-0.0004", kind)},
                       "1", special);
            pins.push_back({&d.component("U" + std::to_string(i + 1), t), 2});
        }
        d.signal("N", pins);
        EXPECT_EQ(check_lines(report_of(d.d), CHECK4), c.lines) << c.what;
    }
    // A pin numbered 0 neither drives nor loads.
    Design d;
    // The pin's kind "0" would make it a totem pole, but number 0 keeps it from driving, so N is
    // reported as having no driver.
    DrcComponent& j = d.component("J1", d.type("J", {pin(0, "1", "0", "0", "0")}));
    d.signal("N", {{&j, 0}});
    EXPECT_EQ(check_lines(report_of(d.d), CHECK4), (std::vector<std::string>{"N has no driver.", "No mixed outputs."}));
}

// A load that equals the drive is no overload: sixteen milliamperes against ten inputs of
// 1.6 mA sum to zero, although their single-precision sum does not.
TEST_F(DrcReport, LoadEqualToTheDriveIsNoOverload) {
    // Adding -0.0016f ten times does not land exactly on -0.016f. The asserts confirm that this
    // rounding happens, so the check has to allow for it to judge the ten-input case as equal.
    float sum = 0;
    for (int i = 0; i < 10; ++i) sum += -0.0016f;
    ASSERT_NE(0.016f + sum, 0.0f);   // the rounding the test is about
    // The same applies at high level: 10 × 0.04 mA is 0.4 mA, which should cancel the -0.4 mA
    // drive, but the float sum does not quite do so.
    float high = 0;
    for (int i = 0; i < 10; ++i) high += 0.00004f;
    ASSERT_NE(-0.0004f + high, 0.0f);

    // With 10 inputs, the load of 10 × -1.6 = -16 mA equals the 16 mA drive, so there is no
    // overload. With 11 inputs, the load is -17.6 mA at low level and 11 × 0.04 = 0.44 mA at high
    // level, which exceeds the -0.4 mA drive.
    for (int inputs : {10, 11}) {
        Design d;
        const DlibComponentType* driver = d.type("DRV", {pin(1, "Y", "0.016", "-0.0004", "0")});
        const DlibComponentType* load = d.type("LOAD", {pin(-1, "A", "-0.0016", "0.00004", "#")});
        std::vector<std::pair<DrcComponent*, int>> pins{{&d.component("U0", driver), 1}};
        for (int i = 1; i <= inputs; ++i) pins.push_back({&d.component("L" + std::to_string(i), load), -1});
        d.signal("N", pins);
        std::vector<std::string> expected;
        if (inputs == 10) {
            expected = {"No overloaded outputs"};
        } else {
            expected = {"U0 pin Y overloaded at low level.",
                        "Drive capability =  16.000 mA, Total load =  -17.600 mA.",
                        "U0 pin Y overloaded at high level.",
                        "Drive capability =  -0.400 mA, Total load =  0.440 mA."};
        }
        EXPECT_EQ(check_lines(report_of(d.d), CHECK5), expected) << inputs;
    }
}

// Which output kinds are tested at which level, and what unspecified currents do.
TEST_F(DrcReport, OverloadByKindAndUnspecifiedCurrents) {
    // One input takes -2 mA at low level and 2 mA at high level, against a drive of 1 mA and -1
    // mA, so every level that is tested is overloaded.
    const std::string low = "Drive capability =  1.000 mA, Total load =  -2.000 mA.";
    const std::string high = "Drive capability =  -1.000 mA, Total load =  2.000 mA.";
    const struct {
        const char* kind;
        bool low, high;
    } kinds[] = {{"0", true, true}, {"1", true, false}, {"2", true, true}, {"3", false, true}, {"#", false, false}};
    for (const auto& k : kinds) {
        Design d;
        DrcComponent& u = d.component("U1", d.type("DRV", {pin(1, "Y", "0.001", "-0.001", k.kind)}));
        DrcComponent& l = d.component("L1", d.type("LOAD", {pin(-1, "A", "-0.002", "0.002", "#")}));
        d.signal("N", {{&u, 1}, {&l, -1}});
        std::vector<std::string> expected;
        if (k.low) expected.insert(expected.end(), {"U1 pin Y overloaded at low level.", low});
        if (k.high) expected.insert(expected.end(), {"U1 pin Y overloaded at high level.", high});
        if (expected.empty()) expected = {"No overloaded outputs"};
        EXPECT_EQ(check_lines(report_of(d.d), CHECK5), expected) << k.kind;
    }

    // An unspecified input is left out of the sums; an unspecified output stops its net; both
    // leave the check without its closing line. "#" currents are named per component.
    Design d;
    const DlibComponentType* drv = d.type("DRV", {pin(1, "Y", "0.001", "-0.001", "0")});
    const DlibComponentType* open = d.type("OPEN", {pin(1, "Y", "#", "-0.001", "0")});
    const DlibComponentType* load = d.type("LOAD", {pin(-1, "A", "-0.002", "0.002", "#")});
    const DlibComponentType* vague = d.type("VAGUE", {pin(-1, "A", "-0.5", "#", "#")});
    DrcComponent& u1 = d.component("U1", drv);
    DrcComponent& u2 = d.component("U2", open);
    DrcComponent& u3 = d.component("U3", drv);
    DrcComponent& l1 = d.component("L1", load);
    DrcComponent& v1 = d.component("V1", vague);
    d.signal("P", {{&u1, 1}, {&v1, -1}});           // V1 left out: no overload
    d.signal("Q", {{&u2, 1}, {&u3, 1}, {&l1, -1}});  // stops at U2: U3 not tested
    EXPECT_EQ(check_lines(report_of(d.d), CHECK5),
              (std::vector<std::string>{"U2 of type OPEN has unspecified pin parameters",
                                        "V1 of type VAGUE has unspecified pin parameters"}));
}

// Table columns 1, 30 and 50: a text that reaches the next column (leaves no blank before
// it) puts the field on the next line at its column.
TEST_F(DrcReport, FieldsThatReachTheNextColumnGoOnTheNextLine) {
    // The columns start at 1, 30 and 50. A 28-character identity leaves column 29 blank, so "T"
    // stays on the same line at column 30. Identities of 29 or 30 characters leave no blank before
    // column 30, so the type moves to a new line indented by 29 blanks.
    const std::string id28(28, 'I'), id29(29, 'I'), id30(30, 'I');
    const std::string type19(19, 'T'), type20(20, 'T');
    Design d;
    const DlibComponentType* t = d.type("T", {pin(-1, "A", "0", "0", "#")});
    d.component(id28, t, false);
    d.component(id29, t, false);
    d.component(id30, t, false);
    // A 19-character type ends at column 48, and the part number " 1" follows at column 50. A
    // 20-character type ends at column 49, so the part number moves to the next line after 49
    // blanks.
    d.component("U1", d.type(type19, {pin(-1, "A", "0", "0", "#")}), false);
    d.component("U2", d.type(type20, {pin(-1, "A", "0", "0", "#")}), false);
    const std::string pad29(29, ' ');
    EXPECT_EQ(check_lines(report_of(d.d), CHECK2), (std::vector<std::string>{
                                                       "IC Identity" + std::string(18, ' ') + "Type" +
                                                           std::string(16, ' ') + "Part",
                                                       id28 + " T" + std::string(19, ' ') + " 1",
                                                       id29,
                                                       pad29 + "T" + std::string(19, ' ') + " 1",
                                                       id30,
                                                       pad29 + "T" + std::string(19, ' ') + " 1",
                                                       "U1" + std::string(27, ' ') + type19 + "  1",
                                                       "U2" + std::string(27, ' ') + type20,
                                                       std::string(49, ' ') + " 1",
                                                   }));
}

// Lines longer than a record go on in the next record instead of being cut.
TEST_F(DrcReport, LongLinesAreWrapped) {
    // A 90-character name gives an 80-character record followed by the last 10 characters. The
    // 60-character identity after 29 blanks fills a record with its first 51 characters. "M" plus
    // the name is 91 characters, so 79 of the name fit on its first record.
    const std::string name(90, 'S');
    const std::string identity(60, 'U');
    Design d;
    const DlibComponentType* t = d.type("T", {pin(1, "Y", "0.001", "-0.001", "0")});
    DrcComponent& a = d.component(identity, t);
    DrcComponent& b = d.component("U2", t);
    d.signal(name, {{&a, 1}, {&b, 1}});
    // A signal with no pins still appears, as a net with no driver.
    d.signal("M" + name, {});
    EXPECT_EQ(check_lines(report_of(d.d), CHECK4), (std::vector<std::string>{
                                                       name.substr(0, 80),
                                                       name.substr(80) + " have mixed outputs :",
                                                       std::string(29, ' ') + identity.substr(0, 51),
                                                       identity.substr(51) + ".Y is Totem Pole.",
                                                       std::string(29, ' ') + "U2.Y is Totem Pole.",
                                                       "M" + name.substr(0, 79),
                                                       name.substr(79) + " has no driver.",
                                                   }));
}

// Check 1 takes placed parts only; a pin without a requirement text is never reported;
// "#" is a requirement text.
TEST_F(DrcReport, UnconnectedPinsOfPlacedPartsWithARequirement) {
    // Pin -1 has requirement "A", pin -2 has none and pin 3 has "#". Only pins 1 and 3 of the
    // placed part U1 are reported. U2 is not placed, so it appears only in Check 2.
    Design d;
    const DlibComponentType* t = d.type("T", {pin(-1, "1", "0", "0", "#", "A"), pin(-2, "2", "0", "0", "#", ""),
                                              pin(3, "3", "0", "0", "0", "#")});
    d.component("U1", t);
    d.component("U2", t, false);
    // The report is built once and read twice, so both checks come from the same run.
    std::vector<std::string> report = report_of(d.d);
    EXPECT_EQ(check_lines(report, CHECK1), (std::vector<std::string>{
                                               "IC Identity" + std::string(18, ' ') + "Type" + std::string(16, ' ') +
                                                   "Unconnected pin",
                                               "U1" + std::string(27, ' ') + "T" + std::string(19, ' ') + "1",
                                               "U1" + std::string(27, ' ') + "T" + std::string(19, ' ') + "3",
                                           }));
    EXPECT_EQ(check_lines(report, CHECK2), (std::vector<std::string>{
                                               "IC Identity" + std::string(18, ' ') + "Type" + std::string(16, ' ') +
                                                   "Part",
                                               "U2" + std::string(27, ' ') + "T" + std::string(19, ' ') + " 1",
                                           }));
}

TEST(DrcPinData, CurrentsAndPowerTexts) {
    const struct {
        const char* text;
        bool ok;
        float value;
    } currents[] = {{"0.008", true, 0.008f}, {"-4E-4", true, -0.0004f}, {" 0.1", true, 0.1f}, {"#", false, 0},
                    {"#0.1", false, 0},      {"", false, 0},           {"abc", false, 0},   {"nan", false, 0},
                    {"inf", false, 0},       {"1e99", false, 0}};
    // v starts at -1 and is compared only when the parse succeeds. A leading blank and an exponent
    // are accepted. "#", text after "#", empty text, "nan", "inf" and 1e99, which is beyond float
    // range, are all refused.
    for (const auto& c : currents) {
        float v = -1;
        EXPECT_EQ(drc_current(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    const struct {
        const char* text;
        bool ok;
        int64_t value;
    } powers[] = {{"40", true, 40}, {"-5", true, -5}, {"12mW", true, 12}, {"#", false, 0},
                  {"TTL", false, 0}, {"", false, 0},   {"99999999999", false, 0}};
    // A trailing "mW" is accepted, giving 12 for "12mW", and so are negative values. "99999999999"
    // fits in an int64_t, yet the test expects it to be refused.
    for (const auto& c : powers) {
        int64_t v = -1;
        EXPECT_EQ(drc_power(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}
