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
# emscripten builds its C and C++ libraries into its cache on first use; a
# user who cannot write the system's cache gets one of their own.
if [ ! -w /usr/share/emscripten/cache ]; then
  export EM_CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/banyan-emscripten"
fi

emcmake cmake -S . -B build/wasm -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/wasm
python3 web/assemble.py build/wasm/web web/page build/web
echo "page: build/web/index.html; one file that opens from disk: build/web/banyan.html"
if [ "$serve" = 1 ]; then
  echo "serving build/web/ (Ctrl+C stops):"
  exec python3 web/serve.py build/web "$port"
fi
