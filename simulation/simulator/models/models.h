// The device models of the simulator, installed in the network builder's model factory.
#pragma once

// Installs the constructors of the models built here (GATE, EDGE, TGATE, TRANSCEIVER,
// RESISTOR, CAPACITOR, PLA, MUDEM; the buffers FIFO, RAMFIFO; the bit-slice and microprogram
// parts AMDPORT, AM29520, AM29C983, AM2910; the peripheral chips 8251A, 8254, 82284, I8259A,
// I82288) with the pin counts each needs. A program or test that builds networks calls it
// once before the build.
void sim_models_install();
