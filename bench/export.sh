#!/usr/bin/env bash
# The export of 100,000 subjects with all their scores, measured against sqlite3 writing the same rows as CSV:
# evrimo-export to a workbook (target <= 3 x the floor) and to CSV (<= 1.5 x), and its peak memory above the
# tool's own (an export of one subject; target <= 50 MiB).
#   bench/export.sh [WORK_DIR]      (default: bench-work in the source tree; the build goes to build-bench)
# Uses WORK_DIR/n100000/BDPsy.mdb when bench/run.sh made it, otherwise makes it the same way.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
work=$(realpath -m "${1:-$root/bench-work}")
build=$(realpath -m "${EVRIMO_BENCH_BUILD:-$root/build-bench}")
rounds=${EVRIMO_BENCH_ROUNDS:-3}

for tool in hyperfine jq sqlite3 /usr/bin/time; do
    command -v "$tool" > /dev/null || { echo "missing: $tool (see packages.txt)" >&2; exit 2; }
done

echo "== build ($build)"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEVRIMO_TESTS=OFF > /dev/null
fi
cmake --build "$build" -j"$(nproc)" --target evrimo-builddb evrimo-gensubjects evrimo-export > /dev/null
tool=$build/tools/export/evrimo-export

db=$work/n100000/BDPsy.mdb
if [ ! -f "$db" ]; then
    echo "== database ($db)"
    mkdir -p "$work/n100000"
    "$build/tools/evrimo-builddb" "$root/content" "$db" > /dev/null
    "$build/bench/evrimo-gensubjects" "$db" 100000 1
fi
out=$work/export
rm -rf "$out"
mkdir -p "$out"
cd "$out"

# The floor: the same rows (each subject with the scores of its last PsyP row) written by the sqlite3 shell.
cols=$(sqlite3 "$db" "SELECT group_concat('s.' || name, ', ') FROM pragma_table_info('PsyP') WHERE name NOT IN ('RowNo', 'KoD')")
floorSql="SELECT p.KoD, p.Famil, p.Imya, p.Otchest, p.mf, p.NumStatus, p.NumVozGrup, p.NumTipObr, p.CurDate, $cols \
FROM Person p LEFT JOIN PsyP s ON s.RowNo = (SELECT MAX(l.RowNo) FROM PsyP l WHERE l.KoD = p.KoD) ORDER BY p.KoD"

echo "== $rounds interleaved rounds"
for r in $(seq 1 "$rounds"); do
    hyperfine -N --style none --warmup 1 --runs 3 --export-json "$out/round$r.json" \
        -n sqlite-csv "sqlite3 -csv -header -cmd '.output floor.csv' $db '$floorSql'" \
        -n export-xlsx "$tool --database $db --format xlsx --force all.xlsx" \
        -n export-csv "$tool --database $db --format csv --force all.csv" > /dev/null
done
median() {
    jq -s --arg name "$1" '[.[].results[] | select(.command == $name) | .times[]] | sort
        | (if length % 2 == 1 then .[length / 2 | floor] else (.[length / 2 - 1] + .[length / 2]) / 2 end)' \
        "$out"/round*.json
}
cpu() {
    jq -s --arg name "$1" '[.[].results[] | select(.command == $name) | .user + .system] | add / length' \
        "$out"/round*.json
}
floor=$(median sqlite-csv)
xlsx=$(median export-xlsx)
csv=$(median export-csv)
floorCpu=$(cpu sqlite-csv)
xlsxCpu=$(cpu export-xlsx)
csvCpu=$(cpu export-csv)

echo "== memory"
rss() { /usr/bin/time -f '%M' "$@" 2>&1 > /dev/null | tail -1; }
rssOne=$(rss "$tool" --database "$db" --format xlsx --force --codes 1 one.xlsx)
rssXlsx=$(rss "$tool" --database "$db" --format xlsx --force all.xlsx)
rssCsv=$(rss "$tool" --database "$db" --format csv --force all.csv)

row() { printf '| %-52s | %10s | %10s | %6s | %-7s | %-4s |\n' "$@"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
meets() { awk -v v="$1" -v t="$2" 'BEGIN { print (v <= t ? "yes" : "NO") }'; }
s() { awk -v v="$1" 'BEGIN { printf "%.2f s", v }'; }
mib() { awk -v v="$1" 'BEGIN { printf "%.1f MiB", v / 1024 }'; }
echo
echo "Machine: $(nproc) cores, load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
echo
row "Figure (100,000 subjects, all 83 scores)" "Program" "Floor" "Ratio" "Target" "Met"
row "----------------------------------------------------" "----------" "----------" "------" "-------" "----"
r=$(ratio "$xlsx" "$floor")
row "Export to .xlsx (floor: sqlite3 writing the rows as CSV)" "$(s "$xlsx")" "$(s "$floor")" "$r" "<= 3" "$(meets "$r" 3)"
row "  the same in processor time (user + system)" "$(s "$xlsxCpu")" "$(s "$floorCpu")" "$(ratio "$xlsxCpu" "$floorCpu")" "" ""
r=$(ratio "$csv" "$floor")
row "Export to CSV (same floor)" "$(s "$csv")" "$(s "$floor")" "$r" "<= 1.5" "$(meets "$r" 1.5)"
row "  the same in processor time (user + system)" "$(s "$csvCpu")" "$(s "$floorCpu")" "$(ratio "$csvCpu" "$floorCpu")" "" ""
row "Peak memory, .xlsx, above the tool's own (one subject)" "$(mib $((rssXlsx - rssOne)))" "" "" "<= 50 MiB" "$(meets $((rssXlsx - rssOne)) 51200)"
row "Peak memory, CSV, above the tool's own" "$(mib $((rssCsv - rssOne)))" "" "" "<= 50 MiB" "$(meets $((rssCsv - rssOne)) 51200)"
echo
echo "The tool's own peak (one subject): $(mib "$rssOne"); files: $(du -h all.xlsx | cut -f1) workbook, $(du -h all-subjects.csv | cut -f1) CSV, $(du -h floor.csv | cut -f1) floor CSV."
