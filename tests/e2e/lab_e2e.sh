#!/usr/bin/env bash
# End-to-end for banyan-lab under a real window manager, driven by keyboard
# only and read through the accessibility bus: installs the built project
# into a scratch prefix, starts the installed lab on its own Xvfb screen of
# 1024x600 with openbox, sets load 1 on the 8x8 network with keys, runs it at
# the top speed, reads the throughput and its interval from the window as a
# screen reader does, and finds them within banyan-load's interval for the
# same settings. Then, into that used network, it places bit reversal by
# keyboard, hears the verdict (it passes, and the traffic was turned off),
# steps four cycles and hears that the permutation was read out in four,
# steps back one and hears it, and opens the board for routing by hand.
# Ctrl+Q ends the lab with status 0.
# Usage: lab_e2e.sh BUILD_DIR [BIN_DIR]   (logs stay in BUILD_DIR/e2e/lab)
# With BIN_DIR, the programs installed there (the package's /usr/bin) are
# driven instead, and nothing is installed.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${BANYAN_E2E_SESSION_BUS:-}" ]; then
  export BANYAN_E2E_SESSION_BUS=1
  exec dbus-run-session -- bash "$0" "$@"
fi
if [ -n "${2:-}" ]; then
  work=$build/e2e/lab-installed installed=$(dirname "$2")
  rm -rf "$work"
  mkdir -p "$work"
else
  source "$here/scratch_install.sh"
  scratch_install "$build" lab
fi
source "$here/x11_window.sh"
unset LC_ALL LANG LANGUAGE LC_CTYPE LC_MESSAGES DISPLAY WAYLAND_DISPLAY
runtime=$work/runtime
mkdir -p -m 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
fail() {
  echo "FAIL: $1" >&2
  local file
  for file in "$work"/*.log; do echo "$(basename "$file"):" >&2; sed 's/^/  | /' "$file" >&2; done
  exit 1
}

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
pids+=($!)
Xvfb -displayfd 3 -screen 0 1024x600x24 -nolisten tcp -noreset 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
pids+=($!)
while [ ! -s "$work/display" ] && kill -0 "${pids[-1]}" 2>/dev/null; do sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
managing() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_until "${pids[-1]}" managing || fail "openbox did not start managing the display"

# Under the sanitizers, leaks are not looked for at the lab's exit: what stays
# there is Qt's accessibility bridge and chart items held from libdbus's own
# buffers (all indirect, none from this code), more or less of it as the bus
# traffic of the reader above is still pending. The lab's own tests look.
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
  QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$installed/bin/banyan-lab" \
  >"$work/lab.log" 2>&1 &
lab=$!
pids+=("$lab")
window_pid=$lab
window_found() {
  window=$(xdotool search --onlyvisible --pid "$lab" 2>/dev/null | head -n 1 || true)
  [ -n "$window" ]
}
wait_until "$lab" window_found || fail "no window of banyan-lab appeared"
xdotool windowactivate --sync "$window"

# From the first field (the stages) Tab goes to the buffer, the priority
# and the load; then the top speed (Ctrl+Up, as often as there are speeds)
# and F5 to run. Keys in the server's own keymap only: xdotool's spare-key
# trick for others can change the map back before the window reads the key.
/usr/bin/python3 "$here/lab_read.py" "$lab" frame ||
  fail "banyan-lab is not a frame with a read-only log on the accessibility bus"
xdotool key --clearmodifiers Tab Tab Tab ctrl+a 1 Tab
for _ in $(seq 12); do xdotool key ctrl+Up; done
xdotool key F5
cycles=20000
read -r measured halfwidth < <(/usr/bin/python3 "$here/lab_read.py" "$lab" "$cycles") ||
  fail "the figures could not be read through the accessibility bus"
xdotool key F5
# The whole window on the small screen, frame and all.
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -le 1024 ] && [ "$HEIGHT" -le 600 ] || fail "the window is ${WIDTH}x${HEIGHT} on 1024x600"

"$installed/bin/banyan-load" --stages 3 --buffer single --load 1 --cycles 200000 --quiet \
  --csv "$work/load.csv" >/dev/null
read -r expected expected_halfwidth < <(awk -F, 'NR == 2 { print $2, $3 }' "$work/load.csv")
echo "banyan-lab: $measured ± $halfwidth after $cycles cycles; banyan-load: $expected ± $expected_halfwidth"
awk -v a="$measured" -v ha="$halfwidth" -v b="$expected" -v hb="$expected_halfwidth" \
  'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= ha + hb && ha > 0 && ha < 0.05) }' ||
  fail "the lab's throughput lies outside banyan-load's interval"

# From the addresses (where the focus stands after the load) Tab goes past
# the seed to the ready permutations; Down picks bit reversal, Tab and Space
# place it.
xdotool key --clearmodifiers Tab Tab Down Tab space
/usr/bin/python3 "$here/lab_read.py" "$lab" says \
  "Перестановка проходит сеть без единого конфликта. Поток пакетов выключен: нагрузка 0." ||
  fail "the verdict of bit reversal was not heard"
for _ in 1 2 3 4; do xdotool key F6; done
/usr/bin/python3 "$here/lab_read.py" "$lab" shows "Перестановка выведена за 4 цикл." ||
  fail "the permutation's cycles were not heard"
# Shift+F6 goes back a cycle, and says so; F9 opens the board for routing by
# hand, with the permutation placed drawn on it.
xdotool key shift+F6
/usr/bin/python3 "$here/lab_read.py" "$lab" says "Назад к циклу 3" ||
  fail "the step back was not heard"
/usr/bin/python3 "$here/lab_read.py" "$lab" shows "Перестановка в пути…" ||
  fail "the figures were not those of the cycle before"
xdotool key F9
/usr/bin/python3 "$here/lab_read.py" "$lab" says \
  "Маршруты вручную: щёлкните вход, затем его выход; щёлкните элемент, чтобы повернуть его. Стрелки и Enter — то же с клавиатуры." ||
  fail "the board was not heard"

xdotool key --clearmodifiers ctrl+q
wait_until "" window_ended || fail "banyan-lab still runs after Ctrl+Q"
status=0
wait "$lab" || status=$?
[ "$status" -eq 0 ] || fail "banyan-lab ended with status $status after Ctrl+Q"
echo "banyan-lab on 1024x600 was set by keyboard, placed a permutation into a used network," \
  "was read through the accessibility bus and closed with Ctrl+Q"
