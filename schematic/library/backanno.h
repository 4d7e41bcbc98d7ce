// Reading the back-annotation file "<design>.irp" that the layout editor writes: the file taken
// apart into its renames, gate swaps and pin swaps, without touching the drawing database (the
// schematic's "Back annotation" command applies them; docs/backannotation.md gives the lines).
//
// The file is a run of fields separated by blanks and tabs that runs on over line ends (LF,
// CR LF or a lone CR; a line may be of any length). A field beginning with '.' is a keyword
// (the '.' dropped); "%dddd" stands for the byte whose decimal value the four digits spell; a
// double quote opens a part that the next double quote on the same line ends (tabs inside are
// dropped, blanks kept). A field whose escape is no four digits or spells a control character,
// a blank, DEL or a value above 255, that holds a raw control character or DEL, or whose quote
// is not closed on its line, is kept but marked bad: such a name can be no identity or pin of
// the schematic, and the change it belongs to is skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct IrpField {
    std::string text;
    bool keyword = false;   // began with '.'
    bool bad = false;       // a refused escape or an unclosed quote
    int32_t line = 0;       // 1-based line the field begins on
};

// The field reader over the bytes of a file.
struct IrpReader {
    const std::string* bytes = nullptr;
    size_t pos = 0;
    int32_t line = 1;
};

// Starts reading bytes (which must outlive the reader).
void irp_reader_init(IrpReader* r, const std::string* bytes);
// The next field. False at the end of the file (field untouched).
bool irp_read_field(IrpReader* r, IrpField* field);
// Passes over what is left of the line the reader stands in (the line end included).
void irp_skip_line(IrpReader* r);

enum IrpChangeKind : int {
    IRP_RENAME = 0,       // ".REN_COM": pairs of old and new identity
    IRP_SWAP_GATES = 1,   // ".SWA_GAT": parts first and second, pairs of a pin on each
    IRP_SWAP_PINS = 2,    // ".SWA_PIN": part first, pairs of its pins
};

struct IrpPair {
    IrpField first, second;
};

// One record of the file with the pairs that belong to it.
struct IrpChange {
    IrpChangeKind kind = IRP_RENAME;
    IrpField first;    // SWA_GAT and SWA_PIN: the part (SWA_GAT: part A)
    IrpField second;   // SWA_GAT: part B
    std::vector<IrpPair> pairs;
};

// Takes a whole file apart into its changes, in file order. Keywords other than the three are
// passed over with the rest of their line, and so is a field where a keyword belongs. A
// keyword met where a name or pair belongs ends the change being read (an unfinished pair is
// dropped) and starts its own. After each pair of ".REN_COM" and ".SWA_PIN" the rest of its
// line is passed over (one pair a line). A change cut short by the end of the file keeps the
// pairs it had; a ".SWA_GAT" or ".SWA_PIN" without its parts is dropped.
std::vector<IrpChange> irp_parse(const std::string& bytes);
