#!/usr/bin/env bash
# Submits a V-Ray scene from the plug-in (3ds Max 2016 build, through trelvix-host) to the client
# that scripts/run.sh started: the scene's folder D:\work is made first, where the path map puts it.
set -euo pipefail
cd "$(dirname "$0")/.."
DATA_HOME="${XDG_DATA_HOME:-$HOME/.local/share}"
mkdir -p "$DATA_HOME/halvorn/drives/D/work"
exec build/bin/trelvix-host --plugin build/bin/plugins/1/2016/plugins/Trelvix2016.gup \
  --scene tests/plugin/fixtures/demo-scene.json --script tests/plugin/fixtures/submit.json --time-scale 0
