#!/usr/bin/env bash
# Measures the page's first load (bench/web/first_load.mjs) on a built site:
# the title's update is found with the native headless runner (the first
# update whose picture is the title's, as at update 300), the site served on
# a loopback port as scripts/ci/web.sh serves it.
#
#   bench/web/first-load.sh [SITE] [RUNS]    (SITE: build/web/site)
set -euo pipefail
cd "$(dirname "$0")/../.."
site=${1:-build/web/site}
runs=${2:-5}
headless=build/ci/bin/kestrove-headless
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -z "${server:-}" ] || kill "$server" 2>/dev/null || true' EXIT
mkdir -p "$work/config"
shots=()
for u in $(seq 1 300); do shots+=(--shot "$u:$work/u-$u.png"); done
XDG_CONFIG_HOME=$work/config "$headless" --updates 300 "${shots[@]}" >/dev/null
title=$(node -e '
  const { readFileSync } = require("node:fs");
  import("'"$PWD"'/tests/web/png.mjs").then(({ readPNG }) => {
    const dir = process.argv[1], ref = readPNG(readFileSync(dir + "/u-300.png"));
    for (let u = 1; u <= 300; u++) {
      const p = readPNG(readFileSync(dir + "/u-" + u + ".png"));
      let same = 0;
      for (let i = 0; i < p.rgba.length; i += 4) same += p.rgba[i] === ref.rgba[i] && p.rgba[i + 1] === ref.rgba[i + 1] && p.rgba[i + 2] === ref.rgba[i + 2];
      if (same / (p.rgba.length / 4) > 0.95) { console.log(u); return; }
    }
    console.log(300);
  });' "$work")
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 scripts/serve-web.py "$site" "$port" >"$work/serve.log" 2>&1 &
server=$!
for _ in $(seq 50); do curl -sf -o /dev/null "http://127.0.0.1:$port/kestrove.html" && break; sleep 0.1; done
echo "load: $(uptime)"
node --experimental-websocket bench/web/first_load.mjs "$(command -v chromium)" "http://127.0.0.1:$port/kestrove.html" "$title" "$runs"
echo "load: $(uptime)"
