// Nets: the resolution of wired nets, the single-driver, wired and plain families, supply
// levels, CMOS nets that keep their level, and the connections' element defaults.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"
#include "base/text.h"
#include "simulation/simulator/model_factory.h"
#include "simulation/simulator/net.h"

namespace {

using namespace simtest;

// The resolution table for wired nets, row = level so far, column = the driver's level,
// per driver type 0 .. 3.
TEST(NetResolution, TableOfEveryLevelPairAndDriverType) {
    const int X = LEVEL_X;
    const int Z = LEVEL_Z;
    // [type][so far][driver]
    const int table[4][4][4] = {
        {{0, X, X, 0}, {X, 1, X, 1}, {X, X, X, X}, {0, 1, X, Z}},   // type 0: conflicts give X
        {{0, 0, 0, 0}, {0, 1, X, 1}, {0, X, X, X}, {0, 1, X, Z}},   // type 1: 0 dominates
        {{0, X, X, 0}, {X, 1, X, 1}, {X, X, X, X}, {0, 1, X, Z}},   // type 2: as type 0
        {{0, 1, X, 0}, {1, 1, 1, 1}, {X, 1, X, X}, {0, 1, X, Z}},   // type 3: 1 dominates
    };
    for (int type = 0; type < 4; ++type) {
        for (int so_far = 0; so_far < 4; ++so_far) {
            for (int driver = 0; driver < 4; ++driver) {
                EXPECT_EQ(net_resolve(so_far, driver, type), table[type][so_far][driver])
                    << "type " << type << " so far " << so_far << " driver " << driver;
            }
        }
    }
    EXPECT_EQ(net_resolve(5, 1, 1), X);   // model codes above 3 count as X
}

int32_t dominant(Element*, int) { return 3; }

class Nets : public RunTest {
protected:
    // Drivers D1, D2 (elements 1, 2), receivers R1, R2 (3, 4), the net (5).
    Element* setup(const char* model, double connection_delay = 1.0) {
        fresh_run(5, 1);
        sim_run().params.connection_delay = connection_delay;
        net_install_hooks();
        d1_ = make_element("SRC", 1, 0, 1, true, nullptr, "D1", "T1");
        d2_ = make_element("SRC", 2, 0, 1, true, nullptr, "D2", "T2");
        r1_ = make_element("RCV", 3, 1, 0, true, nullptr, "R1", "T3");
        r2_ = make_element("RCV", 4, 1, 0, true, nullptr, "R2", "T3");
        bool wired = std::strncmp(model, "ZW", 2) == 0;
        net_ = nbld_create_element(model, 5, wired ? 2 : 1, 2);
        sim_run().elements[5] = net_;
        text_assign(&net_->instance_name, "W");
        text_assign(&net_->type_name, "CONNECTION");
        link(d1_, 1, net_, -1);
        if (wired) link(d2_, 1, net_, -2);
        link(net_, 1, r1_, -1);
        link(net_, 2, r2_, -1);
        return net_;
    }
    int received(Element* r = nullptr) { return elem_pin_level_with_z(r ? r : r1_, -1); }

