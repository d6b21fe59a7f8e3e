#!/usr/bin/env bash
# Runs a command (a benchmark, or bench/pinned.sh with one) beside a load on every core, so that
# "busy" means the same each time whatever the machine: on each core a loop that spins and a loop
# that starts short processes over and over, as a machine busy with builds does (plain spinning
# alone leaves the scheduler far quieter than a build). The load ends with the command.
#   bench/busy.sh bench/pinned.sh build/bench/bench_transfer_road 50
# KORVANE_BUSY_CORES sets how many cores get the load (default: every core of the machine).
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi
cores="${KORVANE_BUSY_CORES:-$(getconf _NPROCESSORS_ONLN)}"
pids=()
stop() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap stop EXIT INT TERM
for ((i = 0; i < cores; i++)); do
  # Spinning: the core is never idle.
  ( while :; do :; done ) &
  pids+=($!)
  # Short processes: fork, exec and exit, page faults and the scheduler's own work.
  ( while :; do /bin/true; sh -c ':' ; done ) &
  pids+=($!)
done
# Let the load settle before the first figure.
sleep 3
echo "busy: $((2 * cores)) loops on $cores cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
rc=0
"$@" || rc=$?
echo "busy: load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$rc"
