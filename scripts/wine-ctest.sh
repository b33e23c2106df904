#!/usr/bin/env bash
# Runs ctest over the Windows build (build/win) under Wine in Xvfb with one wineserver
# for the whole run; extra arguments go to ctest (e.g. -R Panel -j4).
set -u
VX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export VX_ROOT
source "$VX_ROOT/scripts/common.sh"
vx_wine_prefix_init
cd "$VX_ROOT/build/win" || exit 1

# Two small RAM disks for the tests of writing where nothing can be written: one that the
# tests fill (VX_FULL_DISK) and a read-only one holding a spectrum and a preferences file
# (VX_READONLY_DISK). Mounting needs root (CI runs as root); without it those tests skip
# and say why. They are unmounted on every way out.
VX_DISKS=()
vx_unmount_disks() {
  local d
  for d in "${VX_DISKS[@]}"; do umount "$d" 2>/dev/null || umount -l "$d" 2>/dev/null; done
  VX_DISKS=()
}
trap vx_unmount_disks EXIT
trap 'vx_unmount_disks; exit 130' INT TERM
vx_mount_disk() {   # vx_mount_disk DIR SIZE: a fresh tmpfs at DIR, listed for unmounting
  mkdir -p "$1" || return 1
  mountpoint -q "$1" && umount "$1" 2>/dev/null   # left by a run that was killed
  mount -t tmpfs -o "size=$2,mode=0777" tmpfs "$1" 2>/dev/null || return 1
  VX_DISKS+=("$1")
}
if [ "$(id -u)" = 0 ]; then
  full="$PWD/full-disk" readonly_disk="$PWD/read-only-disk"
  if vx_mount_disk "$full" 4m; then export VX_FULL_DISK="$full"; fi
  if vx_mount_disk "$readonly_disk" 256k \
     && cp "$VX_ROOT/examples/calcite_raman.zirvo" "$readonly_disk/" \
     && printf '1\r\n1\r\n' >"$readonly_disk/VX.ini" \
     && mount -o remount,ro "$readonly_disk"; then
    export VX_READONLY_DISK="$readonly_disk"
  fi
fi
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
