#!/usr/bin/env bash
# The demo's ports on 127.0.0.1 (run-demo.sh sources this): a port the local farm needs that is
# taken stops the demo; the client's plug-in job port taken only warns, as the client runs without
# it (it says so at its start, and jobs from the 3ds Max plug-in cannot reach it).
#   bash scripts/demo-ports.sh PLUGIN_PORT PORT...    (exit 1 when one of the PORTs is taken)

demo_port_taken() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

demo_check_ports() {
  local plugin="$1"
  shift
  local p
  for p in "$@"; do
    if demo_port_taken "$p"; then
      echo "run-demo: port $p on 127.0.0.1 is taken; the demo needs ports $*." >&2
      echo "run-demo: stop the program that uses it (ss -ltnp 'sport = :$p' names it) and start again." >&2
      return 1
    fi
  done
  if demo_port_taken "$plugin"; then
    echo "run-demo: warning: the plug-in job port $plugin on 127.0.0.1 is taken (ss -ltnp 'sport = :$plugin' names the program)." >&2
    echo "run-demo: warning: the demo goes on, but the client cannot take jobs from the 3ds Max plug-in." >&2
  fi
  return 0
}

if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
  set -euo pipefail
  demo_check_ports "$@"
fi
