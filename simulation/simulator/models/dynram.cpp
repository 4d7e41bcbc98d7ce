// DYNRAM: a 256K x 1 dynamic RAM with nibble mode, late write and refresh supervision.
#include "simulation/simulator/models/dynram.h"

#include "simulation/simulator/check.h"
#include "simulation/simulator/ic.h"
#include "simulation/simulator/models/model_group.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/sqs.h"

namespace {

const char* const CHECK_TITLE = "Timing violation";
constexpr int PIN_D = -1, PIN_RAS = -2, PIN_CAS = -3, PIN_W = -4, PIN_A0 = -5;
// A0 is pin -5, so A8 is pin -13, the last of the nine address inputs.
constexpr int PIN_A8 = PIN_A0 - 8;


// cas_cycles counts the falling CAS edges of the current RAS cycle and is cleared at each RAS
// edge, so the second CAS of a RAS cycle is the first one treated as a nibble cycle.
bool nibble_mode(const Dynram* r) { return r->cas_cycles > 1; }

// A check of pin a against pin b; in nibble mode with the model's timing values.
bool violated(Dynram* r, int a, int b) {
    if (!nibble_mode(r)) return tim_check_timing(r, a, b, CHECK_TITLE) != 0;
    // In nibble mode the check runs with the model group's eight values in the swap object, which
    // lives until the function returns.
    MemTimingSwap swap(r, r->nibble_values, 8);
    return tim_check_timing(r, a, b, CHECK_TITLE) != 0;
}

// A0 ... A7 against the strobe, -1 when one is X or fails its check.
int32_t latch_address(Dynram* r, int strobe) {
    // The loop does not stop at the first failure, so every address pin gets its own check.
    int32_t address = mem_address(r, -PIN_A0, 8);
    for (int i = 0; i < 8; ++i)
        if (violated(r, PIN_A0 - i, strobe)) address = -1;
    return address;
}

// A8 against the strobe: its level, X after a failed check.
int latch_a8(Dynram* r, int strobe) {
    int level = elem_pin_level(r, PIN_A8);
    return violated(r, PIN_A8, strobe) ? LEVEL_X : level;
}

void write_bit(Dynram* r, int level) { mem_dram_write(&r->store, r->row, r->column, r->nibble, level); }

void ras_changed(Dynram* r, int level, int previous) {
    if (mem_falls(level, previous)) {
        // The result is ignored: the check is made for its report, and the cycle is still decoded.
        violated(r, PIN_RAS, PIN_RAS);
        r->cas_cycles = 0;
        // CAS already low when RAS falls selects a refresh cycle, and no address is latched.
        if (elem_pin_level(r, PIN_CAS) == LEVEL_LOW) {
            // CAS before RAS: the row is the internal counter's, all 256 rows in turn.
            r->refresh_cycle = 1;
            r->cycle_row = r->refresh_counter;
            // Wraps from 255 back to 0, so 256 refresh cycles cover every row.
            r->refresh_counter = (r->refresh_counter + 1) % DYNRAM_ROWS;
            return;
        }
        r->refresh_cycle = 0;
        r->row = latch_address(r, PIN_RAS);
        int a8 = latch_a8(r, PIN_RAS);
        // Until CAS falls, nibble holds only the row's A8. The falling CAS turns it into 2 x
        // column A8 + row A8.
        r->nibble = a8 == LEVEL_X ? -1 : a8;   // the row's half of the bit index
        r->cycle_row = r->row;
    } else if (mem_rises(level, previous)) {
        bool failed = violated(r, PIN_RAS, PIN_RAS);
        // The refresh deadline is set only when the rising RAS passes its check and the row is
        // known. A row left at -1 by a bad address sets nothing.
        if (!failed && r->cycle_row >= 0) mem_refresh_set(&r->store.refresh, r->cycle_row, sqs_now() + MEM_REFRESH_TIME);
        r->cycle_row = -1;
        r->refresh_cycle = 0;
        r->cas_cycles = 0;
    }
}

void cas_changed(Dynram* r, int level, int previous) {
    if (mem_rises(level, previous)) {
        violated(r, PIN_CAS, PIN_CAS);
        // A rising CAS floats the data output, whatever the cycle did.
        mem_drive_if_changed(r, 1, LEVEL_Z, false);
        return;
    }
    // Only a falling CAS while RAS is low counts, and never in a refresh cycle.
    if (!mem_falls(level, previous) || elem_pin_level(r, PIN_RAS) != LEVEL_LOW || r->refresh_cycle) return;
    r->cas_cycles += 1;
    if (!nibble_mode(r)) {
        r->column = latch_address(r, PIN_CAS);
        int a8 = latch_a8(r, PIN_CAS);
        violated(r, PIN_RAS, PIN_CAS);
        // For example, row A8 1 and column A8 0 give bit 1, and row A8 1 with column A8 1 gives
        // bit 3. An undefined half makes the bit -1.
        r->nibble = (a8 == LEVEL_X || r->nibble < 0) ? -1 : 2 * a8 + r->nibble;
    } else {
        violated(r, PIN_CAS, PIN_CAS);
        // Steps 0 -> 1 -> 2 -> 3 -> 0. A bit of 3 becomes 0 on the next nibble cycle, and -1 stays
        // -1.
        if (r->nibble >= 0) r->nibble = (r->nibble + 1) % 4;
    }
    int w = elem_pin_level(r, PIN_W);
    if (w == LEVEL_HIGH) {
        for (int bit = 0; bit < 4; ++bit)
            r->nibble_register[bit] = static_cast<uint8_t>(mem_dram_level(&r->store, r->row, r->column, bit));
        int out = r->nibble < 0 ? int{LEVEL_X} : int{r->nibble_register[r->nibble]};
        mem_drive_if_changed(r, 1, out, false);
    } else if (w == LEVEL_LOW) {
        int data = elem_pin_level(r, PIN_D);
        // Short-circuit: when the data check fails, the write-enable check is not made.
        if (violated(r, PIN_D, PIN_CAS) || violated(r, PIN_W, PIN_CAS)) data = LEVEL_X;
        write_bit(r, data);
    } else {
        // W is X, so whether a write happened is unknown and the addressed bit becomes X.
        write_bit(r, LEVEL_X);
    }
}

void w_changed(Dynram* r, int level, int previous) {
    bool ras = elem_pin_level(r, PIN_RAS) == LEVEL_LOW;
    bool cas = elem_pin_level(r, PIN_CAS) == LEVEL_LOW;
    if (r->refresh_cycle) return;
    if (level == LEVEL_X) {
        if (ras && cas) write_bit(r, LEVEL_X);
    } else if (mem_falls(level, previous)) {
        if (ras && cas) {
            write_bit(r, elem_pin_level(r, PIN_D));   // late write
        } else if (ras != cas && violated(r, ras ? PIN_CAS : PIN_RAS, PIN_W)) {
            write_bit(r, LEVEL_X);
        }
    } else if (mem_rises(level, previous) && ras && cas) {
        bool failed = violated(r, PIN_CAS, PIN_W);
        if (violated(r, PIN_W, PIN_W)) failed = true;
        // Against RAS only outside nibble mode: a nibble cycle's W is far from RAS by design.
        if (!nibble_mode(r) && violated(r, PIN_RAS, PIN_W)) failed = true;
        if (failed) write_bit(r, LEVEL_X);
    }
}

void evaluate(Element* e) {
    auto* r = static_cast<Dynram*>(e);
    MemInputChange change;
    // Only input changes that mem_dram_input_change reports are decoded below.
    if (!mem_dram_input_change(e, &r->store, &change)) return;
    const int pin = change.pin, level = change.level, previous = change.previous;
    switch (pin) {
    case PIN_RAS:
        ras_changed(r, level, previous);
        break;
    case PIN_CAS:
        cas_changed(r, level, previous);
        break;
    case PIN_W:
        w_changed(r, level, previous);
        break;
    case PIN_D:
        // A data change during an early write with both strobes low is checked against both
        // strobes. A failed check overwrites the stored bit with X.
        if (elem_pin_level(e, PIN_W) == LEVEL_LOW && elem_pin_level(e, PIN_RAS) == LEVEL_LOW &&
            elem_pin_level(e, PIN_CAS) == LEVEL_LOW && !r->refresh_cycle &&
            (violated(r, PIN_CAS, PIN_D) || violated(r, PIN_RAS, PIN_D))) {
            write_bit(r, LEVEL_X);
        }
        break;
    default:
        break;
    }
}

void initial_evaluation(Element* e) {
    auto* r = static_cast<Dynram*>(e);
    r->row = -1;
    r->column = -1;
    r->nibble = -1;
    r->cycle_row = -1;
    // CAS-before-RAS refreshes start at row 0.
    r->refresh_counter = 0;
    r->cas_cycles = 0;
    r->refresh_cycle = 0;
    for (uint8_t& bit : r->nibble_register) bit = LEVEL_X;
    ic_pair_pins(e);
}

void read_model_parameters(Element* e, int count) {
    // The reals go to nibble_values, which violated() swaps in for nibble cycles.
    mem_read_shared_reals(e, count, "nibble-mode timing value", 13, 1, &Dynram::nibble_values);
}

}  // namespace

Element* dynram_new() {
    auto* r = mem_new_model<Dynram>();
    // The class is shared, so its slots are written only by the first instance. Later instances
    // find evaluate already installed.
    if (r->cls->evaluate != evaluate) {
        r->cls->evaluate = evaluate;
        r->cls->initial_evaluation = initial_evaluation;
        r->cls->read_model_parameters = read_model_parameters;
    }
    // 256 rows x 256 columns of four-bit nibbles make 262144 bits, the 256K of the part.
    mem_dram_init(&r->store, DYNRAM_ROWS, DYNRAM_COLUMNS);
    r->race_check = 1;
    return r;
}
