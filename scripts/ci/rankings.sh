#!/usr/bin/env bash
# The rankings server against the real things: its suite on SQLite and on a
# PostgreSQL 15 cluster this stage creates and starts on a loopback port (the
# two-worker test among it), a bounded load test on loopback, and the page in
# headless Chromium: the table, and its "Watch" link playing the game in the
# browser build.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

# shellcheck source=../lib/debian-source.sh
. scripts/lib/debian-source.sh
need postgresql libcpp-httplib-dev libsqlite3-dev libpq-dev chromium nodejs

cmake --preset ci >/dev/null
cmake --build --preset ci --target kestrove-rankings rankings_test kestrove-headless bench_rankings_load romset

work=$(mktemp -d /tmp/kestrove-rankings.XXXXXX)
pids=()
pg=/usr/lib/postgresql/15/bin
as_pg=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  if [ -d "$work/pg" ]; then "${as_pg[@]}" "$pg/pg_ctl" -D "$work/pg" -m immediate stop >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A free loopback port, by asking the kernel for one.
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# initdb refuses to run as root: the cluster belongs to the postgres user the
# package makes, in a folder that user owns.
if [ "$(id -u)" = 0 ]; then
  as_pg=(runuser -u postgres --)
  chown postgres: "$work"
fi
pgport=$(free_port)
"${as_pg[@]}" "$pg/initdb" -D "$work/pg" -U postgres -A trust --no-sync -E UTF8 >/dev/null
"${as_pg[@]}" "$pg/pg_ctl" -D "$work/pg" -l "$work/pg.log" -w \
  -o "-p $pgport -k $work -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null
"${as_pg[@]}" "$pg/createdb" -h 127.0.0.1 -p "$pgport" -U postgres kestrove_test
"${as_pg[@]}" "$pg/createdb" -h 127.0.0.1 -p "$pgport" -U postgres kestrove_load
echo "PostgreSQL $("$pg/postgres" --version | awk '{print $3}') on 127.0.0.1:$pgport"

# The same suite on both stores, and the two-worker test.
KESTROVE_TEST_POSTGRES="postgresql://postgres@127.0.0.1:$pgport/kestrove_test" \
  build/ci/bin/rankings_test --gtest_brief=1

# Two games to submit, played by the headless runner now: Wren left
# standing, and Wren digging about and throwing sparks.
play() {  # NAME SCRIPT: the game's recording in $work/NAME.krec
  rm -rf "$work/config" && mkdir -p "$work/config"
  printf '%b' "$2" >"$work/$1.script"
  XDG_CONFIG_HOME=$work/config build/ci/bin/kestrove-headless --updates 12000 --script "$work/$1.script" >/dev/null
  cp "$(ls "$work"/config/kestrove/replays/*.krec | head -n 1)" "$work/$1.krec"
}
start='30 key 5 down\n36 key 5 up\n90 key 1 down\n96 key 1 up\n'
play idle "$start"
moves=$start
dirs=(Down Left Up Right)
for i in $(seq 0 119); do
  t=$((200 + 45 * i)) d=${dirs[$((i % 4))]}
  moves+="$t key $d down\n$((t + 20)) key Z down\n$((t + 24)) key Z up\n$((t + 40)) key $d up\n"
done
play sparks "$moves"
game=$work/idle.krec

start_server() {  # PORT ARGS...: starts kestrove-rankings and waits for it to listen
  local port=$1
  shift
  build/ci/bin/kestrove-rankings --listen "127.0.0.1:$port" "$@" >"$work/server-$port.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    grep -q listening "$work/server-$port.log" && return 0
    sleep 0.05
  done
  cat "$work/server-$port.log"
  return 1
}

# The load: bounded in count and time, two verification workers.
echo "Load test (uptime: $(uptime | sed 's/.*load average/load average/'))"
for store in sqlite postgresql; do
  port=$(free_port)
  if [ $store = sqlite ]; then db=(--data "$work/load-sqlite"); else
    db=(--database "postgresql://postgres@127.0.0.1:$pgport/kestrove_load"); fi
  start_server "$port" "${db[@]}" --workers 2 --submits-per-minute 100000 --requests-per-minute 10000000
  echo "$store:"
  build/ci/bin/bench_rankings_load --server "http://127.0.0.1:$port" --recording "$game" \
    --count 200 --clients 4 --cores 2 --seconds 60
done

# The page in Chromium, with the browser build served by the rankings server.
./scripts/build-web.sh >/dev/null
port=$(free_port)
start_server "$port" --data "$work/page" --web "$root/build/web/site"
build/ci/bin/kestrove-headless --replay "$work/idle.krec" --submit "http://127.0.0.1:$port" --name KES
build/ci/bin/kestrove-headless --replay "$work/sparks.krec" --submit "http://127.0.0.1:$port" --name ROV
timeout 240 node --experimental-websocket tests/rankings/page_test.mjs --chromium "$(command -v chromium)" --url "http://127.0.0.1:$port/" --shot "${RANKINGS_SHOT:-$work/page.png}"
