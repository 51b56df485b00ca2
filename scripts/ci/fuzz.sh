#!/usr/bin/env bash
# Fuzzing stage: builds the fuzz targets in fuzz/ with Debian's clang and
# libFuzzer over address- and undefined-behaviour-instrumented builds of our
# libraries (build/fuzz), then runs each target for a bounded time from its
# committed seeds. A crash, a sanitizer report, an input that runs longer than
# the hang limit or memory past the limit ends the target with a non-zero
# status and fails the stage; the input that did it is kept in build/fuzz/findings.
#
# FUZZ_SECONDS (default 35) is each target's time. The game program's target
# runs alone (its board runs the game program on a second thread, handing
# over twice a frame, which crawls on a core shared with another fuzzer); the
# others run two at a time.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${FUZZ_SECONDS:-35}
alone=(program)
paired=(rom_zip rom_folder stats prefs headless recording keys)
targets=("${alone[@]}" "${paired[@]}")

# shellcheck source=../lib/debian-source.sh
. scripts/lib/debian-source.sh
need clang libclang-rt-14-dev

# The ROM builder of the CI build, when there is one, saves building an
# instrumented one (the set it makes is the same).
rombuild=()
if [ -x build/ci/bin/kestrove-rombuild ]; then
  rombuild=(-DKESTROVE_ROMBUILD="$PWD/build/ci/bin/kestrove-rombuild")
fi
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTROVE_FUZZ=ON -DKESTROVE_TESTS=OFF -DKESTROVE_BENCH=OFF \
  "-DKESTROVE_SANITIZE=address;undefined;fuzzer-no-link" "${rombuild[@]}" >/dev/null
cmake --build build/fuzz -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

work=build/fuzz/run
findings=build/fuzz/findings
rm -rf "$work" "$findings"
mkdir -p "$work" "$findings"
# Scratch files of the targets live in memory, not on the disk.
export TMPDIR=/dev/shm
[ -d /dev/shm ] && [ -w /dev/shm ] || export TMPDIR=/tmp

run() {
  local t=$1 corpus=$work/$1
  mkdir -p "$corpus"
  cp fuzz/corpus/"$t"/* "$corpus"/
  [ "$t" = rom_zip ] && cp build/fuzz/bin/kestrove.zip "$corpus"/
  local status=0
  build/fuzz/bin/fuzz_"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1536 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$findings/$t-" "$corpus" >"$work/$t.log" 2>&1 || status=$?
  local runs units
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$work/$t.log" | grep -o '[0-9]*$' || echo "?")
  units=$(find "$corpus" -type f | wc -l)
  if [ "$status" -ne 0 ]; then
    echo "fuzz_$t: FAILED (status $status) after $runs executions; the input is in $findings"
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$work/$t.log" | head -20
    return 1
  fi
  echo "fuzz_$t: $runs executions, corpus of $units inputs"
}
export -f run
export work findings seconds

status=0
for t in "${alone[@]}"; do run "$t" || status=1; done
printf '%s\n' "${paired[@]}" | xargs -P 2 -I{} bash -c 'run {}' || status=1
exit "$status"
