// The shared rule for design and stimuli names.
#include <gtest/gtest.h>

#include "simulation/common/names.h"

namespace {

// Names at the length boundary: 46 characters pass and 47 fail. A dash is refused only as the
// first character, and a digit may lead.
TEST(DesignNames, LettersDigitsUnderscoreAndDashNotFirst) {
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {
        {"decode", true}, {"A_1-b", true}, {"9", true}, {"-x", false}, {"", false}, {"a b", false},
        {"a.b", false}, {"a/b", false}, {"*", false}, {"x\n", false},
        {"1234567890123456789012345678901234567890123456", true},
        {"12345678901234567890123456789012345678901234567", false},
    };
    for (const Case& c : cases) EXPECT_EQ(sim_valid_design_name(c.name), c.ok) << c.name;
    // A null pointer counts as an invalid name.
    EXPECT_FALSE(sim_valid_design_name(nullptr));
}

}  // namespace
