#!/usr/bin/env bash
# Builds, starts the local farm (business server with the demo account demo / demo123, its file
# servers and web side, all on 127.0.0.1), points the client at it through IPAndPort.ini next to
# the program, and starts the client. The farm stops when the client ends.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh

PORT="${KORVANE_DEMO_PORT:-9909}"
build/bin/farmserver --port "$PORT" &
FARM_PID=$!
trap 'kill "$FARM_PID" 2>/dev/null || true' EXIT
printf '{"IP":"127.0.0.1","PORT":"%s"}' "$PORT" > build/bin/IPAndPort.ini
sleep 1
build/bin/Korvane notupdate "$@"
