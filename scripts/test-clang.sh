#!/usr/bin/env bash
# The whole test suite built by clang instead of g++, so that the project
# stays buildable by both (the browser edition's compiler is clang).
# Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" clang

cmake --preset clang >/dev/null
cmake --build --preset clang
ctest --preset clang -j "$(nproc)"
