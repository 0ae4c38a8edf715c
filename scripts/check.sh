#!/usr/bin/env bash
# Static checks: the code follows .clang-format, and clang-tidy with
# .clang-tidy finds nothing. Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${CHECK_PACKAGES[@]}"

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
echo "clang-format: ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"

# One compilation database that covers every target, fuzzers and benchmarks
# included; nothing needs building for clang-tidy to read it.
cmake -S . -B build/check -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DBANYAN_FUZZ=ON -DBANYAN_BUILD_BENCHMARKS=ON -DBANYAN_BUILD_TESTS=ON >/dev/null
mapfile -t units < <(git ls-files '*.cpp')
echo "clang-tidy: ${#units[@]} files"
log=build/check/clang-tidy.log
if ! run-clang-tidy-14 -p build/check -quiet "${units[@]}" >"$log" 2>&1 ||
   grep -q -E '(warning|error): ' "$log"; then
  grep -E -A3 '(warning|error): ' "$log" >&2 || tail -n 40 "$log" >&2
  echo "clang-tidy found problems" >&2
  exit 1
fi
echo "static checks passed"
