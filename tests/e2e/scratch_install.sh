# Sourced by the end-to-end tests: installs the built project into a fresh
# folder of the test's own in the build tree, where its logs and screenshots
# stay after the run. Sets work (the folder) and installed (its prefix).
scratch_install() {  # BUILD_DIR NAME
  work=$1/e2e/$2
  installed=$work/prefix
  rm -rf "$work"
  mkdir -p "$work"
  cmake --install "$1" --prefix "$installed" >/dev/null
}
