#!/bin/bash
# The performance report: runs the benchmarks and the measuring tools of bench/
# against a build (build/ci by default) and prints one table in Markdown.
#
#   bench/report.sh [BUILD_DIR]
#
# The window's rows need Xvfb and xdotool; without them they say so. Takes
# about five minutes. KESTROVE_REPORT_CPUS=0,1 pins the benchmarks to those
# cores; KESTROVE_REPORT_REPS sets how many runs each median is of (5).
set -u
cd "$(dirname "$0")/.."
build=${1:-build/ci}
bin=$build/bin
for b in bench_frames sound_bench kestrove-headless-counted kestrove.zip; do
  if [ ! -e "$bin/$b" ]; then
    echo "missing $bin/$b: build first (cmake --preset ci && cmake --build --preset ci)" >&2
    exit 2
  fi
done
pin=""
[ -n "${KESTROVE_REPORT_CPUS:-}" ] && pin="taskset -c $KESTROVE_REPORT_CPUS"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A Google Benchmark counter, SI suffixes undone: counter FILE BENCH NAME
# [med|min|max]. Of several repetitions, the median (the default), the least
# or the largest: the typical run and its spread, never the best run alone.
counter() {
  awk -v b="$2" -v n="$3" -v want="${4:-med}" '
    index($1, b "/") == 1 && $1 !~ /_(mean|median|stddev|cv)$/ {
      for (i = 2; i <= NF; i++) if (index($i, n "=") == 1) {
        v = substr($i, length(n) + 2); m = 1; s = substr(v, length(v))
        if (s == "k") m = 1e3; else if (s == "M") m = 1e6; else if (s == "m") m = 1e-3; else if (s == "u") m = 1e-6
        if (m != 1) v = substr(v, 1, length(v) - 1)
        vs[k++] = v * m } }
    END {
      if (k == 0) exit
      for (i = 1; i < k; i++) for (j = i; j > 0 && vs[j - 1] > vs[j]; j--) { t = vs[j]; vs[j] = vs[j - 1]; vs[j - 1] = t }
      if (want == "min") printf "%g", vs[0]
      else if (want == "max") printf "%g", vs[k - 1]
      else if (k % 2) printf "%g", vs[(k - 1) / 2]
      else printf "%g", (vs[k / 2 - 1] + vs[k / 2]) / 2 }' "$1"
}
fmt() { awk -v v="$1" -v d="${2:-1}" 'BEGIN { if (v == "") print "?"; else printf "%.*f", d, v }'; }
# The median with its spread: spread FILE BENCH NAME [DECIMALS] -> "m (lo–hi)".
spread() {
  echo "$(fmt "$(counter "$1" "$2" "$3")" "${4:-1}") ($(fmt "$(counter "$1" "$2" "$3" min)" "${4:-1}")–$(fmt "$(counter "$1" "$2" "$3" max)" "${4:-1}"))"
}
reps=${KESTROVE_REPORT_REPS:-5}
load_before=$(uptime | sed 's/.*load average: //')

echo "running the frame and start-up benchmarks..." >&2
# The four states and the ten minutes $reps times each (the median counts,
# with the least and the largest beside it), the start-up once.
$pin "$bin/bench_frames" --benchmark_filter='BM_Frame|BM_TenMinutes' --benchmark_repetitions="$reps" > "$work/frames.txt" 2>/dev/null
$pin "$bin/bench_frames" --benchmark_filter='BM_StartUp' >> "$work/frames.txt" 2>/dev/null
echo "running an hour of every state, counting allocations..." >&2
$pin "$bin/bench_frames" --benchmark_filter='BM_AnHour' --benchmark_repetitions="$reps" >> "$work/frames.txt" 2>/dev/null
echo "running the save-state load benchmark..." >&2
[ -x "$bin/bench_replay" ] && $pin "$bin/bench_replay" --benchmark_filter='LoadAMinute' --benchmark_repetitions="$reps" > "$work/replay.txt" 2>/dev/null
echo "running the sound benchmark..." >&2
$pin "$bin/sound_bench" > "$work/sound.txt" 2>/dev/null
audio=$(awk '/^RenderOneSecond/ { print $2; exit }' "$work/sound.txt")

