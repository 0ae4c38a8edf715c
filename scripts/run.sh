#!/usr/bin/env bash
# Builds the simulator and starts its window; with --lab first, the lab's
# window, with the lab's arguments after it. Installs missing Debian packages
# first.
# Usage: run.sh [ARGS]   or   run.sh --lab [FILE] [--stages N] [--load P] ...
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}"

cmake --preset release >/dev/null
cmake --build --preset release
if [ "${1:-}" = --lab ]; then
  shift
  exec build/release/lab_window/banyan-lab "$@"
fi
exec build/release/app/banyan "$@"
