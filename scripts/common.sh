# Sourced by the scripts: package installation and the Wine environment.
VX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VX_PKGS=(cmake g++ make libgtest-dev libgmock-dev googletest libbenchmark-dev clang libclang-rt-14-dev
         mingw-w64 wine wine64 fonts-wine xvfb xauth imagemagick openbox x11-utils locales)
VX_PRINT_PKGS=(cups-daemon cups-client printer-driver-cups-pdf)

# A compiler cache, where the machine has one, makes a fresh clone's builds quick; paths
# are taken relative to the tree so that one clone's objects serve another's.
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR="$VX_ROOT"
fi

vx_install_packages() {
  if dpkg -s "${VX_PKGS[@]}" "${VX_PRINT_PKGS[@]}" >/dev/null 2>&1; then return 0; fi
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q "${VX_PKGS[@]}"
  $sudo apt-get install -y -q --no-install-recommends "${VX_PRINT_PKGS[@]}"
}

# Quiet, non-interactive 64-bit Wine in a prefix of our own inside the build folder (never
# one named by an inherited WINEPREFIX: its settings are the user's). Two kinds:
#   desktop (default)  for Xvfb: tests and headless runs, inside a virtual desktop
#   screen             for a real display: the program's windows on the user's desktop
#   nodesktop          like screen, for the tests that run in Xvfb under a window manager
vx_wine_env() {
  case "${1:-desktop}" in
    screen) export WINEPREFIX="$VX_ROOT/build/wineprefix-screen" ;;
    nodesktop) export WINEPREFIX="$VX_ROOT/build/wineprefix-nodesktop" ;;
    *)      export WINEPREFIX="$VX_ROOT/build/wineprefix" ;;
  esac
  export WINEARCH=win64
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
}

# Makes the prefix of that kind unless a finished one is there; one left half-made by an
# interrupted run is made again.
vx_wine_prefix_init() {
  vx_wine_env "${1:-desktop}"
  [ -f "$WINEPREFIX/.vx-ready" ] && { vx_wine_fonts; return 0; }
  # A prefix that got its desktop setting, the last step, is whole (older scripts set no mark).
  if [ "${1:-desktop}" = desktop ] && grep -qs '"Desktop"="Default"' "$WINEPREFIX/user.reg"; then
    vx_wine_fonts; touch "$WINEPREFIX/.vx-ready"
    return 0
  fi
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  DISPLAY= wineboot -i >/dev/null 2>&1 || true
  if [ "${1:-desktop}" = desktop ]; then
    # Virtual desktop: no window manager in Xvfb, so without it every hide or destroy
    # of a top-level window waits 2 s; screenshots also show title bars this way.
    printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
      '[HKEY_CURRENT_USER\Software\Wine\Explorer]' '"Desktop"="Default"' '' \
      '[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]' '"Default"="1280x800"' >"$WINEPREFIX/drive_c/vx-desktop.reg"
    DISPLAY= wine reg import 'C:\vx-desktop.reg' >/dev/null 2>&1 || true
    rm -f "$WINEPREFIX/drive_c/vx-desktop.reg"
  fi
  wineserver -w
  if [ "${1:-desktop}" = desktop ] && ! grep -q '"Desktop"="Default"' "$WINEPREFIX/user.reg" 2>/dev/null; then
    echo "could not set the virtual desktop in $WINEPREFIX" >&2
    return 1
  fi
  vx_wine_fonts
  touch "$WINEPREFIX/.vx-ready"
}

# Wine draws the caption buttons with Marlett; Debian keeps that font where Wine 8 does not
# look for it, so without a copy in the prefix the buttons show as "0 1 r".
vx_wine_fonts() {
  local font=/usr/share/wine/fonts/marlett.ttf fonts="$WINEPREFIX/drive_c/windows/Fonts"
  [ -f "$font" ] && [ -d "$fonts" ] && [ ! -f "$fonts/marlett.ttf" ] && cp "$font" "$fonts/"
  return 0
}

# Passes Wine's output on without the one line a file dialog makes it print: "wine: Read
# access denied for device L"\\??\\Z:\\", FS volume label and serial are not available."
# The dialog asks for the volume labels of the drives, and Wine cannot read the one of
# Z:, the Unix root: a fact of the machine, not a fault of the program.
# Only that exact line goes (also with the test number ctest -V puts in front), the drive
# letter being the one thing that may differ: the program under test writes to the same
# pipe as the test, so its line can meet a test's text on one line, and a pattern with a
# wildcard in it would then take the test's text away with it. Every other line, errors
# included, passes unchanged, judged as bytes (LC_ALL=C): a test prints names in its code
# page, which in a UTF-8 locale are no text.
vx_quiet_wine_devices() {
  LC_ALL=C grep -a --line-buffered -v -x -E '([0-9]+: )?wine: Read access denied for device L"\\\\\?\?\\\\[A-Z]:\\\\", FS volume label and serial are not available\.' || true
}

# Configures build/win once (a later configure is left to cmake's own re-run check).
vx_configure_win() {
  [ -f "$VX_ROOT/build/win/CMakeCache.txt" ] && return 0
  cmake -S "$VX_ROOT" -B "$VX_ROOT/build/win" -DCMAKE_TOOLCHAIN_FILE="$VX_ROOT/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
}

vx_build_win() {   # extra arguments go to the cmake configure line (e.g. -DVX_WERROR=ON)
  cmake -S "$VX_ROOT" -B "$VX_ROOT/build/win" -DCMAKE_TOOLCHAIN_FILE="$VX_ROOT/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$VX_ROOT/build/win" -j"$(nproc)"
}
