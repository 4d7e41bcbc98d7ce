// Artwork parameter files: the input is "<design>.pba", read into the parameter table over
// its defaults as the artwork program reads it (refused lengths keep their defaults), then
// written and read again. What the program writes must read back to the same text, and the
// rows it keeps must be lengths the checks accept.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "manufacturing/artwork/art_params.h"

namespace {

// The file's text for rows and drill rows read from text.
std::string read_and_write(const std::string& text, std::vector<std::string>* refusals) {
    ArtworkParameter rows[ART_ROWS];
    art_default_parameters(rows);
    std::vector<ArtPbaDrill> drills;
    art_parse_parameter_file(text, rows, &drills, refusals);
    if (drills.size() > static_cast<size_t>(ART_MAX_DRILLS)) std::abort();
    for (int i = 0; i < ART_ROWS; ++i) {
        if (rows[i].kind != ART_REAL) continue;
        if (!art_length_refusal(i, rows[i].value, false).empty()) std::abort();
        // What the pages show of the row (both units) is a number.
        if (art_row_value_text(rows[i], i, true).empty() || art_row_value_text(rows[i], i, false).empty())
            std::abort();
    }
    return art_parameter_file_text(rows) + art_drill_rows_text(drills);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> refusals;
    const std::string first = read_and_write(bytes, &refusals);
    for (const std::string& r : refusals)
        if (r.empty() || r.find('\n') != std::string::npos) std::abort();
    // The program's own file reads back whole: nothing refused, the same text.
    std::vector<std::string> again;
    const std::string second = read_and_write(first, &again);
    if (!again.empty() || second != first) std::abort();
    return 0;
}
