#!/usr/bin/env bash
# Installs, builds and starts the client.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec build/bin/Korvane "$@"
