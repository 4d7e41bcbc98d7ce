#!/usr/bin/env bash
# The simulator program beside Icarus Verilog on generated networks: inverter chains, fanout
# trees and NAND/NOR trees of two sizes (bench/simulator/sim_gen.h). For each, simgen writes
# the simulator's input files and the same network as structural Verilog (same gates, same
# whole-numbered delays, same input changes); the simulator runs it with race calculations
# and correlation on and off, vvp (when iverilog is installed: the Debian package iverilog)
# with a VCD dump of every net. Each run is timed whole, as a user starts it (reading the
# network included, Verilog's compilation not), in CPU time (user and system) so that the
# other work of a shared machine counts less, and the transitions it counted (the
# simulator's statistics; the value changes of the VCD dump after its initial values) are
# divided by that time. The simulator runs with the text result and with the binary one;
# with GNU time installed (/usr/bin/time) the peak resident size of each run is shown too.
# Each run starts with no result of an earlier run (no VCD for vvp), as simulation control
# starts the simulator. CPU time is taken to the millisecond (a small network runs in a few),
# and each run is made REPEAT times from fresh files (default 3): its time is the least of
# them, which a busy machine disturbs least. The peak size is read in one more run, untimed.
#
# Usage: [REPEAT=n] bench/simulator/compare.sh [toggles]     (default 40 changes of the input)
set -euo pipefail
# A run that fails inside a command substitution stops the script too.
shopt -s inherit_errexit
cd "$(dirname "$0")/../.."
root=$PWD
# shellcheck source=SCRIPTDIR/cpu_time.sh
source "$root/bench/simulator/cpu_time.sh"
toggles=${1:-40}
repeat=${REPEAT:-3}
[[ $repeat =~ ^[1-9][0-9]*$ ]] || { echo "compare.sh: REPEAT must be a whole number of at least 1" >&2; exit 2; }
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCAE_BENCH=ON -DCAE_TESTS=OFF >/dev/null
cmake --build build-bench -j4 --target simgen simulator >/dev/null
simgen=$root/build-bench/tools/simgen
export PATH="$root/build-bench/korvin/bin:$PATH"
export CAE_CLOCK="1991-10-08,13:53:39"
have_vvp=0
if command -v iverilog >/dev/null && command -v vvp >/dev/null; then have_vvp=1; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '%%PROGRAMS\r\nsimulator B\r\n%%&\r\n' > cae.lgn

# A rate, or "-" for a run too short to time (under a millisecond).
rate() { awk -v n="$1" -v t="$2" 'BEGIN { if (t <= 0) print "-"; else printf "%.0f", n / t }'; }
have_time=0
if [[ -x /usr/bin/time ]]; then have_time=1; fi

# What runs now, for the message of a run that fails.
running=""

# Stops the comparison for a run that failed: what ran, its exit status (a program killed by
# a signal says nothing itself) and what GNU time said of it, which comes before the last line
# of its file (the peak size).
failed() {
  echo "compare.sh: $running: $1 failed (status $(status_text "$3"))" >&2
  head -n -1 "$2" >&2
  exit 1
}

# Runs a command as cpu_seconds does; a command that fails stops the comparison, named.
cpu_of() {
  local status=0
  cpu_seconds "$work/time.txt" "$@" || status=$?
  if (( status != 0 )); then failed "$*" "$work/time.txt" "$status"; fi
}

# The peak resident size in kB of a run of a command, output thrown away, 0 without GNU time.
# It is read in a run of its own, not timed: GNU time's own process would add a few
# milliseconds to the time.
peak_of() {
  local status=0
  /usr/bin/time -f '%M' -o "$work/peak.txt" "$@" >/dev/null || status=$?
  if (( status != 0 )); then failed "$*" "$work/peak.txt" "$status"; fi
  tail -n 1 "$work/peak.txt"
}

# Runs a command REPEAT times, each after `prepare` (which makes its files fresh), and once
# more, after it again, for its peak size when GNU time is installed; prints
# "least-cpu-seconds peak-kB" (peak 0 without GNU time).
measure() {
  local prepare=$1
  shift
  local i t least="" peak=0
  for ((i = 0; i < repeat; i++)); do
    "$prepare"
    t=$(cpu_of "$@")
    if [[ -z $least ]] || awk -v a="$t" -v b="$least" 'BEGIN { exit !(a < b) }'; then least=$t; fi
  done
  if [[ $have_time == 1 ]]; then
    "$prepare"
    peak=$(peak_of "$@")
  fi
  echo "$least $peak"
}

