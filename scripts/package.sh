#!/usr/bin/env bash
# Builds the Debian package with CPack and Debian's hardened build flags, with
# no warning printed, validates its desktop entry and AppStream metadata,
# checks it with lintian (hardening included) and its programs for a library
# search path of their own. With --install it then
# installs the package with apt-get, finds the menu entry's icon where the
# desktop looks for it, runs the installed banyan-trace and banyan-load,
# starts the installed window under Xvfb, and removes the package again.
# Installs missing Debian packages first.
# Usage: package.sh [--install]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"

# Debian's own build flags, with its hardening: a stack protector, fortified
# libc calls, and relocations bound and made read-only at start. CMake reads
# no CPPFLAGS: they go with the compiler's flags.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
cmake --preset package -DCMAKE_C_FLAGS="$CPPFLAGS $CFLAGS" -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" -DCMAKE_SHARED_LINKER_FLAGS="$LDFLAGS" >/dev/null
# The distribution's build prints no warning: a newcomer reads one as a fault.
build_log=$(mktemp)
cmake --build --preset package 2>&1 | tee "$build_log"
if grep -q 'warning:' "$build_log"; then
  rm -f "$build_log"
  echo "the package's build printed warnings" >&2
  exit 1
fi
rm -f "$build_log"
(cd build/package && rm -f ./*.deb && cpack -G DEB)
deb=$(ls "$PWD"/build/package/banyan_*.deb)

desktop-file-validate data/io.github.banyansim.banyan.desktop data/io.github.banyansim.banyan-lab.desktop
appstreamcli validate --no-net --pedantic build/package/data/io.github.banyansim.banyan.metainfo.xml
# The package is not uploaded to Debian, so its first changelog entry closes
# no "intent to package" bug.
lint_status=0
lint=$(lintian --fail-on error,warning --display-info --suppress-tags initial-upload-closes-no-bugs \
  "$deb" 2>&1) || lint_status=$?
grep -v '^running with root privileges' <<<"$lint" || true
[ "$lint_status" -eq 0 ] || { echo "lintian found errors or warnings in $deb" >&2; exit 1; }
# Its hardening tags are only information, but each is a binary built
# without a protection Debian's own packages have.
! grep -q 'hardening-' <<<"$lint" || { echo "lintian found binaries without hardening in $deb" >&2; exit 1; }
echo "lintian: no errors or warnings, and every binary hardened"
# The programs find their libraries where the system keeps them, not by a
# search path of their own.
unpacked=$(mktemp -d)
dpkg-deb -x "$deb" "$unpacked"
for binary in "$unpacked"/usr/bin/*; do
  # Read whole first: grep -q stopping early would fail readelf's pipe.
  dynamic=$(readelf -d "$binary")
  symbols=$(readelf --dyn-syms -W "$binary")
  ! grep -Eq '\((RUNPATH|RPATH)\)' <<<"$dynamic" ||
    { echo "$(basename "$binary") carries a library search path" >&2; rm -rf "$unpacked"; exit 1; }
  grep -q '__stack_chk_fail' <<<"$symbols" ||
    { echo "$(basename "$binary") was built without a stack protector" >&2; rm -rf "$unpacked"; exit 1; }
done
rm -rf "$unpacked"
echo "the installed programs carry no library search path, and each has a stack protector"
dpkg-deb --field "$deb" Package Version Depends
echo "built $deb"

[ "${1:-}" = "--install" ] || exit 0

ensure_packages "${TEST_PACKAGES[@]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
shots=$(mktemp -d)
cleanup() {
  rm -rf "$shots"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq banyan >/dev/null || true
}
trap cleanup EXIT
# sudo keeps only a few variables: the front end is passed on through env.
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq "$deb"

# The menu shows the icon its entry names, looked up in the hicolor theme as
# the desktop does: a scalable one and the sizes a menu and a panel draw.
for entry in $(dpkg -L banyan | grep '^/usr/share/applications/.*\.desktop$'); do
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -n "$icon" ] || { echo "$entry names no icon" >&2; exit 1; }
  for file in scalable/apps/"$icon".svg 48x48/apps/"$icon".png 256x256/apps/"$icon".png; do
    path=/usr/share/icons/hicolor/$file
    dpkg -S "$path" >/dev/null 2>&1 || { echo "the menu's icon $path is not the package's" >&2; exit 1; }
  done
  size=$(identify -format '%wx%h' "/usr/share/icons/hicolor/48x48/apps/$icon.png")
  [ "$size" = 48x48 ] || { echo "the 48x48 icon is $size" >&2; exit 1; }
  command -v "$(sed -n 's/^Exec=//p' "$entry" | cut -d' ' -f1)" >/dev/null ||
    { echo "$entry starts a program the package does not install" >&2; exit 1; }
done
echo "installed menu entries: their programs are installed, their icon in the hicolor theme, scalable and in pixels"

[ "$(/usr/bin/banyan-lab --version)" = "banyan-lab $(dpkg-query -W -f='${Version}' banyan | cut -d- -f1)" ] ||
  { echo "installed banyan-lab does not answer --version" >&2; exit 1; }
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

# The installed lab, set by keyboard and read through the accessibility bus.
bash tests/e2e/lab_e2e.sh "$PWD/build/package" /usr/bin
echo "installed banyan-lab: set by keyboard, read through the accessibility bus, closed by Ctrl+Q"

# With no locale at all, as on a minimal system, and with a UTF-8 one.
for locale in unset C.UTF-8; do
  environment=(env -u LC_ALL -u LANG -u LANGUAGE -u LC_CTYPE)
  [ "$locale" = unset ] || environment+=("LANG=$locale")
  mkdir -p "$shots/$locale"
  "${environment[@]}" xvfb-run -a -s '-screen 0 1600x1000x24 -noreset' \
    bash tests/e2e/drive_window.sh /usr/bin/banyan "$shots/$locale" 0
  [ -s "$shots/$locale/build.png" ] || { echo "no screenshot of the installed window" >&2; exit 1; }
  echo "installed banyan, locale $locale: the window opened with its title, took a click and closed on Ctrl+Q"
done
