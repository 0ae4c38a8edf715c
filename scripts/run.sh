#!/usr/bin/env bash
# Builds the simulator and starts its window. Installs missing Debian packages
# first.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}"

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBANYAN_BUILD_TESTS=OFF >/dev/null
cmake --build build/release
exec build/release/app/banyan "$@"
