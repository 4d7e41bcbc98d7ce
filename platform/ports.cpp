// Serial and printer ports mapped to devices or files.
#include "platform/ports.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ascii.h"
#include "platform/clock.h"

// Keeps one slot for each of the six ports, opened on first use by plat_port_write, plat_port_read
// or plat_port_apply_line and kept open until plat_port_close. A slot holds the descriptor,
// whether it is a terminal or a plain file, and the remembered line settings. Only serial
// terminals get termios from those settings. Writes to a serial port that is not a plain file go
// in small pieces and read the incoming bytes for XON/XOFF. Device descriptors are non-blocking,
// and every wait goes through poll against a millisecond deadline from plat_monotonic_ms.
bool plat_port_set_custom_speed(int fd, long baud);  // ports_speed.cpp

namespace {

constexpr int kPortCount = 6;
constexpr const char* kPortNames[kPortCount] = {"COM1", "COM2", "LPT1", "LPT2", "LPT3", "LPT4"};
// Parallel to kPortNames by index: indexes 0 and 1 are serial and 2 to 5 are printers, which
// open_slot and mapped_path test with index >= 2 and index < 2.
constexpr int kPortNumbers[kPortCount] = {0x0000, 0x0001, 0x0100, 0x0101, 0x0110, 0x0111};
constexpr unsigned char kXon = 0x11;
constexpr unsigned char kXoff = 0x13;

struct PortSlot {
    int fd = -1;
    bool tty = false;
    bool regular = false;   // a plain file: never busy, no flow control
    // In field order: 9600 baud, no parity, 1 stop bit, 8 data bits.
    PlatLineSettings line{9600, 0, 0, 0, 1, 8};
};

struct PortsState {
    PortSlot slots[kPortCount];
    // One flag for every slot; it stays set across calls until an XON arrives or the test reset
    // runs.
    bool stopped = false;   // XOFF seen on a serial port while sending; shared by both
};

PortsState& state() {
    static PortsState s;
    return s;
}

// Any number outside the table gives -1, for instance 0x0102.
int slot_of(int port) {
    for (int i = 0; i < kPortCount; ++i)
        if (kPortNumbers[i] == port) return i;
    return -1;
}

// This does not check that the number is valid, so callers run slot_of first.
bool is_printer(int port) { return (port & 0x100) != 0; }

// Any rate not listed, for instance 7200, gives B0, which apply_termios takes as the sign to use
// the custom-speed path.
speed_t speed_constant(long baud) {
    switch (baud) {
        case 50: return B50;
        case 75: return B75;
        case 110: return B110;
        case 150: return B150;
        case 300: return B300;
        case 600: return B600;
        case 1200: return B1200;
        case 1800: return B1800;
        case 2400: return B2400;
        case 4800: return B4800;
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        default: return B0;
    }
}

bool apply_termios(PortSlot& slot) {
    struct termios t;
    if (::tcgetattr(slot.fd, &t) != 0) return false;
    ::cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t.c_cflag |= CLOCAL | CREAD;
    static const tcflag_t kSizes[4] = {CS5, CS6, CS7, CS8};
    // Out-of-range data bits are clamped before indexing kSizes: 4 becomes CS5 and 9 becomes CS8.
    int bits = slot.line.data_bits < 5 ? 5 : slot.line.data_bits > 8 ? 8 : slot.line.data_bits;
    t.c_cflag |= kSizes[bits - 5];
    if (slot.line.stop_bits >= 2) t.c_cflag |= CSTOPB;
    if (slot.line.parity_enable) {
        t.c_cflag |= PARENB;
        if (!slot.line.even_parity) t.c_cflag |= PARODD;
        // With CMSPAR the parity bit is fixed: mark when PARODD is also set, space otherwise.
        if (slot.line.stick_parity) t.c_cflag |= CMSPAR;
    }
    // With VMIN and VTIME at 0, read returns at once with whatever is buffered, or 0.
    // drain_flow_control and plat_port_read rely on this and wait through poll instead.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    speed_t speed = speed_constant(slot.line.baud);
    if (speed != B0) {
        ::cfsetispeed(&t, speed);
        ::cfsetospeed(&t, speed);
    }
    if (::tcsetattr(slot.fd, TCSANOW, &t) != 0) return false;
    // For a custom rate, the other line bits are set first and the speed is changed afterwards.
    if (speed == B0) return plat_port_set_custom_speed(slot.fd, slot.line.baud);
    return true;
}

std::string mapped_path(int index) {
    std::string name = kPortNames[index];
    const char* value = std::getenv(("CAE_PORT_" + name).c_str());
    // A printer falls back to its PAR name: "LPT2".substr(3) is "2", so CAE_PORT_PAR2 is read.
    if ((!value || !*value) && index >= 2) value = std::getenv(("CAE_PORT_PAR" + name.substr(3)).c_str());
    if (value && *value) return value;
    // An unmapped serial port gives an empty path, so open_slot fails. An unmapped printer gives
    // "lpt1.prn" and so on, relative to the working directory.
    if (index < 2) return {};
    std::string file = name + ".prn";
    return ascii_lower_copy(file);
}

bool open_slot(int index) {
    PortSlot& slot = state().slots[index];
    if (slot.fd >= 0) return true;
    std::string path = mapped_path(index);
    if (path.empty()) return false;
    bool printer = index >= 2;
    struct stat st;
    // A path that stat cannot find is treated as a plain file and created by O_CREAT.
    bool exists = ::stat(path.c_str(), &st) == 0;
    int flags = O_CLOEXEC | O_NOCTTY;
    if (!exists || S_ISREG(st.st_mode)) {
        // A file stands in for the device: output is appended, as a printer prints job after job.
        flags |= (printer ? O_WRONLY : O_RDWR) | O_CREAT | O_APPEND;
        slot.regular = true;
    } else {
        // The device is non-blocking so that reads and writes wait in poll, where a deadline can
        // end the wait.
        flags |= (printer ? O_WRONLY : O_RDWR) | O_NONBLOCK;
        slot.regular = false;
    }
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    slot.fd = fd;
    // Printers are never treated as terminals. A failure in apply_termios still leaves the slot
    // open.
    slot.tty = !printer && ::isatty(fd) == 1;
    if (slot.tty) apply_termios(slot);
    return true;
}

int64_t remaining(int64_t deadline) { return deadline - plat_monotonic_ms(); }

// Waits for the events on fd until the deadline; the revents, or 0 after the time-out.
short wait_for(int fd, short events, int64_t deadline) {
    for (;;) {
        int64_t left = remaining(deadline);
        if (left <= 0) return 0;
        struct pollfd p {fd, events, 0};
        // The time-out is capped to fit poll's int argument. A zero or EINTR result loops until
        // the deadline has passed.
        int r = ::poll(&p, 1, left > 1000000 ? 1000000 : static_cast<int>(left));
        if (r > 0) return p.revents;
        if (r < 0 && errno != EINTR) return POLLERR;
    }
}

// Reads what the peer sent while we are sending and follows XON/XOFF in it.
bool drain_flow_control(int fd) {
    unsigned char buf[64];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            for (ssize_t i = 0; i < n; ++i) {
                // The top bit is masked, so 0x91 counts as XON and 0x93 as XOFF.
                unsigned char c = buf[i] & 0x7F;
                if (c == kXoff) state().stopped = true;
                else if (c == kXon) state().stopped = false;
            }
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        // Any other read error returns false, and plat_port_write then stops.
        return n == 0;  // 0: nothing buffered (VMIN 0) or the peer hung up
    }
}

}  // namespace

