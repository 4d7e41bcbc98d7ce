// The device models of the simulator and the pin counts they need.
#include "simulation/simulator/models/models.h"

#include "simulation/simulator/model_factory.h"
#include "simulation/simulator/models/am2910.h"
#include "simulation/simulator/models/am29520.h"
#include "simulation/simulator/models/am29c983.h"
#include "simulation/simulator/models/amdport.h"
#include "simulation/simulator/models/busctl82288.h"
#include "simulation/simulator/models/clock82284.h"
#include "simulation/simulator/models/dpdram.h"
#include "simulation/simulator/models/dynram.h"
#include "simulation/simulator/models/fifo.h"
#include "simulation/simulator/models/flipflop.h"
#include "simulation/simulator/models/gal.h"
#include "simulation/simulator/models/gate.h"
#include "simulation/simulator/models/ls593.h"
#include "simulation/simulator/models/monoflipflop.h"
#include "simulation/simulator/models/mudem.h"
#include "simulation/simulator/models/pal.h"
#include "simulation/simulator/models/pal22v10.h"
#include "simulation/simulator/models/passive.h"
#include "simulation/simulator/models/pic8259a.h"
#include "simulation/simulator/models/pla.h"
#include "simulation/simulator/models/prom.h"
#include "simulation/simulator/models/ramfifo.h"
#include "simulation/simulator/models/shiftcount.h"
#include "simulation/simulator/models/statram.h"
#include "simulation/simulator/models/switches.h"
#include "simulation/simulator/models/timer8254.h"
#include "simulation/simulator/models/usart8251a.h"

// Each call pairs a model name with its constructor. Where a brace pair follows, it gives the
// inputs and outputs an IC of that model must have, in that order.
void sim_models_install() {
    // GATE and EDGE are registered with no pin-count pair.
    nbld_register_model("GATE", gate_new);
    nbld_register_model("EDGE", edge_new);
    // TGATE: four inputs and two outputs.
    nbld_register_model("TGATE", tgate_new, {4, 2});
    // TRANSCEIVER: 18 inputs and 16 outputs.
    nbld_register_model("TRANSCEIVER", transceiver_new, {18, 16});
    // The passive parts have two inputs and two outputs each.
    nbld_register_model("RESISTOR", resistor_new, {2, 2});
    nbld_register_model("CAPACITOR", capacitor_new, {2, 2});
    // The pin counts of the programmable parts follow from their model groups, which check
    // them (model_group.h).
    nbld_register_model("PLA", pla_new);
    // MUDEM's counts follow from its arrays: array 1's inputs, and the last array's outputs less
    // its constant values.
    nbld_register_model("MUDEM", mudem_new);
    nbld_register_model("PAL", pal_new);
    nbld_register_model("PAL22V10", pal22v10_new);
    nbld_register_model("GAL", gal_new);
    // Memories: their groups give the pin counts too.
    nbld_register_model("PROM", prom_new);
    nbld_register_model("RPROM", rprom_new);
    nbld_register_model("STATRAM", statram_new);
    // DYNRAM and DPDRAM carry fixed counts here, unlike the other memories. DPDRAM takes its
    // counts from constants in its own header.
    nbld_register_model("DYNRAM", dynram_new, {13, 1});
    nbld_register_model("DPDRAM", dpdram_new, {DPDRAM_INPUTS, DPDRAM_OUTPUTS});
    // The flip-flops, the counter and the monostable get no pin-count pair. MONOFLIPFLOP checks
    // units × inputs per unit and two outputs per unit when its group is read.
    nbld_register_model("FLIPFLOP", flipflop_new);
    nbld_register_model("MCEFLIPFLOP", mceflipflop_new);
    // LS593's counts come from its header's constants.
    nbld_register_model("LS593", ls593_new, {LS593_INPUTS, LS593_OUTPUTS});
    nbld_register_model("SHIFTCOUNT", shiftcount_new);
    nbld_register_model("MONOFLIPFLOP", monoflipflop_new);
    // The buffers' pin counts follow from their groups too.
    nbld_register_model("FIFO", fifo_new);
    nbld_register_model("RAMFIFO", ramfifo_new);
    // The bit-slice and microprogram parts have fixed counts: for example, AM29C983 takes 56
    // inputs and 36 outputs.
    nbld_register_model("AMDPORT", amdport_new, {22, 16});
    nbld_register_model("AM29520", am29520_new, {14, 8});
    nbld_register_model("AM29C983", am29c983_new, {56, 36});
    nbld_register_model("AM2910", am2910_new, {22, 16});
    // Each peripheral chip takes its counts from the INPUTS and OUTPUTS constants of its own
    // header, so those constants must match the chip's pins.
    nbld_register_model("8251A", usart8251a_new, {USART8251A_INPUTS, USART8251A_OUTPUTS});
    nbld_register_model("8254", timer8254_new, {TIMER8254_INPUTS, TIMER8254_OUTPUTS});
    nbld_register_model("82284", clock82284_new, {CLOCK82284_INPUTS, CLOCK82284_OUTPUTS});
    nbld_register_model("I8259A", pic8259a_new, {PIC8259A_INPUTS, PIC8259A_OUTPUTS});
    nbld_register_model("I82288", busctl82288_new, {BUSCTL82288_INPUTS, BUSCTL82288_OUTPUTS});
}
