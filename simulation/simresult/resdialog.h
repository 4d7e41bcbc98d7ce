// The result analysis's dialogue: messages, logged messages and typed answers. They go to
// the dialogue window of the screen; tests replace the hooks to read what was said and to
// give the answers.
#pragma once

#include <string>

struct ResDialogue {
    // Shows a text in the dialogue window as it is (the text carries its line feeds).
    void (*show)(const char* text);
    // A numbered message: to the error log "cae.err" and to the dialogue window.
    void (*log)(const char* message);
    // Shows the prompt and reads one line, blanks at both ends removed.
    std::string (*ask)(const char* prompt);
};

// The hooks in force; the default ones use the dialogue window and the error log.
ResDialogue& res_dialogue();
// Back to the default hooks (for tests).
void res_dialogue_reset();

void res_show(const char* text);
void res_showf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void res_log(const char* message);
void res_logf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string res_ask(const char* prompt);
