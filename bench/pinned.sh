#!/usr/bin/env bash
# Runs one benchmark twice: unpinned, then pinned to two cores (with its reference, which it starts
# as a child or runs in the same process, pinned to the same two), with the load average around each.
#   bench/pinned.sh build/bench/bench_transfer_zip 1024 3
# KORVANE_BENCH_CORES picks the cores (default 2,3).
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 BENCHMARK [ARGS...]" >&2
  exit 2
fi
cores="${KORVANE_BENCH_CORES:-2,3}"
load() { echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"; }
status=0   # a missed goal in the unpinned run still leaves the pinned one to run
echo "== unpinned ($(nproc) processors)"
load
"$@" || status=$?
load
echo "== pinned to cores $cores"
load
taskset -c "$cores" "$@" || status=$?
load
exit "$status"
