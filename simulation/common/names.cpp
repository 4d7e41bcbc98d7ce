// The shared rule for design and stimuli names.
#include "simulation/common/names.h"

#include <cstring>

// A null, empty or '-'-led name fails before its length is taken. For example, "cpu_2-a" passes,
// "a.b" fails on '.', and a 47-character name fails on length.
bool sim_valid_design_name(const char* name) {
    if (!name || name[0] == '\0' || name[0] == '-') return false;
    size_t n = std::strlen(name);
    if (n > static_cast<size_t>(SIM_NAME_MAX)) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = name[i];
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-';
        if (!ok) return false;
    }
    return true;
}
