#!/usr/bin/env bash
# The headless program's memory over a long run at full speed: its resident
# size sampled every few seconds, and at the end the recording a game after
# the run keeps. Two kinds of run:
#
#   bench/longrun/memory.sh idle HOURS [BINARY]    attract mode only
#   bench/longrun/memory.sh played HOURS [BINARY]  a coin and a start every two
#                                                  minutes, the player moving and firing
#
# BINARY defaults to build/ci/bin/kestrove-headless. The configuration folder
# is a new one under /tmp; the ROM set is the one beside the binary. Prints
# the resident size (MB) after the first minute, its largest and its last,
# and the frames in the saved state at the end (F5 in the run's last update).
set -euo pipefail
kind=${1:?idle or played}
hours=${2:?hours}
bin=${3:-build/ci/bin/kestrove-headless}
zip=$(dirname "$bin")/kestrove.zip
work=$(mktemp -d /tmp/kestrove-longrun.XXXXXX)
updates=$(awk -v h="$hours" 'BEGIN { printf "%d", h * 3600 * 60 }')
script=$work/script
: >"$script"
if [ "$kind" = played ]; then
  awk -v n="$updates" 'BEGIN {
    for (u = 600; u + 7200 < n; u += 7200) {
      printf "%d key 5 down\n%d key 5 up\n%d key 1 down\n%d key 1 up\n", u, u + 3, u + 60, u + 64
      split("Left Up Right Down", dirs, " ")
      for (t = u + 200; t < u + 7000; t += 45) {
        d = dirs[int(t / 45) % 4 + 1]
        printf "%d key %s down\n%d key %s up\n", t, d, t + 40, d
        if (int(t / 45) % 3 == 0) printf "%d key Space down\n%d key Space up\n", t + 5, t + 8
      }
    }
  }' >>"$script"
fi
echo "$((updates - 1)) key F5 down" >>"$script"
echo "$updates key F5 up" >>"$script"
mkdir -p "$work/config"
XDG_CONFIG_HOME=$work/config "$bin" "$zip" --updates "$updates" --script "$script" >/dev/null 2>"$work/stderr" &
pid=$!
start=$(date +%s)
first=0 most=0 last=0
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/^VmRSS:/ { print $2 }' /proc/"$pid"/status 2>/dev/null || echo 0)
  if [ -n "$rss" ] && [ "$rss" -gt 0 ]; then
    now=$(( $(date +%s) - start ))
    echo "$now $rss" >>"$work/rss"
    [ "$first" -eq 0 ] && [ "$now" -ge 60 ] && first=$rss
    [ "$rss" -gt "$most" ] && most=$rss
    last=$rss
  fi
  sleep 5
done
wait "$pid" || { cat "$work/stderr"; exit 1; }
state=$work/config/kestrove/state.krec
frames=$(od -An -t d8 -j $((8 + 2 + 3 + 32 + 64 + 16)) -N 8 "$state" | tr -d ' ')
games=$(find "$work/config/kestrove" -path "*/replays/*.krec" 2>/dev/null | wc -l)
awk -v k="$kind" -v h="$hours" -v f="$first" -v m="$most" -v l="$last" -v s="$(( $(date +%s) - start ))" \
  -v fr="$frames" -v b="$(stat -c %s "$state")" -v g="$games" 'BEGIN {
  printf "%s %s h: resident %.1f MB after a minute, largest %.1f MB, last %.1f MB; %d s; state %d frames, %d bytes; %d kept games\n",
    k, h, f / 1024, m / 1024, l / 1024, s, fr, b, g }'
echo "samples: $work/rss"
