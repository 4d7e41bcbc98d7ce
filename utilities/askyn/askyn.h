// The key-choice tool: waits for one key out of a list and ends with the key's position in
// the list as its exit code, for batch files to branch on.
#pragma once

#include <cstddef>

// Exit code when the input ends before a listed key came.
constexpr int ASKYN_END_OF_INPUT = 255;

// Builds the key list from the text: one key per character, except that '$' followed by
// three characters lists the key of that hexadecimal code ("$01B" is Escape). A '$' with
// fewer than three characters after it is the key '$'; a code that does not scan takes no
// position. Returns the number of keys stored (at most cap).
size_t askyn_build_keys(const char* text, int* keys, size_t cap);

// Position (from 0) of the first listed key equal to key, letters compared without regard
// to case when ignore_case is set; -1 when none is equal.
int askyn_match(const int* keys, size_t count, int key, bool ignore_case);

// Reads keys from read_key until one is listed and returns its position, or
// ASKYN_END_OF_INPUT when read_key reports the end of input (a negative value). A key that
// comes as 0 (an extended key) is read again and its second code is the key.
int askyn_wait(const int* keys, size_t count, bool ignore_case, int (*read_key)());

// Terminal keys. An arrow, function or editing key reaches a terminal program as an escape
// sequence (ESC [ A for Up, ESC O P for F1, ESC [ 5 ~ for Page Up, ...); askyn reads it as
// the PC keyboard gave it: an extended key, 0 and then the scan code (Up 72, Down 80,
// Left 75, Right 77, Home 71, End 79, Page Up 73, Page Down 81, Insert 82, Delete 83,
// F1-F10 59-68, F11 133, F12 134, Shift-Tab 15). An ESC that nothing follows within
// ASKYN_ESCAPE_MS stays Escape; ESC and another byte are Escape and that byte. A sequence
// that names no such key is passed over.
constexpr int ASKYN_ESCAPE_MS = 50;

// The byte sources of the decoder: wait (a byte, or negative at end of input) and within
// (a byte arriving within ms milliseconds, PLAT_KEY_NONE when none came, PLAT_KEY_EOF at
// end of input).
struct AskynByteSource {
    int (*wait)();
    int (*within)(int ms);
};
// The next key from the source, decoded as above: a byte, 0 (then the scan code on the next
// call), or negative at end of input. Keeps the codes still owed between calls.
int askyn_decode_key(const AskynByteSource& source);
// Forgets the codes still owed (for tests).
void askyn_reset_for_tests();
// askyn_decode_key over the console.
int askyn_console_key();

// The whole program on its command line (keys, optional "/" option); returns the exit code.
int askyn_main(int argc, char** argv);
