#!/usr/bin/env bash
# End-to-end: installs the built project into a scratch prefix, starts the
# installed window under Xvfb in each locale a user may have (none at all on
# a minimal system, C, and UTF-8 ones), presses its buttons, checks the wires'
# colours in screenshots and leaves with Ctrl+Q.
# Usage: window_e2e.sh BUILD_DIR
# The screenshots and the program's log stay in BUILD_DIR/e2e/window.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/scratch_install.sh"
scratch_install "$build" window
for file in bin/banyan bin/banyan-trace share/applications/io.github.banyansim.banyan.desktop \
            share/metainfo/io.github.banyansim.banyan.metainfo.xml \
            share/icons/hicolor/scalable/apps/banyan.svg; do
  [ -e "$installed/$file" ] || { echo "not installed: $file" >&2; exit 1; }
done

# One drive on a fresh X server. A server that no client can reach is the
# machine's trouble, not the program's: that alone is tried once more.
drive() {  # LOCALE OUTDIR DRIVE_ARGS...
  local locale=$1 outdir=$2
  shift 2
  mkdir -p "$outdir"
  local environment=(env -u LC_ALL -u LANG -u LANGUAGE -u LC_CTYPE -u LC_MESSAGES)
  [ "$locale" = unset ] || environment+=("LANG=$locale")
  local attempt
  for attempt in 1 2; do
    if "${environment[@]}" xvfb-run -a -s '-screen 0 1600x1000x24 -noreset' \
         bash "$here/drive_window.sh" "$installed/bin/banyan" "$outdir" "$@"; then
      return 0
    fi
    grep -q 'could not connect to display' "$outdir/banyan.log" 2>/dev/null || return 1
    echo "X server unreachable (attempt $attempt)" >&2
  done
  return 1
}

locales=(unset C C.UTF-8)
locale -a 2>/dev/null | grep -qx 'ru_RU.utf8' && locales+=(ru_RU.UTF-8)
for locale in "${locales[@]}"; do
  echo "locale: $locale"
  drive "$locale" "$work/$locale/shots" 1
done
# A person types 7 over packet A's output number before building.
drive unset "$work/typed" 1 7
# Started from a bare shell, with no runtime folder: the window opens with
# no warning and leaves nothing in the temporary folder.
WINDOW_RUNTIME=bare drive unset "$work/bare" 0
bare_failures=0
if grep -q XDG_RUNTIME_DIR "$work/bare/banyan.log"; then
  echo "FAIL from a bare shell banyan warned: $(cat "$work/bare/banyan.log")" >&2
  bare_failures=1
fi
if [ -n "$(ls -A "$work/bare/tmp")" ]; then
  echo "FAIL from a bare shell banyan left $(ls -A "$work/bare/tmp") in its temporary folder" >&2
  bare_failures=1
fi
[ "$bare_failures" -eq 0 ] && echo "ok   from a bare shell: no warning, nothing left behind"

failures=0
expect_pixel() {  # SHOT X Y HEX WHAT   (SHOT is relative to the work folder)
  local got
  got=$(convert "$work/$1.png" -crop "1x1+$2+$3" +repage -depth 8 txt:- |
        grep -o '#[0-9A-Fa-f]\{6\}' | head -n 1)
  if [ "${got^^}" != "${4^^}" ]; then
    echo "FAIL $1 ($2,$3) $5: got $got, expected $4" >&2
    failures=$((failures + 1))
  else
    echo "ok   $1 ($2,$3) $5"
  fi
}

green='#008000' blue='#0000FF' black='#000000' white='#FFFFFF'
for locale in "${locales[@]}"; do
  shots=$locale/shots
  expect_pixel "$shots/start" 70 225 "$black" "input 1 empty before the build"
  expect_pixel "$shots/build" 70 225 "$green" "input 1 carries A"
  expect_pixel "$shots/build" 70 224 "$green" "A's stub is 2 px"
  expect_pixel "$shots/build" 70 226 "$white" "and no more"
  expect_pixel "$shots/build" 70 325 "$blue" "input 2 carries B"
  expect_pixel "$shots/build" 70 205 "$black" "input 0 empty"
  expect_pixel "$shots/build" 70 204 "$white" "empty stub is 1 px"
  expect_pixel "$shots/cycle1" 230 205 "$green" "wire [1,1] Out0 - [1,2] In0 carries A"
  expect_pixel "$shots/cycle1" 230 345 "$blue" "wire [2,1] Out1 - [2,2] In1 carries B"
  expect_pixel "$shots/cycle1" 70 225 "$black" "input 1 empty after cycle 1"
  expect_pixel "$shots/cycle1" 80 185 "$black" "box [1,1] top-left corner"
done
# Address 111 from input 1: [1,1] goes straight, so A leaves by Out1 for [2,2] In0.
expect_pixel typed/cycle1 312 325 "$green" "typed address: A at [2,2] In0"
expect_pixel typed/cycle1 312 205 "$black" "typed address: not at [1,2] In0"

failures=$((failures + bare_failures))
if [ "$failures" -ne 0 ]; then
  echo "$failures pixel checks failed; the screenshots are in $work" >&2
  exit 1
fi
echo "all pixel checks passed"
