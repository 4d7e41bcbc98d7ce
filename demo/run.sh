#!/usr/bin/env bash
# The main job: one design carried through every program of the suite.
# Usage: demo/run.sh <build directory>
# Runs every demo/steps/*.sh in name order, in one fresh working directory (DEMO_WORK when
# set, else a new temporary one), with the installation of the build tree on PATH and the
# clock fixed. Each step checks what its program made and stops the job when it is wrong.
# With DEMO_CLEAN set (the test of the job), a run that passed removes its working directory.
set -euo pipefail
build=$(cd "${1:?usage: demo/run.sh <build directory>}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
export PATH="$build/korvin/bin:$PATH"
export CAE_CLOCK="${CAE_CLOCK:-1991-10-08,13:53:39}"
export FG_DISPLAY=headless
export DEMO_DIR="$here"
if [[ -n ${DEMO_WORK:-} ]]; then
  work=$DEMO_WORK
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/cae-demo-XXXXXX")
fi
echo "demo: working in $work, installation in $build/korvin"
cd "$work"
shopt -s nullglob
for step in "$here"/steps/*.sh; do
  echo
  echo "=== demo step $(basename "$step" .sh)"
  bash "$step"
done
echo
if [[ -n ${DEMO_CLEAN:-} ]]; then
  cd /
  rm -rf "$work"
  echo "demo: done; every step's checks passed."
else
  echo "demo: done; every step's checks passed. Files left in $work:"
  ls "$work" | tr '\n' ' '
  echo
fi