    Element* d1_ = nullptr;
    Element* d2_ = nullptr;
    Element* r1_ = nullptr;
    Element* r2_ = nullptr;
    Element* net_ = nullptr;
};

TEST_F(Nets, TwoDriversResolveByTheNetsDriverType) {
    struct Case {
        int type;
        int level;
        bool reported;
    };
    const Case cases[] = {{1, LEVEL_LOW, false}, {3, LEVEL_HIGH, false}, {0, LEVEL_X, true}, {2, LEVEL_X, true}};
    for (const Case& c : cases) {
        setup("ZWTTL");
        net_->cls->set_driver_type(net_, c.type);
        drive(d1_, 1, LEVEL_LOW, 0.0, 0.0);
        drive(d2_, 1, LEVEL_LOW, 0.0, 0.0);
        run_until(5.0);
        EXPECT_EQ(received(), LEVEL_LOW);
        sim_run().start_time = 10.0;
        run_until(30.0);
        drive(d2_, 1, LEVEL_HIGH, 0.0, 0.0);
        run_until(40.0);
        EXPECT_EQ(received(), c.level) << "type " << c.type;
        EXPECT_EQ(received(r2_), c.level);
        EXPECT_EQ(messages().empty(), !c.reported) << "type " << c.type;
        EXPECT_EQ(sim_run().counters.errors, c.reported ? 1 : 0);
    }
}

// The report of a conflict lists every driver with its pin, type, IC and level, and marks
// the one that has just changed.
TEST_F(Nets, TooManyActiveDriversAreReportedWithEveryDriver) {
    setup("ZWTTL");
    net_->cls->set_driver_type(net_, 0);
    drive(d1_, 1, LEVEL_LOW, 0.0, 0.0);
    drive(d2_, 1, LEVEL_LOW, 0.0, 0.0);
    sim_run().start_time = 10.0;
    run_until(30.0);
    drive(d2_, 1, LEVEL_HIGH, 0.0, 0.0);
    run_until(40.0);
    EXPECT_EQ(messages(),
              "*** Error *** W has too many active drivers at time:20.00\n"
              "                   Level         TypeDue to: IC        \n"
              "                      1          T1       D1     0\n"
              "                 ---> 1          T2       D2     1\n");
}

TEST_F(Nets, ADominantDriverDecidesAlone) {
    setup("ZWTTL");
    d1_->cls->pin_kind = dominant;   // SRC's descriptor: both drivers dominant ...
    net_->cls->set_driver_type(net_, 3);
    auto* n = static_cast<NetElement*>(net_);
    EXPECT_EQ(n->strength[1], 3);
    n->strength[2] = 2;              // ... so D2 is made an ordinary one by hand
    drive(d1_, 1, LEVEL_LOW, 0.0, 0.0);
    drive(d2_, 1, LEVEL_HIGH, 0.0, 0.0);
    run_until(5.0);
    EXPECT_EQ(received(), LEVEL_LOW);   // type 3 alone would have made it 1
}

// A supply net keeps its level whatever its drivers do: pin 0's level wins.
TEST_F(Nets, SupplyNetKeepsItsLevel) {
    setup("ZTTL");
    net_->net_code = 3;
    sim_initial_level(LEVEL_HIGH, 5, 0);
    run_until(2.0);
    EXPECT_EQ(received(), LEVEL_HIGH);
    drive(d1_, 1, LEVEL_LOW, 0.0, 0.0);
    run_until(5.0);
    EXPECT_EQ(received(), LEVEL_HIGH);
    EXPECT_EQ(received(r2_), LEVEL_HIGH);
}

// A CMOS net whose last driver goes to Z keeps its level; a TTL net passes the Z on. With
// no connection delay a single-driver TTL net hands its driver's transition straight to
// its receivers, but a CMOS net still sees it, so it keeps its level either way.
TEST_F(Nets, CmosNetsKeepTheirLevelWhenTheirDriversGoToZ) {
    struct Case {
        const char* model;
        double delay;
        int level;
    };
    const Case cases[] = {
        {"ZCMOS", 1.0, LEVEL_HIGH}, {"ZCMOS", 0.0, LEVEL_HIGH}, {"ZWCMOS", 1.0, LEVEL_HIGH},
        {"ZWCMOS", 0.0, LEVEL_HIGH}, {"CMOS", 1.0, LEVEL_HIGH}, {"ZTTL", 1.0, LEVEL_Z},
        {"ZTTL", 0.0, LEVEL_Z},     {"ZWTTL", 1.0, LEVEL_Z},     {"TTL", 1.0, LEVEL_Z},
    };
    for (const Case& c : cases) {
        setup(c.model, c.delay);
        net_->cls->set_driver_type(net_, 0);
        drive(d1_, 1, LEVEL_HIGH, 0.0, 0.0);
        if (net_->inputs > 1) drive(d2_, 1, LEVEL_Z, 0.0, 0.0);
        run_until(5.0);
        ASSERT_EQ(received(), LEVEL_HIGH) << c.model << " " << c.delay;
        drive(d1_, 1, LEVEL_Z, 0.0, 0.0);
        run_until(10.0);
        EXPECT_EQ(received(), c.level) << c.model << " " << c.delay;
        EXPECT_EQ(net_->net_cmos, std::strstr(c.model, "CMOS") ? 1 : 0);
    }
}

// A single-driver net passes a level on after the connection delay as a transition of its
// own pin 1, caused by the driver's, with the driver's variance and no delay deviation.
TEST_F(Nets, SingleDriverNetSendsAfterTheConnectionDelay) {
    setup("ZTTL", 2.5);
    drive(d1_, 1, LEVEL_HIGH, 1.0, 4.0, 0.5);
    run_until(3.0);
    EXPECT_EQ(received(), LEVEL_X);
    run_until(4.0);
    EXPECT_EQ(received(), LEVEL_HIGH);
    std::vector<QueueRecord> sent = records_of(5, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_DOUBLE_EQ(sent[0].time, 3.5);
    EXPECT_FLOAT_EQ(sent[0].variance, 4.0f);
    EXPECT_FLOAT_EQ(sent[0].delay_deviation, 0.0f);
    EXPECT_EQ(sent[0].trigger_pin, -1);
    int32_t driver_record = 0;
    for (const auto& [number, r] : results()) {
        if (r.element == 1) driver_record = number;
    }
    EXPECT_EQ(sent[0].cause, driver_record);
    EXPECT_GT(driver_record, 0);
    // The same level again sends nothing.
    drive(d1_, 1, LEVEL_HIGH, 0.0, 0.0);
    run_until(10.0);
    EXPECT_EQ(records_of(5, 1).size(), 1u);
}

// An element that keeps the element defaults (no IC layer, no delay of its own) drives its
// output at once; only the connection after it waits the connection delay.
TEST_F(Nets, AnElementWithTheDefaultDelayDrivesAtOnceAndItsConnectionAfterTheDelay) {
    for (double delay : {2.5, 0.75}) {
        fresh_run(3, 1);
        sim_run().params.connection_delay = delay;
        net_install_hooks();
        Element* d = make_element("BARE", 1, 0, 1, false, nullptr, "D", "BARE");
        Element* r = make_element("RCV", 2, 1, 0, true, nullptr, "R", "T3");
        Element* n = nbld_create_element("ZTTL", 3, 1, 1);
        sim_run().elements[3] = n;
        text_assign(&n->instance_name, "W");
        text_assign(&n->type_name, "CONNECTION");
        link(d, 1, n, -1);
        link(n, 1, r, -1);
        run_until(1.0);
        double now = sqs_now();
        sim_run().current_pin = 0;
        d->cls->drive_output(d, 1, LEVEL_HIGH);
        run_until(now + delay + 1.0);
        EXPECT_EQ(received(r), LEVEL_HIGH) << delay;
        std::vector<QueueRecord> driven = records_of(1, 1);
        ASSERT_EQ(driven.size(), 1u) << delay;
        EXPECT_EQ(driven[0].time, now) << delay;
        std::vector<QueueRecord> sent = records_of(3, 1);
        ASSERT_EQ(sent.size(), 1u) << delay;
        EXPECT_EQ(sent[0].time, now + delay) << delay;
        sim_reset_for_tests();
    }
}

// A plain net drives each receiver through the IC output propagation; without a component
// type its delay is the connection delay.
TEST_F(Nets, PlainNetDrivesEveryReceiver) {
    setup("TTL", 3.0);
    EXPECT_EQ(net_->race_check, 1);
    EXPECT_EQ(net_->net_code, 0);
    drive(d1_, 1, LEVEL_LOW, 1.0, 0.0);
    run_until(10.0);
    EXPECT_EQ(received(r1_), LEVEL_LOW);
    EXPECT_EQ(received(r2_), LEVEL_LOW);
    for (int pin : {1, 2}) {
        std::vector<QueueRecord> sent = records_of(5, pin);
        ASSERT_EQ(sent.size(), 1u) << pin;
        EXPECT_DOUBLE_EQ(sent[0].time, 4.0);
    }
}

// The connection's resistance towards its supply: 0 on a net held at 1, none (-1) on a
// net held at 0, otherwise what another element on the net answers; a loop of resistors
// answers none instead of recursing for ever.
double resistor_resistance(Element* e, int pin, double* deviation) {
    int other = pin == -1 ? 1 : -1;
    int index = elem_pin_index(e, other);
    Element* net = e->peer_element[index];
    if (!net) return -1.0;
    double d = 0.0;
    double r = net->cls->pin_resistance(net, e->peer_pin[index], &d);
    if (deviation) *deviation = d;
    return r < 0.0 ? -1.0 : 100.0 + r;
}

class Resistance : public RunTest {
protected:
    // Resistors R1 (and R2) from net A (their pin -1) to net B (their pin 1); a probe on A.
    void setup(bool second) {
        fresh_run(5, 2);
        net_install_hooks();
        r1_ = make_element("RES", 1, 1, 1, false, nullptr, "R1", "RES");
        r2_ = make_element("RES", 2, 1, 1, false, nullptr, "R2", "RES");
        probe_ = make_element("PRB", 3, 1, 0, false, nullptr, "P", "PRB");
        r1_->cls->pin_resistance = resistor_resistance;
        a_ = nbld_create_element("ZTTL", 4, 0, 3);
        b_ = nbld_create_element("ZWTTL", 5, 2, 1);
        sim_run().elements[4] = a_;
        sim_run().elements[5] = b_;
        link(a_, 1, r1_, -1);
        link(a_, 3, probe_, -1);
        link(b_, -1, r1_, 1);
        if (second) {
            link(a_, 2, r2_, -1);
            link(b_, -2, r2_, 1);
        }
    }
    Element* r1_ = nullptr;
    Element* r2_ = nullptr;
    Element* probe_ = nullptr;
    Element* a_ = nullptr;
    Element* b_ = nullptr;
};

TEST_F(Resistance, ConnectionsFollowTheNetToItsSupply) {
    struct Case {
        int supply;      // -1: B is an ordinary net
        double seen;     // from the probe's side of A
    };
    const Case cases[] = {{-1, -1.0}, {LEVEL_HIGH, 100.0}, {LEVEL_LOW, -1.0}};
    for (const Case& c : cases) {
        setup(false);
        // B is wired (net code 3) but no supply until a level is placed on its pin 0.
        if (c.supply >= 0) {
            b_->net_code = 3;
            sim_initial_level(c.supply, 5, 0);
            run_until(1.0);
        }
        double d = 5.0;
        EXPECT_EQ(a_->cls->pin_resistance(a_, 3, &d), c.seen) << c.supply;
        EXPECT_EQ(d, c.seen < 0.0 ? -1.0 : 0.0);
        EXPECT_EQ(probe_->cls->pin_resistance(probe_, -1, &d), -1.0);   // no connection
    }
}

// Before its level has been placed (the initial evaluations run at time 0, supply levels
// come at 0.01) a supply is known by its name; a wired net of another name is no supply.
TEST_F(Resistance, ASupplyIsKnownByItsNameBeforeItsLevelComes) {
    struct Case {
        const char* b_name;
        double seen;
    };
    const Case cases[] = {{"VCC", 100.0}, {"+5V", 100.0}, {"GND", -1.0}, {"W", -1.0}};
    for (const Case& c : cases) {
        setup(false);
        text_assign(&b_->instance_name, c.b_name);
        double d = 5.0;
        EXPECT_EQ(a_->cls->pin_resistance(a_, 3, &d), c.seen) << c.b_name;
    }
}

TEST_F(Resistance, ALoopOfResistorsAnswersNone) {
    setup(true);
    double d = 0.0;
    EXPECT_EQ(a_->cls->pin_resistance(a_, 3, &d), -1.0);
    EXPECT_EQ(static_cast<NetElement*>(a_)->visiting, 0);
    EXPECT_EQ(static_cast<NetElement*>(b_)->visiting, 0);
}

}  // namespace
