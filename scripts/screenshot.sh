#!/usr/bin/env bash
# Saves a PNG of the whole X screen (the Xvfb screen under the tests) into build/.
# Usage: scripts/screenshot.sh [name]    -> build/<name>.png (default: screenshot)
# Run it while the program is up, inside the same display (DISPLAY must be set).
set -euo pipefail
source "$(dirname "$0")/common.sh"
name="${1:-screenshot}"
mkdir -p "$VX_ROOT/build"
out="$VX_ROOT/build/${name%.png}.png"
: "${DISPLAY:?no DISPLAY: run inside xvfb-run or a desktop session}"
# The full path: another import may come first on PATH.
/usr/bin/import -display "$DISPLAY" -window root "$out"
echo "$out"