# Runs the simulator on fresh copies of the files with the result form given (YES: text,
# NO: binary); prints "transitions least-cpu-seconds peak-kB".
run_simulator() {
  local kind=$1 size=$2 mode=$3 design=$4 form=$5
  running="$design, race calculations $mode, $([[ $form == YES ]] && echo text || echo binary) result"
  fresh() {
    "$simgen" "$kind" "$size" "$toggles" "$mode" "$design" >/dev/null
    # Simulation control deletes the previous result before it starts the simulator: freeing
    # the old file (hundreds of megabytes for the larger networks) is not the run's work.
    rm -f "$design.sir"
  }
  local measured
  measured=$(measure fresh simulator "$design" "$form")
  local n
  n=$(tr -d '\r' < "$design.sta" | sed -n 's/^Number of transitions = //p')
  echo "$n $measured"
}

# Runs vvp on the Verilog of the design, each run with no VCD of an earlier one; prints
# "transitions least-cpu-seconds peak-kB".
run_vvp() {
  local design=$1
  running="$design, vvp"
  iverilog -o "$design.vvp" "$design.v"
  no_vcd() { rm -f "$design.vcd"; }
  local measured
  measured=$(measure no_vcd vvp -n "$design.vvp")
  local n
  n=$(awk '/^\$enddefinitions/ { d = 1; next }
           d && /^\$dumpvars/ { skip = 1; next }
           skip && /^\$end/ { skip = 0; next }
           d && !skip && /^[01xz]/ { n++ }
           END { print n + 0 }' "$design.vcd")
  echo "$n $measured"
}

mb() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }
# a / b, or "-" when either is not known (a rate "-", or a time of 0).
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b <= 0) print "-"; else printf "%.2f", a / b }'; }

printf '%-10s %6s %8s | %9s %9s %9s %9s | %6s %6s | %4s %4s' design gates trans \
  "off text" "off bin" "on text" "on bin" "on/off" "(bin)" "MBof" "MBon"
if [[ $have_vvp == 1 ]]; then printf ' | %9s %5s %6s %6s' "vvp" "MB" "t/vvp" "b/vvp"; fi
printf '\n'
for network in "chain 100" "chain 1000" "fanout 10" "fanout 14" "tree 10" "tree 12"; do
  read -r kind size <<< "$network"
  design="$kind$size"
  gates=$("$simgen" "$kind" "$size" "$toggles" on "$design" | cut -d' ' -f1)
  read -r n_ft t_ft m_ft < <(run_simulator "$kind" "$size" off "$design" YES)
  read -r n_fb t_fb m_fb < <(run_simulator "$kind" "$size" off "$design" NO)
  read -r n_nt t_nt m_nt < <(run_simulator "$kind" "$size" on "$design" YES)
  read -r n_nb t_nb m_nb < <(run_simulator "$kind" "$size" on "$design" NO)
  if [[ $have_vvp == 1 ]]; then read -r n_v t_v m_v < <(run_vvp "$design"); fi
  printf '%-10s %6d %8d | %9s %9s %9s %9s | %6s %6s | %4s %4s' "$design" "$gates" "$n_ft" \
    "$(rate "$n_ft" "$t_ft")" "$(rate "$n_fb" "$t_fb")" "$(rate "$n_nt" "$t_nt")" "$(rate "$n_nb" "$t_nb")" \
    "$(ratio "$t_nt" "$t_ft")" "$(ratio "$t_nb" "$t_fb")" "$(mb "$m_ft")" "$(mb "$m_nt")"
  if [[ $have_vvp == 1 ]]; then
    r_v=$(rate "$n_v" "$t_v")
    printf ' | %9s %5s %6s %6s' "$r_v" "$(mb "$m_v")" "$(ratio "$(rate "$n_ft" "$t_ft")" "$r_v")" \
      "$(ratio "$(rate "$n_fb" "$t_fb")" "$r_v")"
    if [[ $n_v != "$n_ft" ]]; then printf ' (vvp counted %d)' "$n_v"; fi
  fi
  printf '\n'
done
if [[ $have_vvp == 0 ]]; then echo "(iverilog is not installed: apt-get install iverilog adds the comparison)"; fi
