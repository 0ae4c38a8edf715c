#!/usr/bin/env bash
# Builds everything with the tests and runs them all. Installs missing Debian
# packages first.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

cmake --preset test >/dev/null
cmake --build --preset test
ctest --preset test -j "$(nproc)"
# The page, on the same model: under node and in Chromium.
bash scripts/web_test.sh
