// The shared readers of model groups: integers within limits, reals, texts as written and
// upper-cased, 32-bit words, the optional field "#%d", and the group refusal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "model_bench.h"
#include "simulation/simulator/models/model_group.h"
#include "simulation/simulator/sim_library.h"

namespace {

using modeltest::ModelBench;

void stdout_to_stderr() { dup2(2, 1); }

std::string record(const std::string& text) { return text + std::string(80 - text.size(), ' ') + "\r\n"; }

class ModelGroup : public ModelBench {
protected:
    // A parameter file whose only entry has the model group `values`, the reader put on it.
    Element* group(const std::string& values) {
        run_of(1);
        Element* e = sink(1, 1, "U3");
        testutil::write_file("g.par", record("LAST ACCESS: 1991-10-08,13:53:39 TEST 1.0") + record(" 3 7") +
                                          record("!!!!!\" 4 5") + record("%!!!!!\"") + record("&MODEL") +
                                          record(values) + record("%&"));
        testutil::write_file("g.pin", record("LAST ACCESS: 1991-10-08,13:53:39 TEST 1.0") + record(" 3 5") +
                                          record("!!!!!\" 4") + record("%!!!!!\"") + record("%&"));
        simlib_open("g");
        EXPECT_TRUE(simlib_seek_model("!!!!!\""));
        return e;
    }
};

// "#1" before a number or a text is the optional field; without it nothing is consumed.
TEST_F(ModelGroup, AnOptionalLeadingFieldIsHashAndDigits) {
    Element* e = group(" #3 12 clk -1 2.5 #4 Name #x");
    int32_t v = 0;
    EXPECT_TRUE(mg_optional(&v));
    EXPECT_EQ(v, 3);
    EXPECT_FALSE(mg_optional(&v));
    EXPECT_EQ(mg_integer(e, "n", 0, 20), 12);
    EXPECT_EQ(mg_text_upper(e, "clock"), "CLK");
    EXPECT_EQ(mg_word(e, "word"), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(mg_real(e, "real"), 2.5f);
    EXPECT_TRUE(mg_optional(nullptr));
    EXPECT_EQ(mg_text(e, "name"), "Name");
    EXPECT_FALSE(mg_optional(&v));   // "#x" is no optional field
    EXPECT_EQ(mg_text(e, "text"), "#x");
    EXPECT_FALSE(mg_optional(&v));   // the end of the group
}

TEST_F(ModelGroup, BadFieldsAreRefusedNamingGroupAndIC) {
    struct Case {
        const char* values;
        int which;   // 0 integer 0..5, 1 real, 2 word
        const char* message;
    };
    const Case cases[] = {
        {" 6", 0, "count: 6 is outside 0..5"},
        {" x", 0, "count: "},
        {" y", 1, "real: "},
        {" 1.5", 2, "word: word expected"},
    };
    for (const Case& c : cases) {
        auto read = [&]() {
            Element* e = group(c.values);
            if (c.which == 0) mg_integer(e, "count", 0, 5);
            if (c.which == 1) mg_real(e, "real");
            if (c.which == 2) mg_word(e, "word");
        };
        EXPECT_EXIT((stdout_to_stderr(), read()), ::testing::ExitedWithCode(1),
                    ::testing::HasSubstr(std::string("TVK626  Bad model group !!!!!\" for: U3. ") + c.message))
            << c.values;
    }
}

}  // namespace
