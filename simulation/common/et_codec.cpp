// The stimuli connection file: written for the editor's stimuli, split into sections and
// decoded field by field for its readers.
#include "simulation/common/et_codec.h"

#include <cmath>
#include <limits>

#include "base/text.h"
#include "simulation/common/sif_codec.h"

namespace {

// The order follows EtHeading, since heading_of's index is cast to it.
const char* const kHeadings[] = {"%STIMULI DATA", "%STIMULI CONNECTIONS"};

// Only trailing blanks, tabs and CR go; leading blanks stay, so " %STIMULI DATA" is no heading.
std::string without_trailing_blanks(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
    return s;
}

// The heading a line is, or -1.
int heading_of(const std::string& line) {
    std::string t = without_trailing_blanks(line);
    for (int h = 0; h < 2; ++h)
        if (t == kHeadings[h]) return h;
    return -1;
}

// Searching from an index lets connections_section look only after a data section.
const EtSection* find_section(const EtFile& file, EtHeading heading, size_t from) {
    for (size_t i = from; i < file.sections.size(); ++i)
        if (file.sections[i].heading == heading) return &file.sections[i];
    return nullptr;
}

const EtSection* connections_section(const EtFile& file, EtSearch search) {
    // With ET_AFTER_DATA and no data section, the result is null even when a connections section
    // exists.
    if (search == ET_ANYWHERE) return find_section(file, ET_STIMULI_CONNECTIONS, 0);
    for (size_t i = 0; i < file.sections.size(); ++i)
        if (file.sections[i].heading == ET_STIMULI_DATA) return find_section(file, ET_STIMULI_CONNECTIONS, i + 1);
    return nullptr;
}

// A finite real in the C locale: the whole field, or under ET_LENIENT as much of its start
// as reads.
bool real_of(EtReading reading, const std::string& field, double* value) {
    double v = 0.0;
    // used is the number of characters read; 0 means none. "2x" passes under ET_LENIENT as 2 but
    // fails under ET_STRICT; infinities and NaN fail under both.
    size_t used = sif_parse_number(field.data(), field.size(), &v);
    if (used == 0 || (reading == ET_STRICT && used != field.size()) || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

}  // namespace

bool et_whole(EtReading reading, const std::string& field, int32_t* value) {
    // Under ET_LENIENT the real must have no fraction and an absolute value of at most 2147483647,
    // so "2.0" and "1e1" read 2 and 10, "2.5" fails, and so does -2147483648.
    if (reading == ET_STRICT) return text_to_int32(field.c_str(), value);
    double v = 0.0;
    if (!real_of(reading, field, &v) || v != std::floor(v) || std::fabs(v) > std::numeric_limits<int32_t>::max())
        return false;
    *value = static_cast<int32_t>(v);
    return true;
}

std::string et_encode(const std::string& stamp, const std::vector<std::string>& signal_names) {
    size_t n = signal_names.size();
    std::string text = stamp + "\n%STIMULI DATA\n";
    // The data line holds model and identity STIMULI, 0 inputs and n outputs; the connections
    // counts repeat 0 and n. Example: signals A and B give "0 2", "1 1 A", "2 2 B".
    text += text_format("STIMULI STIMULI 0 %zu 0 100 0.001 1 1\n", n);
    text += "%STIMULI CONNECTIONS\n";
    text += text_format("0 %zu\n", n);
    for (size_t i = 0; i < n; ++i) text += text_format("%zu %zu ", i + 1, i + 1) + signal_names[i] + "\n";
    return text;
}

EtFile et_parse(const std::string& bytes, EtReading reading) {
    EtFile file;
    file.reading = reading;
    std::vector<std::string> lines = text_split_lines(bytes);
    // Empty bytes leave has_first_line false and no stamp.
    if (bytes.empty()) return file;
    file.has_first_line = true;
    file.stamp = without_trailing_blanks(lines.empty() ? std::string() : lines[0]);
    EtSection* current = nullptr;
    for (size_t i = reading == ET_LENIENT ? 0 : 1; i < lines.size(); ++i) {
        int h = heading_of(lines[i]);
        if (h >= 0) {
            file.sections.push_back(EtSection{static_cast<EtHeading>(h), {}});
            // current is taken again after each push_back, since growing the vector can move the
            // sections.
            current = &file.sections.back();
            continue;
        }
        if (!current) continue;   // lines between the stamp and the first heading carry nothing
        // Words join the current section's fields whatever line they come from; only a heading
        // ends a section.
        for (std::string& w : text_split_words(lines[i])) current->fields.push_back(std::move(w));
    }
    return file;
}

EtFault et_decode_data(const EtFile& file, EtData* data) {
    *data = EtData{};
    data->reading = file.reading;
    const EtSection* s = find_section(file, ET_STIMULI_DATA, 0);
    if (!s) return ET_NO_DATA;
    const std::vector<std::string>& f = s->fields;
    // Example: "STIMULI STIMULI 0 2 0 100 …" gives inputs 0, outputs 2 and values from the fifth
    // field. On a fault, model and identity are still filled as far as fields exist.
    if (f.size() < 4 || !et_whole(file.reading, f[2], &data->inputs) || !et_whole(file.reading, f[3], &data->outputs)) {
        if (!f.empty()) data->model = f[0];
        if (f.size() > 1) data->identity = f[1];
        return ET_BAD_DATA;
    }
    data->model = f[0];
    data->identity = f[1];
    data->values.assign(f.begin() + 4, f.end());
    return ET_OK;
}

bool et_value(const EtData& data, size_t index, double* value) {
    if (index >= data.values.size()) return false;
    return real_of(data.reading, data.values[index], value);
}

EtFault et_decode_connection_counts(const EtFile& file, EtSearch search, EtConnections* out) {
    *out = EtConnections{};
    const EtSection* s = connections_section(file, search);
    if (!s) return ET_NO_CONNECTIONS;
    const std::vector<std::string>& f = s->fields;
    if (f.size() < 2 || !et_whole(file.reading, f[0], &out->inputs) || !et_whole(file.reading, f[1], &out->outputs)) {
        return ET_BAD_COUNTS;
    }
    return ET_OK;
}

EtFault et_decode_connections(const EtFile& file, EtSearch search, size_t count, EtConnections* out) {
    EtFault fault = et_decode_connection_counts(file, search, out);
    if (fault != ET_OK) return fault;
    // The same search finds the same section again, and its counts have just decoded, so the
    // pointer is not null.
    const std::vector<std::string>& f = connections_section(file, search)->fields;
    size_t at = 2;
    // Entry k occupies fields 2+3k to 4+3k; entries read before a fault stay in out. The count is
    // not checked against inputs or outputs here.
    for (size_t k = 0; k < count; ++k, at += 3) {
        EtEntry e;
        if (at + 2 >= f.size() || !et_whole(file.reading, f[at], &e.number)) {
            out->bad_entry = k;
            return ET_BAD_ENTRY;
        }
        e.middle = f[at + 1];
        e.last = f[at + 2];
        out->entries.push_back(std::move(e));
    }
    return ET_OK;
}
