#!/usr/bin/env bash
# Draws a small page with the schematic editor, headless, and keeps the screen as
# docs/schematic-page.png: the README's picture of a drawn page. Usage:
#   tools/schematic-picture.sh [BUILD_DIR]      (default: build; the programs must be built)
# Every input is a pick at a device pixel worked out from the README's formulas: a page point
# (row, column) of the A3 page shown whole, a menu item (row, column of the command table).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build}
[ -x "$build/korvin/bin/schematic" ] || { echo "no $build/korvin/bin/schematic: build first" >&2; exit 1; }
bin=$(cd "$build/korvin/bin" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# page ROW COLUMN: the page point's pixel (the page window -2..118 across on 0.84375 of the
# screen's width, the same scale upward).
page() { awk -v r="$1" -v c="$2" 'BEGIN { printf "pick %d %d\n", (c + 2) / 120 * 0.84375 * 1023 + 0.5, r / 120 * 0.84375 * 1022.67 + 0.5 }'; }
# menu ROW [COLUMN]: a point inside the label of the menu item at that row and column.
menu() { awk -v r="$1" -v c="${2:-2750}" 'BEGIN { printf "pick %d %d\n", 863.16 + (c + 40 - 2700) * 0.31969 + 0.5, 175.77 + (r + 15 - 550) * 0.31958 + 0.5 }'; }
answer_field() { echo "pick 409 634"; }

{
    echo "pick 761 454"                 # continuous backup: NO
    # COMPONENT Define: 74LS00 typed (a key begins the name), its proposed identity taken;
    # the first of the four gates lined up at the right edge is picked and dropped.
    menu 2000; menu 1400
    echo "key 7"; echo "type 4LS00"; echo "key Y"
    page 71 112; page 40 30
    # The next gate of the same package: a pick on the placed gate, the line-up again.
    page 40.4 30.5; page 71 112; page 40 50
    # An inverter of 74LS04.
    answer_field; echo "type 74LS04"; echo "key Y"; page 71 112; page 30 75
    # CONNECTION Make: the first gate's output to both inputs of the second; the pick in the
    # answer field ends the pins, the proposed name is taken.
    menu 1950; menu 1325
    page 41 33; page 40.5 49; page 41.5 49; answer_field; echo "key Y"
    # ...and the second gate's output to the inverter's input.
    page 41 53; page 31 74; answer_field; echo "key Y"
    # TEXT & LINES TEXT-new: a title on the page, then an empty line ends it.
    menu 1700; menu 1400
    echo "type FIRST DRAWING"; page 60 10; echo "key ENTER"
    menu 2250 2976.64                   # Redraw: the page built again from the design
    echo "snap $work/page.png"
} > "$work/script"

printf '%%LOGICAL NAMES\n%%&\n' > "$work/cae.lgn"
cd "$work"
PATH="$bin:$PATH" CAE_CLOCK="1991-10-08,13:53:39" FG_DISPLAY=headless \
    CAE_INPUT="$work/script" schematic >/dev/null 2>&1 || true
# The picture is kept only when the run took it; the old one stays otherwise.
[ -s "$work/page.png" ] || { echo "the run drew no picture; docs/schematic-page.png unchanged" >&2; exit 1; }
mv "$work/page.png" "$root/docs/schematic-page.png"
echo "docs/schematic-page.png written"
