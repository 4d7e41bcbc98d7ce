// PAL22V10: macrocells, reset and preset terms around the register engine.
#include "simulation/simulator/models/pal22v10.h"

#include <cstring>

#include "simulation/simulator/check.h"
#include "simulation/simulator/models/model_group.h"
#include "simulation/simulator/models/pal.h"
#include "simulation/simulator/sim_run.h"

namespace {

constexpr int kInputs = 22;
constexpr int kMaxMacrocells = 10;
constexpr uint8_t X = LEVEL_X, L1 = LEVEL_HIGH;

// Architecture bits of a macrocell.
constexpr uint8_t kS1 = 1;  // combinational
constexpr uint8_t kS0 = 2;  // active high: not inverted

bool registered(const ProgPart* p, int k) { return (p->config[k] & kS1) == 0; }

void decode(ProgPart* p, const uint8_t* fuses, int count) {
    for (int k = 0; k < p->group->stages; ++k) {
        uint8_t s0 = 2 * k < count ? fuses[2 * k] : 0;
        uint8_t s1 = 2 * k + 1 < count ? fuses[2 * k + 1] : 0;
        p->config[k] = static_cast<uint8_t>(2 * s0 + s1);
    }
}

void read_model_parameters(Element* e, int count) {
    auto* p = static_cast<ProgPart*>(e);
    ProgGroup* g = prog_read_group(p, "PAL22V10");
    LogicArray* la = p->array;
    int n = g->stages;
    if (la->arrays < 2) mg_refuse(e, "PAL22V10: %d array, at least 2 needed", la->arrays);
    int last = la->arrays - 1;
    if (n < 1 || n > kMaxMacrocells) mg_refuse(e, "PAL22V10: %d macrocells, not 1..%d", n, kMaxMacrocells);
    if (la->inputs[0] != kInputs) mg_refuse(e, "PAL22V10: array 1 reads %d values, not %d", la->inputs[0], kInputs);
    if (la->outputs[last - 1] != n + 2) {
        mg_refuse(e, "PAL22V10: array %d gives %d values, %d macrocells and the reset and preset terms need %d", last,
                  la->outputs[last - 1], n, n + 2);
    }
    if (la->inputs[last] != n + 1 + g->list_length) {
        mg_refuse(e, "PAL22V10: the output array reads %d values, the macrocells, the clock and the list give %d",
                  la->inputs[last], n + 1 + g->list_length);
    }
    if (la->outputs[last] != n) {
        mg_refuse(e, "PAL22V10: the output array gives %d values for %d macrocells", la->outputs[last], n);
    }
    if (g->oe_position > kInputs) mg_refuse(e, "PAL22V10: the output enable is input %d of %d", g->oe_position, kInputs);
    if (g->extra_kind > 0 && g->extra_count < 2 * n) {
        mg_refuse(e, "PAL22V10: %d architecture fuses, %d macrocells need %d", g->extra_count, n, 2 * n);
    }
    // The clock is pin -1; the engine has no data pins of its own (the set-up checks are the
    // macrocells').
    g->reg.data_first = 1;
    g->reg.data_count = 0;
    prog_layout_register(p, g, "PAL22V10");
    prog_share_entry(p, count, kInputs, n);
}

void read_user_parameters(Element* e) { prog_load_content(static_cast<ProgPart*>(e), decode); }

// Array 1's input vector from the pins and the register.
void fill_inputs(ProgPart* p, const uint8_t* q) {
    int n = p->group->stages;
    for (int pos = 0; pos < kInputs; ++pos) {
        int k = (pos - 1) / 2;
        if (pos % 2 == 1 && pos <= 19 && k < n && registered(p, k)) p->inputs[pos] = prog_invert(q[k]);
        else p->inputs[pos] = prog_pin(p, -(pos + 1));
    }
}

// Whether array 1's output o has a term that reads position pos.
bool reads(LogicArray* la, int o, int pos) {
    int per_term = la_words_per_term(la->inputs[0]);
    const uint32_t* terms = la_terms_of(la, 0);
    const uint32_t* ors = la_or_of(la, 0);
    for (int t = 0; t < la->terms[0]; ++t) {
        if (la_or_bit(ors, la->outputs[0], t, o) &&
            la_term_code(terms + static_cast<ptrdiff_t>(t) * per_term, la->inputs[0], pos) != LA_DONT_CARE) {
            return true;
        }
    }
    return false;
}

const char* const kSetUp = "Set-up time violation";
const char* const kHold = "Hold time violation";
const char* const kRecovery = "Recovery time violation";

// Whether position pos of array 1 reads its pin (the odd positions of a registered macrocell
// read its register instead).
bool reads_pin(const ProgPart* p, int pos) {
    int k = (pos - 1) / 2;
    return !(pos % 2 == 1 && pos <= 19 && k < p->group->stages && registered(p, k));
}

// A timing violation of the pin at position pos makes X the next value of the registered
// macrocells that read it, and of all when the preset term reads it. Whether any was made X.
bool undefine_readers(ProgPart* p, int pos, uint8_t* q) {
    LogicArray* la = p->array;
    int n = p->group->stages;
    bool all = la->arrays > 2 || reads(la, n + 1, pos);
    bool any = false;
    for (int k = 0; k < n; ++k) {
        if (registered(p, k) && (all || reads(la, k, pos))) {
            q[k] = X;
            any = true;
        }
    }
    return any;
}

// At an active clock edge: the set-up of every input against the clock.
bool check_set_up(ProgPart* p, uint8_t* q) {
    bool undefined = false;
    for (int pos = 1; pos < kInputs; ++pos) {
        if (!reads_pin(p, pos) || !tim_check_timing(p, -(pos + 1), -1, kSetUp)) continue;
        undefined = undefine_readers(p, pos, q) || undefined;
    }
    return undefined;
}

// Every registered macrocell whose value differs from `other` goes to X.
bool undefine_differing(ProgPart* p, uint8_t* q, const uint8_t* other) {
    bool any = false;
    for (int k = 0; k < p->group->stages; ++k) {
        if (registered(p, k) && q[k] != other[k]) {
            q[k] = X;
            any = true;
        }
    }
    return any;
}

void evaluate(Element* e) {
    auto* p = static_cast<ProgPart*>(e);
    prog_require_content(p);
    const ProgGroup* g = p->group;
    const FfFunction& r = g->reg;
    LogicArray* la = p->array;
    int n = g->stages;
    int last = la->arrays - 1;
    uint8_t* q = p->state.level + r.output_at;
    uint8_t before[kMaxMacrocells];
    std::memcpy(before, q, static_cast<size_t>(n));
    bool edge = prog_active_edge(p, -1);

    fill_inputs(p, q);
    prog_run_cascade(la, p->inputs, last, p->next);
    uint8_t reset = p->next[n], preset = p->next[n + 1];
    uint8_t data[kMaxMacrocells];
    for (int k = 0; k < n; ++k) {
        uint8_t d = p->next[k];
        if (preset == LEVEL_HIGH) d = reset == X ? X : L1;
        else if (preset == X) d = d == LEVEL_HIGH ? d : X;
        else if (reset == X && d != LEVEL_LOW) d = X;
        data[k] = d;
    }
    int pin = sim_run().current_pin;
    ff_evaluate(e, &r, &p->state, data, p->work, FF_WARN_SHIFTCOUNT, g->clock_text);
    bool checks = prog_checks(e);
    bool undefined = false;
    if (checks && edge) {
        undefined = check_set_up(p, q);
        // The reset term's return to 0 must come its recovery time before the edge.
        if (p->released_by && tim_check_timing(p, p->released_by, -1, kRecovery)) {
            undefined = undefine_differing(p, q, before) || undefined;
        }
    }
    // The reset term released by this pin: its recovery after the clock's last edge, which
    // may have loaded the registers that the term then held at 0.
    if (p->reset_term == LEVEL_HIGH && reset == LEVEL_LOW) {
        p->released_by = static_cast<int16_t>(pin < -1 ? pin : 0);
        if (checks && pin < -1 && tim_check_timing(p, -1, pin, kRecovery)) {
            undefined = undefine_differing(p, q, data) || undefined;
        }
    } else if (reset != LEVEL_LOW || pin == p->released_by) {
        // A later change of the releasing pin that leaves the term at 0 is no release.
        p->released_by = 0;
    }
    // An input changing after the edge: its hold, unless the reset term holds the registers or
    // was released after the edge.
    if (checks && !edge && pin < -1 && reset != LEVEL_HIGH && reads_pin(p, -pin - 1)) {
        double clock_time = elem_last_transition_time(e, -1);
        bool released = p->released_by && elem_last_transition_time(e, p->released_by) > clock_time;
        if (!released && tim_check_timing(p, -1, pin, kHold)) undefined = undefine_readers(p, -pin - 1, q) || undefined;
    }
    p->reset_term = reset;
    // The reset term acts at once, with or without the clock.
    for (int k = 0; k < n; ++k) {
        if (!registered(p, k)) continue;
        if (reset == LEVEL_HIGH) q[k] = LEVEL_LOW;
        else if (reset == X && q[k] != LEVEL_LOW) q[k] = X;
    }
    // A register that changed feeds array 1 anew for the combinational macrocells.
    if (std::memcmp(before, q, static_cast<size_t>(n)) != 0) {
        fill_inputs(p, q);
        prog_run_cascade(la, p->inputs, last, p->next);
    }
    for (int k = 0; k < n; ++k) la->work[k] = registered(p, k) ? q[k] : p->next[k];
    la->work[n] = p->inputs[0];
    for (int k = 0; k < g->list_length; ++k) la->work[n + 1 + k] = p->inputs[g->list[k] - 1];
    la_evaluate_array(la, last);
    const uint8_t* out = la->work + la->inputs[last];
    for (int k = 0; k < n; ++k) {
        uint8_t v = (p->config[k] & kS0) ? out[k] : prog_invert(out[k]);
        bool clocked = registered(p, k) && q[k] != before[k];
        ProgPath path = clocked ? PROG_PATH_CLOCKED : PROG_PATH_COMBINATIONAL;
        if (undefined) prog_drive_violated(p, k + 1, v, path);
        else prog_drive(p, k + 1, v, path);
    }
}

}  // namespace

Element* pal22v10_new() {
    return prog_new({evaluate, prog_initial_evaluation, read_model_parameters, read_user_parameters, prog_delay_mean});
}
