// Expressions of the stimuli language: parsing, evaluation and token printing.
#include "simulation/simulator/stim_expr.h"

#include <cmath>
#include <cstdio>

#include "simulation/common/sif_codec.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/sqs.h"
#include "simulation/simulator/stim_decl.h"

namespace {

// Deepest nesting of parentheses, signs and NOTs.
constexpr int kMaxDepth = 100;
// Characters of an expression shown in an error message before " ...etc".
constexpr size_t kShownLength = 60;

// Kinds of failure: SYNTAX and TYPE keep only a short reason, which error_message replaces with
// the general expression error. OWN keeps a complete message that is passed on unchanged.
enum Failure { NONE, SYNTAX, TYPE, OWN };

// A recursive-descent parser over one program text, one method per precedence level, each filling
// the StimValue it is given. With evaluate false it walks the same grammar and looks up names, but
// reads no values and does no type checks. Outputs then stay at their defaults.
struct Parser {
    const std::string& t;
    StimScope* scope;
    bool evaluate;          // false: syntax and names only
    size_t pos = 0;
    int depth = 0;
    Failure failure = NONE;
    std::string message;    // for OWN failures: the message; otherwise the reason

    Parser(const std::string& text, StimScope* s, bool eval) : t(text), scope(s), evaluate(eval) {}

    // Only the first failure is kept, so an outer caller cannot overwrite the cause. It always
    // returns false, so callers can write "return fail(...)".
    bool fail(Failure f, const std::string& why) {
        if (failure == NONE) {
            failure = f;
            message = why;
        }
        return false;
    }

    void skip_blanks() {
        while (pos < t.size() && (t[pos] == ' ' || t[pos] == '\t')) ++pos;
    }
    // Returns the next byte after blanks as 0..255, or -1 at the end. The uint8_t cast stops token
    // bytes above 0x7F from becoming negative and missing the SIF_TOK constants.
    int peek() {
        skip_blanks();
        return pos < t.size() ? static_cast<uint8_t>(t[pos]) : -1;
    }
    bool accept(uint8_t token) {
        if (peek() != token) return false;
        ++pos;
        return true;
    }
    bool at_end() { return peek() < 0; }

    // ---- Grammar ----

    bool expression(StimValue* v) {
        // depth rises on each nested expression, NOT and sign and falls on return. This caps
        // recursion at kMaxDepth levels instead of letting a long run of "((((" exhaust the stack.
        if (++depth > kMaxDepth) return fail(SYNTAX, "nested too deeply");
        bool ok = or_expression(v);
        --depth;
        return ok;
    }

    // OR and XOR group to the left, and XOR is inequality of the two booleans. Both operands are
    // always parsed and evaluated, with no short-circuit, so an error on the right side fails the
    // whole expression even when the left side decides it.
    bool or_expression(StimValue* v) {
        if (!and_expression(v)) return false;
        for (;;) {
            int op = peek();
            if (op != SIF_TOK_OR && op != SIF_TOK_XOR) return true;
            ++pos;
            StimValue r;
            if (!and_expression(&r)) return false;
            if (!evaluate) continue;
            if (v->kind != STIM_VALUE_BOOLEAN || r.kind != STIM_VALUE_BOOLEAN) return fail(TYPE, "not a boolean");
            v->boolean = op == SIF_TOK_OR ? (v->boolean || r.boolean) : (v->boolean != r.boolean);
        }
    }

    bool and_expression(StimValue* v) {
        if (!not_expression(v)) return false;
        while (accept(SIF_TOK_AND)) {
            StimValue r;
            if (!not_expression(&r)) return false;
            if (!evaluate) continue;
            if (v->kind != STIM_VALUE_BOOLEAN || r.kind != STIM_VALUE_BOOLEAN) return fail(TYPE, "not a boolean");
            v->boolean = v->boolean && r.boolean;
        }
        return true;
    }

    // Each NOT recurses once, so NOT NOT x parses and flips twice. Nested NOTs count toward the
    // depth limit.
    bool not_expression(StimValue* v) {
        if (!accept(SIF_TOK_NOT)) return comparison(v);
        if (++depth > kMaxDepth) return fail(SYNTAX, "nested too deeply");
        bool ok = not_expression(v);
        --depth;
        if (!ok || !evaluate) return ok;
        if (v->kind != STIM_VALUE_BOOLEAN) return fail(TYPE, "not a boolean");
        v->boolean = !v->boolean;
        return true;
    }

