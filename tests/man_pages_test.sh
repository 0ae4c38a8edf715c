#!/usr/bin/env bash
# Renders every manual page with man's warnings on: any warning fails, and so
# do a page without its NAME, a banyan-load page that leaves an option out, a
# SEE ALSO that leaves a program out and metadata that does not provide one.
# Usage: man_pages_test.sh MAN_DIR
set -euo pipefail
dir=$1
failures=0
for page in "$dir"/*.1; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null || true)
  if [ -n "$warnings" ]; then
    echo "FAIL $(basename "$page"):" >&2
    echo "$warnings" >&2
    failures=$((failures + 1))
  fi
  # A terminal that shows no Cyrillic (the C locale) drops it: the window's
  # Russian words stand only in strings given a Latin form for it.
  lost=$(sed '/^\.ie .*utf8/,/^\.\\}/d' "$page" | LC_ALL=C grep -n '[^ -~]' || true)
  if [ -n "$lost" ] || LC_ALL=C MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q '""'; then
    echo "FAIL $(basename "$page"): words a terminal in the C locale cannot show:" >&2
    echo "${lost:-(an empty quotation in its C-locale rendering)}" >&2
    failures=$((failures + 1))
  fi
  name=$(basename "$page" .1)
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
  grep -q "^NAME" <<<"$text" && grep -q "$name" <<<"$text" ||
    { echo "FAIL $name: no NAME section naming it" >&2; failures=$((failures + 1)); }
done
case $(ls "$dir"/*.1 | wc -l) in 4) ;; *) echo "FAIL: expected four pages" >&2; failures=$((failures + 1)) ;; esac
for option in --stages --sweep --buffer --priority --traffic --cycles --warmup --seed --engine --threads \
              --csv --plot --quiet --version; do
  LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$dir/banyan-load.1" 2>/dev/null | grep -q -- "$option" ||
    { echo "FAIL banyan-load.1 does not name $option" >&2; failures=$((failures + 1)); }
done
for option in --stages --radix --fabric --wiring --buffer --priority --load --traffic --seed --cycles \
              --save-picture --help --version; do
  LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$dir/banyan-lab.1" 2>/dev/null | grep -q -- "$option" ||
    { echo "FAIL banyan-lab.1 does not name $option" >&2; failures=$((failures + 1)); }
done
# Each page points at every other program, and the AppStream metadata
# beside the pages names every program as one it provides.
programs=$(for page in "$dir"/*.1; do basename "$page" .1; done)
metainfo=$dir/../io.github.banyansim.banyan.metainfo.xml.in
for page in "$dir"/*.1; do
  name=$(basename "$page" .1)
  also=$(sed -n '/^\.SH SEE ALSO/,$p' "$page")
  for other in $programs; do
    [ "$other" = "$name" ] && continue
    grep -q "^\.BR $other (1)" <<<"$also" ||
      { echo "FAIL $name.1: SEE ALSO leaves out $other" >&2; failures=$((failures + 1)); }
  done
  grep -q "<binary>$name</binary>" "$metainfo" ||
    { echo "FAIL metainfo: <provides> leaves out $name" >&2; failures=$((failures + 1)); }
done
[ "$failures" -eq 0 ] || exit 1
echo "4 manual pages render cleanly"
