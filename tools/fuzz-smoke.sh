#!/usr/bin/env bash
# A short fuzzing run for CI: builds every fuzzer with clang into build-fuzz and runs each for a while.
# FUZZ_SECONDS sets the time per fuzzer (default 20). Needs clang and libclang-rt-14-dev.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-20}"
fuzzers=(fuzz_answer_sheet fuzz_content)

launcher=()
if command -v ccache > /dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-fuzz -DEVRIMO_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DEVRIMO_WERROR=ON -DEVRIMO_TESTS=OFF -DEVRIMO_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j2 --target "${fuzzers[@]}"

# The fuzzers run side by side (one core each), each writing to a log of its own that is shown when it ends.
pids=()
for fuzzer in "${fuzzers[@]}"; do
    corpus="build-fuzz/corpus/$fuzzer"
    mkdir -p "$corpus"
    seeds="tools/fuzz/seeds/$fuzzer"
    # A crash or a broken property leaves its input in build-fuzz/ and fails the run.
    "build-fuzz/tools/fuzz/$fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="build-fuzz/$fuzzer-" "$corpus" "$seeds" > "build-fuzz/$fuzzer.log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!fuzzers[@]}"; do
    status=0
    wait "${pids[$i]}" || status=$?
    echo "== ${fuzzers[$i]}: ${seconds} s, exit status $status"
    tail -n 40 "build-fuzz/${fuzzers[$i]}.log"
    [ "$status" -eq 0 ] || failed=1
done
[ "$failed" -eq 0 ] || { echo "fuzz smoke: a fuzzer found a fault (its input is in build-fuzz/)"; exit 1; }
echo "fuzz smoke: ${#fuzzers[@]} fuzzer(s) ran ${seconds} s each without a finding"
