// The statistics screen and the event trace of the demo's results, worked out from their
// hand-built records, and the statistics' edge cases on small networks made for them.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "base/mem.h"
#include "ressupport.h"
#include "simulation/simresult/resload.h"
#include "simulation/simresult/resstats.h"
#include "simulation/simresult/restrace.h"

namespace {

using restest::Dialogue;
using restest::Scratch;

TEST(ResStatistics, TheTextResult) {
    Scratch s;
    Dialogue d;
    ASSERT_EQ(res_load_result("demo"), RES_LOADED) << d.said;
    ResultAnalysis& a = res_analysis();
    EXPECT_TRUE(a.loaded);
    EXPECT_EQ(a.design, "demo");
    EXPECT_EQ(resstats_text(a.run, a.net), std::string(" \n") + restest::kDemoStatistics);
    res_unload();
    EXPECT_FALSE(a.loaded);
    EXPECT_EQ(a.file.handle, -1);
}

// The binary result's run had no connection delay: the stimuli's transition initialised A
// and U1's output N1, while B and Y never changed. The header's count of connections (the
// network's 4) does not say which.
TEST(ResStatistics, TheBinaryResultNamesTheConnectionsNotInitialised) {
    Scratch s;
    s.remove("demo.sir");
    Dialogue d;
    ASSERT_EQ(res_load_result("demo"), RES_LOADED) << d.said;
    ResultAnalysis& a = res_analysis();
    EXPECT_EQ(a.run.connections, 4);
    EXPECT_EQ(resstats_text(a.run, a.net),
              " \nSTATISTICS FROM THE SIMULATION RUN\n"
              "\n\n          \n"
              "Simulated time: 500.0 ns, Quality factor: 95.0 %\n"
              "2 components, 4 connections\n"
              "2 connections not initialized: B Y \n"
              "Total number of transitions: 2\n"
              "and of these 1 went to an undefined X-state.\n"
              "Total number of error messages: 3\n");
    res_unload();
}

// With a connection delay a connection is initialised by its own transition towards its
// first receiver: A's records at its output 2 do not count, nor do the stimuli's.
TEST(ResStatistics, WithAConnectionDelayTheConnectionsOwnTransitionCounts) {
    Scratch s;
    std::string sir = s.read("demo.sir");
    for (int n : {8, 15}) {
        std::string r = restest::text_record(sir, n);
        ASSERT_EQ(r.substr(40, 3), "  1");
        sir = restest::with_record(sir, n, r.replace(40, 3, "  2"));
    }
    s.write("demo.sir", sir);
    Dialogue d;
    ASSERT_EQ(res_load_result("demo"), RES_LOADED) << d.said;
    ResultAnalysis& a = res_analysis();
    std::string text = resstats_text(a.run, a.net);
    EXPECT_NE(text.find("\n1 connections not initialized: A \nTotal number"), std::string::npos) << text;
    EXPECT_EQ(resnet_signal(a.net, 3)->state, RES_NOT_INITIALISED);
    EXPECT_EQ(resnet_signal(a.net, 4)->state, 0);
    res_unload();
}

// Which connections a run initialised, by the simulator's rule for its statistics file: a
// connection's own record at its output pin 1; in a run without connection delay also a
// record of the one driver of a TTL, ECL or MIX net (ZTTL, ZECL, ZMIX), which hands that
// transition straight to the receivers. A CMOS net, a net of two drivers, and any net in a
// run with connection delay need a record of their own.
struct InitialisedCase {
    const char* what;
    bool binary;                                        // demo.que (no delay), else demo.sir
    std::vector<std::pair<std::string, std::string>> xr; // changes of the network file
    const char* header;                                 // text: a record count in place of 21
    const char* never;                                  // the connections not initialised
};

TEST(ResStatistics, WhichConnectionsTheRunInitialised) {
    const InitialisedCase cases[] = {
        {"every connection has a record of its own", false, {}, nullptr, ""},
        // Records 20 and 21 (Y's own) lie beyond a run of 19 records: U2's records on Y do
        // not count in a run with connection delay, although Y has no receiver.
        {"a connection without receivers and only its driver's records", false, {}, "19", "Y "},
        {"no delay: the driver's records of single-driver TTL nets", true, {}, nullptr, "B Y "},
        {"no delay: a MIX net like a TTL one", true, {{" N1 CONNECTION ZTTL 1 1", " N1 CONNECTION ZMIX 1 1"}},
         nullptr, "B Y "},
        {"no delay: a CMOS net needs its own record", true,
         {{" N1 CONNECTION ZTTL 1 1", " N1 CONNECTION ZCMOS 1 1"}}, nullptr, "B N1 Y "},
        {"no delay: a net of two drivers needs its own record", true,
         {{" N1 CONNECTION ZTTL 1 1", " N1 CONNECTION ZWTTL 2 1"}, {" 5 1 1 2 -1", " 5 1 1 2 -1 2 2"}}, nullptr,
         "B N1 Y "},
    };
    for (const InitialisedCase& c : cases) {
        Scratch s;
        if (c.binary) s.remove("demo.sir");
        for (const auto& [from, to] : c.xr) s.replace("demo.xr", from, to);
        if (c.header) {
            s.replace("demo.sir", "              21          98.000",
                      std::string(16 - std::strlen(c.header), ' ') + c.header + "          98.000");
        }
        Dialogue d;
        ASSERT_EQ(res_load_result("demo"), RES_LOADED) << c.what << d.said;
        ResultAnalysis& a = res_analysis();
        std::string never;
        for (int32_t k = 1; k <= a.net.signals; ++k) {
            const ResSignal& sig = *resnet_signal(a.net, a.net.components + k);
            if (sig.state == RES_NOT_INITIALISED) never += sig.name + " ";
        }
        EXPECT_EQ(never, c.never) << c.what;
        res_unload();
    }
}

// A network made for a statistics case: components named U<k>, signals named as given.
struct SmallNetwork {
    ResultNetwork net;
    SmallNetwork(int components, const std::vector<std::string>& signals, bool initialised) {
        net.components = components;
        net.signals = static_cast<int32_t>(signals.size());
        net.component.assign(static_cast<size_t>(components) + 1, nullptr);
        net.signal.assign(signals.size() + 1, nullptr);
        for (int k = 1; k <= components; ++k) {
            net.component[static_cast<size_t>(k)] = mem_new<ResComponent>();
            net.component[static_cast<size_t>(k)]->label = "U" + std::to_string(k);
        }
        for (size_t k = 0; k < signals.size(); ++k) {
            ResSignal* s = mem_new<ResSignal>();
            s->name = signals[k];
            s->state = initialised ? 0 : RES_NOT_INITIALISED;
            net.signal[k + 1] = s;
        }
    }
    ~SmallNetwork() { resnet_free(net); }
};

TEST(ResStatistics, OneComponentAndOneConnectionAreSingular) {
    SmallNetwork small(1, {"A"}, true);
    ResultRun run;
    run.span = 1.0;
    run.quality = 99.5;
    EXPECT_EQ(resstats_text(run, small.net),
              " \nSTATISTICS FROM THE SIMULATION RUN\n\n\n          \n"
              "Simulated time: 1.0 ns, Quality factor: 99.5 %\n"
              "1 component, 1 connection\n"
              "Total number of transitions: 0\n"
              "No undefined transitions\n"
              "No error messages\n");
}

// The names wrap by their own running length, which starts at 1 and grows by each name and
// its blank; the head of the line is not counted. Thirty names of eight characters: 1 + 8 x 9
// = 73, a ninth would make 82, so eight names to a line.
TEST(ResStatistics, UninitialisedNamesWrapAt80Columns) {
    std::vector<std::string> names;
    for (int k = 1; k <= 30; ++k) names.push_back(k < 10 ? "SIGNAL0" + std::to_string(k) : "SIGNAL" + std::to_string(k));
    SmallNetwork small(2, names, false);
    ResultRun run;
    std::string text = resstats_text(run, small.net);
    std::string expected = "30 connections not initialized: SIGNAL01 SIGNAL02 SIGNAL03 SIGNAL04 SIGNAL05 SIGNAL06 "
                           "SIGNAL07 SIGNAL08 \n"
                           "SIGNAL09 SIGNAL10 SIGNAL11 SIGNAL12 SIGNAL13 SIGNAL14 SIGNAL15 SIGNAL16 \n"
                           "SIGNAL17 SIGNAL18 SIGNAL19 SIGNAL20 SIGNAL21 SIGNAL22 SIGNAL23 SIGNAL24 \n"
                           "SIGNAL25 SIGNAL26 SIGNAL27 SIGNAL28 SIGNAL29 SIGNAL30 \n";
    EXPECT_NE(text.find("2 components, 30 connections\n" + expected), std::string::npos) << text;
}

// At the edge: two names of 38 characters fill 1 + 2 x 39 = 79 and stay on one line; two of
// 39 would fill 81, so the second starts a new line. A name too long for any line stands
// on a line of its own, never after an empty one.
TEST(ResStatistics, UninitialisedNamesAtTheEdgeOfTheLine) {
    const struct {
        std::vector<std::string> names;
        std::string list;
    } cases[] = {
        {{std::string(38, 'A'), std::string(38, 'B'), std::string(38, 'C')},
         std::string(38, 'A') + " " + std::string(38, 'B') + " \n" + std::string(38, 'C') + " \n"},
        {{std::string(39, 'A'), std::string(39, 'B')}, std::string(39, 'A') + " \n" + std::string(39, 'B') + " \n"},
        {{std::string(90, 'A'), "B"}, std::string(90, 'A') + " \nB \n"},
    };
    for (const auto& c : cases) {
        SmallNetwork small(1, c.names, false);
        std::string text = resstats_text(ResultRun{}, small.net);
        std::string head = std::to_string(c.names.size()) + " connections not initialized: ";
        EXPECT_NE(text.find(head + c.list + "Total number"), std::string::npos) << text;
    }
}

// ---- Event trace -------------------------------------------------------------------------------

std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

struct TraceCase {
    const char* what;
    int32_t record;
    std::string trace;
};

TEST(ResTrace, ChainsOfTheTextResult) {
    Scratch s;
    Dialogue d;
    ASSERT_EQ(res_load_result("demo"), RES_LOADED) << d.said;
    ResultAnalysis& a = res_analysis();
    // The time column: 24 + the place text + the signal text, filled with blanks to 59.
    const TraceCase cases[] = {
        {"U2's rise, caused through N1, U1 and B from the stimuli", 19,
         "\n      The transition 0 -> 1  at U2 pin Y signal Y" + blanks(15) + " Time: 170.3 ns\n" +
             "caused by transition 1 -> 0  at U1 pin Y signal N1" + blanks(14) + " Time: 160.5 ns\n" +
             "caused by transition 0 -> 1  from stimuli signal B" + blanks(14) + " Time: 150.0 ns\n"},
        {"the first settling from X", 12,
         "\n      The transition X -> 0  at U2 pin Y signal Y" + blanks(15) + " Time: 19.0 ns\n" +
             "caused by transition X -> 1  at U1 pin Y signal N1" + blanks(14) + " Time: 10.5 ns\n" +
             "caused by transition X -> 0  from stimuli signal A" + blanks(14) + " Time: 0.0 ns\n"},
        {"a transition of the stimuli", 13,
         "\n      The transition 0 -> 1  from stimuli signal A" + blanks(14) + " Time: 100.0 ns\n"},
        {"a connection's own transition is followed, not shown", 18,
         "\n      The transition 1 -> 0  at U1 pin Y signal N1" + blanks(14) + " Time: 160.5 ns\n" +
             "caused by transition 0 -> 1  from stimuli signal B" + blanks(14) + " Time: 150.0 ns\n"},
        {"a header record", 5, ""},
        {"Y's own rise is followed to U2's, not shown", 21,
         "\n      The transition 0 -> 1  at U2 pin Y signal Y" + blanks(15) + " Time: 170.3 ns\n" +
             "caused by transition 1 -> 0  at U1 pin Y signal N1" + blanks(14) + " Time: 160.5 ns\n" +
             "caused by transition 0 -> 1  from stimuli signal B" + blanks(14) + " Time: 150.0 ns\n"},
        {"the trailer", 22, ""},
        {"beyond the file", 23, ""},
        {"no record", 0, ""},
    };
    for (const TraceCase& c : cases) EXPECT_EQ(restrace_text(a.file, a.run, a.net, c.record), c.trace) << c.what;
    res_unload();
}

TEST(ResTrace, DamagedRecordsEndTheChainOrShowWhatIsKnown) {
    Scratch s;
    std::string sir = s.read("demo.sir");
    // Record 10 (U1's first rise) names a later record as its cause, at an unconnected
    // output; record 17 an output U1's type has no name for and a previous value 7.
    std::string r10 = restest::text_record(sir, 10);
    r10.replace(0, 7, "     12").replace(40, 3, "  2");
    std::string r17 = restest::text_record(sir, 17);
    r17.replace(40, 3, "  7").replace(44, 1, "7");
    sir = restest::with_record(restest::with_record(sir, 10, r10), 17, r17);
    s.write("demo.sir", sir);
    Dialogue d;
    ASSERT_EQ(res_load_result("demo"), RES_LOADED) << d.said;
    ResultAnalysis& a = res_analysis();
    EXPECT_EQ(restrace_text(a.file, a.run, a.net, 12),
              "\n      The transition X -> 0  at U2 pin Y signal Y" + blanks(15) + " Time: 19.0 ns\n" +
                  "caused by transition X -> 1  at U1 pin Y (unconnected)" + blanks(10) + " Time: 10.5 ns\n");
    EXPECT_EQ(restrace_text(a.file, a.run, a.net, 17),
              "\n      The transition 0 -> 0  at U1 pin 7 (unconnected)" + blanks(10) + " Time: 160.5 ns\n" +
                  "caused by transition 0 -> 1  from stimuli signal B" + blanks(14) + " Time: 150.0 ns\n");
    res_unload();
}

TEST(ResTrace, ValueTexts) {
    const char* expected[] = {"0", "1", "X", "Z", "N", "0", "0"};
    const int values[] = {0, 1, 2, 3, 4, 5, -1};
    for (int k = 0; k < 7; ++k) EXPECT_STREQ(restrace_value(values[k]), expected[k]) << values[k];
}

}  // namespace
