// 8251A: the programmable serial interface in asynchronous mode. After reset the first
// control write is the mode instruction (character length, parity, stop bits, baud-rate
// factor), later ones are command instructions; data writes fill the transmit buffer,
// which the transmitter shifts out on TxD at the falling edges of its clock (start bit,
// data bits least significant first, parity, stop bits); the receiver samples RxD at the
// rising edges of its clock in the middle of each bit into the receive buffer, read back
// through the data bus.
//
// Pins: data inputs -1 .. -8 (D0 .. D7), -9 RESET, -10 CS, -11 C/D, -12 RD, -13 WR, -14 DSR,
// -15 CTS, -16 (no effect), -17 TxC, -18 RxC, -19 RxD; outputs 1 .. 8 the data bus, 9 DTR,
// 10 RTS, 11 TxD, 12 TxRDY, 13 TxEMPTY, 14 RxRDY.
#pragma once

#include <cstdint>

#include "simulation/simulator/element.h"
#include "simulation/simulator/models/peripheral.h"

constexpr int USART8251A_INPUTS = 19;
constexpr int USART8251A_OUTPUTS = 14;

// Where the transmitter stands in its character.
enum : int8_t {
    TX_IDLE = 0,        // nothing in the shift register
    TX_LOADED = 1,      // a character in the shift register waits for its start bit
    TX_START = 2,
    TX_DATA = 3,
    TX_PARITY = 4,
    TX_STOP = 5,
    TX_UNDEFINED = 6,   // an undefined character: TxD and the shift register X
};

// Where the receiver stands.
enum : int8_t {
    RX_IDLE = 0,        // waits for the line at 1
    RX_ARMED = 1,       // the line was 1; a 0 starts a start bit
    RX_START = 2,       // counting to the middle of the start bit
    RX_DATA = 3,
    RX_PARITY = 4,
    RX_STOP = 5,
    RX_UNDEFINED = 6,   // an undefined character: its bits are X
};

// The mode instruction as the transmitter and receiver use it; a zero in length, factor or
// stop_halves marks a field that was illegal or X.
struct UsartMode {
    uint8_t length;         // data bits 5 .. 8
    uint8_t parity;         // level of the parity enable
    uint8_t even;           // level of the even-parity choice
    uint8_t stop_halves;    // 2, 3 or 4 half stop bits
    uint8_t factor;         // clocks per bit: 1, 16 or 64
};

struct Usart8251a : Element {
    uint8_t expect_mode;    // the next control write is the mode instruction
    UsartMode mode;
    XByte command;
    uint8_t error;          // the part's error state: set by each of its warnings

    uint8_t write_enabled;  // WR fell while selected: the write takes place at its end
    uint8_t read_enabled;   // RD fell while selected

    XByte tx_buffer;
    uint8_t tx_full;        // level: a character waits in the transmit buffer
    uint8_t tx_ready;       // level of the transmitter-ready flag
    uint8_t tx_empty;       // level driven on TxEMPTY
    uint8_t marking;        // level of the line between characters
    int8_t tx_state;
    XByte tx_shift;
    uint8_t tx_bit;         // data bit being sent
    uint8_t tx_halves;      // half stop bits sent
    int32_t tx_clocks;      // clocks counted in the current bit (or undefined character)

    XByte rx_buffer;
    uint8_t rx_ready;       // level of the receiver-ready flag
    int8_t rx_state;
    XByte rx_shift;
    uint8_t rx_bit;
    uint8_t rx_bad;         // level: the received character is undefined (stop bit not 1)
    int32_t rx_clocks;
};

// The constructor of the model factory (number and pin counts of sim_run()). Fatal when
// memory is exhausted.
Element* usart8251a_new();
