#!/usr/bin/env bash
# End-to-end on screens of two sizes under a real window manager: on a
# 1366 x 768 laptop screen the whole frame lies inside the screen, with the
# status bar and both buttons on it; on a 1600 x 1000 screen the window keeps
# the design's place (168, 156) and size 1323 x 655.
# Usage: screen_e2e.sh BUILD_DIR   (screenshots stay in BUILD_DIR/e2e/screen)
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/scratch_install.sh"
scratch_install "$build" screen

failures=0
check() {  # CONDITION WHAT
  if eval "$1"; then echo "ok   $2"; else echo "FAIL $2" >&2; failures=$((failures + 1)); fi
}
for screen in 1366x768 1600x1000; do
  mkdir -p "$work/$screen"
  xvfb-run -a -s "-screen 0 ${screen}x24" \
    bash "$here/drive_screen.sh" "$installed/bin/banyan" "$work/$screen"
  read -r fx fy fw fh w h <"$work/$screen/frame"
  sw=${screen%x*} sh=${screen#*x}
  if [ "$screen" = 1366x768 ]; then
    check '[ "$fx" -ge 0 ] && [ "$fy" -ge 0 ]' "$screen: the frame starts on the screen ($fx, $fy)"
    check '[ $((fx + fw)) -le "$sw" ] && [ $((fy + fh)) -le "$sh" ]' \
      "$screen: the frame ends on the screen ($((fx + fw)), $((fy + fh)))"
    check '[ "$w" -eq 1323 ] && [ "$h" -eq 655 ]' "$screen: moved, not shrunk (${w}x${h})"
  else
    check '[ "$fx" -eq 168 ] && [ "$fy" -eq 156 ]' "$screen: the design's place ($fx, $fy)"
    check '[ "$w" -eq 1323 ] && [ "$h" -eq 655 ]' "$screen: the design's size (${w}x${h})"
  fi
done
[ "$failures" -eq 0 ] || { echo "$failures checks failed; screenshots in $work" >&2; exit 1; }
echo "the window's frame lies where it should on both screens"
