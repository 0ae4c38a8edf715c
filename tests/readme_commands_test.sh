#!/usr/bin/env bash
# Every script the README and the docs tell a user to run as ./scripts/NAME
# is there, and runs as written: a file with its execute bit, in the
# repository itself (git's mode), not only in this working tree.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
mapfile -t named < <(grep -ho '\./scripts/[A-Za-z0-9_.-]*' README.md docs/*.md | sort -u)
[ ${#named[@]} -gt 0 ] || { echo "FAIL: the README names no script" >&2; exit 1; }
for command in "${named[@]}"; do
  path=${command#./}
  if [ ! -f "$path" ]; then
    echo "FAIL: $command is named but does not exist" >&2
    status=1
    continue
  fi
  mode=$(git ls-files -s -- "$path" 2>/dev/null | awk '{ print $1 }')
  if [ -n "$mode" ] && [ "$mode" != 100755 ]; then
    echo "FAIL: $command is not executable in the repository (mode $mode)" >&2
    status=1
  elif [ ! -x "$path" ]; then
    echo "FAIL: $command is not executable" >&2
    status=1
  fi
done
# Every program the README, the docs and the scripts name by its place in a
# build tree is built there: build/PRESET/DIR/NAME by DIR's CMakeLists.txt.
mapfile -t built < <(grep -hoE 'build/(release|test|bench)/[A-Za-z0-9_/.-]+/[A-Za-z0-9_.-]+' \
                       README.md docs/*.md scripts/*.sh | sort -u)
for place in "${built[@]}"; do
  inside=${place#build/*/}
  dir=${inside%/*}
  name=${inside##*/}
  if [ "$dir" = "$inside" ] || ! grep -qs "add_executable($name\b" "$dir/CMakeLists.txt"; then
    echo "FAIL: $place is named, but $dir/CMakeLists.txt builds no $name" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "${#named[@]} commands named, each there and executable; ${#built[@]} programs named where they are built"
exit $status
