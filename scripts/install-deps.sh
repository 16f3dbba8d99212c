#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Brimsol need; only the
# missing ones, so a prepared machine costs seconds.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev libsleef-dev
  qt6-base-dev libqt6opengl6-dev libxkbcommon-dev libsdl2-dev
  sox xvfb xauth xdotool imagemagick python3
  clang libclang-rt-14-dev clang-format git
)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=300 update -q
$sudo apt-get -o DPkg::Lock::Timeout=300 install -y -q --no-install-recommends "${missing[@]}"
