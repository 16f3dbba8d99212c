#!/bin/sh
# brimsol-render under an address-space limit too small for 1000 s of samples (192 MB):
# it must say "Out of memory.", exit 1, leave an existing output file as it was and leave no
# temporary file behind.
set -u
binary=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1

"$binary" --template > table.csv || { echo "FAIL: --template"; exit 1; }
echo "an existing file" > out.wav

(ulimit -v 150000; exec "$binary" table.csv -o out.wav --duration 1000 --quiet) 2> err.txt
status=$?

fail=0
[ "$status" -eq 1 ] || { echo "FAIL: exit status $status, expected 1"; fail=1; }
grep -qx "brimsol-render: Out of memory." err.txt || { echo "FAIL: message:"; cat err.txt; fail=1; }
[ "$(cat out.wav)" = "an existing file" ] || { echo "FAIL: the existing file was changed"; fail=1; }
leftover=$(ls -A | grep -v -x -e table.csv -e out.wav -e err.txt)
[ -z "$leftover" ] || { echo "FAIL: left behind: $leftover"; fail=1; }
[ "$fail" -eq 0 ] && echo "out of memory is reported and nothing is written"
exit "$fail"
