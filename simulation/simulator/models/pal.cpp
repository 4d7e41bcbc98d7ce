// PAL, and what PAL, PAL22V10 and GAL share: their model group, content, stimuli_set and
// output delays.
#include "simulation/simulator/models/pal.h"

#include <cstring>
#include <string>

#include "base/mem.h"
#include "simulation/simulator/check.h"
#include "simulation/simulator/component_type.h"
#include "simulation/simulator/delay.h"
#include "simulation/simulator/ic.h"
#include "simulation/simulator/race.h"
#include "simulation/simulator/signal_process.h"
#include "simulation/simulator/models/model_group.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_run.h"

// Reads the group's items one after another, so the order of the calls below is the order the
// model group must give them. A missing extra-fuse kind counts as 0. The array block and its
// content layout come before the output-enable position and the list, whose entries are bounded by
// array 1's input count.
ProgGroup* prog_read_group(ProgPart* e, const char* model) {
    auto* g = sim_run_blocks<ProgGroup>(1);
    int32_t kind = 0;
    if (!mg_optional(&kind)) kind = 0;
    if (kind > 1) mg_refuse(e, "%s: extra-fuse kind %d, only 0 and 1 are known", model, kind);
    g->extra_kind = static_cast<int16_t>(kind);
    // These room sizes are checked against the real needs only after the register is laid out and
    // the list is read.
    g->work_room = static_cast<int16_t>(mg_integer(e, "register work vector", 0, 4096));
    g->list_length = static_cast<int16_t>(mg_integer(e, "input-position list", 0, 4096));
    g->state_room = static_cast<int16_t>(mg_integer(e, "register state", 0, 4096));
    LogicArray* la = la_read_block(e);
    ContentLayout* layout = pla_read_layout(e, la, kind, 0, 0);
    g->oe_position = static_cast<int16_t>(mg_integer(e, "output-enable position", 0, 4096));
    // The list holds 1-based positions in array 1's input vector, so each entry runs from 1 to
    // inputs[0]. The extra slot makes the block non-empty when the list is empty.
    g->list = sim_run_blocks<int16_t>(static_cast<size_t>(g->list_length) + 1);
    for (int i = 0; i < g->list_length; ++i) {
        g->list[i] = static_cast<int16_t>(mg_integer(e, "input-position entry", 1, la->inputs[0]));
    }
    g->stages = static_cast<int16_t>(mg_integer(e, "register width", 0, 255));
    g->clock_mode = static_cast<uint8_t>(mg_integer(e, "clock mode", 0, 3));
    mg_optional(nullptr);
    std::string text = mg_text_upper(e, "clock text");
    g->clock_text = sim_run_blocks<char>(text.size() + 1);
    // A clock text of "-" copies nothing into the buffer. Any other text is copied without its
    // terminator, and the extra byte leaves room for one.
    if (text != "-") std::memcpy(g->clock_text, text.c_str(), text.size());
    if (kind > 0) {
        g->first_extra = static_cast<int16_t>(mg_integer(e, "first extra fuse", 0, 32767));
        // The bound 32767 - first_extra keeps first_extra + extra_count within int16_t.
        g->extra_count = static_cast<int16_t>(mg_integer(e, "extra fuses", 0, 32767 - g->first_extra));
        layout->first_extra = g->first_extra;
        layout->extra_count = g->extra_count;
        // One byte beyond extra_count is allocated, so a count of 0 still gets a block;
        // prog_load_content clears all extra_count + 1 bytes.
        layout->extra_fuses = sim_run_blocks<uint8_t>(static_cast<size_t>(g->extra_count) + 1);
    }
    if (g->list_length > g->work_room) {
        mg_refuse(e, "%s: %d input positions, the work vector holds %d", model, g->list_length, g->work_room);
    }
    // Only this IC is wired here; prog_share_entry gives the entry's other ICs the same group and
    // layout.
    e->group = g;
    e->array = la;
    e->layout = layout;
    e->oe_position = g->oe_position;
    return g;
}

