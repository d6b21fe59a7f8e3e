#!/usr/bin/env bash
# Configures and builds the whole tree into build/ (KORVANE_CMAKE_ARGS adds configure options).
# Target names build only those: `scripts/build.sh bench` builds only the benchmarks (build/bench/).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck disable=SC2086
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${KORVANE_CMAKE_ARGS:-} >/dev/null
if [ "$#" -gt 0 ]; then
  cmake --build build --parallel "$(nproc)" --target "$@"
else
  cmake --build build --parallel "$(nproc)"
fi
