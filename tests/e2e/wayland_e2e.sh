#!/usr/bin/env bash
# End-to-end on Wayland: installs the built project into a scratch prefix,
# starts a headless Weston compositor with a private session bus and
# accessibility bus, opens the installed window on the compositor with no X
# display at all, presses both buttons through the accessibility bus and
# compares the log it reads back with banyan-trace's for the same run.
# Usage: wayland_e2e.sh BUILD_DIR   (the log stays in BUILD_DIR/e2e/wayland)
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${BANYAN_E2E_SESSION_BUS:-}" ]; then
  # Everything below runs on a session bus of its own, which ends with it.
  export BANYAN_E2E_SESSION_BUS=1
  exec dbus-run-session -- bash "$0" "$build"
fi
work=$build/e2e/wayland
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/prefix" >/dev/null

runtime=$(mktemp -d)
chmod 700 "$runtime"
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$runtime"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$runtime
unset DISPLAY

show_logs() {
  local file
  for file in "$work"/*.log; do
    echo "$(basename "$file"):" >&2
    sed 's/^/  | /' "$file" >&2
  done
}

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
pids+=($!)
weston --backend=headless-backend.so --socket=banyan-e2e --idle-time=0 --width=1600 \
  --height=1000 --no-config >"$work/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -S "$runtime/banyan-e2e" ] && break
  sleep 0.1
done
[ -S "$runtime/banyan-e2e" ] || { echo "FAIL: weston did not start" >&2; show_logs; exit 1; }

cycles=5
"$work/prefix/bin/banyan-trace" --cycles "$cycles" >"$work/expected.txt"
WAYLAND_DISPLAY=banyan-e2e QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
  "$work/prefix/bin/banyan" >"$work/banyan.log" 2>&1 &
banyan=$!
pids+=("$banyan")
if ! /usr/bin/python3 "$here/atspi_drive.py" "$banyan" "$cycles" "$work/expected.txt"; then
  show_logs
  exit 1
fi
kill -0 "$banyan" 2>/dev/null || { echo "FAIL: banyan ended during the drive" >&2; show_logs; exit 1; }
echo "the window ran on Wayland and its log matched banyan-trace's"
