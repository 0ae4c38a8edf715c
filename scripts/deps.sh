# Sourced by the set-up scripts: installs the Debian packages a step needs.
# Usage: ensure_packages PACKAGE...

ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  echo "Installing ${#missing[@]} missing Debian packages and what they need: ${missing[*]}"
  local run_as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      run_as_root=(sudo)
    else
      echo "error: these packages are missing and installing them needs root or sudo:" >&2
      echo "       apt-get install ${missing[*]}" >&2
      return 1
    fi
  fi
  # Another package manager at work (an unattended upgrade) is waited for.
  # sudo drops the environment, so debconf's front end is set behind it.
  # apt's and dpkg's hundreds of lines go to a log, shown only on failure.
  local wait_for_lock=(-o DPkg::Lock::Timeout=600)
  local log
  log=$(mktemp "${TMPDIR:-/tmp}/banyan-apt-XXXXXX.log")
  if ! "${run_as_root[@]}" apt-get "${wait_for_lock[@]}" update -qq >"$log" 2>&1 ||
     ! "${run_as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${wait_for_lock[@]}" \
         install -y -qq --no-install-recommends "${missing[@]}" >>"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "error: could not install: ${missing[*]} (apt's whole output: $log)" >&2
    return 1
  fi
  echo "Installed $(grep -c '^Setting up ' "$log") packages."
  rm -f "$log"
}

# What building and running the programs needs: the compiler and CMake, Qt 6
# Widgets with its Russian translation and its Wayland platform, X's client
# library (the window reads its frame from the window manager), and fonts that
# carry Cyrillic for the window's texts; for banyan-load, its command line
# (CLI11), its random numbers (Random123) and its charts (Qt Charts and Qt SVG;
# Debian 12's Qt Charts needs Qt OpenGL's files without naming them).
BUILD_PACKAGES=(cmake g++ ninja-build qt6-base-dev libxcb1-dev qt6-translations-l10n qt6-wayland
                fonts-liberation fonts-dejavu-core libcli11-dev librandom123-dev qt6-charts-dev
                qt6-svg-dev libqt6opengl6-dev libpng-dev)
# What the tests need on top: GoogleTest and man; a real X server with a hand
# to click, an eye to take screenshots, a reader of window properties and a
# real window manager; a headless Wayland compositor with a session bus and
# the accessibility bus, read by a small AT-SPI client in Python; and an
# emulator of older and newer CPUs for the fast engine's two builds.
TEST_PACKAGES=(libgtest-dev man-db xvfb xauth xdotool x11-utils imagemagick openbox weston dbus
               at-spi2-core python3-gi gir1.2-atspi-2.0 qemu-user)
# What the static checks and the fuzzers need: clang with its libFuzzer and
# sanitizer runtimes, clang-tidy and clang-format, and Google Benchmark, whose
# sources the static checks read too.
CHECK_PACKAGES=(clang clang-tidy clang-format libclang-rt-14-dev libbenchmark-dev)
# What the page needs: Debian's emscripten (with its node) and the model's
# header-only libraries, and Python to assemble and serve it.
WEB_PACKAGES=(emscripten cmake ninja-build librandom123-dev libcli11-dev python3)
# What the page's tests need on top: Chromium, and npm for the browser
# driver (playwright-core, which drives this Chromium and downloads none),
# unless a Node.js of another origin brings its own npm.
WEB_TEST_PACKAGES=(chromium)
command -v npm >/dev/null 2>&1 || WEB_TEST_PACKAGES+=(npm)
# What the benchmarks need.
BENCH_PACKAGES=(libbenchmark-dev time xvfb xauth valgrind fontconfig)
# What building and validating the Debian package needs.
PACKAGE_PACKAGES=(dpkg-dev desktop-file-utils appstream file lintian)
