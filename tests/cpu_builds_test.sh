#!/usr/bin/env bash
# The fast engine's two builds on CPUs of their own: under an emulated CPU
# without AVX2 the program must choose the baseline build (the other would
# stop at its first AVX2 instruction), under one with it the x86-64-v3
# build, and both must print what the machine running the tests prints.
# Usage: cpu_builds_test.sh BANYAN_LOAD
set -uo pipefail
program=$1
if ! command -v qemu-x86_64 >/dev/null 2>&1; then
  echo "FAIL qemu-x86_64 is missing (Debian's qemu-user)" >&2
  exit 1
fi
failures=0
for args in "--stages 10 --load 1 --cycles 4000" \
            "--stages 6 --buffer none --priority random --sweep 0.5:1:0.5 --cycles 4000" \
            "--stages 12 --wiring omega --traffic hotspot:0.01 --load 0.7 --cycles 2000 --warmup 500"; do
  # shellcheck disable=SC2086
  native=$("$program" $args --engine fast --threads 2 2>/dev/null)
  for cpu in Nehalem Haswell; do
    # shellcheck disable=SC2086
    emulated=$(qemu-x86_64 -cpu "$cpu" "$program" $args --engine fast --threads 2 2>/dev/null)
    status=$?
    if [ "$status" -ne 0 ]; then
      echo "FAIL $cpu: banyan-load $args ended with status $status" >&2
      failures=$((failures + 1))
    elif [ "$emulated" != "$native" ]; then
      echo "FAIL $cpu: banyan-load $args printed another table:" >&2
      diff <(echo "$native") <(echo "$emulated") >&2
      failures=$((failures + 1))
    fi
  done
done
[ "$failures" -eq 0 ] && echo "both builds ran where their CPUs are, with the same figures"
exit "$failures"