namespace {

// Every buffer gets one byte beyond its size, so a zero size still gets a block. race_next holds
// two n-wide vectors, the second at race_next + n.
void give_state(ProgPart* p, const ProgGroup* g) {
    const FfFunction& r = g->reg;
    p->state = ff_new_state(&r);
    p->work = sim_run_blocks<uint8_t>(static_cast<size_t>(r.state_size) + 1);
    p->inputs = sim_run_blocks<uint8_t>(static_cast<size_t>(p->array->work_size) + 1);
    p->next = sim_run_blocks<uint8_t>(static_cast<size_t>(p->array->work_size) + 1);
    p->config = sim_run_blocks<uint8_t>(static_cast<size_t>(r.stages) + 1);
    p->path = sim_run_blocks<uint8_t>(static_cast<size_t>(p->outputs) + 1);
    p->previous = sim_run_blocks<uint8_t>(static_cast<size_t>(r.stages) + 1);
    // previous starts all X, so a hold check before any clock edge compares against an unknown
    // register.
    std::memset(p->previous, LEVEL_X, static_cast<size_t>(r.stages));
    p->race_inputs = sim_run_blocks<uint8_t>(static_cast<size_t>(p->array->work_size) + 1);
    p->race_next = sim_run_blocks<uint8_t>(2 * static_cast<size_t>(r.stages) + 1);
    p->race_check = 1;
}

}  // namespace

// Only stages and clock mode come from the group; every other field is fixed. ff_layout must run
// first, because the state_size check and give_state both read what it fills in.
void prog_layout_register(ProgPart* e, ProgGroup* g, const char* model) {
    FfFunction& r = g->reg;
    r.stages = g->stages;
    r.clock_mode = g->clock_mode;
    r.common_level = 2;
    r.two_data = 0;
    r.state_factor = 0;
    r.inverted = 0;
    r.inverting = 0;
    r.clocks = 1;
    r.groups = 1;
    r.set_reset = 6;    // none: the models reset through their arrays
    r.stage_pins = 0;
    r.data_per_stage = 0;
    const char* why = nullptr;
    if (!ff_layout(&r, &why)) mg_refuse(e, "%s: %s", model, why);
    r.vector_size = e->array->work_size;
    if (g->state_room < r.state_size) {
        mg_refuse(e, "%s: a state of %d levels, the register needs %d", model, g->state_room, r.state_size);
    }
    give_state(e, g);
}

// A count of 1 checks only this IC's pins. Each further IC gets its own copy of the arrays so it
// can load its own content, while the layout stays shared and its users count grows by one per IC.
void prog_share_entry(ProgPart* e, int count, int inputs, int outputs) {
    mg_check_pins(e, inputs, outputs);
    for (int i = 1; i < count; ++i) {
        auto* other = static_cast<ProgPart*>(mg_next_ic(e));
        mg_check_pins(other, inputs, outputs);
        other->group = e->group;
        other->array = la_copy(e->array);
        other->layout = e->layout;
        other->oe_position = e->oe_position;
        e->layout->users += 1;
        give_state(other, e->group);
    }
}

// Any level above LEVEL_HIGH, such as Z or unconnected, reads as X.
uint8_t prog_pin(Element* e, int pin) {
    int level = elem_pin_level(e, pin);
    return static_cast<uint8_t>(level <= LEVEL_HIGH ? level : LEVEL_X);
}

// Each array evaluates in place and leaves its outputs right after its inputs. Those outputs are
// moved to the front to become the next array's inputs; memmove is used because the ranges can
// overlap. For example, an array with 16 inputs and 8 outputs has work[16..23] moved to
// work[0..7]. count must be at least 1.
void prog_run_cascade(LogicArray* la, const uint8_t* inputs, int count, uint8_t* out) {
    std::memcpy(la->work, inputs, static_cast<size_t>(la->inputs[0]));
    for (int a = 0; a < count; ++a) {
        la_evaluate_array(la, a);
        std::memmove(la->work, la->work + la->inputs[a], static_cast<size_t>(la->outputs[a]));
    }
    std::memcpy(out, la->work, static_cast<size_t>(la->outputs[count - 1]));
}

