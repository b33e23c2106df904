#!/usr/bin/env bash
# Runs the screen tests of the Windows build (build/win) the way a user's own desktop
# shows the program: Wine without its virtual desktop, in Xvfb under a small window
# manager (openbox), in a prefix of its own. Extra arguments go to ctest.
set -u
VX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$VX_ROOT/scripts/common.sh"
vx_wine_prefix_init nodesktop
cd "$VX_ROOT/build/win" || exit 1
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  # the window manager is up once it names itself on the root window
  for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1
  hold=bin/VeldrimaxRunHelper.exe   # keeps Wine'"'"'s desktop process, as in wine-ctest.sh
  if [ -f "$hold" ]; then
    wine "$hold" --hold </dev/null >/dev/null 2>&1 &
    wine "$hold" --held </dev/null >/dev/null 2>&1
  fi
  ctest --output-on-failure --timeout 300 -R "^(PagesOnScreen|ScaleOnScreen)\." "$@"
  rc=$?
  wineserver -k
  kill "$wm" 2>/dev/null
  wait "$wm" 2>/dev/null
  exit $rc' wine-screen-ctest "$@"
