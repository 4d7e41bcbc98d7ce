// The display defaults file: windows clipped to the present run, the percentage line, the
// layout within its limits, the testpoint list read and written back, and damaged files.
#include <gtest/gtest.h>

#include "ressupport.h"
#include "simulation/common/xr_codec.h"
#include "simulation/simresult/resdefaults.h"

namespace {

using restest::Dialogue;
using restest::Scratch;

// The demo's network (A, B, N1, Y are the elements 3 to 6) with fresh display defaults for
// a span of 1000 ns.
struct Defaults {
    Scratch s;
    Dialogue d;
    ResultNetwork net;
    ResDisplay display;
    Defaults() {
        XrParsed xr;
        ResNetInputs in{"demo", false, "", "", false};
        EXPECT_EQ(resnet_load(in, net, &xr), RESNET_LOADED);
        resdisplay_reset(display, 1000.0);
    }
    ~Defaults() {
        resdisplay_free(display);
        resnet_free(net);
    }
    int load(const std::string& tx) {
        s.write("demo.tx", tx);
        return resdefaults_load("demo.tx", 1000.0, net, display);
    }
};

TEST(ResDefaults, FreshDefaultsAreWrittenAsTwoLines) {
    Defaults t;
    EXPECT_EQ(resdefaults_text(t.display),
              "DEFAULT VALUES 1\n0.000000 1000.000000 0.000000 1000.000000 0.000000 1000.000000 0 600 3\n");
    ASSERT_EQ(resdefaults_save("demo.tx", t.display), 1);
    EXPECT_EQ(t.s.read("demo.tx"), resdefaults_text(t.display));
}

// A file written for a run of 5000 ns: starts at or beyond the span go to span - 1, stops
// beyond it to the span.
TEST(ResDefaults, WindowsOfALongerRunAreClippedToThisOne) {
    Defaults t;
    ASSERT_EQ(t.load("DEFAULT VALUES 1\n0.0 5000.0 1500.0 4000.0 250.0 2000.0 1 900 7\n"), 1);
    const ResDisplay& d = t.display;
    EXPECT_EQ(d.window[0], 0.0);
    EXPECT_EQ(d.window[1], 1000.0);
    EXPECT_EQ(d.second[0], 999.0);
    EXPECT_EQ(d.second[1], 1000.0);
    EXPECT_EQ(d.shown[0], 250.0);
    EXPECT_EQ(d.shown[1], 1000.0);
    EXPECT_EQ(d.layout_set, 1);
    EXPECT_EQ(d.bottom, 900);
    EXPECT_EQ(d.dialogue_lines, 7);
    EXPECT_EQ(t.d.said, "\n\n\n*** 100 % of total simulated time displayed ***\n");
}

TEST(ResDefaults, TheShareOfTheTimeWindowIsPrintedRightAligned) {
    Defaults t;
    ASSERT_EQ(t.load("DEFAULT VALUES 1\n0 250 0 250 0 250 0 600 3\n"), 1);
    EXPECT_EQ(t.d.said, "\n\n\n***  25 % of total simulated time displayed ***\n");
    t.d.said.clear();
    // Values cut to whole numbers first: 10.9 .. 20.9 is 10 ns of 1000.
    ASSERT_EQ(t.load("DEFAULT VALUES 1\n10.9 20.9 0 250 0 250 0 600 3\n"), 1);
    EXPECT_EQ(t.d.said, "\n\n\n***   1 % of total simulated time displayed ***\n");
}

// Signals the network no longer has, a testpoint already shown and a bus with a missing bit
// are passed over without a message; the rest is kept in display order and written back.
TEST(ResDefaults, TestpointsAreReadAndWrittenBack) {
    Defaults t;
    ASSERT_EQ(t.load("DEFAULT VALUES 1\n0 500 0 500 0 400 0 600 3\n"
                     "0 A\n0 GONE\n0 A\n3 BUS\nN1\nY\nB\nA\n1 HALF\nA\nGONE\n0 Y\n"),
              1);
    EXPECT_EQ(t.d.said, "\n\n\n***  50 % of total simulated time displayed ***\n");
    ASSERT_EQ(resdisplay_testpoint_count(t.display), 3);
    ResTestpoint* a = resdisplay_find(t.display, "A");
    ResTestpoint* bus = resdisplay_find(t.display, "BUS");
    ASSERT_TRUE(a && bus);
    EXPECT_FALSE(a->bus);
    EXPECT_EQ(a->signal, 3);
    EXPECT_TRUE(a->by_signal_name);
    EXPECT_TRUE(bus->bus);
    EXPECT_EQ(bus->bits, (std::vector<int32_t>{3, 4, 6, 5}));   // bit 0 is A, bit 3 N1
    EXPECT_EQ(resdisplay_find(t.display, "HALF"), nullptr);
    EXPECT_EQ(resdisplay_find(t.display, "GONE"), nullptr);
    EXPECT_EQ(resdefaults_text(t.display),
              "DEFAULT VALUES 1\n0.000000 500.000000 0.000000 500.000000 0.000000 400.000000 0 600 3\n"
              "0 A\n3 BUS\nN1\nY\nB\nA\n0 Y\n");
    // What was written reads back the same.
    ResDisplay again;
    resdisplay_reset(again, 1000.0);
    ASSERT_EQ(resdefaults_save("demo.tx", t.display), 1);
    ASSERT_EQ(resdefaults_load("demo.tx", 1000.0, t.net, again), 1);
    EXPECT_EQ(resdefaults_text(again), resdefaults_text(t.display));
    resdisplay_free(again);
}

struct Damaged {
    const char* what;
    const char* tx;
    const char* said;
    const char* written;   // what the display is written as afterwards
};

const Damaged kDamaged[] = {
    {"another first line", "DEFAULTS 1\n0 250 0 250 0 250 1 900 7\n0 A\n", "",
     "0.000000 1000.000000 0.000000 1000.000000 0.000000 1000.000000 0 600 3\n"},
    {"a value that does not read", "DEFAULT VALUES 1\n0 250 x 250 0 250 1 900 7\n",
     "\n\n\n***  25 % of total simulated time displayed ***\n",
     "0.000000 250.000000 0.000000 1000.000000 0.000000 1000.000000 0 600 3\n"},
    {"a short line", "DEFAULT VALUES 1\n5 250 0 250\n", "\n\n\n***  24 % of total simulated time displayed ***\n",
     "5.000000 250.000000 0.000000 250.000000 0.000000 1000.000000 0 600 3\n"},
    {"no line 2", "DEFAULT VALUES 1\n", "\n\n\n*** 100 % of total simulated time displayed ***\n",
     "0.000000 1000.000000 0.000000 1000.000000 0.000000 1000.000000 0 600 3\n"},
    {"a number that is no number", "DEFAULT VALUES 1\nnan 250 -40 250 0 250 0 600 3\n",
     "\n\n\n*** 100 % of total simulated time displayed ***\n",
     "0.000000 1000.000000 0.000000 1000.000000 0.000000 1000.000000 0 600 3\n"},
    {"negative times", "DEFAULT VALUES 1\n-50 250 -40 -30 0 250 0 600 3\n",
     "\n\n\n***  25 % of total simulated time displayed ***\n",
     "0.000000 250.000000 0.000000 0.000000 0.000000 250.000000 0 600 3\n"},
    {"a layout out of its limits", "DEFAULT VALUES 1\n0 250 0 250 0 250 5 100 99\n",
     "\n\n\n***  25 % of total simulated time displayed ***\n",
     "0.000000 250.000000 0.000000 250.000000 0.000000 250.000000 1 600 28\n"},
    {"a bus wider than the network", "DEFAULT VALUES 1\n0 250 0 250 0 250 0 600 3\n999999999 WIDE\nA\n0 B\n",
     "\n\n\n***  25 % of total simulated time displayed ***\n",
     "0.000000 250.000000 0.000000 250.000000 0.000000 250.000000 0 600 3\n0 B\n"},
    {"a bus cut short", "DEFAULT VALUES 1\n0 250 0 250 0 250 0 600 3\n0 B\n2 CUT\nA\n",
     "\n\n\n***  25 % of total simulated time displayed ***\n",
     "0.000000 250.000000 0.000000 250.000000 0.000000 250.000000 0 600 3\n0 B\n"},
};

TEST(ResDefaults, DamagedFilesLeaveWhatDidNotRead) {
    for (const Damaged& c : kDamaged) {
        Defaults t;
        EXPECT_EQ(t.load(c.tx), 1) << c.what;
        EXPECT_EQ(t.d.said, c.said) << c.what;
        EXPECT_EQ(resdefaults_text(t.display), std::string("DEFAULT VALUES 1\n") + c.written) << c.what;
    }
}

TEST(ResDefaults, AMissingFileChangesNothing) {
    Defaults t;
    EXPECT_EQ(resdefaults_load("none.tx", 1000.0, t.net, t.display), 0);
    EXPECT_EQ(t.d.said, "");
    EXPECT_EQ(t.display.window[1], 1000.0);
}

}  // namespace
