// Field files: fields, numbers and headings read across lines.
#include "simulation/common/field_file.h"

#include <cmath>
#include <limits>

#include "platform/files.h"
#include "simulation/common/sif_codec.h"

bool ff_open(FieldFile* f, const char* name) {
    // Closing first lets a record be reopened without leaking its stream; a null name is kept as
    // an empty name for messages.
    ff_close(f);
    f->name = name ? name : "";
    f->stream = plat_stream_open(f->name.c_str(), PLAT_STREAM_READ);
    if (!f->stream) return false;
    f->line[0] = '\0';
    cfg_read_line(f->line, sizeof f->line, f->stream);
    f->column = 1;
    return true;
}

void ff_close(FieldFile* f) {
    if (f->stream) plat_stream_close(f->stream);
    f->stream = nullptr;
}

std::string ff_field(FieldFile* f) {
    char field[256];
    // Hands the token reader line, column and stream together, so it can advance through the file.
    cfg_next_token(field, sizeof field, f->line, sizeof f->line, &f->column, f->stream);
    return field;
}

bool ff_real(FieldFile* f, double* value) {
    std::string field = ff_field(f);
    double v = 0.0;
    if (field.empty() || sif_parse_number(field.data(), field.size(), &v) == 0 || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

bool ff_integer(FieldFile* f, int32_t* value) {
    double v = 0.0;
    // Only whole values within ±INT32_MAX pass: 3.5 fails the floor test and -2147483648 fails the
    // magnitude test, and *value is left untouched.
    if (!ff_real(f, &v) || v != std::floor(v) || std::fabs(v) > std::numeric_limits<int32_t>::max()) return false;
    *value = static_cast<int32_t>(v);
    return true;
}

bool ff_find(FieldFile* f, const char* heading) {
    if (!cfg_find_heading(f->stream, f->line, sizeof f->line, heading)) return false;
    // The line after the heading is now in hand, so its fields start at column 1.
    f->column = 1;
    return true;
}
