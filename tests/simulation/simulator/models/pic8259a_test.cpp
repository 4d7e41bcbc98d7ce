// I8259A: initialisation, requests, the acknowledge cycle, end of interrupt, warnings.
#include <gtest/gtest.h>

#include "periph_bench.h"
#include "simulation/simulator/models/pic8259a.h"

namespace {

using modeltest::PeriphBench;

constexpr int X = LEVEL_X, Z = LEVEL_Z;
constexpr int kRead = -17, kWrite = -18, kA0 = -19, kSelect = -20, kSlaveProgram = -21, kInta = -22;
constexpr int kSlaveEnable = 12, kInt = 13;
int request_pin(int level) { return -9 - level; }

class PicTest : public PeriphBench {
protected:
    void SetUp() override {
        PeriphBench::SetUp();
        build("I8259A", PIC8259A_INPUTS, PIC8259A_OUTPUTS);
        EXPECT_TRUE(data_all(Z));
        set_all({{kSelect, 0}, {kRead, 1}, {kWrite, 1}, {kSlaveProgram, 1}, {kInta, 1}});
        for (int level = 0; level < 8; ++level) set(request_pin(level), 0);
    }
    void write(int a0, int byte) {
        set(kA0, a0);
        set_data(byte);
        set(kWrite, 0);
        set(kWrite, 1);
    }
    int read(int a0) {
        set(kA0, a0);
        set(kRead, 0);
        int byte = data_out();
        set(kRead, 1);
        return byte;
    }
    // ICW1 (edge triggered, single, ICW4 needed), ICW2 with vector base 0x40, ICW4 (8086).
    void initialise() {
        write(0, 0x13);
        write(1, 0x40);
        write(1, 0x01);
    }
    void inta(int level) { set(kInta, level); }
};

// ICW1 and ICW2 programme the controller; an IR3 request raises INT; two INTA cycles put it
// in service and present vector bits 7 .. 3 of ICW2 with level 3; the second INTA's end
// frees the bus and drops INT; a non-specific EOI takes level 3 out of service, after which
// a request held back by it raises INT again.
TEST_F(PicTest, RequestAcknowledgeAndEndOfInterrupt) {
    write(0, 0x13);
    EXPECT_EQ(out(kInt), 0);
    for (int pin = 9; pin <= 11; ++pin) EXPECT_EQ(out(pin), 0) << pin;
    EXPECT_EQ(out(kSlaveEnable), Z);
    write(1, 0x40);
    write(1, 0x01);
    write(1, 0x00);   // OCW1: nothing masked
    EXPECT_EQ(read(1), 0x00);

    set(request_pin(3), 1);
    EXPECT_EQ(out(kInt), 1);
    EXPECT_EQ(read(0), 0x08);   // request register

    inta(0);
    EXPECT_TRUE(data_all(Z));
    inta(1);
    inta(0);
    EXPECT_EQ(data_out(), 0x43);
    inta(1);
    EXPECT_TRUE(data_all(Z));
    EXPECT_EQ(out(kInt), 0);
    EXPECT_EQ(read(0), 0x00);   // the request moved into service

    // A request of lower priority waits while level 3 is in service.
    set(request_pin(5), 1);
    EXPECT_EQ(out(kInt), 0);
    write(0, 0x20);   // OCW2: non-specific EOI
    EXPECT_EQ(out(kInt), 1);
    inta(0);
    inta(1);
    inta(0);
    EXPECT_EQ(data_out(), 0x45);
    inta(1);
    EXPECT_TRUE(simtest::messages().empty()) << simtest::messages();
}

// The highest priority (lowest level) waiting request is acknowledged first; a request of
// higher priority than the one in service raises INT at once; masked requests are not taken.
TEST_F(PicTest, PriorityAndMask) {
    initialise();
    write(1, 0x04);   // mask level 2
    set(request_pin(2), 1);
    EXPECT_EQ(out(kInt), 0);
    EXPECT_EQ(read(0), 0x00);
    set(request_pin(6), 1);
    set(request_pin(4), 1);
    EXPECT_EQ(out(kInt), 1);
    inta(0);
    inta(1);
    inta(0);
    EXPECT_EQ(data_out(), 0x44);
    inta(1);
    EXPECT_EQ(out(kInt), 0);
    set(request_pin(1), 1);
    EXPECT_EQ(out(kInt), 1);
    inta(0);
    inta(1);
    inta(0);
    EXPECT_EQ(data_out(), 0x41);
    inta(1);
    write(0, 0x20);   // ends level 1; level 4 still in service, level 6 below it waits
    EXPECT_EQ(out(kInt), 0);
    write(0, 0x20);   // ends level 4: level 6 is signalled
    EXPECT_EQ(out(kInt), 1);
    // An acknowledge with nothing waiting answers level 7.
    inta(0);
    inta(1);
    inta(0);
    EXPECT_EQ(data_out(), 0x46);
    inta(1);
    inta(0);
    inta(1);
    inta(0);
    EXPECT_EQ(data_out(), 0x46);   // 6 is still the lowest level in service; 7 joined it
}

// OCW2 forms other than the non-specific EOI, and SP/EN at any level but 1, are refused with
// their warnings; OCW3 is stored without effect on reads.
TEST_F(PicTest, RefusedOperationsWarn) {
    initialise();
    struct Case {
        int byte;
        bool warns;
    };
    const Case cases[] = {
        {0x20, false}, {0x60, true}, {0xA0, true}, {0xE0, true}, {0x40, true},
        {0x00, true},  {0xC0, true}, {0x80, true}, {0x0B, false},   // 0x0B: OCW3, read ISR
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byte);
        simtest::messages().clear();
        write(0, c.byte);
        EXPECT_EQ(simtest::messages().find("**WARNING**  Illegal operation (OCW2) for PIC") != std::string::npos, c.warns);
    }
    set(request_pin(0), 1);
    EXPECT_EQ(read(0), 0x01);   // still the request register
    for (int level : {0, X}) {
        simtest::messages().clear();
        set(kSlaveProgram, level);
        EXPECT_NE(simtest::messages().find("**WARNING**  Illegal operating mode (not master) for PIC"), std::string::npos);
        set(kSlaveProgram, 1);
    }
}

