#!/usr/bin/env bash
# The static checks' record of clean passes: a clean unit is checked once and then taken from the record, in this
# checkout and in another one of the same files, until a header it includes changes; a unit with a finding is checked
# and reported on every run.
# Usage: record.sh SOURCE_DIR CXX CLANG_TIDY
set -euo pipefail
source_dir=$1 cxx=$2 tidy=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# checkout FOLDER: the fixture's files and their compile commands in FOLDER.
checkout() {
    mkdir -p "$1/build"
    cp -r "$source_dir/tests/data/tidy/record/tests" "$1/tests"
    cp "$source_dir/.clang-tidy" "$1/.clang-tidy"
    printf '[{"directory": "%s", "file": "%s", "command": "%s -std=c++20 -c %s -o unit.o"}]\n' \
        "$1/build" "$1/tests/Unit.cpp" "$cxx" "$1/tests/Unit.cpp" > "$1/build/compile_commands.json"
}
checkout "$work/one"
checkout "$work/other"

# run [FOLDER]: the checks of the checkout in FOLDER (the first by default).
run() {
    local at=${1:-$work/one}
    python3 "$source_dir/cmake/static_checks.py" --build "$at/build" --source "$at" --clang-tidy "$tidy" \
        --record "$work/record" --jobs 1 2>&1
}
expect() {
    local what=$1 output=$2
    if ! grep -q "$what" <<< "$output"; then
        printf 'expected "%s" in:\n%s\n' "$what" "$output"
        exit 1
    fi
}

# clean [FOLDER] WHAT: a run that passes and says WHAT.
clean() {
    local out
    out=$(run "${@:1:$#-1}") || { printf 'the clean unit failed:\n%s\n' "$out"; exit 1; }
    expect "${!#}" "$out"
}

clean "1 checked (0 with findings), 0 unchanged"
clean "0 checked (0 with findings), 1 unchanged"
clean "$work/other" "0 checked (0 with findings), 1 unchanged"
cp "$source_dir/tests/data/tidy/record/Finding.h" "$work/one/tests/Value.h"
for attempt in 1 2; do
    if out=$(run); then
        printf 'run %s after the header changed passed:\n%s\n' "$attempt" "$out"
        exit 1
    fi
    expect "1 checked (1 with findings), 0 unchanged" "$out"
    expect "bugprone-integer-division" "$out"
done
echo "the record of clean passes serves every checkout, follows the unit's headers and never holds a finding"
