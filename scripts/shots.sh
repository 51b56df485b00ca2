#!/usr/bin/env bash
# The README's pictures, made by the headless runner from real runs of the game:
# the attract loop as an animated GIF, a scripted game in the three views and
# the plus layout with statistics, a crush, the DIP switch editor and a game over.
# Writes docs/shots/; run it again whenever the game's look changes.
#
#   scripts/shots.sh [BUILD_DIR]     (default build/default, configured and built if needed)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
out=docs/shots

if [ ! -d "$build" ]; then
  cmake --preset default
fi
cmake --build "$build" -j"$(nproc)" --target kestrove-headless romset
bin=$build/bin/kestrove-headless
zip=$build/bin/kestrove.zip

# ImageMagick turns the PNGs into a GIF, gifsicle doubles and packs it.
if ! command -v convert >/dev/null || ! command -v gifsicle >/dev/null; then
  # shellcheck source=lib/debian-source.sh
  . scripts/lib/debian-source.sh
  need imagemagick gifsicle
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# Script lines: hold KEY FROM FOR holds a key for FOR updates; tap KEY AT.
hold() { echo "$2 key $1 down"; echo "$(($2 + $3)) key $1 up"; }
tap() { hold "$1" "$2" 3; }

# Runs the program with a configuration of its own (the factory settings) for
# a name: run NAME SCRIPT UPDATES [ARGS...]
run() {
  local name=$1 script=$2 updates=$3
  shift 3
  mkdir -p "$work/$name"
  printf '%s\n' "$script" >"$work/$name/script.txt"
  (cd "$work/$name" && HOME="$work/$name" XDG_CONFIG_HOME="$work/$name/config" \
    "$OLDPWD/$bin" "$OLDPWD/$zip" --updates "$updates" --script script.txt "$@")
}

# A picture at twice its size, pixels kept sharp, as a small PNG.
keep() { convert "$1" -sample 200% -depth 8 -strip -define png:compression-level=9 "$out/$2"; }

# A game: a coin, one-player start, then Wren digs about and throws her spark.
game=$(
  hold 5 30 3
  hold 1 60 6
  hold Up 200 50
  for u in 260 330 400 470 540 610 680 750 820 900 980; do tap Z "$u"; done
  hold Right 260 60
  hold Up 330 40
  hold Left 380 30
  hold Right 420 80
  hold Down 510 40
  hold Right 560 60
  hold Up 630 80
  hold Left 720 60
  hold Down 790 30
  hold Left 830 70
)

# The same game in each view, the view chosen before the game starts so that
# its notice has gone by the time of the picture: the plus layout (the
# default), the landscape without statistics (P), the board view (L) and the
# tall view (L twice).
at=940
run plus "$game" "$at" --shot "$at:plus.png"
run landscape "$(tap P 2)"$'\n'"$game" "$at" --shot "$at:landscape.png"
run board "$(tap L 2)"$'\n'"$game" "$at" --shot "$at:board.png"
run tall "$(tap L 2; tap L 10)"$'\n'"$game" "$at" --shot "$at:tall.png"
for v in plus landscape board tall; do keep "$work/$v/$v.png" "$v.png"; done

# A crush: in the attract loop's first demonstration a boulder comes down on
# a beetle at update 2458. Game over: a player who stands still and fires
# loses every life by update 2460. (Times to look at again when the attract
# loop or the game's balance changes.)
run crush "$(tap L 2)" 2458 --shot 2458:crush.png
camp=$(
  tap L 2
  hold 5 30 3
  hold 1 60 6
  for u in $(seq 200 40 2440); do tap Z "$u"; done
)
run gameover "$camp" 2460 --shot 2460:gameover.png
keep "$work/crush/crush.png" crush.png
keep "$work/gameover/gameover.png" gameover.png

# The title, and the DIP switch editor opened from the attract loop (Tab) with
# one switch changed.
run dips "$(tap Tab 300; tap Down 320; tap Right 330)" 360 -classic --shot 240:title.png --shot 360:dips.png
keep "$work/dips/title.png" title.png
keep "$work/dips/dips.png" dips.png

# One round of the attract loop at 20 pictures a second.
frames=()
for u in $(seq 3 3 2400); do frames+=(--shot "$u:f$(printf %05d "$u").png"); done
run attract "" 2400 -classic "${frames[@]}"
convert -delay 5 -loop 0 "$work"/attract/f*.png -layers Optimize "$work/attract.gif"
gifsicle -O3 --scale 2 "$work/attract.gif" -o "$out/attract.gif"

ls -l "$out"
size=$(stat -c %s "$out/attract.gif")
if [ "$size" -ge $((2 * 1024 * 1024)) ]; then
  echo "shots: attract.gif is $size bytes, over 2 MB"
  exit 1
fi
