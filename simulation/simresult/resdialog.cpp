// The dialogue hooks of the result analysis and their defaults on the dialogue window.
#include "simulation/simresult/resdialog.h"

#include <cstdarg>

#include "base/elog.h"
#include "base/text.h"
#include "graphics/tw.h"
#include "platform/raster/raster.h"

namespace {

void window_show(const char* text) {
    tw_show(1);
    tw_print(text, 1);
}

std::string window_ask(const char* prompt) {
    // After a close every question is answered empty at once, so the command ends.
    if (ras_close_requested()) return "";
    tw_show(1);
    char line[128];
    tw_read_line(line, sizeof line, prompt, TEXT_TRIM_BOTH);
    // The Enter ends the line: what follows starts on a line of its own.
    tw_print("\n", 1);
    return line;
}

const ResDialogue kWindow{window_show, elog_write, window_ask};
ResDialogue g_dialogue = kWindow;

}  // namespace

ResDialogue& res_dialogue() { return g_dialogue; }
void res_dialogue_reset() { g_dialogue = kWindow; }

void res_show(const char* text) { g_dialogue.show(text); }

void res_showf(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = text_vformat(format, ap);
    va_end(ap);
    g_dialogue.show(text.c_str());
}

void res_log(const char* message) { g_dialogue.log(message); }

void res_logf(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = text_vformat(format, ap);
    va_end(ap);
    g_dialogue.log(text.c_str());
}

std::string res_ask(const char* prompt) { return g_dialogue.ask(prompt); }
