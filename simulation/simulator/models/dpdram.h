// DPDRAM: a dual-port dynamic RAM, 512 rows of 512 four-bit words behind a random-access port,
// and a serial register of 512 four-bit words behind a serial port. Pins: -1 ... -4 the
// random-access data inputs, -5 ... -8 the serial data inputs, -9 RAS, -10 CAS, -11 write
// enable, -12 transfer / output enable (TR), -13 serial clock, -14 serial enable, -15 ... -23
// the address inputs A0 ... A8; outputs 1 ... 4 the random-access data, 5 ... 8 the serial
// data. The cycle is chosen at the falling RAS (random access, read, write, pseudo-write or
// undefined transfer, CAS-before-RAS refresh); storage and refresh supervision are DYNRAM's
// (memory.h). Its model group is three reals that stand for the type's timing values 2, 3
// and 4 in three checks (docs/simulator-parameter-layout.md, "Memories").
#pragma once

#include <cstdint>

#include "simulation/simulator/element.h"
#include "simulation/simulator/models/memory.h"

constexpr int DPDRAM_ROWS = 512;
constexpr int DPDRAM_COLUMNS = 512;
constexpr int DPDRAM_SERIAL_WORDS = 512;
constexpr int DPDRAM_INPUTS = 23;
constexpr int DPDRAM_OUTPUTS = 8;

// The cycle decoded at the falling RAS.
enum class DpdramCycle : uint8_t {
    none,
    random_access,
    read_transfer,
    write_transfer,
    pseudo_write_transfer,
    undefined_transfer,
    refresh,
    undefined,
};

// What the serial clock does: the mode left by the last transfer.
enum class DpdramSerialMode : uint8_t { none, read, write };

struct Dpdram : Element {
    float values[3];             // the model group's timing values (shared by the entry's ICs)
    MemDram store;
    uint8_t* serial;             // 512 words of four levels
    int32_t pointer;             // serial pointer 0 ... 511; -1 undefined
    int32_t row;                 // latched at the falling RAS; -1 undefined
    int32_t column;              // latched at the falling CAS (the serial start in a transfer)
    int32_t cycle_row;           // the row whose deadline the rising RAS sets; -1 none
    int32_t refresh_counter;     // row of the next CAS-before-RAS refresh
    int16_t last_address_pin;    // the address input that changed last; 0 none
    DpdramCycle cycle;
    DpdramSerialMode serial_mode;
    uint8_t write_at_ras;        // the write enable's level at the falling RAS of a random cycle
    uint8_t serial_enable_failed;  // a serial-enable check failed: serial writes store X
    uint8_t mask[4];             // write-per-bit mask, one level per data bit
};

// The constructor of the model factory. Fatal when memory is exhausted.
Element* dpdram_new();
