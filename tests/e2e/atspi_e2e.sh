#!/usr/bin/env bash
# End-to-end through the accessibility bus, as a screen reader uses the
# window: installs the built project into a scratch prefix, starts a private
# session bus and accessibility bus, and a display server of its own: Xvfb
# for xcb, or a headless Weston compositor for wayland (with no X display at
# all). The installed window opens there with accessibility on, and
# atspi_drive.py drives it through the bus alone and compares its log with
# banyan-trace's for the same packets.
# Usage: atspi_e2e.sh BUILD_DIR xcb|wayland [LOCALE|unset]
# The logs stay in BUILD_DIR/e2e/atspi-PLATFORM-LOCALE.
set -euo pipefail
build=$1 platform=$2 locale=${3:-unset}
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${BANYAN_E2E_SESSION_BUS:-}" ]; then
  # Everything below runs on a session bus of its own, which ends with it.
  export BANYAN_E2E_SESSION_BUS=1
  exec dbus-run-session -- bash "$0" "$@"
fi
source "$here/scratch_install.sh"
scratch_install "$build" "atspi-$platform-$locale"

unset LC_ALL LANG LANGUAGE LC_CTYPE LC_MESSAGES DISPLAY WAYLAND_DISPLAY
[ "$locale" = unset ] || export LANG=$locale
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$runtime"
}
trap cleanup EXIT

show_logs() {
  local file
  for file in "$work"/*.log; do
    echo "$(basename "$file"):" >&2
    sed 's/^/  | /' "$file" >&2
  done
}
fail() {
  echo "FAIL: $1" >&2
  show_logs
  exit 1
}

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
pids+=($!)
case $platform in
  xcb)
    # Xvfb picks a free display itself and says which.
    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || fail "Xvfb did not start"
    export DISPLAY=":$(cat "$work/display")"
    ;;
  wayland)
    weston --backend=headless-backend.so --socket=banyan-e2e --idle-time=0 --width=1600 \
      --height=1000 --no-config >"$work/weston.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do [ -S "$runtime/banyan-e2e" ] && break; sleep 0.1; done
    [ -S "$runtime/banyan-e2e" ] || fail "weston did not start"
    export WAYLAND_DISPLAY=banyan-e2e
    ;;
  *) echo "usage: atspi_e2e.sh BUILD_DIR xcb|wayland [LOCALE]" >&2; exit 2 ;;
esac

cycles=6
"$installed/bin/banyan-trace" --a 0,3,1 --b 4,3,2 --cycles "$cycles" >"$work/expected.txt"
QT_QPA_PLATFORM=$platform QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
  "$installed/bin/banyan" >"$work/banyan.log" 2>&1 &
banyan=$!
pids+=("$banyan")
/usr/bin/python3 "$here/atspi_drive.py" "$banyan" "$cycles" "$work/expected.txt" ||
  fail "the drive through the accessibility bus failed"
kill -0 "$banyan" 2>/dev/null || fail "banyan ended during the drive"
echo "the window on $platform (locale $locale) was driven and read through the accessibility bus"
