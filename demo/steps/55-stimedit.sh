#!/usr/bin/env bash
# The stimuli editor: the stimuli of the demo design "demo" built by its commands, run
# headless from an input script: the design's inputs A and B added as signals, a two-bit
# counter over them (a pattern every 100 ns), a grid of 50 ns shown; saved as demo.gsd with
# the connection file demo.et and the compiled program demo.sif that the simulation run
# reads. Runs before the simulation set-up, which keeps these files.
set -euo pipefail
rm -f demo.gsd demo.et demo.sif
# Device pixels (README: the stimuli editor's screen and its forms): NO to the backup
# question; SIGNAL, Add, the message area (at the end), the names; TRANSITION, Counter, its
# Signals field and picks on A's and B's names, Time increment, Steps, OK; GRID, Pitch, the
# grid on (control panel); a screen shot; STIMULI, Save current, the name; EXIT.
cat > stimedit.in <<'SCRIPT'
pick 706 421
pick 895 647
pick 895 535
pick 850 705
type A B
pick 895 631
pick 895 391
pick 780 625
pick 51 661
pick 51 614
pick 780 576
type 100
pick 780 551
type 3
pick 772 443
pick 895 599
pick 895 535
type 50
pick 172 754
snap stimedit.png
pick 895 663
pick 895 455
type demo
pick 895 711
SCRIPT
CAE_INPUT=stimedit.in FG_DISPLAY=headless stimedit
echo "stimedit: demo.gsd $(wc -c < demo.gsd) bytes, demo.sif $(wc -c < demo.sif) bytes," \
  "screen in stimedit.png"
echo "--- demo.et:"
cat demo.et
