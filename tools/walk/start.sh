#!/usr/bin/env bash
# Starts a walk of the client by hand: Xvfb at the size asked (24-bit) with openbox (no compositor,
# panel or tray), the local farm on a data folder of the walk's own (behind scripts/farm-relay.py
# with --relay) and the client with a home folder of its own, so that neither the user's data nor
# the demo farm is touched.
#   tools/walk/start.sh [--size 1280x800] [--lang zh-cn|en-us] [--relay]
# Standard output is one line to source (eval "$(tools/walk/start.sh ...)"):
#   export DISPLAY=:N XAUTHORITY=... RELAY_CTL=... FARM_PID=... CLIENT_PID=...
# The rest goes to standard error; the logs go to /tmp/walk. tools/walk/stop.sh ends the walk.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT="$(pwd)"
OUT=/tmp/walk
STATE="$OUT/walk.env"

say() { echo "walk: $*" >&2; }
die() { say "$*"; exit 1; }
# Waits up to TENTHS tenths of a second for a line matching PATTERN in FILE written by PID; dies
# with the tail of LOG if PID ends first.
await_line() {
  local file="$1" pattern="$2" pid="$3" tenths="$4" what="$5" log="$6"
  for _ in $(seq "$tenths"); do
    grep -q "$pattern" "$file" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || die "$what did not start: $(tail -3 "$log")"
    sleep 0.1
  done
  return 1
}

size=1280x800
lang=zh-cn
relay=0
while [ "$#" -gt 0 ]; do
  case "$1" in
    --size) size="${2:-}"; shift 2 || die "--size needs WIDTHxHEIGHT" ;;
    --lang) lang="${2:-}"; shift 2 || die "--lang needs zh-cn or en-us" ;;
    --relay) relay=1; shift ;;
    *) die "unknown option $1 (tools/walk/start.sh [--size WxH] [--lang zh-cn|en-us] [--relay])" ;;
  esac
done
[[ "$size" =~ ^[1-9][0-9]{2,4}x[1-9][0-9]{2,4}$ ]] || die "--size takes WIDTHxHEIGHT, as 1280x800 (not '$size')"
[[ "$lang" == zh-cn || "$lang" == en-us ]] || die "--lang takes zh-cn or en-us (not '$lang')"

for program in Korvane farmserver regimport; do
  [ -x "build/bin/$program" ] || die "build/bin/$program is missing: build first (scripts/build.sh)"
done
for tool in Xvfb openbox xdotool xauth mcookie xprop scrot python3; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/install-deps.sh installs it)"
done

mkdir -p "$OUT"
[ -O "$OUT" ] || die "$OUT is not yours"
[ ! -e "$STATE" ] || die "a walk is running (see $STATE): tools/walk/stop.sh ends it"

# Everything started is written down at once: stop.sh ends it, also when this script fails midway.
WALK="$(mktemp -d /tmp/walk-home.XXXXXX)"
printf 'WALK_DIR=%q\n' "$WALK" > "$STATE"
note() { printf '%s=%q\n' "$1" "$2" >> "$STATE"; }
# shellcheck disable=SC2154
trap 'rc=$?; if [ "$rc" -ne 0 ]; then say "stopping what was started"; "$ROOT/tools/walk/stop.sh" >&2 || true; fi' EXIT

# ---- the screen ------------------------------------------------------------------------------
# A cookie of the walk's own: only programs given XAUTHORITY reach the display.
export XAUTHORITY="$WALK/Xauthority"
cookie="$(mcookie)"
xauth -f "$XAUTHORITY" add :0 . "$cookie" 2>/dev/null
# Xvfb picks a free display itself and writes its number.
Xvfb -displayfd 3 -auth "$XAUTHORITY" -screen 0 "${size}x24" -nolisten tcp 3>"$WALK/display" 2>"$OUT/xvfb.log" &
XVFB_PID=$!
note XVFB_PID "$XVFB_PID"
await_line "$WALK/display" . "$XVFB_PID" 100 Xvfb "$OUT/xvfb.log" || true
display="$(tr -dc 0-9 < "$WALK/display")"
[ -n "$display" ] || die "Xvfb named no display within 10 s"
export DISPLAY=":$display"
xauth -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"
note DISPLAY "$DISPLAY"
note XAUTHORITY "$XAUTHORITY"

# The client's home, also the window manager's: neither reads the user's own settings.
HOME_DIR="$WALK/home"
RUN_DIR="$WALK/run"
mkdir -p "$HOME_DIR/.config" "$HOME_DIR/.local/share" "$HOME_DIR/.cache" "$RUN_DIR"
chmod 700 "$RUN_DIR"
WALK_ENV=(env -i PATH="$PATH" LANG=C.UTF-8 DISPLAY="$DISPLAY" XAUTHORITY="$XAUTHORITY" HOME="$HOME_DIR"
  XDG_CONFIG_HOME="$HOME_DIR/.config" XDG_DATA_HOME="$HOME_DIR/.local/share"
  XDG_CACHE_HOME="$HOME_DIR/.cache" XDG_RUNTIME_DIR="$RUN_DIR")
"${WALK_ENV[@]}" openbox --sm-disable > "$OUT/openbox.log" 2>&1 &
note WM_PID $!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || die "openbox did not start: $(tail -3 "$OUT/openbox.log")"

