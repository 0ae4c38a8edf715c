#!/usr/bin/env bash
# Drives the real window on an X server as a person would: waits for it by its
# title, presses "build the scheme" and then "packet cycle" a number of times,
# and takes a screenshot after each press.
# Usage: drive_window.sh BANYAN OUTDIR CYCLES [OUTPUT_A]   (DISPLAY must be set)
# With OUTPUT_A, that text is first typed over packet A's output number.
# With QT_SCALE_FACTOR set, the clicks land on the scaled buttons.
set -euo pipefail
banyan=$1 outdir=$2 cycles=$3 output_a=${4:-}
title='Моделирование пакетного коммутатора типа "баньян"'

# The server may still be coming up: wait until a client can connect.
for _ in $(seq 100); do
  xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.1
done

QT_QPA_PLATFORM=xcb "$banyan" >"$outdir/banyan.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT

window=""
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name "^${title}$" 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || { echo "banyan exited early:" >&2; cat "$outdir/banyan.log" >&2; exit 1; }
  sleep 0.1
done
[ -n "$window" ] || { echo "no window appeared" >&2; exit 1; }
name=$(xdotool getwindowname "$window")
if [ "$name" != "$title" ]; then
  echo "window title is '$name', expected '$title'" >&2
  exit 1
fi
echo "$window" >"$outdir/window-id"

shot() {
  sleep 0.4  # let the repaint reach the server
  import -window "$window" "$outdir/$1.png"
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
