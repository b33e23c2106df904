#!/usr/bin/env bash
# Installs what is missing, builds Veldrimax for Windows (the install tree dist/ only) and
# starts it under Wine with an optional spectrum file to open at start:
#   scripts/run.sh [spectrum-file]
# Without a file it opens the first example in examples/, if there is one. With a display
# the program's window appears on your desktop and stays until you close it. Without one
# it runs in Xvfb, saves a screenshot once the window shows the file and ends with Exit;
# VX_SCREENSHOT=path.png names the screenshot (default build/screenshot.png).
set -euo pipefail
source "$(dirname "$0")/common.sh"

file="${1:-}"
if [ -n "$file" ]; then
  [ -f "$file" ] || { echo "no such file: $file" >&2; exit 1; }
  file=$(realpath "$file")
fi
shot=$(realpath -m "${VX_SCREENSHOT:-$VX_ROOT/build/screenshot.png}")
cd "$VX_ROOT"
if [ -z "$file" ]; then
  file=$(ls "$VX_ROOT"/examples/*.zirvo 2>/dev/null | head -1 || true)
fi

if [ -n "${DISPLAY:-}" ]; then kind=screen; else kind=desktop; fi
vx_install_packages

# The Wine prefix is made while the program builds: on a first run both take a while.
vx_wine_prefix_init "$kind" &
prefix_job=$!
targets=(dist)
[ "$kind" = desktop ] && targets+=(VeldrimaxRunHelper)
if ! { vx_configure_win && cmake --build build/win -j"$(nproc)" --target "${targets[@]}"; }; then
  wait $prefix_job || true
  echo "the build failed" >&2
  exit 1
fi
wait $prefix_job || { echo "making the Wine prefix in build/ failed" >&2; exit 1; }
vx_wine_env "$kind"

# A first run gets the example reference library, so that Raman Search has something to
# match against; a library of the user's own is never touched.
lib=dist/SearchRecords/RamanLib
if ! ls "$lib" 2>/dev/null | grep -qv '^RamanSearch'; then
  mkdir -p "$lib" && cp examples/RamanLib/* "$lib"/
  echo "example reference library copied to $lib"
fi

args=()
title=
if [ -n "$file" ]; then
  # Windows path of the file as Wine sees it (the Unix root is drive Z:).
  args=("Z:$(echo "$file" | tr '/' '\\')")
  name=$(basename "$file")
  title="Veldrimax: ${name%.*}"
  echo "opening $file"
fi

if [ "$kind" = screen ]; then
  cd dist
  exec wine Veldrimax.exe "${args[@]}" 2> >(vx_quiet_wine_devices >&2)
fi

# No display: a virtual screen, a screenshot once the file is shown, then an orderly Exit.
export VX_ARGS="${args[*]:-}" VX_TITLE="$title" VX_SHOT="$shot"
rc=0
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  source scripts/common.sh; vx_wine_env desktop
  helper=build/win/bin/VeldrimaxRunHelper.exe
  wineserver -p </dev/null >/dev/null 2>&1
  (cd dist && exec wine Veldrimax.exe ${VX_ARGS:+"$VX_ARGS"} 2> >(vx_quiet_wine_devices >&2)) &
  app=$!
  wine "$helper" --wait ${VX_TITLE:+"$VX_TITLE"} >/dev/null 2>&1; seen=$?
  case $seen in
    1) echo "no main window seen" >&2 ;;
    3) echo "the window did not show \"$VX_TITLE\"" >&2 ;;
  esac
  sleep 0.5   # what was just painted reaches the X screen
  scripts/screenshot.sh "$VX_SHOT" >/dev/null
  if wine "$helper" --close >/dev/null 2>&1; then
    wait $app; rc=$?
  else
    rc=1; wineserver -k; wait $app
  fi
  wineserver -k
  [ $seen -eq 0 ] || rc=1
  exit $rc' || rc=$?
echo "Veldrimax ended with exit code $rc; screenshot in ${shot#"$VX_ROOT"/}"
exit $rc
