// The stimuli program file (.sif): node kinds, statement codes, declaration kinds, record
// sizes and field offsets, and the token bytes of the stimuli language.
//
// The file is binary and little-endian: a sequence of procedure blocks ended by a 16-bit 0.
// A block is a non-zero 16-bit marker, its name (a counted string), a 16-bit declaration
// count, the declarations and a statement list (a 16-bit count and the statements). A
// statement is its 16-bit node kind, the node's record image (the size below) and the
// node's extra parts. Counted strings are a 16-bit length L and L bytes holding the text
// and its NUL; L = 0 means no string. The ring links and pointer fields of a record image
// carry no meaning in the file; the reader replaces them by the parts that follow.
//
// The stimuli editor writes the kinds of records listed with their offsets here; the
// simulator reads every node kind.
#pragma once

#include <cstdint>

// ---- Node kinds and statement codes ----------------------------------------------------

enum SifNode : int16_t {
    SIF_NODE_END = 0,           // 14 bytes; ends the run (code 0) or returns (code 21)
    SIF_NODE_ARRAY_ASSIGN = 1,  // S value, S index, N array, S delay
    SIF_NODE_ASSIGN = 2,        // S value, S index or bit, N item, S delay
    SIF_NODE_BLOCK = 3,         // D, L
    SIF_NODE_CHECK = 4,         // N, N, S shortest time between their changes
    SIF_NODE_IF = 5,            // S condition, L then, L else
    SIF_NODE_FOR = 6,           // S start, S step, S until, N variable, L body
    SIF_NODE_PROCEDURE = 7,     // S name, D parameters and locals, L body, N linked item
    SIF_NODE_CALL = 8,          // P procedure, S text of the call, V argument values
    SIF_NODE_ASSIGN_STOP = 9,   // as SIF_NODE_ASSIGN; the process stops after it
    SIF_NODE_BUS_BIT = 10,      // S value, N bus, S bit number, S delay
    SIF_NODE_BUS = 11,          // S value, N bus, S delay
    SIF_NODE_LOOP = 12,         // L body, S count
    SIF_NODE_PRINT = 13,        // S expressions
    SIF_NODE_SET = 14,          // S IC name, S first value, S second value
    SIF_NODE_WAIT = 15,         // S time or condition
    SIF_NODE_LET = 16,          // N item, S expression
    SIF_NODE_WHEN = 17,         // S condition, L
    SIF_NODE_WHEN_EVER = 18,
    SIF_NODE_WHILE = 19,
    SIF_NODE_WHILE_EVER = 20,
};
constexpr int SIF_NODE_KINDS = 21;

// Statement codes select the executor; a node's code is its kind, except code 21 (return
// from a procedure), which a node of kind 0 carries.
enum SifCode : int16_t { SIF_CODE_RETURN = 21 };
constexpr int SIF_CODES = 22;

// Record image size of each node kind.
constexpr int SIF_NODE_SIZE[SIF_NODE_KINDS] = {14, 30, 31, 22, 29, 26, 34, 30, 23, 31, 31,
                                               27, 22, 18, 26, 19, 24, 22, 22, 22, 22};
constexpr int SIF_MAX_NODE_SIZE = 34;

// Extra parts of each node kind, in file order: 'S' a string, 'N' the name of a declared
// item, 'P' a procedure name, 'D' a declaration count and declarations, 'L' a statement
// list, 'V' a value list (a count and that many strings).
constexpr const char* SIF_NODE_PARTS[SIF_NODE_KINDS] = {
    "", "SSNS", "SSNS", "DL", "NNS", "SLL", "SSSNL", "SDLN", "PSV", "SSNS", "SNSS",
    "SNS", "LS", "S", "SSS", "S", "NS", "SL", "SL", "SL", "SL"};

// True when a node of the kind may carry the statement code.
inline bool sif_code_fits_node(int kind, int code) {
    if (kind < 0 || kind >= SIF_NODE_KINDS) return false;
    return code == kind || (kind == SIF_NODE_END && code == SIF_CODE_RETURN);
}

// Head of every statement image: ring links (9 bytes), then these fields.
constexpr int SIF_HEAD_FLAG = 9;     // byte: 1 = released after it has run
constexpr int SIF_HEAD_LINE = 10;    // 16-bit source line; 0 in a procedure selects streaming
constexpr int SIF_HEAD_CODE = 12;    // 16-bit statement code
constexpr int SIF_HEAD_SIZE = 14;

constexpr int SIF_ASSIGN_DELAY_MODE = 26;   // byte of node kinds 2 and 9: 0 = a delay after now
constexpr int SIF_WAIT_FOR_TIME = 14;       // byte of node kind 15: 1 time, 0 condition
constexpr int SIF_CALL_FORM = 22;           // byte of node kind 8: 0 call in place, 1 new process

// ---- Declarations ---------------------------------------------------------------------

enum SifDeclKind : int16_t {
    SIF_DECL_GROUP = 1,     // a group of declared items (a bus when they are signals)
    SIF_DECL_INTEGER = 2,
    SIF_DECL_REAL = 3,
    SIF_DECL_TEXT = 4,
    SIF_DECL_BOOLEAN = 5,
    SIF_DECL_SIGNAL = 6,
    SIF_DECL_CONSTANT_TEXT = 7,
};
constexpr int SIF_DECL_KINDS = 8;   // kinds 1 .. 7

