#!/usr/bin/env bash
# Static checks: the code follows .clang-format, and clang-tidy with
# .clang-tidy finds nothing. Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${CHECK_PACKAGES[@]}"

bash scripts/check_layers.sh

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
echo "clang-format: ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"

# One compilation database that covers every target, fuzzers and benchmarks
# included; nothing needs building for clang-tidy to read it.
cmake --preset check >/dev/null
# The page's bindings build only for WebAssembly, with emscripten's headers.
mapfile -t units < <(git ls-files '*.cpp' ':!web/*.cpp')
echo "clang-tidy: ${#units[@]} files on $(nproc) cores"
logs=build/check/clang-tidy
rm -rf "$logs"
mkdir -p "$logs"
# One file a job; a line as each one is done, since the whole takes minutes.
done_count=0
while read -r unit; do
  done_count=$((done_count + 1))
  echo "clang-tidy [$done_count/${#units[@]}] $unit"
done < <(printf '%s\n' "${units[@]}" |
         xargs -P "$(nproc)" -I{} sh -c \
           'clang-tidy -p build/check --quiet "$1" >"$2/$(echo "$1" | tr / _).log" 2>&1
            echo "$1"' _ {} "$logs")
if grep -l -E '(warning|error): ' "$logs"/*.log >/dev/null; then
  grep -h -E -A3 '(warning|error): ' "$logs"/*.log >&2
  echo "clang-tidy found problems" >&2
  exit 1
fi
echo "static checks passed"
