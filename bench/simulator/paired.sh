#!/usr/bin/env bash
# Two builds of the simulator program side by side on one generated network (bench/simulator/
# sim_gen.h): each round runs both, one right after the other and in turns as to which goes first,
# on the same CPU and each on a fresh copy of the generated files, and counts the rounds in which
# the second build was faster. On a shared machine the least time of each build moves with the load
# by more than a change of a few per cent, and a build that wins on a quiet machine may lose while
# other work fills the caches; two runs made back to back on one CPU meet the same load, so the
# count of wins and the median of the rounds' ratios tell a small change from the noise. The same
# build on both sides wins about half the rounds with a median ratio of 1.00 (rounds of equal times
# count for neither).
# Times are CPU seconds (user and system) to the millisecond, as compare.sh takes them.
#
# Usage: [ROUNDS=n] [CPU=k] bench/simulator/paired.sh BUILD_A BUILD_B [kind size [toggles
#        [on|off [text|binary]]]]
# Defaults: tree 12, 200 changes of the input, race calculations on, the binary result, 21
# rounds (at most 999 999), the machine's last CPU. Each build directory holds
# korvin/bin/simulator; A's holds tools/simgen too (a build configured with -DCAE_BENCH=ON), which
# writes the network. A network that runs in a few milliseconds mostly gives equal times.
set -euo pipefail
shopt -s inherit_errexit
# shellcheck source=SCRIPTDIR/cpu_time.sh
source "$(dirname "$0")/cpu_time.sh"

usage() {
  echo "usage: [ROUNDS=n] [CPU=k] paired.sh BUILD_A BUILD_B [kind size [toggles [on|off [text|binary]]]]" >&2
  exit 2
}
# The network's kind and size go together.
(( $# == 2 || ($# >= 4 && $# <= 7) )) || usage
build_a=$(realpath -m -- "$1")
build_b=$(realpath -m -- "$2")
kind=${3:-tree}
size=${4:-12}
toggles=${5:-200}
mode=${6:-on}
form=${7:-binary}
rounds=${ROUNDS:-21}
cpus=$(nproc --all)
cpu=${CPU:-$((cpus - 1))}
# Whole numbers written plainly (no leading zero, which the shell's arithmetic reads as octal).
[[ $rounds =~ ^[1-9][0-9]{0,5}$ ]] || { echo "paired.sh: ROUNDS must be a whole number from 1 to 999999" >&2; exit 2; }
if ! [[ $cpu =~ ^(0|[1-9][0-9]{0,5})$ ]] || (( cpu >= cpus )); then
  echo "paired.sh: CPU must be a CPU of this machine (0 to $((cpus - 1)))" >&2
  exit 2
fi
[[ $mode == on || $mode == off ]] || { echo "paired.sh: race calculations are on or off, not $mode" >&2; exit 2; }
case $form in
  text) answer=YES ;;
  binary) answer=NO ;;
  *) echo "paired.sh: the result is text or binary, not $form" >&2; exit 2 ;;
esac
[[ -x $build_a/tools/simgen ]] || { echo "paired.sh: $build_a has no tools/simgen" >&2; exit 2; }
for build in "$build_a" "$build_b"; do
  [[ -x $build/korvin/bin/simulator ]] || { echo "paired.sh: $build has no korvin/bin/simulator" >&2; exit 2; }
done

# Every run of the script, its programs included, stays on the one CPU.
taskset -cp "$cpu" $$ >/dev/null
export CAE_CLOCK="1991-10-08,13:53:39"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/network"
printf '%%PROGRAMS\r\nsimulator B\r\n%%&\r\n' > "$work/network/cae.lgn"
(cd "$work/network" && PATH="$build_a/korvin/bin:$PATH" "$build_a/tools/simgen" "$kind" "$size" "$toggles" "$mode" d >/dev/null)

# Runs a build's simulator on a fresh copy of the network; prints its CPU seconds. A run that
# fails stops the comparison, named, with its messages.
# It runs in a command substitution of its own: the folder and PATH it sets go with it.
cpu_of() {
  local build=$1 status=0
  rm -rf "$work/run"
  cp -r "$work/network" "$work/run"
  cd "$work/run"
  PATH="$build/korvin/bin:$PATH"
  cpu_seconds "$work/time.txt" "$build/korvin/bin/simulator" d "$answer" || status=$?
  if (( status != 0 )); then
    echo "paired.sh: the simulator of $build failed on $kind$size, race calculations $mode, $form result (status $(status_text "$status"))" >&2
    exit 1
  fi
}

: > "$work/times.txt"
for ((round = 0; round < rounds; round++)); do
  if (( round % 2 == 0 )); then
    a=$(cpu_of "$build_a")
    b=$(cpu_of "$build_b")
  else
    b=$(cpu_of "$build_b")
    a=$(cpu_of "$build_a")
  fi
  echo "$a $b" >> "$work/times.txt"
done

# A round whose A run took under a millisecond has no ratio; a median of the others is shown.
awk -v what="$kind$size, race calculations $mode, $form result, $toggles changes" \
  -v rounds="$rounds" '
  { if ($2 < $1) wins++; if ($1 < $2) losses++; if ($1 > 0) r[++n] = $2 / $1
    if (NR == 1 || $1 < least_a) least_a = $1; if (NR == 1 || $2 < least_b) least_b = $2 }
  END {
    # The ratios in order, for their median.
    for (i = 2; i <= n; i++) { v = r[i]; for (j = i - 1; j >= 1 && r[j] > v; j--) r[j + 1] = r[j]; r[j + 1] = v }
    median = n == 0 ? "-" : sprintf("%.3f", n % 2 ? r[(n + 1) / 2] : (r[n / 2] + r[n / 2 + 1]) / 2)
    least = least_a > 0 ? sprintf("%.3f", least_b / least_a) : "-"
    printf "%s: B faster in %d of %d rounds, A in %d; B/A median %s, of the least times %s (A %.3f s, B %.3f s)\n",
      what, wins, rounds, losses, median, least, least_a, least_b
  }' "$work/times.txt"
