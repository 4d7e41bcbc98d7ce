#!/usr/bin/env bash
# PCB layout: the editor started headless on the demo design (demo/design: a NAND and an
# inverter of caestd saved by the design library writer, with its stimuli). It answers the
# continuous-backup form, opens the COMPONENT menu, leaves a snapshot of its screen in
# pcblayout.png and ends with EXIT, which hands the design on in def1.tmp. The source library
# caestd is loaded as the installation's cae.lgn lists it under "%LIBRARY INSERT".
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
# COMPONENT
pick 900 580
snap pcblayout.png
# EXIT
pick 900 613
SCRIPT
rm -f pcblayout.log pcblayout.png
CAE_INPUT=pcblayout.in CAE_DIALOGUE_LOG=pcblayout.log FG_DISPLAY=headless pcblayout
echo
echo "--- what pcblayout said on its dialogue line:"
tr -d '\r' < pcblayout.log
echo
echo "--- pcblayout.png: $(wc -c < pcblayout.png) bytes; def1.tmp names: $(tr -d '\r' < def1.tmp | sed -n 2p)"
rm -f pcblayout.in