    // At most one comparison per level: "a < b < c" leaves the second "<" unread, and the caller's
    // end check then fails. Every token code from SIF_TOK_LESS through SIF_TOK_NOT_EQUAL counts as
    // a comparison.
    bool comparison(StimValue* v) {
        if (!sum(v)) return false;
        int op = peek();
        if (op < SIF_TOK_LESS || op > SIF_TOK_NOT_EQUAL) return true;
        ++pos;
        StimValue r;
        if (!sum(&r)) return false;
        if (!evaluate) return true;
        bool result = false;
        // Equality of values of different kinds is simply false, not a type error. So 1 = "1"
        // gives FALSE.
        if (op == SIF_TOK_EQUAL || op == SIF_TOK_NOT_EQUAL) {
            bool equal = false;
            if (v->kind == r.kind) {
                equal = v->kind == STIM_VALUE_NUMBER    ? v->number == r.number
                        : v->kind == STIM_VALUE_BOOLEAN ? v->boolean == r.boolean
                                                        : v->text == r.text;
            }
            result = op == SIF_TOK_EQUAL ? equal : !equal;
        } else {
            if (v->kind != STIM_VALUE_NUMBER || r.kind != STIM_VALUE_NUMBER) return fail(TYPE, "not a number");
            double a = v->number;
            double b = r.number;
            result = op == SIF_TOK_LESS ? a < b : op == SIF_TOK_GREATER ? a > b
                   : op == SIF_TOK_LESS_EQUAL ? a <= b : a >= b;
        }
        *v = StimValue{};
        v->kind = STIM_VALUE_BOOLEAN;
        v->boolean = result;
        return true;
    }

    // Root of the sum of squares, where a negative (absent) deviation counts as 0, and the result
    // is -1 only when both are absent. For example, (10,3)+(5,4) gives sqrt(9+16)=5, and (10,3)+5
    // keeps 3.
    static double combined(double a, double b) {
        if (a < 0.0 && b < 0.0) return -1.0;
        double x = a < 0.0 ? 0.0 : a;
        double y = b < 0.0 ? 0.0 : b;
        return std::sqrt(x * x + y * y);
    }

    bool sum(StimValue* v) {
        if (!term(v)) return false;
        for (;;) {
            int op = peek();
            if (op != SIF_TOK_PLUS && op != SIF_TOK_MINUS) return true;
            ++pos;
            StimValue r;
            if (!term(&r)) return false;
            if (!evaluate) continue;
            if (v->kind != STIM_VALUE_NUMBER || r.kind != STIM_VALUE_NUMBER) return fail(TYPE, "not a number");
            v->number = op == SIF_TOK_PLUS ? v->number + r.number : v->number - r.number;
            v->deviation = combined(v->deviation, r.deviation);
        }
    }

    // For a product, each deviation is scaled by the other factor's magnitude. Example: (2,0.1)*3
    // gives 6 with combined(0.3,-1)=0.3. A quotient a/b uses da/|b| and db*|a|/b².
    bool term(StimValue* v) {
        if (!unary(v)) return false;
        for (;;) {
            int op = peek();
            if (op != SIF_TOK_TIMES && op != SIF_TOK_DIVIDE) return true;
            ++pos;
            StimValue r;
            if (!unary(&r)) return false;
            if (!evaluate) continue;
            if (v->kind != STIM_VALUE_NUMBER || r.kind != STIM_VALUE_NUMBER) return fail(TYPE, "not a number");
            double a = v->number;
            double b = r.number;
            double da = v->deviation;
            double db = r.deviation;
            if (op == SIF_TOK_TIMES) {
                v->number = a * b;
                // First-order spread of a product; a plain factor scales the deviation.
                v->deviation = combined(da < 0.0 ? -1.0 : da * std::fabs(b), db < 0.0 ? -1.0 : db * std::fabs(a));
            } else {
                // Division by zero is reported as a TYPE failure, which prints as the general
                // expression error.
                if (b == 0.0) return fail(TYPE, "division by zero");
                v->number = a / b;
                v->deviation = combined(da < 0.0 ? -1.0 : da / std::fabs(b),
                                        db < 0.0 ? -1.0 : db * std::fabs(a) / (b * b));
            }
        }
    }

    // Only the sign tokens are handled here; an ASCII '-' or '+' goes to primary as part of the
    // number. Negation keeps the deviation, and a '+' leaves the value unchanged.
    bool unary(StimValue* v) {
        int op = peek();
        if (op != SIF_TOK_MINUS && op != SIF_TOK_PLUS) return primary(v);
        ++pos;
        if (++depth > kMaxDepth) return fail(SYNTAX, "nested too deeply");
        bool ok = unary(v);
        --depth;
        if (!ok || !evaluate || op == SIF_TOK_PLUS) return ok;
        if (v->kind != STIM_VALUE_NUMBER) return fail(TYPE, "not a number");
        v->number = -v->number;
        return true;
    }

