// The TNL netlist file: a script of sections that builds or extends a design. This reader
// turns the file's records into the entries of the section and sub-command handlers; the
// schematic's "Read netlist" command carries them out. No editor state is used here.
//
// Records are compared as they stand (case-sensitive prefixes): "%&" ends the file, "%MACRO",
// "%COMPONENT", "%SIGNAL", "%SHEET" and "%FORMAT" select a section, "#CREATE" and "#INSPECT"
// (MACRO), "#DEFINE" (COMPONENT, SIGNAL) and "#NEW" (SHEET) a sub-command; any other
// non-blank record is data of the selected sub-command (of the section itself for FORMAT).
// Records are read whole, whatever their length. See docs/design-library.md, "Netlist import".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum TnlSection : int {
    TNL_SECTION_NONE = 0,
    TNL_SECTION_MACRO = 1,
    TNL_SECTION_COMPONENT = 2,
    TNL_SECTION_SIGNAL = 3,
    TNL_SECTION_SHEET = 4,
    TNL_SECTION_FORMAT = 5,
};

enum TnlCommand : int {
    TNL_COMMAND_NONE = 0,
    TNL_COMMAND_CREATE = 1,    // MACRO #CREATE
    TNL_COMMAND_INSPECT = 2,   // MACRO #INSPECT
    TNL_COMMAND_DEFINE = 3,    // COMPONENT #DEFINE, SIGNAL #DEFINE
    TNL_COMMAND_NEW = 4,       // SHEET #NEW
};

// The results of tnl_open.
enum TnlOpen : int {
    TNL_OPEN_OK = 0,
    TNL_OPEN_UNREADABLE = 1,   // no first record: "\nCan't read %s"
    TNL_OPEN_NOT_TNL = 2,      // the first record does not begin "TNL FILE": "\n%s is not a TNL file"
};

// What tnl_next found.
enum TnlEventKind : int {
    TNL_EVENT_ENTRY = 0,            // an entry of the selected section and sub-command
    TNL_EVENT_END = 1,              // "%&": the import ends
    TNL_EVENT_END_OF_FILE = 2,      // the file ended inside a section (a quiet end)
    TNL_EVENT_NO_DATA = 3,          // the file ended right after the header or a section
                                    // record (blank or skipped records aside): "\nCan't read %s"
    TNL_EVENT_SYNTAX = 4,           // a '%' record naming no section: "\n%s\nSyntax error."
    TNL_EVENT_UNKNOWN_COMMAND = 5,  // a '#' record the section does not know
};

// A field of an entry: its text up to the separator (records it runs across are joined by a
// blank), the separator (',' or ';'; 0 for the text of a one-record entry) and the 1-based
// number of the record where it ended.
struct TnlField {
    std::string text;
    char end = 0;
    long line = 0;
};

struct TnlEvent {
    TnlEventKind kind = TNL_EVENT_END;
    TnlSection section = TNL_SECTION_NONE;
    TnlCommand command = TNL_COMMAND_NONE;
    long line = 0;                 // 1-based number of the record the event begins at
    std::string record;            // that record, trailing blanks trimmed
    std::vector<TnlField> fields;  // the entry's fields
};

// The reader's position and its handler selections. The sub-command selection is cleared when
// a section record selects a different section (a repeated section keeps it); both start
// cleared.
struct TnlReader {
    std::vector<std::string> records;
    size_t next = 0;              // index of the next record to read
    TnlSection section = TNL_SECTION_NONE;
    TnlCommand command = TNL_COMMAND_NONE;
    bool handed = false;          // a record went to a section since the last section record
};

// Splits the file's bytes into records (LF, CR LF or a lone CR) and checks the first record.
// On TNL_OPEN_OK the reader stands after it with both selections cleared.
TnlOpen tnl_open(TnlReader& reader, const std::string& bytes);

// Reads on to the next event. One-record entries (MACRO #CREATE and #INSPECT, SHEET #NEW,
// FORMAT) have one field: the record up to its first ',' or ';'. COMPONENT and SIGNAL #DEFINE
// entries run over fields up to the first that ends with ';' (leading separators skipped),
// across records when needed; a file that ends inside such an entry gives END_OF_FILE. After
// an entry the rest of its last record is passed over. Records that no selected handler can
// take (data before any section, or before a section's first sub-command) are skipped.
TnlEventKind tnl_next(TnlReader& reader, TnlEvent& event);

// A field trimmed of blanks and upper-cased (names, identities, pin names).
std::string tnl_name(const TnlField& field);
// A field trimmed of blanks (page and format names, parameter values).
std::string tnl_text(const TnlField& field);
// A field read as a decimal integer: blanks, an optional sign and the digits up to the first
// other character; 0 when it holds no number; held to the 32-bit range.
int32_t tnl_number(const TnlField& field);
// The title of a section in messages: "MACRO", "COMPONENT", "SIGNAL", "SHEET", "FORMAT".
const char* tnl_section_title(TnlSection section);