int plat_port_number(const char* name) {
    if (!name) return -1;
    size_t n = std::strlen(name);
    // A trailing colon is dropped, so "PAR3:" is checked as "PAR3".
    if (n == 5 && name[4] == ':') n = 4;
    if (n != 4) return -1;
    char up[5];
    for (int i = 0; i < 4; ++i) up[i] = ascii_upper(name[i]);
    up[4] = '\0';
    if (std::strcmp(up, "COM1") == 0) return 0x0000;
    if (std::strcmp(up, "COM2") == 0) return 0x0001;
    if ((std::strncmp(up, "LPT", 3) == 0 || std::strncmp(up, "PAR", 3) == 0) && up[3] >= '1' && up[3] <= '4')
        return kPortNumbers[2 + (up[3] - '1')];
    return -1;
}

const char* plat_port_name(int port) {
    int i = slot_of(port);
    return i < 0 ? nullptr : kPortNames[i];
}

bool plat_port_apply_line(int port, const PlatLineSettings& settings) {
    int i = slot_of(port);
    if (i < 0 || is_printer(port)) return false;
    PortSlot& slot = state().slots[i];
    // The settings are stored before the open is tried. A port that cannot be opened still returns
    // true and reports these settings later.
    slot.line = settings;
    if (open_slot(i) && slot.tty) return apply_termios(slot);
    return true;
}

