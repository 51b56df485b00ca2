#!/usr/bin/env bash
# Cross-builds Kestrove for Windows x86-64 on Debian 12 with Debian's mingw-w64:
# build/windows/bin/kestrove.exe (a GUI program, no console window, with its
# icon, version information and manifest), kestrove-headless.exe and the ROM
# set beside them, and the release zips and the installer (NSIS, Debian's
# nsis) in build/windows/release/. Both
# programs are linked statically; the build fails when either imports a DLL
# that Windows does not ship.
#
# Debian ships no mingw builds of SDL2, libzip or zlib that a program could
# carry without DLLs, so they are built once from Debian's own source packages
# into build/windows-deps/ (kept between runs; delete that folder to rebuild
# them), with their licences. The ROM builder and the icon tool have to run on
# this machine: native ones are built in build/windows-host/, or taken from
# --host-bin.
#
#   scripts/build-windows.sh                 build everything
#   scripts/build-windows.sh --host-bin DIR  take kestrove-rombuild and
#                                            kestrove-icons from DIR (a native
#                                            build of this same checkout)
#   scripts/build-windows.sh --wine-check    then run kestrove-headless.exe under
#                                            wine (installs Debian's wine64 if missing)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
deps=$root/build/windows-deps
cache=$root/build/windows-src
host=$root/build/windows-host
licences=$deps/share/licenses/kestrove
jobs=$(nproc)
triple=x86_64-w64-mingw32

wine_check=0
host_bin=
while [ $# -gt 0 ]; do
  case $1 in
    --wine-check) wine_check=1 ;;
    --host-bin) host_bin=$(cd "${2:?--host-bin needs a folder}" && pwd); shift ;;
    *) echo "usage: $0 [--host-bin DIR] [--wine-check]" >&2; exit 2 ;;
  esac
  shift
done

# shellcheck source=lib/debian-source.sh
. scripts/lib/debian-source.sh

# The native build (for the ROM builder) needs what every build needs.
./scripts/setup.sh
need g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools \
  binutils-mingw-w64-x86-64 dpkg-dev make nlohmann-json3-dev nsis

# --- The dependencies, from Debian's source packages -------------------------

licence_names=(SDL2 libzip zlib nlohmann-json mingw-w64-runtime gcc-runtime)

have_deps() {
  [ -f "$deps/lib/libz.a" ] && [ -f "$deps/lib/libzip.a" ] && [ -f "$deps/lib/libSDL2.a" ] &&
    [ -f "$deps/lib/libSDL2main.a" ] && [ -f "$deps/include/nlohmann/json.hpp" ] || return 1
  for l in "${licence_names[@]}"; do
    [ -f "$licences/$l.txt" ] || return 1
  done
}

# The newest version of a source package that apt knows of.
newest_source_version() {
  local best= v
  for v in $(apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}'); do
    if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
  done
  echo "$best"
}

# A dependency built from an older source than the newest apt knows of lacks
# that version's fixes, security fixes among them. Each such case is kept in
# this file beside the libraries and printed by every build that uses them.
older_sources=$deps/OLDER-SOURCES.txt

warn_older_sources() {
  [ -s "$older_sources" ] || return 0
  echo
  echo "################################################################################"
  echo "# WARNING: built from older sources than the newest Debian has published:"
  sed 's/^/#   /' "$older_sources"
  echo "# The newer versions may hold security fixes that this build lacks. Do not"
  echo "# ship it: rebuild the dependencies (rm -rf build/windows-deps build/windows-src)"
  echo "# once the mirror has the newest sources."
  echo "################################################################################"
  echo
}

# Fetches and unpacks one source package into the cache (apt checks it against
# the signed archive index) and prints the folder it unpacked into; unlike the
# shared fetch_source, it notes a source older than the newest in
# $older_sources.
fetch_dep_source() {
  local pkg=$1 dir newest taken
  dir=$(find "$cache" -maxdepth 1 -mindepth 1 -type d -name "$pkg-*" 2>/dev/null | head -n 1)
  if [ -z "$dir" ]; then
    # The newest version first (a security update, where the mirror has
    # its sources), else the release's own.
    if ! (cd "$cache" && apt-get source -qq "$pkg" >&2); then
      rm -rf "${cache:?}/$pkg"-* "${cache:?}/${pkg}"_*
      (cd "$cache" && apt-get source -qq "$pkg/bookworm" >&2)
    fi
    dir=$(find "$cache" -maxdepth 1 -mindepth 1 -type d -name "$pkg-*" | head -n 1)
  fi
  [ -n "$dir" ] || { echo "apt-get source $pkg unpacked nothing" >&2; exit 1; }
  newest=$(newest_source_version "$pkg")
  taken=$(awk '/^Version:/ {print $2; exit}' "$cache/${pkg}"_*.dsc)
  if [ -n "$newest" ] && dpkg --compare-versions "$taken" lt "$newest"; then
    echo "$pkg: the newest source, $newest, is not on this mirror; built from $taken" >>"$older_sources"
    warn_older_sources >&2
  fi
  echo "$dir"
}

