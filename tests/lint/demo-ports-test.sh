#!/usr/bin/env bash
# The demo's port check: the plug-in job port taken warns and goes on; a farm port taken stops it.
# The ports are the test's own (listeners on free ports), never fixed ones.
set -uo pipefail
script="$1/scripts/demo-ports.sh"
listen() {  # a listener on a free loopback port that lives as long as its input; prints its port
  python3 -c 'import socket,sys
s=socket.socket(); s.bind(("127.0.0.1",0)); s.listen(8); print(s.getsockname()[1], flush=True); sys.stdin.read()'
}
free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}
coproc L { listen; }
read -r taken <&"${L[0]}"
free="$(free_port)"
rc=0
out="$(bash "$script" "$taken" "$free" 2>&1)" || { echo "plug-in port taken stopped the demo: $out"; rc=1; }
grep -q "warning: the plug-in job port $taken " <<<"$out" || { echo "no warning for the plug-in port: $out"; rc=1; }
out="$(bash "$script" "$free" "$taken" 2>&1)" && { echo "a farm port taken did not stop the demo: $out"; rc=1; }
grep -q "port $taken on 127.0.0.1 is taken" <<<"$out" || { echo "no word on the farm port: $out"; rc=1; }
out="$(bash "$script" "$free" "$free" 2>&1)" || { echo "free ports stopped the demo: $out"; rc=1; }
[ -z "$out" ] || { echo "free ports said something: $out"; rc=1; }
exec {L[1]}>&-
wait
exit "$rc"
