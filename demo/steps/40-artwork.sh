#!/usr/bin/env bash
# Artwork: a small hand-built two-layer board (demo/boards/demo.pcb) turned into its
# manufacturing files headless from a script: track plans, screen prints, masks, glue files,
# drill plans, the drill table, drill tapes and the board outline. One plot is then printed
# with the laser plotter and decoded to a PNG, and the drill tape is shown.
set -euo pipefail
cp "$DEMO_DIR/boards/demo.pcb" "$DEMO_DIR/boards/demo.pba" .
# The board is the design handed on, as the layout editor leaves it.
printf '%%DESIGN\r\ndemo\r\n%%&\r\n' > def1.tmp
# Confirm the design (key Y), GO on the parameter pages (button at 420,48), GO on the
# drill-table pages.
printf 'key Y\npick 420 48\npick 420 48\n' > artwork.in
CAE_INPUT=artwork.in artwork
echo
echo "--- artwork wrote:"
ls -1 demo.* | grep -v '\.pcb$' | tr '\n' ' '
echo
rm -f lpt1.prn
printf '\ndemo.trc\nquit\n' | laserplot > /dev/null
echo "--- demo.trc printed: lpt1.prn, $(wc -c < lpt1.prn) bytes of PCL"
pcldecode lpt1.prn demo-trc.png
echo "--- drill tape demo.hoc (Excellon, hundredths of a millimetre):"
cat demo.hoc
echo "--- drill table demo.doc:"
tr -d '\r' < demo.doc
