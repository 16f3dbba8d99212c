#!/bin/sh
# brimsol-render -o - killed with SIGKILL while it renders into its scratch file, in a pipeline:
# nothing may be left in TMPDIR, since the scratch file has no name.
set -u
binary=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
mkdir tmp

# Four voices of 25 partials for 1000 s: long enough to be killed half way.
{
  printf 'Wave file name,Main Volume,AM modulation,FM modulation,Main Frequency'
  for k in $(seq 2 25); do printf ',harmonic %d' "$k"; done
  printf '\n'
  for f in 110 220 330 440; do
    printf 'sine.wav,1000,,,%s' "$f"
    for k in $(seq 2 25); do printf ',100'; done
    printf '\n'
  done
} > table.csv

mkfifo pipe
fail=0
for round in 1 2 3; do
  # brimsol-render's standard output is a pipe, read by cat, as in "... -o - | cat".
  cat pipe > /dev/null &
  reader=$!
  TMPDIR="$dir/tmp" "$binary" table.csv -o - -d 1000 -q > pipe 2> err.txt &
  pid=$!
  # Wait until it holds its scratch file.
  for i in $(seq 1 200); do
    ls -l "/proc/$pid/fd" 2>/dev/null | grep -q -e "$dir/tmp" -e memfd && break
    sleep 0.05
  done
  sleep 0.$round
  kill -KILL "$pid" || { echo "FAIL: round $round: brimsol-render ended before it was killed"; cat err.txt; fail=1; }
  wait "$pid" "$reader"
  leftover=$(ls -A tmp)
  [ -z "$leftover" ] || { echo "FAIL: round $round left in TMPDIR: $leftover"; fail=1; }
done
[ "$fail" -eq 0 ] && echo "a killed -o - leaves nothing in TMPDIR"
exit "$fail"
