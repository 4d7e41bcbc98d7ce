#!/usr/bin/env bash
# Artwork: the board that the layout editor saved turned into its manufacturing files in one
# pass (the design handed on, its parameters as the program offers them): the track plans
# of every layer, screen prints, masks, drill plans, the drill table and the drill tapes. The
# track plan of side C is printed by the laser plotter and decoded to a PNG; the drill tape is
# read back by gerbv, an outside reader of Excellon files.
set -euo pipefail
source "$DEMO_DIR/check.sh"
expect "design handed on by the layout editor" COUNTER "$(tr -d '\r' < def1.tmp | sed -n 2p)"
# Keep the design (key Y), GO on the parameter pages, GO on the drill-table pages.
printf 'key Y\nsnap artwork.png\npick 420 48\npick 420 48\n' > artwork.in
run_graphic artwork.log artwork.in artwork
echo "--- artwork wrote:"
ls -1 counter.* | grep -v '\.\(pcb\|lib\|pin\|par\|sym\|mac\|sch\|pcs\|spc\|cif\|mf\|nx\|irp\|tnl\)$' | tr '\n' ' '
echo
expect_file counter.trc counter.trn counter.hoc counter.doc
