#!/usr/bin/env bash
# A short fuzzing run for CI: builds every fuzzer with clang into build-fuzz and runs each for a while.
# FUZZ_SECONDS sets the time per fuzzer (default 20). Needs clang and libclang-rt-14-dev.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-20}"
fuzzers=(fuzz_answer_sheet fuzz_content)

cmake -S . -B build-fuzz -DEVRIMO_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DEVRIMO_WERROR=ON -DEVRIMO_TESTS=OFF -DEVRIMO_BENCH=OFF >/dev/null
cmake --build build-fuzz -j2 --target "${fuzzers[@]}"

for fuzzer in "${fuzzers[@]}"; do
    corpus="build-fuzz/corpus/$fuzzer"
    mkdir -p "$corpus"
    seeds="tools/fuzz/seeds/$fuzzer"
    echo "== $fuzzer: ${seconds} s"
    # A crash or a broken property leaves its input in build-fuzz/ and fails the run.
    "build-fuzz/tools/fuzz/$fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="build-fuzz/$fuzzer-" "$corpus" "$seeds"
done
echo "fuzz smoke: ${#fuzzers[@]} fuzzer(s) ran ${seconds} s each without a finding"
