#!/usr/bin/env bash
# A game's recording after a stretch of attract mode: the headless program
# idles MINUTES of attract mode, then takes a coin and a start and plays two
# and a half minutes (the player moving left and up in turn) to its game over;
# prints the kept recording's size and the time --verify takes over it
# (user CPU and wall clock, the median of five).
#
#   bench/longrun/attract.sh MINUTES [BINARY]
#
# BINARY defaults to build/ci/bin/kestrove-headless; the ROM set is the one
# beside it. A recording that costs what its game costs keeps about the same
# size and verify time for 0, 30 and 120 minutes.
set -euo pipefail
m=${1:?minutes of attract mode}
bin=${2:-build/ci/bin/kestrove-headless}
zip=$(dirname "$bin")/kestrove.zip
dir=$(mktemp -d /tmp/kestrove-attract.XXXXXX)
u=$((m * 3600 + 120))
{
  echo "$u key 5 down"; echo "$((u + 3)) key 5 up"; echo "$((u + 60)) key 1 down"; echo "$((u + 64)) key 1 up"
  for i in $(seq 0 60); do
    t=$((u + 200 + i * 40)); k=$([ $((i % 2)) = 0 ] && echo Left || echo Up)
    echo "$t key $k down"; echo "$((t + 30)) key $k up"
  done
} >"$dir/script"
XDG_CONFIG_HOME=$dir "$bin" "$zip" --updates $((u + 9000)) --script "$dir/script" >/dev/null
f=$(find "$dir/kestrove/replays" -name '*.krec' | head -n 1)
[ -n "$f" ] || { echo "no game was kept" >&2; exit 1; }
for i in 1 2 3 4 5; do
  XDG_CONFIG_HOME=$dir /usr/bin/time -f "%U %e" "$bin" "$zip" --replay "$f" --verify 2>&1 >/dev/null | tail -n 1
done | sort -n | awk -v m="$m" -v s="$(stat -c %s "$f")" '{ u[NR] = $1; w[NR] = $2 }
  END { printf "attract %s min: recording %d bytes; verify user %.2f s (min %.2f, max %.2f), wall median %.2f s\n",
        m, s, u[3], u[1], u[5], w[3] }'
rm -rf "$dir"
