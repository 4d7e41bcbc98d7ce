// Token texts of the stimuli language.
#include "simulation/common/sif_format.h"

namespace {

// Texts of the tokens 0x85 .. 0xD1; null for 0xC5, which has none.
constexpr const char* kTokens[] = {
    "+", "-", "*", "/", "**", "(", ")", "<", ">", "=", "<=", ">=", "!=", ",",   // 0x85
    "OR", "AND", ":", ";", "!", "'", "\"", "?", ".", "@", ":=",                 // 0x93
    "TRUE", "FALSE", "NOT", "IF", "THEN", "ELSE", "BEGIN", "END", "LOOP",       // 0x9E
    "ENDLOOP", "FOR", "STEP", "UNTIL", "DO", "AFTER", "AT", "ACTIVATE", "WHEN", // 0xA7
    "WHEN_EVER", "WHILE", "WHILE_EVER", "RETURN", "ABORT", "PROCEDURE",         // 0xB0
    "DECLARATION", "DEVIATION", "SIGNAL", "BUS", "MAX", "MIN", "MOD",           // 0xB6
    "BOOLEAN", "INTEGER", "REAL", "TEXT", "PRINT", "STRENGTH", "WAIT",          // 0xBD
    "ACTIVE", nullptr, "CHECK", "FORCE", "ARRAY", "TO", "BINARY", "PING_PONG",  // 0xC4
    "GRAYCODE", "NOW", "XOR", "REGISTER", "[", "]",                             // 0xCC
};
static_assert(sizeof kTokens / sizeof kTokens[0] == 0xD1 - 0x85 + 1);

}  // namespace

const char* sif_token_text(uint8_t byte) {
    if (byte < SIF_TOK_PLUS || byte > SIF_TOK_RIGHT_BRACKET) return nullptr;
    return kTokens[byte - SIF_TOK_PLUS];
}

bool sif_token_is_word(uint8_t byte) {
    const char* text = sif_token_text(byte);
    return text && text[0] >= 'A' && text[0] <= 'Z';
}
