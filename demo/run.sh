#!/usr/bin/env bash
# The main job: one design carried through the programs of the suite that exist.
# Usage: demo/run.sh <build directory>
set -euo pipefail
build=${1:?usage: demo/run.sh <build directory>}
export PATH="$build/korvin/bin:$PATH"
work=$(mktemp -d "${TMPDIR:-/tmp}/cae-demo-XXXXXX")
echo "demo: working in $work"
cd "$work"
echo "demo: installation in $build/korvin"
ls "$build/korvin"
echo "demo: done"
