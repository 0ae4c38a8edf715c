# Sourced by the drives: starts the window on the current X display, finds it
# by its process (a title depends on the locale, a process does not), checks
# its title and, when anything fails, says what the display showed and what
# the program printed.
# Needs: xdotool, xprop; sets: window_pid, window (the X window id).

title='Моделирование пакетного коммутатора типа "баньян"'
window_pid=""
window=""
window_log=""

# Waits until COMMAND succeeds, for as long as process PID lives (no PID:
# any time). A busy machine only makes the wait longer; the cap of two
# minutes is there so that a hang ends with a report instead of a timeout.
wait_until() {  # PID COMMAND...
  local pid=$1 _
  shift
  for _ in $(seq 1200); do
    "$@" && return 0
    if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
      "$@"  # it may have done its work on the way out
      return
    fi
    sleep 0.1
  done
  return 1
}

display_takes_clients() { xdotool getdisplaygeometry >/dev/null 2>&1; }

# The server may still be coming up: wait until a client can connect.
wait_for_display() {
  wait_until "" display_takes_clients && return 0
  echo "the X server on $DISPLAY took no client" >&2
  return 1
}

# Every top-level window on the display with its title, for a failure report.
describe_display() {
  echo "windows on $DISPLAY:" >&2
  local id
  for id in $(xdotool search --name '' 2>/dev/null); do
    printf '  %s pid=%s %s\n' "$id" "$(xdotool getwindowpid "$id" 2>/dev/null || echo '?')" \
      "$(LC_ALL=C.UTF-8 xprop -id "$id" -notype _NET_WM_NAME WM_NAME 2>/dev/null | tr '\n' ' ')" >&2
  done
}

fail_window() {  # MESSAGE
  echo "FAIL: $1" >&2
  describe_display
  echo "banyan's standard error and output ($window_log):" >&2
  sed 's/^/  | /' "$window_log" >&2 2>/dev/null || true
  exit 1
}

stop_window() {
  [ -n "$window_pid" ] || return 0
  kill "$window_pid" 2>/dev/null || true
  wait "$window_pid" 2>/dev/null || true
  window_pid=""
}

# A window property's text as UTF-8, whatever the caller's locale.
window_property() {  # NAME
  LC_ALL=C.UTF-8 xprop -id "$window" -notype "$1" |
    sed -e 's/^[^=]*= "//' -e 's/"$//' -e 's/\\"/"/g' -e 's/\\\\/\\/g'
}

window_found() {
  window=$(xdotool search --onlyvisible --pid "$window_pid" 2>/dev/null | head -n 1 || true)
  [ -n "$window" ]
}

start_window() {  # BANYAN LOG
  window_log=$2
  wait_for_display
  # A runtime folder of its own beside the log, so that nothing is left in
  # /tmp; with WINDOW_RUNTIME=bare, none, as from a bare shell, and a
  # temporary folder of its own beside the log instead.
  local runtime place
  place=$(dirname "$window_log")
  if [ "${WINDOW_RUNTIME:-}" = bare ]; then
    mkdir -p "$place/tmp"
    env -u XDG_RUNTIME_DIR TMPDIR="$place/tmp" QT_QPA_PLATFORM=xcb "$1" >"$window_log" 2>&1 &
  else
    runtime=$place/runtime
    mkdir -p -m 700 "$runtime"
    XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb "$1" >"$window_log" 2>&1 &
  fi
  window_pid=$!
  trap stop_window EXIT
  if ! wait_until "$window_pid" window_found; then
    kill -0 "$window_pid" 2>/dev/null || fail_window "banyan exited before its window appeared"
    fail_window "no visible window of process $window_pid appeared in two minutes"
  fi
  local property
  for property in _NET_WM_NAME WM_NAME; do
    local got
    got=$(window_property "$property")
    [ "$got" = "$title" ] || fail_window "$property is '$got', expected '$title'"
  done
}

# Ctrl+Q, as a person leaves; the process must end with the window.
quit_window() {
  xdotool key --clearmodifiers ctrl+q
  wait_until "" window_ended || fail_window "banyan still runs two minutes after Ctrl+Q"
  local status=0
  wait "$window_pid" || status=$?
  window_pid=""
  [ "$status" -eq 0 ] || fail_window "banyan ended with status $status after Ctrl+Q"
}

window_ended() { ! kill -0 "$window_pid" 2>/dev/null; }
