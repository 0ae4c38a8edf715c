#!/usr/bin/env bash
# Used by screenshot.sh on an X display: starts banyan-lab, sets a 16x16
# network at load 0.8 with keys, steps it 40 cycles (the same picture every
# time: the random stream is the seed's) and takes a screenshot of the window.
# With settings after OUT.png, starts it with those instead and takes the
# window as they leave it.
# Usage: lab_shot.sh BANYAN_LAB OUT.png [SETTINGS...]   (DISPLAY must be set)
set -euo pipefail
lab=$1 out=$2
shift 2
source "$(dirname "$0")/../tests/e2e/x11_window.sh"
wait_for_display
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb "$lab" "$@" >/dev/null 2>&1 &
window_pid=$!
window_found() {
  window=$(xdotool search --onlyvisible --pid "$window_pid" 2>/dev/null | head -n 1 || true)
  [ -n "$window" ]
}
wait_until "$window_pid" window_found || { echo "banyan-lab showed no window" >&2; exit 1; }
xdotool windowfocus --sync "$window"
if [ $# -eq 0 ]; then
  xdotool key --clearmodifiers alt+Cyrillic_es ctrl+a
  xdotool type 4
  xdotool key Tab alt+Cyrillic_en ctrl+a
  xdotool type 0.8
  xdotool key Tab
  for _ in $(seq 40); do xdotool key F6; done
fi
# The last key's repaint reaches the server before the window answers the
# next request, which xdotool makes and waits for.
xdotool getwindowname "$window" >/dev/null
sleep 0.5
import -window "$window" "$out"
kill "$window_pid"
