#!/usr/bin/env bash
# The profile manager as a person uses it: Velocast on an X server of its own (Xvfb) with the GUI
# library and the fake driver, driven with xdotool. The home window's profile-manager button opens
# the manager; a DSCP of 64 is refused and the cell keeps its value; New "N" writes the user
# profiles file; an edit saved and closed is in the file and shows again; with the folder
# unwritable, Rename says the profiles could not be saved.
#
#   profilemanager_xvfb.sh BIN_DIR [SHOT_DIR]
# BIN_DIR holds Velocast, libBvlUI.so and fakedriver; SHOT_DIR (optional) receives screenshots
# (ImageMagick's import). Run as root, the programs run as the user "nobody", so that a folder
# without write permission really refuses writes (root writes through any mode). They run from
# copies in the test's own folder, with the tree's libraries beside them: the checkout may lie
# where nobody cannot reach (a home folder of mode 0700), and with it the build tree's run path.
set -euo pipefail

BIN=$(cd "$1" && pwd)
SHOTS=${2:-}
for tool in Xvfb xdotool setpriv; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/install-deps.sh installs it)"; exit 1; }
done

T=$(mktemp -d /tmp/bvlpm.XXXXXX)
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  sleep 0.3
  for p in "${PIDS[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  [ -n "${KEEP:-}" ] || rm -rf "$T"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -n "$SHOTS" ] && shot "failure"; exit 1; }

AS=()
if [ "$(id -u)" -eq 0 ]; then
  AS=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi

# The program folder, the user's folders and the driver file, as tests/accel sets them up.
APP=$T/QzvAccelerator
LIBS=$T/lib
mkdir -p "$APP" "$LIBS" "$T/driver" "$T/run" "$T/data" "$T/config" "$T/registry"
cp "$BIN/Velocast" "$BIN/libBvlUI.so" "$APP/"
cp "$BIN/fakedriver" "$T/driver/"
# The libraries of the build tree each program loads, as the loader finds them now (ldd lists the
# whole chain); the system's own stay where they are.
BUILD=$(cd "$BIN/.." && pwd)
for program in "$APP/Velocast" "$APP/libBvlUI.so" "$T/driver/fakedriver"; do
  deps=$(ldd "$program") || fail "ldd cannot read $program"
  ! grep -q 'not found' <<<"$deps" || fail "$program lacks a library: $(grep 'not found' <<<"$deps")"
  while read -r lib; do
    cp "$lib" "$LIBS/"
  done < <(awk -v tree="$BUILD/" '$2 == "=>" && index($3, tree) == 1 { print $3 }' <<<"$deps")
