#!/usr/bin/env bash
# Ends the walk tools/walk/start.sh began: the client, the relay, the farm, openbox and Xvfb (only
# the processes it wrote down), puts back the address file that was there before, and removes the
# walk's home and farm data. The logs and screenshots in /tmp/walk stay.
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
STATE=/tmp/walk/walk.env
if [ ! -f "$STATE" ]; then
  echo "walk: no walk is running ($STATE is missing)" >&2
  exit 0
fi
# shellcheck disable=SC1090
. "$STATE"

# A process written down, if it still is the program started (a number may have been reused).
end() {
  local pid="$1" name="$2"
  [ -n "$pid" ] && [ -r "/proc/$pid/cmdline" ] || return 0
  tr '\0' ' ' < "/proc/$pid/cmdline" | grep -q -- "$name" || return 0
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  echo "walk: $name ($pid) did not end within 5 s: killed" >&2
  kill -9 "$pid" 2>/dev/null || true
}
end "${CLIENT_PID:-}" Korvane
end "${RELAY_PID:-}" farm-relay.py
end "${FARM_PID:-}" farmserver
end "${WM_PID:-}" openbox
end "${XVFB_PID:-}" Xvfb

case "${INI_BEFORE:-}" in
  "") ;;
  none) rm -f build/bin/IPAndPort.ini ;;
  *) [ -f "$INI_BEFORE" ] && cp -p "$INI_BEFORE" build/bin/IPAndPort.ini ;;
esac
case "${WALK_DIR:-}" in
  /tmp/walk-home.*) rm -rf -- "$WALK_DIR" ;;
esac
rm -f "$STATE"
echo "walk: ended (logs and screenshots stay in /tmp/walk)" >&2
