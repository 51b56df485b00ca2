#!/bin/bash
# Renders the sound as a player meets it into a folder of WAV files: the
# attract loop (200 s from power-on, through the headless runner) and every
# sound command alone (music 40 s, effects 3 s), plus one busy mix. Two
# folders made before and after a change that should not change the sound
# compare with `cmp` file by file.
#
#   tests/sound/wav_set.sh BUILD_DIR OUT_DIR
set -eu
bin=$1/bin
out=$2
mkdir -p "$out/cmd"
XDG_CONFIG_HOME=$(mktemp -d) "$bin/kestrove-headless" "$bin/kestrove.zip" --updates 12000 --wav "$out/attract.wav" >/dev/null
for c in 0x03 0x10 0x11 0x12 0x13 0x14 0x15 0x16 0x17 0x18; do
  "$bin/sound_wav" --seconds 40 --out "$out/cmd/$c.wav" "$c"
done
for c in $(seq 32 39) $(seq 48 63); do
  h=$(printf 0x%02x "$c")
  "$bin/sound_wav" --seconds 3 --out "$out/cmd/$h.wav" "$h"
done
"$bin/sound_wav" --seconds 10 --out "$out/cmd/mix.wav" 0x11 0x24@1 0x26@1.5 0x15@2 0x30@2.1 0x21@3 0x22@3.3 0x23@4 0x25@5 0x27@6 0x01@7 0x18@7.5
