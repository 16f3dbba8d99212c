#!/bin/sh
# --version and --help of a program answer on standard output without a display: no DISPLAY,
# no WAYLAND_DISPLAY and no QT_QPA_PLATFORM. A failed write of either exits 1.
# Usage: information_options.sh PROGRAM NAME VERSION
set -u
program=$1
name=$2
version=$3
fail=0
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@"; }

out=$(run --version 2>&1); status=$?
[ "$status" -eq 0 ] || { echo "FAIL: --version exits $status: $out"; fail=1; }
[ "$out" = "$name (Brimsol) $version" ] || { echo "FAIL: --version printed: $out"; fail=1; }

out=$(run --help 2>/dev/null); status=$?
[ "$status" -eq 0 ] || { echo "FAIL: --help exits $status"; fail=1; }
case $out in
  *"Usage: $name "*--version*) ;;
  *) echo "FAIL: --help printed: $out"; fail=1 ;;
esac

for option in --help --version; do
  run "$option" > /dev/full 2>/dev/null; status=$?
  [ "$status" -eq 1 ] || { echo "FAIL: $option > /dev/full exits $status, expected 1"; fail=1; }
done
[ "$fail" -eq 0 ] && echo "$name answers --version and --help without a display"
exit "$fail"
