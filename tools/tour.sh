#!/usr/bin/env bash
# Regenerates the pictures of the tour (docs/tour/*.png) from a run of the main job: each
# program's screen as the demo's scripts left it, and the pages the laser plotter printed.
# Usage: tools/tour.sh [build directory]   (default: build, as tools/demo.sh makes it)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [[ ! -x $build/korvin/bin/cae ]]; then
  echo "tour: no built installation in $build (tools/demo.sh makes one)" >&2
  exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/cae-tour-XXXXXX")
if ! DEMO_WORK=$work demo/run.sh "$build" > "$work.log" 2>&1; then
  echo "tour: the main job failed; its output is in $work.log" >&2
  exit 1
fi
pictures=(schematic.png schematic-page.png pcblayout.png pcblayout-renamed.png schematic-renamed.png
          artwork.png artwork-drills.png artwork-trc.png stimedit.png simcontrol.png
          simresult-statistics.png simresult.png)
mkdir -p docs/tour
for p in "${pictures[@]}"; do cp "$work/$p" docs/tour/; done
rm -rf "$work" "$work.log"
echo "tour: ${#pictures[@]} pictures in docs/tour"
