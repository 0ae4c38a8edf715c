#!/usr/bin/env bash
# Builds the Debian package with CPack and validates its desktop entry and
# AppStream metadata. With --install it then installs the package with apt-get,
# runs the installed banyan-trace, starts the installed window under Xvfb, and
# removes the package again. Installs missing Debian packages first.
# Usage: package.sh [--install]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"

cmake --preset package >/dev/null
cmake --build --preset package
(cd build/package && rm -f ./*.deb && cpack -G DEB)
deb=$(ls "$PWD"/build/package/banyan_*.deb)

desktop-file-validate data/io.github.banyansim.banyan.desktop
appstreamcli validate --no-net --pedantic build/package/data/io.github.banyansim.banyan.metainfo.xml
dpkg-deb --field "$deb" Package Version Depends
echo "built $deb"

[ "${1:-}" = "--install" ] || exit 0

ensure_packages "${TEST_PACKAGES[@]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
shots=$(mktemp -d)
cleanup() {
  rm -rf "$shots"
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get remove -y -qq banyan >/dev/null || true
}
trap cleanup EXIT
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq "$deb"

lines=$(/usr/bin/banyan-trace | wc -l)
[ "$lines" -eq 14 ] || { echo "installed banyan-trace printed $lines lines, expected 14" >&2; exit 1; }
echo "installed banyan-trace: the initial example's 14 lines"

/usr/bin/banyan-load --stages 3 --buffer none --load 1 --cycles 20000 --quiet \
  --csv "$shots/load.csv" --plot "$shots/load.svg" >"$shots/load.txt"
throughput=$(awk -F, 'NR == 2 { print $2 }' "$shots/load.csv")
awk -v t="$throughput" 'BEGIN { exit !(t > 0.50 && t < 0.53) }' ||
  { echo "installed banyan-load measured $throughput, not about 0.5165" >&2; exit 1; }
grep -q '</svg>' "$shots/load.svg" || { echo "installed banyan-load drew no chart" >&2; exit 1; }
echo "installed banyan-load: unbuffered 8x8 at full load carries $throughput, and the chart is drawn"

# With no locale at all, as on a minimal system, and with a UTF-8 one.
for locale in unset C.UTF-8; do
  environment=(env -u LC_ALL -u LANG -u LANGUAGE -u LC_CTYPE)
  [ "$locale" = unset ] || environment+=("LANG=$locale")
  mkdir -p "$shots/$locale"
  "${environment[@]}" xvfb-run -a -s '-screen 0 1600x1000x24' \
    bash tests/e2e/drive_window.sh /usr/bin/banyan "$shots/$locale" 0
  [ -s "$shots/$locale/build.png" ] || { echo "no screenshot of the installed window" >&2; exit 1; }
  echo "installed banyan, locale $locale: the window opened with its title, took a click and closed on Ctrl+Q"
done
