// Expressions of the stimuli language and the printing of its token texts.
//
// An expression is a text of the program: ASCII characters for numbers and names, token
// bytes (sif_format.h) for operators and words. Numbers are decimal in the C locale; a
// '-' or '+' written in ASCII is the sign of the number behind it. Operators, from the
// loosest: OR and XOR; AND; NOT; the comparisons < > = <= >= !=; + and -; * and /; a sign
// (the tokens - and +). Operands: numbers, TRUE, FALSE, NOW (the time since the end of
// settling), texts between the quote tokens " or ', names of declared items (an array
// item with [index]), and parentheses. A pair "( mean , deviation )" is a number with a
// deviation; + and - add the deviations as independent ones (root of the sum of squares),
// * and / by a plain number scale it.
//
// A signal reads as the number 0 or 1, or as the text "X" or "Z"; a group of signals as
// the number whose bit k is its member k (the text "X" when a member is neither 0 nor 1).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct StimScope;

enum StimValueKind : uint8_t { STIM_VALUE_NUMBER, STIM_VALUE_BOOLEAN, STIM_VALUE_TEXT };

struct StimValue {
    StimValueKind kind = STIM_VALUE_NUMBER;
    double number = 0.0;
    double deviation = -1.0;    // of a (mean, deviation) pair; negative: none given
    bool boolean = false;
    std::string text;
};

// Evaluates an expression with its names looked up from scope. True with the value in
// out; false with the message to write after the failed statement in error (the expression
// error with the line number, or a message of its own such as a missing ']').
bool stim_evaluate(const std::string& text, StimScope* scope, int line, StimValue* out,
                   std::string* error);
// Evaluates expressions separated by commas (a PRINT statement's list).
bool stim_evaluate_list(const std::string& text, StimScope* scope, int line,
                        std::vector<StimValue>* out, std::string* error);
// Checks an expression (list: a comma-separated list) for its syntax and its names
// without evaluating it. False with the reason when it is not one.
bool stim_check_expression(const std::string& text, StimScope* scope, bool list, std::string* reason);

// A value as the program stores it in a value text: numbers as stim_format_number,
// TRUE or FALSE, a text as it is.
std::string stim_value_text(const StimValue& v);
// A text of the program with every token printed as its word or symbol; a byte without
// a token (and 0xC5) as itself. Words are set off by blanks.
std::string stim_print_text(const std::string& text);
