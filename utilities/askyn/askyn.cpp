// The key-choice tool: the key list of the command line and the wait for one of its keys.
#include "utilities/askyn/askyn.h"

#include <cstring>
#include <vector>

#include "platform/ascii.h"
#include "platform/console.h"

size_t askyn_build_keys(const char* text, int* keys, size_t cap) {
    size_t count = 0;
    size_t length = std::strlen(text);
    for (size_t i = 0; i < length;) {
        int key;
        if (text[i] == '$' && length - i > 3) {
            // The code is the hexadecimal digits at the start of the three characters.
            int value = 0, digits = 0;
            for (size_t k = i + 1; k < i + 4 && ascii_hex_digit(text[k]) >= 0; ++k, ++digits)
                value = value * 16 + ascii_hex_digit(text[k]);
            i += 4;
            if (digits == 0) continue;
            key = value;
        } else {
            key = static_cast<unsigned char>(text[i]);
            ++i;
        }
        if (count < cap) keys[count++] = key;
    }
    return count;
}

int askyn_match(const int* keys, size_t count, int key, bool ignore_case) {
    for (size_t i = 0; i < count; ++i) {
        if (keys[i] == key || (ignore_case && ascii_lower(keys[i]) == ascii_lower(key)))
            return static_cast<int>(i);
    }
    return -1;
}

int askyn_wait(const int* keys, size_t count, bool ignore_case, int (*read_key)()) {
    for (;;) {
        int key = read_key();
        if (key == 0) key = read_key();
        if (key < 0) return ASKYN_END_OF_INPUT;
        int position = askyn_match(keys, count, key, ignore_case);
        if (position >= 0) return position;
    }
}

int askyn_main(int argc, char** argv) {
    const char* list = argc > 1 ? argv[1] : "";
    bool ignore_case = argc > 2 && argv[2][0] == '/';
    std::vector<int> keys(std::strlen(list) + 1);
    size_t count = askyn_build_keys(list, keys.data(), keys.size());
    plat_console_raw();
    int code = askyn_wait(keys.data(), count, ignore_case, plat_console_key);
    plat_console_cooked();
    return code;
}
