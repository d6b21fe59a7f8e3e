#!/usr/bin/env bash
# Configures and builds the whole tree into build/ (KORVANE_CMAKE_ARGS adds configure options).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck disable=SC2086
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${KORVANE_CMAKE_ARGS:-} >/dev/null
cmake --build build --parallel "$(nproc)"
