// The error log "cae.err" and the message hook.
#include "base/elog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/datetime.h"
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

}  // namespace

void elog_set_output_hook(ElogOutputHook hook) { state().hook = hook; }

void elog_write(const char* message) {
    if (!message) message = "";
    char stamp[DATE_TIME_TEXT];
    date_time_text(stamp);
    // The entry is written in one piece straight through the platform: the log must work
    // when memory has run out (the memory manager logs through it), so it takes no buffer
    // from the memory manager.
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
    show(message);
}
