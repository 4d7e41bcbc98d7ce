// GAL: macrocells in their three modes, the register through the register engine.
#include "simulation/simulator/models/gal.h"

#include <cstring>

#include "simulation/simulator/models/model_group.h"
#include "simulation/simulator/models/pal.h"
#include "simulation/simulator/sim_run.h"

namespace {

constexpr int kMacrocells = 8;
constexpr int kArchitectureFuses = 146;
constexpr uint8_t X = LEVEL_X, L0 = LEVEL_LOW, L1 = LEVEL_HIGH, Z = LEVEL_Z;

// Architecture bits of a macrocell.
constexpr uint8_t kXor = 1;
constexpr uint8_t kAc1 = 2;
constexpr uint8_t kRegistered = 4;

int pins_of(const ProgPart* p) { return p->array->inputs[0] == 20 ? 22 : 18; }
int d_of(const ProgPart* p) { return p->array->inputs[0] == 20 ? 2 : 0; }
bool ac1(const ProgPart* p, int m) { return (p->config[m] & kAc1) != 0; }
bool registered(const ProgPart* p, int m) { return (p->config[m] & kRegistered) != 0; }
int io_pin(const ProgPart* p, int m) { return -(pins_of(p) - 2 - d_of(p) - m); }

// Fuses relative to the first architecture fuse: XOR(i) at i, AC1(i) at 72 + i, SYN at 144,
// AC0 at 145.
void decode(ProgPart* p, const uint8_t* fuses, int count) {
    auto fuse = [&](int k) { return k < count ? fuses[k] : uint8_t{0}; };
    p->syn = fuse(144);
    p->ac0 = fuse(145);
    bool any = false;
    for (int m = 0; m < kMacrocells; ++m) {
        uint8_t bits = static_cast<uint8_t>(fuse(m) | fuse(72 + m) << 1);
        if (p->syn == 0 && p->ac0 == 1 && fuse(72 + m) == 0) {
            bits |= kRegistered;
            any = true;
        }
        p->config[m] = bits;
    }
    // 0 simple, 1 complex, 2 registered; registered mode without a register works as complex.
    p->mode = p->syn ? p->ac0 : 2;
    if (p->syn == 0 && !any) p->mode = 1;
}

void read_model_parameters(Element* e, int count) {
    auto* p = static_cast<ProgPart*>(e);
    ProgGroup* g = prog_read_group(p, "GAL");
    LogicArray* la = p->array;
    int i = la->inputs[0];
    if (la->arrays != 1) mg_refuse(e, "GAL: %d arrays, the part has one", la->arrays);
    if (i != 16 && i != 20) mg_refuse(e, "GAL: array 1 reads %d values, not 16 or 20", i);
    if (la->outputs[0] != 2 * kMacrocells) {
        mg_refuse(e, "GAL: array 1 gives %d values, the macrocells need %d", la->outputs[0], 2 * kMacrocells);
    }
    if (g->stages != kMacrocells) mg_refuse(e, "GAL: %d registers, the part has %d", g->stages, kMacrocells);
    int pins = i == 20 ? 22 : 18;
    if (g->oe_position > pins) mg_refuse(e, "GAL: the output enable is input %d of %d", g->oe_position, pins);
    if (g->extra_kind > 0 && g->extra_count < kArchitectureFuses) {
        mg_refuse(e, "GAL: %d architecture fuses, the part needs %d", g->extra_count, kArchitectureFuses);
    }
    // The clock is pin -N. The engine sees no data pins: the set-up and hold of the pins
    // before the clock are the race analysis's.
    g->reg.data_first = static_cast<int16_t>(pins);
    g->reg.data_count = 0;
    prog_layout_register(p, g, "GAL");
    prog_share_entry(p, count, pins, kMacrocells);
}

void read_user_parameters(Element* e) { prog_load_content(static_cast<ProgPart*>(e), decode); }

// The level of input pin `pin` for array 1; pin -racing (0: none) at its level before its
// newest transition.
uint8_t level(ProgPart* p, int pin, int racing) {
    return pin == -racing ? prog_previous_pin(p, pin) : prog_pin(p, pin);
}

uint8_t feedback(ProgPart* p, int m, const uint8_t* q, int racing) {
    int n = pins_of(p);
    bool end = m == 0 || m == kMacrocells - 1;
    if (end && p->syn) return level(p, m == 0 ? -n : -(n - 1), racing);
    if (end || p->ac0) {
        if (ac1(p, m)) return level(p, io_pin(p, m), racing);
        return p->ac0 ? prog_invert(q[m]) : L0;
    }
    int neighbour = m < 4 ? m - 1 : m + 1;
    return ac1(p, neighbour) ? level(p, io_pin(p, neighbour), racing) : L0;
}

// Array 1's vector from the pins and the register `q` (its feedback); pin -racing (0: none)
// is taken at its level before its newest transition.
void fill_inputs(ProgPart* p, uint8_t* v, const uint8_t* q, int racing) {
    int inputs = p->array->inputs[0];
    for (int pos = 0; pos < inputs; ++pos) {
        if (pos % 2 == 0) v[pos] = level(p, -(pos / 2 + 1), racing);
        else if (inputs == 20 && pos == 1) v[pos] = level(p, p->syn ? -20 : -22, racing);
        else if (inputs == 20 && pos == 19) v[pos] = level(p, p->syn ? -19 : -21, racing);
        else v[pos] = feedback(p, inputs == 20 ? (pos - 3) / 2 : pos / 2, q, racing);
    }
}

uint8_t either(uint8_t a, uint8_t b) {
    if (a == L1 || b == L1) return L1;
    if (a == X || b == X) return X;
    return L0;
}

// The macrocells' values from array 1's outputs `terms`.
void values(const ProgPart* p, const uint8_t* terms, uint8_t* v) {
    for (int m = 0; m < kMacrocells; ++m) {
        uint8_t first = terms[2 * m], others = terms[2 * m + 1];
        uint8_t value = p->ac0 && ac1(p, m) ? others : either(first, others);
        v[m] = (p->config[m] & kXor) ? prog_invert(value) : value;
    }
}

// The race analysis's next values: those of the registered macrocells; the others are no
// register bits.
void next_values(ProgPart* p, const uint8_t* q, int racing, uint8_t* next) {
    uint8_t terms[2 * kMacrocells];
    fill_inputs(p, p->race_inputs, q, racing);
    prog_run_cascade(p->array, p->race_inputs, 1, terms);
    values(p, terms, next);
    for (int m = 0; m < kMacrocells; ++m) {
        if (!registered(p, m)) next[m] = L0;
    }
}

void evaluate(Element* e) {
    auto* p = static_cast<ProgPart*>(e);
    prog_require_content(p);
    const ProgGroup* g = p->group;
    const FfFunction& r = g->reg;
    uint8_t* q = p->state.level + r.output_at;
    uint8_t before[kMacrocells];
    std::memcpy(before, q, kMacrocells);
    int clock = -pins_of(p);
    bool edge = p->mode == 2 && prog_active_edge(p, clock);
    uint8_t v[kMacrocells];
    fill_inputs(p, p->inputs, q, 0);
    prog_run_cascade(p->array, p->inputs, 1, p->next);
    values(p, p->next, v);
    uint8_t second[kMacrocells];
    std::memcpy(second, v, kMacrocells);
    bool undefined = false;
    if (p->mode == 2) {
        ff_evaluate(e, &r, &p->state, v, p->work, FF_WARN_SHIFTCOUNT, g->clock_text);
        undefined = prog_race_analysis(p, next_values, edge, pins_of(p) - 1, clock, before, q);
        // A register that changed feeds array 1 anew: the second pass.
        if (std::memcmp(before, q, kMacrocells) != 0) {
            fill_inputs(p, p->inputs, q, 0);
            prog_run_cascade(p->array, p->inputs, 1, p->next);
            values(p, p->next, second);
        }
    }
    int oe_pin = -(pins_of(p) - 1 - d_of(p));
    for (int m = 0; m < kMacrocells; ++m) {
        uint8_t value = registered(p, m) ? q[m] : second[m];
        uint8_t shown = prog_invert(value);
        if (!p->ac0) {
            if (ac1(p, m)) shown = Z;
        } else if (ac1(p, m)) {
            uint8_t enable = p->next[2 * m];
            shown = enable == L0 ? Z : enable == X ? X : shown;
        } else if (p->syn) {
            shown = Z;
        } else {
            uint8_t enable = prog_pin(p, oe_pin);
            shown = enable == L1 ? Z : enable == X ? X : shown;
        }
        ProgPath path = PROG_PATH_COMBINATIONAL;
        if (registered(p, m) && q[m] != before[m]) path = PROG_PATH_CLOCKED;
        else if (!registered(p, m) && second[m] != v[m]) path = PROG_PATH_SECOND_PASS;
        if (undefined) prog_drive_violated(p, m + 1, shown, path);
        else prog_drive(p, m + 1, shown, path);
    }
}

}  // namespace

Element* gal_new() {
    return prog_new({evaluate, prog_initial_evaluation, read_model_parameters, read_user_parameters, prog_delay_mean});
}
