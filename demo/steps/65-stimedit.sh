#!/usr/bin/env bash
# The stimuli editor: the demo design's stimuli (address lines A0, A1 and an enable) loaded
# headless, shown, and saved as its description, connection file and compiled program for
# the simulator; the connection file is shown.
set -euo pipefail
cp "$DEMO_DIR/stimuli/decode.gsd" .
rm -f decode.et decode.sif
# Device pixels: NO to the backup question, STIMULI, Load, the name, a screen shot,
# Save current, EXIT (README: the stimuli editor's screen).
cat > stimedit.in <<'SCRIPT'
pick 706 421
pick 895 663
pick 895 535
type decode
snap stimedit.png
pick 895 455
pick 895 711
SCRIPT
CAE_INPUT=stimedit.in FG_DISPLAY=headless stimedit
echo "stimedit: decode.gsd $(wc -c < decode.gsd) bytes, decode.sif $(wc -c < decode.sif) bytes," \
  "screen in stimedit.png"
echo "--- decode.et:"
cat decode.et
