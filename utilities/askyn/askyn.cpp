// The key-choice tool: the key list of the command line and the wait for one of its keys.
#include "utilities/askyn/askyn.h"

#include <cstring>
#include <vector>

#include "platform/ascii.h"
#include "platform/console.h"

namespace {

// A sequence that names no key of ours (apart from PLAT_KEY_EOF and PLAT_KEY_NONE).
constexpr int kNoKey = -100;

// Codes owed to the next reads: the scan code behind a 0, or a byte read after an ESC.
struct AskynReadState {
    int owed[2];
    int count;
};
AskynReadState g_read;

void owe(int code) {
    if (g_read.count < 2) g_read.owed[g_read.count++] = code;
}

// Scan codes of the final letter of ESC [ x or ESC O x.
int letter_scan_code(int c) {
    switch (c) {
    case 'A': return 72;
    case 'B': return 80;
    case 'C': return 77;
    case 'D': return 75;
    case 'H': return 71;
    case 'F': return 79;
    case 'P': return 59;
    case 'Q': return 60;
    case 'R': return 61;
    case 'S': return 62;
    case 'Z': return 15;
    default: return kNoKey;
    }
}

// Scan codes of ESC [ n ~.
int tilde_scan_code(int n) {
    struct Pair {
        int n, code;
    };
    static const Pair pairs[] = {{1, 71},  {2, 82},  {3, 83},  {4, 79},  {5, 73},  {6, 81},  {7, 71},
                                 {8, 79},  {11, 59}, {12, 60}, {13, 61}, {14, 62}, {15, 63}, {17, 64},
                                 {18, 65}, {19, 66}, {20, 67}, {21, 68}, {23, 133}, {24, 134}};
    for (const Pair& p : pairs)
        if (p.n == n) return p.code;
    return kNoKey;
}

// The rest of a sequence after ESC and its introducer ('[' or 'O'). The scan code, kNoKey
// for a sequence that names no key, or PLAT_KEY_EOF.
int read_sequence(const AskynByteSource& src, int introducer) {
    int c = src.within(ASKYN_ESCAPE_MS);
    if (c == PLAT_KEY_EOF) return PLAT_KEY_EOF;
    if (c < 0) return kNoKey;
    if (introducer == 'O') return letter_scan_code(c);
    // The Linux console's F1-F5: ESC [ [ A .. E.
    if (c == '[') {
        c = src.within(ASKYN_ESCAPE_MS);
        if (c == PLAT_KEY_EOF) return PLAT_KEY_EOF;
        return c >= 'A' && c <= 'E' ? 59 + (c - 'A') : kNoKey;
    }
    // Parameters (digits and ';'), then the final byte; only the first number counts, so a
    // key with a modifier reads as the key itself.
    int number = 0;
    bool first = true;
    for (int length = 0; length < 16; ++length) {
        if (c >= '0' && c <= '9') {
            if (first && number < 1000) number = number * 10 + (c - '0');
        } else if (c == ';') {
            first = false;
        } else if (c >= 0x40 && c <= 0x7E) {
            return c == '~' ? tilde_scan_code(number) : letter_scan_code(c);
        } else if (c < 0x20 || c > 0x7E) {
            return kNoKey;   // not a sequence after all
        }
        c = src.within(ASKYN_ESCAPE_MS);
        if (c == PLAT_KEY_EOF) return PLAT_KEY_EOF;
        if (c < 0) return kNoKey;
    }
    return kNoKey;
}

}  // namespace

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

int askyn_decode_key(const AskynByteSource& source) {
    for (;;) {
        if (g_read.count > 0) {
            int code = g_read.owed[0];
            g_read.owed[0] = g_read.owed[1];
            --g_read.count;
            return code;
        }
        int c = source.wait();
        if (c != 27) return c;
        int next = source.within(ASKYN_ESCAPE_MS);
        if (next == PLAT_KEY_NONE || next == PLAT_KEY_EOF) return 27;
        if (next != '[' && next != 'O') {
            owe(next);
            return 27;
        }
        int scan = read_sequence(source, next);
        if (scan == PLAT_KEY_EOF) return PLAT_KEY_EOF;
        if (scan == kNoKey) continue;
        owe(scan);
        return 0;
    }
}

void askyn_reset_for_tests() { g_read = AskynReadState{}; }

int askyn_console_key() {
    static const AskynByteSource console = {plat_console_key, plat_console_key_within};
    return askyn_decode_key(console);
}

int askyn_main(int argc, char** argv) {
    const char* list = argc > 1 ? argv[1] : "";
    bool ignore_case = argc > 2 && argv[2][0] == '/';
    std::vector<int> keys(std::strlen(list) + 1);
    size_t count = askyn_build_keys(list, keys.data(), keys.size());
    plat_console_raw();
    int code = askyn_wait(keys.data(), count, ignore_case, askyn_console_key);
    plat_console_cooked();
    return code;
}
