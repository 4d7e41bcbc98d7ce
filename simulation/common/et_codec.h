// The stimuli connection file "<design>.et": the stimuli editor writes it, and the network
// compiler, the simulator and the result analysis read it.
//
// The file is text: its first line is the date-time text of writing (the stimuli stamp);
// then the section "%STIMULI DATA" with the stimuli element's model, identity, input and
// output counts and the values its model reads; then the section "%STIMULI CONNECTIONS"
// with the two counts again and one entry of three fields per connection. Fields are
// separated by blanks and run across lines; a section ends at the next heading. The
// editor's own stimuli are of the model STIMULI and their entries read "i i name"; a
// STIMGEN stimuli gives "pin name second-name".
//
// Reading is in two steps: et_parse splits the bytes into the stamp and the sections (it
// never fails), and the decoders below take out what a program needs, each saying
// precisely what is missing or wrong. Every program turns these reasons into its own
// message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---- Writing -----------------------------------------------------------------------------

// The file of a STIMULI stimuli of the editor: the stamp, the data line for the given
// signals and one connection entry "i i name" per signal, each line ended by a line feed.
std::string et_encode(const std::string& stamp, const std::vector<std::string>& signal_names);

// ---- Reading -----------------------------------------------------------------------------

enum EtHeading : uint8_t {
    ET_STIMULI_DATA = 0,            // "%STIMULI DATA"
    ET_STIMULI_CONNECTIONS = 1,     // "%STIMULI CONNECTIONS"
};

// A section: a heading line (compared after trailing blanks are removed) and the fields of
// the lines after it up to the next heading line.
struct EtSection {
    EtHeading heading;
    std::vector<std::string> fields;
};

// How a program reads the file. The network compiler reads a number as digits with an
// optional sign, and takes the first line as the stamp alone. The simulator and the result
// analysis read a number as a real from the start of its field ("2.0", "1e1" and "2x" read
// 2, 10 and 2; a count or entry number must be whole), and a heading on the first line opens
// its section as well as being the stamp.
enum EtReading : uint8_t {
    ET_STRICT = 0,
    ET_LENIENT = 1,
};

struct EtFile {
    EtReading reading = ET_STRICT;
    bool has_first_line = false;    // false for a file without any byte
    std::string stamp;              // the first line, trailing blanks, tabs and CR removed
    std::vector<EtSection> sections;    // in file order
};

// Splits the bytes of a file (LF, CR LF or a lone CR ending its lines).
EtFile et_parse(const std::string& bytes, EtReading reading = ET_STRICT);
// A field as a whole number the way the file's reading takes it.
bool et_whole(EtReading reading, const std::string& field, int32_t* value);

// What a decoder found wrong.
enum EtFault : uint8_t {
    ET_OK = 0,
    ET_NO_DATA,             // no "%STIMULI DATA" section
    ET_BAD_DATA,            // the data line lacks a name or holds a count that is no whole number
    ET_NO_CONNECTIONS,      // no "%STIMULI CONNECTIONS" section where one was looked for
    ET_BAD_COUNTS,          // the two counts of the connections are missing or no whole numbers
    ET_BAD_ENTRY,           // an entry is missing a field or its first field is no whole number
};

// The "%STIMULI DATA" section: model name, identity (instance name), input and output
// counts, then the fields that follow them (the values of the model).
struct EtData {
    EtReading reading = ET_STRICT;  // that of the file it was decoded from
    std::string model;
    std::string identity;
    int32_t inputs = 0;
    int32_t outputs = 0;
    std::vector<std::string> values;
};

// The first "%STIMULI DATA" section. ET_NO_DATA, ET_BAD_DATA, or ET_OK.
EtFault et_decode_data(const EtFile& file, EtData* data);
// A value field of the data as a finite real in the C locale (ET_LENIENT: read from the
// start of the field); false when it is missing or no number.
bool et_value(const EtData& data, size_t index, double* value);

// One connection entry: a whole number, then two fields (for the editor's files the middle
// field repeats the number and the last is the signal name).
struct EtEntry {
    int32_t number = 0;
    std::string middle;
    std::string last;
};

// The connections: the two counts and as many entries as asked for.
struct EtConnections {
    int32_t inputs = 0;
    int32_t outputs = 0;
    std::vector<EtEntry> entries;   // those read before a fault, all of them after ET_OK
    size_t bad_entry = 0;           // ET_BAD_ENTRY: the index of the entry at fault
};

// Where a reader looks for the connections: the first such section of the file, or the
// first one after the first "%STIMULI DATA" section (as the stimuli element reads on).
enum EtSearch : uint8_t {
    ET_ANYWHERE = 0,
    ET_AFTER_DATA = 1,
};

// The counts of the connections section.
EtFault et_decode_connection_counts(const EtFile& file, EtSearch search, EtConnections* out);
// The counts and then count entries, count being worked out from the counts by the caller
// (which checks them first: the decoder reads no more entries than the section holds).
// ET_NO_CONNECTIONS, ET_BAD_COUNTS, ET_BAD_ENTRY, or ET_OK.
EtFault et_decode_connections(const EtFile& file, EtSearch search, size_t count, EtConnections* out);
