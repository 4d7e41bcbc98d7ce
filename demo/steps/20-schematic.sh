#!/usr/bin/env bash
# The schematic editor: started headless, the continuous-backup question answered, page "1"
# shown on its sheet format, EXIT. Picks are device pixels (origin lower left, see README).
set -euo pipefail
cat > schematic.in <<'SCRIPT'
# Continuous backup: NO
pick 761 454
snap schematic.png
# EXIT (main menu, row 2150)
pick 892 692
SCRIPT
echo "schematic: backup NO, EXIT (script schematic.in)"
CAE_INPUT=schematic.in FG_DISPLAY=headless schematic
echo
echo "--- def1.tmp (the hand-over file):"
tr -d '\r' < def1.tmp
echo "--- schematic.nx (the working defaults, read at the next start):"
tr -d '\r' < schematic.nx
echo "--- schematic.png: the start page (sheet format A3 with its title block)"
