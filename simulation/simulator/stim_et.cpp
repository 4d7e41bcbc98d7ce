// The stimuli connection file: fields, numbers and headings.
#include "simulation/simulator/stim_et.h"

#include <cmath>
#include <limits>

#include "platform/files.h"
#include "simulation/common/sif_codec.h"

namespace {

StimConnectionFile* g_file = nullptr;

}  // namespace

bool stim_et_open(StimConnectionFile* f, const char* name) {
    stim_et_close(f);
    f->name = name ? name : "";
    f->stream = plat_stream_open(f->name.c_str(), PLAT_STREAM_READ);
    if (!f->stream) return false;
    f->line[0] = '\0';
    cfg_read_line(f->line, sizeof f->line, f->stream);
    f->column = 1;
    return true;
}

void stim_et_close(StimConnectionFile* f) {
    if (f->stream) plat_stream_close(f->stream);
    f->stream = nullptr;
    if (g_file == f) g_file = nullptr;
}

std::string stim_et_field(StimConnectionFile* f) {
    char field[256];
    cfg_next_token(field, sizeof field, f->line, sizeof f->line, &f->column, f->stream);
    return field;
}

bool stim_et_real(StimConnectionFile* f, double* value) {
    std::string field = stim_et_field(f);
    double v = 0.0;
    if (field.empty() || sif_parse_number(field.data(), field.size(), &v) == 0 || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

bool stim_et_integer(StimConnectionFile* f, int32_t* value) {
    double v = 0.0;
    if (!stim_et_real(f, &v) || v != std::floor(v) || std::fabs(v) > std::numeric_limits<int32_t>::max()) return false;
    *value = static_cast<int32_t>(v);
    return true;
}

bool stim_et_find(StimConnectionFile* f, const char* heading) {
    if (!cfg_find_heading(f->stream, f->line, sizeof f->line, heading)) return false;
    f->column = 1;
    return true;
}

void stim_set_connection_file(StimConnectionFile* f) { g_file = f; }
StimConnectionFile* stim_connection_file() { return g_file; }
