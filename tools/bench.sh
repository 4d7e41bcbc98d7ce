#!/usr/bin/env bash
# Builds the benchmarks of bench/ in a release tree and runs them (all, or those named).
# Usage: [PROFILE=none] tools/bench.sh [benchmark-executable-name ...] [-- google-benchmark flags]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
configure() { cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCAE_BENCH=ON -DCAE_TESTS=OFF "$@" >/dev/null; }
# A profile-guided build: the simulator built to count its branches runs every generated
# network of bench/simulator with race calculations on and off and both result forms (a few
# seconds), and the whole tree is then built from those counts. PROFILE=none builds without.
if [ "${PROFILE:-}" = none ]; then
  configure -DCAE_PROFILE=
else
  configure -DCAE_PROFILE=generate
  # A build or training that fails leaves no counting tree behind for a later build to time.
  trap 'configure -DCAE_PROFILE=' EXIT
  cmake --build build-bench -j"$(nproc)" --target simulator simgen
  rm -rf build-bench/profile
  bench/simulator/same_results.sh build-bench/profile-runs.txt 40 build-bench >/dev/null
  configure -DCAE_PROFILE=use
  trap - EXIT
fi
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
