// Declared items of a stimuli program: value checks by kind, scopes and name lookup.
#include "simulation/simulator/stim_decl.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "base/mem.h"
#include "simulation/common/sif_codec.h"

namespace {

constexpr const char* kRangePrefix = "\n?Value out of range, must be";

// A numeric item's limits: the two entries of its value list when it is restricted to a
// range (restriction 1), else the range of its kind.
void limits_of(const StimDecl* d, double* low, double* high) {
    // Restriction 1 takes its bounds from exactly two parsable list entries, so {"-5", "10"} gives
    // -5 to 10. Both callers handle restriction 2 before reaching here, so the kind's own range
    // serves every other restriction.
    if (d->restriction == 1 && d->value_list.size() == 2 &&
        stim_parse_whole_number(d->value_list[0], low) && stim_parse_whole_number(d->value_list[1], high)) {
        return;
    }
    // Integers are held to the int32_t range. Reals span the whole finite double range, so for
    // them only the finiteness test in check_number limits the value.
    if (d->kind == SIF_DECL_INTEGER) {
        *low = std::numeric_limits<int32_t>::min();
        *high = std::numeric_limits<int32_t>::max();
    } else {
        *low = -std::numeric_limits<double>::max();
        *high = std::numeric_limits<double>::max();
    }
}

// With numeric set, the value and the entries are compared as parsed doubles, so two texts of the
// same number match; otherwise the texts must be equal character for character. A value that does
// not parse never matches, and entries that do not parse are passed over.
bool in_list(const StimDecl* d, const std::string& value, bool numeric) {
    double v = 0.0;
    if (numeric && !stim_parse_whole_number(value, &v)) return false;
    for (const std::string& entry : d->value_list) {
        double e = 0.0;
        if (numeric ? (stim_parse_whole_number(entry, &e) && e == v) : entry == value) return true;
    }
    return false;
}

std::string one_of(const StimDecl* d) {
    std::string text = std::string(kRangePrefix) + " one of the following:\n";
    for (const std::string& entry : d->value_list) text += entry + "\n";
    return text;
}

// The text must be one finite number, and the integer kind also allows no fraction, so "2.5"
// passes for a real but not for an integer. With limits {"1", "8"}, "8" passes and "9" is refused.
bool check_number(const StimDecl* d, const std::string& value) {
    double v = 0.0;
    if (!stim_parse_whole_number(value, &v) || !std::isfinite(v)) return false;
    if (d->kind == SIF_DECL_INTEGER && v != std::floor(v)) return false;
    if (d->restriction == 2) return in_list(d, value, true);
    double low = 0.0;
    double high = 0.0;
    limits_of(d, &low, &high);
    return v >= low && v <= high;
}

// For limits 1 and 8 the text ends "between:\nlower limit: 1\nupper limit: 8\n". The refused value
// text is not used.
std::string number_range(const StimDecl* d, const std::string&) {
    if (d->restriction == 2) return one_of(d);
    double low = 0.0;
    double high = 0.0;
    limits_of(d, &low, &high);
    return std::string(kRangePrefix) + " between:\nlower limit: " + stim_format_number(low) +
           "\nupper limit: " + stim_format_number(high) + "\n";
}

// Only the first character decides the level, so an unrestricted signal accepts any text that
// starts with a level character. A restricted signal needs an exact list entry.
bool check_signal(const StimDecl* d, const std::string& value) {
    if (stim_level_of(value) < 0) return false;
    return d->restriction == 0 || in_list(d, value, false);
}

std::string signal_range(const StimDecl* d, const std::string&) {
    if (d->restriction != 0) return one_of(d);
    return std::string(kRangePrefix) + " one of the following:\n0\n1\nX\nZ\nL\nH\n";
}

bool check_text(const StimDecl*, const std::string& value) {
    return value.size() <= static_cast<size_t>(SIF_MAX_TEXT);
}

std::string text_range(const StimDecl*, const std::string& value) {
    if (value.size() > static_cast<size_t>(SIF_MAX_TEXT)) {
        return "?Too long text string. May be maximum 80 characters.\n";
    }
    return std::string(kRangePrefix) + " a text string\n";
}

// Only the upper-case texts pass, so "true" is refused.
bool check_boolean(const StimDecl*, const std::string& value) {
    return value == "TRUE" || value == "FALSE";
}

std::string boolean_range(const StimDecl*, const std::string&) {
    return std::string(kRangePrefix) + " TRUE or FALSE\n";
}

// The check and the message are installed as a pair. A group or any other kind keeps both null,
// and every caller tests the pointer before calling it.
void install_checks(StimDecl* d) {
    switch (d->kind) {
        case SIF_DECL_INTEGER:
        case SIF_DECL_REAL:
            d->check = check_number;
            d->range_message = number_range;
            break;
        case SIF_DECL_SIGNAL:
            d->check = check_signal;
            d->range_message = signal_range;
            break;
        case SIF_DECL_TEXT:
        case SIF_DECL_CONSTANT_TEXT:
            d->check = check_text;
            d->range_message = text_range;
            break;
        case SIF_DECL_BOOLEAN:
            d->check = check_boolean;
            d->range_message = boolean_range;
            break;
        default:
            break;   // a group holds no value of its own
    }
}

}  // namespace

