#!/usr/bin/env bash
# Builds the fuzz harnesses of tests/fuzz with clang and libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs each for a while.
#
#   tools/fuzz.sh [SECONDS] [HARNESS...]
#
# SECONDS per harness (default 60); without names every harness runs. FUZZ_PARALLEL
# harnesses run at once (default 4). Each runs on build-fuzz/corpus/<harness>/ (new inputs
# it finds) seeded from tests/fuzz/corpus/<harness>/; crashes, leaks and time-outs are
# written to build-fuzz/artifacts/. The normal test build does not need clang: it replays
# the committed corpus (ctest -R fuzz_replay).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
parallel=${FUZZ_PARALLEL:-4}

if ! command -v clang++ >/dev/null 2>&1; then
  apt-get update
  apt-get install -y clang
fi

cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCAE_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-fuzz -j"$(nproc)"

if [ $# -gt 0 ]; then
  harnesses=("$@")
else
  harnesses=()
  for f in tests/fuzz/fuzz_*.cpp; do
    name=$(basename "$f" .cpp)
    [ "$name" = fuzz_support ] && continue
    harnesses+=("${name#fuzz_}")
  done
fi

# The harnesses work in a scratch directory of their own: every path they get is absolute.
root=$PWD
mkdir -p build-fuzz/artifacts
status=0
run_one() {
  local h=$1
  mkdir -p "build-fuzz/corpus/$h"
  echo "fuzzing $h for ${seconds}s"
  "$root/build-fuzz/fuzz/fuzz_$h" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$root/build-fuzz/artifacts/$h-" \
    "$root/build-fuzz/corpus/$h" "$root/tests/fuzz/corpus/$h" >"build-fuzz/artifacts/$h.log" 2>&1 || {
      echo "fuzz_$h stopped on a finding: see build-fuzz/artifacts/$h.log"
      return 1
    }
  grep -E '^stat::number_of_executed_units' "build-fuzz/artifacts/$h.log" | sed "s/^/$h: /" || true
}

pids=()
for h in "${harnesses[@]}"; do
  run_one "$h" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$parallel" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
exit $status
