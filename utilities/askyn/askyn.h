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

// The whole program on its command line (keys, optional "/" option); returns the exit code.
int askyn_main(int argc, char** argv);
