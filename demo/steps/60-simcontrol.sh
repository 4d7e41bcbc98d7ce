#!/usr/bin/env bash
# Simulation set-up and run: the simcontrol form filled in for the design "counter"
# (demo/simcontrol-form.sh: 1000 ns, quality 99 %, queue 100, notes, high temperature,
# average wire length 5) and RUN SIMULATOR, started through the launcher so that the batch
# file NXTPRG2.BAT it writes starts the simulator on the design, the network file that
# simcontrol compiled from the design library and the stimuli of the step before.
set -euo pipefail
source "$DEMO_DIR/check.sh"
bash "$DEMO_DIR/simcontrol-form.sh" counter simcontrol.png > simcontrol.in
rm -f NXTPRG2.BAT counter.sir counter.sta counter.mes
code=0
CAE_INPUT=simcontrol.in cae simcontrol > simcontrol.out 2>&1 || code=$?
expect "cae simcontrol exit code" 0 "$code"
expect_file counter.xr counter.ex counter.sir counter.sta
echo "--- counter.xr (the network file), its first lines:"
tr -d '\r' < counter.xr | sed -n 1,6p
echo "--- counter.sta (the statistics):"
tr -d '\r' < counter.sta
expect_line counter.sta '^Number of IC = 10$'
expect_line counter.sta '^Number of connections = 17$'
expect_line counter.sta '^No error messages\.$'
