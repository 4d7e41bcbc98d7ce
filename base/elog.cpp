// Error log "cae.err" and the date-time text.
#include "base/elog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/bfile.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"

namespace {

struct ElogState {
    ElogOutputHook hook = nullptr;
};

ElogState& state() {
    static ElogState s;
    return s;
}

constexpr char kLogName[] = "cae.err";

void show(const char* message) {
    if (state().hook) {
        state().hook(message);
        return;
    }
    plat_console_error(message, std::strlen(message));
    plat_console_error("\n", 1);
}

int clamp_year(int year) { return year < 0 ? 0 : year > 9999 ? 9999 : year; }

}  // namespace

void elog_set_output_hook(ElogOutputHook hook) { state().hook = hook; }

void elog_write(const char* message) {
    if (!message) message = "";
    char stamp[DATE_TIME_TEXT];
    date_time_text(stamp);
    BufferedFile* log = bf_open(kLogName, BF_WRITE | BF_APPEND, 128);
    if (log) {
        bf_write_text(log, stamp);
        bf_write_text(log, "\n");
        bf_write_text(log, message);
        bf_write_text(log, "\n");
        bf_close(log);
    } else {
        // Out of memory for the buffered file: the entry still goes to the log, written in
        // one piece (the name cannot be opened at all when this fails too).
        std::string entry = std::string(stamp) + "\r\n";
        for (const char* p = message; *p; ++p) {
            if (*p == '\n') entry += '\r';
            entry += *p;
        }
        entry += "\r\n";
        int h = plat_open(kLogName, PLAT_WRITE | PLAT_CREATE | PLAT_APPEND);
        if (h >= 0) {
            plat_write(h, entry.data(), entry.size());
            plat_close(h);
        }
    }
    show(message);
}

char* date_time_text(char* out) {
    if (!out) return out;
    PlatDateTime t = plat_now();
    std::snprintf(out, DATE_TIME_TEXT, "%04d-%02d-%02d,%02d:%02d:%02d", clamp_year(t.year), t.month, t.day, t.hour,
                  t.minute, t.second);
    return out;
}

char* date_day_text(char* out) {
    if (!out) return out;
    PlatDateTime t = plat_now();
    std::snprintf(out, 11, "%04d-%02d-%02d", clamp_year(t.year), t.month, t.day);
    return out;
}

char* date_clock_text(char* out) {
    if (!out) return out;
    PlatDateTime t = plat_now();
    std::snprintf(out, 9, "%2.2d:%2.2d:%2.2d", t.hour, t.minute, t.second);
    return out;
}

void date_delay(double seconds) {
    if (!(seconds > 0)) return;
    // Held below a billion seconds before the single-precision step, which a larger
    // value (or infinity) would overflow.
    if (seconds > 1e9) seconds = 1e9;
    double ms = static_cast<float>(seconds) * 1000.0;
    plat_sleep_ms(static_cast<int64_t>(ms));
}
