// Serial and printer ports as the suite's programs use them: line settings, writes and
// reads with a time limit, over the platform's ports (platform/ports.h).
#pragma once

#include <cstdint>

// Port numbers of the whole names "COM1", "COM2", "LPT1"-"LPT4", "PAR1"-"PAR4" (without
// regard to case, an optional ':' behind); "COM1X.pcb" is a file.
constexpr int PORT_COM1 = 0x0000;
constexpr int PORT_COM2 = 0x0001;
constexpr int PORT_LPT1 = 0x0100;
constexpr int PORT_LPT2 = 0x0101;
constexpr int PORT_LPT3 = 0x0110;
constexpr int PORT_LPT4 = 0x0111;

// Time limit for a port write held by XOFF or a busy printer, and for a port read
// (the default of port_timeout_ms).
constexpr int PORT_TIMEOUT_MS = 30000;

// Serial line settings. A rate <= 0 and negative parity values / non-positive stop or data
// bits leave the setting unchanged. 0 for a printer port or a rate outside the table.
// The stop bits take one bit (stop - 1) and the data bits two (data - 5), as the line
// controller held them.
int port_set_line(int port, int32_t baud, int parity_enable, int even_parity, int stick_parity,
                  int stop_bits, int data_bits);
int port_get_line(int port, int32_t* baud, int* parity_enable, int* even_parity,
                  int* stick_parity, int* stop_bits, int* data_bits);
// Writes to a port; returns the count really written (less after an error or when XOFF
// or a busy device held it longer than the time limit).
int32_t port_write(int port, const void* bytes, int32_t count);
// Reads from a serial port; returns the count read (less after the time limit), -1 on an
// error or for a printer port.
int32_t port_read(int port, void* buf, int32_t count);
// The time limit of port waits in milliseconds (PORT_TIMEOUT_MS until set).
void port_set_timeout_ms(int ms);
int port_timeout_ms();
// The divisor of a baud rate (115200 / rate) from the table, or 0 when not in the table.
int port_divisor(int32_t baud);