void prog_require_content(const ProgPart* p) {
    if (!p->loaded || !p->group) {
        sim_error_procedure("TVK620  PLA/PAL data not loaded. Maybe a missing <library>.SPC file");
    }
}

// Pins beyond the IC's outputs are ignored. An unchanged level is not driven, so path records only
// real changes, and delay_mean later takes that path as its row.
void prog_drive(ProgPart* p, int pin, uint8_t level, ProgPath path) {
    if (pin > p->outputs) return;
    if (elem_pin_level_with_z(p, pin) == level) return;
    p->path[pin - 1] = path;
    p->cls->drive_output(p, pin, level);
}

// Only a pending change to a known level is turned to X in place. In every other case, the pin is
// driven normally.
void prog_drive_violated(ProgPart* p, int pin, uint8_t level, ProgPath path) {
    SignalProcess* pending = elem_newest(p, pin);
    if (level == LEVEL_X && pin <= p->outputs && tim_is_pending(pending) && sig_level(pending) != LEVEL_X) {
        elem_drive_undefined(p, pin);
        return;
    }
    prog_drive(p, pin, level, path);
}

bool prog_checks(const Element* e) { return !sim_run().params.race_off && e->race_check; }

// Three conditions must hold: the change must be on the clock pin, the clock must reach level
// clock_mode % 2 (1 for modes 1 and 3, 0 for modes 0 and 2), and its earlier level must be known.
bool prog_active_edge(ProgPart* p, int clock) {
    const FfFunction& r = p->group->reg;
    return sim_run().current_pin == clock && elem_pin_level(p, clock) == r.clock_mode % 2 &&
           ff_clock_before(p, &r, &p->state, 0, clock) <= LEVEL_HIGH;
}

uint8_t prog_previous_pin(Element* e, int pin) {
    int level = elem_previous_pin_level(e, pin);
    return static_cast<uint8_t>(level <= LEVEL_HIGH ? level : LEVEL_X);
}

namespace {

const char* const kSetUp = "Set-up time violation";
const char* const kHold = "Hold time violation";

// Data pin `pin` (positive) checked against the clock with (a, b) as the check takes them,
// when the next values over `q` with its earlier level differ from `next`, those over its
// present level; a violation makes the differing bits X in `out`. Whether it did.
bool race(ProgPart* p, ProgNextValues next_values, int pin, int a, int b, const char* title, const uint8_t* q,
          const uint8_t* next, uint8_t* out) {
    // The racing vector is written into the second half of race_next. Timing is checked only when
    // the earlier pin level would have loaded different values, so a pin that cannot change the
    // register is never reported.
    int n = p->group->stages;
    uint8_t* racing = p->race_next + n;
    next_values(p, q, pin, racing);
    bool any = false;
    for (int k = 0; k < n; ++k) any = any || racing[k] != next[k];
    if (!any || !tim_check_timing(p, a, b, title)) return false;
    for (int k = 0; k < n; ++k) {
        if (racing[k] != next[k]) out[k] = LEVEL_X;
    }
    return true;
}

}  // namespace

// On an edge, the reference next values over before are computed once and compared for each data
// pin in turn.
bool prog_race_analysis(ProgPart* p, ProgNextValues next_values, bool edge, int data_pins, int clock,
                        const uint8_t* before, uint8_t* q) {
    int n = p->group->stages;
    int pin = sim_run().current_pin;
    bool checks = prog_checks(p);
    uint8_t* next = p->race_next;
    bool undefined = false;
    if (edge) {
        if (checks) {
            next_values(p, before, 0, next);
            for (int d = 1; d <= data_pins; ++d) {
                // race comes first in the expression, so every data pin is checked even after one
                // has already violated.
                undefined = race(p, next_values, d, -d, clock, kSetUp, before, next, q) || undefined;
            }
        }
        // previous is refreshed on every active edge, even with the checks off. Later hold checks
        // therefore always compare against the register found at the latest edge.
        std::memcpy(p->previous, before, static_cast<size_t>(n));
    } else if (checks && pin < 0 && -pin <= data_pins) {
        // What the edge loaded came from the register it found, which the kept copy holds.
        next_values(p, p->previous, 0, next);
        undefined = race(p, next_values, -pin, clock, pin, kHold, p->previous, next, q);
    }
    return undefined;
}

