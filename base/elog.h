// The error log "cae.err" and the message hook.
#pragma once

#include <cstddef>

// Shows a message to the user. Graphic programs set it to print on the dialogue line,
// text programs to print on the console. Null: the message is written to stderr.
using ElogOutputHook = void (*)(const char* message);
void elog_set_output_hook(ElogOutputHook hook);

// Appends the date-time text and the message, each as a line (CR LF), to "cae.err" in the
// working directory, then shows the message through the output hook. A log that cannot be
// opened is skipped.
void elog_write(const char* message);
