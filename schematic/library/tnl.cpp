// The TNL netlist reader: records, section and sub-command selection, and the fields of entries.
#include "schematic/library/tnl.h"

#include <cstring>

#include "base/text.h"
#include "platform/ascii.h"

namespace {

// Compares the record's start with the whole prefix, case-sensitively; a record shorter than the
// prefix, or an empty one, never matches.
bool starts(const std::string& record, const char* prefix) {
    return record.compare(0, std::strlen(prefix), prefix) == 0;
}


// Only prefixes are tested, so "%SIGNALS" also selects SIGNAL; a '%' record matching none gives
// NONE, which tnl_next reports as a syntax error.
TnlSection section_of(const std::string& record) {
    if (starts(record, "%MACRO")) return TNL_SECTION_MACRO;
    if (starts(record, "%COMPONENT")) return TNL_SECTION_COMPONENT;
    if (starts(record, "%SIGNAL")) return TNL_SECTION_SIGNAL;
    if (starts(record, "%SHEET")) return TNL_SECTION_SHEET;
    if (starts(record, "%FORMAT")) return TNL_SECTION_FORMAT;
    return TNL_SECTION_NONE;
}

// Each section knows only its own sub-commands: "#DEFINE" under MACRO gives NONE, reported as an
// unknown command. FORMAT never gets here, since tnl_next takes its records as entries first.
TnlCommand command_of(TnlSection section, const std::string& record) {
    switch (section) {
        case TNL_SECTION_MACRO:
            if (starts(record, "#CREATE")) return TNL_COMMAND_CREATE;
            if (starts(record, "#INSPECT")) return TNL_COMMAND_INSPECT;
            return TNL_COMMAND_NONE;
        case TNL_SECTION_COMPONENT:
        case TNL_SECTION_SIGNAL:
            return starts(record, "#DEFINE") ? TNL_COMMAND_DEFINE : TNL_COMMAND_NONE;
        case TNL_SECTION_SHEET:
            return starts(record, "#NEW") ? TNL_COMMAND_NEW : TNL_COMMAND_NONE;
        default:
            return TNL_COMMAND_NONE;
    }
}

// The one field of a one-record entry: the record up to its first separator.
void read_record_entry(const std::string& record, long line, TnlEvent& event) {
    // Without a separator, substr takes the whole record and end stays 0; after one, the rest of
    // the record is dropped, so "A,B" gives the field "A" with end ','.
    const size_t at = record.find_first_of(",;");
    TnlField f;
    f.text = record.substr(0, at);
    f.end = at == std::string::npos ? 0 : record[at];
    f.line = line;
    event.fields.push_back(f);
}

// The fields of an entry up to the one that ends with ';', from the record at index `first`.
// False when the file ends first. reader.next is left after the entry's last record.
bool read_field_entry(TnlReader& reader, size_t first, TnlEvent& event) {
    // Example: records "X, A," and "B;" give " A" with its inner blank kept (tnl_name and tnl_text
    // trim later), then "X" and "B". "AB" then "C;" gives the one field "AB C".
    size_t index = first;
    size_t column = 0;
    TnlField field;
    bool started = false;   // a character of the field was taken (leading separators skipped)
    for (;;) {
        // next is set to the record count, so the following tnl_next call reports the end; the
        // fields taken so far are left for the caller to drop.
        if (index >= reader.records.size()) {
            reader.next = index;
            return false;
        }
        const std::string& record = reader.records[index];
        if (column >= record.size()) {
            // The field runs on into the next record; the record end counts as a blank.
            if (started) field.text += ' ';
            ++index;
            column = 0;
            continue;
        }
        const char c = record[column++];
        if (c == ',' || c == ';') {
            // A separator before any character is taken is skipped, so ",,A;" gives one field and
            // no empty fields are ever emitted.
            if (!started) {
                continue;
            }
            field.end = c;
            field.line = static_cast<long>(index) + 1;
            event.fields.push_back(field);
            if (c == ';') {
                // Whatever follows the ';' on this record is never read.
                reader.next = index + 1;
                return true;
            }
            field = TnlField{};
            started = false;
            continue;
        }
        field.text += c;
        started = true;
    }
}

}  // namespace

TnlOpen tnl_open(TnlReader& reader, const std::string& bytes) {
    // The reset comes first, so a reused reader drops its earlier records and selections even when
    // opening fails.
    reader = TnlReader{};
    reader.records = text_split_lines(bytes);
    if (reader.records.empty()) return TNL_OPEN_UNREADABLE;
    // The header is matched as a case-sensitive prefix; the reader stays at record 0 on failure.
    if (!starts(reader.records[0], "TNL FILE")) return TNL_OPEN_NOT_TNL;
    reader.next = 1;
    return TNL_OPEN_OK;
}