// The architecture fuses are cleared before loading, so content that has none leaves them 0.
// Because layout is set to null afterwards, a second load on the same IC is refused at the first
// check.
void prog_load_content(ProgPart* p, void (*decode)(ProgPart* p, const uint8_t* fuses, int count)) {
    if (!p->array || !p->layout) mg_refuse(p, "user parameters without the model's arrays");
    std::memset(p->layout->extra_fuses, 0, static_cast<size_t>(p->layout->extra_count) + 1);
    pla_load_content(p, p->array, p->layout, nullptr);
    if (decode) decode(p, p->layout->extra_fuses, p->layout->extra_count);
    p->loaded = 1;
    // The last IC of the entry to load its content lets the layout go.
    p->layout->users -= 1;
    p->layout = nullptr;
}

// The state is loaded at the register's output slice. On success, each group's remembered clock
// level becomes LOW, so the next rise is judged from 0. A failed load returns 0 and leaves the
// clock levels alone.
int prog_stimuli_set(Element* e, int32_t index, int32_t value) {
    auto* p = static_cast<ProgPart*>(e);
    prog_require_content(p);
    const FfFunction& r = p->group->reg;
    if (!ff_load_state(p->state.level + r.output_at, p->state.cause + r.output_at, r.stages, index, value)) return 0;
    std::memset(p->state.clock_level, LEVEL_LOW, static_cast<size_t>(r.groups));
    return 1;
}

// Pins outside the type's or IC's outputs get ic_delay_mean's value. For any other pin, the row is
// the output's recorded path, or the timing code's last row when none is recorded.
double prog_delay_mean(Element* e, int pin, int from, int to, int trigger, int trigger_level) {
    double mean = ic_delay_mean(e, pin, from, to, trigger, trigger_level);
    ComponentType* t = e->component_type;
    auto* p = static_cast<ProgPart*>(e);
    if (!t || pin < 1 || pin > t->outputs || pin > p->outputs) return mean;
    int row = p->path[pin - 1] ? p->path[pin - 1] : tim_last_row();
    int column = tim_last_column();
    int kind = tim_transition_kind(from, to);
    // For a change from X or Z (kinds 6 and up), the column is the base field of the pin's second
    // output word plus the nibble at bits 4 * (kind - 6). For example, kind 7 adds bits 4 to 7.
    if (t->tables && kind >= 6) {
        uint32_t second = t->output_words[2 * (pin - 1) + 1];
        column = static_cast<int>(((second >> OUT_BASE_SHIFT) & OUT_BASE_MASK) + ((second >> (4 * (kind - 6))) & 0xFu));
    }
    // Row and column are clamped to the table limits and stored. A cell outside the type's delay
    // table yields 0 before load_delay adjusts it.
    if (row >= CTYPE_MAX_ROWS) row = CTYPE_MAX_ROWS - 1;
    if (column >= CTYPE_MAX_COLUMNS) column = CTYPE_MAX_COLUMNS - 1;
    tim_set_last_row_column(row, column);
    mean = 0.0;
    if (row < t->delay_rows && column < t->delay_columns) mean = t->mean_table[row * t->delay_columns + column];
    if (e->cls->load_delay) mean = e->cls->load_delay(e, mean, pin, kind);
    return mean;
}

