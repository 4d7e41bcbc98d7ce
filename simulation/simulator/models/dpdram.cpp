// DPDRAM: the dual-port dynamic RAM's cycles, serial port and refresh.
#include "simulation/simulator/models/dpdram.h"

#include <cstring>

#include "simulation/simulator/check.h"
#include "simulation/simulator/ic.h"
#include "simulation/simulator/models/model_group.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/sqs.h"

namespace {

const char* const CHECK_TITLE = "Timing violation";
constexpr int PIN_D1 = -1, PIN_SD1 = -5, PIN_RAS = -9, PIN_CAS = -10, PIN_W = -11, PIN_TR = -12;
constexpr int PIN_SC = -13, PIN_SE = -14, PIN_A0 = -15, PIN_A8 = -23;
constexpr int PIN_D3 = PIN_D1 - 2;
constexpr int ADDRESS_BITS = 9;


bool violated(Dpdram* r, int a, int b) { return tim_check_timing(r, a, b, CHECK_TITLE) != 0; }

// A check with model value `value` (0..2) standing for the type's timing value `pair`.
bool violated_with(Dpdram* r, int a, int b, int value, int pair) {
    MemTimingSwap swap(r, &r->values[value], 1, pair);
    return violated(r, a, b);
}

int level_of(Dpdram* r, int pin) { return elem_pin_level(r, pin); }

// A0 ... A8 (A8 the most significant) tested for set-up against the strobe; -1 when one is X
// or fails its check.
int32_t latch_address(Dpdram* r, int strobe) {
    int32_t address = mem_address(r, -PIN_A0, ADDRESS_BITS);
    for (int i = 0; i < ADDRESS_BITS; ++i)
        if (violated(r, PIN_A0 - i, strobe)) address = -1;
    return address;
}

void serial_undefined(Dpdram* r) { std::memset(r->serial, LEVEL_X, DPDRAM_SERIAL_WORDS * 4); }

void drive_port(Dpdram* r, int first_output, const int* levels) {
    for (int k = 0; k < 4; ++k) mem_drive_if_changed(r, first_output + k, levels[k], false);
}

void drive_port_level(Dpdram* r, int first_output, int level) {
    const int levels[4] = {level, level, level, level};
    drive_port(r, first_output, levels);
}

bool is_transfer(DpdramCycle c) {
    return c == DpdramCycle::read_transfer || c == DpdramCycle::write_transfer ||
           c == DpdramCycle::pseudo_write_transfer || c == DpdramCycle::undefined_transfer;
}

// A random-access write of `data` into the addressed word through the write-per-bit mask.
void write_word(Dpdram* r, const int* data) {
    for (int bit = 0; bit < 4; ++bit) {
        int level = data[bit];
        if (r->write_at_ras == LEVEL_LOW) {
            if (r->mask[bit] == LEVEL_LOW) continue;
            if (r->mask[bit] != LEVEL_HIGH) level = LEVEL_X;
        } else if (r->write_at_ras != LEVEL_HIGH) {
            level = LEVEL_X;
        }
        mem_dram_write(&r->store, r->row, r->column, bit, level);
    }
}

// The write-per-bit mask from the random-access data inputs, each tested against RAS; a
// failure (or the write enable at X) leaves X where the mask differed from the input.
void load_mask(Dpdram* r) {
    for (int bit = 0; bit < 4; ++bit) {
        int input = level_of(r, PIN_D1 - bit);
        bool bad = violated(r, PIN_D1 - bit, PIN_RAS) || r->write_at_ras != LEVEL_LOW;
        if (!bad) {
            r->mask[bit] = static_cast<uint8_t>(input);
        } else if (r->mask[bit] != input) {
            r->mask[bit] = LEVEL_X;
        }
    }
}

// The cycle chosen by TR, W and SE at the falling RAS (CAS at 1), each tested against RAS.
void decode_cycle(Dpdram* r) {
    int tr = level_of(r, PIN_TR);
    int w = level_of(r, PIN_W);
    int se = level_of(r, PIN_SE);
    bool tr_bad = violated_with(r, PIN_TR, PIN_RAS, 2, 4);
    bool w_bad = violated(r, PIN_W, PIN_RAS);
    bool se_bad = violated(r, PIN_SE, PIN_RAS);
    if (tr_bad || (tr != LEVEL_LOW && tr != LEVEL_HIGH)) {
        r->cycle = DpdramCycle::undefined;
    } else if (tr == LEVEL_HIGH) {
        r->cycle = DpdramCycle::random_access;
        r->write_at_ras = static_cast<uint8_t>(w_bad ? int{LEVEL_X} : w);
        if (r->write_at_ras != LEVEL_HIGH) load_mask(r);
    } else if (w_bad || (w != LEVEL_LOW && w != LEVEL_HIGH)) {
        r->cycle = DpdramCycle::undefined;
    } else if (w == LEVEL_HIGH) {
        r->cycle = DpdramCycle::read_transfer;
    } else if (!se_bad && se == LEVEL_LOW) {
        r->cycle = DpdramCycle::write_transfer;
    } else if (!se_bad && se == LEVEL_HIGH) {
        r->cycle = DpdramCycle::pseudo_write_transfer;
    } else {
        r->cycle = DpdramCycle::undefined_transfer;
        serial_undefined(r);
    }
}

void ras_changed(Dpdram* r, int level, int previous) {
    if (mem_falls(level, previous)) {
        bool failed = violated(r, PIN_RAS, PIN_RAS);
        if (violated(r, PIN_CAS, PIN_RAS)) failed = true;
        r->column = -1;
        if (level_of(r, PIN_CAS) == LEVEL_LOW) {
            // CAS before RAS: the row is the internal counter's, all 512 rows in turn.
            r->cycle = DpdramCycle::refresh;
            r->cycle_row = r->refresh_counter;
            r->refresh_counter = (r->refresh_counter + 1) % DPDRAM_ROWS;
            if (failed) {
                r->cycle = DpdramCycle::undefined;
                r->cycle_row = -1;
                serial_undefined(r);
            }
            return;
        }
        r->row = latch_address(r, PIN_RAS);
        decode_cycle(r);
        if (failed) r->row = -1;
        r->cycle_row = r->row;
    } else if (mem_rises(level, previous)) {
        bool failed = violated(r, PIN_RAS, PIN_RAS);
        if (!failed && r->cycle_row >= 0)
            mem_refresh_set(&r->store.refresh, r->cycle_row, sqs_now() + MEM_REFRESH_TIME);
        r->cycle_row = -1;
        r->cycle = DpdramCycle::none;
    }
}

// A random-access write: the data inputs, each tested for set-up against the strobe that
// takes them (CAS in an early write, the write enable in a late one), through the mask; all X
// when `undefined`.
void write_data(Dpdram* r, int strobe, bool undefined) {
    int data[4];
    for (int bit = 0; bit < 4; ++bit) {
        data[bit] = level_of(r, PIN_D1 - bit);
        if (undefined || violated(r, PIN_D1 - bit, strobe)) data[bit] = LEVEL_X;
    }
    write_word(r, data);
}

// The falling CAS of a random-access cycle: a read with the write enable at 1, else an early
// write (the write enable tested against CAS).
void random_access(Dpdram* r) {
    int w = level_of(r, PIN_W);
    if (w == LEVEL_HIGH) {
        int out[4];
        for (int bit = 0; bit < 4; ++bit) out[bit] = mem_dram_level(&r->store, r->row, r->column, bit);
        drive_port(r, 1, out);
        return;
    }
    write_data(r, PIN_CAS, w != LEVEL_LOW || violated(r, PIN_W, PIN_CAS));
}

// A write transfer: the serial register into the row.
void serial_to_row(Dpdram* r) {
    if (r->row < 0) {
        mem_dram_write(&r->store, -1, 0, 0, LEVEL_X);
        return;
    }
    for (int32_t column = 0; column < DPDRAM_COLUMNS; ++column)
        for (int bit = 0; bit < 4; ++bit)
            mem_dram_write(&r->store, r->row, column, bit, r->serial[column * 4 + bit]);
}

void cas_changed(Dpdram* r, int level, int previous) {
    if (mem_rises(level, previous)) {
        if (r->cycle == DpdramCycle::refresh) {
            violated_with(r, PIN_RAS, PIN_CAS, 0, 2);
        } else if (r->cycle == DpdramCycle::random_access) {
            violated_with(r, PIN_CAS, PIN_CAS, 1, 3);
        } else {
            violated(r, PIN_CAS, PIN_CAS);
        }
        drive_port_level(r, 1, LEVEL_Z);
        return;
    }
    if (!mem_falls(level, previous) || level_of(r, PIN_RAS) != LEVEL_LOW) return;
    switch (r->cycle) {
    case DpdramCycle::random_access:
        r->column = latch_address(r, PIN_CAS);
        random_access(r);
        break;
    case DpdramCycle::write_transfer:
        r->column = latch_address(r, PIN_CAS);
        serial_to_row(r);
        r->pointer = r->column;
        r->serial_mode = DpdramSerialMode::write;
        r->serial_enable_failed = 0;
        break;
    case DpdramCycle::pseudo_write_transfer:
        r->column = latch_address(r, PIN_CAS);
        r->pointer = r->column;
        r->serial_mode = DpdramSerialMode::write;
        r->serial_enable_failed = 0;
        break;
    case DpdramCycle::undefined_transfer:
        r->column = latch_address(r, PIN_CAS);
        r->pointer = r->column;
        break;
    case DpdramCycle::read_transfer:
        r->column = latch_address(r, PIN_CAS);   // the serial start, taken when TR rises
        break;
    case DpdramCycle::undefined:
        // Whatever the cycle was, a read gives X and anything else may have written the word.
        r->column = latch_address(r, PIN_CAS);
        if (level_of(r, PIN_W) == LEVEL_HIGH) {
            drive_port_level(r, 1, LEVEL_X);
        } else {
            mem_dram_write(&r->store, r->row, r->column, -1, LEVEL_X);
        }
        break;
    default:
        break;
    }
}

// TR rising in a read transfer: the row goes to the serial register.
void tr_changed(Dpdram* r, int level, int previous) {
    if (!mem_rises(level, previous) || r->cycle != DpdramCycle::read_transfer || level_of(r, PIN_RAS) != LEVEL_LOW)
        return;
    bool failed = violated(r, PIN_RAS, PIN_TR);
    if (violated(r, PIN_CAS, PIN_TR)) failed = true;
    if (r->last_address_pin != 0 && violated(r, r->last_address_pin, PIN_TR)) failed = true;
    if (violated(r, PIN_D3, PIN_TR)) failed = true;
    if (failed) {
        serial_undefined(r);
    } else {
        for (int32_t column = 0; column < DPDRAM_COLUMNS; ++column)
            for (int bit = 0; bit < 4; ++bit)
                r->serial[column * 4 + bit] = static_cast<uint8_t>(mem_dram_level(&r->store, r->row, column, bit));
    }
    r->pointer = r->column;
    if (r->serial_mode == DpdramSerialMode::write) drive_port_level(r, 5, LEVEL_X);
    r->serial_mode = DpdramSerialMode::read;
    r->cycle = DpdramCycle::none;   // done; the rising RAS still refreshes the row
}

void clock_changed(Dpdram* r, int level, int previous) {
    if (mem_falls(level, previous)) {
        if (!violated(r, PIN_SC, PIN_SC)) return;
        if (r->serial_mode == DpdramSerialMode::write && level_of(r, PIN_SE) == LEVEL_LOW) serial_undefined(r);
        r->pointer = -1;
        return;
    }
    if (!mem_rises(level, previous)) return;
    violated(r, PIN_SC, PIN_SC);
    if (r->serial_mode == DpdramSerialMode::read) {
        if (violated(r, PIN_TR, PIN_SC)) r->pointer = -1;
        int out[4];
        for (int bit = 0; bit < 4; ++bit)
            out[bit] = r->pointer < 0 ? int{LEVEL_X} : int{r->serial[r->pointer * 4 + bit]};
        drive_port(r, 5, out);
    } else if (r->serial_mode == DpdramSerialMode::write && level_of(r, PIN_SE) == LEVEL_LOW) {
        for (int bit = 0; bit < 4; ++bit) {
            int data = level_of(r, PIN_SD1 - bit);
            if (violated(r, PIN_SD1 - bit, PIN_SC) || r->serial_enable_failed) data = LEVEL_X;
            if (r->pointer >= 0) {
                r->serial[r->pointer * 4 + bit] = static_cast<uint8_t>(data);
            } else {
                serial_undefined(r);   // a word somewhere took the data
            }
        }
        drive_port_level(r, 5, LEVEL_X);
    }
    if (r->pointer >= 0) r->pointer = (r->pointer + 1) % DPDRAM_SERIAL_WORDS;
}

void serial_enable_changed(Dpdram* r, int level, int previous) {
    if (!mem_rises(level, previous)) return;
    bool writing = r->serial_mode == DpdramSerialMode::write;
    if (violated(r, PIN_SE, PIN_SE)) {
        r->serial_enable_failed = 1;
        if (is_transfer(r->cycle) || writing) {
            serial_undefined(r);
            r->pointer = -1;
        }
    }
    if (writing && violated(r, PIN_SC, PIN_SE)) {
        r->serial_enable_failed = 1;
        if (r->pointer >= 0) {
            std::memset(r->serial + r->pointer * 4, LEVEL_X, 4);
        } else {
            serial_undefined(r);
        }
        r->pointer = -1;
    }
}

// An address input changing while a strobe is low is tested for hold against it.
void address_changed(Dpdram* r, int pin) {
    r->last_address_pin = static_cast<int16_t>(pin);
    if (level_of(r, PIN_RAS) != LEVEL_LOW || r->cycle == DpdramCycle::refresh) return;
    if (violated(r, PIN_RAS, pin)) {
        r->row = -1;
        r->cycle_row = -1;
    }
    if (level_of(r, PIN_CAS) == LEVEL_LOW && violated(r, PIN_CAS, pin)) {
        r->column = -1;
        // The serial start the pointer was loaded from at CAS is X as well.
        if (r->cycle == DpdramCycle::write_transfer || r->cycle == DpdramCycle::pseudo_write_transfer ||
            r->cycle == DpdramCycle::undefined_transfer)
            r->pointer = -1;
    }
}

void evaluate(Element* e) {
    auto* r = static_cast<Dpdram*>(e);
    MemInputChange change;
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
        // A late write: the write enable falling with both strobes low takes the data; at X it
        // may have written anything.
        if (r->cycle == DpdramCycle::random_access && level_of(r, PIN_RAS) == LEVEL_LOW &&
            level_of(r, PIN_CAS) == LEVEL_LOW) {
            if (mem_falls(level, previous)) {
                write_data(r, PIN_W, false);
            } else if (level == LEVEL_X) {
                write_data(r, PIN_W, true);
            }
        }
        break;
    case PIN_TR:
        tr_changed(r, level, previous);
        break;
    case PIN_SC:
        clock_changed(r, level, previous);
        break;
    case PIN_SE:
        serial_enable_changed(r, level, previous);
        break;
    default:
        if (pin <= PIN_A0 && pin >= PIN_A8) address_changed(r, pin);
        break;
    }
}

