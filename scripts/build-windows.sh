#!/usr/bin/env bash
# Cross-builds Kestrove for Windows x86-64 on Debian 12 with Debian's mingw-w64:
# build/windows/bin/kestrove.exe (a GUI program, no console window),
# kestrove-headless.exe and the ROM set beside them. Both programs are linked
# statically and need no DLLs.
#
# Debian ships no mingw builds of SDL2, libzip or zlib, so they are built once
# from Debian's own source packages into build/windows-deps/ (kept between runs;
# delete that folder to rebuild them). The ROM builder has to run on this
# machine, so a native one is built in build/windows-host/.
#
#   scripts/build-windows.sh               build everything
#   scripts/build-windows.sh --wine-check  then run kestrove-headless.exe under
#                                          wine (installs Debian's wine64 if missing)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
deps=$root/build/windows-deps
cache=$root/build/windows-src
host=$root/build/windows-host
jobs=$(nproc)
triple=x86_64-w64-mingw32

wine_check=0
for arg in "$@"; do
  case $arg in
    --wine-check) wine_check=1 ;;
    *) echo "usage: $0 [--wine-check]" >&2; exit 2 ;;
  esac
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# Installs the named Debian packages that are not there yet.
need() {
  local missing=()
  for p in "$@"; do
    installed "$p" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The native build (for the ROM builder) needs what every build needs.
./scripts/setup.sh
need g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools \
  dpkg-dev make nlohmann-json3-dev

# --- The dependencies, from Debian's source packages -------------------------

have_deps() {
  [ -f "$deps/lib/libz.a" ] && [ -f "$deps/lib/libzip.a" ] && [ -f "$deps/lib/libSDL2.a" ] &&
    [ -f "$deps/lib/libSDL2main.a" ] && [ -f "$deps/include/nlohmann/json.hpp" ]
}

# apt-get source needs a deb-src line for bookworm main; add one of our own
# only when there is none at all.
ensure_deb_src() {
  if grep -rqsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' \
      /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return 0
  fi
  echo "Adding Debian's bookworm source packages to apt (/etc/apt/sources.list.d/kestrove-src.sources)"
  "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/kestrove-src.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  "${sudo_cmd[@]}" apt-get update -qq
}

# Fetches and unpacks one source package into the cache (apt checks it against
# the signed archive index) and prints the folder it unpacked into.
fetch_source() {
  local pkg=$1 dir
  dir=$(find "$cache" -maxdepth 1 -mindepth 1 -type d -name "$pkg-*" 2>/dev/null | head -n 1)
  if [ -z "$dir" ]; then
    # The newest version first (a security update, where the mirror has
    # its sources), else the release's own.
    (cd "$cache" && { apt-get source -qq "$pkg" >&2 ||
      { echo "(the newest $pkg source is not on this mirror: taking bookworm's own)" >&2 &&
        apt-get source -qq "$pkg/bookworm" >&2; }; })
    dir=$(find "$cache" -maxdepth 1 -mindepth 1 -type d -name "$pkg-*" | head -n 1)
  fi
  [ -n "$dir" ] || { echo "apt-get source $pkg unpacked nothing" >&2; exit 1; }
  echo "$dir"
}

toolchain=$root/cmake/mingw-w64-x86_64.cmake
export KESTROVE_WINDOWS_DEPS=$deps

build_zlib() {
  local src
  src=$(fetch_source zlib)
  echo "Building zlib from $src"
  # Debian's source has no win32 makefiles; zlib's own configure cross-builds
  # the static library when told the target.
  (cd "$src" && CHOST=$triple CC=$triple-gcc-posix CFLAGS=-O2 ./configure --static --prefix="$deps" >/dev/null &&
    make -j"$jobs" libz.a >/dev/null && make install >/dev/null)
}

cmake_dep() {
  local name=$1 src=$2
  shift 2
  echo "Building $name from $src"
  cmake -S "$src" -B "$cache/build-$name" -G Ninja --toolchain "$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$cache/build-$name" -j"$jobs" >/dev/null
  cmake --install "$cache/build-$name" >/dev/null
}

build_deps() {
  ensure_deb_src
  mkdir -p "$cache" "$deps"
  build_zlib
  cmake_dep libzip "$(fetch_source libzip)" \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  cmake_dep sdl2 "$(fetch_source libsdl2)" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
  # nlohmann-json is headers only: the Debian package's headers and CMake files.
  mkdir -p "$deps/include" "$deps/share/cmake"
  cp -r /usr/include/nlohmann "$deps/include/"
  cp -r /usr/share/cmake/nlohmann_json "$deps/share/cmake/"
}

if have_deps; then
  echo "Windows dependencies already in $deps"
else
  build_deps
  have_deps || { echo "the dependencies did not install into $deps" >&2; exit 1; }
fi

# --- The native ROM builder, then Kestrove itself ----------------------------

cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTROVE_TESTS=OFF -DKESTROVE_BENCH=OFF >/dev/null
cmake --build "$host" --target kestrove-rombuild -j"$jobs"

cmake --preset windows
cmake --build --preset windows -j"$jobs"

out=$root/build/windows/bin
ls -l "$out/kestrove.exe" "$out/kestrove-headless.exe" "$out/kestrove.zip"

# The check runs the same updates through the native and the Windows headless
# programs, each with a fresh configuration, and wants the same picture and sound.
if [ "$wine_check" -eq 1 ]; then
  need wine64
  wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
  cmake --build "$host" --target kestrove-headless -j"$jobs"
  check=$root/build/windows-check
  rm -rf "$check" && mkdir -p "$check/config"
  run=(--updates 600 -classic)
  XDG_CONFIG_HOME=$check/config "$host/bin/kestrove-headless" "$out/kestrove.zip" "${run[@]}" \
    --shot "600:$check/native.png" --wav "$check/native.wav"
  echo "Running kestrove-headless.exe under wine"
  WINEPREFIX=$check/prefix WINEDEBUG=-all timeout 300 "$wine" "$out/kestrove-headless.exe" \
    "$out/kestrove.zip" "${run[@]}" --shot "600:$check/windows.png" --wav "$check/windows.wav"
  cmp "$check/native.png" "$check/windows.png"
  cmp "$check/native.wav" "$check/windows.wav"
  echo "kestrove-headless.exe under wine: the same picture and sound as the native build"
fi
