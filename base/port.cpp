// Serial and printer ports: line settings, writes and reads with a time limit.
#include "base/port.h"

#include "platform/ports.h"

namespace {

// The one time limit that port_write and port_read pass to the platform; it starts at
// PORT_TIMEOUT_MS.
struct PortState {
    int port_timeout_ms = PORT_TIMEOUT_MS;
};

// A function-local static, so the state exists with its default before the first call into this
// file.
PortState& state() {
    static PortState s;
    return s;
}

// Each divisor is 115200 over the rate, rounded to a whole number where it does not divide, as for
// 2000 (57.6 gives 58).
constexpr struct {
    int32_t rate;
    int divisor;
} kRates[] = {{50, 2304},  {75, 1536},  {110, 1047}, {150, 768},  {300, 384},   {600, 192},   {1200, 96},
              {1800, 64},  {2000, 58},  {2400, 48},  {4800, 24},  {9600, 12},   {19200, 6},   {38400, 3}};

// Every printer port number carries the 0x100 bit; a serial port must also be known to the
// platform by name.
bool serial_port(int port) { return !(port & 0x100) && plat_port_name(port) != nullptr; }

}  // namespace

int port_divisor(int32_t baud) {
    for (const auto& r : kRates)
        if (r.rate == baud) return r.divisor;
    return 0;
}

int port_set_line(int port, int32_t baud, int parity_enable, int even_parity, int stick_parity, int stop_bits,
                  int data_bits) {
    if (!serial_port(port)) return 0;
    // An unknown rate is refused before the current settings are even read, so the port stays
    // untouched.
    if (baud > 0 && port_divisor(baud) == 0) return 0;
    PlatLineSettings s;
    // The present settings are the starting point, so each argument left at its "unchanged" value
    // keeps them.
    if (!plat_port_line(port, &s)) return 0;
    if (baud > 0) s.baud = baud;
    if (parity_enable >= 0) s.parity_enable = parity_enable ? 1 : 0;
    if (even_parity >= 0) s.even_parity = even_parity ? 1 : 0;
    if (stick_parity >= 0) s.stick_parity = stick_parity ? 1 : 0;
    // One bit for the stop bits and two for the data bits, as the line controller holds them.
    if (stop_bits > 0) s.stop_bits = ((stop_bits - 1) & 1) + 1;
    // The arithmetic wraps instead of refusing: 8 data bits give 8, 9 give 5, and 3 stop bits give
    // 1.
    if (data_bits > 0) s.data_bits = ((data_bits - 5) & 3) + 5;
    return plat_port_apply_line(port, s) ? 1 : 0;
}

int port_get_line(int port, int32_t* baud, int* parity_enable, int* even_parity, int* stick_parity, int* stop_bits,
                  int* data_bits) {
    if (!serial_port(port)) return 0;
    PlatLineSettings s;
    if (!plat_port_line(port, &s)) return 0;
    // Each null output pointer is skipped, so a caller asks only for the values it needs.
    if (baud) *baud = static_cast<int32_t>(s.baud);
    if (parity_enable) *parity_enable = s.parity_enable;
    if (even_parity) *even_parity = s.even_parity;
    if (stick_parity) *stick_parity = s.stick_parity;
    if (stop_bits) *stop_bits = s.stop_bits;
    if (data_bits) *data_bits = s.data_bits;
    return 1;
}

int32_t port_write(int port, const void* bytes, int32_t count) {
    // A count of zero or less, or no buffer, returns 0 without touching the port.
    if (count <= 0 || !bytes) return 0;
    return static_cast<int32_t>(plat_port_write(port, bytes, static_cast<size_t>(count), state().port_timeout_ms));
}

int32_t port_read(int port, void* buf, int32_t count) {
    if (count <= 0 || !buf) return 0;
    return static_cast<int32_t>(plat_port_read(port, buf, static_cast<size_t>(count), state().port_timeout_ms));
}

// A negative limit is held at 0.
void port_set_timeout_ms(int ms) { state().port_timeout_ms = ms < 0 ? 0 : ms; }

int port_timeout_ms() { return state().port_timeout_ms; }
