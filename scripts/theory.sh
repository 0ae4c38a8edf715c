#!/usr/bin/env bash
# Makes docs/theory.md and docs/theory.svg: every classic result of switching
# theory measured on banyan-load's fabrics, and the saturation throughput of
# every fabric against the network's size. Installs missing Debian packages
# first. Takes some minutes on all cores.
# Usage: theory.sh [CYCLES_PER_ROW [CYCLES_PER_CHART_POINT]]   (default 100000 20000)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}"

cmake --preset release >/dev/null
cmake --build --preset release --target banyan-theory
build/release/tools/theory/banyan-theory --cycles "${1:-100000}" --chart-cycles "${2:-20000}" \
  --markdown docs/theory.md --chart docs/theory.svg
