#!/usr/bin/env bash
# The Linux packages from the ci build: cpack makes the .tar.gz and the .deb;
# each, and `cmake --install` to a prefix, must hold the expected files, and
# the program installed from each must find its ROM set there. The .deb must
# pass lintian without errors.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/ci
[ -f "$build/CPackConfig.cmake" ] || { echo "package: $build is not configured (cmake --preset ci)"; exit 1; }

# shellcheck source=../lib/debian-source.sh
. scripts/lib/debian-source.sh
need lintian

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")

cmake --build "$build" -j2 --target kestrove kestrove-headless romset icons packaging_docs >/dev/null
(cd "$build" && cpack -B "$scratch/out" >/dev/null)
deb=$(ls "$scratch"/out/kestrove_"$version"_*.deb)
tgz=$(ls "$scratch"/out/kestrove-"$version"-Linux-*.tar.gz)

expected=(
  games/kestrove
  games/kestrove-headless
  share/kestrove/kestrove.zip
  share/applications/org.kestrove.Kestrove.desktop
  share/metainfo/org.kestrove.Kestrove.metainfo.xml
  share/man/man6/kestrove.6.gz
  share/man/man6/kestrove-headless.6.gz
  share/doc/kestrove/copyright
  share/doc/kestrove/LICENSE
  share/doc/kestrove/changelog.gz
)
for size in 16 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/kestrove.png")
done

failed=0
fail() { echo "package: $*"; failed=1; }

# An installed tree under prefix: every expected file, and the program there
# finds the ROM set beside it with no set in the working or home directory.
check_tree() {
  local what=$1 prefix=$2
  for f in "${expected[@]}"; do
    [ -f "$prefix/$f" ] || fail "$what: $f is missing"
  done
  for f in "$prefix"/share/icons/hicolor/*/apps/kestrove.png; do
    [ -e "$f" ] || continue
    local size=${f#"$prefix"/share/icons/hicolor/}
    size=${size%%x*}
    local got
    got=$(od -An -tu1 -j16 -N8 "$f" | awk '{print $3*256+$4 "x" $7*256+$8}')
    [ "$got" = "${size}x${size}" ] || fail "$what: $f is $got"
  done
  local run=$scratch/run-$what
  mkdir -p "$run/home" "$run/cwd"
  if ! (cd "$run/cwd" && HOME="$run/home" XDG_CONFIG_HOME="$run/home/.config" \
        "$prefix/games/kestrove-headless" --updates 120 --shot "120:$run/shot.png" 2>"$run/err.txt"); then
    fail "$what: the installed kestrove-headless did not run: $(cat "$run/err.txt")"
  elif [ "$(head -c 8 "$run/shot.png" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
    fail "$what: the installed kestrove-headless wrote no picture"
  fi
  grep -q "ROM set not found" "$run/err.txt" && fail "$what: the installed program did not find its ROM set"
  local v
  v=$(HOME="$run/home" "$prefix/games/kestrove" --version) || fail "$what: kestrove --version failed"
  [ "$v" = "kestrove $version" ] || fail "$what: kestrove --version said '$v'"
}

mkdir -p "$scratch/deb"
dpkg -x "$deb" "$scratch/deb"
check_tree deb "$scratch/deb/usr"
[ "$(dpkg-deb -f "$deb" Package)" = kestrove ] || fail "deb: wrong package name"

mkdir -p "$scratch/tgz"
tar -xzf "$tgz" -C "$scratch/tgz"
check_tree tgz "$(ls -d "$scratch"/tgz/kestrove-*)"

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
check_tree install "$scratch/prefix"
# The menu entry starts the program by its path, wherever the prefix is.
entry=$scratch/prefix/share/applications/org.kestrove.Kestrove.desktop
grep -qx "Exec=$scratch/prefix/games/kestrove %f" "$entry" || fail "install: the desktop entry does not name $scratch/prefix/games/kestrove"
grep -qx "Exec=/usr/games/kestrove %f" "$scratch/deb/usr/share/applications/org.kestrove.Kestrove.desktop" ||
  fail "deb: the desktop entry does not name /usr/games/kestrove"

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$scratch/deb/usr/share/applications/org.kestrove.Kestrove.desktop" || fail "desktop entry"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --pedantic "$scratch/deb/usr/share/metainfo/org.kestrove.Kestrove.metainfo.xml" >/dev/null ||
    fail "metainfo: appstreamcli validate"
fi

lintian --fail-on error "$deb" || fail "lintian reports errors"

[ "$failed" -eq 0 ] || exit 1
echo "package: $(basename "$deb") and $(basename "$tgz") hold what they should"
