#!/usr/bin/env bash
# Soak stage: an hour of game time (216,000 updates) of random play in the
# release build (build/ci, built by the stages before), with the statistics
# checked throughout and the memory kept small and flat. It is the test with
# the label "soak", which the presets' own test runs leave out; its time cap
# is the test's TIMEOUT (tests/soak/CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ ! -x build/ci/bin/soak_test ]; then
  cmake --preset ci
  cmake --build --preset ci -j"$(nproc)" --target soak_test
fi
log=build/ci/soak.log
status=0
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ctest --test-dir build/ci -L soak --output-on-failure -V >"$log" 2>&1 || status=$?
grep -E '^[0-9]+: soak:' "$log" || true
if [ "$status" -ne 0 ]; then
  cat "$log"
  exit "$status"
fi
echo "soak passed"
