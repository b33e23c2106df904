#!/usr/bin/env bash
# The emulator of the Windows build (cmake/mingw-w64-x86_64.cmake): ctest runs every test
# program, and its listing of tests, as `scripts/wine-test-program.sh <program> <arguments>`.
# It runs the program under Wine with its output and exit code as they are. A program that
# fails before its main ran (Wine could not start it, a library it needs is missing, the
# loader gave up) prints nothing of its own; then one line says so, naming the program, its
# exit code and what Wine wrote to the error output; one that the loader ended without a
# word is started once more (below).
#
# How main is known to have run: every test program of the build writes the file named by
# VX_TEST_STARTED at its start (tests/WinTestProgramStart.cpp).
set -u
if [ $# -lt 1 ]; then
  echo "usage: $0 <windows program> [arguments...]" >&2
  exit 2
fi
program="$1"

work="$(mktemp -d "${TMPDIR:-/tmp}/vx-wine-test.XXXXXX")" || { echo "wine-test-program: no scratch folder" >&2; exit 1; }
trap 'rm -rf "$work"' EXIT
# The mark as the program names it: Wine shows the Unix root as drive Z:.
export VX_TEST_STARTED="Z:${work//\//\\}\\started"
# Quiet as before, but a library that cannot be found or loaded is told by the loader.
case "${WINEDEBUG:-}" in
  "") export WINEDEBUG=-all,err+module ;;
  -all) export WINEDEBUG=-all,err+module ;;
esac

# Wine's error output goes on as it comes and is kept for the line below; the standard
# output goes straight on.
run() {
  rm -f "$work/started" "$work/stderr"
  { wine "$@" 2>&1 1>&3 3>&- | tee "$work/stderr" >&2; } 3>&1
  rc=${PIPESTATUS[0]}
  said=""
  if [ "$rc" -ne 0 ] && [ ! -e "$work/started" ]; then
    said="$(tr -d '\r' <"$work/stderr" 2>/dev/null | grep -v '^[[:space:]]*$' | paste -sd ' ' -)"
    printf 'wine-test-program: %s ended with exit code %d before its main ran; Wine said: %s\n' \
           "$(basename "$program")" "$rc" "${said:-nothing}"
    return 1
  fi
  return 0
}

# Under heavy load Wine's loader now and then gives up on a start without a word (about
# one start in 3,000, exit code 1): none of the program's code ran, so no test ran either,
# and the program is started once more. A loader that says why (a missing library) or a
# second silent end is the failure it is.
if ! run "$@" && [ "$rc" -eq 1 ] && [ -z "$said" ]; then
  echo "wine-test-program: starting $(basename "$program") once more"
  run "$@"
fi
exit "$rc"
