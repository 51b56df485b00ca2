#!/usr/bin/env bash
# Builds Kestrove for the browser with Debian's emscripten: build/web/site/
# holds kestrove.html and its scripts, kestrove.js, kestrove.wasm,
# kestrove.worker.js and the ROM set, each beside a gzip-compressed copy
# (name.gz) for a server that sends those, and kestrove-files.json (the
# sizes the page's progress bar counts towards). Any static host serves it;
# one that sends the cross-origin isolation headers saves the page a reload
# (scripts/serve-web.py sends them, and the compressed copies).
#
# Debian ships no wasm builds of SDL2, libzip or zlib, and emscripten's own
# ports download at build time, so they are built once from Debian's own
# source packages into build/web-deps/ (kept between runs; delete it to
# rebuild). The ROM builder runs on this machine: the native one from
# build/ci is used when it is there, else a small native tree is built.
#
#   scripts/build-web.sh                  build everything
#   scripts/build-web.sh --record-checks  rebuild the dependencies, finding out
#                                         their configure checks afresh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
deps=$root/build/web-deps
cache=$root/build/web-src
jobs=$(nproc)

record=0
for arg in "$@"; do
  case $arg in
    --record-checks) record=1 ;;
    *) echo "usage: $0 [--record-checks]" >&2; exit 2 ;;
  esac
done

# shellcheck source=lib/debian-source.sh
. scripts/lib/debian-source.sh

./scripts/setup.sh
need emscripten nodejs dpkg-dev make python3 gzip

# Debian's emscripten runs its optimiser through node and needs Debian's
# node modules (acorn) on the path.
export NODE_PATH=/usr/share/nodejs
# emcmake's default emulator for CMake's try-run checks passes a flag the node
# here refuses, so every check would fail; plain node runs them.
emulator="/usr/bin/node;--no-experimental-fetch"
threads=(-pthread)

have_deps() {
  [ -f "$deps/lib/libz.a" ] && [ -f "$deps/lib/libzip.a" ] && [ -f "$deps/lib/libSDL2.a" ] &&
    [ -f "$deps/include/nlohmann/json.hpp" ]
}

build_zlib() {
  local src
  src=$(fetch_source zlib "$cache")
  echo "Building zlib from $src"
  # zlib's CMake build wants a file Debian's tarball lacks; its own configure
  # builds the static library.
  (cd "$src" && CFLAGS="-O2 ${threads[*]}" emconfigure ./configure --static --prefix="$deps" >/dev/null &&
    emmake make -j"$jobs" libz.a >/dev/null && emmake make install >/dev/null)
}

# The results of a dependency's configure checks (which headers and functions
# the wasm libc has, type sizes) are always the same for Debian's emscripten,
# and finding them out again is most of the build's time: every check is a
# compile and a link, 300 of them for SDL2. They are kept in cmake/web/ and
# given to the configure up front; --record-checks finds them out afresh.
checks_file() { echo "$root/cmake/web/$1-checks.cmake"; }

record_checks() {
  local name=$1 out
  out=$(checks_file "$name")
  mkdir -p "$(dirname "$out")"
  {
    echo "# Configure-check results of $name for Debian's emscripten $(emcc --version | sed -n '1s/.* \([0-9][0-9.]*\).*/\1/p')."
    echo "# Written by scripts/build-web.sh --record-checks; given to the configure with -C."
    grep -E '^[A-Za-z][A-Za-z0-9_]*:INTERNAL=' "$cache/build-$name/CMakeCache.txt" |
      grep -vE '^(CMAKE_|FIND_PACKAGE_|SDL_TESTS)|-ADVANCED|-MODIFIED' |
      sed -E 's/^([^:]*):INTERNAL=(.*)$/set(\1 "\2" CACHE INTERNAL "")/'
  } >"$out"
  echo "Recorded $(grep -c '^set' "$out") check results in $out"
}

cmake_dep() {
  local name=$1 src=$2 preset=()
  shift 2
  echo "Building $name from $src"
  if [ "$record" -eq 0 ] && [ -f "$(checks_file "$name")" ]; then
    preset=(-C "$(checks_file "$name")")
  fi
  emcmake cmake "${preset[@]}" -S "$src" -B "$cache/build-$name" -G Ninja \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS="${threads[*]}" -DCMAKE_CXX_FLAGS="${threads[*]}" "$@" >"$cache/$name.log" 2>&1 ||
    { cat "$cache/$name.log" >&2; exit 1; }
  cmake --build "$cache/build-$name" -j"$jobs" >>"$cache/$name.log" 2>&1 || { cat "$cache/$name.log" >&2; exit 1; }
  cmake --install "$cache/build-$name" >>"$cache/$name.log" 2>&1
  [ "$record" -eq 0 ] || record_checks "$name"
}

build_deps() {
  ensure_deb_src
  mkdir -p "$cache" "$deps"
  build_zlib
  cmake_dep libzip "$(fetch_source libzip "$cache")" \
    -DZLIB_INCLUDE_DIR="$deps/include" -DZLIB_LIBRARY="$deps/lib/libz.a" \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  # SDL leaves threads off for emscripten unless told.
  cmake_dep sdl2 "$(fetch_source libsdl2 "$cache")" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF \
    -DSDL_THREADS=ON -DSDL_PTHREADS=ON
  mkdir -p "$deps/include" "$deps/share/cmake"
  cp -r /usr/include/nlohmann "$deps/include/"
  cp -r /usr/share/cmake/nlohmann_json "$deps/share/cmake/"
}

if [ "$record" -eq 1 ]; then
  rm -rf "$deps" "$cache"/build-*
fi
if have_deps; then
  echo "Web dependencies already in $deps"
else
  start=$SECONDS
  build_deps
  have_deps || { echo "the dependencies did not install into $deps" >&2; exit 1; }
  echo "Web dependencies built in $((SECONDS - start)) s"
fi

# --- The native tools, then Kestrove itself ----------------------------------

# The ROM builder and the icon tool run here: those of the native CI build
# when it has them, else a small native tree of their own.
host_bin=$root/build/ci/bin
if [ ! -x "$host_bin/kestrove-rombuild" ] || [ ! -x "$host_bin/kestrove-icons" ]; then
  host=$root/build/web-host
  cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTROVE_TESTS=OFF -DKESTROVE_BENCH=OFF >/dev/null
  cmake --build "$host" --target kestrove-rombuild kestrove-icons -j"$jobs"
  host_bin=$host/bin
fi

export KESTROVE_WEB_DEPS=$deps
cmake --preset web -DKESTROVE_ROMBUILD="$host_bin/kestrove-rombuild" \
  -DKESTROVE_ICONTOOL="$host_bin/kestrove-icons" >/dev/null
cmake --build --preset web --target kestrove -j"$jobs"

site=$root/build/web/site
# The compressed copies, made afresh (a server sends one only when it is not
# older than its original), and the sizes of the files the page loads.
rm -f "$site"/*.gz
for f in "$site"/*.html "$site"/*.js "$site"/*.wasm "$site"/*.data; do
  gzip -9 -n -k -f "$f"
  touch -r "$f" "$f.gz"
done
python3 - "$site" <<'PY'
import json, os, sys
site = sys.argv[1]
names = ["kestrove.js", "kestrove.wasm", "kestrove.data", "kestrove.worker.js"]
with open(os.path.join(site, "kestrove-files.json"), "w") as out:
    json.dump({n: os.path.getsize(os.path.join(site, n)) for n in names}, out)
PY
ls -l "$site"