done
cat >"$APP/Profile-Default.xml" <<'EOF'
<?xml version="1.0" encoding="utf-8"?>
<profiles><profile name="Default" description="Shipped rules"><map type="app"><treat target="game.exe" ref-path="C:\Games" priority="3" dscp="46"/></map><map type="content-type"><treat target="video" priority="2"/></map></profile></profiles>
EOF
DRIVERS=$T/data/halvorn/drives/C/Windows/System32/drivers
mkdir -p "$DRIVERS"
printf '\xBD\x04\xEF\xFE\x00\x00\x01\x00\x02\x00\x01\x00\x04\x00\x03\x00' >"$DRIVERS/brannicDrv.sys"
[ ${#AS[@]} -gt 0 ] && chown -R 65534:65534 "$T"
chmod 0700 "$T/run"
chmod 0755 "$T"
USERDIR="$T/data/Brannic Networks/Accelerator"
PROFILES="$USERDIR/Profile.xml"

# An X server of our own; any local client may connect (the programs may run as another user).
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -ac 3>"$T/display" >"$T/xvfb.log" 2>&1 &
PIDS+=($!)
DISPNUM=""
for _ in $(seq 100); do
  DISPNUM=$(tr -dc 0-9 <"$T/display")
  [ -n "$DISPNUM" ] && break
  sleep 0.1
done
[ -n "${DISPNUM:-}" ] || fail "Xvfb did not start"
export DISPLAY=:$DISPNUM

# Only ever started in the background: exec makes $! the program itself, so that the clean-up stops
# it (a backgrounded function is a subshell of its own, and killing that left the program running).
run() {
  exec env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$T" XDG_RUNTIME_DIR="$T/run" XDG_DATA_HOME="$T/data" \
    XDG_CONFIG_HOME="$T/config" KORVANE_REGISTRY_DIR="$T/registry" VELOCAST_MESSAGE_LOG="$T/boxes.txt" \
    LD_LIBRARY_PATH="$LIBS" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 "${AS[@]}" "$@"
}

shot() {
  [ -n "$SHOTS" ] && command -v import >/dev/null || return 0
  mkdir -p "$SHOTS"
  import -window root -crop "${SHOT_GEOMETRY:-1600x1000+0+0}" "$SHOTS/$1.png" 2>/dev/null || true
}

# The geometry "X Y W H" of the visible window of the given size, waited for.
window_of_size() {
  local want=$1 tries=${2:-100}
  for _ in $(seq "$tries"); do
    for w in $(xdotool search --onlyvisible --classname Velocast 2>/dev/null); do
      local g
      g=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null) || continue
      eval "$g"
      if [ "${WIDTH}x${HEIGHT}" = "$want" ]; then
        echo "$X $Y $WIDTH $HEIGHT"
        return 0
      fi
    done
    sleep 0.1
  done
  return 1
}
gone() {
  for _ in $(seq 100); do
    window_of_size "$1" 1 >/dev/null || return 0
    sleep 0.1
  done
  return 1
}
click() { xdotool mousemove "$1" "$2" click 1; sleep 0.4; }
keys() { xdotool type --delay 40 "$1"; }
press() { xdotool key "$@"; sleep 0.3; }

run "$T/driver/fakedriver" >"$T/fakedriver.log" 2>&1 &
PIDS+=($!)
sleep 0.5
run "$APP/Velocast" -show >"$T/velocast.log" 2>&1 &
PIDS+=($!)

# The home window, and its profile-manager button (46 x 46 at 228, 63).
HOME_WIN=""
for _ in $(seq 150); do
  HOME_WIN=$(xdotool search --onlyvisible --name Velocast 2>/dev/null | head -1) && [ -n "$HOME_WIN" ] && break
  sleep 0.1
done
[ -n "$HOME_WIN" ] || fail "the home window did not show ($(cat "$T/velocast.log" "$T/boxes.txt" 2>/dev/null))"
eval "$(xdotool getwindowgeometry --shell "$HOME_WIN")"
HX=$X HY=$Y
sleep 0.5
shot home
click $((HX + 251)) $((HY + 86))
read -r MX MY _ _ < <(window_of_size 853x546) || fail "the profile manager did not open"
echo "profile manager at $MX,$MY"
SHOT_GEOMETRY=853x546+$MX+$MY
sleep 0.5
shot tab-programs

# Message and input frames are centred: 392 x 185.
message() { window_of_size 392x185 || fail "no message or input frame: $1"; }
ok_message() { local g; g=$(message "$1"); read -r BX BY _ _ <<<"$g"; click $((BX + 196)) $((BY + 148)); gone 392x185 || fail "the frame stayed: $1"; }

# The DSCP cell of the first program row: 64 is refused.
GRID_TOP=$((MY + 209)) GRID_LEFT=$((MX + 6))
ROW0=$((GRID_TOP + 52))
DSCP_X=$((GRID_LEFT + 256))
click $DSCP_X $ROW0
press ctrl+a
keys 64
press Return
read -r BX BY _ _ < <(message "refusal of DSCP 64")
SHOT_GEOMETRY=853x546+$MX+$MY shot refusal-dscp
ok_message "refusal of DSCP 64"
sleep 0.3
shot after-refusal

# Copy keeps what the cells hold: the refused 64 left the DSCP at 46.
click $((MX + 564 + 41)) $((MY + 497 + 15))
message "copy name" >/dev/null
keys C
press Return
gone 392x185 || fail "the name frame of Copy stayed"
sleep 0.3
grep -q 'name="C"' "$PROFILES" || fail "the copy was not written"
grep -q 'target="game.exe"[^>]*dscp="46"\|dscp="46"[^>]*target="game.exe"' "$PROFILES" || fail "the DSCP cell did not keep 46: $(cat "$PROFILES")"

# New "N": the file is BOM, declaration, no line break, and N as an empty profile.
click $((MX + 712 + 59)) $((MY + 62 + 18))
message "new name" >/dev/null
keys N
press Return
gone 392x185 || fail "the name frame of New stayed"
sleep 0.3
head -c 3 "$PROFILES" | od -An -tx1 | grep -q 'ef bb bf' || fail "no byte-order mark"
tail -c +4 "$PROFILES" | head -c 38 | grep -qx '<?xml version="1.0" encoding="UTF-8"?>' || fail "no declaration: $(head -c 60 "$PROFILES")"
[ "$(tr -cd '\n\r' <"$PROFILES" | wc -c)" -eq 0 ] || fail "a line break in the file"
grep -qF '<profile name="N" description=""/>' "$PROFILES" || fail "N is not an empty profile: $(cat "$PROFILES")"

# Addresses of N: add a row with the add mark, type an address, Save, Close.
click $((MX + 192 + 30 + 40)) $((MY + 168 + 13))
sleep 0.3
shot tab-addresses-empty
click $((GRID_LEFT + 818)) $((GRID_TOP + 14))
click $((GRID_LEFT + 600)) $ROW0
keys www.example.com
press Return
sleep 0.3
shot tab-addresses
click $((MX + 362 + 30 + 40)) $((MY + 168 + 13))
sleep 0.3
shot tab-content
click $((MX + 472 + 41)) $((MY + 497 + 15))
click $((MX + 748 + 41)) $((MY + 497 + 15))
gone 853x546 || fail "Close did not close the manager"
grep -qF 'target="www.example.com"' "$PROFILES" || fail "the address was not saved: $(cat "$PROFILES")"

# A fresh opening reads the file again; N is picked from the list (the last entry).
click $((HX + 251)) $((HY + 86))
read -r MX MY _ _ < <(window_of_size 853x546) || fail "the profile manager did not open again"
SHOT_GEOMETRY=853x546+$MX+$MY
click $((MX + 120 + 130)) $((MY + 66 + 14))
press End
press Return
click $((MX + 192 + 30 + 40)) $((MY + 168 + 13))
sleep 0.3
shot reopened-addresses

# The folder made unwritable: Rename tells that the profiles could not be saved.
BEFORE=$(cat "$PROFILES")
chmod 0555 "$USERDIR"
click $((MX + 390 + 35)) $((MY + 61 + 19))
message "rename name" >/dev/null
press ctrl+a
keys M
press Return
sleep 0.6
read -r BX BY _ _ < <(message "the failed rename") || fail "no message after the failed rename"
SHOT_GEOMETRY=853x546+$MX+$MY shot refusal-rename
ok_message "the failed rename"
chmod 0755 "$USERDIR"
[ "$(cat "$PROFILES")" = "$BEFORE" ] || fail "the file changed although its folder was unwritable"
echo "1 passed, 0 failed"
