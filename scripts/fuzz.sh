#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time from
# the committed seed corpus. Installs missing Debian packages first.
# Usage: fuzz.sh [SECONDS_PER_TARGET]   (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${CHECK_PACKAGES[@]}"
seconds=${1:-30}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

for target in encode_packet_fuzzer:encode run_fuzzer:run; do
  name=${target%%:*} seeds=fuzz/corpus/${target##*:}
  # New inputs go to a scratch corpus; the committed seeds stay as they are.
  scratch=build/fuzz/corpus-${target##*:}
  mkdir -p "$scratch"
  echo "fuzzing $name for ${seconds}s"
  "build/fuzz/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix=build/fuzz/ "$scratch" "$seeds" 2>build/fuzz/$name.log ||
    { tail -n 40 "build/fuzz/$name.log" >&2; echo "$name failed" >&2; exit 1; }
  grep -E '^stat::number_of_executed_units' "build/fuzz/$name.log"
done
echo "fuzzing found nothing"
