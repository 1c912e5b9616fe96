#!/usr/bin/env bash
# The guide's screenshots are still made by the screenshot program: it runs into a scratch folder, and every image
# the guide shows must come out of it and be in docs/ru/img.
#   scripts/guide-screenshots-test.sh SCREENSHOT_TOOL SOURCE_DIR
set -euo pipefail
tool=$1
guide=$2/docs/ru
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
QT_QPA_PLATFORM=offscreen "$tool" "$out" 2> "$out.log" || { cat "$out.log"; rm -f "$out.log"; exit 1; }
rm -f "$out.log"
shown=$(grep -o 'src="img/[^"]*"' "$guide/index.html" | sed 's/^src="img\///; s/"$//' | sort -u)
[ -n "$shown" ] || { echo "the guide shows no image"; exit 1; }
for img in $shown; do
    [ -s "$out/$img" ] || { echo "the screenshot program made no $img"; exit 1; }
    [ -f "$guide/img/$img" ] || { echo "docs/ru/img/$img is missing: run scripts/screenshots.sh"; exit 1; }
done
echo "$(wc -w <<< "$shown") screenshots"
