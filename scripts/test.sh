#!/usr/bin/env bash
# Sets everything up on Debian 12 and runs every test: the warnings-as-errors
# build, the address/undefined-behaviour and thread sanitizer builds, then each
# further stage in scripts/ci/ (one script a stage, run in name order). Prints
# how long each stage took, so the whole run can be kept within its budget.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
jobs=$(nproc)

timings=()
stage() {
  local name=$1 start=$SECONDS
  shift
  echo "=== $name"
  "$@"
  timings+=("$(printf '%6d s  %s' $((SECONDS - start)) "$name")")
}

native() {
  cmake --preset "$1"
  cmake --build --preset "$1" -j"$jobs"
  ctest --preset "$1" -j"$jobs"
}

for preset in ci asan tsan; do
  stage "$preset build and tests" native "$preset"
done
for script in scripts/ci/*.sh; do
  [ -e "$script" ] || continue
  stage "$(basename "$script" .sh)" "$script"
done

echo "=== time per stage"
printf '%s\n' "${timings[@]}"
printf '%6d s  in all\n' "$SECONDS"
