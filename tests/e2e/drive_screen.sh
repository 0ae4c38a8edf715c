#!/usr/bin/env bash
# Under a real window manager (openbox) on the current X display: starts the
# window, waits for its frame, and checks where the frame lies: at the
# design's place when the screen holds it there, and inside the screen when
# it does not. Takes a screenshot of the whole screen.
# Usage: drive_screen.sh BANYAN OUTDIR   (DISPLAY must be set)
set -euo pipefail
banyan=$1 outdir=$2
source "$(dirname "$0")/x11_window.sh"

wait_for_display
openbox --sm-disable >"$outdir/openbox.log" 2>&1 &
wm=$!
managing=""
for _ in $(seq 100); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    managing=yes
    break
  fi
  kill -0 "$wm" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$managing" ]; then
  echo "FAIL: openbox did not start managing the display:" >&2
  sed 's/^/  | /' "$outdir/openbox.log" >&2
  exit 1
fi
start_window "$banyan" "$outdir/banyan.log"
trap 'stop_window; kill "$wm" 2>/dev/null || true' EXIT

# The frame is known once the manager has set its extents on the window.
extents=""
for _ in $(seq 100); do
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '[0-9, ]*$' || true)
  [ -n "$extents" ] && break
  sleep 0.1
done
[ -n "$extents" ] || fail_window "openbox set no frame extents on the window"
sleep 2.5  # the window settles its place within two seconds of being shown
read -r left right top bottom < <(tr ',' ' ' <<<"$extents")
info=$(xwininfo -id "$window")
x=$(awk '/Absolute upper-left X/ { print $NF }' <<<"$info")
y=$(awk '/Absolute upper-left Y/ { print $NF }' <<<"$info")
w=$(awk '/Width:/ { print $NF }' <<<"$info")
h=$(awk '/Height:/ { print $NF }' <<<"$info")
read -r sw sh < <(xdotool getdisplaygeometry)
frame_x=$((x - left)) frame_y=$((y - top))
frame_w=$((w + left + right)) frame_h=$((h + top + bottom))
echo "screen ${sw}x${sh}: frame ${frame_w}x${frame_h} at ($frame_x, $frame_y), client ${w}x${h}"
echo "$frame_x $frame_y $frame_w $frame_h $w $h" >"$outdir/frame"
import -window root "$outdir/screen.png" || fail_window "no screenshot of the screen"
quit_window
