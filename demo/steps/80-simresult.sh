#!/usr/bin/env bash
# Result analysis: the demo design's simulation result loaded by simresult (run headless from
# an input script), checked against the network file that simcontrol wrote and the stimuli
# connection file, its statistics shown, the cause chain of one transition traced, and QUIT.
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

# Picks in device pixels of the 1024 x 768 screen (README, "simresult"): "Logic & timing",
# "Trace event" (record 19: the last transition of the output Y), QUIT.
cat > simresult.in <<'SCRIPT'
type demo
snap simresult-statistics.png
type
pick 367 21
pick 812 21
type 19
type
snap simresult.png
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
