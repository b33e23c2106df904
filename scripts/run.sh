#!/usr/bin/env bash
# Installs what is missing, builds Veldrimax for Windows and starts it under Wine with
# an optional spectrum file to open at start:  scripts/run.sh [spectrum-file]
# Without a file it opens the first example in examples/, if there is one. Without a
# display it runs in Xvfb, saves build/screenshot.png after a few seconds and closes.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$VX_ROOT"
vx_install_packages
vx_build_win
vx_wine_prefix_init

# A first run gets the example reference library, so that Raman Search has something to
# match against; a library of the user's own is never touched.
lib=dist/SearchRecords/RamanLib
if ! ls "$lib" 2>/dev/null | grep -qv '^RamanSearch'; then
  mkdir -p "$lib" && cp examples/RamanLib/* "$lib"/
  echo "example reference library copied to $lib"
fi

file="${1:-}"
if [ -z "$file" ]; then
  file=$(ls examples/*.zirvo 2>/dev/null | head -1 || true)
fi
args=()
if [ -n "$file" ]; then
  [ -e "$file" ] || { echo "no such file: $file" >&2; exit 1; }
  # Windows path of the file as Wine sees it (the Unix root is drive Z:).
  args=("Z:$(realpath "$file" | tr '/' '\\')")
  echo "opening $file"
fi

if [ -n "${DISPLAY:-}" ]; then
  cd dist
  exec wine Veldrimax.exe "${args[@]}"
fi

# No display: a virtual screen, a screenshot, then an orderly Exit.
export VX_ARGS="${args[*]:-}"
rc=0
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  source scripts/common.sh; vx_wine_env
  wineserver -p </dev/null >/dev/null 2>&1
  (cd dist && if [ -n "$VX_ARGS" ]; then wine Veldrimax.exe "$VX_ARGS"; else wine Veldrimax.exe; fi) &
  app=$!
  wine build/win/bin/VeldrimaxE2E.exe --wait >/dev/null 2>&1 || echo "no main window seen" >&2
  sleep "${VX_SHOW_SECONDS:-3}"
  scripts/screenshot.sh screenshot
  wine build/win/bin/VeldrimaxE2E.exe --close >/dev/null 2>&1 || true
  wait $app; rc=$?
  wineserver -k
  exit $rc' || rc=$?
echo "Veldrimax ended with exit code $rc; screenshot in build/screenshot.png"
exit $rc