toolchain=$root/cmake/mingw-w64-x86_64.cmake
export KESTROVE_WINDOWS_DEPS=$deps

build_zlib() {
  local src=$1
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

# The licence of everything linked into the programs, from Debian's copyright
# files: the three sources built here, and the installed packages of the
# headers-only JSON library and of the compilers' runtime.
collect_licences() {
  mkdir -p "$licences"
  cp "$1/debian/copyright" "$licences/zlib.txt"
  cp "$2/debian/copyright" "$licences/libzip.txt"
  cp "$3/debian/copyright" "$licences/SDL2.txt"
  cp /usr/share/doc/nlohmann-json3-dev/copyright "$licences/nlohmann-json.txt"
  # mingw-w64's C runtime and winpthreads, and GCC's libstdc++ and libgcc.
  cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$licences/mingw-w64-runtime.txt"
  cp /usr/share/doc/gcc-mingw-w64-base/copyright "$licences/gcc-runtime.txt"
}

build_deps() {
  ensure_deb_src
  mkdir -p "$cache" "$deps"
  rm -f "$older_sources"
  local zlib libzip sdl2
  zlib=$(fetch_dep_source zlib)
  libzip=$(fetch_dep_source libzip)
  sdl2=$(fetch_dep_source libsdl2)
  [ -f "$deps/lib/libz.a" ] || build_zlib "$zlib"
  [ -f "$deps/lib/libzip.a" ] || cmake_dep libzip "$libzip" \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  [ -f "$deps/lib/libSDL2.a" ] || cmake_dep sdl2 "$sdl2" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
  # nlohmann-json is headers only: the Debian package's headers and CMake files.
  mkdir -p "$deps/include" "$deps/share/cmake"
  cp -r /usr/include/nlohmann "$deps/include/"
  cp -r /usr/share/cmake/nlohmann_json "$deps/share/cmake/"
  collect_licences "$zlib" "$libzip" "$sdl2"
}

if have_deps; then
  echo "Windows dependencies already in $deps"
else
  build_deps
  have_deps || { echo "the dependencies did not install into $deps" >&2; exit 1; }
fi

# --- The native tools, then Kestrove itself ----------------------------------

if [ -n "$host_bin" ]; then
  echo "Native tools from $host_bin"
else
  cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTROVE_TESTS=OFF -DKESTROVE_BENCH=OFF >/dev/null
  host_targets=(kestrove-rombuild kestrove-icons)
  [ "$wine_check" -eq 1 ] && host_targets+=(kestrove-headless)
  cmake --build "$host" --target "${host_targets[@]}" -j"$jobs"
  host_bin=$host/bin
fi
for tool in kestrove-rombuild kestrove-icons; do
  [ -x "$host_bin/$tool" ] || { echo "$host_bin/$tool is missing" >&2; exit 1; }
done

cmake --preset windows -DKESTROVE_ROMBUILD="$host_bin/kestrove-rombuild" \
  -DKESTROVE_ICONTOOL="$host_bin/kestrove-icons" -DKESTROVE_WINDOWS_LICENCES="$licences"
cmake --build --preset windows -j"$jobs"

out=$root/build/windows/bin
# The same check the build runs after each link, once more on what is here
# now, with the list of imports for the log.
for exe in "$out/kestrove.exe" "$out/kestrove-headless.exe"; do
  cmake -DOBJDUMP=$triple-objdump -DEXE="$exe" -P cmake/check-imports.cmake
done
ls -l "$out/kestrove.exe" "$out/kestrove-headless.exe" "$out/kestrove.zip" "$root"/build/windows/release/*.zip \
  "$root"/build/windows/release/*-setup.exe
warn_older_sources

# The check runs the same updates through the native and the Windows headless
# programs, each with a fresh configuration, and wants the same picture and sound.
if [ "$wine_check" -eq 1 ]; then
  need wine64
  wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
  wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
  [ -x "$host_bin/kestrove-headless" ] || { echo "$host_bin/kestrove-headless is missing" >&2; exit 1; }
  check=$root/build/windows-check
  rm -rf "$check" && mkdir -p "$check/config"
  run=(--updates 600 -classic)
  XDG_CONFIG_HOME=$check/config "$host_bin/kestrove-headless" "$out/kestrove.zip" "${run[@]}" \
    --shot "600:$check/native.png" --wav "$check/native.wav"
  echo "Running kestrove-headless.exe under wine"
  WINEPREFIX=$check/prefix WINEDEBUG=-all timeout 300 "$wine" "$out/kestrove-headless.exe" \
    "$out/kestrove.zip" "${run[@]}" --shot "600:$check/windows.png" --wav "$check/windows.wav"
  WINEPREFIX=$check/prefix "$wineserver" -w
  cmp "$check/native.png" "$check/windows.png"
  cmp "$check/native.wav" "$check/windows.wav"
  echo "kestrove-headless.exe under wine: the same picture and sound as the native build"
fi
