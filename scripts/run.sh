#!/usr/bin/env bash
# Builds the simulator and starts its window. Installs missing Debian packages
# first.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}"

cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/app/banyan "$@"
