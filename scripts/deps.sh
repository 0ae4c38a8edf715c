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

  echo "Installing missing Debian packages: ${missing[*]}"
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
  if ! "${run_as_root[@]}" apt-get update -qq ||
     ! DEBIAN_FRONTEND=noninteractive "${run_as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
    echo "error: could not install: ${missing[*]}" >&2
    return 1
  fi
}

# What building and running the programs needs: the compiler and CMake, Qt 6
# Widgets with its Russian translation, and fonts that carry Cyrillic for the
# window's texts.
BUILD_PACKAGES=(cmake g++ ninja-build qt6-base-dev qt6-translations-l10n fonts-liberation
                fonts-dejavu-core)
# What the tests need on top: GoogleTest, and a real X server with a hand to
# click and an eye to take screenshots for the end-to-end test.
TEST_PACKAGES=(libgtest-dev xvfb xauth xdotool imagemagick)
# What the static checks and the fuzzers need: clang with its libFuzzer and
# sanitizer runtimes, clang-tidy and clang-format, and Google Benchmark, whose
# sources the static checks read too.
CHECK_PACKAGES=(clang clang-tidy clang-format libclang-rt-14-dev libbenchmark-dev)
# What the benchmarks need.
BENCH_PACKAGES=(libbenchmark-dev time xvfb xauth)
# What building and validating the Debian package needs.
PACKAGE_PACKAGES=(dpkg-dev desktop-file-utils appstream file)