# The headless runner's own heap over ten minutes of game time, a game started every minute.
echo "running the headless program for ten minutes of game time..." >&2
script=$work/play.txt
# shellcheck source=bench/play-script.sh
. bench/play-script.sh
play_script "$script"
mkdir -p "$work/config"
XDG_CONFIG_HOME=$work/config KESTROVE_HEAP_LOG=$work/heap-headless.txt \
  $pin "$bin/kestrove-headless-counted" "$bin/kestrove.zip" --updates 36000 --script "$script" >/dev/null 2>&1
# Lines: seconds, live bytes, peak live bytes, resident kB, peak resident kB;
# the last, at the end, starts with "end". Steady: the last line before the end.
heap() {  # heap FILE -> "peak_KiB steady_KiB peak_rss_MiB steady_rss_MiB"
  awk '/^end/ { pk = $4; hwm = $6; next } { live = $2; rss = $4 }
       END { printf "%.1f %.1f %.1f %.1f", pk / 1024, live / 1024, hwm / 1024, rss / 1024 }' "$1"
}
read -r hl_peak hl_steady hl_hwm hl_rss < <(heap "$work/heap-headless.txt")

# The headless runner's speed on the same scripted play: ten minutes of game
# time, $reps times, as times real time (600 s over the run's wall-clock time).
echo "timing the headless program $reps times..." >&2
: > "$work/speed.txt"
for ((r = 0; r < reps; r++)); do
  rm -rf "$work/config"; mkdir -p "$work/config"
  t0=$(date +%s.%N)
  XDG_CONFIG_HOME=$work/config $pin "$bin/kestrove-headless" "$bin/kestrove.zip" --updates 36000 --script "$script" >/dev/null 2>&1
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "BM_Headless/x speed=%g\n", 600 / (b - a) }' >> "$work/speed.txt"
done

# The window, under a virtual display of its own.
window="no Xvfb or xdotool here"
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null && [ -x "$bin/kestrove-latency" ]; then
  for d in $(seq 90 120); do [ -e /tmp/.X11-unix/X$d ] || [ -e /tmp/.X$d-lock ] || break; done
  Xvfb :$d -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  sleep 1
  echo "measuring key-to-present latency in the window (Xvfb :$d)..." >&2
  DISPLAY=:$d timeout 300 "$bin/kestrove-latency" "$bin/kestrove" "$bin/kestrove.zip" 40 > "$work/latency.txt" 2>&1
  if [ -x "$bin/kestrove-counted" ]; then
    # SDL's own software renderer: a GL driver built on LLVM would allocate
    # through the program's operator new and be counted as the program's.
    echo "measuring the window's own heap for 20 seconds..." >&2
    mkdir -p "$work/config2"
    DISPLAY=:$d XDG_CONFIG_HOME=$work/config2 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software \
      KESTROVE_HEAP_LOG=$work/heap-window.txt \
      timeout -s TERM 20 "$bin/kestrove-counted" "$bin/kestrove.zip" >/dev/null 2>&1
  fi
  kill $xvfb 2>/dev/null
  wait $xvfb 2>/dev/null
  window=ok
fi

echo "timing the test suite..." >&2
t0=$(date +%s.%N)
ctest --test-dir "$build" -j2 > "$work/ctest.txt" 2>&1
t1=$(date +%s.%N)
suite=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", b - a }')
suite_result=$(grep -E "tests passed|tests failed" "$work/ctest.txt" | tail -1)

