// Names the simulation programs agree on: design names, supply nets, model pins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simulation/common/netnames.h"

TEST(DesignName, OnlyFileSafeNamesOfAtMost46Characters) {
    const struct {
        std::string name;
        bool ok;
    } cases[] = {
        {"board", true},           {"Board_2-a", true},       {"-x", false},
        {"x-", true},              {"", false},               {std::string(46, 'a'), true},
        {std::string(47, 'a'), false}, {"a b", false},        {"a/b", false},
        {"a\\b", false},           {"a.b", false},            {"..", false},
        {"a;b", false},            {"<unspec>", false},       {"\xc3\xa9t\xc3\xa9", false},
    };
    for (const auto& c : cases) EXPECT_EQ(sim_design_name_ok(c.name.c_str()), c.ok) << c.name;
    EXPECT_FALSE(sim_design_name_ok(nullptr));
}

TEST(SupplyNets, OneTableOfClassesAndLevels) {
    const struct {
        const char* name;
        char cls;
        int level;
    } cases[] = {
        {"GND", 'Z', 0}, {"0V", 'Z', 0},  {"ZERO-REF", 'Z', 0}, {"VCC", '+', 1},  {"+5", '+', 1},
        {"+5V", '+', 1}, {"-5", '-', -1}, {"-5V", '-', -1},     {"VSS", ' ', -1}, {"VDD", ' ', -1},
        {"vcc", ' ', -1}, {"ZERO-REF1", ' ', -1}, {"CLK", ' ', -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sim_supply_class(c.name), c.cls) << c.name;
        EXPECT_EQ(sim_supply_level(c.name), c.level) << c.name;
    }
}

TEST(ModelPins, ValuesOrTheNextFreeNumberPerSign) {
    const struct {
        const char* what;
        std::vector<int32_t> pins, values;
        std::vector<int16_t> model;
    } cases[] = {
        // The quad NAND of caestd: loads numbered -1 .. -8, drivers 1 .. 4, in file order.
        {"all zero", {-1, -2, -4, -5, -9, -10, -12, -13, 3, 6, 8, 11}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {-1, -2, -3, -4, -5, -6, -7, -8, 1, 2, 3, 4}},
        // Given numbers are kept and skipped by the counting, also those given later.
        {"given and counted", {-1, -2, -3, 1, 2}, {0, -1, 0, 0, 1}, {-2, -1, -3, 2, 1}},
        // Pin number 0 is a driver.
        {"pin zero", {0, -1}, {0, 0}, {1, -1}},
        // A sign against the pin's, a value beyond 16 bits or one taken twice: no model pin.
        {"refused values", {-1, 2, 3, -4}, {1, 40000, 5, 0}, {0, 0, 5, -1}},
        {"taken twice", {1, 2, 3}, {2, 2, 0}, {2, 0, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(sim_model_pins(c.pins, c.values), c.model) << c.what;
}