void initial_evaluation(Element* e) {
    auto* r = static_cast<Dpdram*>(e);
    r->pointer = -1;
    r->row = -1;
    r->column = -1;
    r->cycle_row = -1;
    r->refresh_counter = 0;
    r->last_address_pin = 0;
    r->cycle = DpdramCycle::none;
    r->serial_mode = DpdramSerialMode::none;
    r->write_at_ras = LEVEL_X;
    r->serial_enable_failed = 0;
    for (uint8_t& bit : r->mask) bit = LEVEL_X;
    serial_undefined(r);
    ic_pair_pins(e);
}

void read_model_parameters(Element* e, int count) {
    mem_read_shared_reals(e, count, "timing value", DPDRAM_INPUTS, DPDRAM_OUTPUTS, &Dpdram::values);
}

}  // namespace

Element* dpdram_new() {
    auto* r = mem_new_model<Dpdram>();
    if (r->cls->evaluate != evaluate) {
        r->cls->evaluate = evaluate;
        r->cls->initial_evaluation = initial_evaluation;
        r->cls->read_model_parameters = read_model_parameters;
    }
    mem_dram_init(&r->store, DPDRAM_ROWS, DPDRAM_COLUMNS);
    r->serial = static_cast<uint8_t*>(sim_run_block(DPDRAM_SERIAL_WORDS * 4));
    serial_undefined(r);
    r->race_check = 1;
    return r;
}
