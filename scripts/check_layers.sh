#!/usr/bin/env bash
# The core's rooms include one way: each room includes only itself and the
# rooms below it, so that a rule lives where everything above can reach it
# and nothing below depends on a face of it. The order, lowest first:
#   files (alone), fabrics, engines, study, lab, pictures
# and the designed window's model (model/) below them all.
set -euo pipefail
cd "$(dirname "$0")/.."
rooms=(fabrics engines study lab pictures)
rank() {
  local i
  for i in "${!rooms[@]}"; do
    [ "${rooms[$i]}" = "$1" ] && { echo "$i"; return; }
  done
  echo -1
}
failures=0
while read -r file; do
  room=$(cut -d/ -f2 <<<"$file")
  own=$(rank "$room")
  while IFS=: read -r line included; do
    other=$(sed -E 's|#include "core/([a-z_]+)/.*|\1|' <<<"$included")
    [ "$other" = "$room" ] && continue
    theirs=$(rank "$other")
    # Every room may write a file whole; the files room includes no other.
    [ "$other" = files ] && continue
    if [ "$own" -lt 0 ] || [ "$theirs" -lt 0 ] || [ "$theirs" -gt "$own" ]; then
      echo "$file:$line: the $room room includes core/$other, a room above it" >&2
      failures=$((failures + 1))
    fi
  done < <(grep -n '^#include "core/' "$file" || true)
done < <(git ls-files 'core/*.h' 'core/*.cpp'; git ls-files --others --exclude-standard 'core/*.h' 'core/*.cpp')
if [ "$failures" -gt 0 ]; then
  echo "the core's includes run one way: fabrics, engines, study, lab, pictures" >&2
  exit 1
fi
echo "the core's includes run one way"