StimDecl* stim_new_decl(const SifDeclaration& sd, StimScope* scope, std::string* reason) {
    StimDecl* d = mem_new<StimDecl>();
    if (!d) {
        *reason = "not enough memory";
        return nullptr;
    }
    d->kind = sd.kind;
    d->name = sd.name.value_or("");
    install_checks(d);
    // The reason names the item, which is why the name is set before any refusal; the half-built
    // item is freed here.
    auto refuse = [&](const std::string& why) -> StimDecl* {
        *reason = why + ": " + d->name;
        mem_delete(d);
        return nullptr;
    };
    // Members are looked up with for_assignment false, so each must be a group or an item without
    // a procedure link, and a missing member text is refused. A group returns right after this,
    // with no restriction, table, procedure or value.
    if (sd.kind == SIF_DECL_GROUP) {
        for (const SifText& m : sd.members) {
            StimDecl* item = m ? stim_lookup(scope, *m, false) : nullptr;
            if (!item) return refuse("a group member that is not declared");
            d->members.push_back(item);
        }
        return d;
    }
    // The fixed fields are read from the declaration's byte image at fixed offsets, in
    // little-endian order.
    const uint8_t* image = sd.image.data();
    d->restriction = le_get16(image + SIF_DECL_RESTRICTION);
    for (const SifText& v : sd.value_list) d->value_list.push_back(v.value_or(""));
    // Only whole entries are read; trailing bytes too short for one entry are dropped.
    for (size_t at = 0; at + SIF_TABLE_ENTRY <= sd.table.size(); at += SIF_TABLE_ENTRY) {
        d->table.push_back(sif_get_double(sd.table.data() + at));
    }
    if (!d->table.empty() && !stim_is_numeric(d)) return refuse("a value table of an item that is not a number");
    if (sd.procedure && *sd.procedure != SIF_NO_PROCEDURE) d->procedure = *sd.procedure;
    // The pin is signed: p > 0 names the output that drives the signal, and p < 0 names the input
    // -p at which it is watched.
    if (d->kind == SIF_DECL_SIGNAL) {
        d->default_deviation = sif_get_float(image + SIF_DECL_DEVIATION);
        d->pin = static_cast<int16_t>(le_get16(image + SIF_DECL_OUTPUT));
        if (!std::isfinite(d->default_deviation)) return refuse("a signal whose deviation is not a number");
    }
    // Limits {"10", "1"} are refused because they are out of order, while equal limits pass.
    if (stim_is_numeric(d) && d->restriction == 1) {
        double low = 0.0;
        double high = 0.0;
        if (d->value_list.size() != 2 || !stim_parse_whole_number(d->value_list[0], &low) ||
            !stim_parse_whole_number(d->value_list[1], &high) || low > high) {
            return refuse("limits that are not two numbers in order");
        }
    }
    // An empty initial value is stored unchecked; any other value must pass the kind's check.
    d->value = sd.value.value_or("");
    if (!d->value.empty() && d->check && !d->check(d, d->value)) return refuse("a value its kind refuses");
    return d;
}

void stim_free_scope(StimScope* scope) {
    if (!scope) return;
    for (StimDecl* d : scope->decls) mem_delete(d);
    mem_delete(scope);
}

// Inner scopes are searched first, and within one scope the first match in declaration order wins.
// A non-group item with a procedure link is skipped unless for_assignment is set, and the search
// then goes on to later items and outer scopes.
StimDecl* stim_lookup(StimScope* scope, const std::string& name, bool for_assignment) {
    for (StimScope* s = scope; s; s = s->parent) {
        for (StimDecl* d : s->decls) {
            if (d->name != name) continue;
            if (d->kind == SIF_DECL_GROUP || for_assignment || d->procedure.empty()) return d;
        }
    }
    return nullptr;
}

int stim_level_of(const std::string& value) {
    if (value.empty()) return -1;
    switch (value[0]) {
        case '0':
        case 'L':
            return 0;
        case '1':
        case 'H':
            return 1;
        case 'X':
            return 2;
        case 'Z':
            return 3;
    }
    return -1;
}

// The parser must consume the whole text. "12x" fails because only 2 of its 3 characters are used,
// and an empty text fails with none used. *value is left untouched on failure.
bool stim_parse_whole_number(const std::string& text, double* value) {
    double v = 0.0;
    size_t used = sif_parse_number(text.data(), text.size(), &v);
    if (used == 0 || used != text.size()) return false;
    *value = v;
    return true;
}

// std::to_chars without a format gives the shortest text that reads back as the same double, so
// 3.0 becomes "3" and 0.5 becomes "0.5". A conversion error yields "0".
std::string stim_format_number(double value) {
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value);
    if (result.ec != std::errc()) return "0";
    return std::string(text, result.ptr);
}
