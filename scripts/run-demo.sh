#!/usr/bin/env bash
# Builds the player and the sample game (with the tools that make it), then plays it in a
# window. Extra arguments go to the player: "-wm full" plays it full screen.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
ORV_TARGETS="orvane demo" bash "$root/scripts/build.sh"
build="${ORV_BUILD_DIR:-$root/build}"
# Without a window mode the player would ask whether to start full screen.
window=(-wm window)
for arg in "$@"; do
  if [ "$arg" = "-wm" ]; then window=(); fi
done
exec "$build/src/orvane" "$build/demo" "${window[@]}" "$@"
