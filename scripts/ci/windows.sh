#!/usr/bin/env bash
# CI stage: the Windows program. Cross-builds it with scripts/build-windows.sh
# (which fails when an executable imports a DLL that Windows does not ship),
# shows that the check refuses a program that needs zlib1.dll, then runs the
# programs under Debian's wine64 on an Xvfb display:
#
#   headless  kestrove-headless.exe plays a scripted game and writes the same
#             PNG and WAV bytes as the Linux build;
#   replay    the scripted game saved as a recording by the Linux build plays
#             back to the same PNG and WAV bytes on both, and --verify passes;
#   window    kestrove.exe from the release zip opens its "Kestrove" window at
#             3x on the 1920 x 1080 screen (1152 x 648) showing the title
#             picture, takes a coin and a start by real key events, and ends
#             with status 0 on Escape, its files in the prefix's roaming
#             application-data folder, window.txt among them;
#   no-roms   without the ROM set the "Kestrove - ROM problem" window opens,
#             kestrove.log holds the message, and Escape closes the window and
#             ends the program with status 1;
#   no-sound  without a sound output the game plays on in silence (its window
#             opens, kestrove.log says why there is no sound), and Escape ends
#             it with status 0;
#   installer the setup program installs silently (/S) for the user alone,
#             with its Start-menu entry and its uninstaller in the system's
#             list; the game starts from the shortcut; the silent uninstall
#             removes the program, the entry and the list's line, and leaves
#             the player's files in %APPDATA%\kestrove.
#
# Every run gets a wine prefix of its own (a copy of one made at the start, on
# the display) and its wineserver is waited for before the next run: a
# wineserver started without a display spoils the next window for a while.
# Every wait has a limit; a failure leaves screenshots and output in
# build/windows-smoke/.
set -eEuo pipefail
trap 'echo "FAILED: line $LINENO: $BASH_COMMAND exited with $?" >&2' ERR
cd "$(dirname "$0")/../.."
root=$PWD
work=$root/build/windows-smoke
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

# The stages run with SDL's dummy drivers; under wine the program needs the
# real (wine's) window and its own choice of sound.
unset SDL_VIDEODRIVER SDL_AUDIODRIVER
export WINEDEBUG=-all
# No prompts for wine's .NET and browser add-ons, which the program does not use.
export WINEDLLOVERRIDES="mscoree,mshtml="

# shellcheck source=../lib/debian-source.sh
. scripts/lib/debian-source.sh
need wine64 xvfb xauth xdotool imagemagick nsis

# --- The build ---------------------------------------------------------------

# The native tools: CI's own warnings-as-errors build of this checkout when it
# is there (brought up to date, normally a no-op), else a small one of ours.
tools=(kestrove-rombuild kestrove-icons kestrove-headless)
if [ -f build/ci/CMakeCache.txt ]; then
  host=build/ci
else
  host=build/windows-host
  cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVE_TESTS=OFF -DKESTROVE_BENCH=OFF >/dev/null
fi
cmake --build "$host" --target "${tools[@]}" -j"$(nproc)"
host_bin=$root/$host/bin

./scripts/build-windows.sh --host-bin "$host_bin"
release=$(ls "$root"/build/windows/release/kestrove-*-windows-x86_64.zip)

rm -rf "$work"
mkdir -p "$work"

# The import check, on a program that needs zlib1.dll (as ours did when the
# build machine had Debian's libz-mingw-w64-dev): it must refuse it.
echo "=== the import check refuses a program that needs zlib1.dll"
mkdir -p "$work/imports"
(
  cd "$work/imports"
  printf 'LIBRARY zlib1.dll\nEXPORTS\nzlibVersion\n' >zlib1.def
  x86_64-w64-mingw32-dlltool -d zlib1.def -l libzlib1.a
  printf 'const char *zlibVersion(void);\nint main(void) { return zlibVersion() != 0; }\n' >needs-zlib1.c
  x86_64-w64-mingw32-gcc-posix -static needs-zlib1.c -L. -lzlib1 -o needs-zlib1.exe
)
if cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DEXE="$work/imports/needs-zlib1.exe" -P cmake/check-imports.cmake \
    >"$work/imports/check.txt" 2>&1; then
  cat "$work/imports/check.txt"
  echo "FAILED: the import check let a program that needs zlib1.dll through"
  exit 1
