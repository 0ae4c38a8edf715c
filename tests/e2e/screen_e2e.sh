#!/usr/bin/env bash
# End-to-end on screens of four sizes under a real window manager: on a
# 1366 x 768 laptop screen the whole frame lies inside the screen, moved and
# not shrunk; on 1280 x 720 it is also narrowed to the screen; on 1024 x 600,
# too narrow for the top panel's controls, the frame starts in the top left
# corner with its title bar on the screen, and its height is the screen's;
# on a 1600 x 1000 screen the window keeps the design's place (168, 156) and
# size 1323 x 655.
# Usage: screen_e2e.sh BUILD_DIR   (screenshots stay in BUILD_DIR/e2e/screen;
# SCREENS="WxH ..." tries only those)
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/scratch_install.sh"
scratch_install "$build" screen

failures=0
check() {  # CONDITION WHAT
  if eval "$1"; then echo "ok   $2"; else echo "FAIL $2" >&2; failures=$((failures + 1)); fi
}
for screen in ${SCREENS:-1366x768 1280x720 1024x600 1600x1000}; do
  mkdir -p "$work/$screen"
  # A server of its own, on the display number it picks itself (two tests
  # guessing free numbers at once can pick the same one), named once it is
  # ready. -noreset: a server resets when its last client leaves, and a
  # client that connects during the reset (openbox after the first probe) is
  # refused.
  Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$work/$screen/display" \
    >"$work/$screen/xvfb.log" 2>&1 &
  xvfb=$!
  while [ ! -s "$work/$screen/display" ] && kill -0 "$xvfb" 2>/dev/null; do sleep 0.1; done
  [ -s "$work/$screen/display" ] || { echo "Xvfb did not start:" >&2; cat "$work/$screen/xvfb.log" >&2; exit 1; }
  status=0
  DISPLAY=":$(cat "$work/$screen/display")" \
    bash "$here/drive_screen.sh" "$installed/bin/banyan" "$work/$screen" || status=$?
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  [ "$status" -eq 0 ] || exit "$status"
  read -r fx fy fw fh w h top bottom <"$work/$screen/frame"
  sw=${screen%x*} sh=${screen#*x}
  case $screen in
    1366x768 | 1280x720)
      check '[ "$fx" -ge 0 ] && [ "$fy" -ge 0 ]' "$screen: the frame starts on the screen ($fx, $fy)"
      check '[ $((fx + fw)) -le "$sw" ] && [ $((fy + fh)) -le "$sh" ]' \
        "$screen: the frame ends on the screen ($((fx + fw)), $((fy + fh)))"
      wide=$((sw - (fw - w) < 1323 ? sw - (fw - w) : 1323))
      check '[ "$w" -eq "$wide" ]' "$screen: as wide as the design or the screen allows ($w, $wide)"
      check '[ "$h" -eq 655 ]' "$screen: as high as the design (${h})"
      ;;
    1024x600)
      check '[ "$fx" -eq 0 ] && [ "$fy" -eq 0 ]' "$screen: the frame starts in the top left corner ($fx, $fy)"
      check '[ "$top" -gt "$bottom" ]' "$screen: the title bar ($top) is the frame's top edge, not its bottom ($bottom)"
      check '[ $((fy + fh)) -eq "$sh" ]' "$screen: the frame ends at the screen's bottom ($((fy + fh)))"
      check '[ "$h" -eq $((sh - top - bottom)) ]' "$screen: shrunk to the screen's height (${h})"
      ;;
    *)
      check '[ "$fx" -eq 168 ] && [ "$fy" -eq 156 ]' "$screen: the design's place ($fx, $fy)"
      check '[ "$w" -eq 1323 ] && [ "$h" -eq 655 ]' "$screen: the design's size (${w}x${h})"
      ;;
  esac
done
[ "$failures" -eq 0 ] || { echo "$failures checks failed; screenshots in $work" >&2; exit 1; }
echo "the window's frame lies where it should on every screen"