bool plat_port_line(int port, PlatLineSettings* settings) {
    int i = slot_of(port);
    if (i < 0 || is_printer(port) || !settings) return false;
    *settings = state().slots[i].line;
    return true;
}

long plat_port_write(int port, const void* bytes, size_t count, int timeout_ms) {
    int i = slot_of(port);
    if (i < 0 || !bytes || count == 0) return 0;
    if (!open_slot(i)) return 0;
    PortSlot& slot = state().slots[i];
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    size_t done = 0;
    bool flow = !is_printer(port) && !slot.regular;
    int64_t deadline = plat_monotonic_ms() + timeout_ms;
    while (done < count) {
        if (flow) {
            if (!drain_flow_control(slot.fd)) break;
            if (state().stopped) {
                // While stopped, waits for incoming bytes (the XON), then drains them again.
                short ev = wait_for(slot.fd, POLLIN, deadline);
                if (ev == 0 || (ev & (POLLERR | POLLNVAL))) break;
                continue;
            }
        }
        // Small pieces on a serial line, so an XOFF is obeyed within a few bytes.
        size_t piece = count - done;
        if (flow && piece > 16) piece = 16;
        ssize_t n = ::write(slot.fd, p + done, piece);
        if (n > 0) {
            done += static_cast<size_t>(n);
            // The deadline restarts after each piece, so timeout_ms limits one stall, not the
            // whole write.
            deadline = plat_monotonic_ms() + timeout_ms;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // On a serial line it also wakes on input, so an XOFF arriving while the device is
            // busy is seen.
            short ev = wait_for(slot.fd, flow ? POLLOUT | POLLIN : POLLOUT, deadline);
            if (ev == 0 || (ev & (POLLERR | POLLNVAL))) break;
            continue;
        }
        break;
    }
    // An unknown or unopenable port gives 0, the same result as a time-out before anything was
    // written.
    return static_cast<long>(done);
}

long plat_port_read(int port, void* buf, size_t count, int timeout_ms) {
    int i = slot_of(port);
    if (i < 0 || is_printer(port) || !buf) return -1;
    if (!open_slot(i)) return -1;
    PortSlot& slot = state().slots[i];
    unsigned char* p = static_cast<unsigned char*>(buf);
    size_t got = 0;
    // Unlike the write, this deadline is never renewed, so timeout_ms covers the whole read.
    int64_t deadline = plat_monotonic_ms() + timeout_ms;
    while (got < count) {
        ssize_t n = ::read(slot.fd, p + got, count - got);
        if (n > 0) {
            got += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A plain file does not grow while it is read, so end of file ends the read without
        // waiting.
        if (slot.regular && n == 0) break;  // end of the file that stands in for the line
        if (n == 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))) {
            short ev = wait_for(slot.fd, POLLIN, deadline);
            if (ev == 0 || (ev & (POLLERR | POLLNVAL))) break;
            // Hang-up with no data left returns what was read so far.
            if ((ev & POLLHUP) && !(ev & POLLIN)) break;
            continue;
        }
        // On any other error, the bytes already read are returned; -1 only when there are none.
        return got > 0 ? static_cast<long>(got) : -1;
    }
    return static_cast<long>(got);
}

void plat_port_close(int port) {
    int i = slot_of(port);
    if (i < 0) return;
    PortSlot& slot = state().slots[i];
    if (slot.fd >= 0) ::close(slot.fd);
    slot.fd = -1;
    slot.tty = false;
    slot.regular = false;
}

void plat_ports_reset_for_tests() {
    for (int i = 0; i < kPortCount; ++i) plat_port_close(kPortNumbers[i]);
    // After the descriptors are closed, the whole state is rebuilt, restoring the default line
    // settings and clearing stopped.
    state() = PortsState{};
}
