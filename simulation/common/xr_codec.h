// The network file "<design>.xr": the network compiler of the simulation control writes it;
// the simulator builds its network from it and the result analysis rebuilds the network of
// a result from it.
//
// The file is a sequence of text records of at most 80 characters, each ended by CR LF with
// its trailing blanks removed: the stamp line, then the sections "%COMPONENT MODULES",
// "%STIMULI CONNECTIONS", "%NETWORK DEFINITION", "%SYSTEM DEFINED PARAMETERS", "%MODEL
// DEFINED PARAMETERS" and "%USER DEFINED PARAMETERS", and "%&". Fields are placed left to
// right: a text field unchanged, a number as a blank and its digits; a field that would
// pass column 80 starts the next record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct XrStimulus {
    std::string name;
    int32_t drivers = 0;
    int32_t loads = 0;
};

struct XrComponent {
    std::string label;
    std::string type;
    std::string model;
    // The two pin counts summed over the type's parts (as wide as a long: a compiled
    // library may claim more pins than a simulator element can have, which it refuses).
    int64_t inputs = 0;     // the first pin count (loads, model pins -1 .. -inputs)
    int64_t outputs = 0;    // the second pin count (drivers, model pins 1 .. outputs)
};

// A pin on a signal: a component's number and model pin, or a stimulus connection (written
// " 0 0" as one field).
struct XrPin {
    int32_t component = 0;
    int32_t pin = 0;
    bool stimulus = false;
};

struct XrSignal {
    std::string name;
    std::string word = "CONNECTION";   // the record's second field (written as it stands here)
    std::string model;      // the signal model, "ZTTL", "ZWCMOS", ...
    int32_t drivers = 0;
    int32_t loads = 0;
};

// The pin connections of one signal: its element number, then drivers + loads pins.
struct XrBlock {
    int32_t number = 0;
    std::vector<XrPin> pins;
};

// A parameter entry of the system or model section: a key, its usage count and the
// element numbers of the components it is given to.
struct XrGroup {
    std::string key;
    int32_t usage = 0;
    std::vector<int32_t> components;
};

struct XrUserEntry {
    std::string key;
    int32_t component = 0;
};

struct XrNetwork {
    std::string first_line;                 // "LAST ACCESS: " and the date-time text
    std::vector<std::string> modules;       // model names, in lower case
    std::vector<XrStimulus> stimuli;
    std::vector<XrComponent> components;    // elements 1 .. C
    std::vector<XrSignal> signals;          // elements C + 1 .. C + S
    std::vector<XrBlock> blocks;            // one per signal, in the file's order
    std::vector<XrGroup> system;
    std::vector<XrGroup> model;
    std::vector<XrUserEntry> user;
};

// The records of the file, without their line ends.
std::vector<std::string> xr_records(const XrNetwork& network);
// The bytes of the file: every record followed by CR LF.
std::string xr_encode(const XrNetwork& network);

// ---- Reading -----------------------------------------------------------------------------
//
// xr_parse reads the sections in file order and stops at the first field it cannot read;
// what was read before stays in the network, and the fault says where reading stopped, so
// that a program can go through what was read and meet the fault where its own reading
// would have met it. Only what the file's shape needs is checked here (counts that are whole
// numbers, a signal count within the element count, a signal number that names a signal);
// every range a program needs is its own to check.
//
// A program walks what was read in file order and asks at each field whether reading
// stopped there (xr_stopped_at); the fault's text is then the field as it stands, which the
// program reads with its own rule and refuses with its own message.

// What a number field may be.
enum XrNumbers : uint8_t {
    XR_DIGITS = 0,          // an optional sign and digits only, as the writer writes them
    XR_LEADING = 1,         // a field that begins with a decimal number (sign, digits, point,
                            // exponent) of whole value within 32 bits; what follows it in the
                            // field is ignored: the simulator's reading
};

enum XrFaultKind : uint8_t {
    XR_OK = 0,
    XR_NO_NETWORK,          // no "%NETWORK DEFINITION" line
    XR_FIELD_MISSING,       // the file ends where a field was due
    XR_FIELD_BAD,           // a field that must be a whole number (of the range the shape
                            // needs) is not
    XR_NO_SECTION,          // a parameter section's heading is missing
};

// Where the fault lies: the part of the file, the record of it (0-based: the component,
// signal, block or entry) and the field of that record (0-based, in file order).
enum XrPlace : uint8_t {
    XR_AT_COUNTS = 0,       // field 0 the element count, 1 the signal count
    XR_AT_COMPONENT,        // fields label, type, model, inputs, outputs
    XR_AT_SIGNAL,           // fields name, word, model, drivers, loads
    XR_AT_BLOCK,            // field 0 the number, then the pins' component and pin by turns
    XR_AT_SYSTEM,           // record 0 is the count; entry k is record k + 1 (key, usage, components)
    XR_AT_MODEL,            // as the system section
    XR_AT_USER,             // record 0 is the count; entry k is record k + 1 (key, component)
};

struct XrFault {
    XrFaultKind kind = XR_OK;
    XrPlace place = XR_AT_COUNTS;
    size_t record = 0;
    size_t field = 0;
    std::string text;       // XR_FIELD_BAD: the field as it stands
    int32_t component = 0;  // at a pin's pin field (XR_AT_BLOCK, even field): the pin's
                            // component number, read before it (the pin is not kept)
};

// A number read whose field is not its plain form ("+5", "007", "-0"; under XR_LEADING also
// "5.0", "5e0", "5x"), and where it stands.
struct XrSpelling {
    XrPlace place = XR_AT_COUNTS;
    size_t record = 0;
    size_t field = 0;
    std::string text;
};

struct XrParsed {
    XrNetwork network;
    int32_t elements = 0;           // the counts as read (C = elements - signals)
    int32_t signals = 0;
    int32_t entries[3] = {0, 0, 0};   // the entry counts of the system, model and user sections
                                      // as read (their lists stop where reading stopped)
    bool stamped = false;           // the first line begins "LAST ACCESS:"
    // What stands between the end of the pin connections (or of a section's entries) and
    // the next section's heading, by section (system, model, user): first the rest of the
    // line last read, blanks before it removed, then each further line that is not blank,
    // trailing blanks removed. The writer leaves nothing there.
    std::vector<std::string> before[3];
    // before[s] begins with the rest of the line last read (not with a line of its own).
    bool rest_before[3] = {false, false, false};
    std::vector<XrSpelling> spelled;    // in file order
    XrFault fault;
    // Reading stopped at the count under a heading that is the file's last line (not even an
    // empty line follows it).
    bool heading_last = false;
};

// Reads the bytes of a network file (LF, CR LF or a lone CR ending its lines). The
// "%NETWORK DEFINITION" heading is looked for from the first line on.
XrParsed xr_parse(const std::string& bytes, XrNumbers numbers = XR_DIGITS);
// A field as a whole number the way `numbers` takes it.
bool xr_whole(XrNumbers numbers, const std::string& field, int32_t* value);
// The fault when reading stopped at this field (XR_FIELD_MISSING or XR_FIELD_BAD there),
// else null.
const XrFault* xr_stopped_at(const XrParsed& parsed, XrPlace place, size_t record, size_t field);
// A number field as it stands in the file, given the value read there.
std::string xr_number_text(const XrParsed& parsed, XrPlace place, size_t record, size_t field, int64_t value);
// Whether the heading of place (XR_AT_COUNTS "%NETWORK DEFINITION", or a parameter
// section's) is missing to a reader that takes a heading only with a line after it: it is
// absent, or it is the file's last line.
bool xr_heading_missing(const XrParsed& parsed, XrPlace place);
