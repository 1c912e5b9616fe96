#!/usr/bin/env bash
# Builds the benchmarks, makes databases of 1,000 and 100,000 subjects, measures the program against the floor of
# the toolkit and of the database, and prints the figures with their ratios and targets. The same 100,000 subjects
# are copied to a throwaway PostgreSQL server (scripts/pg-test-server.sh) for the two walks on the server.
#   bench/run.sh [WORK_DIR]      (default: bench-work in the source tree; the build goes to build-bench)
# Whole processes are timed with hyperfine in interleaved rounds, so a change of load on the machine touches the
# program and its floor alike; in-process figures come from evrimo-bench (Google Benchmark), medians of repetitions.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
work=$(realpath -m "${1:-$root/bench-work}")
build=$(realpath -m "${EVRIMO_BENCH_BUILD:-$root/build-bench}")
rounds=${EVRIMO_BENCH_ROUNDS:-5}
export QT_QPA_PLATFORM=offscreen

for tool in hyperfine jq sqlite3 /usr/bin/time; do
    command -v "$tool" > /dev/null || { echo "missing: $tool (see packages.txt)" >&2; exit 2; }
done

loadStart=$(cut -d' ' -f1-3 /proc/loadavg)
echo "== build ($build)"
# An existing build folder is used as it is configured (EVRIMO_BENCH_BUILD=build reuses the usual one).
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEVRIMO_TESTS=OFF > /dev/null
fi
if grep -q '^CMAKE_BUILD_TYPE:STRING=Debug' "$build/CMakeCache.txt"; then
    echo "warning: $build is a Debug build; the figures will not be the program's" >&2
fi
cmake --build "$build" -j"$(nproc)" --target evrimo-builddb evrimo-gensubjects bench-minimal-qt bench-startup \
    bench-listprobe evrimo-bench evrimo-copydb > /dev/null
bin=$build/bench

echo "== databases ($work)"
mkdir -p "$work"
rm -rf "$work/n1000" "$work/n100000" "$work/base.mdb" "$work"/*.json
"$build/tools/evrimo-builddb" "$root/content" "$work/base.mdb" > /dev/null
for n in 1000 100000; do
    mkdir -p "$work/n$n"
    cp "$work/base.mdb" "$work/n$n/BDPsy.mdb"
    "$bin/evrimo-gensubjects" "$work/n$n/BDPsy.mdb" "$n" 1
done
db=$work/n100000/BDPsy.mdb

# The subject that "Дальше" chooses in the benchmark: the last one stored.
last=$(sqlite3 "$db" "SELECT KoD, Famil || ' ' || Imya || ' ' || Otchest FROM Person ORDER BY KoD DESC LIMIT 1")
lastKod=${last%%|*}
lastLine=${last#*|}
listSql="select Famil, Imya, Otchest from Person order by 1, 2, 3"
# One pass over each table: the match of the list line in Person, and the subject's row in PsyP read without its
# index (the unary + keeps SQLite from using it), as a walk over the rows would.
scanSql="select count(*) from Person where trim(Famil || ' ' || Imya || ' ' || Otchest) = '$lastLine'; \
select count(*) from PsyP where +KoD = $lastKod"

echo "== the server"
pgState=$work/pg
bash "$root/scripts/pg-test-server.sh" start "$pgState" nossl > /dev/null
trap 'bash "$root/scripts/pg-test-server.sh" stop "$pgState" > /dev/null 2>&1 || true' EXIT
pgPort=$(sed -n 's/^EVRIMO_PG_PORT=//p' "$pgState/server.env")
pgAdmin=$(sed -n 's/^EVRIMO_PG_ADMIN=//p' "$pgState/server.env")
psqlBench="psql -X -q -A -t -h 127.0.0.1 -p $pgPort -U $pgAdmin -d bench"
psql -X -q -h 127.0.0.1 -p "$pgPort" -U "$pgAdmin" -d postgres -c "create database bench"
serverUrl=postgresql://$pgAdmin@127.0.0.1:$pgPort/bench
"$build/tools/evrimo-copydb" "$db" "$serverUrl" > /dev/null
$psqlBench -c "vacuum analyze"
# The same scan on the server; "KoD + 0" keeps it from using the index.
pgScanSql="select count(*) from Person where trim(Famil || ' ' || Imya || ' ' || Otchest) = '$lastLine'; \
select count(*) from PsyP where KoD + 0 = $lastKod"

echo "== whole processes: $rounds interleaved rounds"
cd "$work/n100000"
for r in $(seq 1 "$rounds"); do
    hyperfine -N --style none --warmup 2 --runs 10 --export-json "$work/round$r.json" \
        -n minimal-qt "$bin/bench-minimal-qt" \
        -n startup "$bin/bench-startup" \
        -n sqlite-list "sqlite3 $db '$listSql'" \
        -n sqlite-scan "sqlite3 $db \"$scanSql\"" \
        -n psql-list "$psqlBench -c '$listSql'" \
        -n psql-scan "$psqlBench -c \"$pgScanSql\"" > /dev/null
done
# Median over every run of every round, in milliseconds.
median() {
    jq -s --arg name "$1" '[.[].results[] | select(.command == $name) | .times[]] | sort
        | (if length % 2 == 1 then .[length / 2 | floor] else (.[length / 2 - 1] + .[length / 2]) / 2 end) * 1000' \
        "$work"/round*.json
}
# The mean processor time (user + system) over the rounds, in milliseconds: steadier than the clock on a busy machine.
cpu() {
    jq -s --arg name "$1" '[.[].results[] | select(.command == $name) | .user + .system] | add / length * 1000' \
        "$work"/round*.json
}
minimalCpu=$(cpu minimal-qt)
startupCpu=$(cpu startup)
minimalMs=$(median minimal-qt)
startupMs=$(median startup)
sqlListMs=$(median sqlite-list)
sqlScanMs=$(median sqlite-scan)
psqlListMs=$(median psql-list)
psqlScanMs=$(median psql-scan)

echo "== memory"
rss() { /usr/bin/time -f '%M' "$@" 2>&1 > /dev/null | tail -1; }
rssMinimal=$(rss "$bin/bench-minimal-qt")
rssNoList=$(rss "$bin/bench-listprobe" --no-list)
rssList=$(rss "$bin/bench-listprobe")
probe=$("$bin/bench-listprobe" 2> /dev/null)
listLines=$(sed -E 's/.*lines=([0-9]+).*/\1/' <<< "$probe")
listKiB=$(($(sed -E 's/.*list_bytes=([0-9]+).*/\1/' <<< "$probe") / 1024))
settledKiB=$(sed -E 's/.*rss_kib=([0-9]+).*/\1/' <<< "$probe")
settledNoList=$("$bin/bench-listprobe" --no-list 2> /dev/null | sed -E 's/.*rss_kib=([0-9]+).*/\1/')