fi
# (CMake wraps its messages: the words are looked for across lines.)
tr -s ' \n' '  ' <"$work/imports/check.txt" | grep -q "imports zlib1.dll, which Windows does not ship" ||
  { cat "$work/imports/check.txt"; echo "FAILED: the import check gave no reason"; exit 1; }
echo "refused, as it should be"

# --- The display and the prefixes --------------------------------------------

xvfb_pid=
prefixes=()
cleanup() {
  local p
  for p in "${prefixes[@]}"; do
    WINEPREFIX=$p "$wineserver" -k 2>/dev/null || true
  done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$(cat "$work/display")

fail() {
  echo "FAILED: $*"
  echo "(screenshots and program output are in $work)"
  exit 1
}

# Makes the prefix all the runs copy, on the display.
echo "Making a wine prefix"
WINEPREFIX=$work/template "$wine" wineboot -i >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; fail "wineboot"; }
WINEPREFIX=$work/template "$wineserver" -w

# new_prefix NAME: a fresh prefix for one run, in $work/NAME/prefix.
new_prefix() {
  mkdir -p "$work/$1"
  cp -a "$work/template" "$work/$1/prefix"
  prefixes+=("$work/$1/prefix")
}

# The roaming application-data folder of a prefix's user.
appdata() {
  local d
  for d in "$1"/drive_c/users/*/AppData/Roaming; do
    case $d in */users/[Pp]ublic/*) continue ;; esac
    echo "$d"
    return
  done
}

# wait_for SECONDS COMMAND...: runs COMMAND every 0.2 s until it succeeds.
wait_for() {
  local until=$((SECONDS + $1))
  shift
  while [ $SECONDS -lt "$until" ]; do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

# The mapped window of that title (wine keeps windows it no longer shows).
window_id() { timeout 10 xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true; }
window_size() {
  local wid
  wid=$(window_id "$1")
  [ -n "$wid" ] && timeout 10 xdotool getwindowgeometry "$wid" 2>/dev/null | awk '/Geometry/ {print $2}' || true
}
window_is() { [ "$(window_size "$1")" = "$2" ]; }
# press WINDOW KEY: a real key press (XTEST) into the window, held as long as
# a finger holds it. The game reads its start buttons as held at an update, so
# a tap shorter than one update can pass unseen.
press() {
  local wid
  wid=$(window_id "$1")
  [ -n "$wid" ] && timeout 10 xdotool windowfocus --sync "$wid" 2>/dev/null || return 1
  timeout 10 xdotool keydown "$2" && sleep 0.15
  timeout 10 xdotool keyup "$2"
}
has_window() { [ -n "$(window_id "$1")" ]; }
running() { kill -0 "$1" 2>/dev/null; }
not_running() { ! running "$1"; }

# The number of pixels in which a 3x screenshot of the window differs from the
# nearest of the reference pictures (the headless program's screen).
differs_from() {
  local shot=$1 best=999999 n
  shift
  convert "$shot" -sample '384x216!' "$shot.small.png"
  for ref in "$@"; do
    n=$(compare -metric AE "$shot.small.png" "$ref" null: 2>&1 >/dev/null | awk '{print int($1)}') || true
    [[ $n =~ ^[0-9]+$ ]] && [ "$n" -lt "$best" ] && best=$n
  done
  echo "$best"
}

# shows NAME WID REF...: whether window WID shows one of the pictures, within
# 3 % of its 384 x 216 pixels (sprites that move); the screens of the states
# checked here differ from each other in more than 20 %.
shows() {
  local shot=$work/$1.png
  timeout 20 import -window "$2" "$shot" 2>/dev/null || return 1
  [ "$(differs_from "$shot" "${@:3}")" -le 2488 ]
}
# shows_window NAME TITLE REF...: the same for the window of that title.
shows_window() {
  local wid
  wid=$(window_id "$2")
  [ -n "$wid" ] && shows "$1" "$wid" "${@:3}"
}

# --- headless: the same picture and sound as the Linux build -----------------

echo "=== kestrove-headless.exe: a scripted game"
mkdir -p "$work/headless/linux-config"
cat >"$work/headless/game.txt" <<'EOF'
# A coin, a start, then some digging, turning and throwing.
30 key Digit5 down
33 key Digit5 up
70 key Digit1 down
73 key Digit1 up
300 key Right down
380 key Right up
380 key Down down
450 key Down up
450 key Space down
454 key Space up
460 key Left down
560 key Left up
560 key Z down
564 key Z up
570 key Up down
640 key Up up
EOF
run=(--updates 900 --script "$work/headless/game.txt")
shots() { for u in 100 400 900; do echo "--shot" "$u:$1-$u.png"; done; }
XDG_CONFIG_HOME=$work/headless/linux-config "$host_bin/kestrove-headless" build/windows/bin/kestrove.zip "${run[@]}" \
  $(shots "$work/headless/linux") --wav "$work/headless/linux.wav"
new_prefix headless
# A console program: run without the display, in a prefix no window uses.
(cd build/windows/bin && env -u DISPLAY WINEPREFIX="$work/headless/prefix" timeout 300 "$wine" kestrove-headless.exe kestrove.zip \
  "${run[@]}" $(shots "$work/headless/windows") --wav "$work/headless/windows.wav") || fail "kestrove-headless.exe"
WINEPREFIX=$work/headless/prefix "$wineserver" -w
for u in 100 400 900; do
  cmp "$work/headless/linux-$u.png" "$work/headless/windows-$u.png" || fail "the picture after update $u differs"
done
cmp "$work/headless/linux.wav" "$work/headless/windows.wav" || fail "the sound differs"
echo "the same PNG and WAV bytes as the Linux build"

# --- replay: one recording, the same game on both builds ---------------------

echo "=== kestrove-headless.exe: a recording played back and verified"
# The Linux program saves the scripted game as a recording (F5 in its last
# update); both programs play it back, and the Windows one checks its scores.
mkdir -p "$work/replay"
{ cat "$work/headless/game.txt"; echo "900 key F5 down"; } >"$work/replay/save.txt"
XDG_CONFIG_HOME=$work/replay/linux-config "$host_bin/kestrove-headless" build/windows/bin/kestrove.zip \
  --updates 900 --script "$work/replay/save.txt"
recording=$work/replay/game.krec
cp "$work/replay/linux-config/kestrove/state.krec" "$recording" || fail "the Linux program saved no recording"
played() { echo --replay "$recording" --updates 1200 -classic --shot "600:$1-600.png" --shot "1200:$1-1200.png" --wav "$1.wav"; }
XDG_CONFIG_HOME=$work/replay/linux-play "$host_bin/kestrove-headless" build/windows/bin/kestrove.zip $(played "$work/replay/linux")
new_prefix replay
(cd build/windows/bin && env -u DISPLAY WINEPREFIX="$work/replay/prefix" timeout 300 "$wine" kestrove-headless.exe kestrove.zip \
  $(played "$work/replay/windows")) || fail "kestrove-headless.exe --replay"
(cd build/windows/bin && env -u DISPLAY WINEPREFIX="$work/replay/prefix" timeout 300 "$wine" kestrove-headless.exe kestrove.zip \
  --replay "$recording" --verify) >"$work/replay/verify.txt" 2>&1 || { cat "$work/replay/verify.txt"; fail "--verify under wine"; }
WINEPREFIX=$work/replay/prefix "$wineserver" -w
grep -q "^verified" "$work/replay/verify.txt" || fail "--verify did not say verified"
for u in 600 1200; do
  cmp "$work/replay/linux-$u.png" "$work/replay/windows-$u.png" || fail "the played-back picture after update $u differs"
done
cmp "$work/replay/linux.wav" "$work/replay/windows.wav" || fail "the played-back sound differs"
echo "the same PNG and WAV bytes from the recording, and --verify passes"

# --- window: the player's program from the release zip -----------------------

echo "=== kestrove.exe: window, title, coin, start, Escape"
# The screens to expect, from the Linux headless program.
refs=$work/window/refs
mkdir -p "$refs/config"
printf '130 key Digit5 down\n134 key Digit5 up\n200 key Digit1 down\n204 key Digit1 up\n' >"$refs/keys.txt"
XDG_CONFIG_HOME=$refs/config "$host_bin/kestrove-headless" build/windows/bin/kestrove.zip --updates 260 \
  --script "$refs/keys.txt" --shot "60:$refs/title1.png" --shot "90:$refs/title2.png" --shot "120:$refs/title3.png" \
  --shot "190:$refs/coin.png" --shot "260:$refs/start.png"

new_prefix window
cmake -E chdir "$work/window" cmake -E tar xf "$release"
game_dir=$(ls -d "$work"/window/kestrove-*-windows-x86_64)
[ -f "$game_dir/kestrove-headless.exe" ] && fail "the player's zip holds the developer tool"
for f in kestrove.exe kestrove.zip README.txt licences/SDL2.txt licences/libzip.txt licences/zlib.txt \
    licences/nlohmann-json.txt licences/mingw-w64-runtime.txt licences/gcc-runtime.txt; do
  [ -f "$game_dir/$f" ] || fail "the player's zip lacks $f"
done
(cd "$game_dir" && SDL_AUDIODRIVER=dummy WINEPREFIX=$work/window/prefix exec "$wine" kestrove.exe) >"$work/window/out.txt" 2>&1 &
pid=$!
wait_for 60 has_window Kestrove || fail "no Kestrove window"
# The window may be made again while the program picks its renderer: every
# step looks it up afresh.
wait_for 20 window_is Kestrove 1152x648 || fail "the window is $(window_size Kestrove), not 1152x648"
wait_for 60 shows_window title Kestrove "$refs"/title*.png || fail "the window does not show the title (title.png)"
wait_for 10 press Kestrove 5 || fail "cannot send keys to the window"
wait_for 20 shows_window coin Kestrove "$refs/coin.png" || fail "no credit after the coin key (coin.png)"
# The game takes a start once it has counted the credit: press again until it does.
started=0
for _ in 1 2 3 4 5; do
  sleep 0.5
  wait_for 10 press Kestrove 1 || fail "cannot send keys to the window"
  wait_for 3 shows_window start Kestrove "$refs/start.png" && started=1 && break
done
[ "$started" -eq 1 ] || fail "no game after the start key (start.png)"
wait_for 10 press Kestrove p || fail "cannot send keys to the window"  # the layout preference, written at once
wait_for 10 press Kestrove Escape || fail "cannot send keys to the window"
wait_for 30 not_running "$pid" || fail "kestrove.exe did not end on Escape"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "kestrove.exe ended with status $status after Escape"
WINEPREFIX=$work/window/prefix "$wineserver" -w
files=$(appdata "$work/window/prefix")/kestrove
[ "$(cat "$files/plus.txt" 2>/dev/null)" = classic ] || fail "no plus.txt saying classic in $files"
[ -s "$files/stats.json" ] || fail "no stats.json in $files"
grep -q "^width 1152" "$files/window.txt" 2>/dev/null || fail "no window.txt with the window's width in $files"
echo "window, title, coin, start and Escape (status 0); files in ${files#"$work"/window/prefix/}"

# --- no-roms: the ROM problem window -----------------------------------------

echo "=== kestrove.exe without the ROM set"
new_prefix no-roms
mkdir -p "$work/no-roms/game"
cp "$game_dir/kestrove.exe" "$work/no-roms/game/"
(cd "$work/no-roms/game" && SDL_AUDIODRIVER=dummy WINEPREFIX=$work/no-roms/prefix exec "$wine" kestrove.exe) \
  >"$work/no-roms/out.txt" 2>&1 &
pid=$!
wait_for 60 has_window "Kestrove - ROM problem" || fail "no ROM problem window"
wait_for 20 window_is "Kestrove - ROM problem" 720x720 ||
  fail "the ROM problem window is $(window_size "Kestrove - ROM problem"), not 720x720"
log=$(appdata "$work/no-roms/prefix")/kestrove/kestrove.log
in_log() { grep -qF "$1" "$log" 2>/dev/null; }
wait_for 20 in_log "ROM set not found." || fail "kestrove.log does not hold the ROM problem"
timeout 20 import -window "$(window_id "Kestrove - ROM problem")" "$work/no-roms/window.png" 2>/dev/null || true
running "$pid" || fail "the ROM problem window closed by itself"
wait_for 10 press "Kestrove - ROM problem" Escape || fail "cannot send keys to the ROM problem window"
wait_for 30 not_running "$pid" || fail "kestrove.exe did not end on Escape in the ROM problem window"
status=0
wait "$pid" || status=$?
[ "$status" -eq 1 ] || fail "kestrove.exe ended with status $status after the ROM problem, not 1"
WINEPREFIX=$work/no-roms/prefix "$wineserver" -w
echo "the ROM problem window, the message in kestrove.log, Escape closes it, status 1"

# --- no-sound: playing on in silence -----------------------------------------

echo "=== kestrove.exe without a sound output"
new_prefix no-sound
# wine's sound drivers off: no sound output at all, as on a PC without one.
(cd "$game_dir" && WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winealsa.drv,winepulse.drv,wineoss.drv=d" \
  WINEPREFIX=$work/no-sound/prefix exec "$wine" kestrove.exe) >"$work/no-sound/out.txt" 2>&1 &
pid=$!
log=$(appdata "$work/no-sound/prefix")/kestrove/kestrove.log
wait_for 60 has_window Kestrove || fail "no Kestrove window without a sound output"
wait_for 60 shows_window silent-title Kestrove "$refs"/title*.png || fail "the game does not play without a sound output"
wait_for 20 in_log "No sound output could be opened; playing on without sound" ||
  fail "kestrove.log does not say that there is no sound"
wait_for 10 press Kestrove Escape || fail "cannot send keys to the window"
wait_for 30 not_running "$pid" || fail "kestrove.exe did not end on Escape"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "kestrove.exe ended with status $status without a sound output, not 0"
WINEPREFIX=$work/no-sound/prefix "$wineserver" -w
echo "played on in silence; kestrove.log: $(tail -n 1 "$log")"

# --- installer: install, start from the Start menu, uninstall -----------------

echo "=== the installer, silently"
setup=$(ls "$root"/build/windows/release/kestrove-*-windows-x86_64-setup.exe)
echo "$(basename "$setup"): $(stat -c %s "$setup") bytes"
# An x86-64 program like the game (NSIS makes 32-bit ones unless told).
x86_64-w64-mingw32-objdump -f "$setup" | grep -q "file format pei-x86-64" || fail "the installer is not an x86-64 program"
new_prefix installer
pfx=$work/installer/prefix
WINEPREFIX=$pfx timeout 120 "$wine" "$setup" /S >"$work/installer/setup.txt" 2>&1 || fail "the silent install failed"
WINEPREFIX=$pfx "$wineserver" -w
user_dir=$(dirname "$(dirname "$(appdata "$pfx")")")
installed=$user_dir/AppData/Local/Programs/Kestrove
for f in kestrove.exe kestrove.zip README.txt LICENSE.txt uninstall.exe licences/SDL2.txt; do
  [ -f "$installed/$f" ] || fail "the installer did not put $f in ${installed#"$pfx"/}"
done
shortcut=$(find "$user_dir" -path '*Start Menu/Programs/Kestrove.lnk' | head -n 1)
[ -n "$shortcut" ] || fail "no Kestrove.lnk in the user's Start menu"
uninst_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrove'
WINEPREFIX=$pfx "$wine" reg query "$uninst_key" /v UninstallString >"$work/installer/reg.txt" 2>&1 ||
  { cat "$work/installer/reg.txt"; fail "no uninstaller in the system's list"; }
grep -q "uninstall.exe" "$work/installer/reg.txt" || fail "the list's uninstaller is not the installed one"
# The game from its Start-menu shortcut, as a double-click starts it.
(cd "$work/installer" && SDL_AUDIODRIVER=dummy WINEPREFIX=$pfx exec "$wine" start /wait /unix "$shortcut") \
  >"$work/installer/game.txt" 2>&1 &
pid=$!
wait_for 60 has_window Kestrove || fail "the shortcut did not start the game"
wait_for 60 shows_window installed-title Kestrove "$refs"/title*.png || fail "the installed game does not show its title"
wait_for 10 press Kestrove Escape || fail "cannot send keys to the installed game"
wait_for 30 not_running "$pid" || fail "the installed game did not end on Escape"
WINEPREFIX=$pfx "$wineserver" -w
player_files=$(appdata "$pfx")/kestrove
[ -f "$player_files/window.txt" ] || fail "the installed game kept no window.txt"
WINEPREFIX=$pfx timeout 120 "$wine" "$installed/uninstall.exe" /S >"$work/installer/uninstall.txt" 2>&1 ||
  fail "the silent uninstall failed"
WINEPREFIX=$pfx "$wineserver" -w  # the uninstaller runs on from a copy of itself
[ ! -e "$installed" ] || fail "the uninstaller left ${installed#"$pfx"/}: $(ls "$installed")"
[ ! -e "$shortcut" ] || fail "the uninstaller left the Start-menu entry"
if WINEPREFIX=$pfx "$wine" reg query "$uninst_key" >/dev/null 2>&1; then fail "the uninstaller left its line in the list"; fi
[ -f "$player_files/window.txt" ] || fail "the uninstaller removed the player's files"
echo "installed silently, started from the Start menu, uninstalled; the player's files stay"

# The prefixes take some hundreds of megabytes each: kept only when a run failed.
rm -rf "${work:?}/template" "$work"/*/prefix
