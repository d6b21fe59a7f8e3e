#!/usr/bin/env bash
# The client's folders are layers, each using only those below it:
#   Common < Model < IO < Process < Control < App < View
# Fails when a file includes a header of a higher folder (and so could make its objects), or a
# folder below View includes a generated form header (ui_*.h).
set -euo pipefail
# Usage: check-layers.sh [tree, default the source tree]
cd "${1:-$(dirname "$0")/..}/client"
# A layer may keep its files in subfolders (View has one per feature).
shopt -s globstar
layers=(Common Model IO Process Control App View)
declare -A level
for i in "${!layers[@]}"; do
  [ -d "${layers[$i]}" ] || continue
  for header in "${layers[$i]}"/**/*.h; do
    [ -e "$header" ] || continue
    name=${header##*/}
    # A name in two folders counts at the lower one.
    [ -n "${level[$name]:-}" ] || level[$name]=$i
  done
done
status=0
for i in "${!layers[@]}"; do
  folder=${layers[$i]}
  [ -d "$folder" ] || continue
  files=()
  for file in "$folder"/**/*.h "$folder"/**/*.cpp; do
    if [ -e "$file" ]; then files+=("$file"); fi
  done
  [ "${#files[@]}" -gt 0 ] || continue
  # One grep for the whole folder: file:line:included header.
  while IFS=: read -r file line included; do
    name=${included##*/}
    if [[ "$name" == ui_* ]]; then
      if [ "$folder" != View ]; then
        echo "client/$file:$line: includes the form header $name below View" >&2
        status=1
      fi
      continue
    fi
    at=${level[$name]:-}
    if [ -n "$at" ] && [ "$at" -gt "$i" ]; then
      echo "client/$file:$line: includes $name of the higher folder ${layers[$at]}" >&2
      status=1
    fi
  done < <(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${files[@]}" \
             | sed -E 's/^([^:]+):([0-9]+):[^"]*"([^"]+)".*/\1:\2:\3/' || true)
done
if [ "$status" -eq 0 ]; then
  echo "layer check: no client folder includes a header of a higher one"
fi
exit "$status"
