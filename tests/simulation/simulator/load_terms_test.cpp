// The load delay of one IC asked again and again, as a run asks it: what it keeps of an
// output's load between delays must follow every change of the pin, the connection, its
// load and spread, and the component type.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

using namespace simtest;

class LoadTerms : public RunTest {
protected:
    void SetUp() override { fresh_run(6, 3); }
};

ComponentType* two_output_type(float rising_c0, float rising_c1, float rising_factor) {
    ComponentType* t = ctype_new(1, 2, 0, 1, 1, 0, 0);
    t->rising_factor = rising_factor;
    t->rising_c0 = rising_c0;
    t->rising_c1 = rising_c1;
    t->falling_factor = 1.0f;
    t->falling_c0 = 0.25f;
    t->falling_c1 = 0.0f;
    t->output_loads[1] = 15;
    t->output_loads[2] = 10;
    return t;
}

TEST_F(LoadTerms, FollowEveryChangeOfTheOutputsLoad) {
    // Rising: factor 1.25, c0 0.5, c1 0.125; falling: factor 1, c0 0.25, c1 0. Own loads:
    // 15 at pin 1, 10 at pin 2. The load term is total * spread / 3 * (c0 / 5 + c1 / 25).
    ComponentType* t = two_output_type(0.5f, 0.125f, 1.25f);
    ComponentType* other = two_output_type(1.0f, 0.0f, 1.0f);
    Element* g = make_element("GATE", 1, 1, 2, true, nullptr);
    g->component_type = t;
    Element* n1 = make_element("TTL", 4, 1, 1, true, nullptr, "N1", "CONNECTION");
    Element* n3 = make_element("TTL", 6, 1, 1, true, nullptr, "N3", "CONNECTION");
    n1->total_load = 45;
    n1->load_spread = 0.25f;
    n3->total_load = 20;
    n3->load_spread = 0.0f;
    link(g, 1, n1, -1);
    // Both outputs drive N1, as on a wired net: pin 2 differs from pin 1 by its own load alone.
    g->peer_element[g->inputs + 2] = n1;

    struct Step {
        const char* what;
        void (*change)(Element* g, Element* n1, Element* n3, ComponentType* other);
        int pin;
        int kind;
        double expected;
        double term;
    };
    const Step steps[] = {
        // n = (45 - 15) / 5 = 6: 10 * 1.25 + 6 * ((6 + 6) * 0.125 + 0.5) = 24.5.
        {"rising at pin 1", nullptr, 1, 0, 24.5, 3.75 * 0.105},
        // 10 + 6 * (12 * 0 + 0.25) = 11.5.
        {"falling at pin 1", nullptr, 1, 3, 11.5, 3.75 * 0.05},
        // n = (45 - 10) / 5 = 7: 12.5 + 7 * ((7 + 4) * 0.125 + 0.5) = 25.625.
        {"pin 2", nullptr, 2, 0, 25.625, 3.75 * 0.105},
        {"pin 1 again", nullptr, 1, 0, 24.5, 3.75 * 0.105},
        // n = (5 - 15) / 5 = -2: 12.5 - 2 * (4 * 0.125 + 0.5) = 10.5; term 5 * 0.25 / 3 * 0.105.
        {"a lighter load", [](Element*, Element* n1, Element*, ComponentType*) { n1->total_load = 5; }, 1, 0, 10.5,
         5 * 0.25 / 3 * 0.105},
        {"a wider spread", [](Element*, Element* n1, Element*, ComponentType*) { n1->load_spread = 0.5f; }, 1, 0,
         10.5, 5 * 0.5 / 3 * 0.105},
        // n = (20 - 15) / 5 = 1: 12.5 + (1 + 6) * 0.125 + 0.5 = 13.875.
        {"another connection", [](Element* g, Element*, Element* n3, ComponentType*) { link(g, 1, n3, -1); }, 1, 7,
         13.875, 0.0},
        // n = 0: only the factor.
        {"the receivers' load is the driver's own",
         [](Element*, Element*, Element* n3, ComponentType*) { n3->total_load = 15; }, 1, 8, 12.5, 0.0},
        // n = (25 - 15) / 5 = 2: 12.5 + 2 * ((2 + 6) * 0.125 + 0.5) = 15.5.
        {"a heavier load", [](Element*, Element*, Element* n3, ComponentType*) { n3->total_load = 25; }, 1, 2, 15.5,
         0.0},
        // The same load, rising c0 1, c1 0, factor 1: 10 + 2 * (8 * 0 + 1) = 12.
        {"another type", [](Element* g, Element*, Element*, ComponentType* other) { g->component_type = other; }, 1,
         2, 12.0, 0.0},
        // A connection without receivers: n = (0 - 15) / 5 = -3: 10 - 3 * (3 * 0 + 1) = 7.
        {"no receivers", [](Element*, Element*, Element* n3, ComponentType*) { n3->total_load = 0; }, 1, 1, 7.0, 0.0},
        // No connection at all: nothing is added, though the load read is 0 as just before.
        {"no connection", [](Element* g, Element*, Element*, ComponentType*) { g->peer_element[g->inputs + 1] = nullptr; },
         1, 1, 10.0, 0.0},
    };
    for (const Step& s : steps) {
        if (s.change) s.change(g, n1, n3, other);
        g->load_delay_term = 99.0f;
        EXPECT_DOUBLE_EQ(g->cls->load_delay(g, 10.0, s.pin, s.kind), s.expected) << s.what;
        EXPECT_NEAR(g->load_delay_term, s.term, 1e-6) << s.what;
        // A mean of 0 stays 0 whatever the load.
        EXPECT_EQ(g->cls->load_delay(g, 0.0, s.pin, s.kind), 0.0) << s.what;
    }
}

}  // namespace
