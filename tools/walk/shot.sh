#!/usr/bin/env bash
# A screenshot of the walk's whole screen: tools/walk/shot.sh NAME writes /tmp/walk/NAME.png.
set -euo pipefail
STATE=/tmp/walk/walk.env
name="${1:-}"
[[ "$name" =~ ^[A-Za-z0-9._-]+$ ]] || { echo "walk: tools/walk/shot.sh NAME (letters, digits, . _ -)" >&2; exit 1; }
[ -f "$STATE" ] || { echo "walk: no walk is running (tools/walk/start.sh first)" >&2; exit 1; }
# The walk's own screen, whatever DISPLAY this shell has.
# shellcheck disable=SC1090
. "$STATE"
export DISPLAY XAUTHORITY
out="/tmp/walk/$name.png"
# scrot, not xwd -root: xwd shows the client's drop-down lists (windows of another visual) black.
scrot --overwrite "$out.part.png"
mv "$out.part.png" "$out"
echo "$out"
