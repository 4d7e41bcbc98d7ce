// 8251A: the bus side (mode, command, data, bus warnings), the transmitter and the receiver.
#include "simulation/simulator/models/usart8251a.h"

#include "simulation/simulator/check.h"
#include "simulation/simulator/race.h"
#include "simulation/simulator/sim_run.h"

namespace {

constexpr int kReset = -9;
constexpr int kSelect = -10;
constexpr int kControl = -11;   // C/D: 1 control, 0 data
constexpr int kRead = -12;
constexpr int kWrite = -13;
constexpr int kCts = -15;
constexpr int kTxClock = -17;
constexpr int kRxClock = -18;
constexpr int kRxData = -19;
constexpr int kDtr = 9;
constexpr int kRts = 10;
constexpr int kTxData = 11;
constexpr int kTxReady = 12;
constexpr int kTxEmpty = 13;
constexpr int kRxReady = 14;

// Command instruction bits.
constexpr int kTxEnable = 0;
constexpr int kDtrBit = 1;
constexpr int kRxEnable = 2;
constexpr int kErrorReset = 4;
constexpr int kRtsBit = 5;
constexpr int kInternalReset = 6;

// The longest legal values, which stand in for a field that is not known when the length
// of an undefined character is counted.
constexpr int kLongestLength = 8;
constexpr int kMostStopBits = 2;
constexpr int kLargestFactor = 64;

const char* const kIllegalMode = "Illegal mode instruction for USART";
const char* const kIllegalCommand = "Illegal command to USART";
const char* const kConflict = "READ and WRITE conflicting";
const char* const kReadBeforeEnable = "READ before ENABLE";
const char* const kWriteBeforeEnable = "WRITE before ENABLE";
const char* const kDisabledRead = "USART disabled during read";
const char* const kDisabledWrite = "USART disabled during write";
const char* const kResetUndefined = "RESET to undefined";
const char* const kStatusRead = "Status not readable (not implemented)";

void warn(Usart8251a* u, const char* text) {
    elem_report_warning(u, text);
    u->error = 1;
}

bool mode_valid(const UsartMode& m) { return m.length != 0 && m.factor != 0 && m.stop_halves != 0; }

// Clocks of one whole character of the mode, a field that is not known counting at its
// longest; `stop_bits` whole stop bits (the receiver samples one).
int32_t character_clocks(const UsartMode& m, int stop_bits) {
    int length = m.length ? m.length : kLongestLength;
    int parity = m.parity == LEVEL_LOW ? 0 : 1;
    int factor = m.factor ? m.factor : kLargestFactor;
    return static_cast<int32_t>(factor * (1 + length + parity + stop_bits));
}

// Whole stop bits of the mode, a half counting as one.
int stop_bits(const UsartMode& m) { return m.stop_halves ? (m.stop_halves + 1) / 2 : kMostStopBits; }

void reset_state(Usart8251a* u) {
    u->expect_mode = 1;
    u->mode = UsartMode{};
    u->command = xbyte_of(0);
    u->write_enabled = 0;
    u->read_enabled = 0;
    u->tx_buffer = xbyte_of(0);
    u->tx_full = LEVEL_LOW;
    u->tx_ready = LEVEL_HIGH;
    u->tx_empty = LEVEL_HIGH;
    u->marking = LEVEL_HIGH;
    u->tx_state = TX_IDLE;
    u->tx_shift = xbyte_of(0);
    u->tx_bit = 0;
    u->tx_halves = 0;
    u->tx_clocks = 0;
    u->rx_buffer = xbyte_of(0);
    u->rx_ready = LEVEL_LOW;
    u->rx_state = RX_IDLE;
    u->rx_shift = xbyte_of(0);
    u->rx_bit = 0;
    u->rx_bad = LEVEL_LOW;
    u->rx_clocks = 0;
}

// The ready outputs: 1 when both conditions hold, X when either is X, else 0.
int ready_level(int a, int b) {
    if (a == LEVEL_HIGH && b == LEVEL_HIGH) return LEVEL_HIGH;
    return a == LEVEL_X || b == LEVEL_X ? LEVEL_X : LEVEL_LOW;
}

// TxRDY, TxEMPTY, RxRDY, and DTR and RTS while no write is active; each only on a change.
void update_outputs(Usart8251a* u) {
    int cts_active = level_not(elem_pin_level(u, kCts));
    int tx_enable = xbyte_bit(u->command, kTxEnable);
    periph_drive(u, kTxReady, ready_level(ready_level(u->tx_ready, cts_active), tx_enable));
    periph_drive(u, kTxEmpty, u->tx_empty);
    periph_drive(u, kRxReady, ready_level(u->rx_ready, xbyte_bit(u->command, kRxEnable)));
    if (elem_pin_level(u, kWrite) != LEVEL_LOW) {
        periph_drive(u, kDtr, level_not(xbyte_bit(u->command, kDtrBit)));
        periph_drive(u, kRts, level_not(xbyte_bit(u->command, kRtsBit)));
    }
}

// ---- Instructions ------------------------------------------------------------------------

// The asynchronous mode instruction: stop bits D7 D6, even parity D5, parity enable D4,
// character length D3 D2, baud-rate factor D1 D0.
void mode_instruction(Usart8251a* u, XByte d) {
    static const uint8_t kFactors[4] = {0, 1, 16, 64};
    static const uint8_t kHalves[4] = {0, 2, 3, 4};
    UsartMode m{};
    int factor = xbyte_field(d, 0, 2);
    int length = xbyte_field(d, 2, 2);
    int stop = xbyte_field(d, 6, 2);
    m.factor = factor < 0 ? 0 : kFactors[factor];
    m.length = static_cast<uint8_t>(length < 0 ? 0 : 5 + length);
    m.parity = static_cast<uint8_t>(xbyte_bit(d, 4));
    m.even = static_cast<uint8_t>(xbyte_bit(d, 5));
    m.stop_halves = stop < 0 ? 0 : kHalves[stop];
    u->mode = m;
    u->expect_mode = 0;
    if (!mode_valid(m) || m.parity == LEVEL_X || m.even == LEVEL_X) warn(u, kIllegalMode);
}

void command_instruction(Usart8251a* u, XByte d) {
    for (int bit : {kTxEnable, kRxEnable, kErrorReset, kInternalReset}) {
        if (xbyte_bit(d, bit) == LEVEL_X) {
            warn(u, kIllegalCommand);
            break;
        }
    }
    u->command = d;
    if (xbyte_bit(d, kInternalReset) == LEVEL_HIGH) {
        reset_state(u);
        periph_drive(u, kTxData, LEVEL_HIGH);
    }
}

// The end of a write (WR rising after it fell while selected).
void end_write(Usart8251a* u) {
    XByte d = periph_read_data(u);
    int control = elem_pin_level(u, kControl);
    if (control == LEVEL_HIGH) {
        if (u->expect_mode) {
            mode_instruction(u, d);
        } else {
            command_instruction(u, d);
        }
    } else {
        if (control != LEVEL_LOW) {
            // Control or data is not known: so is whatever either would have set.
            d = XBYTE_UNDEFINED;
            if (u->expect_mode) {
                u->mode = UsartMode{0, LEVEL_X, LEVEL_X, 0, 0};
                u->expect_mode = 0;
            } else {
                u->command = XBYTE_UNDEFINED;
            }
        }
        u->tx_buffer = d;
        u->tx_full = LEVEL_HIGH;
        u->tx_ready = LEVEL_LOW;
    }
    update_outputs(u);
}

// The start of a read (RD falling while selected): the receive buffer, which the read
// empties, or the status, which is not modelled.
void begin_read(Usart8251a* u) {
    int control = elem_pin_level(u, kControl);
    if (control == LEVEL_LOW) {
        periph_drive_data(u, u->rx_buffer);
        u->rx_ready = LEVEL_LOW;
        update_outputs(u);
        return;
    }
    if (control == LEVEL_HIGH) warn(u, kStatusRead);
    periph_drive_data(u, XBYTE_UNDEFINED);
}

// ---- Transmitter ---------------------------------------------------------------------------

bool sending(const Usart8251a* u) { return u->tx_state >= TX_START && u->tx_state <= TX_UNDEFINED; }

int parity_level(const Usart8251a* u) {
    int sum = LEVEL_LOW;
    for (int n = 0; n < u->mode.length; ++n) {
        int b = xbyte_bit(u->tx_shift, n);
        if (b == LEVEL_X || sum == LEVEL_X) {
            sum = LEVEL_X;
        } else {
            sum ^= b;
        }
    }
    if (sum == LEVEL_X || u->mode.parity == LEVEL_X || u->mode.even == LEVEL_X) return LEVEL_X;
    return u->mode.even == LEVEL_HIGH ? sum : 1 - sum;
}

void start_undefined(Usart8251a* u) {
    u->tx_state = TX_UNDEFINED;
    u->tx_clocks = 0;
    u->tx_shift = XBYTE_UNDEFINED;
    u->tx_full = LEVEL_LOW;
    u->tx_ready = LEVEL_X;
    u->tx_empty = LEVEL_LOW;
    periph_drive(u, kTxData, LEVEL_X);
}

// A character waiting in the shift register or the buffer starts with its start bit when
// the transmitter is enabled, CTS is active and the mode is valid; with one of these at X
// (or the mode illegal) an undefined character goes out instead. Transmit enable at 0 or
// CTS at 1 holds the transmitter off whatever else is unknown. False when nothing started.
bool try_start(Usart8251a* u) {
    bool loaded = u->tx_state == TX_LOADED;
    if (!loaded && u->tx_full == LEVEL_LOW) return false;
    int tx_enable = xbyte_bit(u->command, kTxEnable);
    int cts = elem_pin_level(u, kCts);
    if (tx_enable == LEVEL_LOW || cts == LEVEL_HIGH) return false;
    if (!mode_valid(u->mode) || tx_enable == LEVEL_X || cts == LEVEL_X || u->tx_ready == LEVEL_X ||
        (!loaded && u->tx_full == LEVEL_X)) {
        start_undefined(u);
        return true;
    }
    if (tx_enable != LEVEL_HIGH || cts != LEVEL_LOW) return false;
    if (!loaded) {
        u->tx_shift = u->tx_buffer;
        u->tx_full = LEVEL_LOW;
        u->tx_ready = LEVEL_HIGH;
    }
    u->tx_state = TX_START;
    u->tx_clocks = 0;
    u->marking = LEVEL_HIGH;
    u->tx_empty = LEVEL_LOW;
    periph_drive(u, kTxData, LEVEL_LOW);
    return true;
}

// The character is over: the next one starts at once, else TxEMPTY rises when none waits.
void finish_character(Usart8251a* u) {
    u->tx_state = TX_IDLE;
    if (!try_start(u) && u->tx_full == LEVEL_LOW) u->tx_empty = LEVEL_HIGH;
}

void stop_half(Usart8251a* u) {
    u->tx_halves = static_cast<uint8_t>(u->tx_halves + 1);
    if (u->tx_halves >= u->mode.stop_halves) finish_character(u);
}

// A bit period has ended: the next bit goes out.
void next_bit(Usart8251a* u) {
    switch (u->tx_state) {
    case TX_START:
        u->tx_state = TX_DATA;
        u->tx_bit = 0;
        periph_drive(u, kTxData, xbyte_bit(u->tx_shift, 0));
        return;
    case TX_DATA:
        u->tx_bit = static_cast<uint8_t>(u->tx_bit + 1);
        if (u->tx_bit < u->mode.length) {
            periph_drive(u, kTxData, xbyte_bit(u->tx_shift, u->tx_bit));
            return;
        }
        if (u->mode.parity != LEVEL_LOW) {
            u->tx_state = TX_PARITY;
            periph_drive(u, kTxData, parity_level(u));
            return;
        }
        break;
    case TX_PARITY:
        break;
    default:
        stop_half(u);
        return;
    }
    u->tx_state = TX_STOP;
    u->tx_halves = 0;
    periph_drive(u, kTxData, u->marking);
}

void tx_falling(Usart8251a* u) {
    switch (u->tx_state) {
    case TX_IDLE:
    case TX_LOADED:
        try_start(u);
        return;
    case TX_UNDEFINED:
        u->tx_clocks += 1;
        if (u->tx_clocks < character_clocks(u->mode, stop_bits(u->mode))) return;
        u->tx_state = TX_IDLE;
        if (u->tx_full == LEVEL_LOW) u->tx_ready = LEVEL_HIGH;
        periph_drive(u, kTxData, u->marking);
        finish_character(u);
        return;
    default:
        u->tx_clocks += 1;
        if (u->tx_clocks < u->mode.factor) return;
        u->tx_clocks = 0;
        next_bit(u);
        return;
    }
}

// A rising edge in the middle of a stop-bit period counts half a stop bit.
void tx_rising(Usart8251a* u) {
    if (u->tx_state == TX_STOP && u->tx_clocks == u->mode.factor / 2) stop_half(u);
}

// A clock fault while sending: TxD, the marking level and the shift register are unknown.
void tx_corrupt(Usart8251a* u) {
    u->tx_shift = XBYTE_UNDEFINED;
    u->marking = LEVEL_X;
    periph_drive(u, kTxData, LEVEL_X);
}

void tx_clock_changed(Usart8251a* u, PeriphChange change) {
    if (change == CHANGE_TO_X) {
        if (sending(u)) tx_corrupt(u);
    } else if (change == CHANGE_RISE || change == CHANGE_FALL) {
        int violated = tim_check_timing(u, kTxClock, kTxClock, PERIPH_PULSE);
        if (!u->expect_mode) {
            if (change == CHANGE_RISE) {
                tx_rising(u);
            } else {
                tx_falling(u);
            }
        }
        if (violated) {
            tx_corrupt(u);
            if (change == CHANGE_FALL) {
                if (u->tx_state != TX_IDLE && u->tx_full == LEVEL_LOW) u->tx_empty = LEVEL_X;
                if (u->tx_full != LEVEL_LOW && xbyte_bit(u->command, kTxEnable) != LEVEL_LOW &&
                    elem_pin_level(u, kCts) != LEVEL_HIGH) {
                    u->tx_ready = LEVEL_X;
                }
            }
        }
    }
    update_outputs(u);
}

// CTS falling with the transmitter enabled moves a waiting character into an idle shift
// register; CTS active with an empty buffer sets the transmitter-ready flag.
void cts_changed(Usart8251a* u) {
    if (!u->expect_mode && elem_pin_level(u, kCts) == LEVEL_LOW) {
        if (xbyte_bit(u->command, kTxEnable) == LEVEL_HIGH && u->tx_full == LEVEL_HIGH && u->tx_state == TX_IDLE) {
            u->tx_shift = u->tx_buffer;
            u->tx_full = LEVEL_LOW;
            u->tx_ready = LEVEL_HIGH;
            u->tx_empty = LEVEL_LOW;
            u->tx_state = TX_LOADED;
        } else if (u->tx_full == LEVEL_LOW) {
            u->tx_ready = LEVEL_HIGH;
        }
    }
    update_outputs(u);
}

// ---- Receiver ----------------------------------------------------------------------------

// The received character goes to the receive buffer (bits above its length 0) and, with
// the receiver enabled, the receiver-ready flag is set.
void receive(Usart8251a* u, XByte bits, int ready) {
    auto above = static_cast<uint8_t>(0xFFu << u->mode.length);
    if (u->mode.length == 0 || u->mode.length >= 8) above = 0;
    bits.bits = static_cast<uint8_t>(bits.bits & ~above);
    bits.x = static_cast<uint8_t>(bits.x & ~above);
    u->rx_buffer = bits;
    int enable = xbyte_bit(u->command, kRxEnable);
    if (enable == LEVEL_HIGH) {
        u->rx_ready = static_cast<uint8_t>(ready);
    } else if (enable == LEVEL_X) {
        u->rx_ready = LEVEL_X;
    }
}

// Samples RxD at the middle of a data, parity or stop bit.
void rx_sample(Usart8251a* u, int level) {
    switch (u->rx_state) {
    case RX_DATA:
        xbyte_set_bit(u->rx_shift, u->rx_bit, level);
        u->rx_bit = static_cast<uint8_t>(u->rx_bit + 1);
        if (u->rx_bit >= u->mode.length) u->rx_state = u->mode.parity == LEVEL_LOW ? RX_STOP : RX_PARITY;
        return;
    case RX_PARITY:
        u->rx_state = RX_STOP;
        return;
    default:
        if (level == LEVEL_HIGH) {
            receive(u, u->rx_shift, LEVEL_HIGH);
            u->rx_state = RX_ARMED;
        } else {
            receive(u, XBYTE_UNDEFINED, LEVEL_HIGH);
            u->rx_state = RX_IDLE;
        }
        return;
    }
}

void rx_rising(Usart8251a* u) {
    int rxd = elem_pin_level(u, kRxData);
    switch (u->rx_state) {
    case RX_IDLE:
        if (rxd == LEVEL_HIGH) u->rx_state = RX_ARMED;
        return;
    case RX_ARMED:
        return;
    case RX_START: {
        u->rx_clocks += 1;
        int middle = u->mode.factor > 1 ? u->mode.factor / 2 : 1;
        if (u->rx_clocks < middle) return;
        u->rx_clocks = 0;
        if (rxd == LEVEL_LOW) {
            u->rx_state = RX_DATA;
            u->rx_bit = 0;
            u->rx_shift = xbyte_of(0);
        } else {
            u->rx_state = rxd == LEVEL_HIGH ? RX_ARMED : RX_IDLE;
        }
        return;
    }
    case RX_UNDEFINED:
        u->rx_clocks += 1;
        if (u->rx_clocks < character_clocks(u->mode, 1)) return;
        receive(u, XBYTE_UNDEFINED, LEVEL_X);
        u->rx_state = RX_IDLE;
        return;
    default:
        u->rx_clocks += 1;
        if (u->rx_clocks < u->mode.factor) return;
        u->rx_clocks = 0;
        rx_sample(u, rxd);
        return;
    }
}

void rx_clock_changed(Usart8251a* u, PeriphChange change) {
    if (u->expect_mode || !mode_valid(u->mode)) return;
    bool fault = change == CHANGE_TO_X;
    if (change == CHANGE_RISE || change == CHANGE_FALL) fault = tim_check_timing(u, kRxClock, kRxClock, PERIPH_PULSE);
    if (fault) {
        if (u->rx_state != RX_UNDEFINED) {
            u->rx_state = RX_UNDEFINED;
            u->rx_clocks = 0;
        }
        return;
    }
    if (change == CHANGE_RISE) {
        rx_rising(u);
        update_outputs(u);
    }
}

void rx_data_changed(Usart8251a* u, int level) {
    if (u->expect_mode) return;
    if (u->rx_state == RX_IDLE && level == LEVEL_HIGH) {
        u->rx_state = RX_ARMED;
    } else if (u->rx_state == RX_ARMED && level == LEVEL_LOW) {
        u->rx_state = RX_START;
        u->rx_clocks = 0;
    } else if (u->rx_state == RX_ARMED && level != LEVEL_HIGH) {
        u->rx_state = RX_IDLE;
    }
}

// ---- Bus -----------------------------------------------------------------------------------

void select_changed(Usart8251a* u, int level) {
    bool writing = elem_pin_level(u, kWrite) == LEVEL_LOW;
    bool reading = elem_pin_level(u, kRead) == LEVEL_LOW;
    if (level == LEVEL_HIGH) {
        if (writing) warn(u, kDisabledWrite);
        if (reading) warn(u, kDisabledRead);
        u->write_enabled = 0;
        u->read_enabled = 0;
        periph_float_data(u);
    } else if (level == LEVEL_LOW) {
        if (writing) warn(u, kWriteBeforeEnable);
        if (reading) warn(u, kReadBeforeEnable);
    }
}

void write_changed(Usart8251a* u, int level) {
    int select = elem_pin_level(u, kSelect);
    if (level == LEVEL_LOW) {
        if (select != LEVEL_LOW) return;
        if (elem_pin_level(u, kRead) == LEVEL_LOW) {
            warn(u, kConflict);
            periph_undefine_data(u);
            return;
        }
        u->write_enabled = 1;
        return;
    }
    bool enabled = u->write_enabled != 0;
    u->write_enabled = 0;
    if (level == LEVEL_HIGH && enabled && select == LEVEL_LOW && elem_pin_level(u, kReset) == LEVEL_LOW) {
        end_write(u);
    } else {
        update_outputs(u);
    }
}

void read_changed(Usart8251a* u, int level) {
    if (level == LEVEL_LOW) {
        if (elem_pin_level(u, kSelect) != LEVEL_LOW) return;
        if (elem_pin_level(u, kWrite) == LEVEL_LOW) {
            warn(u, kConflict);
            periph_undefine_data(u);
            return;
        }
        u->read_enabled = 1;
        begin_read(u);
        return;
    }
    if (u->read_enabled) periph_float_data(u);
    u->read_enabled = 0;
}

void reset_changed(Usart8251a* u, int level) {
    if (level == LEVEL_HIGH) {
        reset_state(u);
        periph_drive(u, kTxData, LEVEL_HIGH);
        update_outputs(u);
    } else if (level != LEVEL_LOW) {
        warn(u, kResetUndefined);
    }
}

void evaluate(Element* e) {
    auto* u = static_cast<Usart8251a*>(e);
    int pin = sim_run().current_pin;
    PeriphChange change = periph_change(e, pin);
    if (change == CHANGE_NONE) return;
    int level = elem_pin_level(e, pin);
    switch (pin) {
    case kReset:
        reset_changed(u, level);
        break;
    case kSelect:
        select_changed(u, level);
        break;
    case kWrite:
        write_changed(u, level);
        break;
    case kRead:
        read_changed(u, level);
        break;
    case kCts:
        cts_changed(u);
        break;
    case kTxClock:
        tx_clock_changed(u, change);
        break;
    case kRxClock:
        rx_clock_changed(u, change);
        break;
    case kRxData:
        rx_data_changed(u, level);
        break;
    default:
        // Data and C/D are read at the strobes; DSR and -16 have no effect.
        break;
    }
}

void initial_evaluation(Element* e) {
    auto* u = static_cast<Usart8251a*>(e);
    reset_state(u);
    u->error = 0;
    ic_pair_pins(e);
    periph_float_data(e);
    periph_drive(e, kTxData, LEVEL_HIGH);
    update_outputs(u);
}

}  // namespace

Element* usart8251a_new() {
    auto* u = periph_new<Usart8251a>(evaluate, initial_evaluation);
    reset_state(u);
    return u;
}