    bool primary(StimValue* v) {
        int c = peek();
        *v = StimValue{};
        if (c < 0) return fail(SYNTAX, "an operand is missing");
        if (c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9')) {
            double number = 0.0;
            // sif_parse_number reports how many bytes it consumed; 0 means the text at this
            // position is not a number.
            size_t used = sif_parse_number(t.data() + pos, t.size() - pos, &number);
            if (used == 0) return fail(SYNTAX, "not a number");
            pos += used;
            v->number = number;
            return true;
        }
        if (c == SIF_TOK_TRUE || c == SIF_TOK_FALSE) {
            ++pos;
            v->kind = STIM_VALUE_BOOLEAN;
            v->boolean = c == SIF_TOK_TRUE;
            return true;
        }
        if (c == SIF_TOK_NOW) {
            ++pos;
            // In check mode NOW stays 0. When evaluating, it is the queue time minus the run's
            // start time.
            if (evaluate) v->number = sqs_now() - sim_run().start_time;
            return true;
        }
        if (c == SIF_TOK_QUOTE || c == SIF_TOK_APOSTROPHE) {
            ++pos;
            // A text ends at the next byte equal to its opening quote token, with no escape. So
            // '"' may appear inside an apostrophe-quoted text and the reverse.
            size_t end = t.find(static_cast<char>(c), pos);
            if (end == std::string::npos) return fail(SYNTAX, "a text without its closing quote");
            v->kind = STIM_VALUE_TEXT;
            v->text = t.substr(pos, end - pos);
            pos = end + 1;
            return true;
        }
        if (c == SIF_TOK_OPEN) {
            ++pos;
            if (!expression(v)) return false;
            // In "(mean, deviation)" only the second expression's number becomes the deviation;
            // any deviation it carries itself is dropped. It replaces whatever deviation the mean
            // had.
            if (accept(SIF_TOK_COMMA)) {
                StimValue d;
                if (!expression(&d)) return false;
                if (evaluate) {
                    if (v->kind != STIM_VALUE_NUMBER || d.kind != STIM_VALUE_NUMBER) {
                        return fail(TYPE, "not a number");
                    }
                    v->deviation = d.number;
                }
            }
            if (!accept(SIF_TOK_CLOSE)) return fail(SYNTAX, "a ')' is missing");
            return true;
        }
        // Any other printable ASCII byte starts a name. Token bytes outside that range fall
        // through to "an unexpected token".
        if (c > ' ' && c < 0x7F) return name(v);
        return fail(SYNTAX, "an unexpected token");
    }

    // A name runs to the next blank, control byte or token byte. An undeclared name fails even in
    // check mode. The index is parsed in both modes, but it is applied only when evaluating.
    bool name(StimValue* v) {
        size_t start = pos;
        while (pos < t.size() && static_cast<uint8_t>(t[pos]) > ' ' && static_cast<uint8_t>(t[pos]) < 0x7F) ++pos;
        std::string n = t.substr(start, pos - start);
        StimDecl* d = stim_lookup(scope, n, false);
        if (!d) return fail(SYNTAX, "a name that is not declared: " + n);
        bool indexed = accept(SIF_TOK_LEFT_BRACKET);
        StimValue index;
        if (indexed) {
            if (!expression(&index)) return false;
            if (!accept(SIF_TOK_RIGHT_BRACKET)) return fail(OWN, "\nMissing ']' (right square bracket)\n");
        }
        if (!evaluate) return true;
        if (indexed) return element(d, index, v);
        return item_value(d, v);
    }

    bool element(StimDecl* d, const StimValue& index, StimValue* v) {
        // The index must be a whole number within the table. With 4 entries, 3 is read, 4 gives
        // "Array index out of bounds", and 1.5 or a text gives "Illegal index".
        if (index.kind != STIM_VALUE_NUMBER || index.number != std::floor(index.number)) {
            return fail(OWN, "\nIllegal index: " + stim_value_text(index) + "\n");
        }
        if (index.number < 0.0 || index.number >= static_cast<double>(d->table.size())) {
            return fail(OWN, "Array index out of bounds\n");
        }
        v->number = d->table[static_cast<size_t>(index.number)];
        return true;
    }

