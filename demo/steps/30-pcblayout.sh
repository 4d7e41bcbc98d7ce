#!/usr/bin/env bash
# PCB layout: the editor started headless on the demo design (demo/design: a NAND and an
# inverter of caestd saved by the design library writer, with its stimuli). It answers the
# continuous-backup form and fetches the design named in def1.tmp: its netlist, and a new
# board since the design has none yet. FORMAT then switches the board to DBL-EURO, COMPONENT
# Place puts U1 and U2 on it from caestd's footprint DIL14 (a snapshot of the choice area goes
# to pcblayout-place.png, one of the placed board to pcblayout.png), and EXIT saves the board
# as demo.pcb and hands the design on in def1.tmp. The source library caestd is loaded as the
# installation's cae.lgn lists it under "%LIBRARY INSERT".
set -euo pipefail
# The design library: the schematic's, when a step before saved one; else the demo's own,
# whole, so that the steps after find it as the schematic would have left it.
if ! ls | grep -qi '^demo\.lib$'; then
  echo "pcblayout: using the demo's design library (demo/design)"
  cp "$DEMO_DIR"/design/* .
fi
printf '%%DESIGN\r\ndemo\r\n%%&\r\n' > def1.tmp
# Picks at device pixels of the 1024 x 768 screen (README, "The layout editor's screen").
cat > pcblayout.in <<'SCRIPT'
# continuous backup: NO
pick 705 420
# FORMAT, then the second of the three formats listed (EURO, DBL-EURO, HALF-EURO)
pick 900 484
pick 332 511
# COMPONENT, Place, YES to "All components"
pick 900 580
pick 900 437
key Y
snap pcblayout-place.png
# U1's slot in the choice area (docs/layout-editing.md), typed at (1.0, 1.0) inch; a pick in the
# drawing keeps the typed point and the orientation
pick 668 644
type 1.0, 1.0
pick 300 300
# U2's slot, at (2.0, 1.0)
pick 748 644
type 2.0, 1.0
pick 300 300
snap pcblayout.png
# EXIT: save the design (Y), as demo (Y to "Design = demo")
pick 900 613
key Y
key Y
SCRIPT
rm -f pcblayout.log pcblayout.png
CAE_INPUT=pcblayout.in CAE_DIALOGUE_LOG=pcblayout.log FG_DISPLAY=headless pcblayout
echo
echo "--- what pcblayout said on its dialogue line:"
tr -d '\r' < pcblayout.log
echo
echo "--- pcblayout.png: $(wc -c < pcblayout.png) bytes; def1.tmp names: $(tr -d '\r' < def1.tmp | sed -n 2p)"
echo "--- demo.pcb: $(wc -c < demo.pcb) bytes, a board of $(od -An -t d2 -j 8 -N 4 demo.pcb | xargs | tr ' ' 'x') mils"
if command -v boarddump >/dev/null 2>&1; then
  echo "--- its elements:"
  boarddump demo.pcb | grep '^element'
fi
rm -f pcblayout.in
