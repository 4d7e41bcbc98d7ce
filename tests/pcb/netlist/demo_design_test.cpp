// The demo's design library, as the committed generator demolib makes it from the suite's
// source library caestd, loads as the layout editor loads it: its parts, nets and packages
// as drawn up by hand.
#include <gtest/gtest.h>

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
    const testutil::RunResult made = testutil::run_program("demolib", {testutil::korvin_dir() + "/lib", dir.path()});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    for (const char* ext : {".lib", ".pin", ".par", ".sym", ".mac", ".pcs", ".spc"})
        EXPECT_TRUE(testutil::file_exists(dir.file(std::string("demo") + ext))) << ext;
    // Made again elsewhere, every file comes out the same.
    testutil::TempDir again;
    ASSERT_EQ(testutil::run_program("demolib", {testutil::korvin_dir() + "/lib", again.path()}).exit_code, 0);
    for (const char* ext : {".lib", ".pin", ".par", ".sym", ".mac", ".pcs", ".spc"})
        EXPECT_EQ(testutil::read_file(again.file(std::string("demo") + ext)),
                  testutil::read_file(dir.file(std::string("demo") + ext)))
            << ext;
    DesignNetlist net;
    std::vector<std::string> reports;
    static std::vector<std::string>* sink;
    sink = &reports;
    net.report = [](const char* t) { sink->push_back(t); };
    net.show = [](const char*) {};
    net.parameter_reader = dlib_read_pcb_parameters;
    ASSERT_EQ(dlib_load_design("demo", net), DLIB_OK);
    EXPECT_TRUE(reports.empty()) << reports[0];
    EXPECT_EQ(parts_of(net.parts), (std::vector<std::string>{"U1 74LS00", "U2 74LS04", "J1 CONN4", "R1 RESISTOR"}));
    EXPECT_EQ(signals_of(net.current_level), (std::vector<std::string>{
                                                 "VCC '+': J1/1/1(1) R1/1/1(1)",
                                                 "GND 'Z': J1/1/4(4)",
                                                 "IN ' ': J1/1/2(2) U1/1/A(-1) U1/1/B(-2)",
                                                 "N1 ' ': U1/1/Y(3) U2/1/A(-1)",
                                                 "OUT ' ': U2/1/Y(2) J1/1/3(3) R1/1/2(2)",
                                             }));
    EXPECT_EQ(package_of(dlib_find_part("U1", net.parts)), "DIL14");
    EXPECT_EQ(package_of(dlib_find_part("J1", net.parts)), "SIP4");
    EXPECT_EQ(package_of(dlib_find_part("R1", net.parts)), "AX400");
    dlib_free_netlist(net);
}

}  // namespace
