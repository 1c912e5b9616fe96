#!/usr/bin/env bash
# A short run of every in-process benchmark on a database of 1,000 subjects: it proves they still run, it judges
# no timing.  Usage: smoke.sh BUILDDB GENSUBJECTS EVRIMO_BENCH CONTENT_DIR WORK_DIR
set -euo pipefail
builddb=$1 gen=$2 bench=$3 content=$4 work=$5
rm -rf "$work"
mkdir -p "$work/n1000"
"$builddb" "$content" "$work/n1000/BDPsy.mdb" > /dev/null
"$gen" "$work/n1000/BDPsy.mdb" 1000 1
QT_QPA_PLATFORM=offscreen "$bench" --evrimo_dir="$work" --benchmark_filter='/1000(/|$)|Portrait' \
    --benchmark_min_time=0.01 > "$work/out.txt"
cat "$work/out.txt"
# A benchmark that failed reports an error instead of a time.
if grep -q 'ERROR OCCURRED' "$work/out.txt"; then
    exit 1
fi
