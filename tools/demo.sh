#!/usr/bin/env bash
# Builds the suite and runs its main job: the demo flow across the programs that exist.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
demo/run.sh "$PWD/build"
