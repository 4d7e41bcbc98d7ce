#!/usr/bin/env bash
# Simulation set-up: the demo design's run parameters filled in on the simcontrol form (run
# headless from an input script) and RUN SIMULATOR, started through the launcher so that
# the batch file NXTPRG2.BAT it writes is run as well: it starts the simulator, which reads
# the parameter block (and deletes it) and runs the design with the stimuli that the stimuli
# editor's step saved. The next step shows what the run left.
set -euo pipefail

# The design library: the schematic's, when a step before saved one; else the demo's own
# (a NAND and an inverter of caestd, saved by the design library writer) with its stimuli
# connection file. Its stimuli program demo.sif is empty until the stimuli editor writes one.
if ! ls | grep -qi '^demo\.lib$'; then
  echo "simcontrol: using the demo's design library (demo/design)"
  # Files already here (the stimuli that the stimuli editor saved before) stay.
  for f in "$DEMO_DIR"/design/*; do
    [[ -e "$(basename "$f")" ]] || cp "$f" .
  done
fi

# The form filled in for the design "demo" (demo/simcontrol-form.sh), with a screen shot.
bash "$DEMO_DIR"/simcontrol-form.sh demo simcontrol.png > simcontrol.in
rm -f NXTPRG2.BAT cae.err
code=0
CAE_INPUT=simcontrol.in cae simcontrol || code=$?
echo "cae simcontrol: exit code $code"
echo
echo "--- def1.tmp (the design handed on):"
tr -d '\r' < def1.tmp
echo "--- demo.ex (the form's defaults, 62 lines), lines 2-5 and 50-62:"
sed -n '2,5p;50,62p' demo.ex | tr '\n' ' '
echo
if [[ -e demo.sys ]]; then
  echo "--- demo.sys (the parameter block, 164 bytes), not read by a simulator:"
  od -A d -t x1 -N 48 demo.sys
else
  echo "--- demo.sys: written by simcontrol, read and deleted by the simulator"
fi
echo "--- demo.xr (the network file), first lines:"
head -6 demo.xr | tr -d '\r'
if [[ -f cae.err ]] && grep -q "can't start simulator" cae.err; then
  echo
  echo "The launcher ran NXTPRG2.BAT but could not start the simulator."
fi
