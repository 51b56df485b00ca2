#!/usr/bin/env bash
# The browser build in a real browser: builds it (scripts/build-web.sh), makes
# the reference pictures with the native headless runner, serves the page on
# a loopback port with the isolation headers and drives Debian's headless
# Chromium through it (tests/web/page_test.mjs).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

# shellcheck source=../lib/debian-source.sh
. scripts/lib/debian-source.sh
need chromium nodejs python3

./scripts/build-web.sh

# The site's size as a player downloads it.
site=$root/build/web/site
total=0
for f in kestrove.js kestrove.wasm kestrove.worker.js kestrove.data kestrove.html; do
  total=$((total + $(gzip -9c "$site/$f" | wc -c)))
done
echo "The page's download, compressed: $((total / 1024)) KB"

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
for u in $(seq 260 440); do shots+=(--shot "$u:$check/title-$u.png"); done
XDG_CONFIG_HOME=$check/config "$headless" --updates 440 "${shots[@]}" >/dev/null
printf '30 key Digit5 down\n36 key Digit5 up\n90 key Digit1 down\n96 key Digit1 up\n' >"$check/play.script"
rm -rf "$check/config" && mkdir -p "$check/config"
XDG_CONFIG_HOME=$check/config "$headless" --updates 340 --script "$check/play.script" \
  --shot "340:$check/play.png" >/dev/null

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 scripts/serve-web.py "$site" "$port" >"$check/serve.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  curl -sf -o /dev/null "http://127.0.0.1:$port/kestrove.html" && break
  sleep 0.1
done

timeout 240 node --experimental-websocket tests/web/page_test.mjs "$(command -v chromium)" \
  "http://127.0.0.1:$port/kestrove.html" "$check"
