#!/usr/bin/env bash
# Installs what is missing, builds the native and the Windows configurations and runs
# every test: native, native under AddressSanitizer + UBSan, the fuzzers for a short
# while, and the Windows tests under Wine in Xvfb. Exits non-zero on any failure.
set -uo pipefail
source "$(dirname "$0")/common.sh"
cd "$VX_ROOT"
JOBS=$(nproc)
set -e
vx_install_packages
set +e

declare -a SUMMARY=()
FAILED=0
# Seconds of CPU that the finished child processes used so far (user + system).
# Read from this shell's own /proc entry: `times` inside $(...) would report the subshell's.
child_cpu() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%d", ($16 + $17) / hz }' "/proc/$$/stat"; }
PHASE_START=$SECONDS PHASE_CPU=$(child_cpu)
record() {   # record NAME RC: the phase since the last record, with its wall and CPU seconds
  local cpu; cpu=$(child_cpu)
  local took="($((SECONDS - PHASE_START)) s, $((cpu - PHASE_CPU)) s CPU)"
  if [ "$2" -eq 0 ]; then SUMMARY+=("PASS  $1  $took"); else SUMMARY+=("FAIL  $1  $took"); FAILED=1; fi
  PHASE_START=$SECONDS PHASE_CPU=$cpu
}
# Every file under dist/ with its checksum, in name order.
vx_dist_listing() {
  (cd dist 2>/dev/null && find . -type f -print0 | sort -z | xargs -0r sha256sum; find . -type d | sort)
}

echo "== native build + tests"
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release -DVX_WERROR=ON >/dev/null && cmake --build build/native -j"$JOBS" \
  && (cd build/native && ctest --output-on-failure -j"$JOBS")
record "native tests" $?

echo "== native tests under AddressSanitizer + UBSan"
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DVX_BENCH=OFF -DVX_WERROR=ON \
      -DCMAKE_CXX_FLAGS="-O1 -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null \
  && cmake --build build/asan -j"$JOBS" \
  && (cd build/asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j"$JOBS")
record "sanitizer tests" $?

echo "== fuzzers (clang libFuzzer, a few seconds each)"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DVX_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_WERROR=ON \
      -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" >/dev/null \
  && cmake --build build/fuzz -j"$JOBS"
rc=$?
if [ $rc -eq 0 ]; then
  for f in build/fuzz/bin/fuzz_*; do
    [ -x "$f" ] || continue
    name=$(basename "$f")
    corpus="build/fuzz/corpus/$name"; mkdir -p "$corpus"
    seeds=$(find . -path ./build -prune -o -type d -name "fuzz-seeds-${name#fuzz_}" -print | head -1)
    if "$f" -max_total_time="${VX_FUZZ_SECONDS:-8}" -rss_limit_mb=2048 "$corpus" ${seeds:+"$seeds"} \
         >"build/fuzz/$name.log" 2>&1; then
      echo "$name: $(grep -E '^(Done|#[0-9]+ +DONE)' "build/fuzz/$name.log" | tail -1)"
    else
      echo "$name FAILED:"; tail -30 "build/fuzz/$name.log"; rc=1
    fi
  done
fi
record "fuzzers" $rc

echo "== Windows build (mingw-w64)"
vx_build_win -DVX_WERROR=ON
rc=$?
record "windows build" $rc
if [ $rc -eq 0 ]; then
  echo "== Windows tests under Wine + Xvfb"
  vx_wine_prefix_init
  cupsd_pid=
  if command -v cupsd >/dev/null; then
    cupsd -f >/dev/null 2>&1 & cupsd_pid=$!
    for _ in $(seq 50); do lpstat -r 2>/dev/null | grep -q "is running" && break; sleep 0.1; done
    lpadmin -p PDF -v cups-pdf:/ -E -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null || true
    lpadmin -d PDF >/dev/null 2>&1 || true
  fi
  # dist/ is the user's install tree: the tests work on copies and must leave it as the
  # build made it, files a user put there included.
  dist_before=$(vx_dist_listing)
  scripts/wine-ctest.sh -j"$JOBS"
  rc=$?
  [ -n "$cupsd_pid" ] && { kill "$cupsd_pid" 2>/dev/null; wait "$cupsd_pid" 2>/dev/null; }
  record "windows tests under wine" $rc
  dist_after=$(vx_dist_listing)
  if [ "$dist_before" = "$dist_after" ]; then rc=0; else
    echo "the tests changed dist/:"; diff <(echo "$dist_before") <(echo "$dist_after") | grep '^[<>]'; rc=1
  fi
  record "dist/ left as it was" $rc
  echo "== Windows tests of file names in four code pages (1252, 1250, 1251, 932)"
  scripts/wine-codepages.sh
  record "windows tests in four code pages" $?
  # The Windows build's benchmarks run briefly among the Wine tests (Benchmark.*); the
  # Raman library's runs each job natively and then under Wine, and prints both.
  echo "== Raman library benchmark, native and Windows builds side by side (briefly)"
  if [ -x build/native/bin/raman_library_bench ]; then
    # Wine's services start first with their output going nowhere: started by a job, they
    # would hold the benchmark's pipe from that job open
    (vx_wine_env; wineserver -p </dev/null >/dev/null 2>&1; wine cmd /c exit </dev/null >/dev/null 2>&1
     build/native/bin/raman_library_bench --sizes=40 --win=build/win/bin/raman_library_bench.exe
     rc=$?; wineserver -k; exit $rc)
    record "raman library benchmark, both builds" $?
  else
    echo "no native raman_library_bench (Google Benchmark missing): left out"
  fi
  echo "== Windows screen tests without a virtual desktop (Xvfb + openbox)"
  scripts/wine-screen-ctest.sh
  record "windows screen tests, own desktop" $?
fi

echo "== summary"
for line in "${SUMMARY[@]}"; do echo "$line"; done
exit $FAILED