constexpr int SIF_GROUP_IMAGE_SIZE = 21;
constexpr int SIF_DECL_IMAGE_SIZE = 58;
// Offsets inside a declaration image.
constexpr int SIF_DECL_KIND = 9;           // 16-bit kind, repeated
constexpr int SIF_DECL_GROUP_COUNT = 15;   // kind 1: 16-bit count of member names
constexpr int SIF_DECL_RESTRICTION = 19;   // 16-bit: 0 any value, else the value list limits it
constexpr int SIF_DECL_TABLE_COUNT = 29;   // 16-bit count of 8-byte value-table entries
constexpr int SIF_DECL_DEVIATION = 49;     // float: default deviation of a signal's transitions
constexpr int SIF_DECL_OUTPUT = 54;        // 16-bit: the stimuli element's pin a signal drives
constexpr int SIF_TABLE_ENTRY = 8;

// The procedure name of a declaration without one.
constexpr const char* SIF_NO_PROCEDURE = "#";
// The procedure a stimuli program starts with.
constexpr const char* SIF_START_PROCEDURE = "STIMULI";
// Longest value of a text declaration.
constexpr int SIF_MAX_TEXT = 80;

// ---- Tokens of the stimuli language ------------------------------------------------------

enum SifToken : uint8_t {
    SIF_TOK_PLUS = 0x85, SIF_TOK_MINUS = 0x86, SIF_TOK_TIMES = 0x87, SIF_TOK_DIVIDE = 0x88,
    SIF_TOK_POWER = 0x89, SIF_TOK_OPEN = 0x8A, SIF_TOK_CLOSE = 0x8B, SIF_TOK_LESS = 0x8C,
    SIF_TOK_GREATER = 0x8D, SIF_TOK_EQUAL = 0x8E, SIF_TOK_LESS_EQUAL = 0x8F,
    SIF_TOK_GREATER_EQUAL = 0x90, SIF_TOK_NOT_EQUAL = 0x91, SIF_TOK_COMMA = 0x92,
    SIF_TOK_OR = 0x93, SIF_TOK_AND = 0x94, SIF_TOK_COLON = 0x95, SIF_TOK_SEMICOLON = 0x96,
    SIF_TOK_BANG = 0x97, SIF_TOK_APOSTROPHE = 0x98, SIF_TOK_QUOTE = 0x99,
    SIF_TOK_QUESTION = 0x9A, SIF_TOK_DOT = 0x9B, SIF_TOK_AT_SIGN = 0x9C, SIF_TOK_ASSIGN = 0x9D,
    SIF_TOK_TRUE = 0x9E, SIF_TOK_FALSE = 0x9F, SIF_TOK_NOT = 0xA0, SIF_TOK_IF = 0xA1,
    SIF_TOK_THEN = 0xA2, SIF_TOK_ELSE = 0xA3, SIF_TOK_BEGIN = 0xA4, SIF_TOK_END = 0xA5,
    SIF_TOK_LOOP = 0xA6, SIF_TOK_ENDLOOP = 0xA7, SIF_TOK_FOR = 0xA8, SIF_TOK_STEP = 0xA9,
    SIF_TOK_UNTIL = 0xAA, SIF_TOK_DO = 0xAB, SIF_TOK_AFTER = 0xAC, SIF_TOK_AT = 0xAD,
    SIF_TOK_ACTIVATE = 0xAE, SIF_TOK_WHEN = 0xAF, SIF_TOK_WHEN_EVER = 0xB0,
    SIF_TOK_WHILE = 0xB1, SIF_TOK_WHILE_EVER = 0xB2, SIF_TOK_RETURN = 0xB3,
    SIF_TOK_ABORT = 0xB4, SIF_TOK_PROCEDURE = 0xB5, SIF_TOK_DECLARATION = 0xB6,
    SIF_TOK_DEVIATION = 0xB7, SIF_TOK_SIGNAL = 0xB8, SIF_TOK_BUS = 0xB9, SIF_TOK_MAX = 0xBA,
    SIF_TOK_MIN = 0xBB, SIF_TOK_MOD = 0xBC, SIF_TOK_BOOLEAN = 0xBD, SIF_TOK_INTEGER = 0xBE,
    SIF_TOK_REAL = 0xBF, SIF_TOK_TEXT = 0xC0, SIF_TOK_PRINT = 0xC1, SIF_TOK_STRENGTH = 0xC2,
    SIF_TOK_WAIT = 0xC3, SIF_TOK_ACTIVE = 0xC4, SIF_TOK_NONE = 0xC5, SIF_TOK_CHECK = 0xC6,
    SIF_TOK_FORCE = 0xC7, SIF_TOK_ARRAY = 0xC8, SIF_TOK_TO = 0xC9, SIF_TOK_BINARY = 0xCA,
    SIF_TOK_PING_PONG = 0xCB, SIF_TOK_GRAYCODE = 0xCC, SIF_TOK_NOW = 0xCD, SIF_TOK_XOR = 0xCE,
    SIF_TOK_REGISTER = 0xCF, SIF_TOK_LEFT_BRACKET = 0xD0, SIF_TOK_RIGHT_BRACKET = 0xD1,
};

// The text of a token byte, or null for a byte that is printed as itself (every byte
// outside 0x85 .. 0xD1, and 0xC5).
const char* sif_token_text(uint8_t byte);
// True for the tokens that print as words (IF, WAIT, ...) rather than symbols.
bool sif_token_is_word(uint8_t byte);
