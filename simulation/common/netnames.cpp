// Design names, supply nets and model pin numbers shared by the simulation programs.
#include "simulation/common/netnames.h"

#include <cstring>
#include <set>

bool sim_design_name_ok(const char* name) {
    if (!name) return false;
    size_t n = std::strlen(name);
    // n < 1 rejects the empty string; the length and leading '-' checks come before the
    // per-character scan.
    if (n < 1 || n > static_cast<size_t>(SIM_DESIGN_NAME_MAX) || name[0] == '-') return false;
    for (size_t i = 0; i < n; ++i) {
        char c = name[i];
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-';
        if (!ok) return false;
    }
    return true;
}

namespace {

struct SupplyName {
    const char* name;
    char supply_class;
    int level;
};

// Names are matched exactly and case-sensitively, so "gnd" or "+5 " is an ordinary net.
const SupplyName kSupplies[] = {
    {"GND", 'Z', 0}, {"0V", 'Z', 0},  {"ZERO-REF", 'Z', 0}, {"VCC", '+', 1},
    {"+5", '+', 1},  {"+5V", '+', 1}, {"-5", '-', -1},      {"-5V", '-', -1},
};

const SupplyName* find_supply(const std::string& name) {
    for (const SupplyName& s : kSupplies)
        if (name == s.name) return &s;
    return nullptr;
}

}  // namespace

char sim_supply_class(const std::string& name) {
    const SupplyName* s = find_supply(name);
    return s ? s->supply_class : ' ';
}

int sim_supply_level(const std::string& name) {
    const SupplyName* s = find_supply(name);
    // Unknown names and class '-' entries both give -1, so -1 alone does not tell a supply from a
    // plain net.
    return s ? s->level : -1;
}

int sim_reference_level(const std::string& name) {
    if (name == "VCC" || name == "+5V") return 1;
    // Only the first eight characters are compared, so "ZERO-REF2" gives 0, while "0V" and "+5",
    // which are supplies above, give -1 here.
    if (name == "GND" || name.compare(0, 8, "ZERO-REF") == 0) return 0;
    return -1;
}

std::vector<int16_t> sim_model_pins(const std::vector<int32_t>& pin_numbers, const std::vector<int32_t>& values) {
    size_t n = pin_numbers.size();
    std::vector<int16_t> model(n, 0);
    std::set<int32_t> used;
    for (size_t i = 0; i < n; ++i) {
        int32_t v = i < values.size() ? values[i] : 0;
        if (v == 0) continue;
        bool load = pin_numbers[i] < 0;
        // The first pass claims the explicit values, so automatic numbers never take them;
        // INT16_MIN, a sign unlike the pin's, or a repeat leaves 0.
        if (v < INT16_MIN + 1 || v > INT16_MAX || (v < 0) != load || used.count(v)) continue;
        used.insert(v);
        model[i] = static_cast<int16_t>(v);
    }
    for (size_t i = 0; i < n; ++i) {
        int32_t v = i < values.size() ? values[i] : 0;
        if (v != 0) continue;
        int32_t s = pin_numbers[i] < 0 ? -1 : 1;
        int32_t m = s;
        while (used.count(m)) m += s;
        if (m < INT16_MIN + 1 || m > INT16_MAX) continue;
        used.insert(m);
        model[i] = static_cast<int16_t>(m);
    }
    return model;
}
