// 8251A: mode and command instructions, the transmitter's frame, the receiver, bus warnings.
#include <gtest/gtest.h>

#include "periph_bench.h"
#include "simulation/simulator/models/usart8251a.h"

namespace {

using modeltest::PeriphBench;

constexpr int X = LEVEL_X, Z = LEVEL_Z;
constexpr int kReset = -9, kSelect = -10, kControl = -11, kRead = -12, kWrite = -13, kCts = -15;
constexpr int kTxClock = -17, kRxClock = -18, kRxData = -19;
constexpr int kDtr = 9, kRts = 10, kTxD = 11, kTxReady = 12, kTxEmpty = 13, kRxReady = 14;

class UsartTest : public PeriphBench {
protected:
    void SetUp() override {
        PeriphBench::SetUp();
        build("8251A", USART8251A_INPUTS, USART8251A_OUTPUTS);
        set_all({{kSelect, 1}, {kRead, 1}, {kWrite, 1}, {kCts, 0}, {kTxClock, 1}, {kRxClock, 0}, {kReset, 1}, {kReset, 0}});
        set(kSelect, 0);
    }
    void write(int control, int byte) {
        set(kControl, control);
        set_data(byte);
        set(kWrite, 0);
        set(kWrite, 1);
    }
    Usart8251a* usart() { return static_cast<Usart8251a*>(dev_); }
};

// One character through the transmitter: after the data write the next falling edge of
// TxC sends the start bit, each bit lasts `factor` falling edges, the data bits go least
// significant first, then the parity bit and the stop bits; TxEMPTY rises when the last
// stop half is counted.
TEST_F(UsartTest, TransmitsOneCharacterFramed) {
    struct Case {
        int mode, data, factor;
        std::vector<int> frame;    // start, data bits, parity, first stop bit
        int end_edge;              // falling edge at which the last stop half is counted
        int end_on_rise;           // ... or the rising edge after it
    };
    const Case cases[] = {
        // 8 bits, even parity, 1 stop bit, factor 16; 0x53 has four ones: parity 0.
        {0x7E, 0x53, 16, {0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 1}, 176, 0},
        // 7 bits, odd parity, 2 stop bits, factor 1; 0x41 has two ones: parity 1.
        {0xD9, 0x41, 1, {0, 1, 0, 0, 0, 0, 0, 1, 1, 1}, 11, 0},
        // 5 bits, no parity, 1.5 stop bits, factor 16: the third half at the rising edge
        // in the middle of the second stop bit (falling edge 6 x 16 + 16, then 8 more).
        {0x82, 0x15, 16, {0, 1, 0, 1, 0, 1, 1}, 6 * 16 + 24, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        set_all({{kReset, 1}, {kReset, 0}});
        write(1, c.mode);
        write(1, 0x01);   // transmit enable
        EXPECT_EQ(out(kTxReady), 1);
        EXPECT_EQ(out(kDtr), 1);
        EXPECT_EQ(out(kRts), 1);
        write(0, c.data);
        EXPECT_EQ(out(kTxReady), 0);
        EXPECT_EQ(out(kTxEmpty), 1);
        EXPECT_EQ(out(kTxD), 1);
        const int stop_index = static_cast<int>(c.frame.size()) - 1;
        for (int edge = 0; edge <= c.end_edge; ++edge) {
            set(kTxClock, 0);
            int bit = std::min(edge / c.factor, stop_index);
            ASSERT_EQ(out(kTxD), c.frame[bit]) << "falling edge " << edge;
            bool over = edge == c.end_edge && !c.end_on_rise;
            EXPECT_EQ(out(kTxEmpty), over ? 1 : 0) << "falling edge " << edge;
            EXPECT_EQ(out(kTxReady), 1) << "falling edge " << edge;
            set(kTxClock, 1);
            if (c.end_on_rise) {
                EXPECT_EQ(out(kTxEmpty), edge == c.end_edge ? 1 : 0) << "rising after " << edge;
            }
        }
        EXPECT_EQ(out(kTxD), 1);
        EXPECT_EQ(usart()->error, 0);
    }
}

// A character written while the line is busy waits in the buffer (TxRDY 0) and starts at
// the edge that ends the previous one; TxEMPTY stays 0 between them.
TEST_F(UsartTest, ASecondCharacterFollowsAtOnce) {
    write(1, 0xCD);   // 2 stop bits, no parity, 8 bits, factor 1
    write(1, 0x01);
    write(0, 0xFF);
    set(kTxClock, 0);   // start bit of the first
    write(0, 0x00);
    EXPECT_EQ(out(kTxReady), 0);
    // The first character: start, 8 data bits from edge 1, 2 stop bits from edge 9; the
    // fourth half is counted at edge 11, where the next start bit goes out at once.
    for (int edge = 1; edge <= 11; ++edge) {
        set(kTxClock, 1);
        set(kTxClock, 0);
        int expected = edge <= 10 ? 1 : 0;
        ASSERT_EQ(out(kTxD), expected) << edge;
        EXPECT_EQ(out(kTxEmpty), 0) << edge;
    }
    EXPECT_EQ(out(kTxReady), 1);
}

// Clear to send inactive holds the character; it goes when CTS falls and the clock runs.
TEST_F(UsartTest, ClearToSendGatesTheTransmitter) {
    write(1, 0x4D);
    write(1, 0x01);
    set(kCts, 1);
    EXPECT_EQ(out(kTxReady), 0);
    write(0, 0xA5);
    for (int i = 0; i < 3; ++i) {
        set(kTxClock, 0);
        set(kTxClock, 1);
    }
    EXPECT_EQ(out(kTxD), 1);
    EXPECT_EQ(out(kTxEmpty), 1);
    set(kCts, 0);   // the buffer moves to the shift register at once
    EXPECT_EQ(out(kTxReady), 1);
    EXPECT_EQ(out(kTxEmpty), 0);
    set(kTxClock, 0);
    EXPECT_EQ(out(kTxD), 0);
}

// The receiver: RxD at 1 arms it, a 0 starts the start bit, confirmed in its middle; each
// bit is sampled `factor` clocks later; the buffer is read through the data bus.
TEST_F(UsartTest, ReceivesOneCharacter) {
    write(1, 0x7E);   // 8 bits, even parity, 1 stop bit, factor 16
    write(1, 0x04);   // receive enable
    EXPECT_EQ(out(kRxReady), 0);
    set(kRxData, 1);
    const int byte = 0xB2;
    std::vector<int> frame = {0};
    for (int n = 0; n < 8; ++n) frame.push_back((byte >> n) & 1);
    frame.push_back(0);   // parity (sampled and ignored)
    frame.push_back(1);   // stop
    for (size_t bit = 0; bit < frame.size(); ++bit) {
        set(kRxData, frame[bit]);
        for (int clock = 0; clock < 16; ++clock) {
            set(kRxClock, 1);
            set(kRxClock, 0);
        }
        // The stop bit is sampled 8 clocks into it.
        EXPECT_EQ(out(kRxReady), bit + 1 == frame.size() ? 1 : 0) << bit;
    }
    set_all({{kControl, 0}, {kRead, 0}});
    EXPECT_EQ(data_out(), byte);
    EXPECT_EQ(out(kRxReady), 0);
    set(kRead, 1);
    EXPECT_TRUE(data_all(Z));
}

// A stop bit at 0 gives a character of X bits (those above its length 0), still reported
// as received.
TEST_F(UsartTest, AFramingErrorReceivesUndefinedBits) {
    write(1, 0x46);   // 1 stop bit, no parity, 6 bits, factor 16
    write(1, 0x04);
    set(kRxData, 1);
    for (int level : {0, 1, 0, 1, 0, 1, 0, 0}) {   // start, 6 data bits, stop at 0
        set(kRxData, level);
        for (int clock = 0; clock < 16; ++clock) {
            set(kRxClock, 1);
            set(kRxClock, 0);
        }
    }
    EXPECT_EQ(out(kRxReady), 1);
    set_all({{kControl, 0}, {kRead, 0}});
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(out(n), X) << n;
    EXPECT_EQ(out(7), 0);
    EXPECT_EQ(out(8), 0);
}

// Mode and command instructions with illegal or undefined fields are refused with their
// warning and set the error state.
TEST_F(UsartTest, IllegalInstructionsWarn) {
    struct Case {
        bool command;
        int byte;
        int x_bit;          // a data bit at X, or -1
        bool warns;
    };
    const Case cases[] = {
        {false, 0x4C, -1, true},    // baud-rate factor 00: synchronous mode
        {false, 0x0E, -1, true},    // stop bits 00
        {false, 0x4E, 7, true},     // stop bits X
        {false, 0x4E, 4, true},     // parity enable X
        {false, 0x4E, 5, true},     // even parity X
        {false, 0x4E, 2, true},     // character length X
        {false, 0x4E, 1, true},     // factor X
        {false, 0x4E, -1, false},   // 1 stop bit, 8 bits, factor 16
        {true, 0x05, 0, true},      // transmit enable X
        {true, 0x05, 2, true},      // receive enable X
        {true, 0x05, 6, true},      // internal reset X
        {true, 0x05, 1, false},     // DTR X: no reset or enable bit
        {true, 0x05, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byte);
        set_all({{kReset, 1}, {kReset, 0}});
        if (c.command) write(1, 0x4E);
        usart()->error = 0;
        simtest::messages().clear();
        set(kControl, 1);
        set_data(c.byte);
        if (c.x_bit >= 0) set(-(c.x_bit + 1), X);
        set(kWrite, 0);
        set(kWrite, 1);
        std::string text = c.command ? "Illegal command to USART" : "Illegal mode instruction for USART";
        EXPECT_EQ(simtest::messages().find("**WARNING**  " + text) != std::string::npos, c.warns) << simtest::messages();
        EXPECT_EQ(usart()->error, c.warns ? 1 : 0);
    }
}

// TxRDY is 1 when its flag is set, CTS is 0 and transmit enable is 1, X when any of the three
// is X (even with another at 0), else 0; RxRDY likewise from its flag and receive enable.
TEST_F(UsartTest, ReadyOutputsAreXWhenAConditionIsX) {
    write(1, 0x4E);
    write(1, 0x01);
    EXPECT_EQ(out(kTxReady), 1);
    set(kCts, X);
    EXPECT_EQ(out(kTxReady), X);
    set(kCts, 1);
    EXPECT_EQ(out(kTxReady), 0);
    set(kCts, 0);
    EXPECT_EQ(out(kRxReady), 0);
    // Transmit enable 0 and receive enable X: TxRDY 0, RxRDY X with its flag at 0.
    set(kControl, 1);
    set_data(0x00);
    set(-3, X);
    set(kWrite, 0);
    set(kWrite, 1);
    EXPECT_EQ(out(kTxReady), 0);
    EXPECT_EQ(out(kRxReady), X);
    set(kCts, X);
    EXPECT_EQ(out(kTxReady), X);
}

// A mode with a zero field sends an undefined character: TxD and TxRDY at X.
TEST_F(UsartTest, AnIllegalModeSendsAnUndefinedCharacter) {
    write(1, 0x0E);   // stop bits 00
    write(1, 0x01);
    write(0, 0x55);
    set(kTxClock, 0);
    EXPECT_EQ(out(kTxD), X);
    EXPECT_EQ(out(kTxReady), X);
    EXPECT_EQ(out(kTxEmpty), 0);
}

// The bus warnings: each is written with the time, instance and pin, and sets the part's
// error state.
TEST_F(UsartTest, BusWarnings) {
    struct Case {
        std::vector<std::pair<int, int>> steps;
        const char* text;
    };
    const Case cases[] = {
        {{{kRead, 0}, {kSelect, 1}}, "USART disabled during read"},
        {{{kWrite, 0}, {kSelect, 1}}, "USART disabled during write"},
        {{{kSelect, 1}, {kRead, 0}, {kSelect, 0}}, "READ before ENABLE"},
        {{{kSelect, 1}, {kWrite, 0}, {kSelect, 0}}, "WRITE before ENABLE"},
        {{{kRead, 0}, {kWrite, 0}}, "READ and WRITE conflicting"},
        {{{kControl, 1}, {kRead, 0}}, "Status not readable (not implemented)"},
        {{{kReset, X}}, "RESET to undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        set_all({{kSelect, 0}, {kRead, 1}, {kWrite, 1}, {kReset, 0}});
        usart()->error = 0;
        simtest::messages().clear();
        set_all(c.steps);
        EXPECT_EQ(simtest::messages().find(std::string("**WARNING**  ") + c.text) != std::string::npos, true)
            << simtest::messages();
        EXPECT_EQ(usart()->error, 1);
    }
}

// The warning's line: time since settling, instance and the pin whose change was evaluated.
TEST_F(UsartTest, AReadCutOffByChipSelectNamesTimeInstanceAndPin) {
    set(kControl, 0);
    set(kRead, 0);
    simtest::messages().clear();
    double now = sqs_now() + 1.0;
    set(kSelect, 1);
    char line[80];
    std::snprintf(line, sizeof line, "%18s%13.1lf IC=%s pin= %s\n", "time=", now - 0.5, "U1", "-10");
    EXPECT_EQ(simtest::messages(), std::string("\n**WARNING**  USART disabled during read") + line);
    EXPECT_EQ(usart()->error, 1);
    EXPECT_TRUE(data_all(Z));
}

}  // namespace

namespace {

// A transmitter held off by transmit enable at 0 or CTS at 1 sends nothing, whatever else is
// unknown: an illegal mode or an undefined level of the other condition does not make the
// line X while the character waits.
TEST_F(UsartTest, ATransmitterHeldOffSendsNothingEvenWithUnknowns) {
    struct Case {
        int mode;
        int tx_enable;   // level of the command's D0
        int cts;
    };
    const Case cases[] = {
        {0x0E, 0, 0},    // stop bits 00, transmit enable 0
        {0x0E, 1, 1},    // stop bits 00, CTS inactive
        {0x4E, X, 1},    // legal mode, transmit enable X, CTS inactive
        {0x4E, 0, X},    // legal mode, transmit enable 0, CTS X
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        set_all({{kReset, 1}, {kReset, 0}, {kCts, c.cts}});
        write(1, c.mode);
        set(kControl, 1);
        set_data(0x00);
        set(-1, c.tx_enable);
        set(kWrite, 0);
        set(kWrite, 1);
        write(0, 0x55);
        for (int edge = 0; edge < 40; ++edge) {
            set(kTxClock, 0);
            set(kTxClock, 1);
        }
        EXPECT_EQ(out(kTxD), 1);
        EXPECT_EQ(out(kTxEmpty), 1);
    }
}

}  // namespace
