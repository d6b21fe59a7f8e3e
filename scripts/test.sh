#!/usr/bin/env bash
# Installs, builds and runs every test (no display needed: GUI tests run offscreen), each benchmark
# once at its smallest size among them (label "bench"), then the sanitizer run of the thread and
# transfer tests (KORVANE_SKIP_SANITIZE=1 leaves it out).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Line tables only (KORVANE_DEBUG_INFO=full keeps everything): full debug information in every test
# binary of both builds takes several gigabytes, more than some machines have free.
export KORVANE_CMAKE_ARGS="-DKORVANE_DEBUG_INFO=${KORVANE_DEBUG_INFO:-lines} ${KORVANE_CMAKE_ARGS:-}"
scripts/build.sh
(
  export QT_QPA_PLATFORM=offscreen
  cd build
  ctest --output-on-failure --parallel "$(nproc)" --timeout 300
)
if [ "${KORVANE_SKIP_SANITIZE:-0}" != "1" ]; then
  scripts/sanitize.sh
fi
