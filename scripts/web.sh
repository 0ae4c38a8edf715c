#!/usr/bin/env bash
# The page: builds the model for WebAssembly with Debian's emscripten into
# build/web/ (index.html with its scripts and banyan.wasm, and banyan.html,
# one file that opens from disk with no server), then serves build/web/ on
# 127.0.0.1 and prints the address. Installs missing Debian packages first.
# Usage: web.sh [--no-serve] [--port N]
set -euo pipefail
cd "$(dirname "$0")/.."
serve=1
port=8000
while [ $# -gt 0 ]; do
  case $1 in
    --no-serve) serve=0 ;;
    --port) port=${2:?--port needs a number}; shift ;;
    *) echo "usage: $0 [--no-serve] [--port N]" >&2; exit 2 ;;
  esac
  shift
done

source scripts/deps.sh
ensure_packages "${WEB_PACKAGES[@]}"
# emscripten runs its JavaScript tools with node, which finds Debian's own
# modules (acorn) only where Debian keeps them.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Debian's emscripten ships its libraries prebuilt in a frozen cache that
# every user reads; pointing EM_CACHE elsewhere would leave them unbuilt.

# emcmake prints its whole configure line; say it only when configuring fails.
if ! configured=$(emcmake cmake -S . -B build/wasm -G Ninja -DCMAKE_BUILD_TYPE=Release 2>&1); then
  printf '%s\n' "$configured" >&2
  exit 1
fi
cmake --build build/wasm
python3 web/assemble.py build/wasm/web web/page build/web
echo "page: build/web/index.html; one file that opens from disk: build/web/banyan.html"
if [ "$serve" = 1 ]; then
  echo "serving build/web/ (Ctrl+C stops):"
  exec python3 web/serve.py build/web "$port"
fi
