// Every program that takes an instance on its command line refuses one that could name a
// path, the same way: exit code 1 with the refusal logged, before anything else is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "testutil/testutil.h"

namespace {

namespace fs = std::filesystem;

TEST(InstanceArgument, EveryProgramRefusesAnInstanceOutsideTheRule) {
    const char* const programs[] = {"schematic", "pcblayout", "artwork", "simcontrol", "stimedit",
                                    "simresult", "drc",       "promgen", "archive"};
    for (const char* program : programs) {
        for (const char* bad : {"../x", "123456789"}) {
            SCOPED_TRACE(std::string(program) + " " + bad);
            testutil::TempDir dir;
            // With this folder a hand-over file named through "../x" would land in dir.
            fs::create_directory(dir.file("def.."));
            testutil::write_file(dir.file("script.txt"), "");
            testutil::RunOptions o;
            o.cwd = dir.path();
            o.env["CAE_CLOCK"] = testutil::kFixedClock;
            o.env["FG_DISPLAY"] = "headless";
            o.env["CAE_INPUT"] = dir.file("script.txt");
            auto r = testutil::run_program(program, {"", bad}, o);
            EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
            EXPECT_NE(r.err.find(std::string("Illegal instance \"") + bad + "\""), std::string::npos) << r.err;
            // The log of the refusal is the only file written.
            std::set<std::string> names;
            for (const auto& e : fs::recursive_directory_iterator(dir.path()))
                names.insert(fs::relative(e.path(), dir.path()).string());
            EXPECT_EQ(names, (std::set<std::string>{"cae.err", "def..", "script.txt"}));
            EXPECT_NE(testutil::read_file(dir.file("cae.err")).find("Illegal instance"), std::string::npos);
        }
    }
}

}  // namespace
