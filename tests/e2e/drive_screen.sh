#!/usr/bin/env bash
# Under a real window manager (openbox) on the current X display: starts the
# window, waits for the manager to frame it and for the window to settle,
# writes where the frame lies, and takes a screenshot of the whole screen.
# The frame has settled once it starts on the screen and its bottom edge is
# on it; the caller checks the exact place.
# Usage: drive_screen.sh BANYAN OUTDIR   (DISPLAY must be set)
set -euo pipefail
banyan=$1 outdir=$2
source "$(dirname "$0")/x11_window.sh"

wait_for_display
openbox --sm-disable >"$outdir/openbox.log" 2>&1 &
wm=$!
managing() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
if ! wait_until "$wm" managing; then
  echo "FAIL: openbox did not start managing the display:" >&2
  sed 's/^/  | /' "$outdir/openbox.log" >&2
  exit 1
fi
start_window "$banyan" "$outdir/banyan.log"
trap 'stop_window; kill "$wm" 2>/dev/null || true' EXIT
read -r sw sh < <(xdotool getdisplaygeometry)

# Reads the manager's extents and the client's place into the frame's
# figures; succeeds once the frame is known.
read_frame() {
  local extents info
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '[0-9, ]*$' || true)
  [ -n "$extents" ] || return 1
  read -r left right top bottom < <(tr ',' ' ' <<<"$extents")
  info=$(xwininfo -id "$window")
  x=$(awk '/Absolute upper-left X/ { print $NF }' <<<"$info")
  y=$(awk '/Absolute upper-left Y/ { print $NF }' <<<"$info")
  w=$(awk '/Width:/ { print $NF }' <<<"$info")
  h=$(awk '/Height:/ { print $NF }' <<<"$info")
  frame_x=$((x - left)) frame_y=$((y - top))
  frame_w=$((w + left + right)) frame_h=$((h + top + bottom))
}
framed() { read_frame; }
settled() { read_frame && [ "$frame_x" -ge 0 ] && [ "$frame_y" -ge 0 ] && [ $((frame_y + frame_h)) -le "$sh" ]; }

wait_until "$window_pid" framed || fail_window "openbox set no frame extents on the window"
wait_until "$window_pid" settled || true  # the caller reports where it stayed
read_frame
echo "screen ${sw}x${sh}: extents $left $right $top $bottom," \
  "frame ${frame_w}x${frame_h} at ($frame_x, $frame_y), client ${w}x${h}"
echo "$frame_x $frame_y $frame_w $frame_h $w $h $top $bottom" >"$outdir/frame"
import -window root "$outdir/screen.png" || fail_window "no screenshot of the screen"
quit_window
