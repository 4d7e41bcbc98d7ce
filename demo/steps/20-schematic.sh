#!/usr/bin/env bash
# The schematic editor: started headless, the continuous-backup question answered, page "1"
# shown on its sheet format; then FETCH DESIGN reads the demo's design "decode" (demo/design,
# made of caestd's types) and shows its page; EXIT leaves the unchanged design without saving.
# Picks are device pixels (origin lower left, see README).
set -euo pipefail
cp "$DEMO_DIR"/design/decode.* .
cat > schematic.in <<'SCRIPT'
# Continuous backup: NO
pick 761 454
snap schematic.png
# FETCH DESIGN (main menu, row 2300), then "decode", the third entry of the list of designs
pick 892 740
pick 324 498
snap schematic-decode.png
# EXIT (main menu, row 2150)
pick 892 692
SCRIPT
echo "schematic: backup NO, FETCH DESIGN decode, EXIT (script schematic.in)"
CAE_INPUT=schematic.in FG_DISPLAY=headless schematic
echo
echo "--- def1.tmp (the hand-over file, naming the fetched design):"
tr -d '\r' < def1.tmp
echo "--- decode.nx (the working defaults of the design, read when it is fetched again):"
tr -d '\r' < decode.nx
echo "--- schematic.png: the start page (sheet format A3 with its title block)"
echo "--- schematic-decode.png: the design decode, fetched"
