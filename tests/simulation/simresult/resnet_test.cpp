// The network of a result from the demo design's network and stimuli connection files:
// every element, pin and stimuli connection as the files give them, the stamps, and the
// refusals of damaged files, each on a copy changed for it.
#include <gtest/gtest.h>

#include "ressupport.h"
#include "simulation/common/xr_codec.h"
#include "simulation/simresult/resnet.h"

namespace {

using restest::Dialogue;
using restest::Scratch;

// Builds the demo inputs with stamp checking on: the first stamp equals the LAST ACCESS record of
// demo.xr and the second the first line of demo.et, so changing either file's stamp changes the
// outcome. The flag becomes the fifth field, which turns on single-driver resolution.
ResNetInputs demo_inputs(bool single_driver_resolution = false) {
    return ResNetInputs{"demo", true, "1991-10-08,13:53:39", "1991-10-08,13:50:00", single_driver_resolution};
}

// Keeps the parsed network file local, so callers see only the result and what was put into net.
ResNetResult load(ResultNetwork& net, const ResNetInputs& in = demo_inputs()) {
    XrParsed xr;
    ResNetResult r = resnet_load(in, net, &xr);
    return r;
}

// Elements are numbered components first (U1 and U2 are 1 and 2), then the signals, so the four
// signals take 3 to 6 and the stimuli is element 7.
TEST(ResNet, TheDemoNetworkIsRebuiltWithItsNumbers) {
    Scratch s;
    Dialogue d;
    ResultNetwork net;
    ASSERT_EQ(load(net), RESNET_LOADED) << d.said;
    EXPECT_EQ(d.said, "");
    EXPECT_EQ(net.components, 2);
    EXPECT_EQ(net.signals, 4);

    ResComponent* u1 = resnet_component(net, 1);
    ResComponent* u2 = resnet_component(net, 2);
    ASSERT_TRUE(u1 && u2);
    EXPECT_EQ(u1->label, "U1");
    EXPECT_EQ(u1->type_name, "74LS00");
    EXPECT_EQ(u1->model_name, "GATE");
    EXPECT_EQ(u1->loads, 8);
    EXPECT_EQ(u1->drivers, 4);
    EXPECT_EQ(u2->label, "U2");
    EXPECT_EQ(u2->loads, 6);
    EXPECT_EQ(u2->drivers, 6);
    // Numbers outside 1 to the component count give no component, 0 included.
    EXPECT_EQ(resnet_component(net, 3), nullptr);
    EXPECT_EQ(resnet_component(net, 0), nullptr);

    // Signals come in file order A, B, N1, Y; Y drives nothing inside the network, so it has no
    // load.
    const char* names[] = {"A", "B", "N1", "Y"};
    const int32_t drivers[] = {1, 1, 1, 1}, loads[] = {1, 1, 1, 0};
    for (int k = 0; k < 4; ++k) {
        ResSignal* sig = resnet_signal(net, 3 + k);
        ASSERT_TRUE(sig) << k;
        EXPECT_EQ(sig->name, names[k]);
        EXPECT_EQ(sig->model_name, "ZTTL");
        EXPECT_EQ(sig->drivers, drivers[k]);
        EXPECT_EQ(sig->loads, loads[k]);
        EXPECT_FALSE(sig->single_driver);   // the run had a connection delay
        EXPECT_EQ(resnet_find_signal(net, names[k]), 3 + k);
    }
    // Element 2 is a component and 7 the stimuli, so neither is a signal; an unknown name finds 0.
    EXPECT_EQ(resnet_signal(net, 2), nullptr);
    EXPECT_EQ(resnet_signal(net, 7), nullptr);
    EXPECT_EQ(resnet_find_signal(net, "GND"), 0);

    // Pins: A on U1 -1 and stimuli 1, B on U1 -2 and stimuli 2, N1 from U1 1 to U2 -1, Y
    // from U2 1.
    const int32_t pins[][3] = {{1, -1, 3}, {1, -2, 4}, {1, 1, 5}, {2, -1, 5}, {2, 1, 6},
                               {7, 1, 3},  {7, 2, 4},  {1, 2, 0}, {2, -2, 0}, {7, 3, 0}};
    // Each row is element, pin and the expected signal; negative pins are loads, positive ones
    // drivers, and an unconnected pin gives 0.
    for (const auto& p : pins) EXPECT_EQ(resnet_pin_signal(net, p[0], p[1]), p[2]) << p[0] << " " << p[1];
    const ResSignal& a = *resnet_signal(net, 3);
    ASSERT_EQ(a.load_pins.size(), 1u);
    EXPECT_EQ(a.load_pins[0].component, 1);
    EXPECT_EQ(a.load_pins[0].pin, -1);
    // The stimuli's drive of A is recorded as component 0, pin 1, while resnet_pin_signal reaches
    // the same pin through element 7.
    ASSERT_EQ(a.driver_pins.size(), 1u);
    EXPECT_EQ(a.driver_pins[0].component, 0);
    EXPECT_EQ(a.driver_pins[0].pin, 1);

    // The stimuli has no inputs and two outputs; its names list keeps an empty entry at index 0 so
    // output k is names[k].
    ASSERT_TRUE(net.stimuli);
    EXPECT_TRUE(resnet_is_stimuli(net, 7));
    EXPECT_FALSE(resnet_is_stimuli(net, 6));
    EXPECT_EQ(net.stimuli->name, "STIMULI");
    EXPECT_EQ(net.stimuli->identity, "STIMULI");
    EXPECT_EQ(net.stimuli->inputs, 0);
    EXPECT_EQ(net.stimuli->outputs, 2);
    EXPECT_EQ(net.stimuli->names, (std::vector<std::string>{"", "A", "B"}));
    // Freeing zeroes the count and empties the list, which lets the same net be loaded again.
    resnet_free(net);
    EXPECT_EQ(net.components, 0);
    EXPECT_TRUE(net.component.empty());
}

// With the fifth input true, a signal with one driver is marked single; N1 is given two drivers
// and stays unmarked.
TEST(ResNet, SingleDriversAreResolvedOnlyInARunWithoutConnectionDelay) {
    Scratch s;
    // N1 gets a second driver: U2's output 2.
    s.replace("demo.xr", " N1 CONNECTION ZTTL 1 1", " N1 CONNECTION ZWTTL 2 1");
    // Adds U2 pin 2 as N1's second driver; without the count change above this is the "more
    // drivers than declared" refusal.
    s.replace("demo.xr", " 5 1 1 2 -1", " 5 1 1 2 -1 2 2");
    Dialogue d;
    ResultNetwork net;
    ASSERT_EQ(load(net, demo_inputs(true)), RESNET_LOADED) << d.said;
    const bool single[] = {true, true, false, true};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(resnet_signal(net, 3 + k)->single_driver, single[k]) << k;
    EXPECT_EQ(resnet_pin_signal(net, 2, 2), 5);
    resnet_free(net);
}

// A stimuli stamp newer than the one given only warns: the network still loads.
TEST(ResNet, AChangedStimuliWarnsAndLoads) {
    Scratch s;
    s.replace("demo.et", "1991-10-08,13:50:00", "1991-10-08,14:00:00");
    Dialogue d;
    ResultNetwork net;
    EXPECT_EQ(load(net), RESNET_LOADED);
    EXPECT_EQ(d.said,
              "The stimuli has been modified after the simulation run.\n"
              "If you have added, removed or reorganized signals to/from the\n"
              "stimuli generator, the timing diagram could give misleading results\n"
              "If you want to play it safe, run a new simulation.\n");
    resnet_free(net);
}

// With stamp checking off, neither changed stamp is compared or reported.
TEST(ResNet, ABinaryResultComparesNoStamps) {
    Scratch s;
    s.replace("demo.xr", "LAST ACCESS: 1991-10-08,13:53:39", "LAST ACCESS: 1991-10-09,08:00:00");
    s.replace("demo.et", "1991-10-08,13:50:00", "1991-10-08,14:00:00");
    Dialogue d;
    ResultNetwork net;
    ResNetInputs in = demo_inputs();
    in.check_stamps = false;
    EXPECT_EQ(load(net, in), RESNET_LOADED);
    EXPECT_EQ(d.said, "");
    resnet_free(net);
}

// One damaged file per case, applied to a fresh scratch copy of the demo files.
struct Refusal {
    const char* what;
    const char* file;
    const char* from;     // null: the file is removed; "": it is emptied
    const char* to;
    // The exact dialogue text expected for the refusal, message code included.
    const char* said;
};

// Two codes carry the same "Incompatible stimuli and network" text, so each case pins which check
// refused the file.
const Refusal kRefusals[] = {
    {"no network file", "demo.xr", nullptr, nullptr, "LOG:TVK315 Can't open demo.xr\n"},
    {"an empty network file", "demo.xr", "", "", "LOG:TVK316 Attempt to read past end-of-file in demo.xr\n"},
    {"a network changed after the run", "demo.xr", "LAST ACCESS: 1991-10-08,13:53:39",
     "LAST ACCESS: 1991-10-09,08:00:00",
     "Sorry, can't analyze this simulation result.\nThe network has been modified after the simulation run.\n"},
    {"a stamp record without its date", "demo.xr", "LAST ACCESS: 1991-10-08,13:53:39", "LAST ACCESS:",
     "Sorry, can't analyze this simulation result.\nThe network has been modified after the simulation run.\n"},
    {"no network definition", "demo.xr", "%NETWORK DEFINITION", "%NETWORK", "LOG:TVK314 Missing network definition in demo.xr\n"},
    {"no stimuli connection file", "demo.et", nullptr, nullptr, "LOG:TVK308 Missing demo.et\n"},
    {"an empty stimuli connection file", "demo.et", "", "", "LOG:TVK305 demo.et incomplete\n"},
    {"no stimuli data", "demo.et", "%STIMULI DATA", "%DATA", "LOG:TVK305 demo.et incomplete\n"},
    {"a word for a count of the stimuli data", "demo.et", "STIMULI STIMULI 0 2", "STIMULI STIMULI 0 two",
     "LOG:TVK305 demo.et incomplete\n"},
    {"no stimuli connections", "demo.et", "%STIMULI CONNECTIONS", "%CONNECTIONS", "LOG:TVK306 demo.et incomplete\n"},
    {"counts that differ", "demo.et", "\n0 2\n", "\n0 3\n", "LOG:TVK307 Parameter mismatch in demo.et\n"},
    // The connection lines are "%d %d %s": a name where the second number belongs is a
    // refused file.
    {"connection lines of two fields", "demo.et", "1 1 A\n2 2 B\n", "1 A\n2 B\n", "LOG:TVK306 demo.et incomplete\n"},
    {"a stimuli connection the network lacks", "demo.et", "2 2 B", "2 2 C",
     "LOG:TVK310 Incompatible stimuli and network.\n"},
    {"a component number beyond the network", "demo.xr", " 5 1 1 2 -1", " 5 1 1 3 -1",
     "LOG:TVK309 Incompatible stimuli and network.\n"},
    {"a negative component number", "demo.xr", " 5 1 1 2 -1", " 5 -1 1 2 -1",
     "LOG:TVK310 Incompatible stimuli and network.\n"},
    {"a driver pin beyond the component's", "demo.xr", " 5 1 1 2 -1", " 5 1 5 2 -1",
     "LOG:TVK310 Incompatible stimuli and network.\n"},
    {"a load pin beyond the component's", "demo.xr", " 3 1 -1 0 0", " 3 1 -9 0 0",
     "LOG:TVK309 Incompatible stimuli and network.\n"},
    {"a pin linked twice", "demo.xr", " 4 1 -2 0 0", " 4 1 -1 0 0", "LOG:TVK309 Incompatible stimuli and network.\n"},
    {"more loads than declared", "demo.xr", " 3 1 -1 0 0", " 3 1 -1 1 -3",
     "LOG:TVK309 Incompatible stimuli and network.\n"},
    {"more drivers than declared", "demo.xr", " 5 1 1 2 -1", " 5 1 1 2 1",
     "LOG:TVK310 Incompatible stimuli and network.\n"},
    {"a signal number beyond the network", "demo.xr", " 6 2 1", " 7 2 1", "\nBad signal number in demo.xr: \"7\"\n"},
    {"a signal given twice", "demo.xr", " 6 2 1", " 5 2 1", "\nBad signal number (given twice) in demo.xr: \"5\"\n"},
    {"a word for the signal count", "demo.xr", " 6 4  U1", " 6 x  U1", "\nBad signal count in demo.xr: \"x\"\n"},
    {"more signals than elements", "demo.xr", " 6 4  U1", " 6 7  U1", "\nBad signal count in demo.xr: \"7\"\n"},
    // A count that the file cannot hold is refused before anything is made for it.
    {"an element count the file cannot hold", "demo.xr", " 6 4  U1", " 8000000 4  U1",
     "\nBad element count in demo.xr: \"8000000\"\n"},
    {"an element count beyond 23 bits", "demo.xr", " 6 4  U1", " 9000000 4  U1",
     "\nBad element count in demo.xr: \"9000000\"\n"},
    {"a negative pin count", "demo.xr", "GATE 8 4", "GATE -8 4", "\nBad pin count in demo.xr: \"-8\"\n"},
    {"a signal record without its word", "demo.xr", " A CONNECTION ZTTL", " A CONNEXION ZTTL",
     "\nBad signal record in demo.xr: \"CONNEXION\"\n"},
    {"pin connections cut short", "demo.xr", " 6 2 1\r\n%SYSTEM", " 6 2\r\n%SYSTEM",
     "\nBad model pin in demo.xr: \"%SYSTEM\"\n"},
};

// A fresh Scratch per case keeps one case's damage out of the next.
TEST(ResNet, DamagedFilesAreRefusedWithTheirMessage) {
    for (const Refusal& c : kRefusals) {
        Scratch s;
        // A null from removes the file, an empty one writes an empty file, and otherwise the text
        // is replaced.
        if (!c.from) {
            s.remove(c.file);
        } else if (!*c.from) {
            s.write(c.file, "");
        } else {
            s.replace(c.file, c.from, c.to);
        }
        Dialogue d;
        ResultNetwork net;
        XrParsed xr;
        EXPECT_EQ(resnet_load(demo_inputs(), net, &xr), RESNET_REFUSED) << c.what;
        // A refusal leaves nothing half built: the parsed network, the result network and the
        // stimuli are all empty.
        EXPECT_TRUE(xr.network.components.empty() && xr.network.signals.empty()) << c.what;
        EXPECT_EQ(net.components, 0) << c.what;
        EXPECT_EQ(net.stimuli, nullptr) << c.what;
        EXPECT_EQ(d.said, c.said) << c.what;
    }
}

// Cutting the file just before the " 6 2 1" pin line makes the reader run out, which gives the
// same message as an empty network file.
TEST(ResNet, ANetworkFileThatEndsEarlyIsReadPastItsEnd) {
    Scratch s;
    std::string xr = s.read("demo.xr");
    s.write("demo.xr", xr.substr(0, xr.find(" 6 2 1")));
    Dialogue d;
    ResultNetwork net;
    EXPECT_EQ(load(net), RESNET_REFUSED);
    EXPECT_EQ(d.said, "LOG:TVK316 Attempt to read past end-of-file in demo.xr\n");
}

// A network with no stimuli connections still needs both sections of the stimuli
// connection file.
TEST(ResNet, ANetworkWithoutStimuliNeedsBothSections) {
    // A one-component network: U2 is element 1, its output Y is element 2, and the stimuli
    // connections section is present but empty.
    Scratch s;
    s.write("demo.xr",
            "LAST ACCESS: 1991-10-08,13:53:39\r\n%COMPONENT MODULES\r\n 1 zttl\r\n%STIMULI CONNECTIONS\r\n"
            "%NETWORK DEFINITION\r\n 2 1  U2 74LS04 GATE 6 6\r\n Y CONNECTION ZTTL 1 0\r\n 2 1 1\r\n"
            "%SYSTEM DEFINED PARAMETERS\r\n 0 \r\n%&\r\n");
    // The stimuli connection file declares 0 and 0 to match the empty section.
    s.write("demo.et", "1991-10-08,13:50:00\n%STIMULI DATA\nSTIMULI STIMULI 0 0 0 100 0.001 1 1\n"
                       "%STIMULI CONNECTIONS\n0 0\n");
    Dialogue d;
    ResultNetwork net;
    // Pin 1 of U2 is on Y, element 2, since there are no other signals.
    ASSERT_EQ(load(net), RESNET_LOADED) << d.said;
    EXPECT_EQ(net.components, 1);
    EXPECT_EQ(resnet_pin_signal(net, 1, 1), 2);
    resnet_free(net);
    // Reusing net after resnet_free, a stimuli file with only its stamp line lacks both sections
    // and is refused.
    s.write("demo.et", "1991-10-08,13:50:00\n");
    EXPECT_EQ(load(net), RESNET_REFUSED);
    EXPECT_EQ(d.said, "LOG:TVK305 demo.et incomplete\n");
}

}  // namespace
