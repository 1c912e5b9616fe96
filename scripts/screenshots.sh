#!/usr/bin/env bash
# Takes the guide's screenshots (docs/ru/img/*.png) from the real program, offscreen, so they follow the screens.
#   scripts/screenshots.sh [BUILD_DIR]     (default build-test; the tool is built there first)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-test}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" --target evrimo-screenshots -j"$(nproc)"
QT_QPA_PLATFORM=offscreen "$build/tools/screenshots/evrimo-screenshots" docs/ru/img
ls -l docs/ru/img
