// Ports: names, numbers, mapping to files and devices.
#include "platform/ports.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "testutil/testutil.h"

using testutil::read_file;
using testutil::TempDir;
using testutil::write_file;

namespace {

// Each test starts from reset port state with every CAE_PORT_ variable removed. The working
// directory is a fresh TempDir, so files for printer ports without a variable land in it.
// ScopedEnv restores the variables when the test ends.
class PortsTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat_ports_reset_for_tests();
        for (const char* n : {"COM1", "COM2", "LPT1", "LPT2", "LPT3", "LPT4", "PAR1", "PAR2", "PAR3", "PAR4"})
            env_.unset((std::string("CAE_PORT_") + n).c_str());
    }
    void TearDown() override { plat_ports_reset_for_tests(); }
    TempDir dir_{true};
    testutil::ScopedEnv env_;
};

TEST_F(PortsTest, NumbersAndNames) {
    struct {
        const char* name;
        int number;
        const char* canonical;
    } cases[] = {
        {"COM1", 0x0000, "COM1"}, {"com2", 0x0001, "COM2"}, {"LPT1", 0x0100, "LPT1"},
        {"PAR1", 0x0100, "LPT1"}, {"lpt2:", 0x0101, "LPT2"}, {"Par3", 0x0110, "LPT3"},
        {"LPT4", 0x0111, "LPT4"}, {"COM1X.pcb", -1, nullptr}, {"lpt2.txt", -1, nullptr},
        {"COM3", -1, nullptr},    {"", -1, nullptr},
    };
    // Each name maps to a number, and the number maps back to a canonical name. PARn shares LPTn's
    // number, and a trailing colon is accepted. Anything else gives -1, and plat_port_name(-1)
    // gives null.
    for (const auto& c : cases) {
        EXPECT_EQ(plat_port_number(c.name), c.number) << c.name;
        const char* name = plat_port_name(c.number);
        if (c.canonical) EXPECT_STREQ(name, c.canonical) << c.name;
        else EXPECT_EQ(name, nullptr) << c.name;
    }
}

TEST_F(PortsTest, PrinterPortsWriteFiles) {
    // A printer port with a variable writes to that file. LPT4 has none, so its output goes to
    // lpt4.prn in the working directory.
    env_.set("CAE_PORT_LPT1", dir_.file("mapped.out"));
    env_.set("CAE_PORT_PAR2", dir_.file("par2.out"));
    EXPECT_EQ(plat_port_write(0x0100, "one", 3, 1000), 3);
    EXPECT_EQ(plat_port_write(0x0101, "two", 3, 1000), 3);
    EXPECT_EQ(plat_port_write(0x0111, "four", 4, 1000), 4);
    EXPECT_EQ(read_file(dir_.file("mapped.out")), "one");
    EXPECT_EQ(read_file(dir_.file("par2.out")), "two");
    EXPECT_EQ(read_file(dir_.file("lpt4.prn")), "four");
    // Closing and writing again prints the next job behind the first.
    plat_port_close(0x0100);
    EXPECT_EQ(plat_port_write(0x0100, "+1", 2, 1000), 2);
    EXPECT_EQ(read_file(dir_.file("mapped.out")), "one+1");
    // Printer ports cannot be read, and they neither take nor report line settings.
    EXPECT_EQ(plat_port_read(0x0100, nullptr, 0, 10), -1);
    PlatLineSettings s{9600, 0, 0, 0, 1, 8};
    EXPECT_FALSE(plat_port_apply_line(0x0100, s));
    EXPECT_FALSE(plat_port_line(0x0100, &s));
}

TEST_F(PortsTest, SerialPortMappedToAFile) {
    // A serial port mapped to a file reads from it up to its end. A read asking for more stops
    // short at the end rather than waiting. Writes go to the end of the same file.
    write_file("line.in", "from the line");
    env_.set("CAE_PORT_COM2", dir_.file("line.in"));
    char buf[32] = {};
    EXPECT_EQ(plat_port_read(0x0001, buf, 4, 1000), 4);
    EXPECT_EQ(plat_port_read(0x0001, buf + 4, sizeof buf - 5, 1000), 9);  // the end of the file ends the read
    EXPECT_STREQ(buf, "from the line");
    EXPECT_EQ(plat_port_write(0x0001, "!", 1, 1000), 1);
    EXPECT_EQ(read_file(dir_.file("line.in")), "from the line!");
    // Line settings of a port that is no terminal are remembered.
    PlatLineSettings s{4800, 1, 0, 1, 2, 7};
    EXPECT_TRUE(plat_port_apply_line(0x0001, s));
    PlatLineSettings back{};
    ASSERT_TRUE(plat_port_line(0x0001, &back));
    EXPECT_EQ(back.baud, 4800);
    EXPECT_EQ(back.stick_parity, 1);
    EXPECT_EQ(back.data_bits, 7);
}

TEST_F(PortsTest, UnmappedSerialPortCannotBeUsed) {
    char buf[4];
    // Without a mapping, a serial port takes nothing: writes return 0 and reads return -1. The
    // unknown number 0x0042 also writes 0.
    EXPECT_EQ(plat_port_write(0x0000, "x", 1, 100), 0);
    EXPECT_EQ(plat_port_read(0x0000, buf, 4, 100), -1);
    EXPECT_EQ(plat_port_write(0x0042, "x", 1, 100), 0);
}

}  // namespace