// PAL: array 1 reads the input pins and the register in the columns of the part's fuse map;
// arrays 1 .. N - 1 give the next register values; array N the output pins from the
// register, the entries of the input-position list and the output-enable pin.
//
// Its timing checks are the race analysis of its data pins (prog_race_analysis).
namespace {

// Array 1's position (from 0) of register bit 0: the fuse-map columns 10 - n + 2k (16 inputs)
// or 12 - n + 2k (20 inputs), counted from 1, hold register bit k.
int first_register_position(const LogicArray* la, int n) { return (la->inputs[0] == 16 ? 9 : 11) - n; }

// Register positions are first, first + 2, and so on up to first + 2(n - 1). For example, with 16
// inputs and n = 4, first is 5, giving positions 5, 7, 9 and 11; with 16 inputs and n = 8, first
// is 1, giving positions 1 to 15.
bool is_register_position(const LogicArray* la, int n, int position) {
    int first = first_register_position(la, n);
    return position >= first && position <= first + 2 * (n - 1) && (position - first) % 2 == 0;
}

// The data pins are -1 .. -(i - n); the clock comes after them.
int data_pins(const ProgPart* p) { return p->array->inputs[0] - p->group->stages; }
// For example, with 16 inputs and n = 8 there are 8 data pins, and the clock is pin -9.
int clock_pin(const ProgPart* p) { return -(data_pins(p) + 1); }

// Array 1's vector from the data pins and the register `q`; data pin `racing` (0: none) is
// taken at its level before its newest transition.
void fill_inputs(ProgPart* p, uint8_t* v, const uint8_t* q, int racing) {
    LogicArray* la = p->array;
    int n = p->group->stages;
    int pin = 1;
    for (int pos = 0; pos < la->inputs[0]; ++pos) {
        if (is_register_position(la, n, pos)) {
            v[pos] = q[(pos - first_register_position(la, n)) / 2];
        } else {
            v[pos] = pin == racing ? prog_previous_pin(p, -pin) : prog_pin(p, -pin);
            ++pin;
        }
    }
}

// This works in race_inputs and race_next, leaving p->inputs and p->next alone as ProgNextValues
// requires, and runs arrays 1 to N - 1.
void next_values(ProgPart* p, const uint8_t* q, int racing, uint8_t* next) {
    LogicArray* la = p->array;
    fill_inputs(p, p->race_inputs, q, racing);
    prog_run_cascade(la, p->race_inputs, la->arrays - 1, next);
}

void pal_read_model_parameters(Element* e, int count) {
    auto* p = static_cast<ProgPart*>(e);
    ProgGroup* g = prog_read_group(p, "PAL");
    LogicArray* la = p->array;
    int i = la->inputs[0];
    int n = g->stages;
    if (la->arrays < 2) mg_refuse(e, "PAL: %d array, at least 2 needed", la->arrays);
    int last = la->arrays - 1;
    if (i != 16 && i != 20) mg_refuse(e, "PAL: array 1 reads %d values, not 16 or 20", i);
    // The width is at most 8, which fits pal_evaluate's before buffer.
    if (n != 4 && n != 6 && n != 8) mg_refuse(e, "PAL: %d registers, not 4, 6 or 8", n);
    if (la->outputs[last - 1] != n) {
        mg_refuse(e, "PAL: array %d gives %d values, the register has %d bits", last, la->outputs[last - 1], n);
    }
    // The output array reads the register, then the list entries, then the output-enable level, in
    // the order pal_evaluate fills them.
    if (la->inputs[last] != n + g->list_length + 1) {
        mg_refuse(e, "PAL: the output array reads %d values, the register, the list and the output enable give %d",
                  la->inputs[last], n + g->list_length + 1);
    }
    // The data pins fill array 1's other positions; the clock comes just before the output enable.
    int pins = i - n + 2;
    // For example, with 16 inputs and n = 8, pins is 10: data pins -1 to -8, the clock at -9 and
    // the output enable at -10.
    if (g->oe_position != pins) {
        mg_refuse(e, "PAL: the output enable is input %d, the part's is %d", g->oe_position, pins);
    }
    // The engine sees no data pins: their set-up and hold are the race analysis's.
    g->reg.data_first = static_cast<int16_t>(i - n + 1);
    g->reg.data_count = 0;
    prog_layout_register(p, g, "PAL");
    prog_share_entry(p, count, pins, la->outputs[last]);
}

void pal_read_user_parameters(Element* e) { prog_load_content(static_cast<ProgPart*>(e), nullptr); }

void pal_evaluate(Element* e) {
    auto* p = static_cast<ProgPart*>(e);
    prog_require_content(p);
    const ProgGroup* g = p->group;
    const FfFunction& r = g->reg;
    LogicArray* la = p->array;
    int n = g->stages;
    int last = la->arrays - 1;
    uint8_t* q = p->state.level + r.output_at;
    uint8_t before[8];
    std::memcpy(before, q, static_cast<size_t>(n));
    // The edge must be judged before ff_evaluate, which loads the register and updates the
    // remembered clock level.
    bool edge = prog_active_edge(p, clock_pin(p));

    fill_inputs(p, p->inputs, q, 0);
    prog_run_cascade(la, p->inputs, last, p->next);
    ff_evaluate(e, &r, &p->state, p->next, p->work, FF_WARN_SHIFTCOUNT, g->clock_text);
    bool undefined = prog_race_analysis(p, next_values, edge, data_pins(p), clock_pin(p), before, q);

    for (int k = 0; k < n; ++k) la->work[k] = q[k];
    // List entries are 1-based positions into this evaluation's array-1 vector.
    for (int k = 0; k < g->list_length; ++k) la->work[n + k] = p->inputs[g->list[k] - 1];
    la->work[n + g->list_length] = prog_pin(e, -p->oe_position);
    la_evaluate_array(la, last);
    // The output array's results follow its inputs in work.
    const uint8_t* out = la->work + la->inputs[last];
    for (int k = 0; k < la->outputs[last]; ++k) {
        if (undefined) prog_drive_violated(p, k + 1, out[k], PROG_PATH_COMBINATIONAL);
        else prog_drive(p, k + 1, out[k], PROG_PATH_COMBINATIONAL);
    }
}

// The state is cleared but nothing is evaluated, so no output is driven until the first pin
// change.
void pal_initial_evaluation(Element* e) {
    auto* p = static_cast<ProgPart*>(e);
    prog_require_content(p);
    ff_clear_state(&p->group->reg, &p->state);
}

}  // namespace

