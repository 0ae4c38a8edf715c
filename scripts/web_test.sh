#!/usr/bin/env bash
# The page's tests: builds the page and the native programs it is held to,
# then runs the WebAssembly model's tests under node and the page's own in
# Debian's Chromium. Installs missing Debian packages and the browser driver
# (npm's playwright-core, at the version package-lock.json names: 1.61, the
# last that runs on Debian 12's Node.js 18) first.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
# The test build (for the native programs the page is held to) wants the
# test packages too.
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WEB_PACKAGES[@]}" \
                "${WEB_TEST_PACKAGES[@]}"

bash scripts/web.sh --no-serve
cmake --preset test >/dev/null
cmake --build --preset test --target banyan-trace banyan-load
(cd web/tests && npm ci --no-audit --no-fund --loglevel=error)
node --test web/tests/