f=$work/frames.txt
load_after=$(uptime | sed 's/.*load average: //')
row() { printf '| %s | %s | %s |\n' "$1" "$2" "$3"; }
echo "Medians of $reps runs (least–largest), $(nproc) cores${pin:+, pinned to ${KESTROVE_REPORT_CPUS}}; load average (1, 5, 15 min) $load_before at the start, $load_after after the benchmarks."
echo
echo "| measure | figure | budget |"
echo "|---|---|---|"
for s in Play:play Attract:attract Editor:"DIP editor" Notice:"notice showing"; do
  b=BM_Frame${s%%:*}; name=${s#*:}
  row "host work per frame, $name: mean / p99, µs" \
    "$(spread "$f" "$b" mean_us) / $(spread "$f" "$b" p99_us) = $(fmt "$(counter "$f" "$b" mean_pct)" 2) % / $(fmt "$(counter "$f" "$b" p99_pct)" 2) % of a 60 Hz frame (processor time: $(spread "$f" "$b" cpu_mean_us) / $(spread "$f" "$b" cpu_p99_us) µs)" \
    "≤ 0.3 % / ≤ 0.6 % (50 / 100 µs)"
done
for s in Play:play Attract:attract Editor:"DIP editor" Notice:"notice showing"; do
  b=BM_Frame${s%%:*}; name=${s#*:}
  row "allocations per frame, $name" "$(spread "$f" "$b" allocs_per_frame 4), in $(spread "$f" "$b" alloc_frames 0) of $(fmt "$(counter "$f" "$b" frames)" 0) frames" "0"
done
b=BM_TenMinutesWithSaves
row "ten minutes of play with saves: longest update + draw, µs" "$(spread "$f" $b max_us) wall-clock, $(spread "$f" $b cpu_max_us) processor time; steps over 2 ms wall-clock $(spread "$f" $b over_2ms 0) of $(fmt "$(counter "$f" $b frames)" 0); mean $(spread "$f" $b mean_us) µs" "none over 2 ms"
row "ten minutes of play with saves: allocations (update thread and game task)" "$(spread "$f" $b allocs_per_frame 5) a frame, in $(spread "$f" $b alloc_frames 0) frames; the file writer's thread meanwhile $(spread "$f" $b background_allocs 0)" "0"
b=BM_AnHourOfEveryState
row "an hour of every state: allocations (update thread and game task), play / attract / editor / notice" "$(spread "$f" $b allocs 0) in $(fmt "$(counter "$f" $b play_frames)" 0) + $(fmt "$(counter "$f" $b attract_frames)" 0) + $(fmt "$(counter "$f" $b editor_frames)" 0) + $(fmt "$(counter "$f" $b notice_frames)" 0) frames: $(spread "$f" $b play_allocs 0) / $(spread "$f" $b attract_allocs 0) / $(spread "$f" $b editor_allocs 0) / $(spread "$f" $b notice_allocs 0); the file writer's thread $(spread "$f" $b background_allocs 0)" "0"
if [ -s "$work/replay.txt" ]; then
  row "save-state load, a minute of play (bench_replay)" "$(awk '/^LoadAMinuteOfPlay / { print $2 }' "$work/replay.txt" | sort -n | awk '{ v[NR] = $1 } END { if (NR) printf "%.1f (%.1f–%.1f)", v[int((NR + 1) / 2)], v[1], v[NR] }') ms" "≤ 12 ms"
fi
row "headless runner, scripted play: times real time" "$(spread "$work/speed.txt" BM_Headless speed 0)" "≥ 300"
row "audio, one second of both chips" "$audio ms" ""
b=BM_StartUpSteps
row "start-up: ROM load / board / decode / renderer / EnemyIcons / synthesiser" "$(fmt "$(counter "$f" $b rom_load_ms)" 2) / $(fmt "$(counter "$f" $b board_ms)" 2) / $(fmt "$(counter "$f" $b decode_ms)" 2) / $(fmt "$(counter "$f" $b renderer_ms)" 2) / $(fmt "$(counter "$f" $b enemy_icons_ms)" 2) / $(fmt "$(counter "$f" $b synth_ms)" 2) ms" ""
row "start-up: the program's whole start-up (startUp)" "$(awk '/^BM_StartUpWhole/ { print $2 " " $3; exit }' "$f")" ""
if [ "$window" = ok ]; then
  ws=$(grep '^window start' "$work/latency.txt" | sed 's/^window start: //')
  row "start-up, window under Xvfb: launch to window / renderer / first present" "${ws:-not measured}" ""
  while IFS= read -r l; do
    row "${l%%:*}" "${l#*: }" ""
  done < <(grep '^key to present\|^of which' "$work/latency.txt")
  pr=$(grep '^presents' "$work/latency.txt" | sed 's/^presents: //')
  row "window draws (Xvfb)" "${pr:-?}" ""
else
  row "window (start-up, latency)" "$window" ""
fi
row "headless, ten minutes of game time: own heap peak / last sample" "$hl_peak / $hl_steady KiB" ""
row "headless: resident memory peak / last sample" "$hl_hwm / $hl_rss MiB" ""
if [ -s "$work/heap-window.txt" 2>/dev/null ]; then
  read -r w_peak w_steady w_hwm w_rss < <(heap "$work/heap-window.txt")
  row "window, 20 s: own heap peak / steady (graphics stack apart)" "$w_peak / $w_steady KiB" ""
  row "window: resident memory with the graphics stack, peak / steady" "$w_hwm / $w_rss MiB" ""
fi
row "test suite (ctest -j2)" "$suite s ($suite_result)" ""