echo "== in-process figures (evrimo-bench)"
cd "$work"
"$bin/evrimo-bench" --evrimo_dir="$work" --evrimo_server="$serverUrl" --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$work/evrimo-bench.json" --benchmark_out_format=json 2> /dev/null
# The median of the repetitions of one benchmark: its real time in ms, or one of its counters.
bm() {
    jq --arg name "$1" --arg field "${2:-real_time}" \
        '.benchmarks[] | select(.run_name == $name and .aggregate_name == "median") | .[$field]' \
        "$work/evrimo-bench.json"
}
find1k=$(bm BM_FindInList/1000)
find100k=$(bm BM_FindInList/100000)
choose100k=$(bm BM_ChooseStored/100000)
findServer=$(bm BM_FindInListServer/100000)
chooseServer=$(bm BM_ChooseStoredServer/100000)
add1k=$(bm BM_AddSubject/1000)
add100k=$(bm BM_AddSubject/100000)
mmpi=$(bm BM_MmpiByKeys/100000/iterations:5/manual_time)
answer=$(bm BM_MmpiByKeys/100000/iterations:5/manual_time answer_median_ms)
portrait=$(bm BM_PortraitOpen/manual_time)
pdf=$(bm BM_PortraitPdf)
profiles=$(bm BM_PortraitProfilesTab/manual_time)
profilesAll=$(bm BM_PortraitProfilesTab/manual_time all_ms)
profilesCpu=$(bm BM_PortraitProfilesTab/manual_time cpu_ms)
pdfCharts=$(bm BM_PortraitPdfWithCharts)
pdfChartsKiB=$(bm BM_PortraitPdfWithCharts kib)

