// Reading model groups: the values after a type's '&' record in the parameter file, which a
// model's read_model_parameters reads from the group in hand (simlib_seek_model has put the
// reader there). Every model reads its group through these helpers, so that a bad group is
// refused the same way everywhere: with MG_REFUSAL, naming the group, the IC whose entry is
// being read and what is wrong where, through the error procedure (a non-zero exit), before
// the run starts. The layouts of the groups are in docs/simulator-parameter-layout.md
// ("Model groups").
//
// Optional fields have one form in every group: "#" and a decimal number without a sign
// ("#1"), so that they can stand in front of a number or a text without being mistaken for
// it. An absent optional field is not written at all.
#pragma once

#include <cstdint>
#include <string>

struct Element;

// The refusal of a bad model group: group key, instance name of the IC, what is wrong.
#define MG_REFUSAL "TVK626  Bad model group %s for: %s. %s"

// Stops the program with MG_REFUSAL; the detail is formatted printf-style.
[[noreturn]] void mg_refuse(const Element* e, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The next integer of the group, which must lie in lo .. hi; `what` names it in a refusal.
int32_t mg_integer(const Element* e, const char* what, int32_t lo, int32_t hi);
// The next real of the group.
float mg_real(const Element* e, const char* what);
// The next blank-delimited text of the group, as written.
std::string mg_text(const Element* e, const char* what);
// The next blank-delimited text of the group, its letters upper-cased.
std::string mg_text_upper(const Element* e, const char* what);
// The next 32-bit word of the group: a decimal number, signed or not, kept modulo 2^32.
uint32_t mg_word(const Element* e, const char* what);
// The optional field "#%d" when it comes next: true with its value, the field consumed;
// false, with nothing consumed, when the next field is anything else (or there is none).
bool mg_optional(int32_t* value);

// For a model that has read its group for the first IC of a model entry: the next IC of the
// entry from the network file (nbld_read_ic_number checks it), refused when its model is not
// that of the first.
Element* mg_next_ic(const Element* first);
// The pin-count check of a model whose pin counts follow from its group: refused unless the
// IC has exactly these inputs and outputs.
void mg_check_pins(const Element* e, int inputs, int outputs);