# ---- the farm --------------------------------------------------------------------------------
. scripts/demo-ports.sh
farm_ports=(--port 9909 --upload-port 9910 --download-port 9911 --webdisk-port 9912 --http-port 8080)
for p in 9909 9910 9911 9912 8080; do
  if demo_port_taken "$p"; then
    say "the demo's port $p is taken (a demo farm running?): the walk's farm takes free ports"
    farm_ports=(--port 0 --upload-port 0 --download-port 0 --webdisk-port 0 --http-port 0)
    break
  fi
done
mkdir -p "$WALK/farm"
build/bin/farmserver "${farm_ports[@]}" --data "$WALK/farm" --render 5000 > "$OUT/farm.log" 2>&1 &
FARM_PID=$!
note FARM_PID "$FARM_PID"
await_line "$OUT/farm.log" '^farmserver on' "$FARM_PID" 150 "the farm" "$OUT/farm.log" || true
line="$(grep '^farmserver on' "$OUT/farm.log")" || die "the farm named no ports within 15 s"
business="$(sed -n 's/.*business \([0-9]*\),.*/\1/p' <<<"$line")"
http="$(sed -n 's/.*http \([0-9]*\);.*/\1/p' <<<"$line")"
say "$line"

port="$business"
RELAY_CTL=""
if [ "$relay" = 1 ]; then
  : > "$OUT/relay.log"   # this walk's frames only
  python3 scripts/farm-relay.py --listen 127.0.0.1:0 --farm "127.0.0.1:$business" --control 127.0.0.1:0 \
    --log "$OUT/relay.log" > "$WALK/relay.ports" 2>"$OUT/relay.err" &
  RELAY_PID=$!
  note RELAY_PID "$RELAY_PID"
  await_line "$WALK/relay.ports" '^control ' "$RELAY_PID" 100 "the relay" "$OUT/relay.err" || true
  port="$(sed -n 's/^listen .*:\([0-9]*\)$/\1/p' "$WALK/relay.ports")"
  RELAY_CTL="$(sed -n 's/^control .*:\([0-9]*\)$/\1/p' "$WALK/relay.ports")"
  [ -n "$port" ] && [ -n "$RELAY_CTL" ] || die "the relay named no ports within 10 s"
  say "relay on 127.0.0.1:$port in front of the farm's $business, control port $RELAY_CTL (log $OUT/relay.log)"
fi

# ---- the client ------------------------------------------------------------------------------
# The address file lives next to the program: the one there before the walk comes back at its end.
INI=build/bin/IPAndPort.ini
if [ -e "$INI" ]; then
  cp -p "$INI" "$WALK/IPAndPort.ini.before"
  note INI_BEFORE "$WALK/IPAndPort.ini.before"
else
  note INI_BEFORE none
fi
printf '{"IP":"127.0.0.1","PORT":"%s"}' "$port" > "$INI"

reg="$WALK/walk.reg"
{
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\Halvorn\\ZUDuvizi\\Settings]\n"Language"="%s"\n' "$lang"
  # The web side of this farm, also when it is not on the demo's 8080.
  for name in UpdateHost WebHost PartnerApiHost; do
    printf '"%s"="http://127.0.0.1:%s"\n' "$name" "$http"
  done
  printf '"ChatLinkPrefix"="http://127.0.0.1:%s/chat?uin="\n' "$http"
  if demo_port_taken 46157; then
    plugin_port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
    say "the plug-in job port 46157 is taken (another client?): the walk's client takes $plugin_port"
    printf '"PluginJobPort"="%s"\n' "$plugin_port"
  fi
} > "$reg"
"${WALK_ENV[@]}" "$ROOT/build/bin/regimport" "$reg" >&2

(cd build/bin && exec "${WALK_ENV[@]}" ./Korvane notupdate) > "$OUT/client.log" 2>&1 &
CLIENT_PID=$!
note CLIENT_PID "$CLIENT_PID"
# The client's windows once they stand still (a splash screen comes and goes before the login
# window): their places are where xdotool's coordinates start.
windows() {
  local w
  for w in $(xdotool search --all --onlyvisible --pid "$CLIENT_PID" --name . 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    printf '  window %s "%s": %sx%s at %s,%s\n' "$w" "$(xdotool getwindowname "$w")" "$WIDTH" "$HEIGHT" "$X" "$Y"
  done
}
seen=""
steady=0
for _ in $(seq 300); do
  kill -0 "$CLIENT_PID" 2>/dev/null || die "the client ended at once: $(tail -5 "$OUT/client.log")"
  now="$(windows)"
  if [ -n "$now" ] && [ "$now" = "$seen" ]; then
    steady=$((steady + 1))
    [ "$steady" -ge 10 ] && break
  else
    steady=0
  fi
  seen="$now"
  sleep 0.1
done
[ -n "$seen" ] || die "no window of the client within 30 s (see $OUT/client.log)"
say "the client's windows:"
echo "$seen" >&2
say "screenshots: tools/walk/shot.sh NAME (into $OUT/NAME.png); the end: tools/walk/stop.sh"

echo "export DISPLAY=$DISPLAY XAUTHORITY=$XAUTHORITY RELAY_CTL=$RELAY_CTL FARM_PID=$FARM_PID CLIENT_PID=$CLIENT_PID"
