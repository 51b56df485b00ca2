#!/usr/bin/env bash
# The browser build in a real browser: builds it (scripts/build-web.sh), makes
# the reference pictures with the native headless runner, serves the page on
# a loopback port with the isolation headers and compressed copies, and on
# another as a plain static host does, and drives Debian's headless Chromium
# through them (tests/web/page_test.mjs, tests/web/reach_test.mjs).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

# shellcheck source=../lib/debian-source.sh
. scripts/lib/debian-source.sh
need chromium nodejs python3 curl

./scripts/build-web.sh

site=$root/build/web/site

check=$root/build/web-check
rm -rf "$check" && mkdir -p "$check/config"
headless=$root/build/ci/bin/kestrove-headless
if [ ! -x "$headless" ]; then
  cmake --preset ci >/dev/null
  cmake --build --preset ci --target kestrove-headless
fi
# The pictures of the updates around the title screen; a game after a coin
# and a start.
shots=()
for u in $(seq 160 340); do shots+=(--shot "$u:$check/title-$u.png"); done
XDG_CONFIG_HOME=$check/config "$headless" --updates 340 "${shots[@]}" >/dev/null
printf '30 key Digit5 down\n36 key Digit5 up\n90 key Digit1 down\n96 key Digit1 up\n' >"$check/play.script"
rm -rf "$check/config" && mkdir -p "$check/config"
XDG_CONFIG_HOME=$check/config "$headless" --updates 340 --script "$check/play.script" \
  --shot "340:$check/play.png" >/dev/null
# The DIP switch editor opened with Tab, the LIVES setting clicked with the
# mouse; then the editor closed, opened again with a touch on its launcher
# button and switch 3 of SW2 touched: dips.json after each.
for part in mouse touch; do
  rm -rf "$check/config" && mkdir -p "$check/config"
  printf '30 key Tab down\n31 key Tab up\n40 mouse 200 56\n41 mouse down\n42 mouse up\n' >"$check/dips.script"
  [ "$part" = mouse ] ||
    printf '50 key Tab down\n51 key Tab up\n60 touch 35 206\n70 touch 49 136\n' >>"$check/dips.script"
  XDG_CONFIG_HOME=$check/config "$headless" --updates 80 --script "$check/dips.script" >/dev/null
  cp "$check/config/kestrove/dips.json" "$check/dips-$part.json"
done

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
port=$(free_port)
plain_port=$(free_port)
python3 scripts/serve-web.py "$site" "$port" >"$check/serve.log" 2>&1 &
server=$!
python3 scripts/serve-web.py --plain "$site" "$plain_port" >"$check/serve-plain.log" 2>&1 &
plain_server=$!
trap 'kill $server $plain_server 2>/dev/null || true' EXIT
for p in "$port" "$plain_port"; do
  for _ in $(seq 50); do
    curl -sf -o /dev/null "http://127.0.0.1:$p/kestrove.html" && break
    sleep 0.1
  done
done

timeout 240 node --experimental-websocket tests/web/page_test.mjs "$(command -v chromium)" \
  "http://127.0.0.1:$port/kestrove.html" "$check"

timeout 240 node --experimental-websocket tests/web/reach_test.mjs "$(command -v chromium)" \
  "http://127.0.0.1:$port/kestrove.html" "http://127.0.0.1:$plain_port/kestrove.html" "$check" \
  ${KESTROVE_WEB_SHOTS:+"$KESTROVE_WEB_SHOTS"}

# The page's first four seconds of sound, made here from the commands of the game it
# played, reaching the synthesiser at the cycles they reached the page's (its
# sound thread renders 256 frames at a time): the same frames.
cmake --build --preset ci --target kestrove-soundsum >/dev/null
native_sum=$("$root/build/ci/bin/kestrove-soundsum" "$root/build/ci/bin/kestrove.zip" "$check/page-sound.krec" 192000 256)
page_sum=$(cat "$check/page-sound.sum")
echo "sound: the first four seconds' checksum in the page $page_sum, made natively $native_sum"
if [ "$native_sum" != "$page_sum" ]; then
  echo "FAIL: the page's sound is not the native build's for the same commands at the same times" >&2
  exit 1
fi

# The game the page played with the gamepad, re-run here: the page's board
# ran as the native one does on the same inputs.
"$headless" --replay "$check/page-pad.krec" --verify
# and the one it played by touch.
"$headless" --replay "$check/page-touch.krec" --verify
