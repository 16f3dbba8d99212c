#!/bin/sh
# The desktop program ignores SIGXFSZ, as brimsol-render does, so that a write beyond a
# file-size limit (ulimit -f) fails with "File too large" and is reported instead of killing
# the window with the table in it: the running program shows the signal as ignored in
# /proc/PID/status and lives on when the signal comes.
# Usage: file_size_signal.sh PROGRAM
set -u
program=$1
scratch=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -m 700 "$scratch/runtime"
HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch/runtime \
  QT_QPA_PLATFORM=offscreen "$program" > "$scratch/out" 2>&1 &
pid=$!

xfsz=25  # SIGXFSZ on Linux
ignored=no
for attempt in $(seq 1 200); do
  mask=$(sed -n 's/^SigIgn:[[:space:]]*//p' "/proc/$pid/status" 2>/dev/null)
  [ -n "$mask" ] || break  # the program has ended
  if [ $(( (0x$mask >> (xfsz - 1)) & 1 )) -eq 1 ]; then ignored=yes; break; fi
  sleep 0.05
done
if [ "$ignored" != yes ]; then
  echo "FAIL: brimsol does not ignore SIGXFSZ (SigIgn: ${mask:-the program ended})"
  cat "$scratch/out"
  exit 1
fi
sleep 0.5  # well into the event loop
kill -XFSZ "$pid"
sleep 0.3
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid"; status=$?
  echo "FAIL: SIGXFSZ ended brimsol (status $status)"
  cat "$scratch/out"
  exit 1
fi
kill -TERM "$pid"
wait "$pid"
pid=
echo "brimsol ignores SIGXFSZ and lives on when it comes"
