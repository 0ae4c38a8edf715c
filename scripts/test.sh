#!/usr/bin/env bash
# Builds everything with the tests and runs them all. Installs missing Debian
# packages first. The native suite and the page's run both, whatever the
# other's result, so that one failure hides nothing of the rest; the command
# fails if either does.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

cmake --preset test >/dev/null
cmake --build --preset test

failed=()
ctest --preset test -j "$(nproc)" || failed+=("the native tests")
# The page, on the same model: under node and in Chromium.
bash scripts/web_test.sh || failed+=("the page's tests")

if [ ${#failed[@]} -gt 0 ]; then
  echo "test.sh: failed: ${failed[*]}" >&2
  exit 1
fi
echo "test.sh: the native tests and the page's tests passed"
