// Declared items of a stimuli program and their scopes: the value checks installed by the
// kind of an item, the lookup of names, and the level that a value text gives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SifDeclaration;

// A declared item. Its check operation and range message are installed by its kind.
struct StimDecl {
    int16_t kind = 0;                     // SifDeclKind
    std::string name;
    std::string value;                    // the current value text
    uint16_t restriction = 0;             // 0: any value; else the value list limits it
    std::vector<std::string> value_list;
    std::vector<double> table;            // the value table
    std::string procedure;                // linked procedure name; empty for none
    float default_deviation = 0.0f;       // signals
    int16_t pin = 0;                      // signals: the stimuli element's pin
    std::vector<StimDecl*> members;       // groups
    double last_change = -1.0;            // time of its newest assigned change; -1: none
    // Whether a value text may be stored (the range and form of the kind).
    bool (*check)(const StimDecl* d, const std::string& value) = nullptr;
    // The message for a value text that check refused (what the kind accepts).
    std::string (*range_message)(const StimDecl* d, const std::string& value) = nullptr;
};

struct StimScope {
    std::vector<StimDecl*> decls;
    StimScope* parent = nullptr;
};

// A new item from a declaration of the file, with the operations of its kind; the
// members of a group are looked up in scope. Null with the reason set when the declaration
// cannot be used: a member not declared, a value text its kind refuses, limits that are not
// numbers, a value table of an item that is not a number.
StimDecl* stim_new_decl(const SifDeclaration& d, StimScope* scope, std::string* reason);
// Frees a scope and its items.
void stim_free_scope(StimScope* scope);

// Looks a name up from a scope outwards: a group always matches by name, another item when
// for_assignment is set or it has no procedure link.
StimDecl* stim_lookup(StimScope* scope, const std::string& name, bool for_assignment);

// The level of a value text's first character: '0' or 'L' 0, '1' or 'H' 1, 'X' 2, 'Z' 3;
// -1 when it gives no level (or the text is empty).
int stim_level_of(const std::string& value);
// True for the kinds whose values are numbers.
inline bool stim_is_numeric(const StimDecl* d) { return d->kind == 2 || d->kind == 3; }
// A number of a value text: the whole text must be one decimal number.
bool stim_parse_whole_number(const std::string& text, double* value);
// Numbers as the program stores them in value texts: the shortest text that reads back
// as the same double, in the C locale.
std::string stim_format_number(double value);
