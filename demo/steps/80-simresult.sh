#!/usr/bin/env bash
# Result analysis: the demo design's simulation result loaded by simresult (run headless from
# an input script), checked against the network file that simcontrol wrote and the stimuli
# connection file, its statistics shown, the timing diagram of its connections drawn, the cause
# chain of one transition traced, the diagram exported as a stimuli table and a picture, and QUIT.
set -euo pipefail

# The result: the simulator's, when it has written one; else a result of the demo design
# built by hand (demo/results/demo.sir, stamped with the demo's fixed clock so that it
# belongs to the stimuli of step 55 and the network file of step 60).
if ! ls | grep -qi '^demo\.\(sir\|que\)$'; then
  echo "simresult: no result of the simulator yet (it is not built): using the hand-built result"
  echo "           demo/results/demo.sir of the demo design"
  cp "$DEMO_DIR"/results/demo.sir .
fi
if ! ls | grep -qi '^demo\.xr$'; then
  echo "simresult: no network file: step 60 (simcontrol) writes it"
  exit 1
fi

# Picks in device pixels of the 1024 x 768 screen (README, "simresult"): "Select signals",
# "Insert signal" with the names of the four connections (rows at y 2760, 2600, 2440, 2280 of
# the 4095-unit screen), "Logic & timing", "Trace event" on the rise of Y at 170.8 ns (screen
# x 964, device 241), "Special in/out", "Make stimuli" (demo.sti) and "Save diagram"
# (demo.pic, a picture that laserplot prints), QUIT.
cat > simresult.in <<'SCRIPT'
type demo
snap simresult-statistics.png
type
pick 452 21
pick 647 21
type a, b, n1, y
pick 367 21
pick 812 21
pick 241 579
snap simresult.png
pick 197 21
pick 729 21
type demo
pick 647 21
type demo.pic
pick 112 21
SCRIPT
rm -f simresult.log
code=0
CAE_INPUT=simresult.in CAE_DIALOGUE_LOG=simresult.log simresult || code=$?
echo "simresult: exit code $code"
echo
echo "--- the dialogue (simresult.log):"
cat simresult.log
echo
echo "--- def1.tmp (the design handed on):"
tr -d '\r' < def1.tmp
echo "--- demo.tx (the display defaults kept for the design):"
cat demo.tx
echo "--- demo.sti (the shown signals as a stimuli table):"
tr -d '\r' < demo.sti
echo "--- demo.pic (the timing diagram as a picture file), its head:"
head -4 demo.pic
