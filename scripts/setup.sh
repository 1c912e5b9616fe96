#!/usr/bin/env bash
# Set-up for a fresh Debian 12 machine.
#   scripts/setup.sh run   installs what is missing, builds the program and the database tool, creates run/BDPsy.mdb from content/ if absent, starts the program
#   scripts/setup.sh test  installs what is missing, builds everything and runs every test
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
mode=${1:-run}

install_missing() {
    local wanted missing=()
    wanted=$(grep -v '^\s*#' "$root/packages.txt" | grep -v '^\s*$')
    for p in $wanted; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        echo "Installing: ${missing[*]}"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
    fi
}

# build DIR [CMAKE_OPTIONS...] [-- TARGETS...]
build() {
    local dir=$1; shift
    local options=() targets=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    targets=("$@")
    # ccache (packages.txt) keeps the objects of earlier builds: a build after a small change or a change of branch
    # compiles only what changed.
    if command -v ccache > /dev/null; then
        options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" > /dev/null
    if [ ${#targets[@]} -gt 0 ]; then
        cmake --build "$dir" -j"$(nproc)" --target "${targets[@]}"
    else
        cmake --build "$dir" -j"$(nproc)"
    fi
}

# The Russian locale, under which the store, failure and classroom tests run a second time (a Russian desktop's
# libpq and C library speak Russian).
ensure_russian_locale() {
    locale -a 2>/dev/null | grep -qix 'ru_RU.utf8' && return 0
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen > /dev/null
    $sudo locale-gen > /dev/null
}

# node and npm for the browser tests: Debian's, only where the machine has none (a machine may have its own node,
# which dpkg does not know).
ensure_node() {
    command -v node > /dev/null && command -v npm > /dev/null && return 0
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq nodejs npm
}

install_missing
ensure_russian_locale
case "$mode" in
run)
    # Only what the program needs to run: the program itself and the database tool.
    build "$root/build" -DEVRIMO_TESTS=OFF -DEVRIMO_BENCH=OFF -- evrimo evrimo-builddb
    mkdir -p "$root/run"
    if [ ! -f "$root/run/BDPsy.mdb" ]; then
        "$root/build/tools/evrimo-builddb" "$root/content" "$root/run/BDPsy.mdb"
    fi
    cd "$root/run"
    exec "$root/build/src/evrimo"
    ;;
test)
    build "$root/build-test" -DEVRIMO_WERROR=ON -DEVRIMO_TESTS=ON
    # The browser tests' npm packages, exactly as their lock file names them (no browser is downloaded: the tests
    # drive Debian's chromium).
    ensure_node
    (cd "$root/tests/browser" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
    # A short fuzzing run of the two readers of outside files (longer: FUZZ_SECONDS=600 tools/fuzz-smoke.sh), side by
    # side with the tests, many of which wait on servers, windows and timers; its output follows theirs.
    FUZZ_SECONDS="${FUZZ_SECONDS:-20}" bash "$root/tools/fuzz-smoke.sh" > "$root/build-test/fuzz-smoke.log" 2>&1 &
    fuzz=$!
    cd "$root/build-test"
    # Tests labelled "slow" run only on demand: ctest -L slow
    tests=0
    ctest --output-on-failure -j"$(nproc)" -LE slow || tests=$?
    fuzzed=0
    wait "$fuzz" || fuzzed=$?
    cat "$root/build-test/fuzz-smoke.log"
    [ "$fuzzed" -eq 0 ] || echo "The fuzz smoke failed (build-test/fuzz-smoke.log)." >&2
    [ "$tests" -eq 0 ] && [ "$fuzzed" -eq 0 ]
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
