# Sourced by bench/report.sh and bench/profile.sh: play_script FILE writes the
# headless runner's scripted play they both measure, ten minutes of game time
# with a game started every minute (a coin, a start, then Wren walks about).
play_script() {
  : > "$1"
  local u d
  for ((u = 100; u < 36000; u += 3600)); do
    echo "$u key Digit5 down" >> "$1"; echo "$((u + 3)) key Digit5 up" >> "$1"
    echo "$((u + 60)) key Digit1 down" >> "$1"; echo "$((u + 64)) key Digit1 up" >> "$1"
    for d in Right Down Left Up; do
      echo "$((u + 100)) key $d down" >> "$1"; echo "$((u + 400)) key $d up" >> "$1"; u=$((u + 300))
    done
  done
}
