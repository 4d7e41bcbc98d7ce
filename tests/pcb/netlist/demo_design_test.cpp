// The demo's design library (tests/fixtures/designs: a NAND and an inverter of caestd, saved by the
// design library writer) loads as the layout editor loads it: its parts, nets and packages
// as drawn up by hand from its ".mac" entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "libbuild.h"
#include "pcb/netlist/dlib.h"
#include "testutil/testutil.h"

namespace {

std::string package_of(const DlibPart* part) {
    std::string package;
    ring_for_each<DlibPcbParameter>(part->type->pcb_parameters, [&](DlibPcbParameter* p) {
        if (p->name == "PACKAGE") package = p->value;
    });
    return package;
}

TEST(DemoDesign, LoadsWithItsPartsNetsAndPackages) {
    testutil::TempDir dir(true);
    const std::filesystem::path demo = std::filesystem::path(testutil::fixtures_dir()) / "designs";
    for (const auto& entry : std::filesystem::directory_iterator(demo))
        std::filesystem::copy_file(entry.path(), entry.path().filename());
    DesignNetlist net;
    std::vector<std::string> reports;
    static std::vector<std::string>* sink;
    sink = &reports;
    net.report = [](const char* t) { sink->push_back(t); };
    net.show = [](const char*) {};
    net.parameter_reader = dlib_read_pcb_parameters;
    ASSERT_EQ(dlib_load_design("demo", net), DLIB_OK);
    EXPECT_TRUE(reports.empty()) << reports[0];
    // U1 and U2; A and B on the inputs of U1's first gate, N1 from its output to the input
    // of U2's first inverter, whose output is Y. No supply nets.
    EXPECT_EQ(parts_of(net.parts), (std::vector<std::string>{"U1 74LS00", "U2 74LS04"}));
    EXPECT_EQ(signals_of(net.current_level), (std::vector<std::string>{
                                                 "A ' ': U1/1/A(-1)",
                                                 "B ' ': U1/1/B(-2)",
                                                 "N1 ' ': U1/1/Y(3) U2/1/A(-1)",
                                                 "Y ' ': U2/1/Y(2)",
                                             }));
    EXPECT_EQ(package_of(dlib_find_part("U1", net.parts)), "DIL14");
    EXPECT_EQ(package_of(dlib_find_part("U2", net.parts)), "DIL14");
    dlib_free_netlist(net);
}

}  // namespace