namespace {

void prog_init(ProgPart* p) {
    p->group = nullptr;
    p->array = nullptr;
    p->layout = nullptr;
    p->loaded = 0;
    p->oe_position = 0;
    p->state = FfState{};
    p->work = p->inputs = p->next = p->config = p->path = nullptr;
    p->previous = p->race_inputs = p->race_next = nullptr;
    p->syn = p->ac0 = p->mode = 0;
    p->reset_term = LEVEL_X;
    p->released_by = 0;
    p->race_check = 1;
}

}  // namespace

Element* prog_new(const ProgOperations& ops) {
    auto* p = mem_new<ProgPart>();
    if (!p) sim_error_procedure("Not enough memory. Cannot proceed.");
    ic_init_class(p);
    // The class operations are written only when evaluate is not already this model's, so later
    // parts of the same model leave them as they are. A null delay_mean keeps the IC default.
    if (p->cls->evaluate != ops.evaluate) {
        p->cls->evaluate = ops.evaluate;
        p->cls->initial_evaluation = ops.initial_evaluation;
        p->cls->read_model_parameters = ops.read_model_parameters;
        p->cls->read_user_parameters = ops.read_user_parameters;
        p->cls->stimuli_set = prog_stimuli_set;
        if (ops.delay_mean) p->cls->delay_mean = ops.delay_mean;
    }
    prog_init(p);
    return p;
}

// Unlike PAL's initial evaluation, this one evaluates right after clearing, so combinational
// outputs are driven at once.
void prog_initial_evaluation(Element* e) {
    auto* p = static_cast<ProgPart*>(e);
    prog_require_content(p);
    ff_clear_state(&p->group->reg, &p->state);
    e->cls->evaluate(e);
}

Element* pal_new() {
    return prog_new({pal_evaluate, pal_initial_evaluation, pal_read_model_parameters, pal_read_user_parameters, nullptr});
}
