#!/bin/sh
# A stimulus set rendered as README.md shows, with GNU parallel: 36 generated tables, every
# fourth with a missing AM modulation file. Under --strict those exit 3 and leave no wave file
# and the others write theirs; the job log has each table's exit status, and every JSON
# report parses and names its table and its output.
# Usage: parallel_batch.sh BRIMSOL_RENDER
set -u
binary=$1
command -v parallel > /dev/null || { echo "FAIL: GNU parallel is not installed"; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
mkdir tables out reports

count=36
for i in $(seq 1 $count); do
  am=
  [ $((i % 4)) -eq 0 ] && am=missing-am.wav
  {
    printf 'Duration (in seconds),0.02\n'
    printf 'Wave file name,Main Volume,AM modulation,FM modulation,Main Frequency\n'
    printf 'sine.wav,8000,%s,,%d\n' "$am" $((200 + 10 * i))
  } > "tables/tone$i.csv"
done

# parallel's own home (its citation notice, its semaphores) stays in the scratch folder.
HOME=$dir parallel --will-cite --jobs 4 --joblog jobs.log \
  "$binary" {} -o out/{/.}.wav --strict --quiet --report --json '>' reports/{/.}.json \
  ::: tables/*.csv 2> stderr.txt
status=$?

fail=0
missing=$((count / 4))
# parallel exits with the number of failed jobs.
[ "$status" -eq "$missing" ] || { echo "FAIL: parallel exits $status, expected $missing"; fail=1; }
[ "$(ls out | wc -l)" -eq $((count - missing)) ] || { echo "FAIL: wave files: $(ls out)"; fail=1; }
for i in $(seq 1 $count); do
  # The job log: Seq Host Starttime JobRuntime Send Receive Exitval Signal Command.
  exitval=$(awk -F '\t' -v t="tables/tone$i.csv" 'NR > 1 && index($9, " " t " ") { print $7 }' jobs.log)
  if [ $((i % 4)) -eq 0 ]; then
    [ "$exitval" = 3 ] || { echo "FAIL: tone$i (missing source) logged exit '$exitval'"; fail=1; }
    [ ! -e "out/tone$i.wav" ] || { echo "FAIL: tone$i.wav was written under --strict"; fail=1; }
    grep -q "tone$i.wav was not written" stderr.txt || { echo "FAIL: no refusal for tone$i"; fail=1; }
  else
    [ "$exitval" = 0 ] || { echo "FAIL: tone$i logged exit '$exitval'"; fail=1; }
    size=$(wc -c < "out/tone$i.wav" 2>/dev/null || echo 0)
    [ "$size" -eq $((56 + 2 * 1920)) ] || { echo "FAIL: tone$i.wav has $size bytes"; fail=1; }
  fi
done
python3 - "$count" << 'PY' || fail=1
import json, sys
count = int(sys.argv[1])
bad = []
for i in range(1, count + 1):
    with open(f"reports/tone{i}.json") as f:
        report = json.load(f)
    expected = {"table": f"tables/tone{i}.csv", "output": f"out/tone{i}.wav",
                "written": i % 4 != 0}
    if any(report.get(k) != v for k, v in expected.items()):
        bad.append(f"tone{i}: {report!r}")
    elif i % 4 == 0 and [w["table"] for w in report["warnings"]] != [f"tables/tone{i}.csv"]:
        bad.append(f"tone{i}: warnings {report['warnings']!r}")
    elif i % 4 != 0 and report["samples"] != 1920:
        bad.append(f"tone{i}: samples {report['samples']}")
for line in bad:
    print("FAIL:", line)
sys.exit(1 if bad else 0)
PY
[ "$fail" -eq 0 ] && echo "GNU parallel rendered $count tables; --strict failed the $missing with a missing source"
exit "$fail"
