#!/usr/bin/env bash
# Makes docs/screenshot.png and docs/screenshot-hidpi.png: the real window
# under Xvfb after "build the scheme" and two packet cycles, at the design's
# scale and at a device-pixel ratio of 2; docs/lab.png, banyan-lab with a
# 16x16 network under load; and docs/lab-fabrics.png, a network of 4x4
# elements with FIFOs.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" xvfb xauth xdotool imagemagick

cmake --preset release >/dev/null
cmake --build --preset release
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
xvfb-run -a -s '-screen 0 1600x1000x24 -noreset' \
  bash tests/e2e/drive_window.sh "$PWD/build/release/app/banyan" "$shots" 2
mkdir -p docs
cp "$shots/cycle2.png" docs/screenshot.png
QT_SCALE_FACTOR=2 xvfb-run -a -s '-screen 0 3400x1800x24 -noreset' \
  bash tests/e2e/drive_window.sh "$PWD/build/release/app/banyan" "$shots" 2
cp "$shots/cycle2.png" docs/screenshot-hidpi.png
xvfb-run -a -s '-screen 0 1600x1000x24 -noreset' \
  bash scripts/lab_shot.sh "$PWD/build/release/lab_window/banyan-lab" "$PWD/docs/lab.png"
xvfb-run -a -s '-screen 0 1600x1000x24 -noreset' \
  bash scripts/lab_shot.sh "$PWD/build/release/lab_window/banyan-lab" "$PWD/docs/lab-fabrics.png" \
  --radix 4 --stages 2 --buffer 4 --load 0.9 --cycles 40
echo "wrote docs/screenshot.png, docs/screenshot-hidpi.png, docs/lab.png and docs/lab-fabrics.png"
