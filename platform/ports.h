// Serial and printer ports.
//
// Port numbers are those of the suite: 0x0000 "COM1", 0x0001 "COM2", 0x0100 "LPT1"/"PAR1",
// 0x0101 "LPT2", 0x0110 "LPT3", 0x0111 "LPT4" (bit 8 marks a printer port). A port maps to
// the path in $CAE_PORT_<NAME> (for instance CAE_PORT_COM1=/dev/ttyS0, CAE_PORT_LPT1=out.prn).
// Unmapped, a printer port writes the file "<name>.prn" (lower case) in the working
// directory; an unmapped serial port cannot be opened. A plain file standing in for a port
// is appended to, as a printer prints job after job; a serial port mapped to a file reads
// that file from its start.
// A serial port that is a terminal device is set up through termios; otherwise its line
// settings are only remembered, so that reading them back gives what was set.
#pragma once

#include <cstddef>
#include <cstdint>

// Port number of a whole port name ("COM1", "lpt2", "PAR3:"), or -1 for any other name.
int plat_port_number(const char* name);
// Canonical name of a port number ("COM1", "LPT1", ...; PAR ports are named LPT), or null.
const char* plat_port_name(int port);

struct PlatLineSettings {
    long baud;        // 50..38400
    int parity_enable;
    int even_parity;
    int stick_parity;
    int stop_bits;    // 1 or 2
    int data_bits;    // 5..8
};

// Applies line settings to a serial port (termios when it is a terminal). Returns false
// for a printer port or when the device refuses them.
bool plat_port_apply_line(int port, const PlatLineSettings& settings);
// The settings last applied (or the defaults 9600, no parity, 1 stop bit, 8 data bits).
bool plat_port_line(int port, PlatLineSettings* settings);

// Writes bytes to a port, honouring XON/XOFF from the peer on serial ports. Returns the
// number of bytes really written; fewer than count after an error or when the peer held
// XOFF (or the device stayed busy) for longer than timeout_ms.
long plat_port_write(int port, const void* bytes, size_t count, int timeout_ms);
// Reads up to count bytes from a serial port, waiting at most timeout_ms in all. Returns
// the number read (fewer than count after the time-out), -1 on an error.
long plat_port_read(int port, void* buf, size_t count, int timeout_ms);
// Closes the device of a port (it is opened again on the next use).
void plat_port_close(int port);
// Closes every port, forgets line settings and the XOFF state (for tests).
void plat_ports_reset_for_tests();