// INTA at X makes the whole controller undefined: its registers read X and the vector's bits
// are X until ICW1 starts again.
TEST_F(PicTest, AcknowledgeAtXMakesTheControllerUndefined) {
    initialise();
    set(request_pin(2), 1);
    inta(X);
    inta(1);
    EXPECT_TRUE(data_all(Z));
    set(kA0, 0);
    set(kRead, 0);
    EXPECT_TRUE(data_all(X));
    set(kRead, 1);
    initialise();
    EXPECT_EQ(read(0), 0x00);
    EXPECT_EQ(read(1), 0x00);
}

// A write strobe at X while selected, or an A0 = 1 write whose place in the sequence is not
// known, leaves every register undefined.
TEST_F(PicTest, UndefinedWritesLeaveTheStateUndefined) {
    initialise();
    set(kWrite, X);
    set(kWrite, 1);
    EXPECT_TRUE((set(kA0, 1), set(kRead, 0), data_all(X)));
    set(kRead, 1);
    write(1, 0x00);   // the sequence is unknown: so is this word's meaning
    EXPECT_TRUE((set(kA0, 1), set(kRead, 0), data_all(X)));
    set(kRead, 1);
    // A write ending while chip select is X may have reached the controller.
    initialise();
    write(1, 0x00);
    EXPECT_EQ(read(1), 0x00);
    set_all({{kA0, 1}, {kWrite, 0}, {kSelect, X}, {kWrite, 1}, {kSelect, 0}});
    EXPECT_TRUE((set(kRead, 0), data_all(X)));
    set(kRead, 1);
}

}  // namespace
