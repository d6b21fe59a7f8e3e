#!/usr/bin/env bash
# Installs, builds and starts the client against the local farm (log in as demo / demo123).
set -euo pipefail
cd "$(dirname "$0")/.."
exec scripts/run-demo.sh "$@"
