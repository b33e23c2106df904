# Sourced by the scripts: package installation and the Wine environment.
VX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VX_PKGS=(cmake g++ make libgtest-dev libgmock-dev googletest libbenchmark-dev clang libclang-rt-14-dev
         mingw-w64 wine wine64 xvfb xauth imagemagick)
VX_PRINT_PKGS=(cups-daemon cups-client printer-driver-cups-pdf)

vx_install_packages() {
  if dpkg -s "${VX_PKGS[@]}" "${VX_PRINT_PKGS[@]}" >/dev/null 2>&1; then return 0; fi
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q "${VX_PKGS[@]}"
  $sudo apt-get install -y -q --no-install-recommends "${VX_PRINT_PKGS[@]}"
}

# Quiet, non-interactive 64-bit Wine in a prefix inside the build folder.
vx_wine_env() {
  export WINEPREFIX="${WINEPREFIX:-$VX_ROOT/build/wineprefix}"
  export WINEARCH=win64
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
}

vx_wine_prefix_init() {
  vx_wine_env
  [ -f "$WINEPREFIX/system.reg" ] && return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  DISPLAY= wineboot -i >/dev/null 2>&1 || true
  wineserver -w
  # Virtual desktop: no window manager in Xvfb, so without it every hide or destroy
  # of a top-level window waits 2 s; screenshots also show title bars this way.
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x800 /f >/dev/null 2>&1
  wineserver -w
}

vx_build_win() {
  cmake -S "$VX_ROOT" -B "$VX_ROOT/build/win" -DCMAKE_TOOLCHAIN_FILE="$VX_ROOT/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$VX_ROOT/build/win" -j"$(nproc)"
}