    bool item_value(StimDecl* d, StimValue* v) {
        switch (d->kind) {
            case SIF_DECL_SIGNAL: {
                // Levels 0 and 1 read as numbers, level 3 as "Z", and any other level as "X".
                int level = stim_level_of(d->value);
                if (level == 0 || level == 1) {
                    v->number = level;
                } else {
                    v->kind = STIM_VALUE_TEXT;
                    v->text = level == 3 ? "Z" : "X";
                }
                return true;
            }
            case SIF_DECL_GROUP: {
                // Past 52 members the sum could exceed the integers a double holds exactly.
                if (d->members.size() > 52) return fail(TYPE, "a group too wide for a number");
                double number = 0.0;
                // The loop runs from the last member to the first, doubling each time, so member k
                // becomes bit k. Members 1,0,1,1 (member 0 first) give 1, 3, 6, 13 = 1+4+8.
                for (size_t k = d->members.size(); k-- > 0;) {
                    const StimDecl* m = d->members[k];
                    int level = m->kind == SIF_DECL_SIGNAL ? stim_level_of(m->value) : -1;
                    if (level != 0 && level != 1) {
                        v->kind = STIM_VALUE_TEXT;
                        v->text = "X";
                        return true;
                    }
                    number = number * 2.0 + level;
                }
                v->number = number;
                return true;
            }
            case SIF_DECL_INTEGER:
            case SIF_DECL_REAL:
                if (!stim_parse_whole_number(d->value, &v->number)) return fail(TYPE, "not a number");
                return true;
            case SIF_DECL_BOOLEAN:
                // Only the exact texts TRUE and FALSE are accepted as a boolean's value.
                if (d->value != "TRUE" && d->value != "FALSE") return fail(TYPE, "not a boolean");
                v->kind = STIM_VALUE_BOOLEAN;
                v->boolean = d->value == "TRUE";
                return true;
            default:
                v->kind = STIM_VALUE_TEXT;
                v->text = d->value;
                return true;
        }
    }

    // The message for the caller: an expression error names the line and the text.
    std::string error_message(int line) const {
        // OWN messages are passed on as they are. Otherwise the printed text is cut at
        // kShownLength: a 75-character text shows its first 60 characters and then " ...etc".
        if (failure == OWN) return message;
        std::string shown = stim_print_text(t);
        char head[64];
        std::snprintf(head, sizeof head, "\n?Error in expression at line: %d\n", line);
        std::string text = head;
        if (shown.size() > kShownLength) {
            text += shown.substr(0, kShownLength) + " ...etc";
        } else {
            text += shown;
        }
        return text + "\n";
    }
};

}  // namespace

bool stim_evaluate(const std::string& text, StimScope* scope, int line, StimValue* out,
                   std::string* error) {
    Parser p(text, scope, true);
    StimValue v;
    // After a valid expression, any leftover text fails. Because fail returns false, the negation
    // makes that branch report the error. On failure out is left untouched.
    if (!p.expression(&v) || (!p.at_end() && !p.fail(SYNTAX, "more than one expression"))) {
        *error = p.error_message(line);
        return false;
    }
    *out = v;
    return true;
}

// The list needs at least one expression, since an empty text fails with "an operand is missing".
// On failure out holds the values evaluated before the bad one.
bool stim_evaluate_list(const std::string& text, StimScope* scope, int line,
                        std::vector<StimValue>* out, std::string* error) {
    Parser p(text, scope, true);
    out->clear();
    do {
        StimValue v;
        if (!p.expression(&v)) {
            *error = p.error_message(line);
            return false;
        }
        out->push_back(v);
    } while (p.accept(SIF_TOK_COMMA));
    if (!p.at_end()) {
        p.fail(SYNTAX, "more than one expression");
        *error = p.error_message(line);
        return false;
    }
    return true;
}

// v is reused for each item because nothing is evaluated.
bool stim_check_expression(const std::string& text, StimScope* scope, bool list, std::string* reason) {
    Parser p(text, scope, false);
    StimValue v;
    bool ok = p.expression(&v);
    while (ok && list && p.accept(SIF_TOK_COMMA)) ok = p.expression(&v);
    if (ok && !p.at_end()) ok = p.fail(SYNTAX, "more than one expression");
    if (ok) return true;
    *reason = p.failure == OWN ? "a ']' is missing" : p.message;
    return false;
}

std::string stim_value_text(const StimValue& v) {
    switch (v.kind) {
        case STIM_VALUE_BOOLEAN:
            return v.boolean ? "TRUE" : "FALSE";
        case STIM_VALUE_TEXT:
            return v.text;
        default:
            return stim_format_number(v.number);
    }
}

// Each byte without token text is copied as is. A word token is set off by a blank before it
// (unless the output is empty or already ends in one) and a blank after it. Symbol tokens are
// inserted with no blanks. Trailing blanks are then trimmed.
std::string stim_print_text(const std::string& text) {
    std::string out;
    for (char ch : text) {
        auto byte = static_cast<uint8_t>(ch);
        const char* word = sif_token_text(byte);
        if (!word) {
            out += ch;
        } else if (sif_token_is_word(byte)) {
            if (!out.empty() && out.back() != ' ') out += ' ';
            out += word;
            out += ' ';
        } else {
            out += word;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}
