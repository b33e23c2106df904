#!/usr/bin/env bash
# Saves a PNG of the whole X screen (the Xvfb screen under the tests).
# Usage: scripts/screenshot.sh [name | path.png]   a name gives build/<name>.png (default:
# screenshot), a path with a folder in it is written as given.
# Run it while the program is up, inside the same display (DISPLAY must be set).
set -euo pipefail
source "$(dirname "$0")/common.sh"
name="${1:-screenshot}"
case "$name" in
  */*) out="${name%.png}.png" ;;
  *)   out="$VX_ROOT/build/${name%.png}.png" ;;
esac
mkdir -p "$(dirname "$out")"
: "${DISPLAY:?no DISPLAY: run inside xvfb-run or a desktop session}"
# The full path: another import may come first on PATH.
/usr/bin/import -display "$DISPLAY" -window root "$out"
echo "$out"
