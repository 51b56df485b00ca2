#!/bin/bash
# Where the time goes: the instructions of a frame in each state of the frame
# benchmark, counted by valgrind's callgrind (they do not depend on the
# machine's load), and the five functions that take most of them by their own
# count. Only the measured frames of the update thread count: the draw and
# the update's own work, not the game program's own task nor the kernel's
# hand-offs between them. Then the same for an update of the headless runner on
# scripted play with its sound and the game program's task, as the difference
# between 1600 and 600 updates so that start-up cancels out. Prints Markdown.
#
#   bench/profile.sh [BUILD_DIR]
#
# Takes about a minute (the runs go side by side on the cores given by
# KESTROVE_PROFILE_CPUS, 4-14 by default).
set -u
cd "$(dirname "$0")/.."
build=${1:-build/ci}
bin=$build/bin
for t in valgrind callgrind_annotate; do
  command -v $t >/dev/null || { echo "$t is needed (Debian package valgrind)" >&2; exit 2; }
done
for b in bench_frames kestrove-headless kestrove.zip; do
  [ -e "$bin/$b" ] || { echo "missing $bin/$b: build first" >&2; exit 2; }
done
pin="taskset -c ${KESTROVE_PROFILE_CPUS:-4-14}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
frames=3600  # the measured frames of each state (bench/app/frame_bench.cpp)

states="Play Attract Editor Notice"
for s in $states; do
  $pin valgrind --tool=callgrind --toggle-collect='benchapp::driver::measure*' \
    --callgrind-out-file="$work/$s.out" "$bin/bench_frames" --benchmark_filter="BM_Frame$s/" >/dev/null 2>&1 &
done
# The report's scripted play (bench/report.sh): a game started every minute.
script=$work/play.txt
# shellcheck source=bench/play-script.sh
. bench/play-script.sh
play_script "$script"
for n in 600 1600; do
  mkdir -p "$work/config$n"
  XDG_CONFIG_HOME=$work/config$n $pin valgrind --tool=callgrind --callgrind-out-file="$work/headless$n.out" \
    "$bin/kestrove-headless" "$bin/kestrove.zip" --updates $n --script "$script" >/dev/null 2>&1 &
done
wait

# Function name alone: no file, no arguments, no object.
short() { sed -E 's/ \[[^]]*\]$//; s/\(anonymous namespace\):://g; s/^[^:]*:([^(]*[^ (]).*/\1/; s/^.*:://'; }
# Each function's own count: "COUNT NAME" lines, largest first.
own() {
  callgrind_annotate --auto=no --threshold=100 "$1" 2>/dev/null |
    awk '/file:function/ { go = 1; next } go && /^$/ { exit } go && $1 ~ /^[0-9,]+$/ { c = $1; gsub(",", "", c); $1 = ""; $2 = ""; sub(/^ +/, ""); print c "\t" $0 }'
}
total() { callgrind_annotate "$1" 2>/dev/null | awk '/PROGRAM TOTALS/ { c = $1; gsub(",", "", c); print c; exit }'; }
kilo() { awk -v v="$1" -v n="$2" 'BEGIN { printf "%.1f k", v / n / 1000 }'; }
top5() {  # top5 OUT N [BASE]: the five largest own counts of OUT (less BASE's), over N
  sum() { own "$1" | while IFS=$'\t' read -r c f; do echo "$c"$'\t'"$(echo "$f" | short)"; done |
    awk -F'\t' '{ s[$2] += $1 } END { for (f in s) print s[f] "\t" f }'; }
  sum "$1" > "$work/a.txt"
  if [ $# -ge 3 ]; then
    sum "$3" > "$work/b.txt"
    awk -F'\t' 'NR == FNR { b[$2] = $1; next } { print $1 - b[$2] "\t" $2 }' "$work/b.txt" "$work/a.txt" > "$work/c.txt"
    mv "$work/c.txt" "$work/a.txt"
  fi
  sort -t$'\t' -k1,1 -rn "$work/a.txt" | head -5 | while IFS=$'\t' read -r c f; do
    echo "\`$f\` $(kilo "$c" "$2")"
  done | paste -sd';' | sed 's/;/; /g'
}

echo "| state | instructions a frame | the five largest by their own count |"
echo "|---|---|---|"
for s in $states; do
  o=$work/$s.out
  echo "| $s | $(kilo "$(total "$o")" $frames) | $(top5 "$o" $frames) |"
done | sed 's/| Play |/| play |/; s/| Attract |/| attract |/; s/| Editor |/| DIP editor |/; s/| Notice |/| notice showing |/'
a=$work/headless1600.out b=$work/headless600.out
echo "| headless runner: an update of scripted play, its sound and the game program's task | $(kilo "$(( $(total "$a") - $(total "$b") ))" 1000) | $(top5 "$a" 1000 "$b") |"
