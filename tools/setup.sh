#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test the suite (run as root).
set -euo pipefail
packages=(
  g++ cmake make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev libsdl2-dev
  xvfb xauth xdotool   # xdotool clicks in the windows of the programs under Xvfb
  hershey-fonts-data console-setup-linux
  libtiff-tools   # tiffinfo reads the laser plotter's PackBits rows in a test
  gerbv           # reads the artwork drill tapes back in a test
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
