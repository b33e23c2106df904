#!/usr/bin/env bash
# Runs ctest over the Windows build (build/win) under Wine in Xvfb with one wineserver
# for the whole run; extra arguments go to ctest (e.g. -R Panel -j4).
set -u
VX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export VX_ROOT
source "$VX_ROOT/scripts/common.sh"
vx_wine_prefix_init
cd "$VX_ROOT/build/win" || exit 1
# One wineserver for the whole run: otherwise every test waits ~3 s for its own. Wine's
# services and its desktop process are started here with their output going nowhere and
# kept by a window that lasts the run: one started by a test would inherit that test's
# output pipe, and ctest would wait for it until the test times out.
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1
  hold=bin/VeldrimaxRunHelper.exe
  if [ -f "$hold" ]; then
    wine "$hold" --hold </dev/null >/dev/null 2>&1 &
    wine "$hold" --held </dev/null >/dev/null 2>&1   # the desktop is up once its window is
  fi
  source "$VX_ROOT/scripts/common.sh"
  ctest --output-on-failure --timeout 300 "$@" 2>&1 | vx_quiet_wine_devices
  rc=${PIPESTATUS[0]}
  wineserver -k
  exit $rc' wine-ctest "$@"