row() { # figure, measured, floor, ratio, target, met
    printf '| %-58s | %12s | %12s | %6s | %-8s | %-4s |\n' "$@"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
meets() { awk -v v="$1" -v t="$2" 'BEGIN { print (v <= t ? "yes" : "NO") }'; }
ms() { awk -v v="$1" 'BEGIN { printf "%.2f ms", v }'; }
mib() { awk -v v="$1" 'BEGIN { printf "%.1f MiB", v / 1024 }'; }

echo
echo "Load average at the start $loadStart."
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), \
$(awk '/MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo) memory; load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
echo
row "Figure (N = 100,000 unless said)" "Program" "Floor" "Ratio" "Target" "Met"
row "----------------------------------------------------------" "------------" "------------" "------" "--------" "----"
r=$(ratio "$startupMs" "$minimalMs")
row "Start to a shown main window (floor: minimal Qt program)" "$(ms "$startupMs")" "$(ms "$minimalMs")" "$r" "<= 1.25" "$(meets "$r" 1.25)"
r=$(ratio "$startupCpu" "$minimalCpu")
row "  the same in processor time (user + system)" "$(ms "$startupCpu")" "$(ms "$minimalCpu")" "$r" "" ""
r=$(ratio "$find100k" "$sqlListMs")
row "\"Найти в списке\" to a filled, sorted Cbo4 (floor: sqlite3)" "$(ms "$find100k")" "$(ms "$sqlListMs")" "$r" "<= 1.5" "$(meets "$r" 1.5)"
r=$(ratio "$add100k" "$add1k")
row "A new subject stored (floor: the same at N = 1,000)" "$(ms "$add100k")" "$(ms "$add1k")" "$r" "<= 1.3" "$(meets "$r" 1.3)"
r=$(ratio "$choose100k" "$sqlScanMs")
row "Choosing a stored subject (floor: sqlite3 scan of both)" "$(ms "$choose100k")" "$(ms "$sqlScanMs")" "$r" "<= 2" "$(meets "$r" 2)"
r=$(ratio "$findServer" "$psqlListMs")
row "\"Найти в списке\" on the server, to a sorted Cbo4 (floor: psql)" "$(ms "$findServer")" "$(ms "$psqlListMs")" "$r" "<= 2" "$(meets "$r" 2)"
r=$(ratio "$chooseServer" "$psqlScanMs")
row "Choosing a stored subject on the server (floor: psql scan)" "$(ms "$chooseServer")" "$(ms "$psqlScanMs")" "$r" "<= 2" "$(meets "$r" 2)"
row "One answer on the test screen, median handler time" "$(ms "$answer")" "" "" "<= 1 ms" "$(meets "$answer" 1)"
row "A whole MMPI by keys (566 answers), scored and stored" "$(ms "$mmpi")" "" "" "<= 1 s" "$(meets "$mmpi" 1000)"
row "Opening the portrait (all twelve tests taken)" "$(ms "$portrait")" "" "" "<= 50 ms" "$(meets "$portrait" 50)"
row "The printed portrait rendered to PDF" "$(ms "$pdf")" "" "" "<= 500 ms" "$(meets "$pdf" 500)"
row "The tab \"Профили\" opened (all twelve tests taken)" "$(ms "$profiles")" "" "" "<= 50 ms" "$(meets "$profiles" 50)"
row "  the same in processor time" "$(ms "$profilesCpu")" "" "" "" ""
row "  the same until the charts below the first screen are drawn" "$(ms "$profilesAll")" "" "" "" ""
row "The printed portrait with its charts to PDF" "$(ms "$pdfCharts")" "" "" "<= 500 ms" "$(meets "$pdfCharts" 500)"
row "  the size of that file" "$(awk -v v="$pdfChartsKiB" 'BEGIN { printf "%.0f KiB", v }')" "" "" "<= 300 KB" "$(meets "$pdfChartsKiB" 293)"
r=$(ratio "$rssList" "$rssMinimal")
row "Peak memory, list of $listLines open (floor: minimal Qt)" "$(mib "$rssList")" "$(mib "$rssMinimal")" "$r" "<= 2" "$(meets "$r" 2)"
row "  peak added by the list (probe with minus without list)" "$(mib $((rssList - rssNoList)))" "" "" "" ""
row "  held once the list is up (resident, with minus without)" "$(mib $((settledKiB - settledNoList)))" "$(mib "$listKiB")" "$(ratio $((settledKiB - settledNoList)) "$listKiB")" "" ""
echo
echo "Also: \"Найти в списке\" at N = 1,000: $(ms "$find1k"); program without the list, peak: $(mib "$rssNoList")."
echo "Floor of the held list: its $listLines texts as QStrings in one array. Raw results: $work/round*.json, $work/evrimo-bench.json"
