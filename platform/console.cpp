// Console keys and screen output.
#include "platform/console.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/process.h"

namespace {

constexpr int kTransientMs = 50;

// Process-wide console state, reached only through state(), so it is built on first use.
struct ConsoleState {
    bool raw = false;
    bool saved_valid = false;
    // saved holds the terminal settings from before raw mode. saved_valid guards it, so nothing is
    // restored from settings that were never read.
    struct termios saved {};
    bool at_exit_registered = false;
    bool signals_hooked = false;
    bool eof = false;
    // Transient texts: when the screen was last flushed, and how long one may wait.
    std::chrono::steady_clock::time_point flushed{};
    int transient_ms = kTransientMs;
};

ConsoleState& state() {
    static ConsoleState s;
    return s;
}

void restore_terminal() {
    ConsoleState& s = state();
    // Clearing raw makes a second call, for example the exit handler after plat_console_cooked, do
    // nothing.
    if (s.raw && s.saved_valid) ::tcsetattr(0, TCSANOW, &s.saved);
    s.raw = false;
}

// A signal that ends the program must not leave the terminal raw.
void on_fatal_signal(int sig) {
    // After the terminal is restored, the default action is put back and the signal raised again,
    // so the process ends as it would have without this handler.
    ConsoleState& s = state();
    if (s.raw && s.saved_valid) ::tcsetattr(0, TCSANOW, &s.saved);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void hook_signals() {
    ConsoleState& s = state();
    if (s.signals_hooked) return;
    s.signals_hooked = true;
    const int sigs[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    for (int sig : sigs) {
        struct sigaction old {};
        ::sigaction(sig, nullptr, &old);
        // Signals that already have a handler or are ignored are left alone; only those still at
        // their default action get the restoring handler.
        if (old.sa_handler != SIG_DFL) continue;  // someone else handles it
        struct sigaction sa {};
        sa.sa_handler = on_fatal_signal;
        sigemptyset(&sa.sa_mask);
        ::sigaction(sig, &sa, nullptr);
    }
}

// One byte from stdin, or PLAT_KEY_EOF; end of input is remembered.
int read_byte() {
    ConsoleState& s = state();
    // Once read returned 0 or failed with something other than EINTR, every later call reports end
    // of input without touching stdin again.
    if (s.eof) return PLAT_KEY_EOF;
    unsigned char c;
    for (;;) {
        ssize_t n = ::read(0, &c, 1);
        if (n == 1) return c;
        if (n < 0 && errno == EINTR) continue;
        s.eof = true;
        return PLAT_KEY_EOF;
    }
}

void write_fd(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        ssize_t n = ::write(fd, bytes, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Errors other than EINTR drop the rest of the output without notice.
            return;
        }
        bytes += n;
        count -= static_cast<size_t>(n);
    }
}

}  // namespace

bool plat_console_is_terminal() { return ::isatty(0) == 1; }

void plat_console_raw() {
    ConsoleState& s = state();
    if (s.raw || !plat_console_is_terminal()) return;
    struct termios t;
    if (::tcgetattr(0, &t) != 0) return;
    s.saved = t;
    s.saved_valid = true;
    // Without ICANON and ECHO, bytes arrive one at a time and unechoed. Clearing ICRNL keeps Enter
    // as CR, which plat_console_read_line expects in raw mode, and clearing IXON lets Ctrl-S and
    // Ctrl-Q arrive as keys.
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    // When the settings cannot be applied, raw stays false and nothing is restored later.
    if (::tcsetattr(0, TCSANOW, &t) != 0) return;
    s.raw = true;
    // The exit handler is registered once, however often raw and cooked mode alternate.
    if (!s.at_exit_registered) {
        s.at_exit_registered = true;
        plat_at_exit(restore_terminal);
    }
    hook_signals();
}

void plat_console_cooked() { restore_terminal(); }

int plat_console_key() {
    std::fflush(stdout);
    return read_byte();
}

int plat_console_poll_key() { return plat_console_key_within(0); }

int plat_console_key_within(int ms) {
    ConsoleState& s = state();
    if (s.eof) return PLAT_KEY_EOF;
    std::fflush(stdout);
    // poll waits up to ms for stdin, treating a negative ms as 0. A timeout or poll error gives
    // PLAT_KEY_NONE; only readable input leads to the one-byte read.
    struct pollfd p {0, POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, ms < 0 ? 0 : ms);
    } while (r < 0 && errno == EINTR);
    if (r <= 0) return PLAT_KEY_NONE;
    return read_byte();
}

bool plat_console_read_line(char* buf, size_t cap) {
    ConsoleState& s = state();
    std::fflush(stdout);
    size_t n = 0;
    bool any = false;
    for (;;) {
        int c = read_byte();
        if (c == PLAT_KEY_EOF) break;
        any = true;
        if (c == '\n') break;
        if (c == '\r') {
            // A raw terminal sends CR for Enter; elsewhere CR LF ends a line too.
            if (s.raw) {
                write_fd(1, "\r\n", 2);
                break;
            }
            continue;
        }
        // In raw mode, backspace (8) and DEL (127) drop the last stored byte and erase it on
        // screen with backspace, space, backspace; at the start of the line they do nothing.
        if (s.raw && (c == 8 || c == 127)) {
            if (n > 0) {
                --n;
                write_fd(1, "\b \b", 3);
            }
            continue;
        }
        if (s.raw) {
            char ch = static_cast<char>(c);
            write_fd(1, &ch, 1);
        }
        // Bytes past cap - 1 are still echoed and consumed but not stored, so a long line is cut
        // short and its remainder does not spill into the next read.
        if (buf && n + 1 < cap) buf[n++] = static_cast<char>(c);
    }
    // n never exceeds cap - 1 here, so the terminator always fits; a null buf or a cap of 0 gets
    // nothing.
    if (buf && cap > 0) buf[n < cap ? n : cap - 1] = '\0';
    // An empty line returns true; only end of input before any byte returns false.
    return any;
}

void plat_console_write(const char* bytes, size_t count) {
    if (!bytes || count == 0) return;
    std::fwrite(bytes, 1, count, stdout);
    std::fflush(stdout);
    state().flushed = std::chrono::steady_clock::now();
}

void plat_console_write_transient(const char* bytes, size_t count) {
    if (!bytes || count == 0) return;
    ConsoleState& s = state();
    std::fwrite(bytes, 1, count, stdout);
    auto now = std::chrono::steady_clock::now();
    // With an interval of 0 this test is never true, so each transient text is flushed.
    if (now - s.flushed < std::chrono::milliseconds(s.transient_ms)) return;
    std::fflush(stdout);
    s.flushed = now;
}

void plat_console_set_transient_interval(int ms) { state().transient_ms = ms > 0 ? ms : 0; }

void plat_console_puts(const char* text) {
    if (text) plat_console_write(text, std::strlen(text));
}

void plat_console_error(const char* bytes, size_t count) {
    if (!bytes || count == 0) return;
    // Pending screen text is flushed first, so it appears before the error message.
    std::fflush(stdout);
    std::fwrite(bytes, 1, count, stderr);
    std::fflush(stderr);
}

void plat_console_bell() { plat_console_write("\a", 1); }

void plat_console_reset_for_tests() {
    restore_terminal();
    ConsoleState& s = state();
    s.eof = false;
    s.saved_valid = false;
    s.transient_ms = kTransientMs;
}
