#!/usr/bin/env bash
# Builds the benchmarks of bench/ in a release tree and runs them (all, or those named).
# Usage: tools/bench.sh [benchmark-executable-name ...] [-- google-benchmark flags]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCAE_BENCH=ON -DCAE_TESTS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)"
names=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do names+=("$1"); shift; done
[ "${1:-}" = "--" ] && shift
export PATH="$PWD/build-bench/korvin/bin:$PATH"
shopt -s nullglob
for exe in build-bench/bench/*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  if [ ${#names[@]} -gt 0 ] && [[ ! " ${names[*]} " =~ " $name " ]]; then continue; fi
  echo "=== $name"
  "$exe" "$@"
done
