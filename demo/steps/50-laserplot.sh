#!/usr/bin/env bash
# Laser plotting: a board's track plan (a picture file as the artwork program writes it)
# printed on the first printer port, which writes lpt1.prn here, then decoded to a PNG.
set -euo pipefail
cp "$DEMO_DIR/plots/board.mf" .
rm -f lpt1.prn
# The answers: the printer port (the installation's LPT1), the picture, then quit.
printf '\nboard.mf\nquit\n' | laserplot
echo
echo "--- lpt1.prn: $(wc -c < lpt1.prn) bytes of PCL"
pcldecode lpt1.prn board.png
