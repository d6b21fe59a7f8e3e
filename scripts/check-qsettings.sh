#!/usr/bin/env bash
# Every setting goes through the one registry store (platform/Registry.h, platform/QtRegistry.h).
# Fails when code outside that wrapper uses QSettings in its native format, which on Linux would
# scatter settings into files named after the keys. QSettings on an explicit INI file is allowed.
set -euo pipefail
# Usage: check-qsettings.sh [tree, default the source tree]
cd "${1:-$(dirname "$0")/..}"
status=0
while IFS= read -r -d '' file; do
  case "$file" in
    ./platform/QtRegistry.h|./platform/QtRegistry.cpp|./platform/Registry.h|./platform/Registry.cpp) continue ;;
  esac
  # Code lines only: comments and string-only mentions do not count.
  hits=$(sed -e 's://.*$::' "$file" | grep -nE '\bQSettings\b' | grep -vE 'IniFormat' || true)
  if [ -n "$hits" ]; then
    while IFS= read -r line; do
      echo "$file:$line: QSettings outside the registry wrapper (use platform/QtRegistry.h)" >&2
    done <<< "$hits"
    status=1
  fi
done < <(find . \( -path ./build -o -path './build-*' -o -path ./.git \) -prune -o \
              -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' \) -print0 \
         | xargs -0 -r grep -lZE '\bQSettings\b' || true)   # only files that name it at all are read line by line
if [ "$status" -eq 0 ]; then
  echo "settings check: no QSettings outside the registry wrapper"
fi
exit "$status"
