#!/usr/bin/env bash
# The static checks' record of clean passes: a clean unit is checked once and then taken from the record, until a
# header it includes changes; a unit with a finding is checked and reported on every run.
# Usage: record.sh SOURCE_DIR CXX CLANG_TIDY
set -euo pipefail
source_dir=$1 cxx=$2 tidy=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$source_dir/tests/data/tidy/record/tests" "$work/tests"
cp "$source_dir/.clang-tidy" "$work/.clang-tidy"
mkdir "$work/build"
printf '[{"directory": "%s", "file": "%s", "command": "%s -std=c++20 -c %s -o unit.o"}]\n' \
    "$work/build" "$work/tests/Unit.cpp" "$cxx" "$work/tests/Unit.cpp" > "$work/build/compile_commands.json"

run() { python3 "$source_dir/cmake/static_checks.py" --build "$work/build" --source "$work" --clang-tidy "$tidy" \
    --jobs 1 2>&1; }
expect() {
    local what=$1 output=$2
    if ! grep -q "$what" <<< "$output"; then
        printf 'expected "%s" in:\n%s\n' "$what" "$output"
        exit 1
    fi
}

out=$(run) && expect "1 checked (0 with findings), 0 unchanged" "$out"
out=$(run) && expect "0 checked (0 with findings), 1 unchanged" "$out"
cp "$source_dir/tests/data/tidy/record/Finding.h" "$work/tests/Value.h"
for attempt in 1 2; do
    if out=$(run); then
        printf 'run %s after the header changed passed:\n%s\n' "$attempt" "$out"
        exit 1
    fi
    expect "1 checked (1 with findings), 0 unchanged" "$out"
    expect "clang-analyzer-core.NullDereference" "$out"
done
echo "the record of clean passes follows the unit's headers and never holds a unit with a finding"
