#!/usr/bin/env bash
# Drives the real window on an X server as a person would: waits for it,
# presses "build the scheme" and then "packet cycle" a number of times, takes
# a screenshot after each press, and leaves with Ctrl+Q.
# Usage: drive_window.sh BANYAN OUTDIR CYCLES [OUTPUT_A]   (DISPLAY must be set)
# With OUTPUT_A, that text is first typed over packet A's output number.
# With QT_SCALE_FACTOR set, the clicks land on the scaled buttons.
set -euo pipefail
banyan=$1 outdir=$2 cycles=$3 output_a=${4:-}
source "$(dirname "$0")/x11_window.sh"

start_window "$banyan" "$outdir/banyan.log"
echo "$window" >"$outdir/window-id"

shot() {
  sleep 0.4  # let the repaint reach the server
  import -window "$window" "$outdir/$1.png" || fail_window "no screenshot $1"
}

# Button centres in window coordinates: "build the scheme" at 928,34 and
# "packet cycle" at 928,82, both 209 x 29, inside the top panel at 0,0.
scale=${QT_SCALE_FACTOR:-1}
at() { awk -v s="$scale" -v v="$1" 'BEGIN { printf "%d", v * s }'; }
if [ -n "$output_a" ]; then
  # Packet A's output number field is at 816,44, 41 x 28, in the top panel.
  xdotool mousemove --window "$window" "$(at 836)" "$(at 58)" click 1
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 50 "$output_a"
fi
shot start
xdotool mousemove --window "$window" "$(at 1032)" "$(at 48)" click 1
shot build
for cycle in $(seq "$cycles"); do
  xdotool mousemove --window "$window" "$(at 1032)" "$(at 96)" click 1
  shot "cycle$cycle"
done
quit_window