TnlEventKind tnl_next(TnlReader& reader, TnlEvent& event) {
    // The event is reset on every call. Section and sub-command records only change the reader's
    // state and go round the loop; a call returns only with an event.
    event = TnlEvent{};
    for (;;) {
        if (reader.next >= reader.records.size()) {
            // handed tells the two ends apart: END_OF_FILE if any record went to a section since
            // the last '%' record, else NO_DATA. line is then the record count.
            event.kind = reader.handed ? TNL_EVENT_END_OF_FILE : TNL_EVENT_NO_DATA;
            event.line = static_cast<long>(reader.records.size());
            event.section = reader.section;
            event.command = reader.command;
            return event.kind;
        }
        // next is advanced before the record is used; read_field_entry may move it further.
        const size_t index = reader.next++;
        const std::string& record = reader.records[index];
        event.line = static_cast<long>(index) + 1;
        event.record = text_trimmed(record, TEXT_TRIM_TRAILING, TEXT_BLANKS_SPACE);
        event.section = reader.section;
        event.command = reader.command;
        // Blank records are skipped without touching handed, so they do not turn NO_DATA into
        // END_OF_FILE.
        if (text_is_blank(record, TEXT_BLANKS_SPACE)) continue;
        if (record[0] == '%') {
            // Every '%' record clears handed, even "%&" and a syntax error; "%&" is tested before
            // section_of can call it a syntax error.
            reader.handed = false;
            if (starts(record, "%&")) return event.kind = TNL_EVENT_END;
            const TnlSection s = section_of(record);
            if (s == TNL_SECTION_NONE) return event.kind = TNL_EVENT_SYNTAX;
            // Example: %COMPONENT, #DEFINE, %COMPONENT keeps DEFINE selected, while a switch to
            // %SIGNAL clears it.
            if (s != reader.section) reader.command = TNL_COMMAND_NONE;
            reader.section = s;
            continue;
        }
        // Skipped data here does not set handed.
        if (reader.section == TNL_SECTION_NONE) continue;   // no handler takes it
        reader.handed = true;
        // FORMAT is tested before '#', so a '#' record in FORMAT is an entry, not a sub-command.
        if (reader.section == TNL_SECTION_FORMAT) {
            event.kind = TNL_EVENT_ENTRY;
            read_record_entry(record, event.line, event);
            return event.kind;
        }
        if (record[0] == '#') {
            const TnlCommand c = command_of(reader.section, record);
            // An unknown sub-command leaves the earlier selection in place, so later data still
            // goes to it.
            if (c == TNL_COMMAND_NONE) return event.kind = TNL_EVENT_UNKNOWN_COMMAND;
            reader.command = c;
            continue;
        }
        event.command = reader.command;
        switch (reader.command) {
            case TNL_COMMAND_NONE:
                continue;   // no sub-command selected yet
            case TNL_COMMAND_DEFINE:
                // The entry starts at this record; if the file ends inside it, its partial fields
                // are dropped and END_OF_FILE is given whatever handed says.
                if (!read_field_entry(reader, index, event)) {
                    event.fields.clear();
                    return event.kind = TNL_EVENT_END_OF_FILE;
                }
                return event.kind = TNL_EVENT_ENTRY;
            default:
                // CREATE, INSPECT and NEW entries are one record each.
                read_record_entry(record, event.line, event);
                return event.kind = TNL_EVENT_ENTRY;
        }
    }
}

std::string tnl_name(const TnlField& field) { return ascii_upper_copy(text_trimmed(field.text, TEXT_TRIM_BOTH, TEXT_BLANKS_SPACE)); }

std::string tnl_text(const TnlField& field) { return text_trimmed(field.text, TEXT_TRIM_BOTH, TEXT_BLANKS_SPACE); }

// Only spaces are skipped before the sign. Examples: "-2147483648" holds 2147483648, negates to
// INT32_MIN; "99999999999" holds 2147483648 and is clamped to INT32_MAX; "+" or "x" give 0.
int32_t tnl_number(const TnlField& field) {
    const std::string& t = field.text;
    size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    int64_t v = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        v = v * 10 + (t[i] - '0');
        // Holding v one past INT32_MAX keeps the int64 from overflowing on long digit runs and
        // still lets the negative limit come out exact.
        if (v > INT32_MAX) v = static_cast<int64_t>(INT32_MAX) + 1;   // held, not wrapped
    }
    if (negative) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    return static_cast<int32_t>(v);
}

// NONE, or any other value, gives the empty string.
const char* tnl_section_title(TnlSection section) {
    switch (section) {
        case TNL_SECTION_MACRO: return "MACRO";
        case TNL_SECTION_COMPONENT: return "COMPONENT";
        case TNL_SECTION_SIGNAL: return "SIGNAL";
        case TNL_SECTION_SHEET: return "SHEET";
        case TNL_SECTION_FORMAT: return "FORMAT";
        default: return "";
    }
}
