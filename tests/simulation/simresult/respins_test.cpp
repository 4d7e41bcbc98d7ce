// Pin names of the demo's components from its design library: through the parameter
// references of the network file, through the ".lib" entry of a component's type, and the
// refusals.
#include <gtest/gtest.h>

#include "ressupport.h"
#include "simulation/common/xr_codec.h"
#include "simulation/simresult/respins.h"

namespace {

using restest::Dialogue;
using restest::Scratch;

ResPinsResult attach(ResultNetwork& net) {
    ResNetInputs in{"demo", true, "1991-10-08,13:53:39", "1991-10-08,13:50:00", false};
    XrParsed xr;
    if (resnet_load(in, net, &xr) != RESNET_LOADED) {
        ADD_FAILURE() << "the network did not load";
        return RESPINS_REFUSED;
    }
    ResPinsResult r = respins_attach("demo", net, &xr);
    // The test expects respins_attach to leave the parsed network's component and system lists
    // empty, whatever result it returns.
    EXPECT_TRUE(xr.network.components.empty() && xr.network.system.empty());
    return r;
}

// The pin files of the two gates give every input the name of its gate input and every
// output "Y"; model pins count loads and drivers in the file's order (by the
// simulation programs' model-pin rule, simulation/common/netnames.h).
void expect_demo_names(const ResultNetwork& net) {
    // Components 1 and 2 are the demo's two gates. Component numbers start at 1.
    const ResComponent& u1 = *resnet_component(net, 1);
    const ResComponent& u2 = *resnet_component(net, 2);
    // The ASSERT ends this helper before either names pointer is dereferenced if one is missing.
    ASSERT_TRUE(u1.names && u2.names);
    EXPECT_EQ(u1.names->key, "!I]<BE");
    EXPECT_EQ(u1.names->loads, (std::vector<std::string>{"A", "B", "A", "B", "A", "B", "A", "B"}));
    EXPECT_EQ(u1.names->drivers, (std::vector<std::string>{"Y", "Y", "Y", "Y"}));
    EXPECT_EQ(u2.names->key, "!I]<BF");
    EXPECT_EQ(u2.names->loads.size(), 6u);
    EXPECT_EQ(u2.names->drivers.size(), 6u);
    // As these cases show, a negative pin number counts into loads and a positive one into
    // drivers, both from 1. So -2 is U1's second load "B", and 1 is its first driver "Y". 5 is
    // past U1's four drivers and 0 is neither kind, so both give "". -6 is U2's sixth and last
    // load.
    EXPECT_EQ(resnet_pin_name(u1, -2), "B");
    EXPECT_EQ(resnet_pin_name(u1, 1), "Y");
    EXPECT_EQ(resnet_pin_name(u1, 5), "");
    EXPECT_EQ(resnet_pin_name(u1, 0), "");
    EXPECT_EQ(resnet_pin_name(u2, -6), "A");
}

// Each test gets its own Scratch of the demo's files, and a Dialogue that gathers everything said.
TEST(ResPins, TheParameterReferencesNameEachComponentsPins) {
    Scratch s;
    Dialogue d;
    ResultNetwork net;
    ASSERT_EQ(attach(net), RESPINS_ATTACHED) << d.said;
    // A successful attach says nothing.
    EXPECT_EQ(d.said, "");
    expect_demo_names(net);
    // There is one pin type for each of the two keys the gates use.
    EXPECT_EQ(net.pin_types.size(), 2u);
    // resnet_free runs on every path, so whatever the load and attach allocated is released.
    resnet_free(net);
}

TEST(ResPins, AComponentLeftOutIsFoundByItsTypeInTheLibraryFile) {
    Scratch s;
    // The reference count goes from 2 to 1 and U2's line is dropped, so only component 1 is
    // referenced. U2 must then be found by its type in demo.lib, and the names come out the same
    // as when both are referenced.
    s.replace("demo.xr", " 2 !I]<BE  1 1\r\n!I]<BF  1 2\r\n%MODEL", " 1 !I]<BE  1 1\r\n%MODEL");
    Dialogue d;
    ResultNetwork net;
    ASSERT_EQ(attach(net), RESPINS_ATTACHED) << d.said;
    expect_demo_names(net);
    resnet_free(net);
}

// One refusal: a change to one of the demo's files, with the result and the dialogue text expected
// for it.
struct Refusal {
    const char* what;
    const char* file;
    // The entries below with a null from are the missing pin file case, which removes demo.pin.
    const char* from;     // null: the file is removed
    const char* to;
    ResPinsResult result;
    const char* said;
};

const Refusal kRefusals[] = {
    {"no parameter references", "demo.xr", "%SYSTEM DEFINED PARAMETERS", "%SYSTEM", RESPINS_REFUSED,
     "LOG:TVK313 No parameter references in demo.xr\n"},
    {"no pin file", "demo.pin", nullptr, nullptr, RESPINS_REFUSED, "LOG:TVK312 Can't open demo.pin.\n"},
    {"a pin file of another kind", "demo.pin", "LAST ACCESS:", "LAST CHANGE:", RESPINS_FOREIGN_LIBRARY,
     "This is not a TALVEK3 network, can't read it.\n"},
    {"a key the pin file lacks", "demo.xr", "!I]<BF  1 2", "!I]<BX  1 2", RESPINS_REFUSED,
     "LOG:TVK311 PIN-key mismatch in design library.\n"},
    {"a component number beyond the network", "demo.xr", "!I]<BF  1 2", "!I]<BF  1 9", RESPINS_REFUSED,
     "\nBad component number in demo.xr: \"9\"\n"},
    {"a word for a usage count", "demo.xr", "!I]<BF  1 2", "!I]<BF  one 2", RESPINS_REFUSED,
     "\nBad usage count in demo.xr: \"one\"\n"},
};

// Each case starts from a fresh Scratch, so the changes of one case never reach the next.
TEST(ResPins, RefusalsGiveTheirMessage) {
    for (const Refusal& c : kRefusals) {
        Scratch s;
        if (c.from) {
            s.replace(c.file, c.from, c.to);
        } else {
            s.remove(c.file);
        }
        Dialogue d;
        ResultNetwork net;
        // c.what names the failing case in the test output.
        EXPECT_EQ(attach(net), c.result) << c.what;
        EXPECT_EQ(d.said, c.said) << c.what;
        resnet_free(net);
    }
}

// The components the references leave out need the ".lib" file and their type in it.
TEST(ResPins, TheLibraryFileMustHoldTheTypesLeftOut) {
    // Every case here starts from the one-reference network, so U2 must be looked up in the
    // library by its type.
    const struct {
        const char* what;
        const char* from;
        const char* to;
        ResPinsResult result;
        const char* said;
    } cases[] = {
        {"a type the library lacks", " U2 74LS04 GATE", " U2 74LS05 GATE", RESPINS_REFUSED,
         "LOG:TVK317 LIB-key mismatch in design library.\n"},
        {"a library of another kind", nullptr, nullptr, RESPINS_FOREIGN_LIBRARY,
         "This is not a TALVEK3 network, can't read it.\n"},
    };
    for (const auto& c : cases) {
        Scratch s;
        s.replace("demo.xr", " 2 !I]<BE  1 1\r\n!I]<BF  1 2\r\n%MODEL", " 1 !I]<BE  1 1\r\n%MODEL");
        if (c.from) {
            s.replace("demo.xr", c.from, c.to);
        } else {
            // With no from, the library's header line is changed instead of the network file,
            // which makes demo.lib another kind of file.
            s.replace("demo.lib", "LAST ACCESS:", "LAST CHANGE:");
        }
        Dialogue d;
        ResultNetwork net;
        EXPECT_EQ(attach(net), c.result) << c.what;
        EXPECT_EQ(d.said, c.said) << c.what;
        resnet_free(net);
    }
}

}  // namespace
