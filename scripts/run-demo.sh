#!/usr/bin/env bash
# Builds, starts the local farm (business server with the demo account demo / demo123, its file
# servers and web side, all on 127.0.0.1), points the client at it through IPAndPort.ini next to
# the program, and starts the client. The farm stops when the client ends.
set -euo pipefail
cd "$(dirname "$0")/.."

PORT="${KORVANE_DEMO_PORT:-9909}"
# Every port the demo listens on: the farm's business server, its upload, download and web-disk
# servers, its web side, and the plug-in's price server. One in use stops the demo here; the
# client's plug-in job port (46157) in use only warns.
PORTS=("$PORT" 9910 9911 9912 8080 8081)
. scripts/demo-ports.sh
demo_check_ports 46157 "${PORTS[@]}" || exit 1

scripts/install-deps.sh
scripts/build.sh

DATA_HOME="${XDG_DATA_HOME:-$HOME/.local/share}"
# The farm keeps its orders and files here from one run to the next.
FARM_DATA="$DATA_HOME/halvorn/farm"
# Orders from the plug-in "render" for five seconds once their files are in; the frame comes back.
build/bin/farmserver --port "$PORT" --data "$FARM_DATA" --render 5000 &
FARM_PID=$!
# The price server the plug-in asks (its default 127.0.0.1:8081).
build/bin/priceserver &
PRICE_PID=$!
trap 'kill "$FARM_PID" "$PRICE_PID" 2>/dev/null || true' EXIT
printf '{"IP":"127.0.0.1","PORT":"%s"}' "$PORT" > build/bin/IPAndPort.ini
# The demo runs as an installed client would: the program's folder is its install folder, so the
# first start opens the first-start guide (Tourel) from there. The accelerator it starts is not
# put into the desktop's autostart: the demo leaves no autostart entry behind (NoAutoStart = 1 also
# takes away an entry an earlier demo left).
DEMO_REG="$(mktemp)"
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\Halvorn\\ZUDuvizi\\Settings]\n"InstallDir"="%s"\n\n[HKEY_CURRENT_USER\\Software\\Brannic Networks\\Accelerator\\Settings]\n"NoAutoStart"=dword:00000001\n' \
  "$(pwd)/build/bin" > "$DEMO_REG"
build/bin/regimport "$DEMO_REG"
rm -f "$DEMO_REG"

# The accelerator: Velocast, its GUI library and the default profile in the accelerator folder the
# client starts it from, the driver file's version, and the fake driver daemon as the driver.
ACC="$DATA_HOME/QzvAccelerator"
mkdir -p "$ACC" "$DATA_HOME/halvorn/drives/C/Windows/System32/drivers"
cp build/bin/Velocast build/bin/libBvlUI.so "$ACC/"
[ -f "$ACC/Profile-Default.xml" ] || cp accelerator/app/Profile-Default.xml "$ACC/"
# Its desktop entry: the way a user opens Velocast's home window (the client's start shows none).
mkdir -p "$DATA_HOME/applications"
printf '[Desktop Entry]\nType=Application\nName=Velocast\nExec="%s/Velocast" -show\nTerminal=false\n' "$ACC" \
  > "$DATA_HOME/applications/brannic-velocast.desktop"
printf '\xbd\x04\xef\xfe\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x00\x00' \
  > "$DATA_HOME/halvorn/drives/C/Windows/System32/drivers/brannicDrv.sys"
build/bin/fakedriver &
DRIVER_PID=$!
# The client starts Velocast from the accelerator folder and leaves it running; with the farm and
# the driver gone it has nothing to do, so the demo closes that copy (and only that one) too.
stop_demo() {
  kill "$FARM_PID" "$PRICE_PID" "$DRIVER_PID" 2>/dev/null || true
  for pid in $(pgrep -x -u "$(id -u)" Velocast 2>/dev/null || true); do
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$ACC/Velocast" ] && kill "$pid" 2>/dev/null || true
  done
}
trap stop_demo EXIT
sleep 1
# A farm that could not start (a port taken meanwhile, an unwritable data folder) has said why.
if ! kill -0 "$FARM_PID" 2>/dev/null || ! kill -0 "$PRICE_PID" 2>/dev/null; then
  echo "run-demo: the local farm or the price server did not start (see the message above)." >&2
  exit 1
fi
build/bin/Korvane notupdate "$@"
