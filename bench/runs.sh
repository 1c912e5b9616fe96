#!/usr/bin/env bash
# The figures of the kept runs: storing a result with its run row against storing the scores row alone, and
# rescoring 100,000 stored MMPI runs against scoring the same answers from sheets with the scorer.
#   bench/runs.sh [WORK_DIR]      (default: bench-work in the source tree; the build goes to build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
work=$(realpath -m "${1:-$root/bench-work}")
build=$(realpath -m "${EVRIMO_BENCH_BUILD:-$root/build-bench}")
rounds=${EVRIMO_BENCH_ROUNDS:-3}
export QT_QPA_PLATFORM=offscreen

for tool in hyperfine jq; do
    command -v "$tool" > /dev/null || { echo "missing: $tool (see packages.txt)" >&2; exit 2; }
done

echo "== build ($build)"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEVRIMO_TESTS=OFF > /dev/null
fi
cmake --build "$build" -j"$(nproc)" --target evrimo-builddb evrimo-gensubjects evrimo-genruns evrimo-score \
    evrimo-bench > /dev/null
bin=$build/bench

echo "== databases ($work)"
mkdir -p "$work"
"$build/tools/evrimo-builddb" "$root/content" "$work/runs-base.mdb.new" > /dev/null
mv "$work/runs-base.mdb.new" "$work/runs-base.mdb"
for n in 1000 100000; do
    if [ ! -f "$work/n$n/BDPsy.mdb" ]; then
        mkdir -p "$work/n$n"
        cp "$work/runs-base.mdb" "$work/n$n/BDPsy.mdb"
        "$bin/evrimo-gensubjects" "$work/n$n/BDPsy.mdb" "$n" 1
    fi
done
runsDb=$work/runs100000.mdb
rm -f "$work"/runs100000-*.csv
cp "$work/n100000/BDPsy.mdb" "$runsDb"
"$bin/evrimo-genruns" "$runsDb" 100000 1 "$work/runs100000"
sheets=$(ls "$work"/runs100000-*.csv | tr '\n' ' ')
score=$build/tools/scorer/evrimo-score

echo "== rescoring against the scorer: $rounds interleaved rounds"
rm -f "$work"/rescore-round*.json
for r in $(seq 1 "$rounds"); do
    hyperfine -N --style none --warmup 1 --runs 3 --export-json "$work/rescore-round$r.json" \
        -n scorer "$score 6 $runsDb $sheets" \
        -n rescore "$score --rescore --test 6 $runsDb" > /dev/null
done
median() {
    jq -s --arg name "$1" '[.[].results[] | select(.command == $name) | .times[]] | sort
        | (if length % 2 == 1 then .[length / 2 | floor] else (.[length / 2 - 1] + .[length / 2]) / 2 end)' \
        "$work"/rescore-round*.json
}
cpu() {
    jq -s --arg name "$1" '[.[].results[] | select(.command == $name) | .user + .system] | add / length' \
        "$work"/rescore-round*.json
}
scorerS=$(median scorer)
rescoreS=$(median rescore)
scorerCpu=$(cpu scorer)
rescoreCpu=$(cpu rescore)

echo "== storing a result (evrimo-bench)"
cd "$work"
"$bin/evrimo-bench" --evrimo_dir="$work" --benchmark_filter='BM_Save(Scores|Run)/' --benchmark_repetitions=5 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_out="$work/runs-bench.json" --benchmark_out_format=json 2> /dev/null > /dev/null
bm() {
    jq --arg name "$1" '.benchmarks[] | select(.run_name == $name and .aggregate_name == "median") | .real_time' \
        "$work/runs-bench.json"
}
row() { printf '| %-66s | %11s | %11s | %6s | %-7s | %-4s |\n' "$@"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
meets() { awk -v v="$1" -v t="$2" 'BEGIN { print (v <= t ? "yes" : "NO") }'; }
ms() { awk -v v="$1" 'BEGIN { printf "%.2f ms", v }'; }
sec() { awk -v v="$1" 'BEGIN { printf "%.2f s", v }'; }

echo
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'); \
load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
echo
row "Figure" "Program" "Floor" "Ratio" "Target" "Met"
row "------------------------------------------------------------------" "-----------" "-----------" "------" "-------" "----"
for n in 1000 100000; do
    run=$(bm "BM_SaveRun/$n")
    scores=$(bm "BM_SaveScores/$n")
    r=$(ratio "$run" "$scores")
    row "MMPI result with its run row (floor: scores row alone), N = $n" "$(ms "$run")" "$(ms "$scores")" "$r" \
        "<= 1.2" "$(meets "$r" 1.2)"
done
r=$(ratio "$rescoreS" "$scorerS")
row "Rescoring 100,000 stored MMPI runs (floor: the scorer on sheets)" "$(sec "$rescoreS")" "$(sec "$scorerS")" "$r" \
    "<= 2" "$(meets "$r" 2)"
row "  the same in processor time (user + system)" "$(sec "$rescoreCpu")" "$(sec "$scorerCpu")" \
    "$(ratio "$rescoreCpu" "$scorerCpu")" "" ""
