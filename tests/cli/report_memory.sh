#!/bin/sh
# brimsol-render --report of a 2 GB wave file (sparse: silence) under an address-space limit
# of 64 MB: the data chunk is read in blocks and only the spectrum's segments are kept.
set -u
binary=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1

bytes=2000000000
# The 56-byte header of a 96 kHz mono 16-bit file whose data chunk holds $bytes bytes.
le32() { printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $(($1 & 255)) $(($1 >> 8 & 255)) \
  $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }
{
  printf 'RIFF'; le32 $((bytes + 48)); printf 'WAVEfmt '; le32 16
  printf '\001\000\001\000'; le32 96000; le32 192000; printf '\002\000\020\000'
  printf 'fact'; le32 4; le32 0; printf 'data'; le32 "$bytes"
} > big.wav
truncate -s $((56 + bytes)) big.wav || exit 1

(ulimit -v 65536; exec "$binary" --report big.wav) > report.txt 2> err.txt
status=$?

fail=0
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status"; cat err.txt; fail=1; }
expected='samples: 1000000000
sample_rate: 96000
peak_dbfs: -inf
clamped_samples: 0
rms_dbfs: -inf
crest_db: nan
loudness_lufs: -inf'
[ "$(cat report.txt)" = "$expected" ] || { echo "FAIL: report:"; cat report.txt err.txt; fail=1; }
[ "$fail" -eq 0 ] && echo "the report of a 2 GB file stays within 64 MB"
exit "$fail"
