#!/usr/bin/env bash
# The tests on a busy machine: ctest over build/ and the sanitizer run (scripts/sanitize.sh), in
# two rounds, while a busy loop runs on every core (stress-ng when installed, plain shell loops
# otherwise). Prints each round's result with its time and load average; the load stops when the
# script ends, however it ends. Not CI's command (CI runs scripts/test.sh). build/ is taken as
# scripts/build.sh left it (built first when missing); the first round's sanitizer run builds
# build-asan/ when it is not built yet. KORVANE_LOAD_ROUNDS changes the number of rounds.
set -uo pipefail
cd "$(dirname "$0")/.."
rounds="${KORVANE_LOAD_ROUNDS:-2}"
cores="$(nproc)"
logs="build/test-under-load"

load_pids=()
stop_load() {
  if [ "${#load_pids[@]}" -gt 0 ]; then
    kill "${load_pids[@]}" 2>/dev/null
    wait "${load_pids[@]}" 2>/dev/null
  fi
  load_pids=()
}
trap stop_load EXIT
trap 'exit 130' INT TERM HUP

start_load() {
  if command -v stress-ng >/dev/null 2>&1; then
    # The time-out only matters if this script is killed before its trap runs.
    stress-ng --cpu "$cores" --timeout 6h --quiet &
    load_pids+=("$!")
  else
    # Each loop also ends by itself once this script is gone.
    local parent=$$
    for ((i = 0; i < cores; i++)); do
      (while kill -0 "$parent" 2>/dev/null; do :; done) &
      load_pids+=("$!")
    done
  fi
}

load() { cut -d' ' -f1-3 /proc/loadavg; }

# Runs one step of a round into its log; prints its line and returns its status.
step() {
  local name="$1" log="$2"
  shift 2
  local start=$SECONDS status
  "$@" >"$log" 2>&1
  status=$?
  local verdict=PASS
  [ "$status" -eq 0 ] || verdict=FAIL
  printf '  %-10s %s in %4d s, load average %s (log: %s)\n' "$name" "$verdict" $((SECONDS - start)) "$(load)" "$log"
  if [ "$status" -ne 0 ]; then
    grep -E "tests passed|Failed|FAIL!|\*\*\*" "$log" | tail -n 20 | sed 's/^/      /'
  fi
  return "$status"
}

run_ctest() (
  cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$cores" --timeout 300
)

if [ ! -f build/build.ninja ]; then
  echo "build/ is not built: scripts/build.sh first"
  scripts/build.sh || exit 1
fi
mkdir -p "$logs"

echo "load: $(command -v stress-ng >/dev/null 2>&1 && echo "stress-ng --cpu $cores" || echo "$cores shell loops")"
start_load
passed=0
failed=0
for ((round = 1; round <= rounds; round++)); do
  echo "round $round (load average $(load) at its start)"
  ok=1
  step ctest "$logs/round$round-ctest.log" run_ctest || ok=0
  step sanitizer "$logs/round$round-sanitize.log" scripts/sanitize.sh || ok=0
  if [ "$ok" -eq 1 ]; then
    passed=$((passed + 1))
    echo "round $round: PASS"
  else
    failed=$((failed + 1))
    echo "round $round: FAIL"
  fi
done
stop_load
echo "rounds under load: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
