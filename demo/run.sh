#!/usr/bin/env bash
# The main job: one design carried through the programs of the suite that exist.
# Usage: demo/run.sh <build directory>
# Runs every demo/steps/*.sh in name order, in one fresh working directory, with the
# installation of the build tree on PATH and the clock fixed.
set -euo pipefail
build=$(cd "${1:?usage: demo/run.sh <build directory>}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
export PATH="$build/korvin/bin:$PATH"
export CAE_CLOCK="${CAE_CLOCK:-1991-10-08,13:53:39}"
export FG_DISPLAY="${FG_DISPLAY:-headless}"
export DEMO_DIR="$here"
work=$(mktemp -d "${TMPDIR:-/tmp}/cae-demo-XXXXXX")
echo "demo: working in $work, installation in $build/korvin"
cd "$work"
shopt -s nullglob
for step in "$here"/steps/*.sh; do
  echo
  echo "=== demo step $(basename "$step" .sh)"
  bash "$step"
done
echo
echo "demo: done; files left in $work:"
ls -l "$work"
