#!/bin/sh
# The submit-dialog benchmark, pinned to two cores and unpinned, in one run with the load.
# usage: bench/plugin/run-submit-dialog.sh [build dir] [runs]
set -eu
build=${1:-build}
runs=${2:-10}
bench="$build/bench/bench_submitdialog"
echo "load before: $(cat /proc/loadavg)"
echo "== pinned (taskset -c 2,3)"
QT_QPA_PLATFORM=offscreen taskset -c 2,3 "$bench" --runs "$runs"
echo "== unpinned"
QT_QPA_PLATFORM=offscreen "$bench" --runs "$runs"
echo "load after: $(cat /proc/loadavg)"
